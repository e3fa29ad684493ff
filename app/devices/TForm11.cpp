/*
 * Runs the device window: a row of picture buttons for built-in devices, a scrolling panel of
 * model buttons, and a strip of template buttons read from template files. Built-in and model
 * clicks go to the main window's device operations. A template click reads its file, copies its
 * picture to the main window's device button, applies its settings and restores the configuration.
 * FormCreate loads the templates and records a fingerprint of the files; each opening of the main
 * page reloads only when that fingerprint has changed. The strip's buttons are built on first
 * hover, and pointer movement over the panel or strip scrolls it in proportion.
 */
#include "TForm11.h"

#include "app/devices/imagebutton.h"
#include "app/devices/templatepicture.h"
#include "app/frame/TForm1.h"
#include "app/frame/mainhold.h"
#include "app/frame/qtstrings.h"
#include "app/lang/language.h"
#include "app/options/clickfilter.h"
#include "app/options/optionrules.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

namespace {
// Set by the constructor and returned by Form11(); null before construction.
TForm11* instance = nullptr;

QString DeviceType() {
    return LangText("Lang_DeviceType", "Select Your Target Device Below : ");
}

// One entry per built-in device button: the member it fills, its object name, its x position, its
// picture file and its hover caption.
struct MainButton {
    QPushButton* TForm11::*member;
    const char* name;
    int left;
    const char* picture;
    const char* caption; // shown after Lang_DeviceType while hovered
    const char* label;   // drawn when the picture is missing
};

// Nine buttons, each 60 wide, 72 apart from x 16, so the last starts at 16 + 72*8 = 592.
const MainButton kMain[] = {
    {&TForm11::futureImage3, "futureImage3", 16, "Smartphone.bmp", " Smartphone", "Smartphone"},
    {&TForm11::futureImage1, "futureImage1", 88, "PDA_normal.bmp", " PDA", "PDA"},
    {&TForm11::futureImage7, "futureImage7", 160, "Palm.bmp", " Palm Tungsten", "Palm"},
    {&TForm11::futureImage2, "futureImage2", 232, "VGA.bmp", " VGA (E800)", "VGA"},
    {&TForm11::futureImage9, "futureImage9", 304, "Archos.bmp", " Archos", "Archos"},
    {&TForm11::futureImage13, "futureImage13", 376, "PMP.bmp", " iRiver PMP100", "iRiver"},
    {&TForm11::futureImage8, "futureImage8", 448, "Screen.bmp", " PC", "PC"},
    {&TForm11::futureImage16, "futureImage16", 520, "HomeCinema.bmp", " HomeCinema", "Home cinema"},
    {&TForm11::futureImage17, "futureImage17", 592, "HighDefinitionTV.bmp", " High Definition TV",
     "HDTV"},
};

struct ModelButton {
    QPushButton* TForm11::*member;
    const char* name;
    int left;
    const char* picture;
    const char* device;
};

// Each model button is 200 square, 232 apart on the 3600-wide panel, so the last ends at 1912 +
// 200 = 2112. Its device text is the name modelClick writes.
const ModelButton kModels[] = {
    {&TForm11::futureImage5, "futureImage5", 288, "AV300.bmp", "Archos AV100/AV300 series"},
    {&TForm11::futureImage6, "futureImage6", 520, "AV400.bmp", "Archos AV400/PMA400 series"},
    {&TForm11::futureImage11, "futureImage11", 752, "Gmini400.bmp", "Archos Gmini400"},
    {&TForm11::futureImage14, "futureImage14", 984, "AV500.bmp", "Archos AV500/Gmini500 series"},
    {&TForm11::futureImage15, "futureImage15", 1216, "AV700.bmp", "Archos AV700 series"},
    {&TForm11::futureImage18, "futureImage18", 1448, "A404.bmp", "Archos 404 series"},
    {&TForm11::futureImage19, "futureImage19", 1680, "A504.bmp", "Archos 504 series"},
    {&TForm11::futureImage20, "futureImage20", 1912, "A604.bmp", "Archos 604 series"},
};

// Opened when LabelURL1 is clicked.
const char* kTemplatesPage = "https://www.zazadodi.com/movarin/templates.html";

// One line over the main window's status bar, for a while; the panels
// come back after it.
void AfficherLigneEtat(const QString& line) {
    TForm1* main = Form1();
    // An empty line changes nothing, and the panels stay shown.
    if (line.isEmpty() || !main || !main->StatusBar1)
        return;
    QStatusBar* bar = main->StatusBar1;
    for (QLabel* panel : main->StatusPanel)
        if (panel)
            panel->hide();
    // The handler is connected once per bar, marked by a dynamic property. When the message times
    // out after 20 s or is cleared, MAJBar rebuilds the panels.
    if (!bar->property("ligneEtat").toBool()) {
        bar->setProperty("ligneEtat", true);
        QObject::connect(bar, &QStatusBar::messageChanged, bar, [](const QString& text) {
            if (text.isEmpty() && Form1())
                Form1()->MAJBar();
        });
    }
    bar->showMessage(line, 20000);
}

void CentrerSurEcran(QWidget* window) {
    // Falls back to the primary screen when the window has no screen yet.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // Uses half the width and height, so a 665x168 window is shifted by (332,84) from the centre.
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}
} // namespace

