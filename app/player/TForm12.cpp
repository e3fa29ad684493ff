/*
 * Builds and drives the player window used both to resize the picture and to mark a cut. An engine
 * plays into a native child panel. Two sliders size that panel, arrow buttons narrow or widen the
 * visible window around it, and a seek bar follows and sets the play position. One instance is
 * kept in a file-level pointer that Form12() returns, and it reads and writes the main window's
 * fields (TempRep, VidInfo, LMax and HMax, crop and cut values) through Form1(). SetupForm12 lays
 * the controls out for the device and mode before each opening; DoOpen starts the engine, and
 * SeekTimer polls the position while it runs.
 */
#include "TForm12.h"

#include "app/frame/TForm1.h"
#include "app/frame/qtstrings.h"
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
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QThread>
#include <QTimer>

namespace {

// Set by the constructor and cleared by the destructor only while it still points to that window.
TForm12* instance = nullptr;

// The seek thumb's width, passed to every thumb calculation and used for its geometry.
constexpr int kThumb = 12;
// The window width in both modes; only the height changes between them.
constexpr int kWidth = 704;

// The engine draws into this window; Qt only blackens it while no engine
// runs, so that it never paints over the picture.
class VideoPanel : public QWidget {
public:
    explicit VideoPanel(QWidget* parent) : QWidget(parent) {
        // A native window gives the engine a winId to draw into. Opaque painting and no system
        // background stop Qt from clearing the area before paintEvent.
        setAttribute(Qt::WA_NativeWindow);
        setAttribute(Qt::WA_DontCreateNativeAncestors, false);
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_NoSystemBackground);
    }
    // Set by SetupStart and cleared by SetupStop; while it is true, paintEvent draws nothing over
    // the engine's picture.
    bool playing = false;

protected:
    void paintEvent(QPaintEvent*) override {
        if (playing)
            return;
        QPainter p(this);
        p.fillRect(rect(), QColor(0x10, 0x10, 0x10));
    }
};

// A widget filled black through its palette, used for the screen panel and the visible window
// inside it.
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
    // Only the 32x24 size matters here; callers move each button into place.
    b->setGeometry(0, 0, 32, 24);
    return b;
}

// The shade: each channel keeps 95/256 of its value.
QImage Darkened(const QImage& source) {
    // RGB888 has three bytes per pixel, so the inner loop walks width*3 bytes and leaves any
    // scan-line padding. Each byte becomes value*95/256, so 255 gives 94.
    QImage image = source.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width() * 3; ++x)
            line[x] = static_cast<uchar>((255 - 160) * line[x] >> 8);
    }
    return image;
}

// Runs the event loop for at least the given time, in slices of up to 20 ms of events followed by
// 10 ms of sleep. The do-while always runs once, so Pump(0) still processes one round.
void Pump(int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    } while (clock.elapsed() < milliseconds);
}

} // namespace

TForm12* Form12() {
    return instance;
}

