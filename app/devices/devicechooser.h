// The device chooser: a main page with the built-in devices (and, once
// templates are loaded, their strip) and an Archos page with the models.
#pragma once

#include "app/devices/templates.h"

#include <QWidget>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QFrame;
class ImageButton;

class DeviceChooser : public QWidget {
    Q_OBJECT

public:
    explicit DeviceChooser(QWidget* parent = nullptr);

    // Main page buttons.
    QPushButton* smartphoneButton = nullptr; // Smartphone
    QPushButton* pdaButton = nullptr;        // PDA
    QPushButton* palmButton = nullptr;       // Palm Tungsten
    QPushButton* vgaButton = nullptr;        // VGA (e800)
    QPushButton* archosButton = nullptr;     // the Archos family
    QPushButton* iriverPmpButton = nullptr;  // iRiver PMP100
    QPushButton* pcButton = nullptr;         // PC
    QPushButton* homeCinemaButton = nullptr; // HomeCinema
    QPushButton* hdTvButton = nullptr;       // High Definition TV
    // Archos page.
    QFrame* ArchosFrame = nullptr;          // the visible 401 x 217 part
    QWidget* ArchosPanel = nullptr;         // 3600 pixels wide, scrolled by the mouse
    QPushButton* av300Button = nullptr;     // AV100/AV300
    QPushButton* av400Button = nullptr;     // AV400/PMA400
    QPushButton* gmini400Button = nullptr;  // Gmini400
    QPushButton* av500Button = nullptr;     // AV500/Gmini500
    QPushButton* av700Button = nullptr;     // AV700
    QPushButton* archos404Button = nullptr; // 404
    QPushButton* archos504Button = nullptr; // 504
    QPushButton* archos604Button = nullptr; // 604
    QCheckBox* dontShowAgainBox = nullptr;  // "Don't show this message again"
    QLabel* moreTemplatesLink = nullptr;    // more device templates
    QFrame* TemplateFrame = nullptr;        // the visible 633 pixels of the strip
    QWidget* TemplateStrip = nullptr;       // the template strip, scrolled by the mouse
    QLabel* templatesCaption = nullptr;     // "Templates List", until the mouse comes

    // Loaded templates: one picture button (hint the name, "helpKeyword"
    // the file) and one caption each, built when the strip is first shown.
    int templateCount = 0;
    std::vector<QPushButton*> templateButtons;
    std::vector<QLabel*> templateCaptions;
    TemplatesReport loadReport; // what the last loading left out

    // Loads every template of the program's and the user's folders; their
    // buttons come when the strip is first shown.
    void loadTemplates();
    // Loads the templates again when a file was added, changed or removed
    // since the last loading (or none was loaded yet).
    void ActualiserTemplates();
    // Adds the n-th loaded template to the strip.
    void addTemplateButton(int n);
    // Applies the template of a strip button; false when its file is no
    // longer a usable template (nothing changes then).
    bool applyTemplate(QPushButton* TemplateName);
    // Sets the main window's option boxes from the applied template.
    void applyTemplateBoxes();
    // A strip button clicked: applies its template and closes.
    void templateClicked(QPushButton* button);
    void clearTemplates();
    // The strip replaces "Templates List", its buttons built the first time.
    void showStrip();
    // Scrolls the strip for a mouse at x in strip coordinates.
    void scrollTemplates(int x);

    void onActivation();
    void onClose();
    // Shows the main page; width 0 keeps the design width.
    void openMainPage(int width);
    void openArchosPage();
    bool onArchosPage() const { return archosPage_; }
    // Applies again every loaded template named name (restoring settings).
    void reapplyTemplates(const QString& name);
    // Clicks every loaded template named name (the start-up prompt).
    void clickTemplates(const QString& name);
    // Scrolls the Archos panel for a mouse at x in panel coordinates.
    void scrollArchos(int x);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct TemplateEntry {
        QString name;
        QString path;
    };
    // Applies a template by its name and file; the picture when given is
    // the strip button's.
    bool applyTemplateFile(const QString& name, const QString& path, ImageButton* button);
    void chooseTemplateFile(const QString& name, const QString& path, ImageButton* button);
    ImageButton* buttonFor(const QString& path) const; // its strip button, if built
    // The loaded templates named name; reads only that one while the
    // others are not loaded.
    std::vector<TemplateEntry> templatesNamed(const QString& name);
    void construireBande();
    void viderBande();
    void deviceClick(const QString& name);
    void modelClick(const QString& name);
    void loadPictures(); // the nine pictures of the main page
    void placeBottom(int height, int checkBoxTop, int linkTop);
    bool archosPage_ = false;
    bool charges_ = false;                 // the templates were read
    QStringList empreinte_;                // each file's path, size and time at that reading
    std::vector<TemplateEntry> templates_; // the good ones, in strip order
};

// The one instance, created at start-up.
DeviceChooser* deviceChooser();
