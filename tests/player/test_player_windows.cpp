// The player window and the picture tools through the main window's
// handlers: sizes and cuts handed back, the preview run and its epilogue,
// the resynchronisation watched like a run, and no job left when Movarin
// ends during a preview.
#include "app/frame/qtstrings.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/encodingsession.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/jobstop.h"
#include "app/monitor/runqueue.h"
#include "app/player/pictureactions.h"
#include "app/player/playerwindow.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "tests/jobs/windowfixture.h"
#include "tests/support/media.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QThread>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace {

// The start of each stream of an AVI file in seconds, from its stream
// headers ("vids", "auds"): the delay a player applies.
std::map<std::string, double> StreamStarts(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    const std::string data((std::istreambuf_iterator<char>(in)), {});
    std::map<std::string, double> starts;
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(data[at + 3])) << 24;
    };
    for (std::size_t at = data.find("strh"); at != std::string::npos && at + 40 < data.size();
         at = data.find("strh", at + 4)) {
        const std::string type = data.substr(at + 8, 4);
        const double scale = u32(at + 8 + 20), rate = u32(at + 8 + 24), start = u32(at + 8 + 28);
        if (rate > 0)
            starts[type] = start * scale / rate;
    }
    return starts;
}

struct PlayerFixture : WindowFixture {
    std::unique_ptr<PlayerWindow> playerWin = std::make_unique<PlayerWindow>();
    ~PlayerFixture() { playerWin.reset(); }
};

} // namespace

TEST(PlayerWindow, SizesAndCutsGoBackToTheMainWindow) {
    PlayerFixture w;
    MainWindow* mainWin = w.mainWin.get();
    PlayerWindow* playerWin = w.playerWin.get();

    // A short input path opens the window without an engine; closing gives
    // the main window back.
    mainWin->Session->setInput("ab");
    mainWin->cutInput();
    EXPECT_TRUE(playerWin->isVisible());
    EXPECT_FALSE(mainWin->isEnabled());
    EXPECT_FALSE(playerWin->core->Running());
    EXPECT_EQ(playerWin->windowTitle(), "Cut the video");
    EXPECT_TRUE(playerWin->markButton->isVisibleTo(playerWin));
    EXPECT_FALSE(playerWin->widthSlider->isVisibleTo(playerWin));
    playerWin->close();
    EXPECT_TRUE(mainWin->isEnabled());

    // Marks at 4 and 9 seconds: a 5-second cut that the next task carries.
    mainWin->Session->setInput("ab");
    mainWin->cutInput();
    playerWin->ShowPosition(4, "00:00:04");
    playerWin->markCut();
    EXPECT_EQ(playerWin->markButton->text(), "Mark the end");
    playerWin->ShowPosition(9, "00:00:09");
    playerWin->markCut();
    EXPECT_FALSE(playerWin->isVisible());
    EXPECT_TRUE(mainWin->isEnabled());
    EXPECT_EQ(mainWin->cutStart, "4");
    EXPECT_EQ(mainWin->cutLength, "5");
    EXPECT_TRUE(mainWin->durationLabel->text().endsWith(" 00:00:05"))
        << mainWin->durationLabel->text().toStdString();
    w.setInput(w.home.path("in.avi"), w.home.path("out.avi"));
    mainWin->addToList();
    ASSERT_EQ(w.records().size(), 1);
    BuildSettings settings;
    settings.device = "PC";
    const Result<EngineJob> job = BuildEngineJob(S(w.records()[0]) + ",100", settings);
    ASSERT_TRUE(job) << job.error();
    EXPECT_NE(job->params.find(" -ss  4  -endpos 5 "), std::string::npos) << job->params;

    // An end mark not after the start: a message, and the cut stays.
    {
        ModalCloser closer;
        mainWin->Session->setInput("ab");
        mainWin->cutInput();
        playerWin->ShowPosition(7, "");
        playerWin->markCut();
        playerWin->markCut();
        EXPECT_EQ(closer.texts.size(), 1);
    }
    EXPECT_EQ(mainWin->cutLength, "5");
    EXPECT_TRUE(mainWin->isEnabled());

    // Cancel in cut mode removes the cut and shows the whole duration.
    mainWin->lastProbe.dsMediaDuration = 3725;
    mainWin->Session->setInput("ab");
    mainWin->cutInput();
    playerWin->cancel();
    EXPECT_EQ(mainWin->cutStart, " ");
    EXPECT_EQ(mainWin->cutLength, " ");
    EXPECT_TRUE(mainWin->durationLabel->text().endsWith(" 01:02:05"));

    // Resize mode: the visible size before the "/", the scale after it.
    mainWin->Session->setInput("ab");
    mainWin->resizePicture();
    EXPECT_TRUE(playerWin->fillScreenButton->isVisibleTo(playerWin));
    playerWin->widthLabel->setText("300/480");
    playerWin->heightLabel->setText("240");
    playerWin->acceptSize();
    EXPECT_EQ(mainWin->visibleWidth, 480);
    EXPECT_EQ(mainWin->visibleHeight, 240);
    EXPECT_EQ(mainWin->outputWidth, "300");
    EXPECT_EQ(mainWin->outputHeight, "240");
    EXPECT_TRUE(mainWin->outputSizeLabel->text().endsWith(" : 300x240"))
        << mainWin->outputSizeLabel->text().toStdString();
    EXPECT_TRUE(mainWin->isEnabled());

    // Cancel in resize mode leaves the cut as it was.
    mainWin->cutStart = "4";
    mainWin->cutLength = "5";
    mainWin->Session->setInput("ab");
    mainWin->resizePicture();
    playerWin->cancel();
    EXPECT_EQ(mainWin->cutStart, "4");
    EXPECT_EQ(mainWin->cutLength, "5");
}

