// The playback engine in slave mode: its arguments, the reading of its
// answers, and the process's life with a stand-in engine that answers as
// the real one does (the real one is tested under X in test_player_x).
#include "app/player/core.h"
#include "common/fileio.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Qt event processing needs a QCoreApplication; argc and argv are static because Qt keeps
// referring to them while the application lives, and the instance is made once and never deleted
// so every test shares it.
void EnsureCoreApplication() {
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QCoreApplication(argc, argv);
}

// Polls pred while running Qt events for up to 20 ms at a time, so the engine's output signals are
// delivered on this thread; the last call returns the predicate's state even when time runs out.
bool WaitUntil(const std::function<bool()>& pred, int milliseconds) {
    QElapsedTimer clock;
    clock.start();
    while (!pred() && clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return pred();
}

std::string FileText(const std::string& path) {
    return ReadWholeFile(path).value_or("");
}

// Signal 0 only checks that the pid exists and may be signalled, so an unreaped zombie still
// counts as alive; pids of 0 or below are refused because kill would treat them as process groups.
bool Alive(qint64 pid) {
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) == 0;
}

// Counts each view call the Core makes; position starts at -99 and label at "unchanged" so a test
// can tell whether ShowPosition ran at all.
struct FakeView : PlayerView {
    int starts = 0, plays = 0, stops = 0, seekBar = 0;
    long long position = -99;
    QString label = "unchanged";
    PlayedInput input;
    void SetupStart() override { ++starts; }
    void SetupPlay() override { ++plays; }
    void SetupStop() override { ++stops; }
    void UpdateSeekBar() override { ++seekBar; }
    void ShowPosition(long long p, const QString& l) override { position = p, label = l; }
    PlayedInput Input() override { return input; }
    // The shift is written into the input that Input() returns, so a shift the Core sets is seen
    // on its next read.
    void SetTimeShift(long long shift) override { input.timeShift = shift; }
};

// A stand-in engine: it says that playback began, answers the position
// queries (the time answer in two writes), ends on "quit" unless told to
// ignore it, and keeps its arguments.
const char* const kEngine = R"(#!/bin/sh
for a in "$@"; do printf '%s\n' "$a"; done > args.txt
printf 'ID_VIDEO_WIDTH=320\nStarting playback...\n'
while read -r line; do
  case "$line" in
    get_percent_pos) printf 'ANS_PERCENT_POSITION=42\n' ;;
    get_time_pos) printf 'ANS_TIME_P'; sleep 0.1; printf 'OSITION=12.7\r\n' ;;
    quit) [ -f ignorequit ] || exit 0 ;;
    *) printf 'unknown %s\n' "$line" >> commands.txt ;;
  esac
done
)";

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureCoreApplication();
        workspace_ = home_.path("ws/");
        ::mkdir(workspace_.c_str(), 0700);
        // The fake engine is saved as "mplayer" in the workspace and made executable with 0755;
        // the script writes args.txt relative to its working folder, which is how the tests see
        // its arguments there.
        WriteWholeFile(workspace_ + "mplayer", kEngine);
        ::chmod((workspace_ + "mplayer").c_str(), 0755);
        core_ = std::make_unique<Core>(&view_);
        core_->Settings.workspace = QString::fromStdString(workspace_);
        // The path holds a space, to check it reaches the engine as one argument.
        core_->MediaURL = {"/v/a b.avi"};
        view_.input.path = "/v/a b.avi";
        // Position answers are read against this input's duration of 100 seconds.
        view_.input.duration = 100;
    }
    TestHome home_;
    std::string workspace_;
    FakeView view_;
    std::unique_ptr<Core> core_;
};

} // namespace

TEST(EngineLine, FixedOptionsAudioParamsAndOneArgumentPerFile) {
    PlayerSettings s;
    // The volume is not passed through as it is: 359 gives volume=89 and 3 gives volume=0.
    s.volume = 359;
    s.window = 4242;
    const QStringList expected = {"-quiet",
                                  "-vo",
                                  "directx:noaccel",
                                  "-slave",
                                  "-identify",
                                  "-wid",
                                  "4242",
                                  "-colorkey",
                                  "0x101010",
                                  "-nokeepaspect",
                                  "-framedrop",
                                  "-osdlevel",
                                  "0",
                                  "-loop",
                                  "0",
                                  "-autosync",
                                  "100",
                                  "-af",
                                  "volume=89",
                                  "-ao",
                                  "dsound",
                                  "-vo",
                                  "directx:noaccel",
                                  "/v/it's \"a\" $x;\nb.avi",
                                  "./-vo.avi"};
    // Each file becomes one argument with its quotes and newline intact, and a name starting with
    // "-" gets a "./" prefix so the engine cannot read it as an option; "-vo directx:noaccel"
    // appears twice, among the fixed options and again after the audio ones.
    EXPECT_EQ(EngineArguments(s, {"/v/it's \"a\" $x;\nb.avi", "-vo.avi"}), expected);

    s.volume = 3;
    EXPECT_EQ(AudioParams(s), (QStringList{"-af", "volume=0", "-ao", "dsound"}));
    // Normalising and the live effect add filters to the same -af chain separated by commas, an
    // audio id adds -aid, and noAudio puts -nosound where "-ao dsound" was.
    s.normalize = s.liveEffect = s.noAudio = true;
    s.audioId = "2";
    EXPECT_EQ(AudioParams(s),
              (QStringList{"-af", "volume=0,volnorm,extrastereo=3.6", "-aid", "2", "-nosound"}));
}

