// The main window's controls: creation and layout, the option sliders and
// boxes, the status bar, the two sliding panels and the settings store.
#include "app/analysis/inputinfowindow.h"
#include "app/devices/devicechooser.h"
#include "app/devices/imagebutton.h"
#include "app/frame/filedialogs.h"
#include "app/frame/mainhold.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/helpwindow.h"
#include "app/lang/language.h"
#include "app/options/clickfilter.h"
#include "app/options/optionrules.h"

#include <QApplication>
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

// Selectors match object names, so renaming a widget's object name in createControls drops its
// look. The heading property comes from MakeHeading, and the rtl property from updateStatusBar,
// which repolishes the label so this sheet sees the change.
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
QStatusBar QLabel[rtl="true"] { border-right: none; border-left: 1px solid #b8c4d2; }
)";

// Every Make helper sets an object name and an absolute geometry in the parent's coordinates. The
// window uses no layouts, so every position below is in pixels inside its parent.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                  int h = 18) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(x, y, w, h);
    return label;
}

// Headings are 20 pixels tall and carry the dynamic property that the style sheet turns bold.
QLabel* MakeHeading(QWidget* parent, const char* name, const QString& text, int x, int y, int w) {
    QLabel* label = MakeLabel(parent, name, text, x, y, w, 20);
    label->setProperty("heading", true);
    return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                        int h = 30) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, w, h);
    return button;
}

QCheckBox* MakeBox(QWidget* parent, const char* name, const QString& text, const QString& hint,
                   int x, int y, int w) {
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setToolTip(hint);
    box->setGeometry(x, y, w, 22);
    return box;
}

// Sliders are horizontal scroll bars. pageStep is how far a click in the trough moves the slider:
// 1 by default, 5 for the picture and sound sliders.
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

// A vertical scroll bar 22 pixels tall serves as an up/down spinner next to a value label, one
// position per arrow click.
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
    if (InputInfoWindow* info = inputInfoWindow())
        if (auto* label = info->findChild<QLabel*>(name))
            return label->text();
    return fallback;
}

void SetHint(QWidget* widget, const QString& hint) {
    widget->setToolTip(hint);
}

} // namespace