TForm11* Form11() {
    return instance;
}

TForm11::TForm11(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form11");
    // CustomizeWindowHint with only WindowTitleHint gives a title bar with no close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setWindowTitle(DeviceType());
    HoldsMainWindow(this);
    setStyleSheet("#Form11 { background: #f6f9fc; }"
                  "QLabel#LabelURL1 { color: #1a5fb4; text-decoration: underline; }"
                  "QFrame#ArchosFrame { background: #ffffff; border: 1px solid #c5d0dd; }");
    // The size of the main page without templates; ouvrirPagePrincipale and ouvrirPageArchos
    // resize the window later.
    setFixedSize(665, 168);

    for (const MainButton& b : kMain) {
        auto* button = new ImageButton(this);
        button->setObjectName(b.name);
        button->setText(b.label);
        button->setGeometry(b.left, 16, 60, 60);
        // Each button goes into its member through the table's member pointer; the connects below
        // depend on futureImage3 and the others being set by this loop.
        this->*(b.member) = button;
        const QString caption = b.caption;
        connect(button, &ImageButton::mouseEntered, this,
                [this, caption] { setWindowTitle(DeviceType() + caption); });
    }
    connect(futureImage3, &QPushButton::clicked, this, [this] { deviceClick("Smartphone"); });
    connect(futureImage1, &QPushButton::clicked, this, [this] { deviceClick("PDA"); });
    connect(futureImage7, &QPushButton::clicked, this, [this] { deviceClick("Palm Tungsten"); });
    connect(futureImage2, &QPushButton::clicked, this, [this] { deviceClick("VGA (e800)"); });
    connect(futureImage13, &QPushButton::clicked, this, [this] { deviceClick("iRiver PMP100"); });
    connect(futureImage8, &QPushButton::clicked, this, [this] { deviceClick("PC"); });
    connect(futureImage16, &QPushButton::clicked, this, [this] { deviceClick("HomeCinema"); });
    connect(futureImage17, &QPushButton::clicked, this,
            [this] { deviceClick("High Definition TV"); });
    // This button picks no device here: the main window's handler saves, writes the first model
    // and opens the model page.
    connect(futureImage9, &QPushButton::clicked, this, [] {
        if (TForm1* main = Form1())
            main->futureImage9Click();
    });

    ArchosFrame = new QFrame(this);
    ArchosFrame->setObjectName("ArchosFrame");
    // A 401-wide frame onto the 3600-wide panel; defilerArchos slides the panel left as the
    // pointer moves right.
    ArchosFrame->setGeometry(19, 16, 401, 217);
    ArchosPanel = new QWidget(ArchosFrame);
    ArchosPanel->setObjectName("ArchosPanel");
    ArchosPanel->setGeometry(0, 0, 3600, 217);
    ArchosPanel->setMouseTracking(true);
    // Mouse tracking sends moves with no button pressed; the panel and every model button report
    // them to eventFilter.
    ArchosPanel->installEventFilter(this);
    for (const ModelButton& m : kModels) {
        auto* button = new ImageButton(ArchosPanel);
        button->setObjectName(m.name);
        // The caption without its maker prefix, drawn while the picture is missing.
        button->setText(QString(m.device).replace("Archos ", ""));
        button->setGeometry(m.left, 8, 200, 200);
        button->setMouseTracking(true);
        button->installEventFilter(this);
        this->*(m.member) = button;
        const QString device = m.device;
        connect(button, &ImageButton::mouseEntered, this,
                [this, device] { setWindowTitle(DeviceType() + " " + device); });
        connect(button, &QPushButton::clicked, this, [this, device] { modelClick(device); });
    }
    ArchosFrame->hide();

    dxCheckbox5 =
        new QCheckBox(LangCaption("Form11", "dxCheckbox5", "Don't show this message again"), this);
    dxCheckbox5->setObjectName("dxCheckbox5");
    dxCheckbox5->setToolTip(LangHint("Form11", "dxCheckbox5", "Remember these settings"));
    LabelURL1 =
        new QLabel(LangCaption("Form11", "LabelURL1", "Download more device templates >>"), this);
    LabelURL1->setObjectName("LabelURL1");
    LabelURL1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    new ClickFilter(LabelURL1, [] { QDesktopServices::openUrl(QUrl(kTemplatesPage)); });

    TemplateFrame = new QFrame(this);
    TemplateFrame->setObjectName("TemplateFrame");
    TemplateFrame->setGeometry(16, 88, 633, 140);
    TemplateFrame->setMouseTracking(true);
    TemplateFrame->installEventFilter(this);
    TemplateFrame->hide();
    TemplateStrip = new QWidget(TemplateFrame);
    TemplateStrip->setObjectName("TemplateStrip");
    TemplateStrip->setGeometry(0, 0, 633, 140);
    TemplateStrip->setMouseTracking(true);
    TemplateStrip->installEventFilter(this);
    TemplateStrip->hide();
    // The placeholder covers the frame until the strip is built; the frame, strip and label all
    // report Enter and moves to eventFilter.
    Label2 = new QLabel("Templates List", TemplateFrame);
    Label2->setObjectName("Label2");
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setGeometry(0, 0, 633, 140);
    Label2->setMouseTracking(true);
    Label2->installEventFilter(this);

    // Lays out the checkbox and link for the height used when there are no templates.
    placerBas(168, 96, 80);
    // The templates are read when the chooser first needs them: the start
    // of the program does not wait for hundreds of archives.
    NettoyerTemplate();
}

