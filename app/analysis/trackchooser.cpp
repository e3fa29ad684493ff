/*
 * Builds the single track and subtitle chooser window and passes its choices on to the main
 * window. The constructor creates every control once, at fixed positions, and gives each one the
 * object name that language texts look up. ShowMode then shows only the controls of the chosen
 * mode, moves the font row and the Apply buttons, sizes and centres the window, and disables the
 * main window. While the window is shown, a timer keeps checking the list selections to enable the
 * Apply buttons. Each apply handler stops the timer, writes the chosen stream or subtitle options
 * into the main window and closes. The font, size and code page controls write straight to the
 * main window, and font and size are also stored in the settings.
 */
#include "trackchooser.h"

#include "app/frame/filedialogs.h"
#include "app/frame/mainhold.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/language.h"
#include "inputsel.h"
#include "platform/registry.h"
#include "uihelpers.h"

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <utility>

namespace {

// A guarded pointer, so trackChooser() returns null once the window has been destroyed instead of
// a dangling pointer.
QPointer<TrackChooser> instance;

// The names offered in the code page list, in this order. showEvent selects the main window's
// stored encoding by matching this exact text.
const char* const kCodePages[] = {
    "cp437",      "cp737",      "cp850",      "cp852",       "cp855",      "cp857",
    "cp866",      "cp874",      "cp932",      "cp936",       "cp942",      "cp949",
    "cp950",      "cp1250",     "cp1251",     "cp1252",      "cp1253",     "cp1254",
    "cp1255",     "cp1255-i",   "cp1256",     "cp1257",      "cp1258",     "cp1259",
    "cp1381",     "iso8859-1",  "iso8859-2",  "iso8859-3",   "iso8859-4",  "iso8859-5",
    "iso8859-6",  "iso8859-7",  "iso8859-8",  "iso8859-8-i", "iso8859-9",  "iso8859-10",
    "iso8859-11", "iso8859-12", "iso8859-13", "iso8859-14",  "iso8859-15", "latin1",
    "latin2",     "unicode",    "utf8"};

// Writes one text value under kSettingsKey for the current user. It is used here for the font file
// (FontFile2) and the subtitle size (Subsize).
void WriteSetting(const char* name, const QString& value) {
    Registry reg;
    // Not kept, the previous choice stays in use.
    static_cast<void>(reg.setString(RegRoot::HKCU, kSettingsKey, name, S(value)));
}

// Selects the entry whose text matches exactly. findText returns -1 for an unknown text, and index
// -1 leaves the box with no current entry, so a stored size of "10" shows a blank box.
void SelectText(QComboBox* box, const QString& text) {
    box->setCurrentIndex(box->findText(text));
}

} // namespace

// Null before the constructor has run and after the window is destroyed.
TrackChooser* trackChooser() {
    return instance;
}

