/*
 * Builds and runs the help and settings window. The constructor places controls at fixed
 * positions, wires the buttons with lambdas and routes clicks on link labels through eventFilter.
 * Actions that need the main window fetch it with mainWindow() and stop early when there is none;
 * they use its workspace folder for files and its language code for choices. Choosing a language
 * stores it in the registry, reapplies every text and reloads the read-me. The detailed-help
 * action rearranges the main window, saves pictures of it and of other windows as BMP files in the
 * workspace, then converts the help source into Help.htm and opens it.
 */
#include "helpwindow.h"

#include "app/analysis/inputinfowindow.h"
#include "app/analysis/trackchooser.h"
#include "app/frame/mainhold.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/frame/workspace.h"
#include "app/lang/helppage.h"
#include "app/lang/language.h"
#include "app/lang/sourceexport.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/runqueue.h"
#include "app/options/optionrules.h"
#include "app/player/playerwindow.h"
#include "platform/desktop.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStringDecoder>
#include <QUrl>

namespace {

// Set by the constructor. As a QPointer it becomes null when the window is destroyed, so
// helpWindow() then returns nullptr.
QPointer<HelpWindow> instance;

// Each language by its own name; the code is what is stored.
const struct {
    // The code is the value that is stored and looked up; the name is what the list shows. Names
    // are UTF-8 literals decoded with fromUtf8.
    const char* code;
    const char* name;
} kLanguages[] = {{"cz", "Čeština"},
                  {"de", "Deutsch"},
                  {"du", "Nederlands"},
                  {"en", "English"},
                  {"es", "Español"},
                  {"fr", "Français"},
                  {"he", "עברית"},
                  {"hu", "Magyar"},
                  {"it", "Italiano"},
                  {"ja", "日本語"},
                  {"ko", "한국어"},
                  {"pt", "Português"},
                  {"pt_br", "Português (Brasil)"},
                  {"ru", "Русский"},
                  {"sr", "Srpski"},
                  {"test", "Test (translator's copy)"},
                  {"th", "ไทย"},
                  {"tr", "Türkçe"}};

// Sets the object name and returns the same pointer, so creating and naming fit into one
// expression. The names matter because language files and ChildNamed find controls by them.
template <typename T> T* Named(T* widget, const char* name) {
    widget->setObjectName(name);
    return widget;
}

// A link: a label that reacts to a click.
QLabel* MakeLink(QWidget* parent, const char* name, const QString& caption) {
    // The "link" property is what the stylesheet rule QLabel[link="true"] matches. Clicks reach
    // the window through the event filter installed in the constructor.
    auto* label = Named(new QLabel(caption, parent), name);
    label->setCursor(Qt::PointingHandCursor);
    label->setProperty("link", true);
    return label;
}

// Text files are UTF-8; one in a single-byte code page is read as Latin-1.
QString DecodeText(const QByteArray& bytes) {
    // A fresh decoder is used for each call. If any byte sequence is invalid UTF-8, the whole
    // buffer is decoded again as Latin-1, so a file is never read as part UTF-8 and part Latin-1.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// ok must not be null, and it reports only whether the file opened. Carriage returns are stripped
// so that Windows line ends split cleanly on '\n'.
QString ReadText(const QString& path, bool* ok) {
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    return *ok ? DecodeText(file.readAll()).remove('\r') : QString();
}

void Settle() {
    // Lets pending events, such as moves, shows and hides, be handled before the next capture is
    // taken.
    QCoreApplication::processEvents();
}

// A capture of a control, saved as a BMP picture in the workspace.
void Capture(QWidget* widget, const QString& name) {
    // Does nothing for a null widget or when there is no main window. The file path is the
    // workspace folder plus the name plus ".bmp", for example "3_1.bmp", which are the names the
    // help page's image tags refer to.
    if (widget && mainWindow())
        widget->grab().save(mainWindow()->workspaceDir + name + ".bmp", "BMP");
}

const char* const kStyle = R"(
#Form6 { background: #f3f6fa; }
QLabel[link="true"] { color: #1a5fb4; text-decoration: underline; }
QFrame#Panel1 { background: #ffffff; border: 1px solid #c5d0dd; border-radius: 6px; }
)";

} // namespace

HelpWindow* helpWindow() {
    return instance;
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent) {
    instance = this;
    // Language files and TopLevelNamed find this window by the object name "Form6".
    setObjectName("Form6");
    HoldsMainWindow(this);
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kStyle);
    setWindowTitle(LangCaption("Form6", QString(), "Movarin - Help and settings"));
    resize(800, 500);