// Builds every widget at a fixed pixel spot in a fixed 816x560 window and creates the slide and
// prompt timers. connectOptions uses the pointers stored here, so it must run afterwards.
void MainWindow::createControls() {
    setWindowTitle("Movarin");
    setFixedSize(816, 560);
    setStyleSheet(kStyle);

    // Input and output.
    inputOutputPanel = new QFrame(this);
    inputOutputPanel->setObjectName("sPanel1");
    inputOutputPanel->setGeometry(4, 4, 388, 124);
    inputCaption = MakeHeading(inputOutputPanel, "Label1", "Input video :", 10, 6, 280);
    inputsEdit = new QLineEdit(inputOutputPanel);
    inputsEdit->setObjectName("Edit4");
    inputsEdit->setReadOnly(true);
    inputsEdit->setGeometry(10, 26, 272, 26);
    browseInputButton = MakeButton(inputOutputPanel, "Button1", "Browse...", 288, 25, 90, 28);
    outputCaption = MakeHeading(inputOutputPanel, "Label2", "Output file :", 10, 56, 280);
    outputNamesEdit = new QLineEdit(inputOutputPanel);
    outputNamesEdit->setObjectName("Edit5");
    outputNamesEdit->setReadOnly(true);
    outputNamesEdit->setGeometry(10, 76, 272, 26);
    browseOutputButton = MakeButton(inputOutputPanel, "dxButton2", "Browse...", 288, 75, 90, 28);
    outputSizeLabel = MakeLabel(inputOutputPanel, "Label7", "Video size : 320x240", 10, 104, 180);
    durationLabel = MakeLabel(inputOutputPanel, "Label14", "Duration : 00:00:00", 196, 104, 182);
    durationLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Quality: the two quality sliders, the size estimate and the advanced
    // audio panel that slides in from the left of the same box.
    qualityPanel = new QFrame(this);
    qualityPanel->setObjectName("sPanel2");
    qualityPanel->setGeometry(4, 132, 388, 124);
    auto* quality = new QWidget(qualityPanel);
    quality->setObjectName("QualityBox");
    quality->setGeometry(4, 4, 380, 116);
    videoQualityCaption = MakeLabel(quality, "Label4", "Video quality :", 8, 1, 96);
    // Video quality runs 0 to 20 and starts at 12. ShowOptions may later give it another range
    // taken from the rules.
    videoQualitySlider = MakeSlider(quality, "ScrollBar1", 0, 20, 12, 106, 2, 220);
    videoQualityValue = MakeLabel(quality, "Label5", "12", 334, 1, 40);
    audioQualityCaption = MakeLabel(quality, "Label12", "Audio quality :", 8, 21, 96);
    // Audio quality runs 1 to 6 and starts at 1.
    audioQualitySlider = MakeSlider(quality, "ScrollBar4", 1, 6, 1, 106, 22, 220);
    audioQualityValue = MakeLabel(quality, "Label13", "1", 334, 21, 40);
    sizeEstimateLabel = MakeLabel(quality, "Label8", QString(), 20, 54, 350);

    audioPanel = new QFrame(quality);
    audioPanel->setObjectName("Panel8");
    // The panel is parked at x -346, so only its rightmost 11 pixels show inside the quality box:
    // the strip where audioPanelLink sits at x 346 (-346 + 346 = 0). The slide steps move it to 0
    // and back.
    audioPanel->setGeometry(-346, 63, 357, 52);
    // The captions take what the numbers do not need: translations are long.
    brightnessCaption = MakeLabel(audioPanel, "Label16", "Sample rate :", 16, 5, 130);
    sampleRateValue = MakeLabel(audioPanel, "StaticText1", "22050", 146, 5, 32);
    sampleRateValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sampleRateUnit = MakeLabel(audioPanel, "Label32", "Hz", 180, 5, 24);
    // Sample rate positions run 0 to 7 and start at 5. SampleRateText and SampleRateUnit turn a
    // position into the shown number and unit.
    sampleRateSpinner = MakeSpinner(audioPanel, "ScrollBar9", 0, 7, 5, 204, 3);
    toolsHeading = MakeLabel(audioPanel, "Label22", "Audio bitrate :", 16, 29, 130);
    audioBitrateValue = MakeLabel(audioPanel, "StaticText2", "24", 146, 29, 32);
    audioBitrateValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bitrateUnit = MakeLabel(audioPanel, "Label33", "kbps", 180, 29, 24);
    audioBitrateSpinner = MakeSpinner(audioPanel, "ScrollBar8", 0, 60, 58, 204, 27);
    channelsValue = MakeLabel(audioPanel, "StaticText3", "Mono", 240, 17, 56);
    channelsValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Only movement matters here. Each valueChanged steps the shown text with NextChannels,
    // whichever way the spinner went, so the wide range just leaves room to keep clicking from 100
    // in either direction.
    channelsSpinner = MakeSpinner(audioPanel, "ScrollBar3", 0, 10000, 100, 300, 15);
    // The arrow label spans the panel's full 52-pixel height, so the whole right edge is the click
    // target.
    audioPanelLink = MakeLabel(audioPanel, "Label30", ">", 346, 0, 11, 52);
    audioPanelLink->setAlignment(Qt::AlignCenter);

    // Picture and sound.
    pictureSoundPanel = new QFrame(this);
    pictureSoundPanel->setObjectName("sPanel3");
    pictureSoundPanel->setGeometry(4, 260, 388, 116);
    // Caption-less, in the window's top right corner: a double click there
    // exports the sources.
    cornerLabel = MakeLabel(this, "Label6", QString(), 800, 0, 16, 16);
    qualityHeading = MakeLabel(pictureSoundPanel, "Label3", "Brightness :", 12, 9, 92);
    // Brightness runs 0 to 80 and starts at 6. Saturation and contrast below follow the same
    // pattern with their own ranges.
    brightnessSlider = MakeSlider(pictureSoundPanel, "ScrollBar2", 0, 80, 6, 110, 10, 220, 5);
    brightnessValue = MakeLabel(pictureSoundPanel, "Label9", "6", 338, 9, 40);
    saturationCaption = MakeLabel(pictureSoundPanel, "Label10", "Saturation :", 12, 35, 92);
    // The saturation position is not shown as is: SaturationText splits it into a sign label and a
    // distance label.
    saturationSlider = MakeSlider(pictureSoundPanel, "ScrollBar6", 0, 72, 36, 110, 36, 220, 5);
    saturationSign = MakeLabel(pictureSoundPanel, "Label29", "+", 338, 35, 10);
    saturationValue = MakeLabel(pictureSoundPanel, "Label21", "0", 348, 35, 30);
    contrastCaption = MakeLabel(pictureSoundPanel, "Label24", "Contrast :", 12, 61, 92);
    contrastSlider = MakeSlider(pictureSoundPanel, "ScrollBar7", 0, 60, 0, 110, 62, 220, 5);
    contrastValue = MakeLabel(pictureSoundPanel, "Label25", "0", 338, 61, 40);
    // The volume caption moves 8 pixels left to make room for a third digit.
    auto* volume = new QWidget(pictureSoundPanel);
    volume->setObjectName("VolumeBox");
    volume->setGeometry(4, 85, 104, 22);
    volumeCaption = MakeLabel(volume, "Label19", "Volume :", 8, 2, 92);
    // The slider sits in the panel, not in VolumeBox, so moving the caption inside VolumeBox never
    // shifts the slider.
    volumeSlider = MakeSlider(pictureSoundPanel, "ScrollBar5", 0, 360, 0, 110, 88, 220, 5);
    volumeValue = MakeLabel(pictureSoundPanel, "Label18", "0", 338, 87, 40);

    // Tools.
    toolsPanel = new QFrame(this);
    toolsPanel->setObjectName("sPanel4");
    toolsPanel->setGeometry(4, 380, 388, 104);
    previewButton = MakeButton(toolsPanel, "dxButton16", "Preview", 10, 14, 88, 32);
    resizeButton = MakeButton(toolsPanel, "dxButton6", "Resize", 102, 14, 88, 32);
    cutButton = MakeButton(toolsPanel, "dxButton11", "Cut", 194, 14, 88, 32);
    subtitlesButton = MakeButton(toolsPanel, "dxButton21", "Subtitles", 286, 14, 92, 32);
    inputInfoButton = MakeButton(toolsPanel, "dxButton17", "Information", 10, 58, 88, 32);
    playOutputButton = MakeButton(toolsPanel, "dxButton13", "Play", 102, 58, 88, 32);
    resyncButton = MakeButton(toolsPanel, "dxButton12", "Resync", 194, 58, 88, 32);
    helpButton = MakeButton(toolsPanel, "dxButton15", "Help", 286, 58, 92, 32);
    // Information and Subtitles start disabled. updateOptionBoxes enables Subtitles once Session
    // has an input and the video is not copied.
    inputInfoButton->setEnabled(false);
    subtitlesButton->setEnabled(false);

    // Device and advanced options, covered by the task-list panel while it
    // is open.
    deviceBar = new QFrame(this);
    deviceBar->setObjectName("Shape6");
    deviceBar->setGeometry(396, 4, 416, 401);
    deviceCaption = MakeLabel(deviceBar, "Label27", QString(), 10, 4, 398, 34);
    deviceCaption->setWordWrap(true);
    devicePictureButton = MakeImage(deviceBar, "futureImage11", "Device", 10, 40, 104, 104);
    orientationCaption = MakeLabel(deviceBar, "Label28", "Orientation : ", 126, 40, 82);
    rotateLeftButton = MakeImage(deviceBar, "futureImage4", "Left", 126, 60, 64, 64);
    // The three orientation buttons share one spot, as do the three resolution buttons.
    // showIndicators, showResolution and loadSettingsFile each leave at most one of a group
    // visible.
    noRotationButton = MakeImage(deviceBar, "futureImage5", "Normal", 126, 60, 64, 64);
    rotateRightButton = MakeImage(deviceBar, "futureImage6", "Right", 126, 60, 64, 64);
    resolutionLabel = MakeLabel(deviceBar, "Label15", QString(), 212, 40, 198);
    resolutionButton0 = MakeImage(deviceBar, "futureImage17", "Medium", 212, 60, 64, 64);
    resolutionButton1 = MakeImage(deviceBar, "futureImage18", "TV", 212, 60, 64, 64);
    resolutionButton2 = MakeImage(deviceBar, "futureImage19", "Projector", 212, 60, 64, 64);
    resolutionHint = MakeLabel(deviceBar, "Label36", QString(), 282, 60, 128, 70);
    resolutionHint->setWordWrap(true);
    resolutionHint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont small = resolutionHint->font();
    // The hint uses 90% of the label font so the longer explanations fit its 128x70 box.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    resolutionHint->setFont(small);
    // All of these start hidden. showIndicators reveals the ones the chosen device offers.
    for (QWidget* w :
         {static_cast<QWidget*>(orientationCaption), static_cast<QWidget*>(rotateLeftButton),
          static_cast<QWidget*>(noRotationButton), static_cast<QWidget*>(rotateRightButton),
          static_cast<QWidget*>(resolutionLabel), static_cast<QWidget*>(resolutionButton0),
          static_cast<QWidget*>(resolutionButton1), static_cast<QWidget*>(resolutionButton2),
          static_cast<QWidget*>(resolutionHint)})
        w->hide();
    // The caption of the help window's link; the help window shows it.
    deviceLink = MakeLabel(deviceBar, "LabelURL4", QString(), 126, 128, 284);
    deviceLink->hide();

    // A 2-pixel label drawn as a horizontal line separates the device area from the option boxes.
    advancedHeading = MakeLabel(deviceBar, "Label11", QString(), 10, 150, 396, 2);
    advancedHeading->setFrameShape(QFrame::HLine);
    advancedHeading->setStyleSheet("color: #c5d0dd;");
    // Two columns of six boxes, 27 pixels apart. The sixth row sits at 164 + 5 × 27 = 299, the
    // same row as the frame-rate field.
    const int col1 = 16, col2 = 210, row0 = 164, step = 27;
    twoPassBox = MakeBox(deviceBar, "dxCheckbox1", "2-pass encoding", "Encode the video twice",
                         col1, row0, 190);
    vhqBox =
        MakeBox(deviceBar, "dxCheckbox9", "VHQ", "Very High Quality - ", col1, row0 + step, 190);
    bFramesBox =
        MakeBox(deviceBar, "dxCheckbox12", "B-Frames",
                "Adds Bidirectionnal Frames into the video created.", col1, row0 + 2 * step, 190);
    xvidBox = MakeBox(deviceBar, "dxCheckbox10", "XviD",
                      "Use the XviD codec as the video compressor", col1, row0 + 3 * step, 190);
    deinterlaceBox = MakeBox(deviceBar, "dxCheckbox8", "De-interlace", "De-interlace output", col1,
                             row0 + 4 * step, 190);
    ivtcBox =
        MakeBox(deviceBar, "dxCheckbox7", "IVTC",
                "Useful for fixing syncing issues with NTSC movies", col1, row0 + 5 * step, 190);
    noAudioBox = MakeBox(deviceBar, "dxCheckbox3", "No audio",
                         "Create a video file with no audio stream", col2, row0, 192);
    audioCopyBox = MakeBox(deviceBar, "dxCheckbox6", "Direct audio stream copy",
                           "No audio re-compression", col2, row0 + step, 192);
    // Object names as the language files spell them.
    normaliseBox = MakeBox(deviceBar, "sCheckbox3", "Audio normalization",
                           "Dynamically raises the volume when it is low and lowers it when it "
                           "is high",
                           col2, row0 + 2 * step, 192);
    liveEffectBox = MakeBox(deviceBar, "sCheckbox2", "\"Live\" effect",
                            "Gives the audio track a \"live\" effect by increasing the differences "
                            "between the right and left audio channels",
                            col2, row0 + 3 * step, 192);
    videoCopyBox = MakeBox(deviceBar, "sCheckbox1", "Direct video stream copy",
                           "The video stream is not reencoded", col2, row0 + 4 * step, 192);
    fixedRateBox =
        MakeBox(deviceBar, "dxCheckbox2", "Framerate (fps) :", "Force the output framerate", col2,
                row0 + 5 * step, 124);
    // The field is shown only while fixedFrameRateOn is set. updateOptionBoxes sets that flag from
    // the frame-rate box.
    frameRateEdit = new QLineEdit("25.000", deviceBar);
    frameRateEdit->setObjectName("Edit3");
    // At the right edge: the box's caption takes the rest of the row.
    frameRateEdit->setGeometry(368, row0 + 5 * step, 42, 22);
    frameRateEdit->setVisible(fixedFrameRateOn);
    normaliseBox->setChecked(true);
    loadSettingsButton = MakeButton(deviceBar, "dxButton19", "Load settings", col1, 350, 186, 32);
    saveSettingsButton = MakeButton(deviceBar, "dxButton20", "Save settings", col2, 350, 186, 32);
    loadSettingsButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    saveSettingsButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));

    // The task-list panel, open at start.
    taskListPanel = new QFrame(this);
    taskListPanel->setObjectName("sPanel5");
    // Same spot as deviceBar but 4 pixels wider, and created later, so it stacks above and hides
    // the device area while it is 401 tall. The slide steps shrink it to 0 to uncover that area.
    taskListPanel->setGeometry(396, 4, 420, 401);
    taskListHeading = MakeHeading(taskListPanel, "Label17", "Task list", 10, 8, 300);
    openListButton = MakeButton(taskListPanel, "dxButton7", "Open", 8, 38, 96, 34);
    saveListButton = MakeButton(taskListPanel, "dxButton10", "Save", 108, 38, 96, 34);
    deleteTaskButton = MakeButton(taskListPanel, "dxButton8", "Delete", 208, 38, 96, 34);
    clearListButton = MakeButton(taskListPanel, "dxButton9", "Clear", 308, 38, 96, 34);
    openListButton->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    saveListButton->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    deleteTaskButton->setIcon(style()->standardIcon(QStyle::SP_DialogDiscardButton));
    clearListButton->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    for (QPushButton* b : {openListButton, saveListButton, deleteTaskButton, clearListButton})
        b->setIconSize(QSize(20, 20));
    taskListScroll = new QScrollArea(taskListPanel);
    taskListScroll->setObjectName("Panel10");
    taskListScroll->setGeometry(6, 80, 404, 310);
    // Not widget-resizable: the list keeps 400x310 and the area scrolls it. Its scroll bars are
    // switched off during slides and back to as-needed once the panel is fully open.
    taskListScroll->setWidgetResizable(false);
    taskList = new QListView;
    taskList->setObjectName("ListBox4");
    taskList->setFrameShape(QFrame::NoFrame);
    taskList->setGeometry(0, 0, 400, 310);
    taskListScroll->setWidget(taskList);

    DeviceChoice = MakeButton(this, "DeviceChoice", QString(), 400, 452, 408, 34);
    DeviceChoice->setIconSize(QSize(28, 28));
    advancedButton = MakeButton(this, "dxButton14", "Advanced options", 400, 414, 200, 32);
    advancedButton->setToolTip("Show the advanced options or the task list");
    donateButton = MakeButton(this, "dxButton23", "Make a donation", 608, 414, 200, 32);
    donateButton->setToolTip(
        "If you want to support the author of Movarin, please make a donation");

    // Task buttons.
    taskButtonsBar = new QFrame(this);
    taskButtonsBar->setObjectName("Shape5");
    taskButtonsBar->setGeometry(4, 490, 808, 46);
    addButton = MakeButton(taskButtonsBar, "dxButton3", "Add to the list", 8, 7, 170, 32);
    encodeNowButton = MakeButton(taskButtonsBar, "dxButton1", "Encode Now", 186, 7, 170, 32);
    encodeAllButton = MakeButton(taskButtonsBar, "dxButton4", "Encode all", 364, 7, 170, 32);
    exitButton = MakeButton(taskButtonsBar, "dxButton5", "Exit", 690, 7, 110, 32);
    addButton->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    encodeNowButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    encodeAllButton->setIcon(style()->standardIcon(QStyle::SP_MediaSeekForward));
    exitButton->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));

    statusBar = new QStatusBar(this);
    statusBar->setObjectName("StatusBar1");
    statusBar->setSizeGripEnabled(false);
    statusBar->setGeometry(0, 538, 816, 22);
    // The panel widths are fixed: a smaller font keeps their texts whole.
    QFont statusFont = statusBar->font();
    statusFont.setPointSizeF(statusFont.pointSizeF() * 0.82);
    statusBar->setFont(statusFont);
    // Ten zero-width label panels are placed by hand as children, not added to the status bar's
    // own layout. updateStatusBar gives them text, width, order and visibility.
    for (int i = 0; i < 10; ++i) {
        statusPanels[i] = new QLabel(statusBar);
        statusPanels[i]->setObjectName(QString("StatusPanel%1").arg(i));
        statusPanels[i]->setContentsMargins(3, 0, 3, 0);
        statusPanels[i]->setGeometry(0, 2, 0, 18);
    }

    taskPanelCloseTimer = new QTimer(this);
    taskPanelOpenTimer = new QTimer(this);
    audioPanelOpenTimer = new QTimer(this);
    audioPanelCloseTimer = new QTimer(this);
    // Each slide timer ticks every 36 ms. Its step function moves a panel one notch per tick and
    // stops both slide timers of that panel when the end is reached.
    for (QTimer* t :
         {taskPanelCloseTimer, taskPanelOpenTimer, audioPanelOpenTimer, audioPanelCloseTimer})
        t->setInterval(36);
    // Single-shot: each start gives one promptForDevice call 360 ms later. A restart before it
    // fires pushes that call back.
    devicePromptTimer = new QTimer(this);
    devicePromptTimer->setInterval(360);
    devicePromptTimer->setSingleShot(true);
}

