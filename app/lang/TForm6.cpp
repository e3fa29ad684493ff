/*
 * The help-and-settings window shows the read-me or change log in a fixed-width text box, switches
 * the interface language, stores how many cores a list run may use, opens web links, installs or
 * removes the right-click verbs and the desktop shortcut, and builds the detailed help page. It
 * reaches the main window through Form1(), which may be null, so each use checks it first. Link
 * labels have no click signal, so this window's event filter routes their mouse releases to the
 * click methods, and a double-click on the main window's Label6 starts the source export. The
 * detailed help first captures pictures of the main and other windows into the workspace, then
 * converts the language's help source into Help.htm there and opens it in the browser.
 */
#include "TForm6.h"

#include "app/analysis/TForm5.h"
#include "app/analysis/TForm7.h"
#include "app/frame/TForm1.h"
#include "app/frame/mainhold.h"
#include "app/frame/qtstrings.h"
#include "app/frame/workspace.h"
#include "app/lang/helppage.h"
#include "app/lang/language.h"
#include "app/lang/sourceexport.h"
#include "app/monitor/TForm8.h"
#include "app/monitor/runqueue.h"
#include "app/options/optionrules.h"
#include "app/player/TForm12.h"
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
#include <QPushButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStringDecoder>
#include <QUrl>

