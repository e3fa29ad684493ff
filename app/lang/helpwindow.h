// The help and settings window: read-me and change log, the interface
// language, the illustrated help page, links, and the buttons that tie
// Movarin into the desktop (right-click entries, launcher, uninstall).
#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QFrame;

class HelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit HelpWindow(QWidget* parent = nullptr);

    QString uninstalled; // "Oui" once uninstall has run: settings are not saved at exit

    QPlainTextEdit* textView = nullptr; // read-me or change log
    QLabel* readmeLink = nullptr;       // "ReadMe"
    QLabel* changelogLink = nullptr;    // "Changelog"
    QLabel* coresLabel = nullptr;       // "Cores to use :"
    QSpinBox* coresSpin = nullptr;      // tasks run at once
    QLabel* detailedHelpLink = nullptr; // detailed help
    QPushButton* helpPageButton = nullptr;
    QLabel* languageCaption = nullptr; // language caption
    QComboBox* languageList = nullptr;
    QLabel* mailLink = nullptr;     // mail to the author
    QLabel* productLink = nullptr;  // product page
    QLabel* deviceLink = nullptr;   // device link
    QLabel* donationLink = nullptr; // donation
    QFrame* thanksPanel = nullptr;  // thanks
    QPushButton* picture2 = nullptr;
    QPushButton* picture3 = nullptr;
    QPushButton* picture4 = nullptr;
    QPushButton* fileTypesButton = nullptr; // right-click entries
    QPushButton* uninstallButton = nullptr; // uninstall
    QPushButton* launcherButton = nullptr;  // desktop launcher
    QPushButton* closeButton = nullptr;     // close

    void showReadme();    // read-me
    void showChangelog(); // change log
    // A language picked in the list: stored, applied, code page chosen.
    void languageChosen(const QString& code);
    // Captures the windows, converts the help source and opens "Help.htm".
    // False when the page cannot be written.
    bool openHelpPage();
    void installFileTypes();
    void uninstall();
    void createLauncher();
    void mailAuthor();
    void openProductPage();
    void openDeviceLink();
    void openDonation();

    // The hidden source export of the main window (a double click on its
    // corner label): the carried files and this program's sources into
    // ~/Sources_Movarin.
    void exportSources();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowText(const QString& text);
    void OpenUrl(const QString& url);
};

// The one instance, created at start-up.
HelpWindow* helpWindow();
