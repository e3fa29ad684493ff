/*
 * Builds and drives the device chooser, a fixed-size always-on-top window with one picture button
 * per device family, a model page reached through the family button that calls main->chooseArchos,
 * and a strip of templates read from the template folders. One instance exists at a time and is
 * reached through deviceChooser(); every action goes back to the main window through mainWindow(),
 * so each path first checks that it exists. Templates are read lazily: openMainPage or
 * templatesNamed triggers loadTemplates, and the strip's buttons are only built when the mouse
 * first enters the template frame. A file fingerprint decides whether a later opening reads the
 * folders again. Choosing a device, model or template writes the choice through the main window
 * and closes the chooser, except for a model click.
 */
#include "devicechooser.h"

#include "app/devices/imagebutton.h"
#include "app/devices/templatepicture.h"
#include "app/frame/mainhold.h"
#include "app/frame/mainwindow.h"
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
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QUrl>

namespace {
// A QPointer, so deviceChooser() returns null once the chooser is destroyed rather than a dangling
// pointer.
QPointer<DeviceChooser> instance;

QString DeviceType() {
    return LangText("Lang_DeviceType", "Select Your Target Device Below : ");
}

// One button of the main page; member is a pointer-to-member so the constructor can store each new
// button in its DeviceChooser field from a loop.
struct MainButton {
    QPushButton* DeviceChooser::*member;
    const char* name;
    int left;
    const char* picture;
    const char* caption; // shown after Lang_DeviceType while hovered
    const char* label;   // drawn when the picture is missing
};

// Buttons sit 72 pixels apart from x = 16 (16, 88, …, 592), each 60 wide, which fits the 665-pixel
// window.
const MainButton kMain[] = {
    {&DeviceChooser::smartphoneButton, "futureImage3", 16, "Smartphone.bmp", " Smartphone",
     "Smartphone"},
    {&DeviceChooser::pdaButton, "futureImage1", 88, "PDA_normal.bmp", " PDA", "PDA"},
    {&DeviceChooser::palmButton, "futureImage7", 160, "Palm.bmp", " Palm Tungsten", "Palm"},
    {&DeviceChooser::vgaButton, "futureImage2", 232, "VGA.bmp", " VGA (E800)", "VGA"},
    {&DeviceChooser::archosButton, "futureImage9", 304, "Archos.bmp", " Archos", "Archos"},
    {&DeviceChooser::iriverPmpButton, "futureImage13", 376, "PMP.bmp", " iRiver PMP100", "iRiver"},
    {&DeviceChooser::pcButton, "futureImage8", 448, "Screen.bmp", " PC", "PC"},
    {&DeviceChooser::homeCinemaButton, "futureImage16", 520, "HomeCinema.bmp", " HomeCinema",
     "Home cinema"},
    {&DeviceChooser::hdTvButton, "futureImage17", 592, "HighDefinitionTV.bmp",
     " High Definition TV", "HDTV"},
};

// One model button of the scrolling model panel; device is both the title text and the name
// written by modelClick.
struct ModelButton {
    QPushButton* DeviceChooser::*member;
    const char* name;
    int left;
    const char* picture;
    const char* device;
};

// Model buttons are 200 wide and 232 apart, from 288 to 1912, so the last one ends at 2112 inside
// the 3600-pixel panel.
const ModelButton kModels[] = {
    {&DeviceChooser::av300Button, "futureImage5", 288, "AV300.bmp", "Archos AV100/AV300 series"},
    {&DeviceChooser::av400Button, "futureImage6", 520, "AV400.bmp", "Archos AV400/PMA400 series"},
    {&DeviceChooser::gmini400Button, "futureImage11", 752, "Gmini400.bmp", "Archos Gmini400"},
    {&DeviceChooser::av500Button, "futureImage14", 984, "AV500.bmp",
     "Archos AV500/Gmini500 series"},
    {&DeviceChooser::av700Button, "futureImage15", 1216, "AV700.bmp", "Archos AV700 series"},
    {&DeviceChooser::archos404Button, "futureImage18", 1448, "A404.bmp", "Archos 404 series"},
    {&DeviceChooser::archos504Button, "futureImage19", 1680, "A504.bmp", "Archos 504 series"},
    {&DeviceChooser::archos604Button, "futureImage20", 1912, "A604.bmp", "Archos 604 series"},
};

const char* kTemplatesPage = "https://www.zazadodi.com/movarin/templates.html";

// One line over the main window's status bar, for a while; the panels
// come back after it.
void ShowStatusLine(const QString& line) {
    // An empty line or a missing status bar shows nothing, so callers can pass a report with
    // nothing left out.
    MainWindow* main = mainWindow();
    if (line.isEmpty() || !main || !main->statusBar)
        return;
    QStatusBar* bar = main->statusBar;
    for (QLabel* panel : main->statusPanels)
        if (panel)
            panel->hide();
    // The dynamic property marks a bar already connected, so repeated calls do not stack several
    // handlers on messageChanged.
    if (!bar->property("ligneEtat").toBool()) {
        bar->setProperty("ligneEtat", true);
        QObject::connect(bar, &QStatusBar::messageChanged, bar, [](const QString& text) {
            // The message empties when its 20-second timeout ends or another empty message
            // replaces it; the main window then rebuilds its status bar, which brings the panels
            // back.
            if (text.isEmpty() && mainWindow())
                mainWindow()->updateStatusBar();
        });
    }
    bar->showMessage(line, 20000);
}

void CentreOnScreen(QWidget* window) {
    // Falls back to the primary screen while the window has no screen yet, as before it is first
    // shown.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}
} // namespace

DeviceChooser* deviceChooser() {
    return instance;
}

DeviceChooser::DeviceChooser(QWidget* parent) : QWidget(parent) {
    // Registered first so that code run from inside the constructor can already reach the chooser
    // through deviceChooser().
    instance = this;
    setObjectName("Form11");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint |
                   Qt::WindowTitleHint);
    setWindowTitle(DeviceType());
    HoldsMainWindow(this);
    setStyleSheet("#Form11 { background: #f6f9fc; }"
                  "QLabel#LabelURL1 { color: #1a5fb4; text-decoration: underline; }"
                  "QFrame#ArchosFrame { background: #ffffff; border: 1px solid #c5d0dd; }");
    // The main page without templates; openMainPage and openArchosPage resize it for their
    // layouts.
    setFixedSize(665, 168);