namespace {

// Set by the constructor and returned by Form6(); null until a window is built, and the most
// recently built one afterwards.
TForm6* instance = nullptr;

// Each language by its own name; the code is what is stored.
const struct {
    // The code is the combo box's item data: showEvent selects by it, and ComboBox1Change stores
    // it as Locale and passes it to Apply_Language; "test" also makes a translator's copy.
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

template <typename T> T* Named(T* widget, const char* name) {
    // The object name is what the style sheet selects on (#Form6, #Panel1), what the button
    // tooltips are looked up by, and what findChild finds.
    widget->setObjectName(name);
    return widget;
}

// A link: a label that reacts to a click.
QLabel* MakeLink(QWidget* parent, const char* name, const QString& caption) {
    auto* label = Named(new QLabel(caption, parent), name);
    label->setCursor(Qt::PointingHandCursor);
    // This property matches the style sheet's QLabel[link="true"] rule; the click itself only
    // arrives once eventFilter is installed on the label.
    label->setProperty("link", true);
    return label;
}

// Text files are UTF-8; one in a single-byte code page is read as Latin-1.
QString DecodeText(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // hasError covers the whole buffer, so a file with any invalid UTF-8 sequence is decoded
    // entirely as Latin-1, which accepts every byte.
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

QString ReadText(const QString& path, bool* ok) {
    QFile file(path);
    *ok = file.open(QIODevice::ReadOnly);
    // Removing CR makes CR LF files show single line breaks; on an open failure ok is false and
    // the text is empty.
    return *ok ? DecodeText(file.readAll()).remove('\r') : QString();
}

void Settle() {
    // Lets pending show, move and paint events run so the next grab() pictures widgets in their
    // new state.
    QCoreApplication::processEvents();
}

// A capture of a control, saved as a BMP picture in the workspace.
void Capture(QWidget* widget, const QString& name) {
    if (widget && Form1())
        widget->grab().save(Form1()->TempRep + name + ".bmp", "BMP");
}

const char* const kStyle = R"(
#Form6 { background: #f3f6fa; }
QLabel[link="true"] { color: #1a5fb4; text-decoration: underline; }
QFrame#Panel1 { background: #ffffff; border: 1px solid #c5d0dd; border-radius: 6px; }
)";

} // namespace

TForm6* Form6() {
    return instance;
}

TForm6::TForm6(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form6");
    HoldsMainWindow(this);
    // A separate top-level window that stays above the others, the main window included.
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(kStyle);
    setWindowTitle(LangCaption("Form6", QString(), "Movarin - Help and settings"));
    resize(800, 500);

    // The read-me and the change log are laid out for a fixed-width font.
    Memo1 = Named(new QPlainTextEdit(this), "Memo1");
    Memo1->setReadOnly(true);
    Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Memo1->setGeometry(10, 10, 560, 440);
    LabelURL3 = MakeLink(this, "LabelURL3", "ReadMe");
    LabelURL3->setGeometry(10, 462, 90, 20);
    LabelURL9 = MakeLink(this, "LabelURL9", "Changelog");
    LabelURL9->setGeometry(110, 462, 100, 20);
    // How many tasks of a list run at once; the default is every processor.
    Label12 = Named(new QLabel(LangCaption("Form6", "Label12", "Cores to use :"), this), "Label12");
    Label12->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label12->setGeometry(210, 460, 290, 26);
    SpinEdit1 = Named(new QSpinBox(this), "SpinEdit1");
    SpinEdit1->setRange(1, kMaxCoresToUse);
    // The value is set before the connection below, so opening the window does not write the
    // setting back.
    SpinEdit1->setValue(CoresToUse());
    SpinEdit1->setGeometry(506, 460, 64, 26);
    // Each change goes straight to the registry, with no Apply step, so every step of the spin box
    // is stored.
    connect(SpinEdit1, &QSpinBox::valueChanged, this,
            [](int n) { Registry().setDword(RegRoot::HKCU, kSettingsKey, "CoresToUse", n); });

    const int x = 582;
    const int w = 208;
    Label4 = Named(new QLabel(LangCaption("Form6", "Label4", "Language :"), this), "Label4");
    Label4->setGeometry(x, 10, 110, 24);
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    for (const auto& language : kLanguages)
        ComboBox1->addItem(QString::fromUtf8(language.name), QString::fromLatin1(language.code));
    ComboBox1->setGeometry(x + 112, 10, w - 112, 24);
    dxButton15 = Named(new QPushButton(LangCaption("Form6", "dxButton15", "Detailed help"), this),
                       "dxButton15");
    dxButton15->setGeometry(x, 44, w, 32);
    // Shares the help button's caption, and eventFilter sends its click to the same
    // dxButton15Click.
    LabelURL6 = MakeLink(this, "LabelURL6", dxButton15->text());
    LabelURL6->setGeometry(x, 80, w, 20);
    dxButton4 = Named(new QPushButton(LangCaption("Form6", "dxButton4"), this), "dxButton4");
    dxButton4->setGeometry(x, 110, w, 32);
    dxButton5 = Named(new QPushButton(LangCaption("Form6", "dxButton5"), this), "dxButton5");
    dxButton5->setGeometry(x, 146, w, 32);
    dxButton3 = Named(new QPushButton(LangCaption("Form6", "dxButton3"), this), "dxButton3");
    dxButton3->setGeometry(x, 182, w, 32);
    for (QPushButton* button : {dxButton15, dxButton4, dxButton5, dxButton3})
        button->setToolTip(LangHint("Form6", button->objectName()));

    LabelURL1 = MakeLink(this, "LabelURL1", LangCaption("Form6", "LabelURL1"));
    LabelURL1->setGeometry(x, 222, w, 20);
    LabelURL2 = MakeLink(this, "LabelURL2", "Movarin web site");
    LabelURL2->setGeometry(x, 244, w, 20);
    LabelURL5 = MakeLink(this, "LabelURL5", LangCaption("Form6", "LabelURL5"));
    LabelURL5->setWordWrap(true);
    LabelURL5->setGeometry(x, 264, w, 40);
    // Starts with no text; ComboBox1Change translates whatever text it holds, and LabelURL4Click
    // derives its address from that text.
    LabelURL4 = MakeLink(this, "LabelURL4", QString());
    LabelURL4->setWordWrap(true);
    LabelURL4->setGeometry(x, 306, w, 52);

    Panel1 = Named(new QFrame(this), "Panel1");
    Panel1->setGeometry(x, 362, w, 88);
    auto* thanks = new QLabel(QString::fromUtf8("Thanks to the translators and to everyone "
                                                "who tested Movarin on their players."),
                              Panel1);
    thanks->setWordWrap(true);
    thanks->setGeometry(6, 2, w - 12, 50);
    Image2 = Named(new QPushButton("VideoHelp", Panel1), "Image2");
    Image3 = Named(new QPushButton("Archos fans", Panel1), "Image3");
    Image4 = Named(new QPushButton("E800", Panel1), "Image4");
    Image2->setGeometry(6, 54, 64, 28);
    Image3->setGeometry(72, 54, 70, 28);
    Image4->setGeometry(144, 54, 58, 28);

    dxButton1 =
        Named(new QPushButton(LangCaption("Form6", "dxButton1", "Close"), this), "dxButton1");
    dxButton1->setToolTip(LangHint("Form6", "dxButton1"));
    dxButton1->setGeometry(x + w - 110, 458, 110, 32);

    connect(dxButton1, &QPushButton::clicked, this, [this] { close(); });
    connect(dxButton15, &QPushButton::clicked, this, [this] { dxButton15Click(); });
    connect(dxButton4, &QPushButton::clicked, this, [this] { dxButton4Click(); });
    connect(dxButton3, &QPushButton::clicked, this, [this] { dxButton3Click(); });
    connect(dxButton5, &QPushButton::clicked, this, [this] { dxButton5Click(); });
    // activated fires only on a user choice, so showEvent's setCurrentIndex does not change the
    // language again.
    connect(ComboBox1, &QComboBox::activated, this,
            [this](int index) { ComboBox1Change(ComboBox1->itemData(index).toString()); });
    connect(Image2, &QPushButton::clicked, this,
            [this] { OpenUrl(AdressePartenaire(Form1() ? Form1()->Langue : QString())); });
    connect(Image3, &QPushButton::clicked, this, [this] { OpenUrl(AdresseFanSite()); });
    connect(Image4, &QPushButton::clicked, this, [this] { OpenUrl(AdresseE800()); });
    for (QLabel* link :
         {LabelURL1, LabelURL2, LabelURL3, LabelURL4, LabelURL5, LabelURL6, LabelURL9})
        link->installEventFilter(this);

    // The main window's corner label starts the source export.
    if (TForm1* main = Form1())
        if (QLabel* corner = main->findChild<QLabel*>("Label6")) {
            // Raised above its siblings so its double clicks reach the label and, through the
            // filter, this window.
            corner->installEventFilter(this);
            corner->raise();
        }
}

bool TForm6::eventFilter(QObject* watched, QEvent* event) {
    // Label6 is looked up on every event, so the filter keeps working as long as the main window
    // has a child of that name.
    if (event->type() == QEvent::MouseButtonDblClick && Form1() &&
        watched == Form1()->findChild<QLabel*>("Label6")) {
        ExporterSources();
        return true;
    }
    // Only this window's direct children count; the buttons inside Panel1 have their own clicked
    // connections and no filter.
    if (event->type() == QEvent::MouseButtonRelease && watched->parent() == this) {
        if (watched == LabelURL3)
            LabelURL3Click();
        else if (watched == LabelURL9)
            LabelURL9Click();
        else if (watched == LabelURL6)
            dxButton15Click();
        else if (watched == LabelURL1)
            LabelURL1Click();
        else if (watched == LabelURL2)
            LabelURL2Click();
        else if (watched == LabelURL4)
            LabelURL4Click();
        else if (watched == LabelURL5)
            LabelURL5Click();
        else
            return QWidget::eventFilter(watched, event);
        // Returning true consumes the release, so the label does nothing else with it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TForm6::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (Form1() && Form1()->isVisible())
        move(Form1()->frameGeometry().center() - rect().center());
    // Each showing reloads the read-me, replacing a change log left in the memo.
    LabelURL3Click();
    if (TForm1* main = Form1())
        if (const int index = ComboBox1->findData(main->Langue); index >= 0)
            ComboBox1->setCurrentIndex(index);
}

void TForm6::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    // The main window comes back through HoldsMainWindow.
    if (TForm1* main = Form1())
        main->MAJBar();
}

void TForm6::ShowText(const QString& text) {
    // Without a main window the version passed is empty.
    Memo1->setPlainText(RemplacerVersion(text, Form1() ? Form1()->Version : QString()));
}

void TForm6::LabelURL3Click() {
    TForm1* main = Form1();
    if (!main)
        return;
    // The read-me of the language goes through the workspace and is removed
    // once shown.
    const QString file = main->TempRep + "readme.txt";
    // When the read-me cannot be unpacked the memo keeps its earlier text.
    if (!decompresserFichier(ReadmeResource(main->Langue), file))
        return;
    bool ok = false;
    const QString text = ReadText(file, &ok);
    // The unpacked copy is removed whether or not it could be read.
    QFile::remove(file);
    if (ok)
        ShowText(text);
}

void TForm6::LabelURL9Click() {
    TForm1* main = Form1();
    if (!main)
        return;
    bool ok = false;
    // The change log is read in place from the workspace and is not removed.
    const QString text = ReadText(main->TempRep + "Changelog.txt", &ok);
    if (ok)
        ShowText(text);
}

void TForm6::ComboBox1Change(const QString& code) {
    TForm1* main = Form1();
    if (!main || code.isEmpty())
        return;
    // Langue changes first, so the read-me, the link translation and the code page below all use
    // the new language.
    main->Langue = code;
    {
        Registry registry;
        registry.setString(RegRoot::HKCU, kSettingsKey, "Locale", S(code));
        registry.setString(RegRoot::HKCU, kSettingsKey, "Version", kLanguageVersion);
    }
    // The read-me is reloaded after the language is applied, so the memo shows the new language's
    // text.
    Apply_Language(code);
    LabelURL3Click();
    LabelURL4->setText(TraduireLienDevice(LabelURL4->text(), code));
    // A translator's working copy starts as the English file and is never
    // replaced.
    if (code == "test") {
        const QString copy = main->TempRep + "test.ini";
        // Only when absent, so a translator's edits survive switching back to test.
        if (!QFile::exists(copy))
            QFile::copy(main->TempRep + "en.ini", copy);
    }
    // A UTF-8 system reads UTF-8 subtitles whatever the interface language.
    if (!IsUtf8Locale(CharacterLocale()))
        main->encoding = CodePagePourLangue(code);
    // The subtitle chooser's page list is updated to main->encoding even when the system locale
    // left it unchanged.
    if (TForm5* chooser = Form5())
        if (auto* pages = chooser->findChild<QComboBox*>("ComboBox2"))
            pages->setCurrentText(main->encoding);
}

void TForm6::OpenUrl(const QString& url) {
    // The address functions may give an empty string; then nothing is opened.
    if (!url.isEmpty())
        QDesktopServices::openUrl(QUrl(url));
}

void TForm6::LabelURL1Click() {
    OpenUrl(AdresseAuteur());
}

void TForm6::LabelURL2Click() {
    OpenUrl(AdresseProduit(Form1() ? Form1()->Langue : QString()));
}

void TForm6::LabelURL4Click() {
    OpenUrl(AdresseLienDevice(LabelURL4->text(), Form1() ? Form1()->Langue : QString()));
}

void TForm6::LabelURL5Click() {
    OpenUrl(AdresseDonation(Form1() ? Form1()->Langue : QString()));
}

bool TForm6::dxButton15Click() {
    TForm1* f = Form1();
    if (!f)
        return false;
    // The working directory is left at the workspace after this call.
    QDir::setCurrent(f->TempRep);

    // The main window, dressed for its pictures.
    hide();
    f->show();
    QList<QWidget*> hidden;
    for (QWidget* w :
         {static_cast<QWidget*>(f->Label27), static_cast<QWidget*>(f->futureImage11),
          static_cast<QWidget*>(f->futureImage4), static_cast<QWidget*>(f->futureImage5),
          static_cast<QWidget*>(f->futureImage6), static_cast<QWidget*>(f->futureImage17),
          static_cast<QWidget*>(f->futureImage18), static_cast<QWidget*>(f->futureImage19)})
        if (w && w->isVisible()) {
            w->hide();
            hidden << w;
        }
    for (QWidget* w : {f->dxButton7, f->dxButton8, f->dxButton9, f->dxButton10})
        w->show();
    f->Label17->show();
    f->Panel10->setGeometry(f->Panel10->x(), 80, f->Panel10->width(), 310);
    f->Panel10->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f->Panel10->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    f->ChangerListBox4();
    // Enabled and raised so the pictures show active controls in front of other windows.
    f->setEnabled(true);
    f->raise();
    f->repaint();
    Settle();

    Capture(f, "0");
    Capture(f->sPanel1, "1");
    Capture(f->sPanel2, "2");
    Capture(f->sPanel3, "3");
    // The audio drawer, open.
    const int drawerX = f->Panel8->x();
    f->Panel8->move(0, f->Panel8->y());
    f->Label30->setText("<");
    f->Label30->move(0, f->Label30->y());
    f->Panel8->repaint();
    Capture(f->Panel8, "3_1");
    // The drawer goes back to where it was if it was closed (a negative x), otherwise to -346:
    // called with the drawer open at 0, it ends closed at -346.
    f->Panel8->move(drawerX < 0 ? drawerX : -346, f->Panel8->y());
    f->Label30->setText(">");
    f->Label30->move(346, f->Label30->y());
    Capture(f->Shape5, "4");
    Capture(f->dxButton7, "4_1");
    Capture(f->dxButton10, "4_2");
    Capture(f->dxButton8, "4_3");
    Capture(f->dxButton9, "4_4");
    Capture(f->dxButton4, "4_5");
    Capture(f->sPanel4, "5");
    Capture(f->dxButton12, "5_1");
    Capture(f->dxButton13, "5_2");
    const bool panelShown = f->sPanel5->isVisible();
    // Hidden only for the picture of Shape6, then restored to its earlier visibility.
    f->sPanel5->hide();
    Capture(f->Shape6, "6");
    f->sPanel5->setVisible(panelShown);
    Capture(f->dxButton14, "6_1");
    Capture(f->dxButton15, "8");
    Capture(f->Button1, "Button1");
    Capture(f->dxButton3, "dxButton3");
    Capture(f->dxButton6, "dxButton6");
    Capture(f->dxButton11, "dxButton11");
    Capture(f->dxButton16, "dxButton16");
    Capture(f->dxButton17, "dxButton17");
    Capture(f->dxButton21, "dxButton21");
    Capture(f->dxButton1, "dxButton1");
    // The button pictures: the help button, and this window's help button.
    Capture(f->dxButton15, "9");
    Capture(dxButton15, "10");
    for (QWidget* w : hidden)
        w->show();

    // The other windows.
    f->setEnabled(false);
    f->lower();
    if (TForm7* info = Form7()) {
        info->show();
        info->raise();
        Settle();
        Capture(info, "7");
        // The information window is shown only long enough for its picture, then lowered and
        // closed.
        info->lower();
        info->close();
    }
    if (TForm8* done = Form8()) {
        Capture(done->dxButton17, "8_6");
    }
    if (TForm12* player = Form12()) {
        // Moved to the top edge before its picture; the position is not put back.
        player->move(player->x(), 0);
        Capture(player, "Form12");
    }
    show();
    raise();
    Capture(dxButton4, "8_2");
    Capture(dxButton3, "8_3");
    f->setEnabled(false);
    f->lower();
    show();
    raise();

    // The page.
    bool ok = false;
    const QString source = ReadText(f->TempRep + HelpSourceFile(f->Langue), &ok);
    if (!ok) {
        QMessageBox::warning(this, "Movarin",
                             HelpSourceFile(f->Langue) + ": " + tr("cannot be read"));
        return false;
    }
    QStringList lines = source.split('\n');
    // A file ending in a line break splits into a last empty string: "a\nb\n" gives "a", "b", "",
    // and the "" is dropped.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    const QStringList page = ConvertirAide(lines, CurrentHelpTexts());
    // QSaveFile writes to a temporary file and replaces Help.htm only on commit, so a failed write
    // leaves any earlier page in place.
    QSaveFile out(f->TempRep + "Help.htm");
    // The byte order mark tells the browser the page is UTF-8.
    if (!out.open(QIODevice::WriteOnly) || out.write("\xEF\xBB\xBF") != 3 ||
        out.write((page.join("\r\n") + "\r\n").toUtf8()) < 0 || !out.commit()) {
        QMessageBox::warning(this, "Movarin", f->TempRep + "Help.htm: " + out.errorString());
        return false;
    }
    // The page is already written, so a failed browser start still returns true; false comes only
    // from an unreadable source or a failed write.
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(f->TempRep + "Help.htm")))
        QMessageBox::warning(this, "Movarin",
                             LangText("Lang_NoBrowser",
                                      "No web browser could be started to show the help.") +
                                 "\n" + f->TempRep + "Help.htm");
    return true;
}