namespace {
// Each template file's path, size and time: a file added, changed or
// removed changes it.
QStringList EmpreinteTemplates(const QStringList& folders) {
    // One entry per file: path, size and modification time in ms, joined by line breaks. The lists
    // are compared in order, so a change in listing order also counts as a change.
    QStringList empreinte;
    for (const QString& path : ListerFichiersTemplates(folders)) {
        const QFileInfo file(path);
        empreinte << path + '\n' + QString::number(file.size()) + '\n' +
                         QString::number(file.lastModified().toMSecsSinceEpoch());
    }
    return empreinte;
}

// The picture of a template file, or a null image.
QImage PictureOfTemplate(const QString& path) {
    // Reads the whole template to get its bitmap; an unreadable file gives a null image, and the
    // button keeps its text.
    const auto t = LireTemplate(path);
    return t ? ImageTemplate(t->bitmap) : QImage();
}
} // namespace

// Clears the strip and the list first, so a missing main window or workspace leaves zero templates
// instead of stale ones; charges_ keeps its earlier value on that early return.
void TForm11::FormCreate() {
    viderBande();
    modeles_.clear();
    TemplateNb = 0;
    TForm1* main = Form1();
    if (!main || main->TempRep.isEmpty())
        return;
    const QStringList folders = DossiersTemplates(main->CurDir);
    // Taken first: a file saved during the reading shows as a change later.
    empreinte_ = EmpreinteTemplates(folders);
    // Marked as loaded before the reading, so from now on modelesNommes searches modeles_.
    charges_ = true;
    // Each loaded template adds its name and path in load order; entry n-1 becomes strip button n.
    Rapport = ChargerTemplates(folders, [this](const LoadedTemplate& t) {
        modeles_.push_back({t.name, t.path});
    });
    TemplateNb = static_cast<int>(modeles_.size());
    // Shows the report of skipped files in the status bar, when it has any text.
    AfficherLigneEtat(TexteTemplatesIgnores(Rapport));
}