    for (const MainButton& b : kMain) {
        auto* button = new ImageButton(this);
        button->setObjectName(b.name);
        button->setText(b.label);
        button->setGeometry(b.left, 16, 60, 60);
        // Stores the button in the field named by the table row, so the per-button connects below
        // and the page switches can use it.
        this->*(b.member) = button;
        const QString caption = b.caption;
        connect(button, &ImageButton::mouseEntered, this,
                [this, caption] { setWindowTitle(DeviceType() + caption); });
    }
    // The texts must match deviceClick's comparisons exactly; for example "VGA (e800)" differs
    // from the table's caption " VGA (E800)", which is only shown in the title.
    connect(smartphoneButton, &QPushButton::clicked, this, [this] { deviceClick("Smartphone"); });
    connect(pdaButton, &QPushButton::clicked, this, [this] { deviceClick("PDA"); });
    connect(palmButton, &QPushButton::clicked, this, [this] { deviceClick("Palm Tungsten"); });
    connect(vgaButton, &QPushButton::clicked, this, [this] { deviceClick("VGA (e800)"); });
    connect(iriverPmpButton, &QPushButton::clicked, this, [this] { deviceClick("iRiver PMP100"); });
    connect(pcButton, &QPushButton::clicked, this, [this] { deviceClick("PC"); });
    connect(homeCinemaButton, &QPushButton::clicked, this, [this] { deviceClick("HomeCinema"); });
    connect(hdTvButton, &QPushButton::clicked, this, [this] { deviceClick("High Definition TV"); });
    // The family button does not close the chooser; the main window decides how the model choice
    // goes on.
    connect(archosButton, &QPushButton::clicked, this, [] {
        if (MainWindow* main = mainWindow())
            main->chooseArchos();
    });