    // The read-me and the change log are laid out for a fixed-width font.
    textView = Named(new QPlainTextEdit(this), "Memo1");
    textView->setReadOnly(true);
    textView->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    textView->setGeometry(10, 10, 560, 440);
    readmeLink = MakeLink(this, "LabelURL3", "ReadMe");
    readmeLink->setGeometry(10, 462, 90, 20);
    changelogLink = MakeLink(this, "LabelURL9", "Changelog");
    changelogLink->setGeometry(110, 462, 100, 20);
    // How many tasks of a list run at once; the default is every processor.
    coresLabel =
        Named(new QLabel(LangCaption("Form6", "Label12", "Cores to use :"), this), "Label12");
    coresLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    coresLabel->setGeometry(210, 460, 290, 26);
    coresSpin = Named(new QSpinBox(this), "SpinEdit1");
    coresSpin->setRange(1, kMaxCoresToUse);
    coresSpin->setValue(CoresToUse());
    coresSpin->setGeometry(506, 460, 64, 26);
    connect(coresSpin, &QSpinBox::valueChanged, this, [](int n) {
        // Not kept, the spin box shows the stored number again next time.
        static_cast<void>(Registry().setDword(RegRoot::HKCU, kSettingsKey, "CoresToUse", n));
    });

    const int x = 582;
    const int w = 208;
    languageCaption =
        Named(new QLabel(LangCaption("Form6", "Label4", "Language :"), this), "Label4");
    languageCaption->setGeometry(x, 10, 110, 24);
    languageList = Named(new QComboBox(this), "ComboBox1");
    for (const auto& language : kLanguages)
        languageList->addItem(QString::fromUtf8(language.name), QString::fromLatin1(language.code));
    languageList->setGeometry(x + 112, 10, w - 112, 24);
    helpPageButton = Named(
        new QPushButton(LangCaption("Form6", "dxButton15", "Detailed help"), this), "dxButton15");
    helpPageButton->setGeometry(x, 44, w, 32);
    detailedHelpLink = MakeLink(this, "LabelURL6", helpPageButton->text());
    detailedHelpLink->setGeometry(x, 80, w, 20);
    fileTypesButton = Named(new QPushButton(LangCaption("Form6", "dxButton4"), this), "dxButton4");
    fileTypesButton->setGeometry(x, 110, w, 32);
    launcherButton = Named(new QPushButton(LangCaption("Form6", "dxButton5"), this), "dxButton5");
    launcherButton->setGeometry(x, 146, w, 32);
    uninstallButton = Named(new QPushButton(LangCaption("Form6", "dxButton3"), this), "dxButton3");
    uninstallButton->setGeometry(x, 182, w, 32);
    // Each button's tooltip is the language file's hint for that button's object name.
    for (QPushButton* button : {helpPageButton, fileTypesButton, launcherButton, uninstallButton})
        button->setToolTip(LangHint("Form6", button->objectName()));

    mailLink = MakeLink(this, "LabelURL1", LangCaption("Form6", "LabelURL1"));
    mailLink->setGeometry(x, 222, w, 20);
    productLink = MakeLink(this, "LabelURL2", "Movarin web site");
    productLink->setGeometry(x, 244, w, 20);
    donationLink = MakeLink(this, "LabelURL5", LangCaption("Form6", "LabelURL5"));
    donationLink->setWordWrap(true);
    donationLink->setGeometry(x, 264, w, 40);
    deviceLink = MakeLink(this, "LabelURL4", QString());
    deviceLink->setWordWrap(true);
    deviceLink->setGeometry(x, 306, w, 52);

