/*
 * Builds and drives the window in which the main window resizes or cuts its input: a device
 * picture with the video playing on its screen, size sliders, arrow buttons, a seek bar and cut
 * marks. The main window calls prepare, sets the sliders, then calls DoOpen, which gives the
 * engine (core) the video panel's native window. SetupStart, UpdateSeekBar and the other
 * capitalised methods update the widgets from the engine's state, while a one-second SeekTimer
 * polls the position. Accept, mark and cancel write their results into the main window's fields
 * and close the window. closeEvent then stops the engine and re-enables the main window.
 */
#include "playerwindow.h"

#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/language.h"
#include "common/fileio.h"
#include "common/words.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QThread>
#include <QTimer>

namespace {

// As a QPointer it reads null once the window is destroyed, so playerWindow() never hands out a
// dangling pointer.
QPointer<PlayerWindow> instance;

// Thumb width, used for SeekBarSlider's geometry and in all the seek arithmetic.
constexpr int kThumb = 12;
constexpr int kWidth = 704;

// The engine draws into this window; Qt only blackens it while no engine
// runs, so that it never paints over the picture.
class VideoPanel : public QWidget {
public:
    explicit VideoPanel(QWidget* parent) : QWidget(parent) {
        // A native window gives the panel its own winId for the engine to draw into. Allowing
        // native ancestors lets Qt make the parents native as that requires.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors, false);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    bool playing = false;

protected:
    void paintEvent(QPaintEvent*) override {
        // While the engine plays, painting nothing leaves its frames on screen.
        if (playing)
            return;
        QPainter p(this);
        p.fillRect(rect(), QColor(0x10, 0x10, 0x10));
    }
};

QWidget* BlackPanel(QWidget* parent) {
    auto* panel = new QWidget(parent);
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, Qt::black);
    panel->setPalette(palette);
    return panel;
}

QPushButton* IconButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon) {
    auto* b = new QPushButton(parent);
    b->setObjectName(name);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setGeometry(0, 0, 32, 24);
    return b;
}

// The shade: each channel keeps 95/256 of its value.
QImage Darkened(const QImage& source) {
    // RGB888 holds three bytes per pixel, so the inner loop covers width x 3 bytes and skips any
    // scan-line padding. A byte of 200 becomes 95 x 200 >> 8 = 74.
    QImage image = source.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            line[x] = static_cast<uchar>((255 - 160) * line[x] >> 8);
    }
    return image;
}

// The loop runs at least once, even for 0, and keeps the interface responsive while the caller
// waits.
void Pump(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    } while (clock.elapsed() < milliseconds);
}

} // namespace

PlayerWindow* playerWindow() {
    return instance;
}

