/*
 * Builds the template generator window, a fixed-size form of sliders, fields, check boxes and a
 * picture, whose settings Valeurs gathers into a TemplateIni that Enregistrer writes, with the
 * picture, into the chosen file and may then offer to mail. The constructor places every widget at
 * fixed coordinates, connects the signals and calls FormActivate once, so each text matches its
 * slider before the window is shown. The slider and check box handlers set other widgets, which
 * fires their handlers in turn; the shared Chk flag makes those nested calls return at once.
 * TFormsDialog is the small modal OK or Yes/No box used for notices and questions, and Traduire
 * swaps captions for French ones by object name.
 */
#include "generator/TGeneratorForm.h"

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

// Set by each TGeneratorForm constructor to the form just built and returned by GeneratorForm;
// null until a form exists.
TGeneratorForm* instance = nullptr;

// The object name matters: the style sheet selects some labels by it (#Label1, #Fut1), and
// Traduire finds labels by it through findChild. The label is owned by parent.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                  int h = 20) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(x, y, w, h);
    return label;
}

// A group heading with its hint, repeated on a small information sign.
void MakeHeading(QWidget* parent, const char* name, const QString& text, const QString& hint, int x,
                 int y) {
    // Starts 300 wide, then adjustSize shrinks the label to its text, so the sign can sit 6 pixels
    // after the text's end; Traduire repeats this placement after changing a heading, finding the
    // sign by the name plus "Info".
    QLabel* label = MakeLabel(parent, name, text, x, y, 300);
    label->setProperty("heading", true);
    label->setToolTip(hint);
    label->adjustSize();
    QLabel* sign = MakeLabel(parent, (QString(name) + "Info").toLatin1().constData(),
                             QString::fromUtf8("\u24d8"), x + label->width() + 6, y, 16);
    sign->setToolTip(hint);
    sign->setProperty("info", true);
}

// A page step of 1 makes a click on the trough move the slider by one position, the same as an
// arrow.
QScrollBar* MakeSlider(QWidget* parent, const char* name, int min, int max, int pos, int x, int y) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setRange(min, max);
    bar->setValue(pos);
    bar->setPageStep(1);
    bar->setGeometry(x, y, 130, 18);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