TForm12::TForm12(QWidget* parent) : QWidget(parent) {
    instance = this;
    setObjectName("Form12");
    setWindowTitle(LangText("Lang_ResizeVideo", "Resize the video"));
    // Height 685 is the resize layout; SetupForm12 sets the height for each mode.
    setFixedSize(kWidth, 685);
    core = new Core(this, this);

    Image1 = new QLabel(this);
    Image1->setObjectName("Image1");
    Image1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Image1->setGeometry(0, 0, 696, 593);

    Panel3 = new QFrame(this);
    Panel3->setObjectName("Panel3");
    Image11 = new QLabel(Panel3);
    Image11->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    Panel2 = BlackPanel(this);
    Panel2->setObjectName("Panel2");
    Panel4 = BlackPanel(Panel2);
    Panel4->setObjectName("Panel4");
    // Panel2 is the device screen, Panel4 the visible window inside it, and Panel1 the video panel
    // inside Panel4 that the engine draws into.
    Panel1 = new VideoPanel(Panel4);
    Panel1->setObjectName("Panel1");

    TrackBar1 = new QSlider(Qt::Horizontal, this);
    TrackBar1->setObjectName("TrackBar1");
    TrackBar2 = new QSlider(Qt::Horizontal, this);
    TrackBar2->setObjectName("TrackBar2");
    for (QSlider* s : {TrackBar1, TrackBar2})
        s->setMinimum(1);
    TrackBar1->setGeometry(8, 600, 200, 22);
    TrackBar2->setGeometry(8, 628, 200, 22);
    Label1 = new QLabel(this);
    Label1->setObjectName("Label1");
    Label1->setGeometry(212, 600, 90, 22);
    Label2 = new QLabel(this);
    Label2->setObjectName("Label2");
    Label2->setGeometry(212, 628, 90, 22);
    dxCheckbox1 = new QCheckBox(LangCaption("Form12", "dxCheckbox1", "Keep proportions"), this);
    dxCheckbox1->setObjectName("dxCheckbox1");
    dxCheckbox1->setGeometry(8, 656, 300, 22);

    futureImage2 = IconButton(this, "futureImage2", QStyle::SP_ArrowLeft);
    futureImage3 = IconButton(this, "futureImage3", QStyle::SP_ArrowRight);
    futureImage4 = IconButton(this, "futureImage4", QStyle::SP_ArrowUp);
    futureImage5 = IconButton(this, "futureImage5", QStyle::SP_ArrowDown);
    futureImage2->move(306, 614);
    futureImage3->move(342, 614);
    futureImage4->move(386, 600);
    futureImage5->move(386, 628);
    Timer1 = new QTimer(this);
    Timer2 = new QTimer(this);
    Timer3 = new QTimer(this);
    Timer4 = new QTimer(this);
    arrow(futureImage2, Timer1, &TForm12::futureImage2Step);
    arrow(futureImage3, Timer2, &TForm12::futureImage3Step);
    arrow(futureImage4, Timer3, &TForm12::futureImage4Step);
    arrow(futureImage5, Timer4, &TForm12::futureImage5Step);

    SeekBarFrame = new QFrame(this);
    SeekBarFrame->setObjectName("SeekBarFrame");
    SeekBarFrame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    SeekBarFrame->setLineWidth(1);
    // The extra 2 pixels leave a one-pixel border on each side of a 445-pixel track, which is why
    // the thumb and band sit at x = 1 + offset.
    SeekBarFrame->setGeometry(8, 559, 445 + 2, 20);
    Panel5 = new QFrame(SeekBarFrame);
    Panel5->setObjectName("Panel5");
    Panel5->setAutoFillBackground(true);
    QPalette band = Panel5->palette();
    band.setColor(QPalette::Window, QColor(120, 160, 220));
    Panel5->setPalette(band);
    // Panel5 is the band from the beginning mark to the current position; UpdateSeekBar shows it
    // only after a beginning is marked.
    Panel5->hide();
    SeekBarSlider = new QFrame(SeekBarFrame);
    SeekBarSlider->setObjectName("SeekBarSlider");
    SeekBarSlider->setFrameStyle(QFrame::Panel | QFrame::Raised);
    SeekBarSlider->setLineWidth(2);
    SeekBarSlider->setAutoFillBackground(true);
    SeekBarSlider->setGeometry(1, 1, kThumb, 18);
    SeekBarSlider->hide();
    // eventFilter handles a click on the frame as a seek and presses on the thumb as a drag.
    SeekBarFrame->installEventFilter(this);
    SeekBarSlider->installEventFilter(this);

    Label8 = new QLabel("00:00:00", this);
    Label8->setObjectName("Label8");
    Label8->setGeometry(460, 560, 64, 20);

    futureImage1 = IconButton(this, "futureImage1", QStyle::SP_MediaSeekBackward);
    futureImage7 = IconButton(this, "futureImage7", QStyle::SP_MediaPause);
    futureImage8 = IconButton(this, "futureImage8", QStyle::SP_MediaPlay);
    futureImage12 = IconButton(this, "futureImage12", QStyle::SP_MediaSeekForward);
    futureImage6 = IconButton(this, "futureImage6", QStyle::SP_MediaSkipForward);
    // Play starts hidden. Pause and play swap in one spot through showPausePicture.
    futureImage8->hide();
    connect(futureImage1, &QPushButton::clicked, this, &TForm12::futureImage1Click);
    connect(futureImage12, &QPushButton::clicked, this, &TForm12::futureImage12Click);
    connect(futureImage6, &QPushButton::clicked, this, &TForm12::futureImage6Click);
    connect(futureImage7, &QPushButton::clicked, this, &TForm12::futureImage7Click);
    connect(futureImage8, &QPushButton::clicked, this, &TForm12::futureImage8Click);

    dxButton1 = new QPushButton(LangCaption("Form12", "dxButton1", "OK"), this);
    dxButton1->setObjectName("dxButton1");
    dxButton1->setGeometry(440, 600, 120, 28);
    dxButton4 = new QPushButton(LangCaption("Form12", "dxButton4", "Maximize video"), this);
    dxButton4->setObjectName("dxButton4");
    dxButton4->setGeometry(440, 634, 120, 28);
    dxButton2 = new QPushButton(this);
    dxButton2->setObjectName("dxButton2");
    dxButton3 = new QPushButton(LangCaption("Form12", "dxButton3", "Cancel"), this);
    dxButton3->setObjectName("dxButton3");
    connect(dxButton1, &QPushButton::clicked, this, &TForm12::dxButton1Click);
    connect(dxButton2, &QPushButton::clicked, this, &TForm12::dxButton2Click);
    connect(dxButton3, &QPushButton::clicked, this, &TForm12::dxButton3Click);
    connect(dxButton4, &QPushButton::clicked, this, &TForm12::dxButton4Click);
    connect(TrackBar1, &QSlider::valueChanged, this, &TForm12::TrackBar1Change);
    connect(TrackBar2, &QSlider::valueChanged, this, &TForm12::TrackBar2Change);

    SeekTimer = new QTimer(this);
    SeekTimer->setInterval(1000);
    connect(SeekTimer, &QTimer::timeout, this, &TForm12::SeekTimerTimer);

    // Image1 goes under the panels as the backdrop. SetupForm12(true) gives the first showing the
    // resize layout.
    Image1->lower();
    SetupForm12(true);
}

