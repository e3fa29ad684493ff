// The player and picture window: the input played inside a picture of the
// device, at the scale it will have on the device's screen. Resize mode
// hands back a scale size and a visible size, cut mode a cut start and
// length. The numbers come from app/player/picturegeometry.h, the engine
// from app/player/core.h.
#pragma once

#include "app/player/core.h"
#include "app/player/picturegeometry.h"

#include <QImage>
#include <QWidget>

class QCheckBox;
class QFrame;
class QLabel;
class QPushButton;
class QSlider;
class QTimer;

class PlayerWindow : public QWidget, public PlayerView {
    Q_OBJECT

public:
    explicit PlayerWindow(QWidget* parent = nullptr);
    ~PlayerWindow() override;

    int widthCoefficient = 10000;
    int heightCoefficient = 10000;
    int coefficient = 16000;
    int cutStartMark = 0;
    int cutEndMark = 0;
    int playPosition = 0;
    Core* core = nullptr;

    QLabel* devicePicture = nullptr;
    QWidget* screenPanel = nullptr;  // the device's screen
    QWidget* visiblePanel = nullptr; // the visible window
    QWidget* videoPanel = nullptr;   // the video panel, a native window the engine draws into
    QFrame* shadePanel = nullptr;    // the shade around the screen
    QLabel* shadePicture = nullptr;
    QSlider* widthSlider = nullptr;
    QSlider* heightSlider = nullptr;
    QLabel* widthLabel = nullptr;
    QLabel* heightLabel = nullptr;
    QCheckBox* keepProportionsBox = nullptr;
    QPushButton* narrowerButton = nullptr; // narrower
    QPushButton* widerButton = nullptr;    // wider
    QPushButton* lowerButton = nullptr;    // lower
    QPushButton* higherButton = nullptr;   // higher
    QTimer* narrowerTimer = nullptr;
    QTimer* widerTimer = nullptr;
    QTimer* lowerTimer = nullptr;
    QTimer* higherTimer = nullptr;
    QFrame* SeekBarFrame = nullptr;
    QFrame* SeekBarSlider = nullptr;
    QFrame* selectionBand = nullptr; // selection band
    QLabel* timeLabel = nullptr;
    QPushButton* backButton = nullptr;       // back 8 s
    QPushButton* forwardButton = nullptr;    // forward 8 s
    QPushButton* frameStepButton = nullptr;  // single frame
    QPushButton* pauseButton = nullptr;      // pause
    QPushButton* playButton = nullptr;       // play
    QPushButton* acceptButton = nullptr;     // accept the size
    QPushButton* markButton = nullptr;       // mark start, then end
    QPushButton* cancelButton = nullptr;     // cancel
    QPushButton* fillScreenButton = nullptr; // fill the screen
    QTimer* SeekTimer = nullptr;

    // Prepares resize mode (true) or cut mode (false) for the main
    // window's device.
    void prepare(bool resize);
    // Cut mode: the mark button shows, and cancelling drops the cut.
    bool cutting = false;
    // Stops any engine and starts one on these files.
    void DoOpen(const QStringList& media);
    void QueryPosition();
    void Unpaused();

    // PlayerView.
    void SetupStart() override;
    void SetupPlay() override;
    void SetupStop() override;
    void UpdateSeekBar() override;
    void ShowPosition(long long position, const QString& label) override;
    PlayedInput Input() override;
    void SetTimeShift(long long shift) override;

    void widthChanged();
    void heightChanged();
    // One step of an arrow button.
    void narrowerStep();
    void widerStep();
    void lowerStep();
    void higherStep();
    void acceptSize();
    void markCut();
    void cancel();
    void fillScreen();
    void seekBack();
    void seekForward();
    void frameStep();
    void pausePlayback();
    void startPlayback();
    void seekStep();
    // A click on the seek bar track at x, and a thumb released at its place.
    void SeekBarClick(int x);
    void SeekBarRelease();

    const PlayerLayout& layout() const { return layout_; }
    int trackWidth() const;
    int selectionLeft() const { return bandLeft_; }

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arrow(QPushButton* button, QTimer* timer, void (PlayerWindow::*step)());
    void togglePause(bool showPlay);
    void showPausePicture(bool pause);
    void placeShade();
    PlayerLayout layout_;
    bool seeking_ = false;
    int dragX_ = 0;
    int steps_ = 0;
    int bandLeft_ = -1;
    bool markingEnd_ = false;
    QImage picture_;
};

// The one instance, created at start-up.
PlayerWindow* playerWindow();