// Uses the widgets made by createControls. Every connection has this window as its context, so the
// connections end with the window.
void MainWindow::connectOptions() {
    connect(videoQualitySlider, &QScrollBar::valueChanged, this, [this] { videoQualityChanged(); });
    connect(brightnessSlider, &QScrollBar::valueChanged, this, [this] { brightnessChanged(); });
    connect(channelsSpinner, &QScrollBar::valueChanged, this, [this] { channelsChanged(); });
    connect(audioQualitySlider, &QScrollBar::valueChanged, this, [this] { audioQualityChanged(); });
    connect(volumeSlider, &QScrollBar::valueChanged, this, [this] { volumeChanged(); });
    connect(saturationSlider, &QScrollBar::valueChanged, this, [this] { saturationChanged(); });
    connect(contrastSlider, &QScrollBar::valueChanged, this, [this] { contrastChanged(); });
    connect(audioBitrateSpinner, &QScrollBar::valueChanged, this,
            [this] { audioBitrateChanged(); });
    connect(sampleRateSpinner, &QScrollBar::valueChanged, this, [this] { sampleRateChanged(); });
    // clicked, not toggled: ticking a box from code never runs its handling.
    for (QCheckBox* box :
         {twoPassBox, fixedRateBox, noAudioBox, audioCopyBox, ivtcBox, deinterlaceBox, vhqBox,
          xvidBox, bFramesBox, videoCopyBox, liveEffectBox, normaliseBox})
        connect(box, &QCheckBox::clicked, this, [this, box] { optionBoxClick(box); });
    connect(advancedButton, &QPushButton::clicked, this, [this] { toggleTaskListPanel(); });
    // The arrow is a plain label with no click signal, so a ClickFilter on it runs
    // toggleAudioPanel.
    new ClickFilter(audioPanelLink, [this] { toggleAudioPanel(); });
    connect(taskPanelCloseTimer, &QTimer::timeout, this, [this] { closeTaskPanelStep(); });
    connect(taskPanelOpenTimer, &QTimer::timeout, this, [this] { openTaskPanelStep(); });
    connect(audioPanelOpenTimer, &QTimer::timeout, this, [this] { openAudioPanelStep(); });
    connect(audioPanelCloseTimer, &QTimer::timeout, this, [this] { closeAudioPanelStep(); });
    connect(devicePromptTimer, &QTimer::timeout, this, [this] { promptForDevice(); });
    connect(helpButton, &QPushButton::clicked, this, [this] { showHelp(); });
    connect(inputInfoButton, &QPushButton::clicked, this, [this] { showInputInfo(); });
    connect(loadSettingsButton, &QPushButton::clicked, this, [this] { loadSettingsAs(); });
    connect(saveSettingsButton, &QPushButton::clicked, this, [this] { saveSettingsAs(); });
    connect(donateButton, &QPushButton::clicked, this, [this] { openDonation(); });
    // The device area.
    connect(rotateLeftButton, &QPushButton::clicked, this, [this] { nextOrientation(); });
    connect(noRotationButton, &QPushButton::clicked, this, [this] { nextOrientation(); });
    connect(rotateRightButton, &QPushButton::clicked, this, [this] { nextOrientation(); });
    connect(resolutionButton0, &QPushButton::clicked, this, [this] { chooseResolution0(); });
    connect(resolutionButton1, &QPushButton::clicked, this, [this] { chooseResolution1(); });
    connect(resolutionButton2, &QPushButton::clicked, this, [this] { chooseResolution2(); });
    connect(devicePictureButton, &QPushButton::clicked, this, [this] { openDeviceChooser(); });
    connect(DeviceChoice, &QPushButton::clicked, this, [this] { openDeviceChooser(); });
}