    thanksPanel = Named(new QFrame(this), "Panel1");
    thanksPanel->setGeometry(x, 362, w, 88);
    auto* thanks = new QLabel(QString::fromUtf8("Thanks to the translators and to everyone "
                                                "who tested Movarin on their players."),
                              thanksPanel);
    thanks->setWordWrap(true);
    thanks->setGeometry(6, 2, w - 12, 50);
    picture2 = Named(new QPushButton("VideoHelp", thanksPanel), "Image2");
    picture3 = Named(new QPushButton("Archos fans", thanksPanel), "Image3");
    picture4 = Named(new QPushButton("E800", thanksPanel), "Image4");
    picture2->setGeometry(6, 54, 64, 28);
    picture3->setGeometry(72, 54, 70, 28);
    picture4->setGeometry(144, 54, 58, 28);

    closeButton =
        Named(new QPushButton(LangCaption("Form6", "dxButton1", "Close"), this), "dxButton1");
    closeButton->setToolTip(LangHint("Form6", "dxButton1"));
    closeButton->setGeometry(x + w - 110, 458, 110, 32);

    connect(closeButton, &QPushButton::clicked, this, [this] { close(); });
    connect(helpPageButton, &QPushButton::clicked, this, [this] { openHelpPage(); });
    connect(fileTypesButton, &QPushButton::clicked, this, [this] { installFileTypes(); });
    connect(uninstallButton, &QPushButton::clicked, this, [this] { uninstall(); });
    connect(launcherButton, &QPushButton::clicked, this, [this] { createLauncher(); });
    // activated is emitted only when the user makes a choice, so the setCurrentIndex call in
    // showEvent does not apply the language again.
    connect(languageList, &QComboBox::activated, this,
            [this](int index) { languageChosen(languageList->itemData(index).toString()); });
    connect(picture2, &QPushButton::clicked, this, [this] {
        OpenUrl(PartnerAddress(mainWindow() ? mainWindow()->languageCode : QString()));
    });
    connect(picture3, &QPushButton::clicked, this, [this] { OpenUrl(FanSiteAddress()); });
    connect(picture4, &QPushButton::clicked, this, [this] { OpenUrl(E800Address()); });
    // Labels have no clicked signal. Mouse releases on these link labels are handled in
    // eventFilter instead.
    for (QLabel* link : {mailLink, productLink, readmeLink, deviceLink, donationLink,
                         detailedHelpLink, changelogLink})
        link->installEventFilter(this);

    // The main window's corner label starts the source export.
    if (MainWindow* main = mainWindow())
        if (QLabel* corner = main->findChild<QLabel*>("Label6")) {
            // Filtering the main window's Label6 lets a double click there reach exportSources.
            // raise puts the label above its siblings so that it receives the click.
            corner->installEventFilter(this);
            corner->raise();
        }
}

// A double click on the main window's corner label is consumed and starts the export. A mouse
// release on one of this window's direct children is compared with the link labels: a match runs
// its action and is consumed, and anything else goes to QWidget's default handling.
bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick && mainWindow() &&
        watched == mainWindow()->findChild<QLabel*>("Label6")) {
        exportSources();
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && watched->parent() == this) {
        if (watched == readmeLink)
            showReadme();
        else if (watched == changelogLink)
            showChangelog();
        else if (watched == detailedHelpLink)
            openHelpPage();
        else if (watched == mailLink)
            mailAuthor();
        else if (watched == productLink)
            openProductPage();
        else if (watched == deviceLink)
            openDeviceLink();
        else if (watched == donationLink)
            openDonation();
        else
            return QWidget::eventFilter(watched, event);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Each time the window is shown it is centred on the main window, if that is visible, the read-me
// is reloaded and the current language is selected in the list. A code that is not in the list
// leaves the selection unchanged.
void HelpWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (mainWindow() && mainWindow()->isVisible())
        move(mainWindow()->frameGeometry().center() - rect().center());
    showReadme();
    if (MainWindow* main = mainWindow())
        if (const int index = languageList->findData(main->languageCode); index >= 0)
            languageList->setCurrentIndex(index);
}

void HelpWindow::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The main window comes back through HoldsMainWindow.
    if (MainWindow* main = mainWindow())
        main->updateStatusBar();
}

// "##VERSION##" in the first eleven lines becomes the main window's languageVersion, or an empty
// string when there is no main window.
void HelpWindow::ShowText(const QString& text) {
    textView->setPlainText(
        ReplaceVersion(text, mainWindow() ? mainWindow()->languageVersion : QString()));
}

