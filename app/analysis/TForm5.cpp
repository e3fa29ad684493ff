/*
 * Builds the audio track and subtitle chooser as one fixed-width dialog. Its three lists, its two
 * headings and its three Apply buttons each share one spot, and ShowMode shows only the set a mode
 * needs. The main window fills the lists and calls ShowMode, which disables the main window and
 * shows the dialog. While the dialog is shown, a timer enables the audio and subtitle Apply
 * buttons only when a list has a selection. Those buttons write the chosen audio id or subtitle
 * options into the main window's nb_audio and sub, then close. Font file and size choices go to
 * the main window and the registry at once, while the code page goes only to the main window.
 */
#include "TForm5.h"

#include "app/frame/TForm1.h"
#include "app/frame/mainhold.h"
#include "app/frame/filedialogs.h"
#include "app/frame/qtstrings.h"
#include "app/lang/language.h"
#include "inputsel.h"
#include "platform/registry.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <utility>

namespace {

// Set by each constructor. The destructor clears it only when it still points at that object, so
// the newest chooser is the one Form5 returns.
TForm5* instance = nullptr;

const char* const kCodePages[] = {
    "cp437",      "cp737",      "cp850",      "cp852",       "cp855",      "cp857",
    "cp866",      "cp874",      "cp932",      "cp936",       "cp942",      "cp949",
    "cp950",      "cp1250",     "cp1251",     "cp1252",      "cp1253",     "cp1254",
    "cp1255",     "cp1255-i",   "cp1256",     "cp1257",      "cp1258",     "cp1259",
    "cp1381",     "iso8859-1",  "iso8859-2",  "iso8859-3",   "iso8859-4",  "iso8859-5",
    "iso8859-6",  "iso8859-7",  "iso8859-8",  "iso8859-8-i", "iso8859-9",  "iso8859-10",
    "iso8859-11", "iso8859-12", "iso8859-13", "iso8859-14",  "iso8859-15", "latin1",
    "latin2",     "unicode",    "utf8"};

// Stores value as a string under the settings key in the current user's registry hive, using name
// as the value name.
void WriteSetting(const char* name, const QString& value) {
    Registry reg;
    reg.setString(RegRoot::HKCU, kSettingsKey, name, S(value));
}

// findText returns -1 for text the box does not hold, and that index leaves the box with no
// current item.
void SelectText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
}

} // namespace

TForm5* Form5() {
    return instance;
}