// ---- sliders ----

void MainWindow::videoQualityChanged() {
    // Returns at once while building is 1, as most handlers below do. sampleRateChanged,
    // audioBitrateChanged and channelsChanged have no such check.
    if (building == 1)
        return;
    const int pos = videoQualitySlider->value();
    videoQualityValue->setText(QString::number(pos));
    updateSizeEstimate();
    // The kbps hint goes on both the slider and its caption.
    const QString kbps = QString::number(VideoKbps(pos)) + " kbps";
    SetHint(videoQualitySlider, kbps);
    SetHint(videoQualityCaption, kbps);
    updateStatusBar();
}

void MainWindow::audioQualityChanged() {
    if (building == 1)
        return;
    // The new quality goes into a full snapshot of the controls and back through ShowOptions.
    // ShowOptions sets every position with signals blocked and then refreshes each caption, this
    // one through showAudioQuality.
    OptionState options = OptionsShown();
    options.setAudioQuality(audioQualitySlider->value());
    ShowOptions(options);
}

void MainWindow::showAudioQuality() {
    if (building == 1)
        return;
    const int pos = audioQualitySlider->value();
    audioQualityValue->setText(QString::number(pos));
    // When AudioQualityRow gives nothing for a position, the two hints keep their previous text.
    if (const auto row = AudioQualityRow(pos)) {
        SetHint(audioQualitySlider, row->hint);
        SetHint(audioQualityCaption, row->hint);
    }
}