PlayerWindow::PlayerWindow(QWidget* parent) : QWidget(parent) {
    // The latest constructed window is the one playerWindow() returns.
    instance = this;
    setObjectName("Form12");
    setWindowTitle(LangText("Lang_ResizeVideo", "Resize the video"));
    setFixedSize(kWidth, 685);
    core = new Core(this, this);

    devicePicture = new QLabel(this);
    devicePicture->setObjectName("Image1");
    devicePicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    devicePicture->setGeometry(0, 0, 696, 593);

    // The shade is a darkened copy of the device picture inside a frame the size of the video
    // panel. It is created before screenPanel and so lies under it, which leaves only the part
    // outside the screen in view.
    shadePanel = new QFrame(this);
    shadePanel->setObjectName("Panel3");
    shadePicture = new QLabel(shadePanel);
    shadePicture->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    screenPanel = BlackPanel(this);
    screenPanel->setObjectName("Panel2");
    // The nesting is what lets the arrows crop: visiblePanel is a window onto the screen, and
    // videoPanel, clipped by it, can be larger than it or offset within it.
    visiblePanel = BlackPanel(screenPanel);
    visiblePanel->setObjectName("Panel4");
    videoPanel = new VideoPanel(visiblePanel);
    videoPanel->setObjectName("Panel1");

    widthSlider = new QSlider(Qt::Horizontal, this);
    widthSlider->setObjectName("TrackBar1");
    heightSlider = new QSlider(Qt::Horizontal, this);
    heightSlider->setObjectName("TrackBar2");
    for (QSlider* s : {widthSlider, heightSlider})
        s->setMinimum(1);
    widthSlider->setGeometry(8, 600, 200, 22);
    heightSlider->setGeometry(8, 628, 200, 22);
    widthLabel = new QLabel(this);
    widthLabel->setObjectName("Label1");
    widthLabel->setGeometry(212, 600, 90, 22);
    heightLabel = new QLabel(this);
    heightLabel->setObjectName("Label2");
    heightLabel->setGeometry(212, 628, 90, 22);
    keepProportionsBox =
        new QCheckBox(LangCaption("Form12", "dxCheckbox1", "Keep proportions"), this);
    keepProportionsBox->setObjectName("dxCheckbox1");
    keepProportionsBox->setGeometry(8, 656, 300, 22);

    narrowerButton = IconButton(this, "futureImage2", QStyle::SP_ArrowLeft);
    widerButton = IconButton(this, "futureImage3", QStyle::SP_ArrowRight);
    lowerButton = IconButton(this, "futureImage4", QStyle::SP_ArrowUp);
    higherButton = IconButton(this, "futureImage5", QStyle::SP_ArrowDown);
    narrowerButton->move(306, 614);
    widerButton->move(342, 614);
    lowerButton->move(386, 600);
    higherButton->move(386, 628);
    narrowerTimer = new QTimer(this);
    widerTimer = new QTimer(this);
    lowerTimer = new QTimer(this);
    higherTimer = new QTimer(this);
    arrow(narrowerButton, narrowerTimer, &PlayerWindow::narrowerStep);
    arrow(widerButton, widerTimer, &PlayerWindow::widerStep);
    arrow(lowerButton, lowerTimer, &PlayerWindow::lowerStep);
    arrow(higherButton, higherTimer, &PlayerWindow::higherStep);

    SeekBarFrame = new QFrame(this);
    SeekBarFrame->setObjectName("SeekBarFrame");
    SeekBarFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SeekBarFrame->setLineWidth(1);
    // The one-pixel border leaves a track 445 wide. The thumb's x is always 1 plus its offset on
    // the track.
    SeekBarFrame->setGeometry(8, 559, 445 + 2, 20);
    selectionBand = new QFrame(SeekBarFrame);
    selectionBand->setObjectName("Panel5");
    selectionBand->setAutoFillBackground(true);
    QPalette band = selectionBand->palette();
    band.setColor(QPalette::Window, QColor(120, 160, 220));
    selectionBand->setPalette(band);
    selectionBand->hide();
    SeekBarSlider = new QFrame(SeekBarFrame);
    SeekBarSlider->setObjectName("SeekBarSlider");
    SeekBarSlider->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SeekBarSlider->setLineWidth(2);
    SeekBarSlider->setAutoFillBackground(true);
    SeekBarSlider->setGeometry(1, 1, kThumb, 18);
    SeekBarSlider->hide();
    // Clicks and drags on the bar and on its thumb go to eventFilter.
    SeekBarFrame->installEventFilter(this);
    SeekBarSlider->installEventFilter(this);

    timeLabel = new QLabel("00:00:00", this);
    timeLabel->setObjectName("Label8");
    timeLabel->setGeometry(460, 560, 64, 20);

    backButton = IconButton(this, "futureImage1", QStyle::SP_MediaSeekBackward);
    pauseButton = IconButton(this, "futureImage7", QStyle::SP_MediaPause);
    playButton = IconButton(this, "futureImage8", QStyle::SP_MediaPlay);
    forwardButton = IconButton(this, "futureImage12", QStyle::SP_MediaSeekForward);
    frameStepButton = IconButton(this, "futureImage6", QStyle::SP_MediaSkipForward);
    // Play and pause share one place, and showPausePicture shows one or the other.
    playButton->hide();
    connect(backButton, &QPushButton::clicked, this, &PlayerWindow::seekBack);
    connect(forwardButton, &QPushButton::clicked, this, &PlayerWindow::seekForward);
    connect(frameStepButton, &QPushButton::clicked, this, &PlayerWindow::frameStep);
    connect(pauseButton, &QPushButton::clicked, this, &PlayerWindow::pausePlayback);
    connect(playButton, &QPushButton::clicked, this, &PlayerWindow::startPlayback);

    acceptButton = new QPushButton(LangCaption("Form12", "dxButton1", "OK"), this);
    acceptButton->setObjectName("dxButton1");
    acceptButton->setGeometry(440, 600, 120, 28);
    fillScreenButton = new QPushButton(LangCaption("Form12", "dxButton4", "Maximize video"), this);
    fillScreenButton->setObjectName("dxButton4");
    fillScreenButton->setGeometry(440, 634, 120, 28);
    markButton = new QPushButton(this);
    markButton->setObjectName("dxButton2");
    cancelButton = new QPushButton(LangCaption("Form12", "dxButton3", "Cancel"), this);
    cancelButton->setObjectName("dxButton3");
    connect(acceptButton, &QPushButton::clicked, this, &PlayerWindow::acceptSize);
    connect(markButton, &QPushButton::clicked, this, &PlayerWindow::markCut);
    connect(cancelButton, &QPushButton::clicked, this, &PlayerWindow::cancel);
    connect(fillScreenButton, &QPushButton::clicked, this, &PlayerWindow::fillScreen);
    connect(widthSlider, &QSlider::valueChanged, this, &PlayerWindow::widthChanged);
    connect(heightSlider, &QSlider::valueChanged, this, &PlayerWindow::heightChanged);

    SeekTimer = new QTimer(this);
    // Each tick runs seekStep, which polls the position and reopens an input whose engine has
    // ended.
    SeekTimer->setInterval(1000);
    connect(SeekTimer, &QTimer::timeout, this, &PlayerWindow::seekStep);

    // Sent to the bottom of the stack so that every panel shows over the picture.
    devicePicture->lower();
    prepare(true);
}