// Loads on first need, and reloads when any template file was added, changed or removed. Without a
// main window, only the first load can happen.
void TForm11::ActualiserTemplates() {
    TForm1* main = Form1();
    if (!charges_ || (main && EmpreinteTemplates(DossiersTemplates(main->CurDir)) != empreinte_))
        FormCreate();
}

// Deletes every template button and label, hides the strip back at offset 0 and shows the
// placeholder again; construireBande rebuilds when the strip is next shown.
void TForm11::viderBande() {
    for (QPushButton* b : TabTempl)
        delete b;
    for (QLabel* l : TabLab)
        delete l;
    TabTempl.clear();
    TabLab.clear();
    TemplateStrip->hide();
    TemplateStrip->move(0, 0);
    Label2->show();
}

// Builds once per load, since a non-empty button list means the strip is already built. For
// example, 5 templates give a width of 5*160 + 640 = 1440.
void TForm11::construireBande() {
    if (!TabTempl.empty())
        return;
    for (int n = 1; n <= TemplateNb; ++n)
        CreerImageTemplate(n);
    TemplateStrip->resize(TemplateNb * 160 + 240 + 400, TemplateStrip->height());
}

void TForm11::CreerImageTemplate(int n) {
    // n counts from 1, so entry n-1 is used; n must not exceed TemplateNb.
    const Modele& t = modeles_[static_cast<std::size_t>(n - 1)];
    auto* button = new ImageButton(TemplateStrip);
    button->setObjectName(QString("ImTempl%1").arg(n));
    button->setText(t.name); // shown while there is no picture
    button->setToolTip(t.name);
    // The path is kept in the helpKeyword property and the name in the tooltip; the click handlers
    // and boutonDe read them back from there.
    button->setProperty("helpKeyword", t.path);
    // Button n=1 starts at x 400, and each next one 160 further on. Its label starts 24 to the
    // left and is 148 wide, so it stays centred under the 100-wide button.
    button->setGeometry(n * 160 + 240, 15, 100, 100);
    button->setPicture(PictureOfTemplate(t.path));
    button->setMouseTracking(true);
    button->installEventFilter(this);
    const QString name = t.name;
    connect(button, &ImageButton::mouseEntered, this,
            [this, name] { setWindowTitle(DeviceType() + " " + name); });
    // Captures the button itself, so the click reads that button's own name and path.
    connect(button, &QPushButton::clicked, this, [this, button] { futureImage10Click(button); });
    button->show();
    TabTempl.push_back(button);

    auto* label = new QLabel(t.name, TemplateStrip);
    label->setObjectName(QString("LabTempl%1").arg(n));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QFont font("Tahoma");
    font.setPointSize(7);
    label->setFont(font);
    label->setGeometry(n * 160 + 216, 112, 148, 28);
    label->setMouseTracking(true);
    label->installEventFilter(this);
    label->show();
    TabLab.push_back(label);
}

void TForm11::NettoyerTemplate() {
    if (TForm1* main = Form1())
        main->NettoyerTemplate();
}

