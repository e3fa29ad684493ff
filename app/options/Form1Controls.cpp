// The main window's controls: creation and layout, the option sliders and
// boxes, the status bar, the two sliding panels and the settings store.
#include "app/analysis/TForm7.h"
#include "app/devices/TForm11.h"
#include "app/devices/imagebutton.h"
#include "app/frame/TForm1.h"
#include "app/frame/mainhold.h"
#include "app/frame/filedialogs.h"
#include "app/lang/TForm6.h"
#include "app/lang/language.h"
#include "app/options/clickfilter.h"
#include "app/options/optionrules.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace {

// Qt style sheet for the whole window. Its rules pick widgets by the object names set with
// setObjectName below, so renaming a control silently drops its look. The `QLabel[heading="true"]`
// rule matches the dynamic property that MakeHeading sets. The `readOnly` rule matches the two
// path fields Edit4 and Edit5.
const char* kStyle = R"(
#Form1 { background: #e9eef5; }
QFrame#sPanel1, QFrame#sPanel2, QFrame#sPanel3, QFrame#sPanel4, QFrame#Shape6 {
  background: #ffffff; border: 1px solid #c5d0dd; border-radius: 6px; }
QFrame#Shape5 { background: #dde5ef; border: 1px solid #c5d0dd; border-radius: 6px; }
QFrame#sPanel5 { background: #f6f9fc; border: 1px solid #8fa7c0; border-radius: 6px; }
QFrame#Panel8 { background: #e4edf8; border: 1px solid #9fb3c8; border-radius: 4px; }
QLabel[heading="true"] { font-weight: bold; color: #25507f; }
QLabel#Label27 { font-weight: bold; color: #25507f; }
QLabel#Label8 { color: #7a4b00; }
QLabel#Label30 { font-weight: bold; color: #25507f; }
QLabel#LabelURL4 { color: #1a5fb4; text-decoration: underline; }
QLineEdit[readOnly="true"] { background: #f3f5f8; }
QPushButton#dxButton1, QPushButton#dxButton3, QPushButton#dxButton4 { font-weight: bold; }
QPushButton#DeviceChoice { text-align: left; padding-left: 8px; }
QStatusBar { background: #dde5ef; }
QStatusBar QLabel { color: #24384f; border-right: 1px solid #b8c4d2; }
)";

// Creates a label owned by its parent through Qt's parent tree, so it is never deleted here. The
// object name lets kStyle and findChild calls reach it. The window has a fixed size, so every
// control gets absolute geometry instead of a layout, with a default height of 18 pixels.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                  int h = 18) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(x, y, w, h);
    return label;
}

// A 20-pixel label with the "heading" property set, which the matching rule in kStyle draws bold.
QLabel* MakeHeading(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
    QLabel* label = MakeLabel(parent, name, text, x, y, w, 20);
    label->setProperty("heading", true);
    return label;
}

// Absolutely placed push button with a default height of 30; the caller connects its click.
QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                        int h = 30) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, w, h);
    return button;
}

// Check box with a fixed height of 22 whose hint becomes the tooltip. Clicks are wired later, in
// connectOptions.
QCheckBox* MakeBox(QWidget* parent, const char* name, const QString& text, const QString& hint,
                   int x, int y, int w) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setGeometry(x, y, w, 22);
    return box;
}

// A horizontal scroll bar that serves as a slider. The page step is the jump made by a click in
// the track: 1 by default, 5 for the picture and volume sliders. The value is set after the range,
// so it is clamped into [min, max].
QScrollBar* MakeSlider(QWidget* parent, const char* name, int min, int max, int pos, int x, int y,
                       int w, int pageStep = 1) {
    auto* bar = new QScrollBar(Qt::Horizontal, parent);
    bar->setObjectName(name);
    bar->setRange(min, max);
    bar->setValue(pos);
    bar->setPageStep(pageStep);
    bar->setGeometry(x, y, w, 17);
    // Reached with Tab and moved with the arrow keys, not only the mouse.
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

// A 15×22 vertical scroll bar that only shows its two arrows and works as an up/down spinner. The
// page step of 1 makes a track click move like an arrow click.
QScrollBar* MakeSpinner(QWidget* parent, const char* name, int min, int max, int pos, int x,
                        int y) {
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setRange(min, max);
    bar->setValue(pos);
    bar->setPageStep(1);
    bar->setGeometry(x, y, 15, 22);
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

// Image button used for the device, orientation and screen pictures; the caption is its text.
ImageButton* MakeImage(QWidget* parent, const char* name, const QString& caption, int x, int y,
                       int w, int h) {
    auto* button = new ImageButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setGeometry(x, y, w, h);
    return button;
}

// A caption of the input information window, or the fallback while that
// window has not created it.
QString InfoCaption(const char* name, const QString& fallback) {
    // Form7() may return null, and findChild searches the info window's whole tree by object name.
    // Either lookup failing gives the fallback, so status-bar captions stay filled before that
    // window exists.
    if (TForm7* info = Form7())
        if (auto* label = info->findChild<QLabel*>(name))
            return label->text();
    return fallback;
}

// Every hint goes through here, so slider and caption hints are set the same way.
void SetHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint);
}

} // namespace