// Every button of the cut window lies inside it, whatever device the
// window showed before: a PC cut after an Archos cut once kept the short
// window and hid Mark and Cancel below its edge.
TEST(PlayerWindow, CutWindowHoldsItsButtonsAfterAnotherDevice) {
    PlayerFixture w;
    MainWindow* mainWin = w.mainWin.get();
    PlayerWindow* playerWin = w.playerWin.get();
    for (const char* device : {"Archos 404", "PC", "Archos 404", "PC"}) {
        SCOPED_TRACE(device);
        mainWin->Device = device;
        for (bool resize : {false, true}) {
            mainWin->Session->setInput("ab");
            resize ? mainWin->resizePicture() : mainWin->cutInput();
            for (QPushButton* b : {playerWin->markButton, playerWin->cancelButton})
                if (b->isVisibleTo(playerWin))
                    EXPECT_TRUE(playerWin->rect().contains(b->geometry()))
                        << b->objectName().toStdString();
            EXPECT_TRUE(playerWin->rect().contains(playerWin->SeekBarFrame->geometry()));
            playerWin->close();
        }
    }
}

TEST(PlayerWindow, TemplateScreenSlidersAndArrows) {
    PlayerFixture w;
    MainWindow* mainWin = w.mainWin.get();
    PlayerWindow* playerWin = w.playerWin.get();
    mainWin->Device = "Wide TV";
    mainWin->DevFile = "/t/Wide TV.mvrt";
    mainWin->DevWidth = 800;
    mainWin->DevHeight = 480;
    mainWin->visibleWidth = 800;
    mainWin->visibleHeight = 480;
    mainWin->lastProbe.dsMediaVideoWidth = "720";
    mainWin->lastProbe.dsMediaVideoHeight = "576";
    mainWin->Session->setInput("ab");
    mainWin->resizePicture();
    EXPECT_EQ(playerWin->screenPanel->geometry(), QRect(89, 42, 512, 307));
    EXPECT_EQ(mainWin->LMax, 800);
    EXPECT_EQ(mainWin->HMax, 480);

    // Slider set-up as the resize button does it, with a source.
    mainWin->Session->setInput(QString::fromStdString(w.home.path("none.avi")));
    playerWin->keepProportionsBox->setChecked(false);
    playerWin->widthSlider->setMaximum(480);
    playerWin->heightSlider->setMaximum(400);
    playerWin->widthSlider->setValue(400);
    playerWin->heightSlider->setValue(240);
    EXPECT_EQ(playerWin->widthLabel->text(), "800");
    EXPECT_EQ(playerWin->videoPanel->width(), 6400 * 800 / 9999);
    playerWin->keepProportionsBox->setChecked(true);
    playerWin->coefficient = 400 * 16000 / 240;
    playerWin->widthSlider->setValue(300); // the height follows
    EXPECT_EQ(playerWin->heightSlider->value(), 180);

    // Narrowing keeps the picture in place and the label counts what shows.
    const int videoLeft = playerWin->videoPanel->x() + playerWin->visiblePanel->x();
    for (int i = 0; i < 10; ++i)
        playerWin->narrowerStep();
    EXPECT_EQ(playerWin->visiblePanel->width(), 512 - 20);
    EXPECT_EQ(playerWin->videoPanel->x() + playerWin->visiblePanel->x(), videoLeft);
    EXPECT_EQ(playerWin->widthLabel->text(), "600"); // 492 window pixels are 768 device pixels
    for (int i = 0; i < 300; ++i)
        playerWin->narrowerStep();
    EXPECT_EQ(playerWin->visiblePanel->width(), 8);
    for (int i = 0; i < 300; ++i)
        playerWin->widerStep();
    EXPECT_EQ(playerWin->visiblePanel->width(), 512);
    playerWin->close();
    EXPECT_TRUE(mainWin->isEnabled());
}

