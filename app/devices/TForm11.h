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

class TForm11 : public QWidget {
    Q_OBJECT

public:
    explicit TForm11(QWidget* parent = nullptr);

    // Main page buttons.
    QPushButton* futureImage3 = nullptr;  // Smartphone
    QPushButton* futureImage1 = nullptr;  // PDA
    QPushButton* futureImage7 = nullptr;  // Palm Tungsten
    QPushButton* futureImage2 = nullptr;  // VGA (e800)
    QPushButton* futureImage9 = nullptr;  // the Archos family
    QPushButton* futureImage13 = nullptr; // iRiver PMP100
    QPushButton* futureImage8 = nullptr;  // PC
    QPushButton* futureImage16 = nullptr; // HomeCinema
    QPushButton* futureImage17 = nullptr; // High Definition TV
    // Archos page.
    QFrame* ArchosFrame = nullptr;        // the visible 401 x 217 part
    QWidget* ArchosPanel = nullptr;       // 3600 pixels wide, scrolled by the mouse
    QPushButton* futureImage5 = nullptr;  // AV100/AV300
    QPushButton* futureImage6 = nullptr;  // AV400/PMA400
    QPushButton* futureImage11 = nullptr; // Gmini400
    QPushButton* futureImage14 = nullptr; // AV500/Gmini500
    QPushButton* futureImage15 = nullptr; // AV700
    QPushButton* futureImage18 = nullptr; // 404
    QPushButton* futureImage19 = nullptr; // 504
    QPushButton* futureImage20 = nullptr; // 604
    QCheckBox* dxCheckbox5 = nullptr;     // "Don't show this message again"
    QLabel* LabelURL1 = nullptr;          // more device templates
    QFrame* TemplateFrame = nullptr;      // the visible 633 pixels of the strip
    QWidget* TemplateStrip = nullptr;     // the template strip, scrolled by the mouse
    QLabel* Label2 = nullptr;             // "Templates List", until the mouse comes

    // Loaded templates: one picture button (hint the name, "helpKeyword"
    // the file) and one caption each, built when the strip is first shown.
    int TemplateNb = 0;
    std::vector<QPushButton*> TabTempl;
    std::vector<QLabel*> TabLab;
    TemplatesReport Rapport; // what the last loading left out

    // Loads every template of the program's and the user's folders; their
    // buttons come when the strip is first shown.
    void FormCreate();
    // Loads the templates again when a file was added, changed or removed
    // since the last loading (or none was loaded yet).
    void ActualiserTemplates();
    // Adds the n-th loaded template to the strip.
    void CreerImageTemplate(int n);
    // Applies the template of a strip button; false when its file is no
    // longer a usable template (nothing changes then).
    bool AppliquerParamsTemplate(QPushButton* TemplateName);
    // Sets the main window's option boxes from the applied template.
    void CheckBoxTemplate();
    // A strip button clicked: applies its template and closes.
    void futureImage10Click(QPushButton* button);
    void NettoyerTemplate();
    // The strip replaces "Templates List", its buttons built the first time.
    void montrerBande();
    // Scrolls the strip for a mouse at x in strip coordinates.
    void defilerTemplates(int x);

    void FormActivate();
    void FormClose();
    // Shows the main page; width 0 keeps the design width.
    void ouvrirPagePrincipale(int width);
    void ouvrirPageArchos();
    bool pageArchos() const { return archosPage_; }
    // Applies again every loaded template named name (restoring settings).
    void ReappliquerTemplates(const QString& name);
    // Clicks every loaded template named name (the start-up prompt).
    void CliquerTemplates(const QString& name);
    // Scrolls the Archos panel for a mouse at x in panel coordinates.
    void defilerArchos(int x);

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Modele {
        QString name;
        QString path;
    };
    // Applies a template by its name and file; the picture when given is
    // the strip button's.
    bool appliquerModele(const QString& name, const QString& path, ImageButton* button);
    void cliquerModele(const QString& name, const QString& path, ImageButton* button);
    ImageButton* boutonDe(const QString& path) const; // its strip button, if built
    // The loaded templates named name; reads only that one while the
    // others are not loaded.
    std::vector<Modele> modelesNommes(const QString& name);
    void construireBande();
    void viderBande();
    void deviceClick(const QString& name);
    void modelClick(const QString& name);
    void chargerImages(); // the nine pictures of the main page
    void placerBas(int height, int checkBoxTop, int linkTop);
    bool archosPage_ = false;
    bool charges_ = false;        // the templates were read
    QStringList empreinte_;       // each file's path, size and time at that reading
    std::vector<Modele> modeles_; // the good ones, in strip order
};

// The one instance, created at start-up.
TForm11* Form11();