// A separate dialog window that stays above the others. It becomes the instance before any control
// exists.
TForm5::TForm5(QWidget* parent) : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    instance = this;
    setObjectName("Form5");
    HoldsMainWindow(this);
    setFixedWidth(296);

    Label27 =
        new QLabel(LangText("Form5/Label27.Caption", "Select the audio stream to encode"), this);
    Label1 =
        new QLabel(LangText("Form5/Label1.Caption", "Select the subtitle you want to use"), this);
    // Both headings take the same place, and ShowMode shows at most one of them.
    for (QLabel* heading : {Label27, Label1}) {
        heading->setGeometry(8, 8, 280, 20);
        heading->setWordWrap(true);
    }
    ListBox1 = new QListWidget(this);
    ListBox2 = new QListWidget(this);
    ListBox3 = new QListWidget(this);
    for (QListWidget* list : {ListBox1, ListBox2, ListBox3})
        list->setGeometry(8, 32, 280, 140);

    dxButton1 = new QPushButton(LangText("Form5/dxButton1.Caption", "Apply"), this);
    dxButton1->setToolTip(LangText("Form5/dxButton1.Hint", "Use the selected audio stream."));
    dxButton2 = new QPushButton(LangText("Form5/dxButton2.Caption", "Apply"), this);
    dxButton2->setToolTip(
        LangText("Form5/dxButton2.Hint", "Add these subtitles into the video picture"));
    // dxButton3 reuses dxButton2's caption key and gets no tooltip.
    dxButton3 = new QPushButton(LangText("Form5/dxButton2.Caption", "Apply"), this);
    for (QPushButton* b : {dxButton1, dxButton2, dxButton3})
        b->setGeometry(98, 179, 100, 28);

    Label11 = new QLabel(LangText("Form6/Label11.Caption", "Choose your subtitles font :"), this);
    Edit1 = new QLineEdit(this);
    Edit1->setReadOnly(true);
    dxButton5 = new QPushButton("...", this);
    Label12 = new QLabel(QStringLiteral("Size:"), this);
    ComboBox3 = new QComboBox(this);
    // Nine numbered sizes plus "auto". showEvent selects the entry whose text equals the main
    // window's SubSize.
    for (const char* size : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "auto"})
        ComboBox3->addItem(size);
    Label2 = new QLabel(QStringLiteral("CP:"), this);
    ComboBox2 = new QComboBox(this);
    for (const char* cp : kCodePages)
        ComboBox2->addItem(cp);

    Timer1 = new QTimer(this);
    Timer1->setInterval(800);

    // Language texts find the controls by these names.
    const std::pair<QObject*, const char*> names[] = {
        {Label27, "Label27"},     {Label1, "Label1"},       {ListBox1, "ListBox1"},
        {ListBox2, "ListBox2"},   {ListBox3, "ListBox3"},   {dxButton1, "dxButton1"},
        {dxButton2, "dxButton2"}, {dxButton3, "dxButton3"}, {Label11, "Label11"},
        {Edit1, "Edit1"},         {dxButton5, "dxButton5"}, {Label12, "Label12"},
        {ComboBox3, "ComboBox3"}, {Label2, "Label2"},       {ComboBox2, "ComboBox2"},
        {Timer1, "Timer1"}};
    for (const auto& [object, name] : names)
        object->setObjectName(name);

    connect(Timer1, &QTimer::timeout, this, &TForm5::Timer1Timer);
    connect(dxButton1, &QPushButton::clicked, this, &TForm5::dxButton1Click);
    connect(dxButton2, &QPushButton::clicked, this, &TForm5::dxButton2Click);
    connect(dxButton3, &QPushButton::clicked, this, &TForm5::dxButton3Click);
    connect(dxButton5, &QPushButton::clicked, this, &TForm5::dxButton5Click);
    // activated fires only on a user's choice, so the selections made in showEvent write nothing
    // back.
    connect(ComboBox3, &QComboBox::activated, this, &TForm5::ComboBox3Change);
    connect(ComboBox2, &QComboBox::activated, this, &TForm5::ComboBox2Change);
}

TForm5::~TForm5() {
    if (instance == this)
        instance = nullptr;
}

// Only the controls for mode stay visible. In embedded mode the font row sits under the list at
// 191 and 244, Apply moves to 283, and the height is 366. For an external file the font row moves
// to the top at 11 and 64, only dxButton3 shows at 103, and the height is 188. Audio and DVD modes
// use 266 with Apply at 179.
void TForm5::ShowMode(Mode mode) {
    const bool audio = mode == Mode::Audio;
    const bool dvd = mode == Mode::DvdSubtitles;
    const bool embedded = mode == Mode::EmbeddedSubtitles;
    const bool external = mode == Mode::ExternalSubtitleFile;
    const bool fontRow = embedded || external;

    Label27->setVisible(audio);
    ListBox1->setVisible(audio);
    dxButton1->setVisible(audio);
    Label1->setVisible(dvd || embedded);
    ListBox2->setVisible(dvd);
    ListBox3->setVisible(embedded);
    dxButton2->setVisible(dvd || embedded);
    dxButton3->setVisible(external);
    for (QWidget* w : {static_cast<QWidget*>(Label11), static_cast<QWidget*>(Edit1),
                       static_cast<QWidget*>(dxButton5), static_cast<QWidget*>(Label12),
                       static_cast<QWidget*>(ComboBox3), static_cast<QWidget*>(Label2),
                       static_cast<QWidget*>(ComboBox2)})
        w->setVisible(fontRow);

    // Rows of the font line and of the size and code page line.
    const int fontTop = embedded ? 191 : 11;
    const int sizeTop = embedded ? 244 : 64;
    Label11->setGeometry(8, fontTop, 250, 18);
    Edit1->setGeometry(8, fontTop + 19, 240, 22);
    dxButton5->setGeometry(254, fontTop + 13, 34, 28);
    Label12->setGeometry(8, sizeTop, 40, 18);
    ComboBox3->setGeometry(50, sizeTop - 2, 70, 24);
    Label2->setGeometry(132, sizeTop, 30, 18);
    ComboBox2->setGeometry(164, sizeTop - 2, 124, 24);

    int height = 266, applyTop = 179;
    QString caption;
    if (audio) {
        caption = Label27->text();
    } else if (dvd) {
        caption = Label1->text();
    } else if (embedded) {
        height = 366;
        applyTop = 283;
        caption = Label1->text();
    } else {
        height = 188;
        applyTop = 103;
        caption = QStringLiteral("Subtitles");
    }
    for (QPushButton* b : {dxButton1, dxButton2, dxButton3})
        b->move(b->x(), applyTop);
    setFixedHeight(height);
    setWindowTitle(caption);
    // Centres the dialog on the available area of its screen.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    if (TForm1* f = Form1())
        f->setEnabled(false);
    show();
}