TEST(PlayerWindow, ResyncIsWatchedLikeARunAndShiftsTheAudio) {
    WindowFixture w;
    ASSERT_TRUE(InstallTools(w.workspace));
    const std::string dir = w.home.root();
    ClipSpec clip;
    clip.seconds = 3;
    clip.extraArgs = "-vtag XVID";
    ASSERT_TRUE(MakeClip(dir + "my clip.AVI", clip));
    w.mainWin->replaceTasks({"pending,task"});
    ASSERT_TRUE(w.mainWin->startResync(QString::fromStdString(dir + "my clip.AVI")));
    EXPECT_TRUE(w.mainWin->isEnabled());
    EXPECT_EQ(w.progressWin->outputFile, "my clip_resynched.avi");
    EXPECT_TRUE(w.progressWin->isVisible());
    EXPECT_EQ(w.records(), QStringList{"pending,task"});
    ASSERT_TRUE(WaitFor([&] { return w.completionWin->isVisible(); }, 60000))
        << "the run did not end";
    // A run of the one file: the pending task was neither run nor dropped.
    EXPECT_EQ(w.records(), QStringList{"pending,task"});
    const std::string out = dir + "my clip_resynched.avi";
    const MediaFacts m = ProbeMedia(out);
    EXPECT_TRUE(m.decodes);
    EXPECT_EQ(m.fourcc, "XVID");
    EXPECT_NEAR(m.videoSeconds, 3.0, 0.3);
    EXPECT_NEAR(m.audioSeconds, 3.0, 0.3);
    // The video now starts 0.2 s after the audio; the input had no delay.
    EXPECT_DOUBLE_EQ(StreamStarts(dir + "my clip.AVI")["vids"], 0.0);
    EXPECT_NEAR(StreamStarts(out)["vids"] - StreamStarts(out)["auds"], 0.2, 0.001);
    const RunSummary run = w.mainWin->Session->summary();
    EXPECT_EQ(run.kind, RunKind::Resync);
    ASSERT_EQ(run.outcomes.size(), 1u);
    EXPECT_TRUE(run.outcomes[0].written) << run.outcomes[0].reason;
    EXPECT_EQ(run.outcomes[0].output, out);
    EXPECT_TRUE(FileExists(dir + "my clip.AVI"));
    w.completionWin->closeReport();
}

TEST(PlayerWindow, PreviewRestoresTheListAndTheDvdFlag) {
    WindowFixture w;
    ASSERT_TRUE(InstallTools(w.workspace));
    const std::string dir = w.home.root();
    ASSERT_TRUE(MakeDvdFolder(dir + "dvd", dir, {{"ac3", "en"}}));
    const QStringList pending = {"/a/one.avi,/a/one_PC.avi,x,320x240,y",
                                 "/a/two.avi,/a/two_PC.avi,x,320x240,y"};
    w.mainWin->replaceTasks(pending);
    w.mainWin->Session->selection().dvd = true;
    w.mainWin->dvdTitleBase = QString::fromStdString(dir + "dvd/VIDEO_TS/VTS_01");
    w.mainWin->dvdParts = 1;
    // A duration of 1 s starts the sample at 0: the engine cannot seek
    // inside a title this short (the start rule has its own table).
    w.mainWin->probedSeconds = 1;
    w.mainWin->inputFourCC = "VOB";
    w.setInput(dir + "dvd/VIDEO_TS/VTS_01_1.VOB", dir + "VTS_01_PC.avi");

    w.mainWin->preview();
    EXPECT_FALSE(w.mainWin->isEnabled());
    EXPECT_FALSE(w.mainWin->Session->selection().dvd);
    EXPECT_FALSE(w.progressWin->shutDownBox->isEnabled());
    ASSERT_TRUE(WaitFor(
        [&] { return w.progressWin->shutDownBox->isEnabled() && w.mainWin->isEnabled(); }, 120000))
        << "the preview did not end";
    EXPECT_EQ(w.records(), pending);
    EXPECT_TRUE(w.mainWin->Session->selection().dvd);
    EXPECT_FALSE(w.mainWin->Session->previewPending());
    EXPECT_FALSE(w.completionWin->isVisible());
    // The whole 3 s title: the sample's 10 s are more than it has. It goes
    // to the workspace, never under the task's output name.
    EXPECT_FALSE(FileExists(dir + "VTS_01_PC.avi"));
    const MediaFacts m = ProbeMedia(PreviewSampleFile(w.workspace, dir + "VTS_01_PC.avi"));
    EXPECT_TRUE(m.decodes);
    EXPECT_NEAR(m.videoSeconds, 3.0, 0.35);
    EXPECT_NEAR(m.audioSeconds, 3.0, 0.35);
    EXPECT_FALSE(FileExists(w.workspace + "movarinTaches.txt"));
    // The sample was handed to the player; it may not get far without a display.
    KillProcess("mplayer", w.workspace);
}