PlayerWindow::~PlayerWindow() {
    SeekTimer->stop();
    core->ForceStop();
}

// A press runs one step at once and starts a 100 ms repeat. Each timeout runs as many steps as
// StepsForTick gives. The release stops the repeat and resets steps_, so the next press starts
// slow again. All four arrows share steps_.
void PlayerWindow::arrow(QPushButton* button, QTimer* timer, void (PlayerWindow::*step)()) {
    timer->setInterval(100);
    connect(button, &QPushButton::pressed, this, [this, timer, step] {
        ++steps_;
        (this->*step)();
        timer->start();
    });
    connect(button, &QPushButton::released, this, [this, timer] {
        timer->stop();
        steps_ = 0;
    });
    connect(timer, &QTimer::timeout, this, [this, step] {
        for (int n = StepsForTick(steps_); n > 0; --n)
            (this->*step)();
    });
}

// Resets the cut marks and the band, and lays the window out for the device and the mode. It also
// copies lMax and hMax into the main window, whose openPlayer reads them right after this call to
// size the sliders.
void PlayerWindow::prepare(bool resize) {
    MainWindow* mainWin = mainWindow();
    move(x(), 0);
    bandLeft_ = -1;
    selectionBand->hide();
    cutStartMark = 0;
    markingEnd_ = false;

    DeviceState device;
    // Without a main window, the device stays default-constructed.
    if (mainWin)
        device = *mainWin;
    layout_ = LayoutForDevice(device);
    if (mainWin) {
        mainWin->LMax = layout_.lMax;
        mainWin->HMax = layout_.hMax;
    }

    // These widgets belong to resizing alone; cutting hides them.
    for (QWidget* w : std::initializer_list<QWidget*>{
             narrowerButton, widerButton, lowerButton, higherButton, acceptButton, widthSlider,
             heightSlider, widthLabel, heightLabel, shadePanel, keepProportionsBox})
        w->setVisible(resize);
    cutting = !resize;
    markButton->setVisible(cutting);
    // Full layout: the seek bar at 559, the bottom buttons at 600, and a window 685 high. Cutting
    // on any device other than PC moves all three up by 80.
    int bar = 559, bottom = 600, height = 685;
    // Set at each opening: the language may have changed since.
    narrowerButton->setToolTip(LangText("Lang_Narrower", "Narrower"));
    widerButton->setToolTip(LangText("Lang_Wider", "Wider"));
    lowerButton->setToolTip(LangText("Lang_Lower", "Lower"));
    higherButton->setToolTip(LangText("Lang_Higher", "Higher"));
    if (resize) {
        setWindowTitle(LangText("Lang_ResizeVideo", "Resize the video"));
    } else {
        setWindowTitle(LangText("Lang_CuttingVideo", "Cut the video"));
        markButton->setText(LangText("Lang_MarkBegining", "Mark the beginning"));
        markButton->setToolTip(
            LangText("Lang_DeleteVideoBeforeMark", "Delete the video before this mark"));
        // PC keeps the full layout, whatever device the window showed before.
        if (device.Device != "PC")
            bar = 479, bottom = 520, height = 605;
    }
    SeekBarFrame->move(8, bar);
    timeLabel->move(460, bar + 1);
    const int buttonsTop = bar + 2;
    int left = 528;
    // Transport buttons are placed from x 528, 36 apart, and play takes pause's place.
    for (QPushButton* b : {backButton, pauseButton, forwardButton, frameStepButton}) {
        b->move(left, buttonsTop);
        left += 36;
    }
    playButton->move(pauseButton->pos());
    if (resize) {
        cancelButton->setGeometry(570, bottom, 120, 28);
        markButton->setGeometry(200, bottom, 200, 28);
    } else {
        markButton->setGeometry(180, bottom, 220, 28);
        cancelButton->setGeometry(420, bottom, 120, 28);
    }
    setFixedSize(kWidth, height);
    timeLabel->setText("00:00:00");

    picture_ =
        mainWin ? QImage(Q(ResolveCase(S(mainWin->workspaceDir + layout_.picture)))) : QImage();
    QImage shown = picture_;
    // The width is kept and the height scaled: with the wide template's n of 288, a height of 400
    // becomes 400 x 288 / 320 = 360.
    if (layout_.stretchDen > 0 && !picture_.isNull())
        shown = picture_.scaled(picture_.width(),
                                picture_.height() * layout_.stretchNum / layout_.stretchDen);
    devicePicture->setPixmap(QPixmap::fromImage(shown));
    devicePicture->move(layout_.image);
    // A missing picture keeps the constructor's size.
    devicePicture->resize(shown.isNull() ? QSize(696, 593) : shown.size());
    screenPanel->setGeometry(layout_.screen);
    widthCoefficient = layout_.widthCoefficient;
    heightCoefficient = layout_.heightCoefficient;

    shadePicture->setPixmap(shown.isNull() ? QPixmap() : QPixmap::fromImage(Darkened(shown)));
    shadePicture->resize(devicePicture->size());
    // Both panels fill the screen again. The slider values set afterwards resize videoPanel.
    visiblePanel->setGeometry(0, 0, layout_.screen.width(), layout_.screen.height());
    videoPanel->setGeometry(0, 0, layout_.screen.width(), layout_.screen.height());
    shadePanel->setGeometry(layout_.screen);
    // Moving the picture by minus the shade's offset lines its darkened pixels up with the picture
    // beneath.
    shadePicture->move(devicePicture->x() - shadePanel->x(), devicePicture->y() - shadePanel->y());
}