namespace {
// dxButton4Click and dxButton3Click both build the verb names through these two functions, from
// the current language's text with the English text as the second argument.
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

void TForm6::dxButton4Click() {
    Registry registry;
    std::string error;
    if (!InstallVideoVerbs(registry, ProgramPath(), EncodeVerb(), PlayVerb(), &error)) {
        QMessageBox::warning(this, "Movarin", Q(error));
        return;
    }
    QMessageBox::information(this, "Movarin", Done());
}

void TForm6::dxButton3Click() {
    // No is the default button, so pressing Enter keeps everything.
    const auto answer = QMessageBox::question(
        this, "Movarin",
        LangText("Lang_ConfirmUninstall",
                 "Remove the right-click menu entries, the desktop shortcut and every "
                 "setting of Movarin, then close Movarin ?"),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return;
    // Set before the registry entries go and before the main window is closed below.
    Uninstall = "Oui";
    {
        Registry registry;
        UninstallMovarin(registry, EncodeVerb(), PlayVerb());
    }
    QMessageBox::information(this, "Movarin", Done());
    if (TForm1* main = Form1())
        main->close();
}

void TForm6::dxButton5Click() {
    // Checked first so the user gets this message instead of a less specific error from
    // CreateDesktopLauncher.
    if (DesktopFolder().empty()) {
        QMessageBox::warning(this, "Movarin",
                             LangText("Lang_NoDesktopFolder",
                                      "No desktop folder was found: the shortcut cannot be made."));
        return;
    }
    std::string error;
    if (!CreateDesktopLauncher(ProgramPath(), &error)) {
        QMessageBox::warning(this, "Movarin", Q(error));
        return;
    }
    QMessageBox::information(this, "Movarin", Done());
}

void TForm6::ExporterSources() {
    TForm1* main = Form1();
    if (!main)
        return;
    ExportResult result;
    QString error;
    if (!::ExporterSources(SourcesFolder(), &result, &error)) {
        // The messages belong to the main window because the export starts from its corner label,
        // not from this window.
        QMessageBox::warning(main, "Movarin", error);
        return;
    }
    QMessageBox::information(main, "Movarin", LangText("Lang_ExtractSources", QString()));
    // On success the working directory is set back to the workspace.
    QDir::setCurrent(main->TempRep);
}
