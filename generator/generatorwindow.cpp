/*
 * Builds the generator window: a fixed-size, absolutely placed form of labels, sliders, edits,
 * checkboxes and lists, the picture with its glow, the Save and Exit buttons, and a modal
 * three-line message dialog. Signals from the sliders and checkboxes go to handlers that move
 * slider ranges so that min <= default <= max holds, and that keep the codec choices consistent.
 * The shared flag checked stops a handler from reacting to changes it makes itself. Saving gathers
 * the controls through values() and writes the ini text and the picture into a temporary folder.
 * It then archives both into the chosen file and may offer that file by mail.
 */
#include "generator/generatorwindow.h"

#include "generator/generatorlogic.h"
#include "platform/mail.h"
#include "platform/system.h"
#include "platform/zip.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QUrl>

#include <fstream>

namespace {

// Holds the most recently constructed window; it is nullptr until the constructor runs.
TemplateGeneratorWindow* instance = nullptr;

QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                  int h = 20) {
    auto* label = new QLabel(text, parent);
    // Object names matter: the style sheet selects on them and translateToFrench finds captions by
    // them.
    label->setObjectName(name);
    label->setGeometry(x, y, w, h);
    return label;
}

// A group heading with its hint, repeated on a small information sign.
void MakeHeading(QWidget* parent, const char* name, const QString& text, const QString& hint, int x,
                 int y) {
    // The label starts 300 wide and adjustSize shrinks it to its text, so that the sign can sit 6
    // pixels after the text.
    QLabel* label = MakeLabel(parent, name, text, x, y, 300);
    label->setProperty("heading", true);
    label->setToolTip(hint);
    label->adjustSize();
    // The sign is named after its heading plus "Info"; translateToFrench finds it by that name to
    // move it after a caption changes length.
    QLabel* sign = MakeLabel(parent, (QString(name) + "Info").toLatin1().constData(),
                             QString::fromUtf8("\u24d8"), x + label->width() + 6, y, 16);
    sign->setToolTip(hint);
    sign->setProperty("info", true);
}

QScrollBar* MakeSlider(QWidget* parent, const char* name, int min, int max, int pos, int x, int y) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setRange(min, max);
    bar->setValue(pos);
    // A page step of 1 makes a click on the track move one position, just as an arrow does.
    bar->setPageStep(1);
    bar->setGeometry(x, y, 130, 18);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    // Lifted by 2 so that the 22-high edit lines up with the 20-high labels of its row.
    edit->setGeometry(x, y - 2, w, 22);
    edit->setReadOnly(readOnly);
    return edit;
}

QCheckBox* MakeBox(QWidget* parent, const char* name, const QString& text, bool on, int x, int y,
                   int w) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setChecked(on);
    box->setGeometry(x, y, w, 22);
    return box;
}

// A long caption on two lines, broken at the blank nearest its middle.
QString FoldCaption(const QString& text) {
    // Takes the blank nearest the middle, and the earlier one on a tie. For "ab cd ef": middle 4,
    // before 2, after 5, 4 - 2 = 2 against 5 - 4 = 1, so the break is at 5. Text without a blank
    // comes back unchanged.
    const int middle = static_cast<int>(text.size() / 2);
    const int before = static_cast<int>(text.lastIndexOf(' ', middle));
    const int after = static_cast<int>(text.indexOf(' ', middle));
    const int at = before < 0  ? after
                   : after < 0 ? before
                               : (middle - before <= after - middle ? before : after);
    QString out = text;
    if (at >= 0)
        out[at] = '\n';
    return out;
}

QString VideoText(int position) {
    return QString::number(VideoKbps(position)) + " kbps";
}

QString AudioText(int position) {
    return QString::fromStdString(AudioQualityText(position));
}

// The built-in start picture: a small player on white.
QImage StartPicture() {
    // The same 100 x 100 size that FitPicture produces, so the glow is centred on it too.
    QImage image(100, 100, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor("#33475f"), 2));
    p.setBrush(QColor("#5d7fa6"));
    p.drawRoundedRect(QRectF(14, 22, 72, 56), 8, 8);
    p.setBrush(QColor("#cfe3f7"));
    p.drawRect(QRectF(22, 29, 44, 42));
    p.setBrush(QColor("#e8eef5"));
    p.drawEllipse(QPointF(76, 42), 5, 5);
    p.drawEllipse(QPointF(76, 60), 5, 5);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor("#33475f"));
    const QPointF play[] = {{38, 40}, {38, 60}, {54, 50}};
    p.drawPolygon(play, 3);
    return image;
}