void PlayerWindow::DoOpen(const QStringList& media) {
    core->ForceStop();
    // The end of the previous engine is handled before the next starts.
    Pump(360);
    for (int i = 0; i < 50 && core->Running(); ++i)
        Pump(20);
    MainWindow* mainWin = mainWindow();
    core->MediaURL = media;
    PlayerSettings& s = core->Settings;
    if (mainWin) {
        s.workspace = mainWin->workspaceDir;
        // Volume text that is not a number reads as 0. Absent widgets give 0 or false.
        s.volume = mainWin->volumeValue ? mainWin->volumeValue->text().toInt() : 0;
        s.normalize = mainWin->normaliseBox && mainWin->normaliseBox->isChecked();
        s.liveEffect = mainWin->liveEffectBox && mainWin->liveEffectBox->isChecked();
        s.noAudio = mainWin->noAudioBox && mainWin->noAudioBox->isChecked();
        s.audioId = mainWin->audioStream;
    }
    // The engine draws into the video panel's native window.
    s.window = videoPanel->winId();
    core->Start();
}

void PlayerWindow::QueryPosition() {
    // Both queries go out together. UpdateSeekBar reads the percentage from core->PercentPos.
    core->SendCommand("get_percent_pos");
    core->SendCommand("get_time_pos");
    Unpaused();
}