TEST(EngineLine, LinesSplitAcrossReadsComeOutWhole) {
    LineSplitter s;
    // A fragment without a newline is held back until its line ends.
    EXPECT_TRUE(s.feed("ANS_TIME_P").isEmpty());
    // Only "\n" ends a line, so the carriage return stays in the returned line, and the text after
    // the last newline waits for the next feed.
    EXPECT_EQ(s.feed("OSITION=12.7\r\nStart"), QStringList{"ANS_TIME_POSITION=12.7\r"});
    EXPECT_EQ(s.feed("ing playback...\nA\nB\n"), (QStringList{"Starting playback...", "A", "B"}));
    // A read ends at its first zero byte.
    EXPECT_TRUE(s.feed(QByteArray("abc\0def\n", 8)).isEmpty());
    // Everything after the zero byte, its newline included, was dropped, so "abc" stayed pending
    // until this newline.
    EXPECT_EQ(s.feed("\n"), QStringList{"abc"});
}

TEST(EngineLine, AnswersMoveThePositionAndTheLabel) {
    struct Case {
        const char* line;
        const char* path;
        long long duration, shift;
        LineEffect::Kind kind;
        int percent;
        bool show;
        long long position;
        const char* label;
        bool setsShift;
    } cases[] = {
        {"ANS_PERCENT_POSITION=42", "/v/a.avi", 100, 0, LineEffect::Percent, 42, false, 0, "",
         false},
        {"ANS_PERCENT_POSITION=101", "/v/a.avi", 100, 0, LineEffect::Nothing, 0, false, 0, "",
         false},
        {"ANS_PERCENT_POSITION=abc", "/v/a.avi", 100, 0, LineEffect::Nothing, 0, false, 0, "",
         false},
        {"ANS_TIME_POSITION=12.7\r", "/v/a.avi", 100, 2, LineEffect::Time, 0, true, 10, "00:00:10",
         false},
        {"ANS_TIME_POSITION=12.7", "/v/a.avi", 100, -1, LineEffect::Time, 0, true, 0, "00:00:00",
         true},
        {"ANS_TIME_POSITION=-0.4", "/v/a.avi", 100, 0, LineEffect::Time, 0, true, 0, "00:00:00",
         false},
        {"ANS_TIME_POSITION=abc", "/v/a.avi", 100, 0, LineEffect::Time, 0, false, 0, "", false},
        {"ANS_TIME_POSITION=3725.2", "/v/a.avi", 5000, 0, LineEffect::Time, 0, true, 3725,
         "01:02:05", false},
        // Short VOB parts follow the percentage only.
        {"ANS_PERCENT_POSITION=50", "/d/VTS_01_1.VOB", 599, -1, LineEffect::Percent, 50, true, 299,
         "00:04:59", false},
        {"ANS_TIME_POSITION=12.7", "/d/VTS_01_1.vob", 599, -1, LineEffect::Nothing, 0, false, 0, "",
         false},
        {"ANS_TIME_POSITION=12.7", "/d/VTS_01_1.vob", 600, -1, LineEffect::Time, 0, true, 0,
         "00:00:00", true},
        {"  Starting playback...  ", "/v/a.avi", 100, 0, LineEffect::Playing, 0, false, 0, "",
         false},
        {"ID_VIDEO_WIDTH=320", "/v/a.avi", 100, 0, LineEffect::Nothing, 0, false, 0, "", false},
    };
    // A time answer of 12.7 with a shift of 2 shows 10 whole seconds as 00:00:10; a shift of -1
    // means not known yet, so the first valid time answer sets the shift to 12 and shows 0; a
    // negative time shows 0. For a .VOB or .vob path shorter than 600 seconds only the percentage
    // counts: 50% of 599 is 299.5, shown as 299.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Besides the line, InterpretLine gets the current input's path, duration and time shift.
        const LineEffect e = InterpretLine(c.line, {c.path, c.duration, c.shift});
        EXPECT_EQ(e.kind, c.kind);
        EXPECT_EQ(e.percent, c.percent);
        EXPECT_EQ(e.showPosition, c.show);
        if (c.show) {
            EXPECT_EQ(e.position, c.position);
            EXPECT_EQ(e.label, c.label);
        }
        // In these cases a new shift is set only when the shift was -1 and a time answer was used,
        // and it is that answer's whole seconds, 12.
        EXPECT_EQ(e.setTimeShift, c.setsShift);
        if (c.setsShift)
            EXPECT_EQ(e.timeShift, 12);
    }
}