void MainWindow::sampleRateChanged() {
    const int pos = sampleRateSpinner->value();
    sampleRateUnit->setText(SampleRateUnit(pos));
    sampleRateValue->setText(SampleRateText(pos));
    updateStatusBar();
}

void MainWindow::audioBitrateChanged() {
    audioBitrateValue->setText(QString::number(AudioKbps(audioBitrateSpinner->value())));
    updateSizeEstimate();
    updateStatusBar();
}

void MainWindow::channelsChanged() {
    // The next text is derived from the current label text, not from the spinner position, so
    // every step moves the value one notch through NextChannels.
    channelsValue->setText(NextChannels(channelsValue->text()));
    updateStatusBar();
}

void MainWindow::brightnessChanged() {
    if (building == 1)
        return;
    brightnessValue->setText(QString::number(brightnessSlider->value()));
}

void MainWindow::contrastChanged() {
    if (building == 1)
        return;
    contrastValue->setText(QString::number(contrastSlider->value()));
}

void MainWindow::volumeChanged() {
    if (building == 1)
        return;
    const int pos = volumeSlider->value();
    volumeValue->setText(QString::number(pos));
    // Example: at 100 the caption moves to x 0 to make room for three digits, and at 99 it goes
    // back to x 8.
    volumeCaption->move(pos > 99 ? 0 : 8, volumeCaption->y());
}

void MainWindow::saturationChanged() {
    if (building == 1)
        return;
    const Saturation s = SaturationText(saturationSlider->value());
    saturationSign->setText(s.sign);
    saturationValue->setText(QString::number(s.distance));
}

// ---- option boxes ----

void MainWindow::optionBoxClick(QCheckBox* box) {
    // Only video copy changes the size estimate. The rules run and the settings are saved on every
    // click, and the status bar is redrawn only for the four boxes it reports.
    if (box == videoCopyBox)
        updateSizeEstimate();
    updateOptionBoxes();
    saveSettings();
    if (box == fixedRateBox || box == noAudioBox || box == audioCopyBox || box == videoCopyBox)
        updateStatusBar();
}

// A snapshot of every option control, ranges included, so the rules can work on a plain value and
// ShowOptions can put it back. Channels are taken from the label text, not the spinner position.
OptionState MainWindow::OptionsShown() const {
    OptionState o;
    o.videoQuality = videoQualitySlider->value();
    o.videoMin = videoQualitySlider->minimum();
    o.videoMax = videoQualitySlider->maximum();
    o.audioQuality = audioQualitySlider->value();
    o.audioMin = audioQualitySlider->minimum();
    o.audioMax = audioQualitySlider->maximum();
    o.ratePosition = sampleRateSpinner->value();
    o.bitratePosition = audioBitrateSpinner->value();
    o.channelsPosition = channelsSpinner->value();
    o.channels = channelsValue->text();
    o.brightness = brightnessSlider->value();
    o.saturation = saturationSlider->value();
    o.contrast = contrastSlider->value();
    o.volume = volumeSlider->value();
    TaskSwitches& w = o.switches;
    w.videoCopy = videoCopyBox->isChecked();
    w.bFrames = bFramesBox->isChecked();
    w.twoPass = twoPassBox->isChecked();
    w.deinterlace = deinterlaceBox->isChecked();
    w.vhq = vhqBox->isChecked();
    w.fixedFps = fixedRateBox->isChecked();
    w.ivtc = ivtcBox->isChecked();
    w.xvid = xvidBox->isChecked();
    w.audioCopy = audioCopyBox->isChecked();
    w.noAudio = noAudioBox->isChecked();
    w.liveEffect = liveEffectBox->isChecked();
    w.normalize = normaliseBox->isChecked();
    o.fixedFrameRate = frameRateEdit->text();
    return o;
}

void MainWindow::ShowSwitches(const TaskSwitches& w) {
    // setChecked runs no click handling.
    videoCopyBox->setChecked(w.videoCopy);
    bFramesBox->setChecked(w.bFrames);
    twoPassBox->setChecked(w.twoPass);
    deinterlaceBox->setChecked(w.deinterlace);
    vhqBox->setChecked(w.vhq);
    fixedRateBox->setChecked(w.fixedFps);
    ivtcBox->setChecked(w.ivtc);
    xvidBox->setChecked(w.xvid);
    audioCopyBox->setChecked(w.audioCopy);
    noAudioBox->setChecked(w.noAudio);
    liveEffectBox->setChecked(w.liveEffect);
    normaliseBox->setChecked(w.normalize);
}

// Puts a snapshot onto the controls. Each range is set before its value, so a value outside the
// old range is not clamped to it: with the old range 0–20, a value of 25 in a new range 0–30
// survives.
void MainWindow::ShowOptions(const OptionState& o) {
    {
        // The positions come from the rules: no slider runs its own
        // handling while they are set.
        const QSignalBlocker b1(videoQualitySlider), b2(brightnessSlider), b3(channelsSpinner),
            b4(audioQualitySlider), b5(volumeSlider), b6(saturationSlider), b7(contrastSlider),
            b8(audioBitrateSpinner), b9(sampleRateSpinner);
        videoQualitySlider->setRange(o.videoMin, o.videoMax);
        videoQualitySlider->setValue(o.videoQuality);
        audioQualitySlider->setRange(o.audioMin, o.audioMax);
        audioQualitySlider->setValue(o.audioQuality);
        sampleRateSpinner->setValue(o.ratePosition);
        audioBitrateSpinner->setValue(o.bitratePosition);
        channelsSpinner->setValue(o.channelsPosition);
        brightnessSlider->setValue(o.brightness);
        saturationSlider->setValue(o.saturation);
        contrastSlider->setValue(o.contrast);
        volumeSlider->setValue(o.volume);
    }
    channelsValue->setText(o.channels);
    ShowSwitches(o.switches);
    // Set only on a change, since setText also clears the field's undo history and moves the
    // cursor.
    if (frameRateEdit->text() != o.fixedFrameRate)
        frameRateEdit->setText(o.fixedFrameRate);
    // Captions, hints, the size estimate and the status bar follow every
    // position, moved or not.
    showAudioQuality();
    sampleRateChanged();
    audioBitrateChanged();
    brightnessChanged();
    volumeChanged();
    saturationChanged();
    contrastChanged();
    videoQualityChanged();
}