TrackChooser::TrackChooser(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint) {
    // Registers this object as the instance that trackChooser() returns; a second construction
    // would replace it.
    instance = this;
    setObjectName("Form5");
    HoldsMainWindow(this);
    // Only the width is fixed here; ShowMode fixes the height for each mode.
    setFixedWidth(296);

    audioHeading =
        new QLabel(LangText("Form5/Label27.Caption", "Select the audio stream to encode"), this);
    subtitleHeading =
        new QLabel(LangText("Form5/Label1.Caption", "Select the subtitle you want to use"), this);
    // Both headings share one spot, and at most one of them is visible in any mode.
    for (QLabel* heading : {audioHeading, subtitleHeading}) {
        heading->setGeometry(8, 8, 280, 20);
        heading->setWordWrap(true);
    }
    audioList = new QListWidget(this);
    dvdSubtitleList = new QListWidget(this);
    embeddedSubtitleList = new QListWidget(this);
    // All three lists overlap in the same rectangle; ShowMode shows at most one of them.
    for (QListWidget* list : {audioList, dvdSubtitleList, embeddedSubtitleList})
        list->setGeometry(8, 32, 280, 140);

    applyAudioButton = new QPushButton(LangText("Form5/dxButton1.Caption", "Apply"), this);
    applyAudioButton->setToolTip(
        LangText("Form5/dxButton1.Hint", "Use the selected audio stream."));
    applySubtitleButton = new QPushButton(LangText("Form5/dxButton2.Caption", "Apply"), this);
    applySubtitleButton->setToolTip(
        LangText("Form5/dxButton2.Hint", "Add these subtitles into the video picture"));
    applyFileButton = new QPushButton(LangText("Form5/dxButton2.Caption", "Apply"), this);
    // The three Apply buttons overlap as well; ShowMode moves them to the row that fits the mode.
    for (QPushButton* b : {applyAudioButton, applySubtitleButton, applyFileButton})
        b->setGeometry(98, 179, 100, 28);

    fontCaption =
        new QLabel(LangText("Form6/Label11.Caption", "Choose your subtitles font :"), this);
    fontEdit = new QLineEdit(this);
    // Read-only, so the font changes only through the browse button, which goes through
    // ChooseFontFile.
    fontEdit->setReadOnly(true);
    browseFontButton = new QPushButton("...", this);
    sizeCaption = new QLabel(QStringLiteral("Size:"), this);
    sizeList = new QComboBox(this);
    // Sizes 1 to 9 plus "auto"; showEvent selects the main window's subtitleSize by its text.
    for (const char* size : {"1", "2", "3", "4", "5", "6", "7", "8", "9", "auto"})
        sizeList->addItem(size);
    codePageCaption = new QLabel(QStringLiteral("CP:"), this);
    codePageList = new QComboBox(this);
    for (const char* cp : kCodePages)
        codePageList->addItem(cp);

    selectionTimer = new QTimer(this);
    // Polls the selections every 800 ms. It starts in showEvent and stops in hideEvent and in each
    // apply handler.
    selectionTimer->setInterval(800);

    // Language texts find the controls by these names.
    const std::pair<QObject*, const char*> names[] = {{audioHeading, "Label27"},
                                                      {subtitleHeading, "Label1"},
                                                      {audioList, "ListBox1"},
                                                      {dvdSubtitleList, "ListBox2"},
                                                      {embeddedSubtitleList, "ListBox3"},
                                                      {applyAudioButton, "dxButton1"},
                                                      {applySubtitleButton, "dxButton2"},
                                                      {applyFileButton, "dxButton3"},
                                                      {fontCaption, "Label11"},
                                                      {fontEdit, "Edit1"},
                                                      {browseFontButton, "dxButton5"},
                                                      {sizeCaption, "Label12"},
                                                      {sizeList, "ComboBox3"},
                                                      {codePageCaption, "Label2"},
                                                      {codePageList, "ComboBox2"},
                                                      {selectionTimer, "Timer1"}};
    for (const auto& [object, name] : names)
        object->setObjectName(name);

    connect(selectionTimer, &QTimer::timeout, this, &TrackChooser::enableApplyButtons);
    connect(applyAudioButton, &QPushButton::clicked, this, &TrackChooser::applyAudio);
    connect(applySubtitleButton, &QPushButton::clicked, this, &TrackChooser::applySubtitle);
    connect(applyFileButton, &QPushButton::clicked, this, &TrackChooser::applySubtitleFile);
    connect(browseFontButton, &QPushButton::clicked, this, &TrackChooser::browseFont);
    // activated fires only on a user choice, not on the programmatic selection made in showEvent,
    // so showing the window writes nothing back.
    connect(sizeList, &QComboBox::activated, this, &TrackChooser::sizeChanged);
    connect(codePageList, &QComboBox::activated, this, &TrackChooser::codePageChanged);
}

TrackChooser::~TrackChooser() = default;

// Audio shows its heading, list and button. DvdSubtitles and EmbeddedSubtitles share the subtitle
// heading and button, each with its own list. EmbeddedSubtitles and ExternalSubtitleFile also show
// the font, size and code page rows.
void TrackChooser::ShowMode(Mode mode) {
    const bool audio = mode == Mode::Audio;
    const bool dvd = mode == Mode::DvdSubtitles;
    const bool embedded = mode == Mode::EmbeddedSubtitles;
    const bool external = mode == Mode::ExternalSubtitleFile;
    const bool fontRow = embedded || external;

    audioHeading->setVisible(audio);
    audioList->setVisible(audio);
    applyAudioButton->setVisible(audio);
    subtitleHeading->setVisible(dvd || embedded);
    dvdSubtitleList->setVisible(dvd);
    embeddedSubtitleList->setVisible(embedded);
    applySubtitleButton->setVisible(dvd || embedded);
    applyFileButton->setVisible(external);
    for (QWidget* w : {static_cast<QWidget*>(fontCaption), static_cast<QWidget*>(fontEdit),
                       static_cast<QWidget*>(browseFontButton), static_cast<QWidget*>(sizeCaption),
                       static_cast<QWidget*>(sizeList), static_cast<QWidget*>(codePageCaption),
                       static_cast<QWidget*>(codePageList)})
        w->setVisible(fontRow);

    // Rows of the font line and of the size and code page line.
    const int fontTop = embedded ? 191 : 11;
    const int sizeTop = embedded ? 244 : 64;
    // In embedded mode the font row sits below the list (tops 191 and 244). The external file mode
    // has no list, so its rows start near the top (11 and 64).
    fontCaption->setGeometry(8, fontTop, 250, 18);
    fontEdit->setGeometry(8, fontTop + 19, 240, 22);
    browseFontButton->setGeometry(254, fontTop + 13, 34, 28);
    sizeCaption->setGeometry(8, sizeTop, 40, 18);
    sizeList->setGeometry(50, sizeTop - 2, 70, 24);
    codePageCaption->setGeometry(132, sizeTop, 30, 18);
    codePageList->setGeometry(164, sizeTop - 2, 124, 24);

    // The defaults fit the Audio and DvdSubtitles modes. Embedded mode grows to 366 so the font
    // rows fit under the list, and the file mode shrinks to 188 with its button at 103.
    int height = 266, applyTop = 179;
    QString caption;
    if (audio) {
        caption = audioHeading->text();
    } else if (dvd) {
        caption = subtitleHeading->text();
    } else if (embedded) {
        height = 366;
        applyTop = 283;
        caption = subtitleHeading->text();
    } else {
        height = 188;
        applyTop = 103;
        // The file mode has no heading, so its title is a fixed text that is not translated.
        caption = QStringLiteral("Subtitles");
    }
    for (QPushButton* b : {applyAudioButton, applySubtitleButton, applyFileButton})
        b->move(b->x(), applyTop);
    // The height must be set before centring, because the centre is taken from rect().
    setFixedHeight(height);
    setWindowTitle(caption);
    // rect() is in local coordinates, so the available centre minus the local centre gives the
    // top-left corner. For example, a centre of (960,520) and a 296x266 window (local centre
    // 147,132) give (813,388).
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());

    // The main window is disabled before show(); the chooser stays usable as its own top-level
    // window.
    if (MainWindow* f = mainWindow())
        f->setEnabled(false);
    show();
}