void PlayerWindow::Unpaused() {
    // Polling restarts only while an engine runs.
    if (core->Running())
        SeekTimer->start();
}

void PlayerWindow::SetupStart() {
    SeekBarSlider->move(1, 1);
    SeekBarSlider->show();
    // From here on, paintEvent stops blackening the panel and leaves the engine's frames alone.
    static_cast<VideoPanel*>(videoPanel)->playing = true;
    SeekTimer->start();
}

void PlayerWindow::SetupPlay() {
    seeking_ = false;
}

void PlayerWindow::SetupStop() {
    // The thumb is hidden, and the repaint blackens the last frame.
    SeekBarSlider->hide();
    static_cast<VideoPanel*>(videoPanel)->playing = false;
    videoPanel->update();
}

int PlayerWindow::trackWidth() const {
    return SeekBarFrame->contentsRect().width();
}

void PlayerWindow::UpdateSeekBar() {
    const int percent = core->PercentPos;
    // While the thumb is being dragged, seeking_ stops the polled position from moving it.
    if (!seeking_)
        SeekBarSlider->move(1 + ThumbLeftForPercent(percent, trackWidth(), kThumb), 1);
    // The band runs from the start mark to the current position. With a 445-pixel track, bandLeft_
    // at 100 and the position at 50%, it is 222 - 100 = 122 pixels wide. A position before the
    // mark hides it.
    if (bandLeft_ >= 0) {
        const int width = trackWidth() * percent / 100 - bandLeft_;
        selectionBand->setGeometry(1 + bandLeft_, 1, std::max(0, width),
                                   SeekBarFrame->height() - 2);
        selectionBand->setVisible(width > 0);
    }
}

void PlayerWindow::ShowPosition(long long position, const QString& label) {
    // markCut takes playPosition as its mark.
    playPosition = static_cast<int>(position);
    timeLabel->setText(label);
}

PlayedInput PlayerWindow::Input() {
    PlayedInput in;
    if (MainWindow* mainWin = mainWindow()) {
        in.path = mainWin->Session->input();
        // Without a main window, the input stays empty.
        in.duration = mainWin->lastProbe.dsMediaDuration;
        in.timeShift = mainWin->lastProbe.dsMediaTimeShift;
    }
    return in;
}

void PlayerWindow::SetTimeShift(long long shift) {
    if (MainWindow* mainWin = mainWindow())
        mainWin->lastProbe.dsMediaTimeShift = static_cast<int>(shift);
}

void PlayerWindow::placeShade() {
    // Sums the nested offsets into window coordinates, so the shade covers the area the video
    // panel takes, even where that area reaches beyond the screen.
    shadePanel->setGeometry(screenPanel->x() + visiblePanel->x() + videoPanel->x(),
                            screenPanel->y() + visiblePanel->y() + videoPanel->y(),
                            videoPanel->width(), videoPanel->height());
    shadePicture->move(devicePicture->x() - shadePanel->x(), devicePicture->y() - shadePanel->y());
}