// Each show reloads the font, size and code page from the main window and starts the timer. One
// immediate call sets the buttons before the first 800 ms tick.
void TForm5::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    Timer1->start();
    if (TForm1* f = Form1()) {
        Edit1->setText(f->FontFile);
        SelectText(ComboBox3, f->SubSize);
        SelectText(ComboBox2, f->encoding);
    }
    Timer1Timer();
}

void TForm5::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    Timer1->stop();
}

// dxButton2 serves both subtitle lists, so a selection in either one enables it.
void TForm5::Timer1Timer() {
    const auto selected = [](QListWidget* list) { return !list->selectedItems().isEmpty(); };
    dxButton1->setEnabled(selected(ListBox1));
    dxButton2->setEnabled(selected(ListBox2) || selected(ListBox3));
}

// Writes the stream id taken from the first selected item into the main window. Without a
// selection, the dialog only closes.
void TForm5::dxButton1Click() {
    Timer1->stop();
    const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
    if (!chosen.isEmpty()) {
        if (TForm1* f = Form1())
            f->nb_audio = AudioIdFromItem(chosen.first()->text());
    }
    close();
}

// Passes the selected row of each subtitle list, or -1 where there is none, together with the main
// window's input path.
void TForm5::dxButton2Click() {
    Timer1->stop();
    const auto selectedRow = [](QListWidget* list) {
        const QList<QListWidgetItem*> items = list->selectedItems();
        return items.isEmpty() ? -1 : list->row(items.first());
    };
    if (TForm1* f = Form1())
        f->sub = SubtitleOptions(selectedRow(ListBox2), selectedRow(ListBox3), f->Edit1->text());
    close();
}

// The external file's options were already stored by ChooseSubtitleFile before this mode opened,
// so Apply only closes.
void TForm5::dxButton3Click() {
    Timer1->stop();
    close();
}

void TForm5::dxButton5Click() {
    QFileDialog dialog(
        this, LangSetting("Form6", "OpenDialog5", LangProperty::Title, "Select a font file"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(dialog, DialogKind::Font,
                      LangSetting("Form6", "OpenDialog5", LangProperty::Filter, "Font file|*.ttf"));
    const QString file = ExecFileDialog(dialog, DialogKind::Font).value(0);
    if (!file.isEmpty())
        ChooseFontFile(file);
}

// The font file goes to the field, to the main window and to the registry.
void TForm5::ChooseFontFile(const QString& file) {
    Edit1->setText(file);
    if (TForm1* f = Form1())
        f->FontFile = file;
    WriteSetting("FontFile2", file);
}

void TForm5::ComboBox3Change() {
    if (TForm1* f = Form1())
        f->SubSize = ComboBox3->currentText();
    WriteSetting("Subsize", ComboBox3->currentText());
}

// The code page goes only to the main window, and nothing is written to the registry for it.
void TForm5::ComboBox2Change() {
    if (TForm1* f = Form1())
        f->encoding = ComboBox2->currentText();
}