TForm12::~TForm12() {
    // The timer stops before the engine, so SeekTimerTimer cannot see a stopped engine and reopen
    // the input through DoOpen.
    SeekTimer->stop();
    core->ForceStop();
    if (instance == this)
        instance = nullptr;
}

// A press runs one step at once and starts the 100 ms timer. Each tick runs StepsForTick(steps_)
// steps, and a release stops the timer and resets the count. All four arrow buttons share steps_.
void TForm12::arrow(QPushButton* button, QTimer* timer, void (TForm12::*step)()) {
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

void TForm12::SetupForm12(bool resize) {
    TForm1* f1 = Form1();
    move(x(), 0);
    // The marks and band are reset, so each opening starts with no beginning marked.
    bandLeft_ = -1;
    Panel5->hide();
    Selection1 = 0;
    markingEnd_ = false;

    DeviceState device;
    if (f1)
        device = *f1;
    // The layout's largest output is written back to the main window's LMax and HMax, which
    // OuvrirLecteur and dxButton4Click read later.
    layout_ = LayoutForDevice(device);
    if (f1) {
        f1->LMax = layout_.lMax;
        f1->HMax = layout_.hMax;
    }

    for (QWidget* w : std::initializer_list<QWidget*>{futureImage2, futureImage3, futureImage4,
                                                      futureImage5, dxButton1, TrackBar1, TrackBar2,
                                                      Label1, Label2, Panel3, dxCheckbox1})
        w->setVisible(resize);
    dxButton2->setVisible(!resize);
    // Resize mode and the device "PC" keep these positions; cut mode on any other device moves the
    // bar and buttons 80 pixels up and makes the window 80 pixels shorter.
    int bar = 559, bottom = 600, height = 685;
    // Set at each opening: the language may have changed since.
    futureImage2->setToolTip(LangText("Lang_Narrower", "Narrower"));
    futureImage3->setToolTip(LangText("Lang_Wider", "Wider"));
    futureImage4->setToolTip(LangText("Lang_Lower", "Lower"));
    futureImage5->setToolTip(LangText("Lang_Higher", "Higher"));
    if (resize) {
        setWindowTitle(LangText("Lang_ResizeVideo", "Resize the video"));
    } else {
        setWindowTitle(LangText("Lang_CuttingVideo", "Cut the video"));
        dxButton2->setText(LangText("Lang_MarkBegining", "Mark the beginning"));
        dxButton2->setToolTip(
            LangText("Lang_DeleteVideoBeforeMark", "Delete the video before this mark"));
        // PC keeps the full layout, whatever device the window showed before.
        if (device.Device != "PC")
            bar = 479, bottom = 520, height = 605;
    }
    SeekBarFrame->move(8, bar);
    Label8->move(460, bar + 1);
    const int buttonsTop = bar + 2;
    int left = 528;
    // The four transport buttons sit 36 pixels apart from x 528; play takes the pause button's
    // place.
    for (QPushButton* b : {futureImage1, futureImage7, futureImage12, futureImage6}) {
        b->move(left, buttonsTop);
        left += 36;
    }
    futureImage8->move(futureImage7->pos());
    if (resize) {
        dxButton3->setGeometry(570, bottom, 120, 28);
        dxButton2->setGeometry(200, bottom, 200, 28);
    } else {
        dxButton2->setGeometry(180, bottom, 220, 28);
        dxButton3->setGeometry(420, bottom, 120, 28);
    }
    setFixedSize(kWidth, height);
    Label8->setText("00:00:00");

    // Without a main window or a readable file, picture_ is null and Image1 falls back to 696x593.
    picture_ = f1 ? QImage(Q(ResolveCase(S(f1->TempRep + layout_.picture)))) : QImage();
    QImage shown = picture_;
    // A positive stretchDen scales only the height by stretchNum/stretchDen; 2/1 turns a 300-pixel
    // height into 600.
    if (layout_.stretchDen > 0 && !picture_.isNull())
        shown = picture_.scaled(picture_.width(),
                                picture_.height() * layout_.stretchNum / layout_.stretchDen);
    Image1->setPixmap(QPixmap::fromImage(shown));
    Image1->move(layout_.image);
    Image1->resize(shown.isNull() ? QSize(696, 593) : shown.size());
    Panel2->setGeometry(layout_.screen);
    coeff1 = layout_.coeff1;
    coeff2 = layout_.coeff2;

    // The shade is the same picture darkened and offset by Panel3's position, so it lines up with
    // Image1.
    Image11->setPixmap(shown.isNull() ? QPixmap() : QPixmap::fromImage(Darkened(shown)));
    Image11->resize(Image1->size());
    // The visible window and the video panel both start at the full screen size; the sliders and
    // arrows narrow them later.
    Panel4->setGeometry(0, 0, layout_.screen.width(), layout_.screen.height());
    Panel1->setGeometry(0, 0, layout_.screen.width(), layout_.screen.height());
    Panel3->setGeometry(layout_.screen);
    Image11->move(Image1->x() - Panel3->x(), Image1->y() - Panel3->y());
}

void TForm12::DoOpen(const QStringList& media) {
    core->ForceStop();
    // The end of the previous engine is handled before the next starts.
    Pump(360);
    // It then waits up to 50 more rounds of at least 20 ms each for the engine to report that it
    // stopped, and goes on either way.
    for (int i = 0; i < 50 && core->Running(); ++i)
        Pump(20);
    TForm1* f1 = Form1();
    core->MediaURL = media;
    PlayerSettings& s = core->Settings;
    if (f1) {
        s.workspace = f1->TempRep;
        // Volume, normalisation, live effect, no-audio and audio track are read from the main
        // window's controls at each opening, so playback follows the current options.
        s.volume = f1->Label18 ? f1->Label18->text().toInt() : 0;
        s.normalize = f1->sCheckBox3 && f1->sCheckBox3->isChecked();
        s.liveEffect = f1->sCheckBox2 && f1->sCheckBox2->isChecked();
        s.noAudio = f1->dxCheckbox3 && f1->dxCheckbox3->isChecked();
        s.audioId = f1->nb_audio;
    }
    // winId makes Panel1 native if it is not yet, and hands its handle to the engine.
    s.window = Panel1->winId();
    core->Start();
}

void TForm12::QueryPosition() {
    core->SendCommand("get_percent_pos");
    core->SendCommand("get_time_pos");
    // The poll timer is restarted only while the engine runs.
    Unpaused();
}

void TForm12::Unpaused() {
    if (core->Running())
        SeekTimer->start();
}

void TForm12::SetupStart() {
    // The thumb goes back to the start and the panel stops blackening, so the engine's picture
    // shows.
    SeekBarSlider->move(1, 1);
    SeekBarSlider->show();
    static_cast<VideoPanel*>(Panel1)->playing = true;
    SeekTimer->start();
}

void TForm12::SetupPlay() {
    seeking_ = false;
}

void TForm12::SetupStop() {
    SeekBarSlider->hide();
    static_cast<VideoPanel*>(Panel1)->playing = false;
    // update() repaints Panel1 black now that playing is false.
    Panel1->update();
}

int TForm12::trackWidth() const {
    return SeekBarFrame->contentsRect().width();
}

void TForm12::UpdateSeekBar() {
    const int percent = core->PercentPos;
    // While the user drags the thumb (seeking_), it is left where the drag put it; the band is
    // still updated.
    if (!seeking_)
        SeekBarSlider->move(1 + ThumbLeftForPercent(percent, trackWidth(), kThumb), 1);
    if (bandLeft_ >= 0) {
        // The band runs from bandLeft_ to the position's pixel: on a 445-pixel track at 50 percent
        // it ends at 222, so with bandLeft_ 100 it is 122 wide. It hides while the position is
        // before the mark.
        const int width = trackWidth() * percent / 100 - bandLeft_;
        Panel5->setGeometry(1 + bandLeft_, 1, std::max(0, width), SeekBarFrame->height() - 2);
        Panel5->setVisible(width > 0);
    }
}

void TForm12::ShowPosition(long long position, const QString& label) {
    // Position is what the cut marks record, narrowed to int.
    Position = static_cast<int>(position);
    Label8->setText(label);
}

PlayedInput TForm12::Input() {
    PlayedInput in;
    // Without a main window the default PlayedInput is returned.
    if (TForm1* f1 = Form1()) {
        in.path = f1->Edit1 ? f1->Edit1->text() : QString();
        in.duration = f1->VidInfo.dsMediaDuration;
        in.timeShift = f1->VidInfo.dsMediaTimeShift;
    }
    return in;
}

void TForm12::SetTimeShift(long long shift) {
    if (TForm1* f1 = Form1())
        f1->VidInfo.dsMediaTimeShift = static_cast<int>(shift);
}

void TForm12::placeShade() {
    // Panel1's place in window coordinates is the sum of the three nested offsets. Image11 moves
    // by the opposite of Panel3's position, so the darkened picture stays aligned with Image1.
    Panel3->setGeometry(Panel2->x() + Panel4->x() + Panel1->x(),
                        Panel2->y() + Panel4->y() + Panel1->y(), Panel1->width(), Panel1->height());
    Image11->move(Image1->x() - Panel3->x(), Image1->y() - Panel3->y());
}

void TForm12::TrackBar1Change() {
    const int position = TrackBar1->value();
    // The width comes from coeff1 and the position, centred in Panel4.
    const int width = VideoPanelSize(coeff1, position);
    Panel1->setGeometry(CentredOffset(Panel4->width(), width), Panel1->y(), width,
                        Panel1->height());
    if (dxCheckbox1->isChecked()) {
        const int t = HeightForWidth(position, Coefficient);
        // With proportions kept, the height slider moves only when SliderFollows agrees. Its
        // setValue emits valueChanged when the value changes, which runs TrackBar2Change.
        if (SliderFollows(TrackBar2->value(), t))
            TrackBar2->setValue(t);
    }
    placeShade();
    Label1->setText(SizeLabel(position, Panel4->width(), coeff1, true));
}

void TForm12::TrackBar2Change() {
    const int position = TrackBar2->value();
    const int height = VideoPanelSize(coeff2, position);
    Panel1->setGeometry(Panel1->x(), CentredOffset(Panel4->height(), height), Panel1->width(),
                        height);
    if (dxCheckbox1->isChecked()) {
        // The mirror of TrackBar1Change: Coefficient gives the width for this height.
        const int t = WidthForHeight(position, Coefficient);
        if (SliderFollows(TrackBar1->value(), t))
            TrackBar1->setValue(t);
    }
    placeShade();
    Label2->setText(SizeLabel(position, Panel4->height(), coeff2, true));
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

void TForm12::futureImage2Step() {
    VisibleSpan s = SpanX(Panel4, Panel1);
    // Panel4 and Panel1 move together, and only when ShrinkSpan reports a change; the label is
    // refreshed either way.
    if (ShrinkSpan(s)) {
        Panel4->setGeometry(s.start, Panel4->y(), s.size, Panel4->height());
        Panel1->move(s.video, Panel1->y());
    }
    Label1->setText(SizeLabel(TrackBar1->value(), Panel4->width(), coeff1, false));
}

void TForm12::futureImage3Step() {
    VisibleSpan s = SpanX(Panel4, Panel1);
    // Growth is bounded by the screen panel's width.
    if (GrowSpan(s, Panel2->width())) {
        Panel4->setGeometry(s.start, Panel4->y(), s.size, Panel4->height());
        Panel1->move(s.video, Panel1->y());
    }
    Label1->setText(SizeLabel(TrackBar1->value(), Panel4->width(), coeff1, false));
}

void TForm12::futureImage4Step() {
    VisibleSpan s = SpanY(Panel4, Panel1);
    if (ShrinkSpan(s)) {
        Panel4->setGeometry(Panel4->x(), s.start, Panel4->width(), s.size);
        Panel1->move(Panel1->x(), s.video);
    }
    Label2->setText(SizeLabel(TrackBar2->value(), Panel4->height(), coeff2, true));
}

void TForm12::futureImage5Step() {
    VisibleSpan s = SpanY(Panel4, Panel1);
    // Growth is bounded by the screen panel's height.
    if (GrowSpan(s, Panel2->height())) {
        Panel4->setGeometry(Panel4->x(), s.start, Panel4->width(), s.size);
        Panel1->move(Panel1->x(), s.video);
    }
    Label2->setText(SizeLabel(TrackBar2->value(), Panel4->height(), coeff2, false));
}

void TForm12::dxButton4Click() {
    TForm1* f1 = Form1();
    if (!f1)
        return;
    const FillScreen f = FillScreenPosition(
        f1->VidInfo.dsMediaVideoWidth.toInt(), f1->VidInfo.dsMediaVideoHeight.toInt(), f1->LMax,
        f1->HMax, Panel4->width(), Panel4->height(), coeff1, coeff2);
    // FillScreenPosition picks one slider and its position. A slider already at that value emits
    // nothing on setValue, so its change handler is called directly to lay out anyway.
    QSlider* slider = f.height ? TrackBar2 : TrackBar1;
    if (slider->value() == f.position)
        f.height ? TrackBar2Change() : TrackBar1Change();
    slider->setValue(f.position);
}

void TForm12::dxButton1Click() {
    TForm1* f1 = Form1();
    if (!f1)
        return;
    // The sizes are read back from the label text, so the main window keeps what the labels show.
    const AcceptedSize w = AcceptSizeLabel(Label1->text());
    const AcceptedSize h = AcceptSizeLabel(Label2->text());
    f1->Crop1 = w.crop;
    f1->Crop2 = h.crop;
    f1->VidL = w.visible;
    f1->VidH = h.visible;
    if (f1->Label7)
        f1->Label7->setText(LangText("Lang_VideoSize", "Video size") + " : " + f1->VidL + "x" +
                            f1->VidH);
    f1->MAJBar();
    close();
}

void TForm12::dxButton2Click() {
    // The first press records the beginning and the band's pixel start and relabels the button;
    // the second press records the end.
    if (!markingEnd_) {
        markingEnd_ = true;
        dxButton2->setText(LangText("Lang_MarkEnding", "Mark the end"));
        dxButton2->setToolTip(
            LangText("Lang_DeleteVideoAfterMark", "Delete the video after this mark"));
        Selection1 = Position;
        bandLeft_ = trackWidth() * core->PercentPos / 100;
        return;
    }
    Selection2 = Position;
    TForm1* f1 = Form1();
    const std::optional<CutRange> cut = CutFromMarks(Selection1, Selection2);
    // With no valid range the window closes and the message follows, leaving Coup1 and Coup2 as
    // they were.
    if (!cut) {
        close();
        QMessageBox::information(f1, "Movarin",
                                 LangText("Lang_SelectionFailed",
                                          "The selection failed.\nMark the end after the "
                                          "beginning."));
        return;
    }
    if (f1) {
        f1->Coup1 = QString::number(cut->start);
        f1->Coup2 = QString::number(cut->length);
        if (f1->Label14)
            f1->Label14->setText(LangCaption("Form7", "Label4", "Duration :") + " " +
                                 Q(SecondsToString(cut->length)));
    }
    close();
    if (f1)
        f1->MAJTaille();
}

void TForm12::dxButton3Click() {
    TForm1* f1 = Form1();
    // dxButton2 is hidden only in resize mode, so Cancel resets the cut to single spaces and the
    // full duration only in cut mode; in resize mode it just closes.
    if (!dxButton2->isHidden() && f1) {
        f1->Coup1 = " ";
        f1->Coup2 = " ";
        if (f1->Label14)
            f1->Label14->setText(LangCaption("Form7", "Label4", "Duration :") + " " +
                                 Q(SecondsToString(f1->VidInfo.dsMediaDuration)));
        f1->MAJTaille();
    }
    close();
}

void TForm12::futureImage12Click() {
    core->SendCommand("seek 8");
    // Polling restarts so the position label follows the jump.
    SeekTimer->start();
}

void TForm12::futureImage1Click() {
    core->SendCommand("seek -8");
    SeekTimer->start();
}

void TForm12::showPausePicture(bool pause) {
    futureImage7->setVisible(pause);
    futureImage8->setVisible(!pause);
}

void TForm12::togglePause(bool showPlay) {
    // showPlay true shows the play button.
    showPausePicture(!showPlay);
    // With no engine running, only the poll restarts, and its next tick opens the input again.
    if (!core->Running()) {
        SeekTimer->start();
        return;
    }
    core->SendCommand("pause");
    // The poll is toggled with the engine, so a paused player is not polled.
    if (SeekTimer->isActive())
        SeekTimer->stop();
    else
        SeekTimer->start();
}

void TForm12::futureImage7Click() {
    togglePause(true);
}

void TForm12::futureImage8Click() {
    togglePause(false);
}

void TForm12::futureImage6Click() {
    // Polling stops and the play button shows, leaving the paused look after the step.
    SeekTimer->stop();
    core->SendCommand("frame_step");
    showPausePicture(false);
}

void TForm12::SeekTimerTimer() {
    // Polls only while this window is active. If the engine has stopped, the main window's input
    // is opened again, and the pause button is shown after every tick.
    if (isActiveWindow())
        QueryPosition();
    if (!core->Running()) {
        TForm1* f1 = Form1();
        if (f1 && f1->Edit1)
            DoOpen({f1->Edit1->text()});
    }
    showPausePicture(true);
}

void TForm12::SeekBarClick(int x) {
    // The click's x becomes a thumb left edge, then a percentage of the track, sent in the same
    // form SeekBarRelease uses.
    const int left = ThumbLeftForClick(x, kThumb);
    core->SendCommand("seek " + QString::number(SeekPercent(left, trackWidth(), kThumb)) + " 1");
    QueryPosition();
    Unpaused();
}

void TForm12::SeekBarRelease() {
    // The thumb's left edge within the track is its x minus the one-pixel border.
    const int left = SeekBarSlider->x() - 1;
    core->SendCommand("seek " + QString::number(SeekPercent(left, trackWidth(), kThumb)) + " 1");
    QueryPosition();
    Unpaused();
}

bool TForm12::eventFilter(QObject* watched, QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // A press on the frame seeks only while the thumb is visible, that is while playing; the -1
    // removes the border.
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
            // Global coordinates keep the reference steady while the thumb moves under the cursor.
            dragX_ = static_cast<int>(mouse->globalPosition().x());
            return true;
        case QEvent::MouseMove:
            if (!(mouse->buttons() & Qt::LeftButton) || !seeking_)
                break;
            {
                const int x = static_cast<int>(mouse->globalPosition().x());
                // DraggedThumbLeft applies the movement since the last event, keeping the edge
                // within the track; dragX_ then moves to the current x, so each event adds only
                // its own change.
                const int left =
                    DraggedThumbLeft(SeekBarSlider->x() - 1, x - dragX_, trackWidth(), kThumb);
                dragX_ = x;
                SeekBarSlider->move(1 + left, 1);
            }
            return true;
        case QEvent::MouseButtonRelease:
            if (mouse->button() != Qt::LeftButton || !seeking_)
                break;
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

void TForm12::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Activation resets the count of arrow presses, so a later press starts from the slowest
    // stepping.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        steps_ = 0;
}

void TForm12::closeEvent(QCloseEvent* event) {
    TForm1* f1 = Form1();
    // When the main window is gone or closing it is left alone; otherwise it is enabled again
    // after 100 ms, having been disabled by OuvrirLecteur.
    const bool shuttingDown = !f1 || f1->Closing;
    SeekTimer->stop();
    core->ForceStop();
    if (!shuttingDown) {
        QThread::msleep(100);
        f1->setEnabled(true);
    }
    QWidget::closeEvent(event);
}