void PlayerWindow::widthChanged() {
    const int position = widthSlider->value();
    const int width = VideoPanelSize(widthCoefficient, position);
    // Centred in the visible window; when wider, the panel starts at a negative x.
    videoPanel->setGeometry(CentredOffset(visiblePanel->width(), width), videoPanel->y(), width,
                            videoPanel->height());
    // With the lock on, setting the height slider runs heightChanged, which works out a width in
    // return. SliderFollows stops that echo when rounding is off by 1, as at 21333, where 160
    // gives 120 and 120 gives 159.
    if (keepProportionsBox->isChecked()) {
        const int t = HeightForWidth(position, coefficient);
        if (SliderFollows(heightSlider->value(), t))
            heightSlider->setValue(t);
    }
    placeShade();
    widthLabel->setText(SizeLabel(position, visiblePanel->width(), widthCoefficient, true));
}

void PlayerWindow::heightChanged() {
    const int position = heightSlider->value();
    const int height = VideoPanelSize(heightCoefficient, position);
    videoPanel->setGeometry(videoPanel->x(), CentredOffset(visiblePanel->height(), height),
                            videoPanel->width(), height);
    if (keepProportionsBox->isChecked()) {
        const int t = WidthForHeight(position, coefficient);
        if (SliderFollows(widthSlider->value(), t))
            widthSlider->setValue(t);
    }
    placeShade();
    heightLabel->setText(SizeLabel(position, visiblePanel->height(), heightCoefficient, true));
}

namespace {

// The visible window and the video panel along one axis, and back.
VisibleSpan SpanX(QWidget* visible, QWidget* video) {
    return {visible->x(), visible->width(), video->x()};
}
VisibleSpan SpanY(QWidget* visible, QWidget* video) {
    return {visible->y(), visible->height(), video->y()};
}

} // namespace

void PlayerWindow::narrowerStep() {
    // The arrows change only the visible window, never a slider. The label then shows the visible
    // part against the scale size.
    VisibleSpan s = SpanX(visiblePanel, videoPanel);
    if (ShrinkSpan(s)) {
        visiblePanel->setGeometry(s.start, visiblePanel->y(), s.size, visiblePanel->height());
        videoPanel->move(s.video, videoPanel->y());
    }
    widthLabel->setText(
        SizeLabel(widthSlider->value(), visiblePanel->width(), widthCoefficient, false));
}

void PlayerWindow::widerStep() {
    VisibleSpan s = SpanX(visiblePanel, videoPanel);
    if (GrowSpan(s, screenPanel->width())) {
        visiblePanel->setGeometry(s.start, visiblePanel->y(), s.size, visiblePanel->height());
        videoPanel->move(s.video, videoPanel->y());
    }
    widthLabel->setText(
        SizeLabel(widthSlider->value(), visiblePanel->width(), widthCoefficient, false));
}

void PlayerWindow::lowerStep() {
    VisibleSpan s = SpanY(visiblePanel, videoPanel);
    if (ShrinkSpan(s)) {
        visiblePanel->setGeometry(visiblePanel->x(), s.start, visiblePanel->width(), s.size);
        videoPanel->move(videoPanel->x(), s.video);
    }
    heightLabel->setText(
        SizeLabel(heightSlider->value(), visiblePanel->height(), heightCoefficient, true));
}

void PlayerWindow::higherStep() {
    VisibleSpan s = SpanY(visiblePanel, videoPanel);
    if (GrowSpan(s, screenPanel->height())) {
        visiblePanel->setGeometry(visiblePanel->x(), s.start, visiblePanel->width(), s.size);
        videoPanel->move(videoPanel->x(), s.video);
    }
    heightLabel->setText(
        SizeLabel(heightSlider->value(), visiblePanel->height(), heightCoefficient, false));
}