// Builds every control of the fixed 816×560 window at absolute positions and sets its starting
// values. Nothing is connected here: connectOptions uses these pointers, so it must run
// afterwards. Siblings created later are stacked above earlier ones, which is how sPanel5 covers
// Shape6.
void TForm1::createControls() {
    setWindowTitle("Movarin");
    setFixedSize(816, 560);
    setStyleSheet(kStyle);

    // Hidden data fields and lists of the input analysis.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName("Edit1");
    Edit1->hide();
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName("Edit2");
    Edit2->hide();
    ListBox5 = new QListWidget(this);
    ListBox5->setObjectName("ListBox5");
    ListBox5->hide();
    ListBox6 = new QListWidget(this);
    ListBox6->setObjectName("ListBox6");
    ListBox6->hide();

    // Input and output.
    sPanel1 = new QFrame(this);
    sPanel1->setObjectName("sPanel1");
    sPanel1->setGeometry(4, 4, 388, 124);
    Label1 = MakeHeading(sPanel1, "Label1", "Input video :", 10, 6, 280);
    Edit4 = new QLineEdit(sPanel1);
    Edit4->setObjectName("Edit4");
    Edit4->setReadOnly(true);
    Edit4->setGeometry(10, 26, 272, 26);
    Button1 = MakeButton(sPanel1, "Button1", "Browse...", 288, 25, 90, 28);
    Label2 = MakeHeading(sPanel1, "Label2", "Output file :", 10, 56, 280);
    Edit5 = new QLineEdit(sPanel1);
    Edit5->setObjectName("Edit5");
    Edit5->setReadOnly(true);
    Edit5->setGeometry(10, 76, 272, 26);
    dxButton2 = MakeButton(sPanel1, "dxButton2", "Browse...", 288, 75, 90, 28);
    // Placeholder captions until an input is analysed; Label14 is right-aligned so the duration
    // ends at the box edge.
    Label7 = MakeLabel(sPanel1, "Label7", "Video size : 320x240", 10, 104, 180);
    Label14 = MakeLabel(sPanel1, "Label14", "Duration : 00:00:00", 196, 104, 182);
    Label14->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Quality: the two quality sliders, the size estimate and the advanced
    // audio panel that slides in from the left of the same box.
    sPanel2 = new QFrame(this);
    sPanel2->setObjectName("sPanel2");
    sPanel2->setGeometry(4, 132, 388, 124);
    auto* quality = new QWidget(sPanel2);
    quality->setObjectName("QualityBox");
    quality->setGeometry(4, 4, 380, 116);
    Label4 = MakeLabel(quality, "Label4", "Video quality :", 8, 1, 96);
    // Video quality runs 0–20 from 12, and Label5 starts with the same "12". ShowOptions may
    // replace this range with the one from OptionState.
    ScrollBar1 = MakeSlider(quality, "ScrollBar1", 0, 20, 12, 106, 2, 220);
    Label5 = MakeLabel(quality, "Label5", "12", 334, 1, 40);
    Label12 = MakeLabel(quality, "Label12", "Audio quality :", 8, 21, 96);
    // Audio quality runs 1–6 from 1. Its caption, Label13, matches the start value.
    ScrollBar4 = MakeSlider(quality, "ScrollBar4", 1, 6, 1, 106, 22, 220);
    Label13 = MakeLabel(quality, "Label13", "1", 334, 21, 40);
    // The size estimate line. It sits at y 54 while Panel8 is closed and moves to 40 while it is
    // open (see Timer3Timer/Timer4Timer).
    Label8 = MakeLabel(quality, "Label8", QString(), 20, 54, 350);

    // Advanced audio panel, 357 pixels wide, parked at x -346 so only its last 11 pixels show.
    // That strip is Label30 at x 346, so the ">" tab lands at x 0 of the quality box. When opened,
    // the panel moves to 0 and Label30 to 0, and the tab stays at the same place.
    Panel8 = new QFrame(quality);
    Panel8->setObjectName("Panel8");
    Panel8->setGeometry(-346, 63, 357, 52);
    // The captions take what the numbers do not need: translations are long.
    Label16 = MakeLabel(Panel8, "Label16", "Sample rate :", 16, 5, 130);
    // Sample rate caption. Its start value matches spinner ScrollBar9's position 5;
    // ScrollBar9Change rewrites both the number and its unit.
    StaticText1 = MakeLabel(Panel8, "StaticText1", "22050", 146, 5, 32);
    StaticText1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label32 = MakeLabel(Panel8, "Label32", "Hz", 180, 5, 24);
    ScrollBar9 = MakeSpinner(Panel8, "ScrollBar9", 0, 7, 5, 204, 3);
    Label22 = MakeLabel(Panel8, "Label22", "Audio bitrate :", 16, 29, 130);
    StaticText2 = MakeLabel(Panel8, "StaticText2", "24", 146, 29, 32);
    StaticText2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label33 = MakeLabel(Panel8, "Label33", "kbps", 180, 29, 24);
    // Bitrate spinner from 0 to 60, starting at 58. DebitAudio turns the position into the number
    // that StaticText2 shows.
    ScrollBar8 = MakeSpinner(Panel8, "ScrollBar8", 0, 60, 58, 204, 27);
    StaticText3 = MakeLabel(Panel8, "StaticText3", "Mono", 240, 17, 56);
    StaticText3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Channel spinner. ScrollBar3Change ignores the value and moves the text to CanalSuivant's
    // next entry. The large range starting at 100 leaves many clicks in both directions before an
    // end stops it.
    ScrollBar3 = MakeSpinner(Panel8, "ScrollBar3", 0, 10000, 100, 300, 15);
    // The slide tab covers the panel's full 52-pixel height; ClickFilter turns a click on it into
    // Label30Click.
    Label30 = MakeLabel(Panel8, "Label30", ">", 346, 0, 11, 52);
    Label30->setAlignment(Qt::AlignCenter);

    // Picture and sound.
    sPanel3 = new QFrame(this);
    sPanel3->setObjectName("sPanel3");
    // Picture and sound box: brightness, saturation, contrast and volume sliders with their value
    // captions.
    sPanel3->setGeometry(4, 260, 388, 116);
    // Caption-less, in the window's top right corner: a double click there
    // exports the sources.
    Label6 = MakeLabel(this, "Label6", QString(), 800, 0, 16, 16);
    Label3 = MakeLabel(sPanel3, "Label3", "Brightness :", 12, 9, 92);
    // Brightness 0–80 from 6 with a page step of 5. Label9 mirrors the value.
    ScrollBar2 = MakeSlider(sPanel3, "ScrollBar2", 0, 80, 6, 110, 10, 220, 5);
    Label9 = MakeLabel(sPanel3, "Label9", "6", 338, 9, 40);
    Label10 = MakeLabel(sPanel3, "Label10", "Saturation :", 12, 35, 92);
    // Saturation 0–72 starting at 36. Label29 and Label21 show the sign and distance that
    // TexteSaturation derives from the position, starting at "+" and "0".
    ScrollBar6 = MakeSlider(sPanel3, "ScrollBar6", 0, 72, 36, 110, 36, 220, 5);
    Label29 = MakeLabel(sPanel3, "Label29", "+", 338, 35, 10);
    Label21 = MakeLabel(sPanel3, "Label21", "0", 348, 35, 30);
    Label24 = MakeLabel(sPanel3, "Label24", "Contrast :", 12, 61, 92);
    ScrollBar7 = MakeSlider(sPanel3, "ScrollBar7", 0, 60, 0, 110, 62, 220, 5);
    Label25 = MakeLabel(sPanel3, "Label25", "0", 338, 61, 40);
    // The volume caption moves 8 pixels left to make room for a third digit.
    auto* volume = new QWidget(sPanel3);
    volume->setObjectName("VolumeBox");
    volume->setGeometry(4, 85, 104, 22);
    Label19 = MakeLabel(volume, "Label19", "Volume :", 8, 2, 92);
    // Volume 0–360; three-digit values make ScrollBar5Change move the caption left.
    ScrollBar5 = MakeSlider(sPanel3, "ScrollBar5", 0, 360, 0, 110, 88, 220, 5);
    Label18 = MakeLabel(sPanel3, "Label18", "0", 338, 87, 40);

    // Tools.
    sPanel4 = new QFrame(this);
    sPanel4->setObjectName("sPanel4");
    sPanel4->setGeometry(4, 380, 388, 104);
    dxButton16 = MakeButton(sPanel4, "dxButton16", "Preview", 10, 14, 88, 32);
    dxButton6 = MakeButton(sPanel4, "dxButton6", "Resize", 102, 14, 88, 32);
    dxButton11 = MakeButton(sPanel4, "dxButton11", "Cut", 194, 14, 88, 32);
    dxButton21 = MakeButton(sPanel4, "dxButton21", "Subtitles", 286, 14, 92, 32);
    dxButton17 = MakeButton(sPanel4, "dxButton17", "Information", 10, 58, 88, 32);
    dxButton13 = MakeButton(sPanel4, "dxButton13", "Play", 102, 58, 88, 32);
    dxButton12 = MakeButton(sPanel4, "dxButton12", "Resync", 194, 58, 88, 32);
    dxButton15 = MakeButton(sPanel4, "dxButton15", "Help", 286, 58, 92, 32);
    // Information and Subtitles start disabled. MAJCheckboxes enables Subtitles only when video
    // copy is off and Edit1 holds an input.
    dxButton17->setEnabled(false);
    dxButton21->setEnabled(false);

    // Device and advanced options, covered by the task-list panel while it
    // is open.
    Shape6 = new QFrame(this);
    // Device and advanced options box. It shares its place with sPanel5, which is created later,
    // so the task list covers it while open.
    Shape6->setObjectName("Shape6");
    Shape6->setGeometry(396, 4, 416, 401);
    Label27 = MakeLabel(Shape6, "Label27", QString(), 10, 4, 398, 34);
    Label27->setWordWrap(true);
    // The three orientation pictures share one spot, and so do the three screen pictures.
    // AfficherIndicateurs and AfficherResolution show at most one of each set.
    futureImage11 = MakeImage(Shape6, "futureImage11", "Device", 10, 40, 104, 104);
    Label28 = MakeLabel(Shape6, "Label28", "Orientation : ", 126, 40, 82);
    futureImage4 = MakeImage(Shape6, "futureImage4", "Left", 126, 60, 64, 64);
    futureImage5 = MakeImage(Shape6, "futureImage5", "Normal", 126, 60, 64, 64);
    futureImage6 = MakeImage(Shape6, "futureImage6", "Right", 126, 60, 64, 64);
    Label15 = MakeLabel(Shape6, "Label15", QString(), 212, 40, 198);
    futureImage17 = MakeImage(Shape6, "futureImage17", "Medium", 212, 60, 64, 64);
    futureImage18 = MakeImage(Shape6, "futureImage18", "TV", 212, 60, 64, 64);
    futureImage19 = MakeImage(Shape6, "futureImage19", "Projector", 212, 60, 64, 64);
    Label36 = MakeLabel(Shape6, "Label36", QString(), 282, 60, 128, 70);
    Label36->setWordWrap(true);
    Label36->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Label36's hint text uses a 90% font so it fits in its 128×70 box.
    QFont small = Label36->font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    Label36->setFont(small);
    // All device indicators start hidden. AfficherIndicateurs later shows the ones the chosen
    // device offers.
    for (QWidget* w : {static_cast<QWidget*>(Label28), static_cast<QWidget*>(futureImage4),
                       static_cast<QWidget*>(futureImage5), static_cast<QWidget*>(futureImage6),
                       static_cast<QWidget*>(Label15), static_cast<QWidget*>(futureImage17),
                       static_cast<QWidget*>(futureImage18), static_cast<QWidget*>(futureImage19),
                       static_cast<QWidget*>(Label36)})
        w->hide();
    // The caption of the help window's link; the help window shows it.
    LabelURL4 = MakeLabel(Shape6, "LabelURL4", QString(), 126, 128, 284);
    LabelURL4->hide();

    // A 2-pixel label drawn as a horizontal line separating the device area from the option boxes.
    Label11 = MakeLabel(Shape6, "Label11", QString(), 10, 150, 396, 2);
    Label11->setFrameShape(QFrame::HLine);
    Label11->setStyleSheet("color: #c5d0dd;");
    // Two columns of check boxes, 27 pixels apart, starting at y 164. The sixth row sits at 164 +
    // 5×27 = 299, which leaves room for the settings buttons at 350.
    const int col1 = 16, col2 = 210, row0 = 164, step = 27;
    dxCheckbox1 = MakeBox(Shape6, "dxCheckbox1", "2-pass encoding", "Encode the video twice", col1,
                          row0, 190);
    dxCheckbox9 =
        MakeBox(Shape6, "dxCheckbox9", "VHQ", "Very High Quality - ", col1, row0 + step, 190);
    dxCheckbox12 =
        MakeBox(Shape6, "dxCheckbox12", "B-Frames",
                "Adds Bidirectionnal Frames into the video created.", col1, row0 + 2 * step, 190);
    dxCheckbox10 =
        MakeBox(Shape6, "dxCheckbox10", "XviD", "Use the XviD codec as the video compressor", col1,
                row0 + 3 * step, 190);
    dxCheckbox8 = MakeBox(Shape6, "dxCheckbox8", "De-interlace", "De-interlace output", col1,
                          row0 + 4 * step, 190);
    dxCheckbox7 =
        MakeBox(Shape6, "dxCheckbox7", "IVTC", "Useful for fixing syncing issues with NTSC movies",
                col1, row0 + 5 * step, 190);
    dxCheckbox3 = MakeBox(Shape6, "dxCheckbox3", "No audio",
                          "Create a video file with no audio stream", col2, row0, 192);
    dxCheckbox6 = MakeBox(Shape6, "dxCheckbox6", "Direct audio stream copy",
                          "No audio re-compression", col2, row0 + step, 192);
    // Object names as the language files spell them.
    sCheckBox3 = MakeBox(Shape6, "sCheckbox3", "Audio normalization",
                         "Dynamically raises the volume when it is low and lowers it when it "
                         "is high",
                         col2, row0 + 2 * step, 192);
    sCheckBox2 = MakeBox(Shape6, "sCheckbox2", "\"Live\" effect",
                         "Gives the audio track a \"live\" effect by increasing the differences "
                         "between the right and left audio channels",
                         col2, row0 + 3 * step, 192);
    sCheckBox1 = MakeBox(Shape6, "sCheckbox1", "Direct video stream copy",
                         "The video stream is not reencoded", col2, row0 + 4 * step, 192);
    dxCheckbox2 = MakeBox(Shape6, "dxCheckbox2", "Framerate (fps) :", "Force the output framerate",
                          col2, row0 + 5 * step, 124);
    // Frame-rate field, hidden until dxCheckbox2 is ticked (MAJCheckboxes makes it visible).
    // MAJBar reads it with ',' turned into '.', so "25,000" and "25.000" give the same rate.
    Edit3 = new QLineEdit("25.000", Shape6);
    Edit3->setObjectName("Edit3");
    // At the right edge: the box's caption takes the rest of the row.
    Edit3->setGeometry(368, row0 + 5 * step, 42, 22);
    Edit3->hide();
    // Audio normalization starts ticked. SaveConfig does not store it, and RestoreConfig replaces
    // it with FreshSwitches.
    sCheckBox3->setChecked(true);
    dxButton19 = MakeButton(Shape6, "dxButton19", "Load settings", col1, 350, 186, 32);
    dxButton20 = MakeButton(Shape6, "dxButton20", "Save settings", col2, 350, 186, 32);
    dxButton19->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    dxButton20->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    // The task-list panel, open at start.
    sPanel5 = new QFrame(this);
    sPanel5->setObjectName("sPanel5");
    sPanel5->setGeometry(396, 4, 420, 401);
    Label17 = MakeHeading(sPanel5, "Label17", "Task list", 10, 8, 300);
    dxButton7 = MakeButton(sPanel5, "dxButton7", "Open", 8, 38, 96, 34);
    dxButton10 = MakeButton(sPanel5, "dxButton10", "Save", 108, 38, 96, 34);
    dxButton8 = MakeButton(sPanel5, "dxButton8", "Delete", 208, 38, 96, 34);
    dxButton9 = MakeButton(sPanel5, "dxButton9", "Clear", 308, 38, 96, 34);
    dxButton7->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    dxButton10->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    dxButton8->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    dxButton9->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    for (QPushButton* b : {dxButton7, dxButton10, dxButton8, dxButton9})
        b->setIconSize(QSize(20, 20));
    // With widgetResizable off, the scroll area keeps ListBox4 at its own 400×310 size instead of
    // stretching it.
    Panel10 = new QScrollArea(sPanel5);
    Panel10->setObjectName("Panel10");
    Panel10->setGeometry(6, 80, 404, 310);
    Panel10->setWidgetResizable(false);
    // Created without a parent; setWidget below hands ownership to the scroll area.
    ListBox4 = new QListView;
    ListBox4->setObjectName("ListBox4");
    ListBox4->setFrameShape(QFrame::NoFrame);
    ListBox4->setGeometry(0, 0, 400, 310);
    Panel10->setWidget(ListBox4);

    DeviceChoice = MakeButton(this, "DeviceChoice", QString(), 400, 452, 408, 34);
    DeviceChoice->setIconSize(QSize(28, 28));
    // This tooltip is stashed in a "hint" property while a slide runs and restored when the slide
    // ends.
    dxButton14 = MakeButton(this, "dxButton14", "Advanced options", 400, 414, 200, 32);
    dxButton14->setToolTip("Show the advanced options or the task list");
    dxButton23 = MakeButton(this, "dxButton23", "Make a donation", 608, 414, 200, 32);
    dxButton23->setToolTip("If you want to support the author of Movarin, please make a donation");

    // Task buttons.
    Shape5 = new QFrame(this);
    Shape5->setObjectName("Shape5");
    Shape5->setGeometry(4, 490, 808, 46);
    dxButton3 = MakeButton(Shape5, "dxButton3", "Add to the list", 8, 7, 170, 32);
    dxButton1 = MakeButton(Shape5, "dxButton1", "Encode Now", 186, 7, 170, 32);
    dxButton4 = MakeButton(Shape5, "dxButton4", "Encode all", 364, 7, 170, 32);
    dxButton5 = MakeButton(Shape5, "dxButton5", "Exit", 690, 7, 110, 32);
    dxButton3->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    dxButton1->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    dxButton4->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    dxButton5->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    // Placed by absolute geometry like the other controls; its ten panels are plain labels
    // positioned by MAJBar.
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setGeometry(0, 538, 816, 22);
    // The panel widths are fixed: a smaller font keeps their texts whole.
    QFont statusFont = StatusBar1->font();
    statusFont.setPointSizeF(statusFont.pointSizeF() * 0.82);
    StatusBar1->setFont(statusFont);
    // The panels start with zero width. MAJBar sizes and places them, and uses the same count of
    // 10.
    for (int i = 0; i < 10; ++i) {
        StatusPanel[i] = new QLabel(StatusBar1);
        StatusPanel[i]->setObjectName(QString("StatusPanel%1").arg(i));
        StatusPanel[i]->setContentsMargins(3, 0, 3, 0);
        StatusPanel[i]->setGeometry(0, 2, 0, 18);
    }

    // Timer1 and Timer2 slide the task-list panel, and Timer3 and Timer4 slide Panel8. Each slide
    // advances one step every 36 ms.
    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer3 = new QTimer(this);
    Timer4 = new QTimer(this);
    for (QTimer* t : {Timer1, Timer2, Timer3, Timer4})
        t->setInterval(36);
    // A one-shot 360 ms timer; its handler, Timer5Timer, is connected below.
    Timer5 = new QTimer(this);
    Timer5->setInterval(360);
    Timer5->setSingleShot(true);
}