// Placed 2 pixels above y so the 22-pixel field lines up with the 20-pixel label on the same row.
QLineEdit* MakeEdit(QWidget* parent, const char* name, int x, int y, int w, bool readOnly) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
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
QString Replier(const QString& text) {
    // lastIndexOf searches back from the middle and indexOf forward from it; the nearer blank
    // wins, ties going to the earlier one. Example: 20 characters with blanks at 7 and 14 give
    // middle 10, distances 3 and 4, so index 7 becomes the line break. A text without blanks comes
    // back unchanged.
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

QString TexteVideo(int position) {
    return QString::number(DebitVideo(position)) + " kbps";
}

QString TexteAudio(int position) {
    return QString::fromStdString(TexteQualiteAudio(position));
}

// The built-in start picture: a small player on white.
QImage ImageDeDepart() {
    // 100 by 100 pixels, which fits inside the 102 by 102 picture label with its 1-pixel border.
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

// The [heading] and [info] selectors match the properties MakeHeading sets, and the readOnly rule
// greys the fields whose text the sliders compute.
const char* kStyle = R"(
TGeneratorForm { background: #f6f9fc; }
QLabel[heading="true"] { font-weight: bold; color: #25507f; }
QLabel[info="true"] { color: #1a5fb4; }
QLabel#Label1 { font-size: 15px; font-weight: bold; color: #25507f; }
QLabel#Fut1 { background: #ffffff; border: 1px solid #c5d0dd; }
QLineEdit[readOnly="true"] { background: #eef2f7; }
)";

} // namespace

TGeneratorForm* GeneratorForm() {
    return instance;
}

// ---- message dialog ----

TFormsDialog::TFormsDialog(QWidget* parent) : QDialog(parent) {
    // Yes and OK accept and No rejects; ShowsDialog decides which of the buttons are visible.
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

// Sizes itself to its texts: at least 260 wide, or the widest line plus 56. Its height is 204 with
// a third line, 180 with a second, else 156. Example: width 260 puts OK at (260 - 75) / 2 - 8 =
// 84, Yes at 20 and No at 140, all 88 pixels above the bottom.
bool TFormsDialog::ShowsDialog(const QString& line1, const QString& line2, bool yesNo,
                               const QString& line3, QWidget* parent) {
    TFormsDialog dialog(parent);
    const QString texts[3] = {line1, line2, line3};
    int widest = 0;
    for (int i = 0; i < 3; ++i) {
        dialog.lines[i]->setText(texts[i]);
        widest = std::max(widest, dialog.fontMetrics().horizontalAdvance(texts[i]));
    }
    const int width = std::max(260, widest + 56);
    const int height = !line3.isEmpty() ? 204 : !line2.isEmpty() ? 180 : 156;
    dialog.setFixedSize(width, height);
    for (int i = 0; i < 3; ++i)
        dialog.lines[i]->setGeometry(0, 32 + 24 * i, width, 20);
    const int buttonWidth = 75;
    const int okLeft = (width - buttonWidth) / 2 - 8;
    dialog.OK->setGeometry(okLeft, height - 88, buttonWidth, 28);
    dialog.Yes->setGeometry(okLeft - 64, height - 88, buttonWidth, 28);
    dialog.No->setGeometry(okLeft + 56, height - 88, buttonWidth, 28);
    dialog.OK->setVisible(!yesNo);
    dialog.Yes->setVisible(yesNo);
    dialog.No->setVisible(yesNo);
    if (QScreen* screen = QApplication::primaryScreen())
        dialog.move(screen->availableGeometry().center() - QPoint(width / 2, height / 2));
    bool no = false;
    // The dialog is local and exec blocks until it closes, so the lambda's reference to no stays
    // valid. Only a click on No returns false; closing the dialog any other way returns true.
    connect(dialog.No, &QPushButton::clicked, &dialog, [&no] { no = true; });
    dialog.exec();
    return !no;
}

// ---- window ----

TGeneratorForm::TGeneratorForm(QWidget* parent) : QWidget(parent) {
    // Makes this form the one GeneratorForm returns.
    instance = this;
    setObjectName("TGeneratorForm");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    setWindowTitle(QString());
    setFont(QFont("Verdana", 9));
    setStyleSheet(kStyle);
    setFixedSize(780, 640);

    MakeLabel(this, "Label1", "Welcome to the Movarin Template Generator", 16, 10, 748, 26)
        ->setAlignment(Qt::AlignCenter);

    // Left column: sizes and qualities.
    const int lx = 16, sx = 104, ex = 240, px = 322;
    MakeHeading(this, "Label8", "Screen resolution", "The screen width and height in pixels", lx,
                50);
    MakeLabel(this, "Label9", "Width", lx + 8, 76, 100);
    // Width and height are kept as slider positions; sScrollBar5Change shows position times 8, so
    // 2 to 250 covers 16 to 2000 pixels, starting at 320 by 240.
    sScrollBar5 = MakeSlider(this, "sScrollBar5", 2, 250, 40, sx, 77);
    sEdit5 = MakeEdit(this, "sEdit5", ex, 77, 90, false);
    MakeLabel(this, "Label10", "Height", lx + 8, 102, 100);
    sScrollBar6 = MakeSlider(this, "sScrollBar6", 2, 250, 30, sx, 103);
    sEdit6 = MakeEdit(this, "sEdit6", ex, 103, 90, false);
    sCheckBox5 = MakeBox(this, "sCheckBox5",
                         Replier("This device can be plugged to an external screen (like a TV, a "
                                 "videoprojector or a LCD screen)"),
                         false, lx + 8, 128, 380);
    sCheckBox5->setFixedHeight(40);
    sCheckBox5->setStyleSheet("QCheckBox { padding-right: 4px; }");

    MakeHeading(this, "Label2", "Video quality",
                "Minimum and maximum Video bitrate supported by the device", lx, 176);
    MakeLabel(this, "Label3", "Min:", lx + 8, 202, 100);
    // Video positions run 0 to 360; sScrollBar1Change narrows the minimum, maximum and default
    // sliders against each other, and TexteVideo shows each as kbps.
    sScrollBar1 = MakeSlider(this, "sScrollBar1", 0, 360, 0, sx, 203);
    sEdit1 = MakeEdit(this, "sEdit1", ex, 203, 70, true);
    Label26 = MakeLabel(this, "Label26", "", px, 202, 30);
    MakeLabel(this, "Label4", "Max:", lx + 8, 228, 100);
    sScrollBar2 = MakeSlider(this, "sScrollBar2", 0, 360, 360, sx, 229);
    sEdit2 = MakeEdit(this, "sEdit2", ex, 229, 70, true);
    Label27 = MakeLabel(this, "Label27", "", px, 228, 30);

    MakeHeading(this, "Label5", "Audio quality",
                "Minimum and maximum Audio bitrate supported by the device", lx, 262);
    MakeLabel(this, "Label6", "Min:", lx + 8, 288, 100);
    // Audio positions run 1 to 10, shown as texts from TexteQualiteAudio.
    sScrollBar3 = MakeSlider(this, "sScrollBar3", 1, 10, 1, sx, 289);
    sEdit3 = MakeEdit(this, "sEdit3", ex, 289, 70, true);
    Label28 = MakeLabel(this, "Label28", "", px, 288, 30);
    MakeLabel(this, "Label7", "Max:", lx + 8, 314, 100);
    sScrollBar4 = MakeSlider(this, "sScrollBar4", 1, 10, 10, sx, 315);
    sEdit4 = MakeEdit(this, "sEdit4", ex, 315, 70, true);
    Label29 = MakeLabel(this, "Label29", "", px, 314, 30);

    MakeHeading(this, "Label12", "Default settings",
                "Default Audio and Video bitrate for this device", lx, 348);
    MakeLabel(this, "Label17", "Video quality", lx + 8, 374, 110);
    sScrollBar7 = MakeSlider(this, "sScrollBar7", 0, 360, 0, sx, 375);
    sEdit7 = MakeEdit(this, "sEdit7", ex, 375, 70, true);
    Label30 = MakeLabel(this, "Label30", "", px, 374, 30);
    MakeLabel(this, "Label18", "Audio quality", lx + 8, 400, 110);
    sScrollBar8 = MakeSlider(this, "sScrollBar8", 1, 10, 1, sx, 401);
    sEdit8 = MakeEdit(this, "sEdit8", ex, 401, 70, true);
    Label31 = MakeLabel(this, "Label31", "", px, 400, 30);
    // The audio texts are long: their fields take the room of the labels.
    for (QLineEdit* e : {sEdit3, sEdit4, sEdit8})
        e->resize(150, e->height());
    // The number labels move right of the widened audio fields, to ex + 154.
    for (QLabel* l : {Label28, Label29, Label31})
        l->setGeometry(ex + 154, l->y(), 24, l->height());

    MakeHeading(this, "Label14", "Compatibility options",
                "Use these options to ensure that the movies created will be compatible with your "
                "device",
                lx, 434);
    MakeLabel(this, "Label15", "Force FourCC to:", lx + 8, 460, 120);
    sComboBox1 = new QComboBox(this);
    sComboBox1->setObjectName("sComboBox1");
    // The combo boxes list the entries in the order FourCCsTemplate and FrameratesTemplate return
    // them.
    for (const std::string& f : FourCCsTemplate())
        sComboBox1->addItem(QString::fromStdString(f));
    sComboBox1->setGeometry(sx + 40, 458, 90, 24);
    sCheckBox4 = MakeBox(this, "sCheckBox4", "Use audio track preloading", false, lx + 8, 486, 330);

    // Right column: codecs, options, who.
    const int rx = 428, rex = 548;
    MakeHeading(this, "Label11", "Supported video options",
                "Codecs and video options supported by the device", rx, 50);
    sCheckBox1 = MakeBox(this, "sCheckBox1", "DivX codec", true, rx + 8, 76, 110);
    sCheckBox2 = MakeBox(this, "sCheckBox2", "XviD codec", false, rx + 122, 76, 110);
    sCheckBox3 = MakeBox(this, "sCheckBox3", "B-Frames", false, rx + 236, 76, 110);
    sComboBox2 = new QComboBox(this);
    sComboBox2->setObjectName("sComboBox2");
    for (const std::string& r : FrameratesTemplate())
        sComboBox2->addItem(QString::fromStdString(r));
    sComboBox2->setGeometry(rx + 8, 102, 150, 24);

    MakeHeading(this, "Label19", "Default video settings", "Default video options for this device",
                rx, 138);
    sCheckBox7 = MakeBox(this, "sCheckBox7", "DivX", true, rx + 8, 164, 80);
    sCheckBox8 = MakeBox(this, "sCheckBox8", "XviD", false, rx + 92, 164, 80);
    // Locked from the start because XviD support (sCheckBox2) starts unticked; CodecSupporte
    // unlocks it once XviD is supported.
    sCheckBox8->setEnabled(false);
    sCheckBox9 = MakeBox(this, "sCheckBox9", "B-Frames", false, rx + 176, 164, 100);
    sCheckBox10 = MakeBox(this, "sCheckBox10", "VHQ", false, rx + 8, 188, 80);
    sCheckBox11 = MakeBox(this, "sCheckBox11", "2-pass encoding", false, rx + 92, 188, 180);

    MakeHeading(this, "Label16", "Default audio settings", "Default audio options for this device",
                rx, 222);
    sCheckBox12 = MakeBox(this, "sCheckBox12", "Audio normalization", true, rx + 8, 248, 170);
    sCheckBox13 = MakeBox(this, "sCheckBox13", "No audio", false, rx + 186, 248, 150);

    MakeHeading(this, "Label20", "Device information",
                "Put here the constructor and the model name for the device", rx, 282);
    MakeLabel(this, "Label21", "Constructor:", rx + 8, 308, 120);
    sEdit9 = MakeEdit(this, "sEdit9", rex, 308, 220, false);
    MakeLabel(this, "Label22", "Model:", rx + 8, 334, 120);
    sEdit10 = MakeEdit(this, "sEdit10", rex, 334, 220, false);
    MakeHeading(this, "Label13", "Template Description",
                "You can put a short description of your template here", rx, 362);
    sEdit13 = MakeEdit(this, "sEdit13", rx + 8, 388, 332, false);

    MakeHeading(this, "Label23", "Author information",
                "You can put some informations about you here (this is optional !)", rx, 418);
    MakeLabel(this, "Label24", "Name:", rx + 8, 444, 120);
    sEdit11 = MakeEdit(this, "sEdit11", rex, 444, 220, false);
    MakeLabel(this, "Label25", "Email (optional):", rx + 8, 470, 130);
    sEdit12 = MakeEdit(this, "sEdit12", rex, 470, 220, false);

    // The picture, with its glow on top while the mouse is over it.
    const QString pictureHint =
        "Select a picture for your template. THE BACKGROUND MUST BE WHITE !!";
    // Fut1 shows the picture and Fut2, at the same place and hidden, its glowing version;
    // eventFilter swaps them on mouse enter and leave.
    Fut1 = MakeLabel(this, "Fut1", "", 24, 522, 102, 102);
    Fut1->setAlignment(Qt::AlignCenter);
    Fut1->setToolTip(pictureHint);
    Fut1->setCursor(Qt::PointingHandCursor);
    Fut2 = MakeLabel(this, "Fut2", "", 24, 522, 102, 102);
    Fut2->setAlignment(Qt::AlignCenter);
    Fut2->setToolTip(pictureHint);
    Fut2->setCursor(Qt::PointingHandCursor);
    Fut2->hide();
    for (QWidget* w :
         {static_cast<QWidget*>(this), static_cast<QWidget*>(Fut1), static_cast<QWidget*>(Fut2)})
        w->setMouseTracking(true);
    // Both labels are filtered so that enter, leave and clicks on them reach eventFilter.
    Fut1->installEventFilter(this);
    Fut2->installEventFilter(this);
    // Also sets picture_, so a template saved without a chosen picture carries this one.
    montrerImage(ImageDeDepart());

    sBitBtn2 = new QPushButton("Save", this);
    sBitBtn2->setObjectName("sBitBtn2");
    sBitBtn2->setToolTip("Save this template as...");
    sBitBtn2->setGeometry(520, 590, 116, 34);
    sBitBtn1 = new QPushButton("Exit", this);
    sBitBtn1->setObjectName("sBitBtn1");
    sBitBtn1->setToolTip("Exit Movarin Template Generator");
    sBitBtn1->setGeometry(648, 590, 116, 34);

    for (QScrollBar* b : {sScrollBar1, sScrollBar2, sScrollBar7})
        connect(b, &QScrollBar::valueChanged, this, [this] { sScrollBar1Change(); });
    for (QScrollBar* b : {sScrollBar3, sScrollBar4, sScrollBar8})
        connect(b, &QScrollBar::valueChanged, this, [this, b] { sScrollBar3Change(b); });
    for (QScrollBar* b : {sScrollBar5, sScrollBar6})
        connect(b, &QScrollBar::valueChanged, this, [this, b] { sScrollBar5Change(b); });
    // A typed size moves its slider, which writes the size back in its form.
    for (const auto& [edit, bar] : {std::pair{sEdit5, sScrollBar5}, std::pair{sEdit6, sScrollBar6}})
        connect(edit, &QLineEdit::editingFinished, this, [this, edit, bar] {
            // PositionPourPixels gives no position for text it cannot read; then the slider stays
            // and the call below writes its value back, replacing the typed text. The call is also
            // needed when the position is unchanged, because setValue emits nothing then.
            if (const auto position =
                    PositionPourPixels(edit->text(), bar->minimum(), bar->maximum()))
                bar->setValue(*position);
            sScrollBar5Change(bar);
        });
    connect(sCheckBox1, &QCheckBox::toggled, this, [this] { sCheckBox1Click(); });
    connect(sCheckBox2, &QCheckBox::toggled, this, [this] { sCheckBox2Click(); });
    connect(sCheckBox7, &QCheckBox::toggled, this, [this] { sCheckBox7Click(); });
    connect(sCheckBox8, &QCheckBox::toggled, this, [this] { sCheckBox8Click(); });
    connect(sBitBtn2, &QPushButton::clicked, this, [this] { sBitBtn2Click(); });
    connect(sBitBtn1, &QPushButton::clicked, this, [this] { sBitBtn1Click(); });
    // Fills every computed text once; the sliders' initial setValue calls ran before any
    // connection existed.
    FormActivate();
}

// Centres the window on the screen it is shown on, each time it is shown.
void TGeneratorForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
}

void TGeneratorForm::FormActivate() {
    sScrollBar1Change();
    for (QScrollBar* b : {sScrollBar3, sScrollBar4, sScrollBar8})
        sScrollBar3Change(b);
    sScrollBar5Change(sScrollBar5);
    sScrollBar5Change(sScrollBar6);
}

// Setting a range makes Qt clamp the value and emit valueChanged, which would re-enter here; Chk
// stops that. The maximum can't go below the minimum, and the default stays between them. Example:
// minimum at 100 and maximum at 300 give ranges 100 to 360, 0 to 300 and 100 to 300, so a default
// at 50 is raised to 100 before its text is written.
void TGeneratorForm::sScrollBar1Change() {
    if (Chk)
        return;
    Chk = true;
    sEdit1->setText(TexteVideo(sScrollBar1->value()));
    sScrollBar2->setMinimum(sScrollBar1->value());
    sScrollBar7->setMinimum(sScrollBar1->value());
    sEdit2->setText(TexteVideo(sScrollBar2->value()));
    sScrollBar1->setMaximum(sScrollBar2->value());
    sScrollBar7->setMaximum(sScrollBar2->value());
    sEdit7->setText(TexteVideo(sScrollBar7->value()));
    Label26->setText(QString::number(sScrollBar1->value()));
    Label27->setText(QString::number(sScrollBar2->value()));
    Label30->setText(QString::number(sScrollBar7->value()));
    Chk = false;
}

// The same bounding for the audio sliders: sScrollBar8's range is set to the current minimum and
// maximum, which clamps the default, so all three texts are rewritten, not only the changed one.
void TGeneratorForm::sScrollBar3Change(QScrollBar* changed) {
    if (Chk)
        return;
    Chk = true;
    changed->setToolTip(TexteAudio(changed->value()));
    sScrollBar4->setMinimum(sScrollBar3->value());
    sScrollBar3->setMaximum(sScrollBar4->value());
    sScrollBar8->setRange(sScrollBar3->value(), sScrollBar4->value());
    // A bound may have moved the default: every text follows its slider.
    const std::pair<QScrollBar*, QLineEdit*> rows[] = {
        {sScrollBar3, sEdit3}, {sScrollBar4, sEdit4}, {sScrollBar8, sEdit8}};
    for (const auto& [bar, edit] : rows)
        edit->setText(TexteAudio(bar->value()));
    Label28->setText(QString::number(sScrollBar3->value()));
    Label29->setText(QString::number(sScrollBar4->value()));
    Label31->setText(QString::number(sScrollBar8->value()));
    Chk = false;
}

// Shows the position in pixels: position 40 reads "320 pixels".
void TGeneratorForm::sScrollBar5Change(QScrollBar* changed) {
    (changed == sScrollBar5 ? sEdit5 : sEdit6)
        ->setText(QString::number(changed->value() * 8) + " pixels");
}

// The two default codec boxes are kept opposite; without Chk, setting the other box would fire its
// handler and turn this one back.
void TGeneratorForm::sCheckBox7Click() {
    if (Chk)
        return;
    Chk = true;
    sCheckBox8->setChecked(!sCheckBox7->isChecked());
    Chk = false;
}

void TGeneratorForm::sCheckBox8Click() {
    if (Chk)
        return;
    Chk = true;
    sCheckBox7->setChecked(!sCheckBox8->isChecked());
    Chk = false;
}

namespace {
// One supported codec changed: at least one stays supported, and the
// default of an unsupported codec is unticked and locked.
void CodecSupporte(bool& chk, QCheckBox* supported, QCheckBox* other, QCheckBox* defaultOwn,
                   QCheckBox* defaultOther) {
    // Example: unticking DivX support while XviD is supported unticks and locks the DivX default
    // and ticks the XviD default. Unticking it while XviD is unsupported ticks DivX again. The
    // setChecked calls here fire the other handlers, which return because chk is set.
    if (chk)
        return;
    chk = true;
    if (!supported->isChecked() && !other->isChecked())
        supported->setChecked(true);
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

void TGeneratorForm::sCheckBox1Click() {
    CodecSupporte(Chk, sCheckBox1, sCheckBox2, sCheckBox7, sCheckBox8);
}

void TGeneratorForm::sCheckBox2Click() {
    CodecSupporte(Chk, sCheckBox2, sCheckBox1, sCheckBox8, sCheckBox7);
}

// picture_ is what Enregistrer saves; Fut2 gets the ImageLueur version shown while the mouse is
// over the picture.
void TGeneratorForm::montrerImage(const QImage& picture) {
    picture_ = picture;
    Fut1->setPixmap(QPixmap::fromImage(picture));
    Fut2->setPixmap(QPixmap::fromImage(ImageLueur(picture)));
}

// setAutoTransform applies the orientation stored in the file. When AjusterImage's result is null,
// the shown picture stays and false is returned; Fut1Click ignores the result.
bool TGeneratorForm::ChargerImage(const QString& fileName) {
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    const QImage source = reader.read();
    const QImage fitted = AjusterImage(source);
    if (fitted.isNull())
        return false;
    montrerImage(fitted);
    return true;
}

void TGeneratorForm::Fut1Click() {
    // The dialog takes the pointer away without a leave event.
    Fut2->hide();
    const QString file =
        QFileDialog::getOpenFileName(this, "Select A picture for this template", QString(),
                                     "Picture files (*.bmp *.jpg *.jpeg *.jpe *.gif)");
    if (!file.isEmpty())
        ChargerImage(file);
}

// Fut2 covers Fut1 once shown, so the enter is seen on Fut1 and the leave on Fut2. A left release
// on either opens the file dialog and is consumed by returning true.
bool TGeneratorForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Enter && watched == Fut1) {
        Fut2->show();
        Fut2->raise();
    } else if (event->type() == QEvent::Leave && watched == Fut2) {
        Fut2->hide();
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Fut1Click();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// Width, height and the bitrate values are slider positions as they stand, not pixels or kbps.
TemplateIni TGeneratorForm::Valeurs() const {
    TemplateIni t;
    t.Width = sScrollBar5->value();
    t.Height = sScrollBar6->value();
    t.ExternalScreen = sCheckBox5->isChecked();
    t.VideoMin = sScrollBar1->value();
    t.VideoMax = sScrollBar2->value();
    t.AudioMin = sScrollBar3->value();
    t.AudioMax = sScrollBar4->value();
    t.DefaultVideo = sScrollBar7->value();
    t.DefaultAudio = sScrollBar8->value();
    t.SupDivX = sCheckBox1->isChecked();
    t.SupXviD = sCheckBox2->isChecked();
    t.SupBFrames = sCheckBox3->isChecked();
    t.Framerate = sComboBox2->currentText().toStdString();
    t.DefDivX = sCheckBox7->isChecked();
    t.DefXviD = sCheckBox8->isChecked();
    t.DefBFrames = sCheckBox9->isChecked();
    t.DefVHQ = sCheckBox10->isChecked();
    t.Def2Pass = sCheckBox11->isChecked();
    t.DefNormalisation = sCheckBox12->isChecked();
    t.DefNoAudio = sCheckBox13->isChecked();
    t.FourCC = sComboBox1->currentText().toStdString();
    t.AudioPreload = sCheckBox4->isChecked();
    t.Constructor = sEdit9->text().toStdString();
    t.Model = sEdit10->text().toStdString();
    t.Description = sEdit13->text().toStdString();
    t.Author = sEdit11->text().toStdString();
    t.Email = sEdit12->text().toStdString();
    return t;
}

// Hides the glow first, as Fut1Click does, because the dialogs take the pointer away.
void TGeneratorForm::sBitBtn2Click() {
    Fut2->hide();
    // The file is named after the device: without a maker or a model it
    // would be " .mvrt".
    if (!NomTemplateDonne(sEdit9->text(), sEdit10->text())) {
        const bool french = LocaleFrancaise(PosixLocale());
        TFormsDialog::ShowsDialog(
            french ? QString::fromUtf8("Indiquez d'abord la marque ou le modèle de l'appareil :")
                   : QStringLiteral("Give the maker or the model of the device first:"),
            french ? QString::fromUtf8("le modèle est enregistré sous leur nom.")
                   : QStringLiteral("the template is saved under their name."),
            false, QString(), this);
        sEdit9->setFocus();
        return;
    }
    bool userFolder = false;
    // The folder comes from DossierEnregistrement applied to ValeurPath; userFolder is not used
    // here.
    const QString folder = DossierEnregistrement(ValeurPath(), &userFolder);
    QFileDialog dialog(this, "Save new template as...");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter("Movarin template (*.mvrt)");
    dialog.setDefaultSuffix("mvrt");
    dialog.setDirectory(folder);
    dialog.selectFile(NomPropose(sEdit9->text(), sEdit10->text()));
    // The replace question is the generator's own.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Only the first selected file is used; the dialog is in save mode.
    Enregistrer(dialog.selectedFiles().first());
}

// The order is set: the picture and settings are written into a temporary folder first, then the
// replace question is asked, then AjouterFichiers puts both files into the chosen file. Declining
// the replacement returns false without a message. The temporary folder and its files are deleted
// when work goes out of scope.
bool TGeneratorForm::Enregistrer(const QString& file) {
    const QString name = QFileInfo(file).fileName();
    // The working files live in a private folder of their own, gone after.
    QTemporaryDir work(QDir::tempPath() + "/movarin-generator-XXXXXX");
    if (!work.isValid()) {
        QMessageBox::warning(this, QString(), "The template could not be saved:\n" + file);
        return false;
    }
    const QString ini = work.filePath(kTemplateIni);
    const QString bmp = work.filePath(kTemplateBmp);
    std::string error;
    // The picture is saved as 24-bit BMP whatever format it was loaded in.
    bool ready = picture_.convertToFormat(QImage::Format_RGB888).save(bmp, "BMP");
    if (ready) {
        std::ofstream out(ini.toStdString(), std::ios::binary);
        out << TexteTemplateIni(Valeurs());
        // ready turns false when the stream is in a failed state after the write and flush.
        ready = static_cast<bool>(out.flush());
    }
    if (QFileInfo::exists(file) &&
        !TFormsDialog::ShowsDialog("A template called \"" + name + "\" already exists.",
                                   "Do you want to replace it?", true, QString(), this))
        return false;
    // error is filled only by AjouterFichiers, so when the picture or settings file failed, the
    // message gives no reason after the file name.
    if (!ready || !AjouterFichiers(file.toStdString(), {ini.toStdString(), bmp.toStdString()}, true,
                                   &error)) {
        QMessageBox::warning(this, QString(),
                             "The template could not be saved:\n" + QString::fromStdString(error));
        return false;
    }
    // Yes here offers the file to be mailed.
    if (TFormsDialog::ShowsDialog("The template \"" + name + "\" has been saved.",
                                  "in " + QFileInfo(file).absolutePath(), true,
                                  "Do you want to send it to the Movarin community?", this))
        EnvoyerTemplate(file);
    return true;
}

// When sendMail throws tMailFileException, a mailto link opens instead; it cannot carry the file,
// so its text asks for it to be attached by hand.
void TGeneratorForm::EnvoyerTemplate(const QString& file) {
    try {
        sendMail("Movarin author", kTemplateAuthorAddress, "", "",
                 "Hey! I've made a template for Movarin!",
                 CorpsMail(sEdit9->text(), sEdit10->text(), sEdit11->text(), sEdit12->text())
                     .toStdString(),
                 QFileInfo(file).absoluteFilePath().toStdString(), true);
    } catch (const tMailFileException&) {
        QDesktopServices::openUrl(QUrl(QString::fromStdString(
            MailtoUrl(kTemplateAuthorAddress, "New template for Movarin",
                      "Please attach the template file to this email, thank you!"))));
    }
}

void TGeneratorForm::sBitBtn1Click() {
    // The Exit button only closes this window.
    close();
}

// Each French caption goes to the label or button of that object name; names matching neither are
// skipped. The external screen caption is folded onto two lines again, and headings are resized
// with their signs moved to follow their new width.
void TGeneratorForm::Traduire() {
    setWindowTitle(QString());
    for (const auto& [name, caption] : CaptionsFrancaises()) {
        QString text = QString::fromUtf8(caption);
        if (QString(name) == "sCheckBox5")
            text = Replier(text);
        if (auto* label = findChild<QLabel*>(name)) {
            label->setText(text);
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
