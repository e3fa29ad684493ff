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

class TForm6 : public QWidget {
    Q_OBJECT

public:
    explicit TForm6(QWidget* parent = nullptr);

    QString Uninstall; // "Oui" once uninstall has run: settings are not saved at exit

    QPlainTextEdit* Memo1 = nullptr; // read-me or change log
    QLabel* LabelURL3 = nullptr;     // "ReadMe"
    QLabel* LabelURL9 = nullptr;     // "Changelog"
    QLabel* Label12 = nullptr;       // "Cores to use :"
    QSpinBox* SpinEdit1 = nullptr;   // tasks run at once
    QLabel* LabelURL6 = nullptr;     // detailed help
    QPushButton* dxButton15 = nullptr;
    QLabel* Label4 = nullptr; // language caption
    QComboBox* ComboBox1 = nullptr;
    QLabel* LabelURL1 = nullptr; // mail to the author
    QLabel* LabelURL2 = nullptr; // product page
    QLabel* LabelURL4 = nullptr; // device link
    QLabel* LabelURL5 = nullptr; // donation
    QFrame* Panel1 = nullptr;    // thanks
    QPushButton* Image2 = nullptr;
    QPushButton* Image3 = nullptr;
    QPushButton* Image4 = nullptr;
    QPushButton* dxButton4 = nullptr; // right-click entries
    QPushButton* dxButton3 = nullptr; // uninstall
    QPushButton* dxButton5 = nullptr; // desktop launcher
    QPushButton* dxButton1 = nullptr; // close

    void LabelURL3Click(); // read-me
    void LabelURL9Click(); // change log
    // A language picked in the list: stored, applied, code page chosen.
    void ComboBox1Change(const QString& code);
    // Captures the windows, converts the help source and opens "Help.htm".
    // False when the page cannot be written.
    bool dxButton15Click();
    void dxButton4Click();
    void dxButton3Click();
    void dxButton5Click();
    void LabelURL1Click();
    void LabelURL2Click();
    void LabelURL4Click();
    void LabelURL5Click();

    // The hidden source export of the main window (a double click on its
    // corner label): the carried files and this program's sources into
    // ~/Sources_Movarin.
    void ExporterSources();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ShowText(const QString& text);
    void OpenUrl(const QString& url);
};

// The one instance, created at start-up.
TForm6* Form6();