// Each showing reloads the font, size and code page from the main window, so changes made there
// between showings appear here.
void TrackChooser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    selectionTimer->start();
    if (MainWindow* f = mainWindow()) {
        fontEdit->setText(f->fontFile);
        SelectText(sizeList, f->subtitleSize);
        SelectText(codePageList, f->subtitleEncoding);
    }
    // Called now so the buttons match the current selection without waiting up to 800 ms for the
    // first tick.
    enableApplyButtons();
}

void TrackChooser::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    selectionTimer->stop();
}

// The subtitle button checks both subtitle lists whatever the mode, so a selection in either list
// enables it.
void TrackChooser::enableApplyButtons() {
    const auto selected = [](QListWidget* list) { return !list->selectedItems().isEmpty(); };
    applyAudioButton->setEnabled(selected(audioList));
    applySubtitleButton->setEnabled(selected(dvdSubtitleList) || selected(embeddedSubtitleList));
}

void TrackChooser::applyAudio() {
    selectionTimer->stop();
    const QList<QListWidgetItem*> chosen = audioList->selectedItems();
    // With no selection nothing is written, and the window still closes.
    if (!chosen.isEmpty()) {
        // Only the first selected item is read; its text is turned into the stream id by
        // AudioIdFromItem.
        if (MainWindow* f = mainWindow())
            f->audioStream = AudioIdFromItem(chosen.first()->text());
    }
    close();
}

void TrackChooser::applySubtitle() {
    selectionTimer->stop();
    // Gives the row of the first selected item, or -1 when the list has none.
    const auto selectedRow = [](QListWidget* list) {
        const QList<QListWidgetItem*> items = list->selectedItems();
        return items.isEmpty() ? -1 : list->row(items.first());
    };
    // subtitleOptions is replaced even when neither list has a selection; both rows are then -1,
    // and the session's input is passed along.
    if (MainWindow* f = mainWindow())
        f->subtitleOptions = SubtitleOptions(
            selectedRow(dvdSubtitleList), selectedRow(embeddedSubtitleList), f->Session->input());
    close();
}

// Only stops the timer and closes: the font, size and code page are already written to the main
// window as they change.
void TrackChooser::applySubtitleFile() {
    selectionTimer->stop();
    close();
}

// Opens a dialog for one existing file. A cancelled dialog gives an empty list, value(0) turns
// that into an empty text, and nothing changes.
void TrackChooser::browseFont() {
    QFileDialog dialog(
        this, LangSetting("Form6", "OpenDialog5", LangProperty::Title, "Select a font file"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(dialog, DialogKind::Font,
                      LangSetting("Form6", "OpenDialog5", LangProperty::Filter, "Font file|*.ttf"));
    const QString file = ExecFileDialog(dialog, DialogKind::Font).value(0);
    if (!file.isEmpty())
        ChooseFontFile(file);
}

// Updates the read-only field, the main window's fontFile and the stored FontFile2 setting, in
// that order.
void TrackChooser::ChooseFontFile(const QString& file) {
    fontEdit->setText(file);
    if (MainWindow* f = mainWindow())
        f->fontFile = file;
    WriteSetting("FontFile2", file);
}

// Runs only on a user choice, and stores the chosen text (for example "auto") both in the main
// window and as Subsize.
void TrackChooser::sizeChanged() {
    if (MainWindow* f = mainWindow())
        f->subtitleSize = sizeList->currentText();
    WriteSetting("Subsize", sizeList->currentText());
}

// Updates only the main window's encoding; nothing is written to the settings here.
void TrackChooser::codePageChanged() {
    if (MainWindow* f = mainWindow())
        f->subtitleEncoding = codePageList->currentText();
}
