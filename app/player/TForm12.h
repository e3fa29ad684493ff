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

class TForm12 : public QWidget, public PlayerView {
    Q_OBJECT

public:
    explicit TForm12(QWidget* parent = nullptr);
    ~TForm12() override;

    int coeff1 = 10000;
    int coeff2 = 10000;
    int Coefficient = 16000;
    int Selection1 = 0;
    int Selection2 = 0;
    int Position = 0;
    Core* core = nullptr;

    QLabel* Image1 = nullptr;
    QWidget* Panel2 = nullptr; // the device's screen
    QWidget* Panel4 = nullptr; // the visible window
    QWidget* Panel1 = nullptr; // the video panel, a native window the engine draws into
    QFrame* Panel3 = nullptr;  // the shade around the screen
    QLabel* Image11 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QSlider* TrackBar2 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* dxCheckbox1 = nullptr;
    QPushButton* futureImage2 = nullptr; // narrower
    QPushButton* futureImage3 = nullptr; // wider
    QPushButton* futureImage4 = nullptr; // lower
    QPushButton* futureImage5 = nullptr; // higher
    QTimer* Timer1 = nullptr;
    QTimer* Timer2 = nullptr;
    QTimer* Timer3 = nullptr;
    QTimer* Timer4 = nullptr;
    QFrame* SeekBarFrame = nullptr;
    QFrame* SeekBarSlider = nullptr;
    QFrame* Panel5 = nullptr; // selection band
    QLabel* Label8 = nullptr;
    QPushButton* futureImage1 = nullptr;  // back 8 s
    QPushButton* futureImage12 = nullptr; // forward 8 s
    QPushButton* futureImage6 = nullptr;  // single frame
    QPushButton* futureImage7 = nullptr;  // pause
    QPushButton* futureImage8 = nullptr;  // play
    QPushButton* dxButton1 = nullptr;     // accept the size
    QPushButton* dxButton2 = nullptr;     // mark start, then end
    QPushButton* dxButton3 = nullptr;     // cancel
    QPushButton* dxButton4 = nullptr;     // fill the screen
    QTimer* SeekTimer = nullptr;

    // Prepares resize mode (true) or cut mode (false) for the main
    // window's device.
    void SetupForm12(bool resize);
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

    void TrackBar1Change();
    void TrackBar2Change();
    // One step of an arrow button.
    void futureImage2Step();
    void futureImage3Step();
    void futureImage4Step();
    void futureImage5Step();
    void dxButton1Click();
    void dxButton2Click();
    void dxButton3Click();
    void dxButton4Click();
    void futureImage1Click();
    void futureImage12Click();
    void futureImage6Click();
    void futureImage7Click();
    void futureImage8Click();
    void SeekTimerTimer();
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
    void arrow(QPushButton* button, QTimer* timer, void (TForm12::*step)());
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
TForm12* Form12();