bool TForm11::AppliquerParamsTemplate(QPushButton* TemplateName) {
    if (!TemplateName)
        return false;
    return appliquerModele(TemplateName->toolTip(),
                           TemplateName->property("helpKeyword").toString(), AsImage(TemplateName));
}

// Returns false and changes nothing when the main window is missing or the file cannot be read; in
// that case the reason goes to the status bar with the file name.
bool TForm11::appliquerModele(const QString& name, const QString& path, ImageButton* button) {
    TForm1* main = Form1();
    if (!main)
        return false;
    QString reason;
    auto t = LireTemplate(path, &reason);
    if (!t) {
        AfficherLigneEtat(TexteTemplateIgnore(QFileInfo(path).fileName() + ": " + reason));
        return false;
    }
    if (auto* picture = AsImage(main->futureImage11)) {
        const QImage bitmap = ImageTemplate(t->bitmap);
        // With a strip button, the device button takes both of its pictures, then the template
        // bitmap replaces the normal one and keeps the rollover. Without a button (applied by
        // name), only the bitmap is set, even if it is null.
        if (button) {
            picture->copyPictures(button);
            if (!bitmap.isNull())
                picture->setPictures(bitmap, picture->rollover());
        } else {
            picture->setPicture(bitmap);
        }
        // The resolution button's choice 0 shows the device.
        if (auto* resolution = AsImage(main->futureImage17))
            resolution->copyPictures(picture);
    }
    // The shown name replaces the name read from the file.
    t->name = name;
    AppliquerTemplate(*main, *t);
    main->ShowChosenDevice();
    main->Label28->show();
    EcrireDevice(main->DevFile);
    CheckBoxTemplate();
    return true;
}

// Applies the template's option rules to the shown options. The frame rate and XviD controls are
// enabled only when the template leaves them free, and with DevScreen futureImage18 is the only
// resolution button shown.
void TForm11::CheckBoxTemplate() {
    TForm1* main = Form1();
    if (!main)
        return;
    OptionState options = main->OptionsShown();
    const TemplateBoxes free = ApplyTemplateToOptions(options, *main);
    main->ShowOptions(options);
    main->dxCheckbox2->setEnabled(free.frameRateFree);
    main->Edit3->setEnabled(free.frameRateFree);
    main->dxCheckbox10->setEnabled(free.xvidFree);
    if (main->DevScreen) {
        main->futureImage18->show();
        main->futureImage17->hide();
        main->futureImage19->hide();
    }
}

void TForm11::futureImage10Click(QPushButton* button) {
    if (button)
        cliquerModele(button->toolTip(), button->property("helpKeyword").toString(),
                      AsImage(button));
}

void TForm11::cliquerModele(const QString& name, const QString& path, ImageButton* button) {
    TForm1* main = Form1();
    if (!main)
        return;
    // A template that fails closes the window without restoring anything.
    if (!appliquerModele(name, path, button)) {
        close();
        return;
    }
    // The restore applies the template again; its boxes then hold over
    // the restored ones.
    main->RestoreConfig();
    CheckBoxTemplate();
    main->MAJDevice();
    main->MAJBar();
    main->viderEntree();
    close();
}

// Builds the strip on first show and puts it in place of the placeholder label.
void TForm11::montrerBande() {
    if (TemplateStrip->isVisible())
        return;
    Label2->hide();
    construireBande();
    TemplateStrip->show();
}

void TForm11::defilerTemplates(int x) {
    // For example, with 5 templates w = 1600, and in the 633-wide frame a pointer at x 800 moves
    // the strip to 800*(633-1600)/1600 = -483.
    const int w = TemplateNb * 160 + 800;
    TemplateStrip->move(x * (TemplateFrame->width() - w) / w, 0);
    // The strip moved under a still pointer: the glow and the caption go to
    // the template now under it, the one a click would choose.
    const QPoint pointer = QCursor::pos();
    for (QPushButton* button : TabTempl) {
        ImageButton* image = AsImage(button);
        // Only buttons whose hover state differs get a synthetic Enter or Leave, as if the pointer
        // had moved onto them or off them.
        const bool under = button->rect().contains(button->mapFromGlobal(pointer));
        if (!image || under == image->hovered())
            continue;
        if (under) {
            const QPointF local = button->mapFromGlobal(QPointF(pointer));
            QEnterEvent enter(local, local, QPointF(pointer));
            QCoreApplication::sendEvent(button, &enter);
        } else {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(button, &leave);
        }
    }
}