// MakeHeading's "heading" and "info" properties and each edit's readOnly flag pick the matching
// rules; they are set before the widgets are first shown.
const char* kStyle = R"(
TemplateGeneratorWindow { background: #f6f9fc; }
QLabel[heading="true"] { font-weight: bold; color: #25507f; }
QLabel[info="true"] { color: #1a5fb4; }
QLabel#Label1 { font-size: 15px; font-weight: bold; color: #25507f; }
QLabel#Fut1 { background: #ffffff; border: 1px solid #c5d0dd; }
QLineEdit[readOnly="true"] { background: #eef2f7; }
)";

} // namespace

TemplateGeneratorWindow* generatorWindow() {
    return instance;
}

// ---- message dialog ----

ThreeLineDialog::ThreeLineDialog(QWidget* parent) : QDialog(parent) {
    // All three buttons exist; ask() chooses which are shown and where. Yes and OK accept the
    // dialog, No rejects it.
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setWindowTitle(QString());
    setModal(true);
    QFont font("Verdana");
    setFont(font);
    for (int i = 0; i < 3; ++i) {
        lines[i] = new QLabel(this);
        lines[i]->setObjectName(QString("Line%1").arg(i + 1));
        lines[i]->setAlignment(Qt::AlignCenter);
    }
    Yes = new QPushButton("Yes", this);
    No = new QPushButton("No", this);
    OK = new QPushButton("OK", this);
    connect(Yes, &QPushButton::clicked, this, &QDialog::accept);
    connect(OK, &QPushButton::clicked, this, &QDialog::accept);
    connect(No, &QPushButton::clicked, this, &QDialog::reject);
}

bool ThreeLineDialog::ask(const QString& line1, const QString& line2, bool yesNo,
                          const QString& line3, QWidget* parent) {
    ThreeLineDialog dialog(parent);
    const QString texts[3] = {line1, line2, line3};
    int widest = 0;
    for (int i = 0; i < 3; ++i) {
        dialog.lines[i]->setText(texts[i]);
        widest = std::max(widest, dialog.fontMetrics().horizontalAdvance(texts[i]));
    }
    // At least 260 wide, otherwise the widest line plus 56: a 300-pixel line gives 356.
    const int width = std::max(260, widest + 56);
    // 204 high with a third line, 180 with a second line only, and 156 with one line.
    const int height = !line3.isEmpty() ? 204 : !line2.isEmpty() ? 180 : 156;
    dialog.setFixedSize(width, height);
    for (int i = 0; i < 3; ++i)
        dialog.lines[i]->setGeometry(0, 32 + 24 * i, width, 20);
    const int buttonWidth = 75;
    // OK sits 8 left of centre; Yes starts 64 to its left and No 56 to its right, leaving 45
    // between the two 75-wide buttons.
    const int okLeft = (width - buttonWidth) / 2 - 8;
    dialog.OK->setGeometry(okLeft, height - 88, buttonWidth, 28);
    dialog.Yes->setGeometry(okLeft - 64, height - 88, buttonWidth, 28);
    dialog.No->setGeometry(okLeft + 56, height - 88, buttonWidth, 28);
    dialog.OK->setVisible(!yesNo);
    dialog.Yes->setVisible(yesNo);
    dialog.No->setVisible(yesNo);
    // Centred on the primary screen's available area, not on the parent.
    if (QScreen* screen = QApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
    bool no = false;
    // Only a click on No sets no; closing the dialog any other way returns true.
    connect(dialog.No, &QPushButton::clicked, &dialog, [&no] { no = true; });
    dialog.exec();
    return !no;
}

// ---- window ----

TemplateGeneratorWindow::TemplateGeneratorWindow(QWidget* parent) : QWidget(parent) {
    // generatorWindow() returns this from here on.
    instance = this;
    setObjectName("TGeneratorForm");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QString());
    setFont(QFont("Verdana", 9));
    setStyleSheet(kStyle);
    // Every control below is placed by absolute coordinates inside this fixed 780 x 640 window.
    setFixedSize(780, 640);

    MakeLabel(this, "Label1", "Welcome to the Movarin Template Generator", 16, 10, 748, 26)
        ->setAlignment(Qt::AlignCenter);

    // Left column: sizes and qualities.
    const int lx = 16, sx = 104, ex = 240, px = 322;
    MakeHeading(this, "Label8", "Screen resolution", "The screen width and height in pixels", lx,
                50);
    MakeLabel(this, "Label9", "Width", lx + 8, 76, 100);
    // The size sliders count in units of 8 pixels, 2..250 (16..2000 pixels), and start at 40 and
    // 30, which is 320 x 240.
    widthSlider = MakeSlider(this, "sScrollBar5", 2, 250, 40, sx, 77);
    widthEdit = MakeEdit(this, "sEdit5", ex, 77, 90, false);
    MakeLabel(this, "Label10", "Height", lx + 8, 102, 100);
    heightSlider = MakeSlider(this, "sScrollBar6", 2, 250, 30, sx, 103);
    heightEdit = MakeEdit(this, "sEdit6", ex, 103, 90, false);
    externalScreenBox =
        MakeBox(this, "sCheckBox5",
                FoldCaption("This device can be plugged to an external screen (like a TV, a "
                            "videoprojector or a LCD screen)"),
                false, lx + 8, 128, 380);
    // The height of 40 holds the two lines that FoldCaption makes.
    externalScreenBox->setFixedHeight(40);
    externalScreenBox->setStyleSheet("QCheckBox { padding-right: 4px; }");

    MakeHeading(this, "Label2", "Video quality",
                "Minimum and maximum Video bitrate supported by the device", lx, 176);
    MakeLabel(this, "Label3", "Min:", lx + 8, 202, 100);
    // Video positions run 0..360, with max at 360 and min and default at 0; videoSliderChanged
    // narrows these ranges once the window is built.
    videoMinSlider = MakeSlider(this, "sScrollBar1", 0, 360, 0, sx, 203);
    videoMinEdit = MakeEdit(this, "sEdit1", ex, 203, 70, true);
    videoMinUnit = MakeLabel(this, "Label26", "", px, 202, 30);
    MakeLabel(this, "Label4", "Max:", lx + 8, 228, 100);
    videoMaxSlider = MakeSlider(this, "sScrollBar2", 0, 360, 360, sx, 229);
    videoMaxEdit = MakeEdit(this, "sEdit2", ex, 229, 70, true);
    videoMaxUnit = MakeLabel(this, "Label27", "", px, 228, 30);

    MakeHeading(this, "Label5", "Audio quality",
                "Minimum and maximum Audio bitrate supported by the device", lx, 262);
    MakeLabel(this, "Label6", "Min:", lx + 8, 288, 100);
    // Audio positions run 1..10.
    audioMinSlider = MakeSlider(this, "sScrollBar3", 1, 10, 1, sx, 289);
    audioMinEdit = MakeEdit(this, "sEdit3", ex, 289, 70, true);
    audioMinUnit = MakeLabel(this, "Label28", "", px, 288, 30);
    MakeLabel(this, "Label7", "Max:", lx + 8, 314, 100);
    audioMaxSlider = MakeSlider(this, "sScrollBar4", 1, 10, 10, sx, 315);
    audioMaxEdit = MakeEdit(this, "sEdit4", ex, 315, 70, true);
    audioMaxUnit = MakeLabel(this, "Label29", "", px, 314, 30);

    MakeHeading(this, "Label12", "Default settings",
                "Default Audio and Video bitrate for this device", lx, 348);
    MakeLabel(this, "Label17", "Video quality", lx + 8, 374, 110);
    videoDefaultSlider = MakeSlider(this, "sScrollBar7", 0, 360, 0, sx, 375);
    videoDefaultEdit = MakeEdit(this, "sEdit7", ex, 375, 70, true);
    videoDefaultUnit = MakeLabel(this, "Label30", "", px, 374, 30);
    MakeLabel(this, "Label18", "Audio quality", lx + 8, 400, 110);
    audioDefaultSlider = MakeSlider(this, "sScrollBar8", 1, 10, 1, sx, 401);
    audioDefaultEdit = MakeEdit(this, "sEdit8", ex, 401, 70, true);
    audioDefaultUnit = MakeLabel(this, "Label31", "", px, 400, 30);
    // The audio texts are long: their fields take the room of the labels.
    for (QLineEdit* e : {audioMinEdit, audioMaxEdit, audioDefaultEdit})
        e->resize(150, e->height());
    for (QLabel* l : {audioMinUnit, audioMaxUnit, audioDefaultUnit})
        l->setGeometry(ex + 154, l->y(), 24, l->height());

    MakeHeading(this, "Label14", "Compatibility options",
                "Use these options to ensure that the movies created will be compatible with your "
                "device",
                lx, 434);
    MakeLabel(this, "Label15", "Force FourCC to:", lx + 8, 460, 120);
    fourccList = new QComboBox(this);
    fourccList->setObjectName("sComboBox1");
    for (const std::string& f : FourCCsTemplate())
        fourccList->addItem(QString::fromStdString(f));
    fourccList->setGeometry(sx + 40, 458, 90, 24);
    preloadBox = MakeBox(this, "sCheckBox4", "Use audio track preloading", false, lx + 8, 486, 330);

    // Right column: codecs, options, who.
    const int rx = 428, rex = 548;
    MakeHeading(this, "Label11", "Supported video options",
                "Codecs and video options supported by the device", rx, 50);
    supportsDivxBox = MakeBox(this, "sCheckBox1", "DivX codec", true, rx + 8, 76, 110);
    supportsXvidBox = MakeBox(this, "sCheckBox2", "XviD codec", false, rx + 122, 76, 110);
    supportsBFramesBox = MakeBox(this, "sCheckBox3", "B-Frames", false, rx + 236, 76, 110);
    frameRateList = new QComboBox(this);
    frameRateList->setObjectName("sComboBox2");
    for (const std::string& r : FrameratesTemplate())
        frameRateList->addItem(QString::fromStdString(r));
    frameRateList->setGeometry(rx + 8, 102, 150, 24);

    MakeHeading(this, "Label19", "Default video settings", "Default video options for this device",
                rx, 138);
    defaultDivxBox = MakeBox(this, "sCheckBox7", "DivX", true, rx + 8, 164, 80);
    defaultXvidBox = MakeBox(this, "sCheckBox8", "XviD", false, rx + 92, 164, 80);
    // XviD support starts unticked, so its default starts locked, as SupportedCodecChanged would
    // leave it.
    defaultXvidBox->setEnabled(false);
    defaultBFramesBox = MakeBox(this, "sCheckBox9", "B-Frames", false, rx + 176, 164, 100);
    defaultVhqBox = MakeBox(this, "sCheckBox10", "VHQ", false, rx + 8, 188, 80);
    defaultTwoPassBox = MakeBox(this, "sCheckBox11", "2-pass encoding", false, rx + 92, 188, 180);

    MakeHeading(this, "Label16", "Default audio settings", "Default audio options for this device",
                rx, 222);
    defaultNormaliseBox =
        MakeBox(this, "sCheckBox12", "Audio normalization", true, rx + 8, 248, 170);
    defaultNoAudioBox = MakeBox(this, "sCheckBox13", "No audio", false, rx + 186, 248, 150);

    MakeHeading(this, "Label20", "Device information",
                "Put here the constructor and the model name for the device", rx, 282);
    MakeLabel(this, "Label21", "Constructor:", rx + 8, 308, 120);
    constructorEdit = MakeEdit(this, "sEdit9", rex, 308, 220, false);
    MakeLabel(this, "Label22", "Model:", rx + 8, 334, 120);
    modelEdit = MakeEdit(this, "sEdit10", rex, 334, 220, false);
    MakeHeading(this, "Label13", "Template Description",
                "You can put a short description of your template here", rx, 362);
    descriptionEdit = MakeEdit(this, "sEdit13", rx + 8, 388, 332, false);

    MakeHeading(this, "Label23", "Author information",
                "You can put some informations about you here (this is optional !)", rx, 418);
    MakeLabel(this, "Label24", "Name:", rx + 8, 444, 120);
    authorEdit = MakeEdit(this, "sEdit11", rex, 444, 220, false);
    MakeLabel(this, "Label25", "Email (optional):", rx + 8, 470, 130);
    emailEdit = MakeEdit(this, "sEdit12", rex, 470, 220, false);

    // The picture, with its glow on top while the mouse is over it.
    const QString pictureHint =
        "Select a picture for your template. THE BACKGROUND MUST BE WHITE !!";
    // The picture and glow labels share one geometry; the glow is made later, so it stacks above
    // the picture while shown.
    pictureLabel = MakeLabel(this, "Fut1", "", 24, 522, 102, 102);
    pictureLabel->setAlignment(Qt::AlignCenter);
    pictureLabel->setToolTip(pictureHint);
    pictureLabel->setCursor(Qt::PointingHandCursor);
    glowLabel = MakeLabel(this, "Fut2", "", 24, 522, 102, 102);
    glowLabel->setAlignment(Qt::AlignCenter);
    glowLabel->setToolTip(pictureHint);
    glowLabel->setCursor(Qt::PointingHandCursor);
    glowLabel->hide();
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(pictureLabel),
                       static_cast<QWidget*>(glowLabel)})
        w->setMouseTracking(true);
    // The filter receives the enter, leave and click events of both picture labels.
    pictureLabel->installEventFilter(this);
    glowLabel->installEventFilter(this);
    // This also sets picture_, so a template saved without a chosen picture carries the start
    // picture.
    showPicture(StartPicture());

    saveButton = new QPushButton("Save", this);
    saveButton->setObjectName("sBitBtn2");
    saveButton->setToolTip("Save this template as...");
    saveButton->setGeometry(520, 590, 116, 34);
    exitButton = new QPushButton("Exit", this);
    exitButton->setObjectName("sBitBtn1");
    exitButton->setToolTip("Exit Movarin Template Generator");
    exitButton->setGeometry(648, 590, 116, 34);

    for (QScrollBar* b : {videoMinSlider, videoMaxSlider, videoDefaultSlider})
        connect(b, &QScrollBar::valueChanged, this, [this] { videoSliderChanged(); });
    for (QScrollBar* b : {audioMinSlider, audioMaxSlider, audioDefaultSlider})
        connect(b, &QScrollBar::valueChanged, this, [this, b] { audioSliderChanged(b); });
    for (QScrollBar* b : {widthSlider, heightSlider})
        connect(b, &QScrollBar::valueChanged, this, [this, b] { sizeSliderChanged(b); });
    // A typed size moves its slider, which writes the size back in its form.
    for (const auto& [edit, bar] :
         {std::pair{widthEdit, widthSlider}, std::pair{heightEdit, heightSlider}})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, bar] {
            // setValue emits nothing when the position is unchanged, so sizeSliderChanged is
            // called anyway. "321" gives position 40 again, yet the field still becomes "320
            // pixels", and text without digits restores the slider's size.
            if (const auto position =
                    PositionPourPixels(edit->text(), bar->minimum(), bar->maximum()))
                bar->setValue(*position);
            sizeSliderChanged(bar);
        });
    // toggled also fires on setChecked calls made from code, which is why the handlers check and
    // set the checked flag.
    connect(supportsDivxBox, &QCheckBox::toggled, this, [this] { supportsDivxClicked(); });
    connect(supportsXvidBox, &QCheckBox::toggled, this, [this] { supportsXvidClicked(); });
    connect(defaultDivxBox, &QCheckBox::toggled, this, [this] { defaultDivxClicked(); });
    connect(defaultXvidBox, &QCheckBox::toggled, this, [this] { defaultXvidClicked(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { saveAs(); });
    connect(exitButton, &QPushButton::clicked, this, [this] { exitGenerator(); });
    // Fills every text and tooltip from the starting slider positions.
    onActivation();
}

void TemplateGeneratorWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TemplateGeneratorWindow::onActivation() {
    videoSliderChanged();
    for (QScrollBar* b : {audioMinSlider, audioMaxSlider, audioDefaultSlider})
        audioSliderChanged(b);
    sizeSliderChanged(widthSlider);
    sizeSliderChanged(heightSlider);
}

void TemplateGeneratorWindow::videoSliderChanged() {
    // setMinimum and setMaximum can move a value and emit valueChanged, which calls back in here;
    // the flag ends that nested call at once.
    if (checked)
        return;
    checked = true;
    videoMinEdit->setText(VideoText(videoMinSlider->value()));
    // The min slider raises the lower bounds of max and default, and the max slider lowers the
    // upper bounds of min and default. If min goes 0 -> 100 while default is 50, default is pushed
    // to 100, and the text read afterwards shows 100.
    videoMaxSlider->setMinimum(videoMinSlider->value());
    videoDefaultSlider->setMinimum(videoMinSlider->value());
    videoMaxEdit->setText(VideoText(videoMaxSlider->value()));
    videoMinSlider->setMaximum(videoMaxSlider->value());
    videoDefaultSlider->setMaximum(videoMaxSlider->value());
    videoDefaultEdit->setText(VideoText(videoDefaultSlider->value()));
    // The unit labels show the raw slider positions.
    videoMinUnit->setText(QString::number(videoMinSlider->value()));
    videoMaxUnit->setText(QString::number(videoMaxSlider->value()));
    videoDefaultUnit->setText(QString::number(videoDefaultSlider->value()));
    checked = false;
}

void TemplateGeneratorWindow::audioSliderChanged(QScrollBar* changed) {
    if (checked)
        return;
    checked = true;
    // Only the slider that moved gets a new tooltip.
    changed->setToolTip(AudioText(changed->value()));
    audioMaxSlider->setMinimum(audioMinSlider->value());
    audioMinSlider->setMaximum(audioMaxSlider->value());
    // setRange clamps the default: min 1 -> 5 with default 3 makes the default 5.
    audioDefaultSlider->setRange(audioMinSlider->value(), audioMaxSlider->value());
    // A bound may have moved the default: every text follows its slider.
    const std::pair<QScrollBar*, QLineEdit*> rows[] = {{audioMinSlider, audioMinEdit},
                                                       {audioMaxSlider, audioMaxEdit},
                                                       {audioDefaultSlider, audioDefaultEdit}};
    for (const auto& [bar, edit] : rows)
        edit->setText(AudioText(bar->value()));
    audioMinUnit->setText(QString::number(audioMinSlider->value()));
    audioMaxUnit->setText(QString::number(audioMaxSlider->value()));
    audioDefaultUnit->setText(QString::number(audioDefaultSlider->value()));
    checked = false;
}

void TemplateGeneratorWindow::sizeSliderChanged(QScrollBar* changed) {
    (changed == widthSlider ? widthEdit : heightEdit)
        ->setText(QString::number(changed->value() * 8) + " pixels");
}

void TemplateGeneratorWindow::defaultDivxClicked() {
    if (checked)
        return;
    checked = true;
    // Keeps exactly one default codec ticked, the opposite of the one just toggled; the flag stops
    // the other box's handler from toggling it back.
    defaultXvidBox->setChecked(!defaultDivxBox->isChecked());
    checked = false;
}

void TemplateGeneratorWindow::defaultXvidClicked() {
    if (checked)
        return;
    checked = true;
    defaultDivxBox->setChecked(!defaultXvidBox->isChecked());
    checked = false;
}

namespace {
// One supported codec changed: at least one stays supported, and the
// default of an unsupported codec is unticked and locked.
void SupportedCodecChanged(bool& chk, QCheckBox* supported, QCheckBox* other, QCheckBox* defaultOwn,
                           QCheckBox* defaultOther) {
    if (chk)
        return;
    chk = true;
    // Unticking the only supported codec ticks it again, so at least one stays supported. Because
    // chk is the window's checked flag, the default boxes' handlers do not run on the setChecked
    // calls below.
    if (!supported->isChecked() && !other->isChecked())
        supported->setChecked(true);
    // When this codec is not supported, its default is unticked and locked and the other codec
    // becomes the default. Enabling the default again leaves it unticked.
    if (!supported->isChecked()) {
        defaultOwn->setChecked(false);
        defaultOwn->setEnabled(false);
        defaultOther->setChecked(true);
    } else {
        defaultOwn->setEnabled(true);
    }
    chk = false;
}
} // namespace

void TemplateGeneratorWindow::supportsDivxClicked() {
    SupportedCodecChanged(checked, supportsDivxBox, supportsXvidBox, defaultDivxBox,
                          defaultXvidBox);
}

void TemplateGeneratorWindow::supportsXvidClicked() {
    SupportedCodecChanged(checked, supportsXvidBox, supportsDivxBox, defaultXvidBox,
                          defaultDivxBox);
}

void TemplateGeneratorWindow::showPicture(const QImage& picture) {
    // The glow is computed once per picture, here, not on each hover.
    picture_ = picture;
    pictureLabel->setPixmap(QPixmap::fromImage(picture));
    glowLabel->setPixmap(QPixmap::fromImage(GlowPicture(picture)));
}

bool TemplateGeneratorWindow::loadPicture(const QString& fileName) {
    QImageReader reader(fileName);
    // Applies any orientation stored in the file.
    reader.setAutoTransform(true);
    const QImage source = reader.read();
    const QImage fitted = FitPicture(source);
    // An unreadable file gives a null source and so a null fit, as does a picture more than 100
    // times longer one way; both leave the shown pictures unchanged.
    if (fitted.isNull())
        return false;
    showPicture(fitted);
    return true;
}

void TemplateGeneratorWindow::choosePicture() {
    // The dialog takes the pointer away without a leave event.
    glowLabel->hide();
    const QString file =
        QFileDialog::getOpenFileName(this, "Select A picture for this template", QString(),
                                     "Picture files (*.bmp *.jpg *.jpeg *.jpe *.gif)");
    if (!file.isEmpty())
        loadPicture(file);
}

bool TemplateGeneratorWindow::eventFilter(QObject* watched, QEvent* event) {
    // Once shown, the glow covers the picture, so Leave arrives on the glow label while Enter
    // arrives on the picture label.
    if (event->type() == QEvent::Enter && watched == pictureLabel) {
        glowLabel->show();
        glowLabel->raise();
    } else if (event->type() == QEvent::Leave && watched == glowLabel) {
        glowLabel->hide();
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        choosePicture();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

TemplateIni TemplateGeneratorWindow::values() const {
    TemplateIni t;
    // Sizes are stored as slider positions (units of 8 pixels), and qualities as positions, not
    // kbps.
    t.Width = widthSlider->value();
    t.Height = heightSlider->value();
    t.ExternalScreen = externalScreenBox->isChecked();
    t.VideoMin = videoMinSlider->value();
    t.VideoMax = videoMaxSlider->value();
    t.AudioMin = audioMinSlider->value();
    t.AudioMax = audioMaxSlider->value();
    t.DefaultVideo = videoDefaultSlider->value();
    t.DefaultAudio = audioDefaultSlider->value();
    t.SupDivX = supportsDivxBox->isChecked();
    t.SupXviD = supportsXvidBox->isChecked();
    t.SupBFrames = supportsBFramesBox->isChecked();
    t.Framerate = frameRateList->currentText().toStdString();
    t.DefDivX = defaultDivxBox->isChecked();
    t.DefXviD = defaultXvidBox->isChecked();
    t.DefBFrames = defaultBFramesBox->isChecked();
    t.DefVHQ = defaultVhqBox->isChecked();
    t.Def2Pass = defaultTwoPassBox->isChecked();
    t.DefNormalisation = defaultNormaliseBox->isChecked();
    t.DefNoAudio = defaultNoAudioBox->isChecked();
    t.FourCC = fourccList->currentText().toStdString();
    t.AudioPreload = preloadBox->isChecked();
    t.Constructor = constructorEdit->text().toStdString();
    t.Model = modelEdit->text().toStdString();
    t.Description = descriptionEdit->text().toStdString();
    t.Author = authorEdit->text().toStdString();
    t.Email = emailEdit->text().toStdString();
    return t;
}

void TemplateGeneratorWindow::saveAs() {
    // The dialogs that follow would leave the glow shown, since the pointer leaves without a leave
    // event.
    glowLabel->hide();
    // The file is named after the device: without a maker or a model it
    // would be " .mvrt".
    if (!TemplateNameGiven(constructorEdit->text(), modelEdit->text())) {
        const bool french = FrenchLocale(PosixLocale());
        ThreeLineDialog::ask(
            french ? QString::fromUtf8("Indiquez d'abord la marque ou le modèle de l'appareil :")
                   : QStringLiteral("Give the maker or the model of the device first:"),
            french ? QString::fromUtf8("le modèle est enregistré sous leur nom.")
                   : QStringLiteral("the template is saved under their name."),
            false, QString(), this);
        constructorEdit->setFocus();
        return;
    }
    bool userFolder = false;
    const QString folder = SaveFolder(PathValue(), &userFolder);
    QFileDialog dialog(this, "Save new template as...");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("Movarin template (*.mvrt)");
    dialog.setDefaultSuffix("mvrt");
    dialog.setDirectory(folder);
    dialog.selectFile(ProposedName(constructorEdit->text(), modelEdit->text()));
    // The replace question is the generator's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the first selected file is saved.
    save(dialog.selectedFiles().first());
}

bool TemplateGeneratorWindow::save(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    // The working files live in a private folder of their own, gone after.
    QTemporaryDir work(QDir::tempPath() + "/movarin-generator-XXXXXX");
    if (!work.isValid()) {
        QMessageBox::warning(this, QString(), "The template could not be saved:\n" + file);
        return false;
    }
    const QString ini = work.filePath(kTemplateIni);
    const QString bmp = work.filePath(kTemplateBmp);
    // The picture and the ini text are written before the replace question, so a refusal has
    // touched nothing at file.
    bool ready = picture_.convertToFormat(QImage::Format_RGB888).save(bmp, "BMP");
    if (ready) {
        std::ofstream out(ini.toStdString(), std::ios::binary);
        out << TemplateIniText(values());
        // ready is false if the BMP or the ini text could not be written; the stream closes at the
        // end of this block.
        ready = static_cast<bool>(out.flush());
    }
    // Refusing to replace returns false with the existing file untouched.
    if (QFileInfo::exists(file) &&
        !ThreeLineDialog::ask("A template called \"" + name + "\" already exists.",
                              "Do you want to replace it?", true, QString(), this))
        return false;
    // The files that could not be written have no words of their own.
    const Status saved =
        ready ? AddToArchive(file.toStdString(), {ini.toStdString(), bmp.toStdString()}, true)
              : Status(Fail(""));
    if (!saved) {
        QMessageBox::warning(this, QString(),
                             "The template could not be saved:\n" +
                                 QString::fromStdString(saved.error()));
        return false;
    }
    // Yes to the offer sends the template; either answer leaves the save counted as done.
    if (ThreeLineDialog::ask("The template \"" + name + "\" has been saved.",
                             "in " + QFileInfo(file).absolutePath(), true,
                             "Do you want to send it to the Movarin community?", this))
        sendTemplate(file);
    return true;
}

void TemplateGeneratorWindow::sendTemplate(const QString& file) {
    try {
        // Only tMailFileException leads to the mailto fallback; any other exception leaves this
        // function.
        sendMail("Movarin author", kTemplateAuthorAddress, "", "",
                 "Hey! I've made a template for Movarin!",
                 MailBody(constructorEdit->text(), modelEdit->text(), authorEdit->text(),
                          emailEdit->text())
                     .toStdString(),
                 QFileInfo(file).absoluteFilePath().toStdString(), true);
    } catch (const tMailFileException&) {
        // Opens a message in the user's mail program that asks them to attach the file by hand.
        QDesktopServices::openUrl(QUrl(QString::fromStdString(
            MailtoUrl(kTemplateAuthorAddress, "New template for Movarin",
                      "Please attach the template file to this email, thank you!"))));
    }
}

void TemplateGeneratorWindow::exitGenerator() {
    close();
}

void TemplateGeneratorWindow::translateToFrench() {
    setWindowTitle(QString());
    // Each caption is looked up by widget object name; a name with no matching widget is skipped.
    for (const auto& [name, caption] : FrenchCaptions()) {
        QString text = QString::fromUtf8(caption);
        // sCheckBox5 is folded onto two lines like its English caption; being a checkbox, it is
        // set through the button branch.
        if (QString(name) == "sCheckBox5")
            text = FoldCaption(text);
        if (auto* label = findChild<QLabel*>(name)) {
            label->setText(text);
            // A heading changes width with its caption, so it is resized and its information sign
            // is moved to stay 6 pixels after it.
            if (label->property("heading").toBool()) {
                label->adjustSize();
                if (auto* sign = findChild<QLabel*>(QString(name) + "Info"))
                    sign->move(label->x() + label->width() + 6, sign->y());
            }
        } else if (auto* button = findChild<QAbstractButton*>(name)) {
            button->setText(text);
        }
    }
}