// A sample that cannot be made says why, and the preview ends as after a
// sample: the pending tasks and the main window come back, the input is
// untouched, and nothing is kept for resuming.
TEST(PlayerWindow, PreviewThatCannotRunSaysWhyAndGivesTheListBack) {
    // (A sample named as its input cannot harm it: samples go to the
    // workspace, under a name of their own.)
    struct Case {
        const char* what;
        bool sampleIsTheInput; // the output field names the input itself
        bool tools;            // the workspace keeps its launcher
        const char* message;
    } cases[] = {
        {"no launcher", false, false, "the launcher cannot start"},
    };
    for (const Case& c : cases) {
        WindowFixture w;
        if (c.tools && !InstallTools(w.workspace)) {
            SKIP_UNLESS_CI("the console programs are not built");
        }
        if (!c.tools)
            std::filesystem::remove(w.workspace + "Stagor");
        const std::string input = w.home.path("clip.avi");
        ASSERT_TRUE(WriteWholeFile(input, "the user's video"));
        const QStringList pending = {"/a/one.avi,/a/one_PC.avi,x,320x240,y"};
        w.mainWin->replaceTasks(pending);
        w.mainWin->probedSeconds = 1;
        w.setInput(input, c.sampleIsTheInput ? input : w.home.path("clip_PC.avi"));
        ModalCloser closer;
        w.mainWin->preview();
        ASSERT_TRUE(WaitFor(
            [&] { return w.progressWin->shutDownBox->isEnabled() && w.mainWin->isEnabled(); },
            30000))
            << c.what << ": the preview did not end";
        WaitFor([&] { return !closer.texts.isEmpty(); }, 2000);
        ASSERT_EQ(closer.texts.size(), 1) << c.what << ": " << closer.texts.join("|").toStdString();
        EXPECT_TRUE(closer.texts[0].contains(c.message))
            << c.what << ": " << closer.texts[0].toStdString();
        EXPECT_EQ(w.records(), pending) << c.what;
        EXPECT_EQ(ReadWholeFile(input), "the user's video") << c.what;
        EXPECT_FALSE(FileExists(w.workspace + "movarinTaches.txt")) << c.what;
    }
}

TEST(PlayerWindow, EndingMovarinDuringAPreviewLeavesNoEngine) {
    WindowFixture w;
    ASSERT_TRUE(InstallTools(w.workspace));
    const std::string dir = w.home.root();
    ClipSpec clip;
    clip.width = 640;
    clip.height = 480;
    clip.seconds = 60;
    ASSERT_TRUE(MakeClip(dir + "long.avi", clip));
    w.mainWin->replaceTasks({"/a/one.avi,/a/one_PC.avi,x,320x240,y"});
    w.mainWin->probedSeconds = 60;
    w.mainWin->outputWidth = "640";
    w.mainWin->outputHeight = "480";
    w.mainWin->twoPassBox->setChecked(true); // two passes: a longer job
    w.setInput(dir + "long.avi", dir + "long_PC.avi");
    w.mainWin->preview();
    ASSERT_TRUE(WaitFor([&] { return JobProcessRunning(w.workspace); }, 60000))
        << "the engine did not start";
    w.mainWin->close();
    QThread::msleep(1000);
    for (const ProcessInfo& p : WorkspaceProcesses(w.workspace))
        ADD_FAILURE() << "still running: " << p.name << " (" << p.pid << ")";
    EXPECT_FALSE(FileExists(w.workspace + "movarinTaches.txt"));
}