void PlayerWindow::fillScreen() {
    MainWindow* mainWin = mainWindow();
    if (!mainWin)
        return;
    // Uses the LMax and HMax that prepare set, together with the source size from the last probe.
    const FillScreen f = FillScreenPosition(
        mainWin->lastProbe.dsMediaVideoWidth.toInt(), mainWin->lastProbe.dsMediaVideoHeight.toInt(),
        mainWin->LMax, mainWin->HMax, visiblePanel->width(), visiblePanel->height(),
        widthCoefficient, heightCoefficient);
    QSlider* slider = f.height ? heightSlider : widthSlider;
    // setValue emits nothing when the value does not change, so the handler is called directly to
    // lay the panel out anyway.
    if (slider->value() == f.position)
        f.height ? heightChanged() : widthChanged();
    slider->setValue(f.position);
}

void PlayerWindow::acceptSize() {
    MainWindow* mainWin = mainWindow();
    if (!mainWin)
        return;
    // A width label "300/320" sets visibleWidth to 320 and outputWidth to "300". A plain "320"
    // sets both to 320.
    const AcceptedSize w = AcceptSizeLabel(widthLabel->text());
    const AcceptedSize h = AcceptSizeLabel(heightLabel->text());
    mainWin->visibleWidth = w.crop;
    mainWin->visibleHeight = h.crop;
    mainWin->outputWidth = w.visible;
    mainWin->outputHeight = h.visible;
    if (mainWin->outputSizeLabel)
        mainWin->outputSizeLabel->setText(LangText("Lang_VideoSize", "Video size") + " : " +
                                          mainWin->outputWidth + "x" + mainWin->outputHeight);
    mainWin->updateStatusBar();
    // close() runs closeEvent, which stops the engine and re-enables the main window.
    close();
}

void PlayerWindow::markCut() {
    // The first press records the start mark and the band's left edge and relabels the button. The
    // second press records the end and finishes.
    if (!markingEnd_) {
        markingEnd_ = true;
        markButton->setText(LangText("Lang_MarkEnding", "Mark the end"));
        markButton->setToolTip(
            LangText("Lang_DeleteVideoAfterMark", "Delete the video after this mark"));
        cutStartMark = playPosition;
        bandLeft_ = trackWidth() * core->PercentPos / 100;
        return;
    }
    cutEndMark = playPosition;
    MainWindow* mainWin = mainWindow();
    const std::optional<CutRange> cut = CutFromMarks(cutStartMark, cutEndMark);
    // The window closes before the message, so the message's parent, the main window, has already
    // been re-enabled by closeEvent.
    if (!cut) {
        close();
        QMessageBox::information(mainWin, "Movarin",
                                 LangText("Lang_SelectionFailed",
                                          "The selection failed.\nMark the end after the "
                                          "beginning."));
        return;
    }
    if (mainWin) {
        // The cut is stored as text in the main window, and the duration label and the size
        // estimate are brought up to date with it.
        mainWin->cutStart = QString::number(cut->start);
        mainWin->cutLength = QString::number(cut->length);
        if (mainWin->durationLabel)
            mainWin->durationLabel->setText(LangCaption("Form7", "Label4", "Duration :") + " " +
                                            Q(SecondsToString(cut->length)));
    }
    close();
    if (mainWin)
        mainWin->updateSizeEstimate();
}

void PlayerWindow::cancel() {
    MainWindow* mainWin = mainWindow();
    if (cutting && mainWin) {
        // Cancelling a cut clears it, storing a single space, and shows the whole input's duration
        // again. Cancelling a resize changes nothing.
        mainWin->cutStart = " ";
        mainWin->cutLength = " ";
        if (mainWin->durationLabel)
            mainWin->durationLabel->setText(LangCaption("Form7", "Label4", "Duration :") + " " +
                                            Q(SecondsToString(mainWin->lastProbe.dsMediaDuration)));
        mainWin->updateSizeEstimate();
    }
    close();
}

void PlayerWindow::seekForward() {
    // A relative seek of 8, with the timer restarted so the new position gets polled.
    core->SendCommand("seek 8");
    SeekTimer->start();
}

void PlayerWindow::seekBack() {
    core->SendCommand("seek -8");
    SeekTimer->start();
}

void PlayerWindow::showPausePicture(bool pause) {
    pauseButton->setVisible(pause);
    playButton->setVisible(!pause);
}