    ArchosFrame = new QFrame(this);
    ArchosFrame->setObjectName("ArchosFrame");
    // The frame is a 401-pixel window on the 3600-pixel panel; scrollArchos moves the panel inside
    // it.
    ArchosFrame->setGeometry(19, 16, 401, 217);
    ArchosPanel = new QWidget(ArchosFrame);
    ArchosPanel->setObjectName("ArchosPanel");
    ArchosPanel->setGeometry(0, 0, 3600, 217);
    // Mouse tracking makes move events arrive without a pressed button, which the event filter
    // turns into scrolling.
    ArchosPanel->setMouseTracking(true);
    ArchosPanel->installEventFilter(this);
    for (const ModelButton& m : kModels) {
        auto* button = new ImageButton(ArchosPanel);
        button->setObjectName(m.name);
        // The panel shows the model text without its family prefix; the full name stays in the
        // title and the written device.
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

    dontShowAgainBox =
        new QCheckBox(LangCaption("Form11", "dxCheckbox5", "Don't show this message again"), this);
    dontShowAgainBox->setObjectName("dxCheckbox5");
    dontShowAgainBox->setToolTip(LangHint("Form11", "dxCheckbox5", "Remember these settings"));
    moreTemplatesLink =
        new QLabel(LangCaption("Form11", "LabelURL1", "Download more device templates >>"), this);
    moreTemplatesLink->setObjectName("LabelURL1");
    moreTemplatesLink->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The link label has no click signal of its own; the filter calls the lambda on click to open
    // the templates page in the browser.
    new ClickFilter(moreTemplatesLink, [] { QDesktopServices::openUrl(QUrl(kTemplatesPage)); });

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
    // The caption covers the whole frame until the strip is shown; hovering it starts showStrip.
    templatesCaption = new QLabel("Templates List", TemplateFrame);
    templatesCaption->setObjectName("Label2");
    templatesCaption->setAlignment(Qt::AlignCenter);
    templatesCaption->setGeometry(0, 0, 633, 140);
    templatesCaption->setMouseTracking(true);
    templatesCaption->installEventFilter(this);

    // Laid out for the no-template height; openMainPage repeats this or uses the taller layout
    // once the template count is known.
    placeBottom(168, 96, 80);
    // The templates are read when the chooser first needs them: the start
    // of the program does not wait for hundreds of archives.
    clearTemplates();
}

namespace {
// Each template file's path, size and time: a file added, changed or
// removed changes it.
QStringList EmpreinteTemplates(const QStringList& folders) {
    // Two readings give equal lists only when the same files have the same sizes and times, in the
    // order ListTemplateFiles gives them.
    QStringList empreinte;
    for (const QString& path : ListTemplateFiles(folders)) {
        const QFileInfo file(path);
        empreinte << path + '\n' + QString::number(file.size()) + '\n' +
                         QString::number(file.lastModified().toMSecsSinceEpoch());
    }
    return empreinte;
}

// The picture of a template file, or a null image.
QImage PictureOfTemplate(const QString& path) {
    // The chooser lists the template's name; a broken one just has no picture.
    const Result<LoadedTemplate> t = ReadTemplate(path);
    // DecodeTemplatePicture runs only on a template that reads without error.
    return t ? DecodeTemplatePicture(t->bitmap) : QImage();
}
} // namespace

void DeviceChooser::loadTemplates() {
    // The old strip goes first, so a reading that stops early below leaves no buttons pointing at
    // a cleared list.
    viderBande();
    templates_.clear();
    templateCount = 0;
    MainWindow* main = mainWindow();
    // Without a workspace nothing is read and charges_ keeps its value, so an unread chooser tries
    // again next time.
    if (!main || main->workspaceDir.isEmpty())
        return;
    const QStringList folders = TemplateFolders(main->programFolder);
    // Taken first: a file saved during the reading shows as a change later.
    empreinte_ = EmpreinteTemplates(folders);
    charges_ = true;
    // Each readable template is added in the order LoadTemplates reports it; that order sets the
    // strip's numbering from 1.
    loadReport = LoadTemplates(folders, [this](const LoadedTemplate& t) {
        templates_.push_back({t.name, t.path});
    });
    templateCount = static_cast<int>(templates_.size());
    // Only when some templates were left out does a line appear, since an empty report text shows
    // nothing.
    ShowStatusLine(TemplatesLeftOutText(loadReport));
}

void DeviceChooser::ActualiserTemplates() {
    MainWindow* main = mainWindow();
    // With no main window and the templates already read, the list stays as it is.
    if (!charges_ ||
        (main && EmpreinteTemplates(TemplateFolders(main->programFolder)) != empreinte_))
        loadTemplates();
}

void DeviceChooser::viderBande() {
    for (QPushButton* b : templateButtons)
        delete b;
    for (QLabel* l : templateCaptions)
        delete l;
    templateButtons.clear();
    templateCaptions.clear();
    // Hidden and set back to x = 0 so the next showStrip starts from the left with the caption
    // visible until then.
    TemplateStrip->hide();
    TemplateStrip->move(0, 0);
    templatesCaption->show();
}

void DeviceChooser::construireBande() {
    // Builds once per reading; loadTemplates empties templateButtons through viderBande, so a new
    // reading rebuilds it on the next hover.
    if (!templateButtons.empty())
        return;
    for (int n = 1; n <= templateCount; ++n)
        addTemplateButton(n);
    // For 5 templates the strip is 5·160 + 240 + 400 = 1440 wide, leaving room after the last
    // button at 1040.
    TemplateStrip->resize(templateCount * 160 + 240 + 400, TemplateStrip->height());
}

void DeviceChooser::addTemplateButton(int n) {
    // n counts from 1, so template n is templates_[n − 1].
    const TemplateEntry& t = templates_[static_cast<std::size_t>(n - 1)];
    auto* button = new ImageButton(TemplateStrip);
    button->setObjectName(QString("ImTempl%1").arg(n));
    button->setText(t.name); // shown while there is no picture
    button->setToolTip(t.name);
    // The tooltip holds the name and helpKeyword holds the file path; templateClicked,
    // applyTemplate and buttonFor read them back from the button.
    button->setProperty("helpKeyword", t.path);
    // Button n starts at n·160 + 240, so button 1 is at x = 400 and button 2 at x = 560.
    button->setGeometry(n * 160 + 240, 15, 100, 100);
    // Reads the template file a second time just for its picture; a broken one keeps the text set
    // above.
    button->setPicture(PictureOfTemplate(t.path));
    button->setMouseTracking(true);
    button->installEventFilter(this);
    const QString name = t.name;
    connect(button, &ImageButton::mouseEntered, this,
            [this, name] { setWindowTitle(DeviceType() + " " + name); });
    connect(button, &QPushButton::clicked, this, [this, button] { templateClicked(button); });
    button->show();
    templateButtons.push_back(button);

    auto* label = new QLabel(t.name, TemplateStrip);
    label->setObjectName(QString("LabTempl%1").arg(n));
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    QFont font("Tahoma");
    font.setPointSize(7);
    label->setFont(font);
    // The 148-wide label starts 24 pixels left of the 100-wide button, so both share a centre:
    // button 400–500 and label 376–524 for n = 1.
    label->setGeometry(n * 160 + 216, 112, 148, 28);
    label->setMouseTracking(true);
    label->installEventFilter(this);
    label->show();
    templateCaptions.push_back(label);
}

void DeviceChooser::clearTemplates() {
    if (MainWindow* main = mainWindow())
        main->clearTemplate();
}

bool DeviceChooser::applyTemplate(QPushButton* TemplateName) {
    if (!TemplateName)
        return false;
    // The button's name and path stand in for a list entry; its own picture is passed so the main
    // window can copy it.
    return applyTemplateFile(TemplateName->toolTip(),
                             TemplateName->property("helpKeyword").toString(),
                             AsImage(TemplateName));
}

bool DeviceChooser::applyTemplateFile(const QString& name, const QString& path,
                                      ImageButton* button) {
    MainWindow* main = mainWindow();
    if (!main)
        return false;
    Result<LoadedTemplate> t = ReadTemplate(path);
    if (!t) {
        // A template that fails to read is reported in the status line by its file name and error,
        // and nothing is changed.
        ShowStatusLine(SkippedTemplateText(QFileInfo(path).fileName() + ": " + Q(t.error())));
        return false;
    }
    if (auto* picture = AsImage(main->devicePictureButton)) {
        const QImage bitmap = DecodeTemplatePicture(t->bitmap);
        if (button) {
            // The main picture takes the strip button's pictures, then only the normal picture is
            // replaced by the decoded one, keeping the button's rollover; a null bitmap keeps the
            // copied ones.
            picture->copyPictures(button);
            if (!bitmap.isNull())
                picture->setPictures(bitmap, picture->rollover());
        } else {
            // With no strip button, as when reapplying before the strip is built, the decoded
            // picture is set directly, even when it is null.
            picture->setPicture(bitmap);
        }
        // The resolution button's choice 0 shows the device.
        if (auto* resolution = AsImage(main->resolutionButton0))
            resolution->copyPictures(picture);
    }
    // The name from the button or list replaces the one read from the file, so the device name is
    // the one the chooser showed.
    t->name = name;
    ApplyTemplate(*main, *t);
    main->ShowChosenDevice();
    main->orientationCaption->show();
    // The template's file path, not its name, is written as the device.
    WriteDevice(main->DevFile);
    applyTemplateBoxes();
    return true;
}

void DeviceChooser::applyTemplateBoxes() {
    MainWindow* main = mainWindow();
    if (!main)
        return;
    OptionState options = main->OptionsShown();
    // The options are changed on a copy from the window, shown back, and the returned flags then
    // enable or disable the boxes the template leaves free.
    const TemplateBoxes free = ApplyTemplateToOptions(options, *main);
    main->ShowOptions(options);
    main->fixedRateBox->setEnabled(free.frameRateFree);
    main->frameRateEdit->setEnabled(free.frameRateFree);
    main->xvidBox->setEnabled(free.xvidFree);
    // A template with its own screen keeps only resolution choice 1 in view.
    if (main->DevScreen) {
        main->resolutionButton1->show();
        main->resolutionButton0->hide();
        main->resolutionButton2->hide();
    }
}

void DeviceChooser::templateClicked(QPushButton* button) {
    if (button)
        chooseTemplateFile(button->toolTip(), button->property("helpKeyword").toString(),
                           AsImage(button));
}

void DeviceChooser::chooseTemplateFile(const QString& name, const QString& path,
                                       ImageButton* button) {
    MainWindow* main = mainWindow();
    if (!main)
        return;
    if (!applyTemplateFile(name, path, button)) {
        // The chooser closes even when the template could not be applied.
        close();
        return;
    }
    // The restore applies the template again; its boxes then hold over
    // the restored ones.
    main->restoreSettings();
    applyTemplateBoxes();
    main->applyDevice();
    main->updateStatusBar();
    main->clearInput();
    close();
}

void DeviceChooser::showStrip() {
    if (TemplateStrip->isVisible())
        return;
    templatesCaption->hide();
    construireBande();
    TemplateStrip->show();
}

void DeviceChooser::scrollTemplates(int x) {
    // w must follow the strip width formula plus 160; for 5 templates w = 1600 and a pointer at x
    // = 800 moves the strip to 800·(633 − 1600)/1600 = −483 after integer truncation.
    const int w = templateCount * 160 + 800;
    TemplateStrip->move(x * (TemplateFrame->width() - w) / w, 0);
    // The strip moved under a still pointer: the glow and the caption go to
    // the template now under it, the one a click would choose.
    const QPoint pointer = QCursor::pos();
    // A button whose glow already matches its position under the pointer gets no event, so each
    // move sends only the changes.
    for (QPushButton* button : templateButtons) {
        ImageButton* image = AsImage(button);
        // Tested against the pointer's real position because the strip moved and Qt has sent no
        // enter or leave for it.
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

void DeviceChooser::placeBottom(int height, int checkBoxTop, int linkTop) {
    setFixedHeight(height);
    dontShowAgainBox->setGeometry(16, checkBoxTop, 320, 22);
    // The link is right-aligned 16 pixels from the window's right edge: x = 349 at the default
    // width of 665.
    moreTemplatesLink->setGeometry(width() - 316, linkTop, 300, 18);
}

void DeviceChooser::openMainPage(int width) {
    archosPage_ = false;
    ArchosFrame->hide();
    for (const MainButton& b : kMain)
        (this->*(b.member))->show();
    // A width of 0 or less means the default 665.
    setFixedWidth(width > 0 ? width : 665);
    // Templates are re-read here when the folders changed, before templateCount decides the
    // layout.
    ActualiserTemplates();
    loadPictures();
    moreTemplatesLink->show();
    // Without templates the window keeps its short layout; otherwise it grows to 324 high with the
    // template frame between the buttons and the bottom row.
    if (templateCount == 0) {
        placeBottom(168, 96, 80);
        TemplateFrame->hide();
    } else {
        placeBottom(324, 248, 240);
        TemplateFrame->show();
    }
    CentreOnScreen(this);
    show();
    raise();
    activateWindow();
}

void DeviceChooser::openArchosPage() {
    archosPage_ = true;
    for (const MainButton& b : kMain)
        (this->*(b.member))->hide();
    TemplateFrame->hide();
    moreTemplatesLink->hide();
    const QString workspace = mainWindow() ? mainWindow()->workspaceDir : QString();
    for (const ModelButton& m : kModels)
        LoadButtonPicture(this->*(m.member), workspace, m.picture);
    // The first models in view until the mouse moves over the panel.
    ArchosPanel->move(-200, 0);
    ArchosFrame->show();
    setFixedSize(440, 306);
    dontShowAgainBox->setGeometry(19, 241, 320, 22);
    CentreOnScreen(this);
    show();
    raise();
    activateWindow();
}

void DeviceChooser::scrollArchos(int x) {
    // x is in panel coordinates; 6/7 of it scrolls the panel, for example x = 350 moves it to
    // −300.
    ArchosPanel->move(-(x * 6 / 7), 0);
}

bool DeviceChooser::eventFilter(QObject* watched, QEvent* event) {
    // Only the chooser's own widgets install this filter, so each watched object is a widget.
    auto* widget = static_cast<QWidget*>(watched);
    // Strip buttons and their labels are children of TemplateStrip, so they count as part of the
    // strip too.
    const bool strip = widget == TemplateFrame || widget == templatesCaption ||
                       widget == TemplateStrip || widget->parentWidget() == TemplateStrip;
    if (strip && event->type() == QEvent::Enter)
        showStrip();
    if (event->type() == QEvent::MouseMove) {
        const int x = static_cast<QMouseEvent*>(event)->position().toPoint().x();
        if (!strip) {
            // Outside the strip only the model panel and its buttons are watched; a button's x is
            // added so the position is in panel coordinates.
            scrollArchos(widget == ArchosPanel ? x : x + widget->x());
        } else if (widget == TemplateFrame || widget == templatesCaption) {
            showStrip();
        } else {
            showStrip();
            scrollTemplates(widget == TemplateStrip ? x : x + widget->x());
        }
    }
    // Events always go on to their widgets, so hover and clicks still reach the buttons.
    return QWidget::eventFilter(watched, event);
}

void DeviceChooser::loadPictures() {
    // Pictures are reloaded on each activation, so a workspace change since the last opening
    // shows.
    const QString workspace = mainWindow() ? mainWindow()->workspaceDir : QString();
    for (const MainButton& b : kMain)
        LoadButtonPicture(this->*(b.member), workspace, b.picture);
}

void DeviceChooser::onActivation() {
    loadPictures();
    // The model page opens once per activation chain; archosPage_ keeps it from being rebuilt
    // while it is already showing.
    if (QCoreApplication::applicationFilePath().contains("Archos")) {
        if (mainWindow())
            mainWindow()->setWindowTitle("Kestrion");
        if (!archosPage_)
            openArchosPage();
    }
}

void DeviceChooser::onClose() {
    MainWindow* main = mainWindow();
    // Nothing is written while the main window itself is closing.
    if (main && !main->Closing)
        WriteSeenDeviceWarning(dontShowAgainBox->isChecked());
}

std::vector<DeviceChooser::TemplateEntry> DeviceChooser::templatesNamed(const QString& name) {
    std::vector<TemplateEntry> found;
    // Before the full reading, only the file list is scanned, so a single template can be applied
    // without reading hundreds.
    if (!charges_) {
        MainWindow* main = mainWindow();
        if (!main || main->workspaceDir.isEmpty())
            return found;
        const QStringList files = ListTemplateFiles(TemplateFolders(main->programFolder));
        for (qsizetype i = 0; i < files.size(); ++i) {
            // Only the first file bearing the name is considered on this path; after a full
            // reading every entry with the name is returned.
            if (Q(TemplateNameOf(S(files[i]))) != name)
                continue;
            // Past the first kMaxTemplates files only the whole reading
            // tells whether it is among the loaded ones.
            if (i >= kMaxTemplates) {
                // A match past the limit falls through to a full reading, then to the search of
                // templates_ below.
                loadTemplates();
                break;
            }
            // A name holding a control character, or a file that fails to read, gives an empty
            // result on this path.
            if (std::none_of(name.begin(), name.end(),
                             [](QChar c) { return c.unicode() < 0x20; }) &&
                ReadTemplate(files[i]).ok())
                found.push_back({name, files[i]});
            return found;
        }
        // No file bore the name, so nothing was read and the result stays empty.
        if (!charges_)
            return found;
    }
    for (const TemplateEntry& m : templates_)
        if (m.name == name)
            found.push_back(m);
    return found;
}

// Returns null when the strip is not built yet; applyTemplateFile then sets the decoded picture
// itself.
ImageButton* DeviceChooser::buttonFor(const QString& path) const {
    for (QPushButton* button : templateButtons)
        if (button->property("helpKeyword").toString() == path)
            return AsImage(button);
    return nullptr;
}

void DeviceChooser::reapplyTemplates(const QString& name) {
    // A catalogue device restored after a template (a settings file, say)
    // must not keep the template's sliders and boxes.
    if (IsCatalogueName(name)) {
        clearTemplates();
        return;
    }
    // Every template with the name is applied in turn without closing the chooser; the last one
    // applied decides the result.
    for (const TemplateEntry& m : templatesNamed(name))
        applyTemplateFile(m.name, m.path, buttonFor(m.path));
}

void DeviceChooser::clickTemplates(const QString& name) {
    // Each match goes through chooseTemplateFile, which restores the settings and closes the
    // chooser each time.
    for (const TemplateEntry& m : templatesNamed(name))
        chooseTemplateFile(m.name, m.path, buttonFor(m.path));
}

void DeviceChooser::deviceClick(const QString& name) {
    MainWindow* main = mainWindow();
    if (!main)
        return;
    // The template is cleared before the device is chosen, so no template slider or box stays with
    // the catalogue device.
    main->clearTemplate();
    main->DevFile.clear();
    if (name == "PDA")
        main->choosePda();
    else if (name == "VGA (e800)")
        main->chooseVgaE800();
    else if (name == "Smartphone")
        main->chooseSmartphone();
    else if (name == "Palm Tungsten")
        main->choosePalmTungsten();
    else if (name == "PC")
        main->choosePc();
    else if (name == "iRiver PMP100")
        main->chooseIriverPmp100();
    else if (name == "High Definition TV")
        main->chooseHdTv();
    else if (name == "HomeCinema")
        main->chooseHomeCinema();
    // A name none of the branches knows only closes the chooser.
    close();
}

void DeviceChooser::modelClick(const QString& name) {
    MainWindow* main = mainWindow();
    if (!main)
        return;
    main->clearTemplate();
    main->DevFile.clear();
    // A model always starts on its own screen, choice 0.
    main->ArchosScreen = 0;
    WriteDevice(name);
    // The chooser stays open; applyArchosModel decides what follows.
    main->applyArchosModel();
}

void DeviceChooser::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Only activation, not deactivation, reloads pictures and may open the model page.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        onActivation();
}

void DeviceChooser::closeEvent(QCloseEvent* event) {
    // The checkbox is stored before the window closes, on every close path including close() from
    // a choice.
    onClose();
    QWidget::closeEvent(event);
}