// Reads width(), so it must run after the width is set. The link ends 16 pixels from the right
// edge (x = width - 316, width 300).
void TForm11::placerBas(int height, int checkBoxTop, int linkTop) {
    setFixedHeight(height);
    dxCheckbox5->setGeometry(16, checkBoxTop, 320, 22);
    LabelURL1->setGeometry(width() - 316, linkTop, 300, 18);
}

void TForm11::ouvrirPagePrincipale(int width) {
    archosPage_ = false;
    ArchosFrame->hide();
    for (const MainButton& b : kMain)
        (this->*(b.member))->show();
    // A width of 0 or less keeps 665.
    setFixedWidth(width > 0 ? width : 665);
    // Refreshed before layout, so TemplateNb chooses between the short layout (168 high) and the
    // strip layout (324 high).
    ActualiserTemplates();
    chargerImages();
    LabelURL1->show();
    if (TemplateNb == 0) {
        placerBas(168, 96, 80);
        TemplateFrame->hide();
    } else {
        placerBas(324, 248, 240);
        TemplateFrame->show();
    }
    CentrerSurEcran(this);
    show();
    raise();
    activateWindow();
}

// Hides the device row, the templates and the link, loads the model pictures and shows the panel
// in a fixed 440x306 window.
void TForm11::ouvrirPageArchos() {
    archosPage_ = true;
    for (const MainButton& b : kMain)
        (this->*(b.member))->hide();
    TemplateFrame->hide();
    LabelURL1->hide();
    const QString workspace = Form1() ? Form1()->TempRep : QString();
    for (const ModelButton& m : kModels)
        ChargerImage(this->*(m.member), workspace, m.picture);
    // The first models in view until the mouse moves over the panel.
    ArchosPanel->move(-200, 0);
    ArchosFrame->show();
    setFixedSize(440, 306);
    dxCheckbox5->setGeometry(19, 241, 320, 22);
    CentrerSurEcran(this);
    show();
    raise();
    activateWindow();
}

void TForm11::defilerArchos(int x) {
    // The panel shifts left by 6/7 of the pointer x, so x 700 gives -600.
    ArchosPanel->move(-(x * 6 / 7), 0);
}