TEST(PlayerWindow, EndingMovarinWhileThePlayerPlaysLeavesNoEngine) {
    PlayerFixture w;
    // A stand-in engine that plays until it is killed, "quit" or not.
    WriteWholeFile(w.workspace + "mplayer", "#!/bin/sh\nprintf 'Starting playback...\\n'\n"
                                            "while read -r line; do :; done\n");
    ::chmod((w.workspace + "mplayer").c_str(), 0755);
    w.mainWin->Session->setInput(QString::fromStdString(w.home.path("clip.avi")));
    w.mainWin->resizePicture();
    ASSERT_TRUE(w.playerWin->core->Running());
    const pid_t engine = static_cast<pid_t>(w.playerWin->core->ProcessId());
    WaitFor([] { return false; }, 300);
    ASSERT_EQ(::kill(engine, 0), 0);
    w.mainWin->close();
    EXPECT_TRUE(WaitFor([&] { return ::kill(engine, 0) != 0; }, 3000));
    EXPECT_TRUE(WorkspaceProcesses(w.workspace).empty());
}

TEST(PlayerWindow, SeekBarAndButtonsSendTheirCommands) {
    PlayerFixture w;
    // A stand-in engine that keeps every command it is sent.
    WriteWholeFile(w.workspace + "mplayer", "#!/bin/sh\nprintf 'Starting playback...\\n'\n"
                                            "while read -r line; do\n"
                                            "  printf '%s\\n' \"$line\" >> commands.txt\n"
                                            "  [ \"$line\" = quit ] && exit 0\n"
                                            "done\n");
    ::chmod((w.workspace + "mplayer").c_str(), 0755);
    w.mainWin->Session->setInput(QString::fromStdString(w.home.path("clip.avi")));
    w.mainWin->cutInput();
    PlayerWindow* f = w.playerWin.get();
    ASSERT_TRUE(f->core->Running());
    ASSERT_TRUE(f->SeekBarSlider->isVisibleTo(f));
    EXPECT_EQ(f->trackWidth(), 445);

    auto mouse = [](QWidget* target, QEvent::Type type, int x, Qt::MouseButtons buttons) {
        const QPointF local(x, 5);
        QMouseEvent event(type, local, target->mapToGlobal(local), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    };
    // A click in the middle of the track: the thumb's middle goes there.
    mouse(f->SeekBarFrame, QEvent::MouseButtonPress, 1 + 222, Qt::LeftButton);
    // The thumb dragged 100 pixels right from the left end.
    mouse(f->SeekBarSlider, QEvent::MouseButtonPress, 6, Qt::LeftButton);
    mouse(f->SeekBarSlider, QEvent::MouseMove, 106, Qt::LeftButton);
    EXPECT_EQ(f->SeekBarSlider->x(), 1 + 100);
    mouse(f->SeekBarSlider, QEvent::MouseButtonRelease, 106, Qt::NoButton);
    f->seekForward();
    f->seekBack();
    f->pausePlayback();
    EXPECT_TRUE(f->playButton->isVisibleTo(f));
    f->frameStep();
    f->close();
    EXPECT_TRUE(WaitFor([&] { return !f->core->Running(); }, 3000));

    std::vector<std::string> sent;
    std::istringstream lines(ReadWholeFile(w.workspace + "commands.txt").value_or(""));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("get_", 0) != 0)
            sent.push_back(line);
    EXPECT_EQ(sent, (std::vector<std::string>{"seek 50 1", "seek 23 1", "seek 8", "seek -8",
                                              "pause", "frame_step", "quit"}));
}

// A sample's task is a list record like any other: a name holding the
// list's escape texts is refused before anything starts.
TEST(PlayerWindow, PreviewRefusesNamesTheListCannotKeep) {
    WindowFixture w;
    const std::string input = w.home.path("a_comma_b.avi");
    ASSERT_TRUE(WriteWholeFile(input, "the user's video"));
    const QStringList pending = {"/a/one.avi,/a/one_PC.avi,x,320x240,y"};
    w.mainWin->replaceTasks(pending);
    w.mainWin->probedSeconds = 1;
    w.setInput(input, w.home.path("sample_PC.avi"));
    ModalCloser closer;
    w.mainWin->preview();
    ASSERT_EQ(closer.texts.size(), 1) << closer.texts.join("|").toStdString();
    EXPECT_TRUE(closer.texts[0].contains("_comma_")) << closer.texts[0].toStdString();
    EXPECT_TRUE(w.mainWin->isEnabled());
    EXPECT_EQ(w.records(), pending);
    EXPECT_EQ(ReadWholeFile(input), "the user's video");
    EXPECT_FALSE(FileExists(w.home.path("sample_PC.avi")));
}