void PlayerWindow::togglePause(bool showPlay) {
    showPausePicture(!showPlay);
    // showPlay shows the play picture. With no engine running, only the timer starts, and its
    // seekStep reopens the input. Otherwise the engine toggles pause and polling flips with it,
    // stopping while paused.
    if (!core->Running()) {
        SeekTimer->start();
        return;
    }
    core->SendCommand("pause");
    if (SeekTimer->isActive())
        SeekTimer->stop();
    else
        SeekTimer->start();
}

void PlayerWindow::pausePlayback() {
    togglePause(true);
}

void PlayerWindow::startPlayback() {
    togglePause(false);
}

void PlayerWindow::frameStep() {
    // Polling stops and the play picture shows, as after a pause.
    SeekTimer->stop();
    core->SendCommand("frame_step");
    showPausePicture(false);
}

void PlayerWindow::seekStep() {
    // Only the active window polls. An engine that has ended is restarted on the main window's
    // input.
    if (isActiveWindow())
        QueryPosition();
    if (!core->Running()) {
        MainWindow* mainWin = mainWindow();
        if (mainWin)
            DoOpen({mainWin->Session->input()});
    }
    showPausePicture(true);
}

void PlayerWindow::SeekBarClick(int x) {
    // x is on the track, and the thumb's middle goes under it. With track 445 and thumb 12, a
    // click at 100 gives left 94 and (9400 + 50) / 433 = 21%.
    const int left = ThumbLeftForClick(x, kThumb);
    core->SendCommand("seek " + QString::number(SeekPercent(left, trackWidth(), kThumb)) + " 1");
    QueryPosition();
    Unpaused();
}

void PlayerWindow::SeekBarRelease() {
    // Taking off the frame's one pixel gives the offset on the track.
    const int left = SeekBarSlider->x() - 1;
    core->SendCommand("seek " + QString::number(SeekPercent(left, trackWidth(), kThumb)) + " 1");
    QueryPosition();
    Unpaused();
}

bool PlayerWindow::eventFilter(QObject* watched, QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The frame takes a press only once SetupStart has shown the thumb, and x loses the border
    // pixel.
    if (watched == SeekBarFrame && event->type() == QEvent::MouseButtonPress &&
        SeekBarSlider->isVisible()) {
        SeekBarClick(static_cast<int>(mouse->position().x()) - 1);
        return true;
    }
    if (watched == SeekBarSlider) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() != Qt::LeftButton)
                break;
            seeking_ = true;
            SeekBarSlider->setFrameShadow(QFrame::Sunken);
            // Drags follow the global x, because the thumb's own coordinates shift as it moves.
            // dragX_ advances with each move.
            dragX_ = static_cast<int>(mouse->globalPosition().x());
            return true;
        case QEvent::MouseMove:
            if (!(mouse->buttons() & Qt::LeftButton) || !seeking_)
                break;
            {
                const int x = static_cast<int>(mouse->globalPosition().x());
                const int left =
                    DraggedThumbLeft(SeekBarSlider->x() - 1, x - dragX_, trackWidth(), kThumb);
                dragX_ = x;
                SeekBarSlider->move(1 + left, 1);
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (mouse->button() != Qt::LeftButton || !seeking_)
                break;
            // The release seeks to where the thumb was dropped and lets polling move it again.
            seeking_ = false;
            SeekBarSlider->setFrameShadow(QFrame::Raised);
            SeekBarRelease();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PlayerWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Held-arrow acceleration starts over each time the window is activated.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        steps_ = 0;
}

void PlayerWindow::closeEvent(QCloseEvent* event) {
    MainWindow* mainWin = mainWindow();
    // When the main window is closing or gone, it is left untouched.
    const bool shuttingDown = !mainWin || mainWin->Closing;
    SeekTimer->stop();
    core->ForceStop();
    // Re-enables the main window that openPlayer disabled, after a 100 ms pause.
    if (!shuttingDown) {
        QThread::msleep(100);
        mainWin->setEnabled(true);
    }
    QWidget::closeEvent(event);
}