// Runs the rules on a snapshot and shows the result, then enables or disables controls from the
// resulting switches. Video copy locks the picture controls, audio copy or no audio locks the
// sound ones, and the device or its template decides the remaining locks.
void MainWindow::updateOptionBoxes() {
    if (building == 1)
        return;
    OptionState options = OptionsShown();
    ApplyOptionRules(options, *this);
    ShowOptions(options);
    const TaskSwitches& boxes = options.switches;

    for (QWidget* w :
         {static_cast<QWidget*>(videoQualitySlider), static_cast<QWidget*>(brightnessSlider),
          static_cast<QWidget*>(saturationSlider), static_cast<QWidget*>(contrastSlider),
          static_cast<QWidget*>(twoPassBox), static_cast<QWidget*>(vhqBox),
          static_cast<QWidget*>(ivtcBox), static_cast<QWidget*>(deinterlaceBox)})
        w->setEnabled(!boxes.videoCopy);
    if (boxes.videoCopy) {
        for (QWidget* w :
             {static_cast<QWidget*>(xvidBox), static_cast<QWidget*>(bFramesBox),
              static_cast<QWidget*>(fixedRateBox), static_cast<QWidget*>(frameRateEdit),
              static_cast<QWidget*>(resizeButton), static_cast<QWidget*>(subtitlesButton)})
            w->setEnabled(false);
        // With the video copied, the estimate is the input file's size in whole MiB, rounded down:
        // 5,500,000 bytes gives 5.
        const qint64 megabytes = QFileInfo(Session->input()).size() / 1024 / 1024;
        sizeEstimateLabel->setText(SizeText(QString::number(megabytes), languageCode));
    } else {
        // With no template applied, only the device's forcing of the codec decides whether the
        // codec box and the frame-rate controls are free.
        if (!templateApplied()) {
            const bool free = !DeviceForcesXvid(*this);
            xvidBox->setEnabled(free);
            fixedRateBox->setEnabled(free);
            frameRateEdit->setEnabled(free);
        } else {
            // The template's locks, also after a video copy released them.
            OptionState scratch;
            // The throwaway state is there only for the locks that ApplyTemplateToOptions reports.
            // The shown options are not touched by this call.
            const TemplateBoxes free = ApplyTemplateToOptions(scratch, *this);
            xvidBox->setEnabled(free.xvidFree);
            fixedRateBox->setEnabled(free.frameRateFree);
            frameRateEdit->setEnabled(free.frameRateFree);
        }
        // B-frames follow the device whenever the video is encoded, not copied.
        bFramesBox->setEnabled(DeviceAllowsBFrames(*this));
        resizeButton->setEnabled(true);
        if (!Session->input().isEmpty())
            subtitlesButton->setEnabled(true);
    }

    if (boxes.audioCopy || boxes.noAudio) {
        for (QWidget* w :
             {static_cast<QWidget*>(audioQualitySlider), static_cast<QWidget*>(volumeSlider),
              static_cast<QWidget*>(audioPanelLink), static_cast<QWidget*>(liveEffectBox),
              static_cast<QWidget*>(normaliseBox)})
            w->setEnabled(false);
        // An opening slide would bring the panel back: it stops here too.
        audioPanelOpenTimer->stop();
        audioPanelCloseTimer->stop();
        // This is the same parked spot and estimate position that closeAudioPanelStep ends at, and
        // showAudioPanelLink(false) resets the open flag.
        audioPanel->move(-346, audioPanel->y());
        showAudioPanelLink(false);
        sizeEstimateLabel->move(sizeEstimateLabel->x(), 54);
    } else {
        // The quality slider also depends on DeviceAudioQuality, while the other sound controls
        // simply come back enabled.
        audioQualitySlider->setEnabled(!DeviceAudioQuality(*this));
        for (QWidget* w :
             {static_cast<QWidget*>(volumeSlider), static_cast<QWidget*>(audioPanelLink),
              static_cast<QWidget*>(liveEffectBox), static_cast<QWidget*>(normaliseBox)})
            w->setEnabled(true);
    }
    // Audio copy and no audio exclude each other: each box is disabled while the other is ticked.
    audioCopyBox->setEnabled(!boxes.noAudio);
    noAudioBox->setEnabled(!boxes.audioCopy);
    fixedFrameRateOn = boxes.fixedFps;
    frameRateEdit->setVisible(fixedFrameRateOn);

    // This only hides. The pictures come back through showIndicators, showResolution or loading a
    // settings file.
    if (!OffersOrientation(*this))
        for (QPushButton* b : {rotateLeftButton, noRotationButton, rotateRightButton})
            b->hide();
    if (!OffersResolution(*this))
        for (QPushButton* b : {resolutionButton0, resolutionButton1, resolutionButton2})
            b->hide();
}