bool TForm11::eventFilter(QObject* watched, QEvent* event) {
    auto* widget = static_cast<QWidget*>(watched);
    // The template side is the frame, the placeholder, the strip and the strip's children;
    // everything else watched belongs to the model panel.
    const bool strip = widget == TemplateFrame || widget == Label2 || widget == TemplateStrip ||
                       widget->parentWidget() == TemplateStrip;
    if (strip && event->type() == QEvent::Enter)
        montrerBande();
    if (event->type() == QEvent::MouseMove) {
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        if (!strip) {
            // A move on a child is turned into panel or strip coordinates by adding the child's x;
            // the event is always passed on.
            defilerArchos(widget == ArchosPanel ? x : x + widget->x());
        } else if (widget == TemplateFrame || widget == Label2) {
            montrerBande();
        } else {
            montrerBande();
            defilerTemplates(widget == TemplateStrip ? x : x + widget->x());
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TForm11::chargerImages() {
    const QString workspace = Form1() ? Form1()->TempRep : QString();
    for (const MainButton& b : kMain)
        ChargerImage(this->*(b.member), workspace, b.picture);
}

void TForm11::FormActivate() {
    chargerImages();
    // When the executable path contains that text, the main window gets a fixed title and the
    // model page opens, unless it is already shown.
    if (QCoreApplication::applicationFilePath().contains("Archos")) {
        if (Form1())
            Form1()->setWindowTitle("Kestrion");
        if (!archosPage_)
            ouvrirPageArchos();
    }
}

void TForm11::FormClose() {
    TForm1* main = Form1();
    // Stores the checkbox as the seen-warning flag on every close, except while the main window
    // itself is closing.
    if (main && !main->Closing)
        EcrireSeenDeviceWarning(dxCheckbox5->isChecked());
}

std::vector<TForm11::Modele> TForm11::modelesNommes(const QString& name) {
    std::vector<Modele> found;
    if (!charges_) {
        TForm1* main = Form1();
        if (!main || main->TempRep.isEmpty())
            return found;
        const QStringList files = ListerFichiersTemplates(DossiersTemplates(main->CurDir));
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Before the templates are loaded, the first listed file whose name matches decides,
            // so the full reading is avoided.
            if (Q(NomTemplate(S(files[i]))) != name)
                continue;
            // Past the first kMaxTemplates files only the whole reading
            // tells whether it is among the loaded ones.
            if (i >= kMaxTemplates) {
                FormCreate();
                break;
            }
            // On this quick path, a name holding a character below 0x20 (a tab, for example) or a
            // file that cannot be read returns nothing.
            if (std::none_of(name.begin(), name.end(),
                             [](QChar c) { return c.unicode() < 0x20; }) &&
                LireTemplate(files[i]))
                found.push_back({name, files[i]});
            return found;
        }
        // Reached unloaded only when no listed file has the name.
        if (!charges_)
            return found;
    }
    // Every loaded template with that name is returned in load order, so duplicates from different
    // folders all come back.
    for (const Modele& m : modeles_)
        if (m.name == name)
            found.push_back(m);
    return found;
}

// Null while the strip is not built; the template is then applied without a button.
ImageButton* TForm11::boutonDe(const QString& path) const {
    for (QPushButton* button : TabTempl)
        if (button->property("helpKeyword").toString() == path)
            return AsImage(button);
    return nullptr;
}

void TForm11::ReappliquerTemplates(const QString& name) {
    // A catalogue device restored after a template (a settings file, say)
    // must not keep the template's sliders and boxes.
    if (NomCatalogue(name)) {
        NettoyerTemplate();
        return;
    }
    // Applies each match without restoring or closing, unlike CliquerTemplates.
    for (const Modele& m : modelesNommes(name))
        appliquerModele(m.name, m.path, boutonDe(m.path));
}

void TForm11::CliquerTemplates(const QString& name) {
    for (const Modele& m : modelesNommes(name))
        cliquerModele(m.name, m.path, boutonDe(m.path));
}

void TForm11::deviceClick(const QString& name) {
    TForm1* main = Form1();
    if (!main)
        return;
    // The template and DevFile are cleared before any built-in switch; an unknown name only clears
    // them and closes.
    main->NettoyerTemplate();
    main->DevFile.clear();
    if (name == "PDA")
        main->futureImage1Click();
    else if (name == "VGA (e800)")
        main->futureImage2Click();
    else if (name == "Smartphone")
        main->futureImage3Click();
    else if (name == "Palm Tungsten")
        main->futureImage7Click();
    else if (name == "PC")
        main->futureImage8Click();
    else if (name == "iRiver PMP100")
        main->futureImage13Click();
    else if (name == "High Definition TV")
        main->futureImage14Click();
    else if (name == "HomeCinema")
        main->futureImage16Click();
    close();
}

void TForm11::modelClick(const QString& name) {
    TForm1* main = Form1();
    if (!main)
        return;
    main->NettoyerTemplate();
    main->DevFile.clear();
    main->ArchosScreen = 0;
    // Writes the model name directly with screen choice 0; enregArchos then restores, refreshes
    // and closes this window.
    EcrireDevice(name);
    main->enregArchos();
}

void TForm11::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Each activation reloads the main pictures through FormActivate.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm11::closeEvent(QCloseEvent* event) {
    // Runs on every close, including the closes after device, model and template clicks.
    FormClose();
    QWidget::closeEvent(event);
}