TEST_F(CoreTest, AnswersReachTheViewAndQuitEndsTheEngine) {
    // Start calls SetupStart at once; SetupPlay comes later, once the engine prints "Starting
    // playback...".
    core_->Start();
    ASSERT_TRUE(core_->Running());
    EXPECT_EQ(view_.starts, 1);
    const qint64 pid = core_->ProcessId();
    ASSERT_TRUE(WaitUntil([&] { return view_.plays == 1; }, 5000));
    // The file name reached the engine as one argument.
    EXPECT_EQ(FileText(workspace_ + "args.txt").substr(0, 7), "-quiet\n");
    // args.txt holds one argument per line, so it opens with -quiet and the media path must stand
    // on a line of its own.
    EXPECT_NE(FileText(workspace_ + "args.txt").find("\n/v/a b.avi\n"), std::string::npos);

    // One engine at a time.
    core_->Start();
    // A second Start while the engine runs changes nothing: the same pid and no second SetupStart.
    EXPECT_EQ(core_->ProcessId(), pid);
    EXPECT_EQ(view_.starts, 1);

    // With a shift of 2, the engine's 12.7 answer shows as 10 seconds.
    view_.input.timeShift = 2;
    core_->SendCommand("get_percent_pos");
    // The fake engine writes its time answer in two parts with a pause between, so the label
    // appears only if the Core joins the parts into one line.
    core_->SendCommand("get_time_pos");
    ASSERT_TRUE(WaitUntil([&] { return view_.label == "00:00:10"; }, 5000))
        << view_.label.toStdString();
    EXPECT_EQ(core_->PercentPos, 42);
    // The percentage answer sets PercentPos and updates the seek bar once.
    EXPECT_EQ(view_.seekBar, 1);
    EXPECT_EQ(view_.position, 10);

    // A command holding a line break would be two commands: it is dropped.
    core_->SendCommand("pause\nquit");
    // The wait gives the engine time to act on a quit had one got through; it is still alive.
    QThread::msleep(300);
    EXPECT_TRUE(Alive(pid));

    QElapsedTimer clock;
    clock.start();
    // This engine honours quit, so ForceStop returns in well under a second, unlike the next test,
    // where an engine that ignores quit holds the stop for about a second.
    core_->ForceStop();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_FALSE(core_->Running());
    EXPECT_EQ(view_.stops, 1);
    EXPECT_TRUE(WaitUntil([&] { return !Alive(pid); }, 2000));
    // The engine logs every line it does not know to commands.txt, so its absence shows that
    // neither the dropped "pause\nquit" nor any other unknown command reached it.
    EXPECT_FALSE(FileExists(workspace_ + "commands.txt")) << FileText(workspace_ + "commands.txt");
}

TEST_F(CoreTest, AnEngineIgnoringQuitIsKilledAfterASecondEachStart) {
    // With this file present the fake engine ignores quit, so only a kill ends it.
    WriteWholeFile(workspace_ + "ignorequit", "");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        core_->Start();
        const qint64 pid = core_->ProcessId();
        ASSERT_TRUE(WaitUntil([&] { return view_.plays == run + 1; }, 5000));
        QElapsedTimer clock;
        clock.start();
        core_->ForceStop();
        // ForceStop waits about a second, 900 ms allowing for timer slack, before killing; two
        // runs show the wait and kill happen on each start, not only the first.
        EXPECT_GE(clock.elapsed(), 900);
        // Running may take a moment to turn false after the kill, so it is polled.
        ASSERT_TRUE(WaitUntil([&] { return !core_->Running(); }, 3000));
        EXPECT_TRUE(WaitUntil([&] { return !Alive(pid); }, 2000));
    }
    // Each run called SetupStop exactly once.
    EXPECT_EQ(view_.stops, 2);
}

TEST_F(CoreTest, NoEngineOutlivesTheCore) {
    core_->Start();
    const qint64 pid = core_->ProcessId();
    ASSERT_TRUE(WaitUntil([&] { return view_.plays == 1; }, 5000));
    // The check right after has no wait, and Alive counts zombies as alive, so destroying the Core
    // must both end the engine and reap it before returning.
    core_.reset();
    EXPECT_FALSE(Alive(pid));

    // A missing engine ends at once, as an engine that stopped.
    TestHome other;
    FakeView view;
    Core core(&view);
    // The workspace does not exist, so there is no engine to start; the failure is reported
    // through the same stop path as an engine that ended.
    core.Settings.workspace = QString::fromStdString(other.path("nowhere/"));
    core.MediaURL = {"/v/a.avi"};
    core.Start();
    EXPECT_TRUE(WaitUntil([&] { return !core.Running(); }, 3000));
    EXPECT_EQ(view.stops, 1);
    core.SendCommand("pause"); // dropped silently
    core.MediaURL.clear();
    core.Start(); // nothing to play
    EXPECT_FALSE(core.Running());
}