// Gathers the current captions and values into BarInputs, lets StatusBarPanels choose each panel's
// text and wanted width, then fits the panels into the bar.
void MainWindow::updateStatusBar() {
    if (building == 1)
        return;
    BarInputs in;
    in.dimensionsCaption = LangText("Lang_Dimensions", "Size : ");
    in.vidL = outputWidth;
    in.vidH = outputHeight;
    in.videoPosition = videoQualitySlider->value();
    in.fixedFramerate = fixedRateBox->isChecked();
    // The fixed frame rate is the text of the frame-rate field.
    in.framerate = frameRateEdit->text().replace(',', '.');
    // The frequency and codec captions come from the input information window when it exists, so
    // the bar uses its translated wording.
    in.frequencyCaption = InfoCaption("Label11", "Frequency :");
    in.rate = sampleRateValue->text();
    in.rateUnit = sampleRateUnit->text();
    in.channels = channelsValue->text();
    in.bitrate = audioBitrateValue->text();
    in.bitrateUnit = bitrateUnit->text();
    in.compressorCaption = InfoCaption("Label10", "Codec :");
    in.videoCopy = videoCopyBox->isChecked();
    in.videoCopyCaption = videoCopyBox->text();
    in.audioCopy = audioCopyBox->isChecked();
    in.audioCopyCaption = audioCopyBox->text();
    in.noAudio = noAudioBox->isChecked();
    in.noAudioCaption = noAudioBox->text();
    const BarPanels bar = StatusBarPanels(in);
    // Panels side by side, as wide as given and never narrower than their
    // text. When they would run past the bar, the panels wider than their
    // text give up their spare room first, then the font shrinks. Right to
    // left, the first panel is the rightmost.
    const bool rtl = QApplication::layoutDirection() == Qt::RightToLeft;
    // Two pixels are kept free at each end: placement starts at x 2.
    const int room = statusBar->width() - 4;
    QFont font = statusBar->font();
    // The floor is 75% of the bar's current font, itself already 0.82 of the default.
    const qreal smallest = font.pointSizeF() * 0.75;
    int shown[10] = {};
    // Right to left, a blank more on the reading side: the captions' own
    // blanks ("Video : ") end up on the other side there.
    int extra = 0;
    for (;;) {
        const QFontMetrics metrics(font, statusPanels[0]);
        extra = rtl ? metrics.horizontalAdvance(' ') : 0;
        int needed[10] = {};
        int total = 0, spare = 0;
        for (int i = 0; i < 10; ++i) {
            shown[i] = 0;
            if (bar.panel[i].width <= 0)
                continue;
            // 8 pixels beyond the text's advance covers the 3-pixel margins on each side with 2 to
            // spare. In right-to-left layout, extra adds one blank.
            needed[i] = metrics.horizontalAdvance(bar.panel[i].text) + 8 + extra;
            // A panel with a width of 0 or less stays at 0 and is hidden below.
            shown[i] = std::max(bar.panel[i].width, needed[i]);
            total += shown[i];
            spare += shown[i] - needed[i];
        }
        if (total > room && spare > 0) {
            // Each gives in proportion to its spare room.
            const int over = std::min(total - room, spare);
            int taken = 0;
            for (int i = 0; i < 10 && taken < over; ++i) {
                const int own = shown[i] - needed[i];
                // Rounded-up shares. Example: with spare 30 and over 10, a panel with 12 spare
                // gives (120 + 29) / 30 = 4, and one with 18 gives (180 + 29) / 30 = 6. Rounding
                // up can reach over early, and the remaining panels then give nothing.
                const int give = std::min({own, over - taken, (own * over + spare - 1) / spare});
                shown[i] -= give;
                taken += give;
            }
            total -= taken;
        }
        // Stops once everything fits or another 0.5-point step would fall below the floor. From 8
        // pt the floor is 6 pt, so there are at most four steps.
        if (total <= room || font.pointSizeF() - 0.5 < smallest)
            break;
        font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    int x = 2;
    for (int i = 0; i < 10; ++i) {
        QLabel* panel = statusPanels[i];
        panel->setFont(font);
        panel->setContentsMargins(3, 0, 3 + extra, 0);
        panel->setText(bar.panel[i].text);
        // The separator line follows the reading direction.
        if (panel->property("rtl").toBool() != rtl) {
            panel->setProperty("rtl", rtl);
            panel->style()->unpolish(panel);
            panel->style()->polish(panel);
        }
        // Right to left, x counts from the right edge: a first panel 100 wide at x 2 lands at
        // width − 102.
        panel->setGeometry(rtl ? statusBar->width() - x - shown[i] : x, 2, shown[i], 18);
        // A passing message line keeps the bar to itself.
        panel->setVisible(shown[i] > 0 && statusBar->currentMessage().isEmpty());
        x += shown[i];
    }
    // This replaces the kbps hint that videoQualityChanged put on the slider. Its caption keeps
    // the kbps hint.
    SetHint(videoQualitySlider, statusPanels[2]->text());
}

// ---- panels ----

void MainWindow::toggleTaskListPanel() {
    // Scroll bars stay off during the slide. The advanced button's hint is kept in a property and
    // blanked until the slide ends, when a step function restores it.
    taskListScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    taskListScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    if (!advancedButton->toolTip().isEmpty())
        advancedButton->setProperty("hint", advancedButton->toolTip());
    advancedButton->setToolTip(QString());
    // Taller than 200 counts as open, so a toggle in mid-slide heads the other way from wherever
    // the panel is.
    if (taskListPanel->height() > 200)
        taskPanelCloseTimer->start();
    else
        taskPanelOpenTimer->start();
}

void MainWindow::closeTaskPanelStep() {
    // Shrinks 16 pixels per tick while at least 37 tall. From 401, 23 ticks reach 33, and the next
    // tick snaps to 0 and uncovers the device area.
    if (taskListPanel->height() >= 37) {
        taskListPanel->resize(taskListPanel->width(), taskListPanel->height() - 16);
        return;
    }
    advancedButton->setToolTip(advancedButton->property("hint").toString());
    for (QPushButton* b : {openListButton, deleteTaskButton, clearListButton, saveListButton})
        b->hide();
    deviceCaption->show();
    devicePictureButton->show();
    // Shows the device pictures now that the panel is gone, without redoing the resolution texts.
    showIndicators(false, false);
    taskPanelCloseTimer->stop();
    taskListPanel->resize(taskListPanel->width(), 0);
}

void MainWindow::openTaskPanelStep() {
    taskPanelCloseTimer->stop();
    // Grows 24 pixels per tick below 360. From 0, 15 ticks reach 360, and the next tick snaps to
    // 401. The device pictures are hidden while the panel is covering them.
    if (taskListPanel->height() < 360) {
        for (QPushButton* b : {openListButton, deleteTaskButton, clearListButton, saveListButton})
            b->show();
        for (QPushButton* b : {rotateLeftButton, noRotationButton, rotateRightButton,
                               resolutionButton0, resolutionButton1, resolutionButton2})
            b->hide();
        taskListPanel->resize(taskListPanel->width(), taskListPanel->height() + 24);
    } else {
        taskPanelOpenTimer->stop();
        for (QPushButton* b : {openListButton, deleteTaskButton, clearListButton, saveListButton})
            b->show();
        taskListPanel->resize(taskListPanel->width(), 401);
        taskListScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        taskListScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        advancedButton->setToolTip(advancedButton->property("hint").toString());
    }
    // Runs on every tick, both while growing and on the last step.
    refreshTaskList();
}

void MainWindow::toggleAudioPanel() {
    if (audioPanelOpen)
        audioPanelCloseTimer->start();
    else
        audioPanelOpenTimer->start();
}

// The flag read by toggleAudioPanel and the arrow's direction and side always change together
// here.
void MainWindow::showAudioPanelLink(bool open) {
    audioPanelOpen = open;
    audioPanelLink->setText(open ? "<" : ">");
    audioPanelLink->move(open ? 0 : 346, audioPanelLink->y());
}

void MainWindow::openAudioPanelStep() {
    audioPanelCloseTimer->stop();
    // 36 pixels per tick. From -346, nine ticks reach -22, and the next tick snaps to 0.
    if (audioPanel->x() < -36) {
        audioPanel->move(audioPanel->x() + 36, audioPanel->y());
        return;
    }
    audioPanelOpenTimer->stop();
    audioPanel->move(0, audioPanel->y());
    showAudioPanelLink(true);
    // At y 54 the estimate would overlap the open panel's top at y 63. At 40 it clears it.
    sizeEstimateLabel->move(sizeEstimateLabel->x(), 40);
}

void MainWindow::closeAudioPanelStep() {
    audioPanelOpenTimer->stop();
    // From 0, nine ticks of 36 reach -324, and the next tick snaps to the parked -346.
    if (audioPanel->x() > -310) {
        audioPanel->move(audioPanel->x() - 36, audioPanel->y());
        return;
    }
    audioPanelCloseTimer->stop();
    audioPanel->move(-346, audioPanel->y());
    showAudioPanelLink(false);
    sizeEstimateLabel->move(sizeEstimateLabel->x(), 54);
}

// ---- device indicators ----

void MainWindow::showResolution(int choice) {
    // A choice outside 0 to 2 hides all three pictures while still setting the texts.
    const ResolutionTexts texts = ResolutionTextsFor(choice, getShortDevice());
    resolutionLabel->setText(texts.label);
    resolutionHint->setText(texts.hint);
    resolutionButton0->setVisible(choice == 0);
    resolutionButton1->setVisible(choice == 1);
    resolutionButton2->setVisible(choice == 2);
}

void MainWindow::showIndicators(bool withPanel, bool texts) {
    for (QWidget* w :
         {static_cast<QWidget*>(rotateLeftButton), static_cast<QWidget*>(noRotationButton),
          static_cast<QWidget*>(rotateRightButton), static_cast<QWidget*>(resolutionButton0),
          static_cast<QWidget*>(resolutionButton1), static_cast<QWidget*>(resolutionButton2),
          static_cast<QWidget*>(orientationCaption), static_cast<QWidget*>(resolutionLabel),
          static_cast<QWidget*>(resolutionHint)})
        w->hide();
    // Pictures appear only when the task list is not covering them: withPanel false, or a panel
    // shorter than 24.
    const bool collapsed = !withPanel || taskListPanel->height() < 24;
    if (OffersOrientation(*this)) {
        orientationCaption->show();
        QPushButton* picture = noRotationButton;
        // Any orientation other than "Gauche" or "Droite" is stored back as "Normal".
        if (Orientation == "Gauche")
            picture = rotateLeftButton;
        else if (Orientation == "Droite")
            picture = rotateRightButton;
        else
            Orientation = "Normal";
        picture->setVisible(collapsed);
    }
    if (OffersResolution(*this)) {
        resolutionLabel->show();
        resolutionHint->show();
        // Any screen choice other than 1 or 2 becomes 0, which keeps the pictures index below in
        // range.
        if (ArchosScreen != 1 && ArchosScreen != 2)
            ArchosScreen = 0;
        if (texts) {
            const ResolutionTexts t = ResolutionTextsFor(ArchosScreen, getShortDevice());
            resolutionLabel->setText(t.label);
            resolutionHint->setText(t.hint);
        }
        QPushButton* pictures[3] = {resolutionButton0, resolutionButton1, resolutionButton2};
        pictures[ArchosScreen]->setVisible(collapsed);
    }
}

// ---- settings ----

void MainWindow::saveSettings() {
    // Only the fields copied here go to WriteConfig, so contrast, the audio spinners and the
    // remaining boxes are not written by this call.
    const OptionState o = OptionsShown();
    ConfigValues v;
    v.Device = Device;
    v.Orientation = Orientation;
    v.ArchosScreen = ArchosScreen;
    v.Brightness = o.brightness;
    v.Volume = o.volume;
    v.Colors = o.saturation;
    v.videoQuality = o.videoQuality;
    v.audioQuality = o.audioQuality;
    v.twoPass = o.switches.twoPass;
    v.noaudio = o.switches.noAudio;
    v.audiodirectstreamcopy = o.switches.audioCopy;
    v.ivtc = o.switches.ivtc;
    v.deinterlace = o.switches.deinterlace;
    v.vhq = o.switches.vhq;
    v.xvid = o.switches.xvid;
    WriteConfig(v);
}

void MainWindow::restoreSettings() {
    // Fresh switches first. When RestoreDeviceChoice returns true and the chooser exists, the
    // chooser reapplies its templates for the device.
    ShowSwitches(FreshSwitches());
    if (RestoreDeviceChoice(*this))
        if (DeviceChooser* chooser = deviceChooser())
            chooser->reapplyTemplates(Device);
    showIndicators(true, true);
    updateOptionBoxes();
}

void MainWindow::loadSettingsFile(const QString& fileName) {
    // A file that fails CheckSettingsFile is reported with its error, and nothing changes.
    if (const Status checked = CheckSettingsFile(fileName); !checked) {
        QMessageBox::warning(this, "Movarin", Q(checked.error()));
        return;
    }
    const SettingsFile s = ReadSettingsFile(fileName);
    Device = s.Device;
    // Device first: saving and restoring bring the controls to that device's state. The file's
    // values are then laid over the result, so restoring does not replace them.
    saveSettings();
    restoreSettings();
    applyDevice();
    // The file's orientation and screen reach the settings key only with
    // the next save.
    OptionState options = OptionsShown();
    ApplySettingsValues(options, *this, s);
    ShowOptions(options);

    QPushButton* orientation = nullptr;
    // Only "Gauche", "Normal" and "Droite" pick a picture. Any other value leaves the orientation
    // buttons as they are.
    if (Orientation == "Gauche")
        orientation = rotateLeftButton;
    else if (Orientation == "Normal")
        orientation = noRotationButton;
    else if (Orientation == "Droite")
        orientation = rotateRightButton;
    if (orientation)
        for (QPushButton* b : {rotateLeftButton, noRotationButton, rotateRightButton})
            b->setVisible(b == orientation);
    // A screen choice outside 0 to 2 leaves the resolution display untouched.
    if (ArchosScreen >= 0 && ArchosScreen <= 2)
        showResolution(ArchosScreen);
    updateOptionBoxes();
}

void MainWindow::saveSettingsAs() {
    QFileDialog dialog(this, "Save Movarin settings");
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    PrepareFileDialog(dialog, DialogKind::Settings, "Settings Movarin|*.mvrx");
    dialog.setDefaultSuffix("mvrx");
    dialog.selectFile("Settings_Movarin.mvrx");
    const QStringList chosen = ExecFileDialog(dialog, DialogKind::Settings);
    // A cancelled dialog returns an empty list, and nothing is written.
    if (chosen.isEmpty())
        return;
    const QString fileName = SettingsFileName(chosen.first());
    const SettingsFile s = SettingsFromOptions(OptionsShown(), *this);
    if (const Status saved = WriteSettingsFile(fileName, s); !saved)
        QMessageBox::warning(this, "Movarin",
                             LangText("Lang_SettingsNotSaved", "The settings could not be saved:") +
                                 "\n" + fileName + "\n" + Q(saved.error()));
}

void MainWindow::loadSettingsAs() {
    QFileDialog dialog(this, " Open settings");
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(dialog, DialogKind::Settings, "Movarin settings|*.mvrx");
    // value(0) gives an empty name when the dialog is cancelled.
    const QString fileName = ExecFileDialog(dialog, DialogKind::Settings).value(0);
    if (fileName.isEmpty())
        return;
    // Readability is checked here, before CheckSettingsFile, so an unreadable file gets its own
    // message naming the file.
    if (!QFileInfo(fileName).isReadable()) {
        QMessageBox::warning(this, "Movarin",
                             LangText("Lang_SettingsNotRead", "The settings file cannot be read:") +
                                 "\n" + fileName);
        return;
    }
    loadSettingsFile(fileName);
}

// ---- plain buttons ----

void MainWindow::showHelp() {
    ShowOverMainWindow(helpWindow());
}

void MainWindow::showInputInfo() {
    ShowOverMainWindow(inputInfoWindow());
}

void MainWindow::openDonation() {
    // The donation address depends on the current language code.
    QDesktopServices::openUrl(QUrl(DonationAddress(languageCode)));
}
