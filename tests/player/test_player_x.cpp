// The player on a real X server (a private Xvfb): the engine draws the
// moving video inside the player window's panel, pause and seek move the
// time label, closing the window ends the engine; "Movarin -play" and the
// Play button show a file in the player's own window.
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/player/playerwindow.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "tests/jobs/windowfixture.h"
#include "tests/support/media.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private X server on a free display, chosen by the server itself.
class XServer : public ::testing::Environment {
public:
    // Starts Xvfb in a forked child and asks it to pick a free display itself and write the
    // display number on a pipe; the parent reads that number, points DISPLAY at it and selects the
    // xcb platform before the application is made.
    void SetUp() override {
        int fds[2];
        // If the child's exec fails, it leaves through _exit(127) and its end of the pipe closes,
        // so the read below meets end of file, the display stays empty and set-up fails.
        ASSERT_EQ(::pipe(fds), 0);
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24",
                     "-nolisten", "tcp", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(fds[1]);
        std::string display;
        pollfd p{fds[0], POLLIN, 0};
        char c = 0;
        // Reads one byte at a time until a newline, end of file, a read error, or 10 s with
        // nothing to read. For example, "1\n" gives "1" and the display ":1".
        while (::poll(&p, 1, 10000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n')
            display += c;
        ::close(fds[0]);
        ASSERT_FALSE(display.empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", (":" + display).c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        // Called only once DISPLAY and QT_QPA_PLATFORM are set, so anything it creates reads the
        // private server's values.
        EnsureApplication();
    }
    void TearDown() override {
        // A pid of -1 means the fork failed or set-up never ran, so there is no server to stop.
        // waitpid reaps the server so no zombie outlives the run.
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
};

// Each channel may differ by up to 27, which absorbs the drift that encoding and scaling add. For
// example, a pixel of (30,190,70) still matches the colour (32,192,64).
bool Near(QRgb pixel, QColor colour) {
    return std::abs(qRed(pixel) - colour.red()) < 28 &&
           std::abs(qGreen(pixel) - colour.green()) < 28 &&
           std::abs(qBlue(pixel) - colour.blue()) < 28;
}

// The share of the rectangle's pixels (screen coordinates) showing the colour.
double ColourShare(const QRect& rect, QColor colour) {
    // Grabs the whole root window on every call, so each share reflects what the screen shows at
    // that moment.
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
    // Clipping to the screen keeps pixel() inside the image, and an empty rectangle returns 0
    // rather than dividing by zero.
    const QRect r = rect.intersected(screen.rect());
    if (r.isEmpty())
        return 0;
    int hits = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            hits += Near(screen.pixel(x, y), colour);
    // QRect's right() and bottom() are inclusive, so width times height equals the number of
    // pixels the loops visited.
    return double(hits) / (r.width() * r.height());
}

bool MakeColourClip(const std::string& path, const char* colour, int seconds) {
    // Makes a single-colour 320x240 clip at 25 frames per second, lasting the given seconds; it is
    // true only if ffmpeg exits with 0.
    return RunCapture("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                 std::string("color=c=") + colour + ":size=320x240:rate=25", "-t",
                                 std::to_string(seconds), "-c:v", "mpeg4", path}) == 0;
}

bool EngineOf(pid_t pid) {
    // Signal 0 only checks that the process exists. The pid > 0 guard matters because kill with 0
    // or -1 would address whole process groups.
    return pid > 0 && ::kill(pid, 0) == 0;
}

std::vector<ProcessInfo> Players(const std::string& workspace) {
    std::vector<ProcessInfo> found;
    // Keeps only the workspace's processes whose name contains "mplayer", so other players on the
    // machine are ignored.
    for (const ProcessInfo& p : ProcessSnapshot())
        if (IsWorkspaceProcess(p, workspace) && p.name.find("mplayer") != std::string::npos)
            found.push_back(p);
    return found;
}

} // namespace

TEST(PlayerX, VideoPlaysInThePanelPausesSeeksAndEndsWithTheWindow) {
    WindowFixture w;
    PlayerWindow playerWin;
    const std::string clip = w.home.path("green.avi");
    const QColor green(0x20, 0xc0, 0x40);
    ASSERT_TRUE(MakeColourClip(clip, "0x20c040", 20));
    MainWindow* mainWin = w.mainWin.get();
    mainWin->Device = "PDA";
    mainWin->visibleWidth = 320;
    mainWin->visibleHeight = 240;
    mainWin->lastProbe.dsMediaVideoWidth = "320";
    mainWin->lastProbe.dsMediaVideoHeight = "240";
    mainWin->lastProbe.dsMediaDuration = 20;
    mainWin->lastProbe.dsMediaTimeShift = -1;
    mainWin->noAudioBox->setChecked(true); // no sound on the test machine
    mainWin->Session->setInput(QString::fromStdString(clip));

    mainWin->resizePicture();
    ASSERT_TRUE(playerWin.core->Running());
    // The pid is read while the engine runs, so its end can still be checked after core stops.
    const pid_t engine = static_cast<pid_t>(playerWin.core->ProcessId());
    playerWin.activateWindow();
    // A position of 2 s shows that the engine is playing and reporting before any pixels are
    // sampled.
    ASSERT_TRUE(WaitFor([&] { return playerWin.playPosition >= 2; }, 15000))
        << "no position; label " << playerWin.timeLabel->text().toStdString();
    // The panel is mapped to global coordinates because ColourShare measures screen pixels.
    const QRect panel(playerWin.videoPanel->mapToGlobal(QPoint(0, 0)),
                      playerWin.videoPanel->size());
    EXPECT_GT(ColourShare(panel, green), 0.9);
    // Around the screen the device picture shows, not the video.
    const QRect beside(playerWin.mapToGlobal(QPoint(5, 5)), QSize(40, 40));
    EXPECT_LT(ColourShare(beside, green), 0.05);
    EXPECT_TRUE(playerWin.SeekBarSlider->isVisible());

    // Paused for three seconds, the position barely moves.
    ASSERT_TRUE(WaitFor([&] { return playerWin.playPosition >= 3; }, 5000));
    playerWin.pausePlayback();
    EXPECT_TRUE(playerWin.playButton->isVisible());
    const int paused = playerWin.playPosition;
    WaitFor([] { return false; }, 3000);
    playerWin.startPlayback();
    const QString before = playerWin.timeLabel->text();
    ASSERT_TRUE(WaitFor([&] { return playerWin.timeLabel->text() != before; }, 5000));
    // Had the pause not held, the 3 s wait would have added at least 3 s. For example, paused at
    // 3, the position must be 6 or less once the label moves again.
    EXPECT_LE(playerWin.playPosition, paused + 3);

    // A click at three quarters of the seek bar.
    playerWin.SeekBarClick(playerWin.trackWidth() * 3 / 4);
    // Three quarters of a 20 s clip is 15 s, and waiting only for 13 leaves room for keyframe
    // seeking.
    EXPECT_TRUE(WaitFor([&] { return playerWin.playPosition >= 13; }, 5000))
        << playerWin.timeLabel->text().toStdString();
    EXPECT_GT(playerWin.SeekBarSlider->x(), playerWin.trackWidth() / 2);
    const int there = playerWin.playPosition;
    // Going back from about 15 s must reach 10 s or less, which leaves 3 s of slack on the 8 s
    // step.
    playerWin.seekBack(); // 8 s back
    EXPECT_TRUE(WaitFor([&] { return playerWin.playPosition <= there - 5; }, 5000))
        << playerWin.timeLabel->text().toStdString();

    // Closing the window mid-play ends the engine and gives the main window back.
    playerWin.close();
    EXPECT_FALSE(playerWin.core->Running());
    EXPECT_TRUE(mainWin->isEnabled());
    EXPECT_TRUE(WaitFor([&] { return !EngineOf(engine); }, 2000));
    EXPECT_TRUE(Players(w.workspace).empty());
}

// This X server has no Xv: the engine falls back to plain X11 output, which
// must still scale the whole frame to the panel the size sliders set. A
// 640x480 frame of four coloured quarters on a PDA (320x240) screen shows
// its four quarters in the panel's four quarters, before and after the
// width slider narrows the panel.
TEST(PlayerX, WholeFrameFillsThePanelWithoutXv) {
    WindowFixture w;
    PlayerWindow playerWin;
    const std::string clip = w.home.path("quarters.avi");
    // Four 320x240 colour sources, stacked two by two, give one 640x480 frame with red, green,
    // blue and yellow quarters. -q:v 2 keeps the colour edges sharp.
    ASSERT_EQ(RunCapture("ffmpeg", {"-v",
                                    "error",
                                    "-y",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "color=c=0xc02020:s=320x240:r=25:d=20",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "color=c=0x20c020:s=320x240:r=25:d=20",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "color=c=0x2020c0:s=320x240:r=25:d=20",
                                    "-f",
                                    "lavfi",
                                    "-i",
                                    "color=c=0xc0c020:s=320x240:r=25:d=20",
                                    "-filter_complex",
                                    "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack",
                                    "-c:v",
                                    "mpeg4",
                                    "-q:v",
                                    "2",
                                    clip}),
              0);
    MainWindow* mainWin = w.mainWin.get();
    mainWin->Device = "PDA";
    mainWin->visibleWidth = 320;
    mainWin->visibleHeight = 240;
    // The probe is set to the clip's real 640x480 frame, while the PDA device keeps its 320x240
    // visible size.
    mainWin->lastProbe.dsMediaVideoWidth = "640";
    mainWin->lastProbe.dsMediaVideoHeight = "480";
    mainWin->lastProbe.dsMediaDuration = 20;
    mainWin->lastProbe.dsMediaTimeShift = -1;
    mainWin->noAudioBox->setChecked(true);
    mainWin->Session->setInput(QString::fromStdString(clip));
    mainWin->resizePicture();
    ASSERT_TRUE(playerWin.core->Running());
    playerWin.activateWindow();
    ASSERT_TRUE(WaitFor([&] { return playerWin.playPosition >= 1; }, 15000));

    const QColor red(0xc0, 0x20, 0x20), green(0x20, 0xc0, 0x20), blue(0x20, 0x20, 0xc0),
        yellow(0xc0, 0xc0, 0x20);
    auto quartersShow = [&] {
        const QRect panel(playerWin.videoPanel->mapToGlobal(QPoint(0, 0)),
                          playerWin.videoPanel->size());
        const int w2 = panel.width() / 2, h2 = panel.height() / 2;
        // The middle of each quarter, away from the scaled edges.
        auto middle = [&](int qx, int qy) {
            // Samples the middle half of each quarter. For a 320x240 panel, w2 is 160 and h2 is
            // 120, so the top-left sample is at (x+40, y+30) and is 80x60.
            return QRect(panel.x() + qx * w2 + w2 / 4, panel.y() + qy * h2 + h2 / 4, w2 / 2,
                         h2 / 2);
        };
        return ColourShare(middle(0, 0), red) > 0.9 && ColourShare(middle(1, 0), green) > 0.9 &&
               ColourShare(middle(0, 1), blue) > 0.9 && ColourShare(middle(1, 1), yellow) > 0.9;
    };
    EXPECT_TRUE(WaitFor(quartersShow, 5000)) << "the frame does not fill the panel";
    // With proportions unlocked, the width slider changes only the panel's width, so the quarters
    // must follow a squeeze in one direction.
    playerWin.keepProportionsBox->setChecked(false); // the width alone
    playerWin.widthSlider->setValue(playerWin.widthSlider->value() * 2 / 3);
    EXPECT_TRUE(WaitFor(quartersShow, 5000)) << "the frame does not follow the panel's size";
    playerWin.close();
}

TEST(PlayerX, PlayShowsTheFileInThePlayersOwnWindow) {
    WindowFixture w;
    // The name holds spaces, an apostrophe and double quotes, so the file plays only if its path
    // reaches the player whole.
    const std::string clip = w.home.path("it's a \"blue\" clip.avi");
    ASSERT_TRUE(MakeColourClip(clip, "0x2040c0", 4));
    w.mainWin->playFile(QString::fromStdString(clip));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The player's window need only cover part of the screen, so 5% in the clip's colour is
    // enough.
    EXPECT_TRUE(
        WaitFor([&] { return ColourShare(screen, QColor(0x20, 0x40, 0xc0)) > 0.05; }, 10000));
    // With a 4 s clip, the player must end by itself after its file, not remain waiting.
    EXPECT_TRUE(WaitFor([&] { return Players(w.workspace).empty(); }, 15000))
        << "the player did not end with its file";
}

TEST(PlayerX, PlayArgumentPlaysTheFileAndEnds) {
    TestHome home;
    // The file name begins with "-play", the same text as the option, so the argument after the
    // option must be taken as a file.
    const std::string clip = home.path("-play me.avi");
    ASSERT_TRUE(MakeColourClip(clip, "0xc02090", 4));
    SpawnOptions quiet;
    quiet.stdoutFile = home.path("out.txt");
    quiet.stderrFile = home.path("err.txt");
    ::unsetenv("QT_QPA_PLATFORM");
    // The child inherits the environment at spawn, without QT_QPA_PLATFORM but with DISPLAY. The
    // variable is set again right after so that this process's screen grabs keep xcb. A failed
    // spawn yields -1, which the assertion catches.
    const pid_t movarin = SpawnProcess(ToolsDir() + "Movarin", {"-play", clip}, quiet).valueOr(-1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    ASSERT_GT(movarin, 0);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_TRUE(
        WaitFor([&] { return ColourShare(screen, QColor(0xc0, 0x20, 0x90)) > 0.05; }, 15000))
        << ReadWholeFile(home.path("err.txt")).value_or("");
    int status = -1;
    // Polls for up to 150 times 100 ms, that is 15 s; the status stays -1 if the process never
    // ends.
    for (int i = 0; i < 150 && ::waitpid(movarin, &status, WNOHANG) == 0; ++i)
        QThread::msleep(100);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "Movarin did not end";
    // A Movarin process that did not end is killed and reaped, so it does not outlive the test.
    if (!WIFEXITED(status)) {
        ::kill(movarin, SIGKILL);
        ::waitpid(movarin, nullptr, 0);
    }
}

// Registers the X server as a global environment, so Xvfb runs before the first test and stops
// after the last; gtest takes ownership of the environment.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new XServer);
    return RUN_ALL_TESTS();
}