void HelpWindow::showReadme() {
    MainWindow* main = mainWindow();
    if (!main)
        return;
    // The read-me of the language goes through the workspace and is removed
    // once shown.
    const QString file = main->workspaceDir + "readme.txt";
    // If unpacking fails, or the file cannot be read, the view keeps its current text.
    if (!UnpackResource(ReadmeResource(main->languageCode), file))
        return;
    bool ok = false;
    const QString text = ReadText(file, &ok);
    // The temporary copy is removed whether or not the read succeeded.
    QFile::remove(file);
    if (ok)
        ShowText(text);
}

// Unlike the read-me, the change log is read directly from the workspace and left in place.
void HelpWindow::showChangelog() {
    MainWindow* main = mainWindow();
    if (!main)
        return;
    bool ok = false;
    const QString text = ReadText(main->workspaceDir + "Changelog.txt", &ok);
    if (ok)
        ShowText(text);
}

// An empty code is ignored. The code is stored on the main window first, so the read-me, links and
// subtitle code page handled below all see the new language.
void HelpWindow::languageChosen(const QString& code) {
    MainWindow* main = mainWindow();
    if (!main || code.isEmpty())
        return;
    main->languageCode = code;
    {
        Registry registry;
        // The language applies now; not kept, it is asked for at the next start.
        static_cast<void>(registry.setString(RegRoot::HKCU, kSettingsKey, "Locale", S(code)));
        static_cast<void>(
            registry.setString(RegRoot::HKCU, kSettingsKey, "Version", kLanguageVersion));
    }
    ApplyLanguage(code);
    showReadme();
    // The device link's current caption is rewritten in place for the new language.
    deviceLink->setText(TranslateDeviceLink(deviceLink->text(), code));
    // A translator's working copy starts as the English file and is never
    // replaced.
    if (code == "test") {
        const QString copy = main->workspaceDir + "test.ini";
        if (!QFile::exists(copy))
            QFile::copy(main->workspaceDir + "en.ini", copy);
    }
    // A UTF-8 system reads UTF-8 subtitles whatever the interface language.
    if (!IsUtf8Locale(CharacterLocale()))
        main->subtitleEncoding = CodePageForLanguage(code);
    if (TrackChooser* chooser = trackChooser())
        if (auto* pages = chooser->findChild<QComboBox*>("ComboBox2"))
            pages->setCurrentText(main->subtitleEncoding);
}