// Wires sliders, boxes, panel tabs, timers and the device pictures to their handlers. It reads the
// pointers createControls made, so it must run after it.
void TForm1::connectOptions() {
    // valueChanged fires for arrow keys, drags and setValue alike. ShowOptions blocks these
    // signals while it sets positions, then calls the handlers itself.
    connect(ScrollBar1, &QScrollBar::valueChanged, this, [this] { ScrollBar1Change(); });
    connect(ScrollBar2, &QScrollBar::valueChanged, this, [this] { ScrollBar2Change(); });
    connect(ScrollBar3, &QScrollBar::valueChanged, this, [this] { ScrollBar3Change(); });
    connect(ScrollBar4, &QScrollBar::valueChanged, this, [this] { ScrollBar4Change(); });
    connect(ScrollBar5, &QScrollBar::valueChanged, this, [this] { ScrollBar5Change(); });
    connect(ScrollBar6, &QScrollBar::valueChanged, this, [this] { ScrollBar6Change(); });
    connect(ScrollBar7, &QScrollBar::valueChanged, this, [this] { ScrollBar7Change(); });
    connect(ScrollBar8, &QScrollBar::valueChanged, this, [this] { ScrollBar8Change(); });
    connect(ScrollBar9, &QScrollBar::valueChanged, this, [this] { ScrollBar9Change(); });
    // clicked, not toggled: ticking a box from code never runs its handling.
    for (QCheckBox* box :
         {dxCheckbox1, dxCheckbox2, dxCheckbox3, dxCheckbox6, dxCheckbox7, dxCheckbox8, dxCheckbox9,
          dxCheckbox10, dxCheckbox12, sCheckBox1, sCheckBox2, sCheckBox3})
        connect(box, &QCheckBox::clicked, this, [this, box] { optionBoxClick(box); });
    connect(dxButton14, &QPushButton::clicked, this, [this] { dxButton14Click(); });
    // Label30 is a plain label with no clicked signal; the filter supplies the click.
    new ClickFilter(Label30, [this] { Label30Click(); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
    connect(Timer2, &QTimer::timeout, this, [this] { Timer2Timer(); });
    connect(Timer3, &QTimer::timeout, this, [this] { Timer3Timer(); });
    connect(Timer4, &QTimer::timeout, this, [this] { Timer4Timer(); });
    connect(Timer5, &QTimer::timeout, this, [this] { Timer5Timer(); });
    connect(dxButton15, &QPushButton::clicked, this, [this] { dxButton15Click(); });
    connect(dxButton17, &QPushButton::clicked, this, [this] { dxButton17Click(); });
    connect(dxButton19, &QPushButton::clicked, this, [this] { dxButton19Click(); });
    connect(dxButton20, &QPushButton::clicked, this, [this] { dxButton20Click(); });
    connect(dxButton23, &QPushButton::clicked, this, [this] { dxButton23Click(); });
    // The device area.
    connect(futureImage4, &QPushButton::clicked, this, [this] { futureImage4Click(); });
    connect(futureImage5, &QPushButton::clicked, this, [this] { futureImage4Click(); });
    connect(futureImage6, &QPushButton::clicked, this, [this] { futureImage4Click(); });
    connect(futureImage17, &QPushButton::clicked, this, [this] { futureImage17Click(); });
    connect(futureImage18, &QPushButton::clicked, this, [this] { futureImage18Click(); });
    connect(futureImage19, &QPushButton::clicked, this, [this] { futureImage19Click(); });
    connect(futureImage11, &QPushButton::clicked, this, [this] { futureImage11Click(); });
    // The device picture and the device choice button open the same handler.
    connect(DeviceChoice, &QPushButton::clicked, this, [this] { futureImage11Click(); });
}

// ---- sliders ----

void TForm1::ScrollBar1Change() {
    // While Tag is 1, the caption, estimate and hints are left as they are. Otherwise the caption
    // and size estimate follow the position, and both the slider and its caption get the bitrate
    // DebitVideo gives as a hint. MAJBar runs last and then replaces the slider's hint with status
    // panel 2's text.
    if (Tag == 1)
        return;
    const int pos = ScrollBar1->value();
    Label5->setText(QString::number(pos));
    MAJTaille();
    const QString kbps = QString::number(DebitVideo(pos)) + " kbps";
    SetHint(ScrollBar1, kbps);
    SetHint(Label4, kbps);
    MAJBar();
}

// The new value goes through OptionState::setAudioQuality, and the whole form is redrawn through
// ShowOptions. ShowOptions blocks ScrollBar4's signal while setting positions, so this handler is
// not re-entered.
void TForm1::ScrollBar4Change() {
    if (Tag == 1)
        return;
    OptionState options = OptionsShown();
    options.setAudioQuality(ScrollBar4->value());
    ShowOptions(options);
}

// When QualiteAudio gives no row for the position, the caption changes but both hints keep their
// previous text.
void TForm1::AfficherQualiteAudio() {
    if (Tag == 1)
        return;
    const int pos = ScrollBar4->value();
    Label13->setText(QString::number(pos));
    if (const auto row = QualiteAudio(pos)) {
        SetHint(ScrollBar4, row->hint);
        SetHint(Label12, row->hint);
    }
}

// No Tag check here. MAJBar has its own, so only the captions update while Tag is 1.
void TForm1::ScrollBar9Change() {
    const int pos = ScrollBar9->value();
    Label32->setText(UniteFrequence(pos));
    StaticText1->setText(TexteFrequence(pos));
    MAJBar();
}

void TForm1::ScrollBar8Change() {
    StaticText2->setText(QString::number(DebitAudio(ScrollBar8->value())));
    MAJTaille();
    MAJBar();
}

// The position is never read; any change, up or down, moves the text one step. This is why
// ShowOptions sets StaticText3 directly and never calls this handler.
void TForm1::ScrollBar3Change() {
    StaticText3->setText(CanalSuivant(StaticText3->text()));
    MAJBar();
}

void TForm1::ScrollBar2Change() {
    if (Tag == 1)
        return;
    Label9->setText(QString::number(ScrollBar2->value()));
}

void TForm1::ScrollBar7Change() {
    if (Tag == 1)
        return;
    Label25->setText(QString::number(ScrollBar7->value()));
}

// The caption moves left by 8 pixels for three digits. At 100 Label19 goes to x 0, and at 99 it
// goes back to x 8.
void TForm1::ScrollBar5Change() {
    if (Tag == 1)
        return;
    const int pos = ScrollBar5->value();
    Label18->setText(QString::number(pos));
    Label19->move(pos > 99 ? 0 : 8, Label19->y());
}

// TexteSaturation splits the position into a sign and a distance, shown in two labels so the sign
// keeps its place.
void TForm1::ScrollBar6Change() {
    if (Tag == 1)
        return;
    const Saturation s = TexteSaturation(ScrollBar6->value());
    Label29->setText(s.sign);
    Label21->setText(QString::number(s.distance));
}

// ---- option boxes ----

void TForm1::optionBoxClick(QCheckBox* box) {
    if (box == sCheckBox1)
        MAJTaille();
    MAJCheckboxes();
    SaveConfig();
    if (box == dxCheckbox2 || box == dxCheckbox3 || box == dxCheckbox6 || box == sCheckBox1)
        MAJBar();
}

// Snapshot of the form, slider ranges included. The rules can then change ranges as well as
// values, and ShowOptions writes the result back.
OptionState TForm1::OptionsShown() const {
    OptionState o;
    o.videoQuality = ScrollBar1->value();
    o.videoMin = ScrollBar1->minimum();
    o.videoMax = ScrollBar1->maximum();
    o.audioQuality = ScrollBar4->value();
    o.audioMin = ScrollBar4->minimum();
    o.audioMax = ScrollBar4->maximum();
    o.ratePosition = ScrollBar9->value();
    o.bitratePosition = ScrollBar8->value();
    o.channelsPosition = ScrollBar3->value();
    o.channels = StaticText3->text();
    o.brightness = ScrollBar2->value();
    o.saturation = ScrollBar6->value();
    o.contrast = ScrollBar7->value();
    o.volume = ScrollBar5->value();
    TaskSwitches& w = o.switches;
    w.videoCopy = sCheckBox1->isChecked();
    w.bFrames = dxCheckbox12->isChecked();
    w.twoPass = dxCheckbox1->isChecked();
    w.deinterlace = dxCheckbox8->isChecked();
    w.vhq = dxCheckbox9->isChecked();
    w.fixedFps = dxCheckbox2->isChecked();
    w.ivtc = dxCheckbox7->isChecked();
    w.xvid = dxCheckbox10->isChecked();
    w.audioCopy = dxCheckbox6->isChecked();
    w.noAudio = dxCheckbox3->isChecked();
    w.liveEffect = sCheckBox2->isChecked();
    w.normalize = sCheckBox3->isChecked();
    o.fixedFrameRate = Edit3->text();
    return o;
}

// Ticking from code runs no click handling, so no rules, save or bar update follow from here.
void TForm1::ShowSwitches(const TaskSwitches& w) {
    // setChecked runs no click handling.
    sCheckBox1->setChecked(w.videoCopy);
    dxCheckbox12->setChecked(w.bFrames);
    dxCheckbox1->setChecked(w.twoPass);
    dxCheckbox8->setChecked(w.deinterlace);
    dxCheckbox9->setChecked(w.vhq);
    dxCheckbox2->setChecked(w.fixedFps);
    dxCheckbox7->setChecked(w.ivtc);
    dxCheckbox10->setChecked(w.xvid);
    dxCheckbox6->setChecked(w.audioCopy);
    dxCheckbox3->setChecked(w.noAudio);
    sCheckBox2->setChecked(w.liveEffect);
    sCheckBox3->setChecked(w.normalize);
}

// Inverse of OptionsShown: writes an OptionState into the widgets, then refreshes every caption.
// Called after rule changes, so it must not trigger the rules again.
void TForm1::ShowOptions(const OptionState& o) {
    {
        // The positions come from the rules: no slider runs its own
        // handling while they are set.
        const QSignalBlocker b1(ScrollBar1), b2(ScrollBar2), b3(ScrollBar3), b4(ScrollBar4),
            b5(ScrollBar5), b6(ScrollBar6), b7(ScrollBar7), b8(ScrollBar8), b9(ScrollBar9);
        // The range is set before the value, because setValue clamps into the current range. For
        // example, with the range 0–20 still in place, a value of 25 meant for 0–30 would become
        // 20.
        ScrollBar1->setRange(o.videoMin, o.videoMax);
        ScrollBar1->setValue(o.videoQuality);
        ScrollBar4->setRange(o.audioMin, o.audioMax);
        ScrollBar4->setValue(o.audioQuality);
        ScrollBar9->setValue(o.ratePosition);
        ScrollBar8->setValue(o.bitratePosition);
        ScrollBar3->setValue(o.channelsPosition);
        ScrollBar2->setValue(o.brightness);
        ScrollBar6->setValue(o.saturation);
        ScrollBar7->setValue(o.contrast);
        ScrollBar5->setValue(o.volume);
    }
    StaticText3->setText(o.channels);
    ShowSwitches(o.switches);
    // Written only when different, so an unchanged frame-rate field keeps its text and cursor.
    if (Edit3->text() != o.fixedFrameRate)
        Edit3->setText(o.fixedFrameRate);
    // Captions, hints, the size estimate and the status bar follow every
    // position, moved or not.
    AfficherQualiteAudio();
    ScrollBar9Change();
    ScrollBar8Change();
    ScrollBar2Change();
    ScrollBar5Change();
    ScrollBar6Change();
    ScrollBar7Change();
    // Comes last because its MAJBar reads the rate, unit and bitrate captions that the calls above
    // have just rewritten.
    ScrollBar1Change();
}

// Applies the option rules to the shown state, writes it back, then enables or disables controls
// from the resulting switches. While Tag is 1 nothing changes.
void TForm1::MAJCheckboxes() {
    if (Tag == 1)
        return;
    OptionState options = OptionsShown();
    ApplyOptionRules(options, *this);
    ShowOptions(options);
    const TaskSwitches& boxes = options.switches;

    // Video copy disables the controls that only matter when the video is re-encoded.
    for (QWidget* w : {static_cast<QWidget*>(ScrollBar1), static_cast<QWidget*>(ScrollBar2),
                       static_cast<QWidget*>(ScrollBar6), static_cast<QWidget*>(ScrollBar7),
                       static_cast<QWidget*>(dxCheckbox1), static_cast<QWidget*>(dxCheckbox9),
                       static_cast<QWidget*>(dxCheckbox7), static_cast<QWidget*>(dxCheckbox8)})
        w->setEnabled(!boxes.videoCopy);
    if (boxes.videoCopy) {
        for (QWidget* w : {static_cast<QWidget*>(dxCheckbox10), static_cast<QWidget*>(dxCheckbox12),
                           static_cast<QWidget*>(dxCheckbox2), static_cast<QWidget*>(Edit3),
                           static_cast<QWidget*>(dxButton6), static_cast<QWidget*>(dxButton21)})
            w->setEnabled(false);
        // With video copy, the estimate is the input file's own size in whole megabytes. For
        // example, 734003200 bytes / 1024 / 1024 = 700. A missing file gives 0.
        const qint64 megabytes = QFileInfo(Edit1->text()).size() / 1024 / 1024;
        Label8->setText(TexteTaille(QString::number(megabytes), Langue));
    } else {
        // Without a template, only the device decides whether XviD and the frame rate can be
        // chosen.
        if (!templateApplied()) {
            const bool free = !DeviceForcesXvid(*this);
            dxCheckbox10->setEnabled(free);
            dxCheckbox2->setEnabled(free);
            Edit3->setEnabled(free);
        } else {
            // The template's locks, also after a video copy released them.
            OptionState scratch;
            const TemplateBoxes free = ApplyTemplateToOptions(scratch, *this);
            dxCheckbox10->setEnabled(free.xvidFree);
            dxCheckbox2->setEnabled(free.frameRateFree);
            Edit3->setEnabled(free.frameRateFree);
        }
        // Re-enables the controls a video copy disabled. B-Frames depends on the device; Subtitles
        // needs an input.
        dxCheckbox12->setEnabled(DeviceAllowsBFrames(*this));
        dxButton6->setEnabled(true);
        if (!Edit1->text().isEmpty())
            dxButton21->setEnabled(true);
    }

    // With audio copied or removed, the audio controls are disabled and Panel8 is forced to the
    // closed position described at createControls.
    if (boxes.audioCopy || boxes.noAudio) {
        for (QWidget* w : {static_cast<QWidget*>(ScrollBar4), static_cast<QWidget*>(ScrollBar5),
                           static_cast<QWidget*>(Label30), static_cast<QWidget*>(sCheckBox2),
                           static_cast<QWidget*>(sCheckBox3)})
            w->setEnabled(false);
        // An opening slide would bring the panel back: it stops here too.
        Timer3->stop();
        Timer4->stop();
        Panel8->move(-346, Panel8->y());
        Label30->setText(">");
        Label30->move(346, Label30->y());
        Label8->move(Label8->x(), 54);
    } else {
        // Audio quality stays disabled when the device fixes it.
        ScrollBar4->setEnabled(!DeviceAudioQuality(*this));
        for (QWidget* w : {static_cast<QWidget*>(ScrollBar5), static_cast<QWidget*>(Label30),
                           static_cast<QWidget*>(sCheckBox2), static_cast<QWidget*>(sCheckBox3)})
            w->setEnabled(true);
    }
    // No audio and audio copy disable each other, so both cannot be ticked by the user at once.
    dxCheckbox6->setEnabled(!boxes.noAudio);
    dxCheckbox3->setEnabled(!boxes.audioCopy);
    Edit3->setVisible(boxes.fixedFps);

    // Only hides; showing the pictures is left to AfficherIndicateurs and AfficherResolution.
    if (!OffreOrientation(*this))
        for (QPushButton* b : {futureImage4, futureImage5, futureImage6})
            b->hide();
    if (!OffreResolution(*this))
        for (QPushButton* b : {futureImage17, futureImage18, futureImage19})
            b->hide();
}

// Gathers the captions and values the status bar needs, lets PanneauxBarre choose the panel texts
// and widths, and lays out the ten panels. While Tag is 1 the bar is left as it was.
void TForm1::MAJBar() {
    if (Tag == 1)
        return;
    BarInputs in;
    in.dimensionsCaption = LangText("Lang_Dimensions", "Size : ");
    in.vidL = VidL;
    in.vidH = VidH;
    in.videoPosition = ScrollBar1->value();
    in.fixedFramerate = dxCheckbox2->isChecked();
    // The fixed frame rate is the text of the frame-rate field.
    in.framerate = Edit3->text().replace(',', '.');
    // Captions shared with the information window. The fallbacks cover the time before that window
    // exists.
    in.frequencyCaption = InfoCaption("Label11", "Frequency :");
    in.rate = StaticText1->text();
    in.rateUnit = Label32->text();
    in.channels = StaticText3->text();
    in.bitrate = StaticText2->text();
    in.bitrateUnit = Label33->text();
    in.compressorCaption = InfoCaption("Label10", "Codec :");
    in.videoCopy = sCheckBox1->isChecked();
    in.videoCopyCaption = sCheckBox1->text();
    in.audioCopy = dxCheckbox6->isChecked();
    in.audioCopyCaption = dxCheckbox6->text();
    in.noAudio = dxCheckbox3->isChecked();
    in.noAudioCaption = dxCheckbox3->text();
    const BarPanels bar = PanneauxBarre(in);
    // Panels side by side, as wide as given; a panel never cuts its text.
    int x = 2;
    for (int i = 0; i < 10; ++i) {
        const int width = bar.panel[i].width;
        // Text width plus 8 pixels, covering the 3+3 content margins. A panel given 60 pixels with
        // text 70 pixels wide gets 78; a width of 0 hides the panel whatever its text.
        const int needed = StatusPanel[i]->fontMetrics().horizontalAdvance(bar.panel[i].text) + 8;
        const int shown = width > 0 ? std::max(width, needed) : 0;
        StatusPanel[i]->setText(bar.panel[i].text);
        StatusPanel[i]->setGeometry(x, 2, shown, 18);
        // A passing message line keeps the bar to itself.
        StatusPanel[i]->setVisible(shown > 0 && StatusBar1->currentMessage().isEmpty());
        // Each panel starts where the previous one ended, so hidden panels take no room.
        x += shown;
    }
    // The video slider's hint repeats status panel 2's text.
    SetHint(ScrollBar1, StatusPanel[2]->text());
}

// ---- panels ----

void TForm1::dxButton14Click() {
    Panel10->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Panel10->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!dxButton14->toolTip().isEmpty())
        dxButton14->setProperty("hint", dxButton14->toolTip());
    dxButton14->setToolTip(QString());
    if (sPanel5->height() > 200)
        Timer1->start();
    else
        Timer2->start();
}

// Shrinks the panel by 16 pixels every 36 ms. From 401 it reaches 33 after 23 steps; the next tick
// stops the timer and sets 0.
void TForm1::Timer1Timer() {
    if (sPanel5->height() >= 37) {
        sPanel5->resize(sPanel5->width(), sPanel5->height() - 16);
        return;
    }
    dxButton14->setToolTip(dxButton14->property("hint").toString());
    for (QPushButton* b : {dxButton7, dxButton8, dxButton9, dxButton10})
        b->hide();
    // With the panel closed, the device caption and picture become visible again.
    Label27->show();
    futureImage11->show();
    // withPanel false counts as collapsed, so the chosen orientation and screen pictures come
    // back.
    AfficherIndicateurs(false, false);
    Timer1->stop();
    sPanel5->resize(sPanel5->width(), 0);
}

// Grows the panel by 24 pixels per tick. From 0 it reaches 360 after 15 steps, and the next tick
// snaps it to 401. Each step stops Timer1, so a close in progress cannot fight an opening.
void TForm1::Timer2Timer() {
    Timer1->stop();
    if (sPanel5->height() < 360) {
        for (QPushButton* b : {dxButton7, dxButton8, dxButton9, dxButton10})
            b->show();
        // The growing panel covers the device pictures, so they are hidden at every step.
        for (QPushButton* b : {futureImage4, futureImage5, futureImage6, futureImage17,
                               futureImage18, futureImage19})
            b->hide();
        sPanel5->resize(sPanel5->width(), sPanel5->height() + 24);
    } else {
        Timer2->stop();
        for (QPushButton* b : {dxButton7, dxButton8, dxButton9, dxButton10})
            b->show();
        // The full 401 height is set exactly, since the 24-pixel steps never land on it.
        sPanel5->resize(sPanel5->width(), 401);
        Panel10->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        Panel10->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        dxButton14->setToolTip(dxButton14->property("hint").toString());
    }
    // Called on every tick, including the last.
    ChangerListBox4();
}

// The tab's text tells the state: ">" means Panel8 is closed, so the click opens it.
void TForm1::Label30Click() {
    if (Label30->text() == ">")
        Timer3->start();
    else
        Timer4->start();
}

// Opens Panel8 in 36-pixel steps after stopping a closing slide. From -346, eight steps reach -58
// and a ninth -22. That is no longer below -36, so the next tick snaps the panel to 0, flips the
// tab to "<" and lifts Label8 to y 40.
void TForm1::Timer3Timer() {
    Timer4->stop();
    if (Panel8->x() < -36) {
        Panel8->move(Panel8->x() + 36, Panel8->y());
        return;
    }
    Timer3->stop();
    Panel8->move(0, Panel8->y());
    Label30->setText("<");
    Label30->move(0, Label30->y());
    Label8->move(Label8->x(), 40);
}

// Closes Panel8 in 36-pixel steps after stopping an opening slide. From 0, nine steps reach -324,
// which is not above -310, so the next tick snaps the panel back to -346 and restores the tab and
// Label8.
void TForm1::Timer4Timer() {
    Timer3->stop();
    if (Panel8->x() > -310) {
        Panel8->move(Panel8->x() - 36, Panel8->y());
        return;
    }
    Timer4->stop();
    Panel8->move(-346, Panel8->y());
    Label30->setText(">");
    Label30->move(346, Label30->y());
    Label8->move(Label8->x(), 54);
}

// ---- device indicators ----

void TForm1::AfficherResolution(int choice) {
    const ResolutionTexts texts = TextesResolution(choice, getShortDevice());
    Label15->setText(texts.label);
    Label36->setText(texts.hint);
    futureImage17->setVisible(choice == 0);
    futureImage18->setVisible(choice == 1);
    futureImage19->setVisible(choice == 2);
}

// Hides every indicator, then shows the captions the device offers and at most one orientation
// picture and one screen picture. Pictures appear only when collapsed, meaning withPanel is false
// or the task list is under 24 pixels high. texts decides whether the resolution captions are
// recomputed.
void TForm1::AfficherIndicateurs(bool withPanel, bool texts) {
    for (QWidget* w : {static_cast<QWidget*>(futureImage4), static_cast<QWidget*>(futureImage5),
                       static_cast<QWidget*>(futureImage6), static_cast<QWidget*>(futureImage17),
                       static_cast<QWidget*>(futureImage18), static_cast<QWidget*>(futureImage19),
                       static_cast<QWidget*>(Label28), static_cast<QWidget*>(Label15),
                       static_cast<QWidget*>(Label36)})
        w->hide();
    const bool collapsed = !withPanel || sPanel5->height() < 24;
    if (OffreOrientation(*this)) {
        Label28->show();
        QPushButton* picture = futureImage5;
        // Any orientation other than "Gauche" or "Droite" is rewritten to "Normal", so the member
        // always names a shown picture.
        if (Orientation == "Gauche")
            picture = futureImage4;
        else if (Orientation == "Droite")
            picture = futureImage6;
        else
            Orientation = "Normal";
        picture->setVisible(collapsed);
    }
    if (OffreResolution(*this)) {
        Label15->show();
        Label36->show();
        // Values other than 1 and 2 become 0, which keeps the pictures[ArchosScreen] lookup below
        // within 0–2.
        if (ArchosScreen != 1 && ArchosScreen != 2)
            ArchosScreen = 0;
        if (texts) {
            const ResolutionTexts t = TextesResolution(ArchosScreen, getShortDevice());
            Label15->setText(t.label);
            Label36->setText(t.hint);
        }
        QPushButton* pictures[3] = {futureImage17, futureImage18, futureImage19};
        pictures[ArchosScreen]->setVisible(collapsed);
    }
}

// ---- settings ----

void TForm1::SaveConfig() {
    const OptionState o = OptionsShown();
    ConfigValues v;
    v.Device = Device;
    v.Orientation = Orientation;
    v.ArchosScreen = ArchosScreen;
    v.Brightness = o.brightness;
    v.Volume = o.volume;
    v.Colors = o.saturation;
    v.QualVid = o.videoQuality;
    v.QualAud = o.audioQuality;
    v.twoPass = o.switches.twoPass;
    v.noaudio = o.switches.noAudio;
    v.audiodirectstreamcopy = o.switches.audioCopy;
    v.ivtc = o.switches.ivtc;
    v.deinterlace = o.switches.deinterlace;
    v.vhq = o.switches.vhq;
    v.xvid = o.switches.xvid;
    EcrireConfig(v);
}

// Switches first go back to FreshSwitches. Device templates are reapplied only when a device
// choice was restored and the chooser window exists. MAJCheckboxes then applies the rules to the
// result.
void TForm1::RestoreConfig() {
    ShowSwitches(FreshSwitches());
    if (RestoreDeviceChoice(*this))
        if (TForm11* chooser = Form11())
            chooser->ReappliquerTemplates(Device);
    AfficherIndicateurs(true, true);
    MAJCheckboxes();
}

// A file VerifierFichierReglages refuses is reported and nothing changes. Otherwise the device is
// taken, saved and restored first. The file's own values are applied after RestoreConfig and
// MAJDevice, so those steps do not overwrite them.
void TForm1::ReadConfig(const QString& fileName) {
    if (const QString refused = VerifierFichierReglages(fileName); !refused.isEmpty()) {
        QMessageBox::warning(this, "Movarin", refused);
        return;
    }
    const SettingsFile s = LireFichierReglages(fileName);
    Device = s.Device;
    SaveConfig();
    RestoreConfig();
    MAJDevice();
    // The file's orientation and screen reach the settings key only with
    // the next save.
    OptionState options = OptionsShown();
    ApplySettingsValues(options, *this, s);
    ShowOptions(options);

    // An orientation none of the three names leaves the pictures as AfficherIndicateurs set them.
    QPushButton* orientation = nullptr;
    if (Orientation == "Gauche")
        orientation = futureImage4;
    else if (Orientation == "Normal")
        orientation = futureImage5;
    else if (Orientation == "Droite")
        orientation = futureImage6;
    if (orientation)
        for (QPushButton* b : {futureImage4, futureImage5, futureImage6})
            b->setVisible(b == orientation);
    // A screen value outside 0–2 leaves the resolution texts and pictures untouched.
    if (ArchosScreen >= 0 && ArchosScreen <= 2)
        AfficherResolution(ArchosScreen);
    MAJCheckboxes();
}

// The chosen name goes through NomFichierReglages before writing. A failed write shows the file
// name and the error text; success shows nothing.
void TForm1::dxButton20Click() {
    QFileDialog dialog(this, "Save Movarin settings");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    PrepareFileDialog(dialog, DialogKind::Settings, "Settings Movarin|*.mvrx");
    dialog.setDefaultSuffix("mvrx");
    dialog.selectFile("Settings_Movarin.mvrx");
    const QStringList chosen = ExecFileDialog(dialog, DialogKind::Settings);
    if (chosen.isEmpty())
        return;
    const QString fileName = NomFichierReglages(chosen.first());
    const SettingsFile s = SettingsFromOptions(OptionsShown(), *this);
    QString error;
    if (!EcrireFichierReglages(fileName, s, &error))
        QMessageBox::warning(this, "Movarin",
                             LangText("Lang_SettingsNotSaved", "The settings could not be saved:") +
                                 "\n" + fileName + "\n" + error);
}

// Cancelling gives an empty name from value(0), and nothing happens. An unreadable file is
// reported here, before ReadConfig applies its own checks.
void TForm1::dxButton19Click() {
    QFileDialog dialog(this, " Open settings");
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(dialog, DialogKind::Settings, "Movarin settings|*.mvrx");
    const QString fileName = ExecFileDialog(dialog, DialogKind::Settings).value(0);
    if (fileName.isEmpty())
        return;
    if (!QFileInfo(fileName).isReadable()) {
        QMessageBox::warning(this, "Movarin",
                             LangText("Lang_SettingsNotRead", "The settings file cannot be read:") +
                                 "\n" + fileName);
        return;
    }
    ReadConfig(fileName);
}

// ---- plain buttons ----

void TForm1::dxButton15Click() {
    // Help window, shown over the main one.
    ShowOverMainWindow(Form6());
}

void TForm1::dxButton17Click() {
    // Information window; the button starts disabled in createControls.
    ShowOverMainWindow(Form7());
}

void TForm1::dxButton23Click() {
    // Opens the donation address for the current language in the default browser.
    QDesktopServices::openUrl(QUrl(AdresseDonation(Langue)));
}