// An empty address, which DeviceLinkAddress returns for an unknown caption, opens nothing. The
// result of openUrl is not checked.
void HelpWindow::OpenUrl(const QString& url) {
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

void HelpWindow::mailAuthor() {
    OpenUrl(AuthorAddress());
}

void HelpWindow::openProductPage() {
    OpenUrl(ProductAddress(mainWindow() ? mainWindow()->languageCode : QString()));
}

void HelpWindow::openDeviceLink() {
    OpenUrl(DeviceLinkAddress(deviceLink->text(),
                              mainWindow() ? mainWindow()->languageCode : QString()));
}

void HelpWindow::openDonation() {
    OpenUrl(DonationAddress(mainWindow() ? mainWindow()->languageCode : QString()));
}

// The steps run in a fixed order: the working folder is set, the captures are taken while the main
// window is shown and enabled, and only then is the source converted and written. Returns false
// when there is no main window or when the source or the page fails.
bool HelpWindow::openHelpPage() {
    MainWindow* f = mainWindow();
    if (!f)
        return false;
    // The process working folder becomes the workspace; exportSources later sets it to the same
    // folder.
    QDir::setCurrent(f->workspaceDir);

    // The main window, dressed for its pictures.
    hide();
    f->show();
    // Device controls that are visible now are hidden for the captures and remembered, so only
    // those are shown again afterwards. Controls that were already hidden stay hidden.
    QList<QWidget*> hidden;
    for (QWidget* w :
         {static_cast<QWidget*>(f->deviceCaption), static_cast<QWidget*>(f->devicePictureButton),
          static_cast<QWidget*>(f->rotateLeftButton), static_cast<QWidget*>(f->noRotationButton),
          static_cast<QWidget*>(f->rotateRightButton), static_cast<QWidget*>(f->resolutionButton0),
          static_cast<QWidget*>(f->resolutionButton1), static_cast<QWidget*>(f->resolutionButton2)})
        if (w && w->isVisible()) {
            w->hide();
            hidden << w;
        }
    for (QWidget* w :
         {f->openListButton, f->deleteTaskButton, f->clearListButton, f->saveListButton})
        w->show();
    f->taskListHeading->show();
    // The task list is moved to y = 80 and made 310 pixels tall, with both scroll bars forced on
    // for its picture.
    f->taskListScroll->setGeometry(f->taskListScroll->x(), 80, f->taskListScroll->width(), 310);
    f->taskListScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f->taskListScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f->refreshTaskList();
    f->setEnabled(true);
    f->raise();
    f->repaint();
    Settle();

    Capture(f, "0");
    Capture(f->inputOutputPanel, "1");
    Capture(f->qualityPanel, "2");
    Capture(f->pictureSoundPanel, "3");
    // The audio drawer, open.
    const int drawerX = f->audioPanel->x();
    f->audioPanel->move(0, f->audioPanel->y());
    f->showAudioPanelLink(true);
    f->audioPanel->repaint();
    Capture(f->audioPanel, "3_1");
    f->audioPanel->move(drawerX < 0 ? drawerX : -346, f->audioPanel->y());
    f->showAudioPanelLink(false);
    Capture(f->taskButtonsBar, "4");
    Capture(f->openListButton, "4_1");
    Capture(f->saveListButton, "4_2");
    Capture(f->deleteTaskButton, "4_3");
    Capture(f->clearListButton, "4_4");
    Capture(f->encodeAllButton, "4_5");
    Capture(f->toolsPanel, "5");
    Capture(f->resyncButton, "5_1");
    Capture(f->playOutputButton, "5_2");
    // The task list panel is hidden only while the device bar is captured, then given back its
    // earlier visibility.
    const bool panelShown = f->taskListPanel->isVisible();
    f->taskListPanel->hide();
    Capture(f->deviceBar, "6");
    f->taskListPanel->setVisible(panelShown);
    Capture(f->advancedButton, "6_1");
    Capture(f->helpButton, "8");
    Capture(f->browseInputButton, "Button1");
    Capture(f->addButton, "dxButton3");
    Capture(f->resizeButton, "dxButton6");
    Capture(f->cutButton, "dxButton11");
    Capture(f->previewButton, "dxButton16");
    Capture(f->inputInfoButton, "dxButton17");
    Capture(f->subtitlesButton, "dxButton21");
    Capture(f->encodeNowButton, "dxButton1");
    // The button pictures: the help button, and this window's help button.
    Capture(f->helpButton, "9");
    Capture(helpPageButton, "10");
    for (QWidget* w : hidden)
        w->show();

    // The other windows.
    f->setEnabled(false);
    f->lower();
    // Each of these windows is captured only if it exists. The input information window is shown
    // just for its capture and closed afterwards.
    if (InputInfoWindow* info = inputInfoWindow()) {
        info->show();
        info->raise();
        Settle();
        Capture(info, "7");
        info->lower();
        info->close();
    }
    if (CompletionWindow* done = completionWindow()) {
        Capture(done->viewLogButton, "8_6");
    }
    if (PlayerWindow* player = playerWindow()) {
        // The player window is moved to the top of the screen before it is captured.
        player->move(player->x(), 0);
        Capture(player, "Form12");
    }
    // This window comes back so its own two buttons can be captured, with the main window disabled
    // behind it.
    show();
    raise();
    Capture(fileTypesButton, "8_2");
    Capture(uninstallButton, "8_3");
    f->setEnabled(false);
    f->lower();
    show();
    raise();

    // The page.
    bool ok = false;
    // The source is chosen by language, French or English, and read from the workspace. If it
    // cannot be read, a warning is shown and false is returned, with the captures already saved.
    const QString source = ReadText(f->workspaceDir + HelpSourceFile(f->languageCode), &ok);
    if (!ok) {
        QMessageBox::warning(this, "Movarin",
                             HelpSourceFile(f->languageCode) + ": " + tr("cannot be read"));
        return false;
    }
    // A trailing newline would leave an empty last element; dropping it keeps ConvertHelp from
    // adding a stray "<BR>" line.
    QStringList lines = source.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QStringList page = ConvertHelp(lines, CurrentHelpTexts());
    // QSaveFile writes to a temporary file and replaces Help.htm only on commit, so a failed write
    // leaves any earlier page as it was.
    QSaveFile out(f->workspaceDir + "Help.htm");
    // The byte order mark tells the browser the page is UTF-8.
    if (!out.open(QIODevice::WriteOnly) || out.write("\xEF\xBB\xBF") != 3 ||
        out.write((page.join("\r\n") + "\r\n").toUtf8()) < 0 || !out.commit()) {
        QMessageBox::warning(this, "Movarin", f->workspaceDir + "Help.htm: " + out.errorString());
        return false;
    }
    // If no browser starts, only a warning with the page path is shown. The page was written, so
    // the method still returns true.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(f->workspaceDir + "Help.htm")))
        QMessageBox::warning(
            this, "Movarin",
            LangText("Lang_NoBrowser", "No web browser could be started to show the help.") + "\n" +
                f->workspaceDir + "Help.htm");
    return true;
}

namespace {
// Both verb names come from the language file, with English defaults, and VerbKeyName receives the
// translated name and the English one. installFileTypes and uninstall both build the names here.
std::string EncodeVerb() {
    return VerbKeyName(S(LangText("EncodeWithMVRX", "Encode with Movarin")), "Encode with Movarin");
}
std::string PlayVerb() {
    return VerbKeyName(S(LangText("PlayWithMVRX", "Play with Movarin")), "Play with Movarin");
}
QString Done() {
    return LangText("OperationDoneSuccessfully", "Operation successfully done !");
}
} // namespace

// The install result is a Status. Its error text is shown in a warning, and only success shows the
// done message.
void HelpWindow::installFileTypes() {
    Registry registry;
    if (const Status installed =
            InstallVideoVerbs(registry, ProgramPath(), CarriedIcons(), EncodeVerb(), PlayVerb());
        !installed) {
        QMessageBox::warning(this, "Movarin", Q(installed.error()));
        return;
    }
    QMessageBox::information(this, "Movarin", Done());
}

// The question defaults to No. After a yes, uninstalled is set to "Oui" before the registry work,
// and the main window is closed at the end.
void HelpWindow::uninstall() {
    const auto answer = QMessageBox::question(
        this, "Movarin",
        LangText("Lang_ConfirmUninstall",
                 "Remove the right-click menu entries, the desktop shortcut and every "
                 "setting of Movarin, then close Movarin ?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    uninstalled = "Oui";
    {
        // The Registry object lives only inside this block, so it is destroyed before the message
        // appears and before the main window closes.
        Registry registry;
        UninstallMovarin(registry, EncodeVerb(), PlayVerb());
    }
    QMessageBox::information(this, "Movarin", Done());
    if (MainWindow* main = mainWindow())
        main->close();
}

void HelpWindow::createLauncher() {
    // The desktop folder is checked first, so CreateDesktopLauncher runs only when there is a
    // folder to write to.
    if (DesktopFolder().empty()) {
        QMessageBox::warning(this, "Movarin",
                             LangText("Lang_NoDesktopFolder",
                                      "No desktop folder was found: the shortcut cannot be made."));
        return;
    }
    if (const Status made = CreateDesktopLauncher(ProgramPath(), CarriedIcons()); !made) {
        QMessageBox::warning(this, "Movarin", Q(made.error()));
        return;
    }
    QMessageBox::information(this, "Movarin", Done());
}

// Messages are parented to the main window, where the double click that starts this came from.
// After a successful export the working folder is set back to the workspace.
void HelpWindow::exportSources() {
    MainWindow* main = mainWindow();
    if (!main)
        return;
    // The export goes to SourcesFolder(). On failure its error text is shown and nothing else
    // happens.
    if (const Result<ExportResult> exported = ::ExportSources(SourcesFolder()); !exported) {
        QMessageBox::warning(main, "Movarin", Q(exported.error()));
        return;
    }
    QMessageBox::information(main, "Movarin", LangText("Lang_ExtractSources", QString()));
    QDir::setCurrent(main->workspaceDir);
}
