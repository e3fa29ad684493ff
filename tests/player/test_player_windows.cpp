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
    std::unique_ptr<PlayerWindow> f12 = std::make_unique<PlayerWindow>();
    ~PlayerFixture() { f12.reset(); }
};

} // namespace

TEST(PlayerWindow, SizesAndCutsGoBackToTheMainWindow) {
    PlayerFixture w;
    MainWindow* f1 = w.f1.get();
    PlayerWindow* f12 = w.f12.get();

    // A short input path opens the window without an engine; closing gives
    // the main window back.
    f1->inputEdit->setText("ab");
    f1->cutInput();
    EXPECT_TRUE(f12->isVisible());
    EXPECT_FALSE(f1->isEnabled());
    EXPECT_FALSE(f12->core->Running());
    EXPECT_EQ(f12->windowTitle(), "Cut the video");
    EXPECT_TRUE(f12->markButton->isVisibleTo(f12));
    EXPECT_FALSE(f12->widthSlider->isVisibleTo(f12));
    f12->close();
    EXPECT_TRUE(f1->isEnabled());

    // Marks at 4 and 9 seconds: a 5-second cut that the next task carries.
    f1->inputEdit->setText("ab");
    f1->cutInput();
    f12->ShowPosition(4, "00:00:04");
    f12->markCut();
    EXPECT_EQ(f12->markButton->text(), "Mark the end");
    f12->ShowPosition(9, "00:00:09");
    f12->markCut();
    EXPECT_FALSE(f12->isVisible());
    EXPECT_TRUE(f1->isEnabled());
    EXPECT_EQ(f1->cutStart, "4");
    EXPECT_EQ(f1->cutLength, "5");
    EXPECT_TRUE(f1->durationLabel->text().endsWith(" 00:00:05"))
        << f1->durationLabel->text().toStdString();
    w.setInput(w.home.path("in.avi"), w.home.path("out.avi"));
    f1->addToList();
    ASSERT_EQ(w.records().size(), 1);
    EngineJob job;
    std::string error;
    BuildSettings settings;
    settings.device = "PC";
    ASSERT_TRUE(BuildEngineJob(S(w.records()[0]) + ",100", settings, &job, &error)) << error;
    EXPECT_NE(job.params.find(" -ss  4  -endpos 5 "), std::string::npos) << job.params;

    // An end mark not after the start: a message, and the cut stays.
    {
        ModalCloser closer;
        f1->inputEdit->setText("ab");
        f1->cutInput();
        f12->ShowPosition(7, "");
        f12->markCut();
        f12->markCut();
        EXPECT_EQ(closer.texts.size(), 1);
    }
    EXPECT_EQ(f1->cutLength, "5");
    EXPECT_TRUE(f1->isEnabled());

    // Cancel in cut mode removes the cut and shows the whole duration.
    f1->lastProbe.dsMediaDuration = 3725;
    f1->inputEdit->setText("ab");
    f1->cutInput();
    f12->cancel();
    EXPECT_EQ(f1->cutStart, " ");
    EXPECT_EQ(f1->cutLength, " ");
    EXPECT_TRUE(f1->durationLabel->text().endsWith(" 01:02:05"));

    // Resize mode: the visible size before the "/", the scale after it.
    f1->inputEdit->setText("ab");
    f1->resizePicture();
    EXPECT_TRUE(f12->fillScreenButton->isVisibleTo(f12));
    f12->widthLabel->setText("300/480");
    f12->heightLabel->setText("240");
    f12->acceptSize();
    EXPECT_EQ(f1->visibleWidth, 480);
    EXPECT_EQ(f1->visibleHeight, 240);
    EXPECT_EQ(f1->outputWidth, "300");
    EXPECT_EQ(f1->outputHeight, "240");
    EXPECT_TRUE(f1->outputSizeLabel->text().endsWith(" : 300x240"))
        << f1->outputSizeLabel->text().toStdString();
    EXPECT_TRUE(f1->isEnabled());
}

// Every button of the cut window lies inside it, whatever device the
// window showed before: a PC cut after an Archos cut once kept the short
// window and hid Mark and Cancel below its edge.
TEST(PlayerWindow, CutWindowHoldsItsButtonsAfterAnotherDevice) {
    PlayerFixture w;
    MainWindow* f1 = w.f1.get();
    PlayerWindow* f12 = w.f12.get();
    for (const char* device : {"Archos 404", "PC", "Archos 404", "PC"}) {
        SCOPED_TRACE(device);
        f1->Device = device;
        for (bool resize : {false, true}) {
            f1->inputEdit->setText("ab");
            resize ? f1->resizePicture() : f1->cutInput();
            for (QPushButton* b : {f12->markButton, f12->cancelButton})
                if (b->isVisibleTo(f12))
                    EXPECT_TRUE(f12->rect().contains(b->geometry()))
                        << b->objectName().toStdString();
            EXPECT_TRUE(f12->rect().contains(f12->SeekBarFrame->geometry()));
            f12->close();
        }
    }
}

TEST(PlayerWindow, TemplateScreenSlidersAndArrows) {
    PlayerFixture w;
    MainWindow* f1 = w.f1.get();
    PlayerWindow* f12 = w.f12.get();
    f1->Device = "Wide TV";
    f1->DevFile = "/t/Wide TV.mvrt";
    f1->DevWidth = 800;
    f1->DevHeight = 480;
    f1->visibleWidth = 800;
    f1->visibleHeight = 480;
    f1->lastProbe.dsMediaVideoWidth = "720";
    f1->lastProbe.dsMediaVideoHeight = "576";
    f1->inputEdit->setText("ab");
    f1->resizePicture();
    EXPECT_EQ(f12->screenPanel->geometry(), QRect(89, 42, 512, 307));
    EXPECT_EQ(f1->LMax, 800);
    EXPECT_EQ(f1->HMax, 480);

    // Slider set-up as the resize button does it, with a source.
    f1->inputEdit->setText(QString::fromStdString(w.home.path("none.avi")));
    f12->keepProportionsBox->setChecked(false);
    f12->widthSlider->setMaximum(480);
    f12->heightSlider->setMaximum(400);
    f12->widthSlider->setValue(400);
    f12->heightSlider->setValue(240);
    EXPECT_EQ(f12->widthLabel->text(), "800");
    EXPECT_EQ(f12->videoPanel->width(), 6400 * 800 / 9999);
    f12->keepProportionsBox->setChecked(true);
    f12->coefficient = 400 * 16000 / 240;
    f12->widthSlider->setValue(300); // the height follows
    EXPECT_EQ(f12->heightSlider->value(), 180);

    // Narrowing keeps the picture in place and the label counts what shows.
    const int videoLeft = f12->videoPanel->x() + f12->visiblePanel->x();
    for (int i = 0; i < 10; ++i)
        f12->narrowerStep();
    EXPECT_EQ(f12->visiblePanel->width(), 512 - 20);
    EXPECT_EQ(f12->videoPanel->x() + f12->visiblePanel->x(), videoLeft);
    EXPECT_EQ(f12->widthLabel->text(), "600"); // 492 window pixels are 768 device pixels
    for (int i = 0; i < 300; ++i)
        f12->narrowerStep();
    EXPECT_EQ(f12->visiblePanel->width(), 8);
    for (int i = 0; i < 300; ++i)
        f12->widerStep();
    EXPECT_EQ(f12->visiblePanel->width(), 512);
    f12->close();
    EXPECT_TRUE(f1->isEnabled());
}

TEST(PlayerWindow, ResyncIsWatchedLikeARunAndShiftsTheAudio) {
    WindowFixture w;
    ASSERT_TRUE(InstallTools(w.workspace));
    const std::string dir = w.home.root();
    ClipSpec clip;
    clip.seconds = 3;
    clip.extraArgs = "-vtag XVID";
    ASSERT_TRUE(MakeClip(dir + "my clip.AVI", clip));
    w.f1->replaceTasks({"pending,task"});
    ASSERT_TRUE(w.f1->startResync(QString::fromStdString(dir + "my clip.AVI")));
    EXPECT_TRUE(w.f1->isEnabled());
    EXPECT_EQ(w.f2->outputFile, "my clip_resynched.avi");
    EXPECT_TRUE(w.f2->isVisible());
    EXPECT_EQ(w.records(), QStringList{"pending,task"});
    ASSERT_TRUE(WaitFor([&] { return w.f8->isVisible(); }, 60000)) << "the run did not end";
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
    const RunSummary run = w.f1->Session->summary();
    EXPECT_EQ(run.kind, RunKind::Resync);
    ASSERT_EQ(run.outcomes.size(), 1u);
    EXPECT_TRUE(run.outcomes[0].written) << run.outcomes[0].reason;
    EXPECT_EQ(run.outcomes[0].output, out);
    EXPECT_TRUE(FileExists(dir + "my clip.AVI"));
    w.f8->closeReport();
}

TEST(PlayerWindow, PreviewRestoresTheListAndTheDvdFlag) {
    WindowFixture w;
    ASSERT_TRUE(InstallTools(w.workspace));
    const std::string dir = w.home.root();
    ASSERT_TRUE(MakeDvdFolder(dir + "dvd", dir, {{"ac3", "en"}}));
    const QStringList pending = {"/a/one.avi,/a/one_PC.avi,x,320x240,y",
                                 "/a/two.avi,/a/two_PC.avi,x,320x240,y"};
    w.f1->replaceTasks(pending);
    w.f1->dvdMode = true;
    w.f1->dvdTitleBase = QString::fromStdString(dir + "dvd/VIDEO_TS/VTS_01");
    w.f1->dvdParts = 1;
    // A duration of 1 s starts the sample at 0: the engine cannot seek
    // inside a title this short (the start rule has its own table).
    w.f1->probedSeconds = 1;
    w.f1->inputFourCC = "VOB";
    w.setInput(dir + "dvd/VIDEO_TS/VTS_01_1.VOB", dir + "VTS_01_PC.avi");

    w.f1->preview();
    EXPECT_FALSE(w.f1->isEnabled());
    EXPECT_FALSE(w.f1->dvdMode);
    EXPECT_FALSE(w.f2->shutDownBox->isEnabled());
    ASSERT_TRUE(
        WaitFor([&] { return w.f2->shutDownBox->isEnabled() && w.f1->isEnabled(); }, 120000))
        << "the preview did not end";
    EXPECT_EQ(w.records(), pending);
    EXPECT_TRUE(w.f1->dvdMode);
    EXPECT_FALSE(w.f1->Session->previewPending());
    EXPECT_FALSE(w.f8->isVisible());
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
        w.f1->replaceTasks(pending);
        w.f1->probedSeconds = 1;
        w.setInput(input, c.sampleIsTheInput ? input : w.home.path("clip_PC.avi"));
        ModalCloser closer;
        w.f1->preview();
        ASSERT_TRUE(
            WaitFor([&] { return w.f2->shutDownBox->isEnabled() && w.f1->isEnabled(); }, 30000))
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
    w.f1->replaceTasks({"/a/one.avi,/a/one_PC.avi,x,320x240,y"});
    w.f1->probedSeconds = 60;
    w.f1->outputWidth = "640";
    w.f1->outputHeight = "480";
    w.f1->twoPassBox->setChecked(true); // two passes: a longer job
    w.setInput(dir + "long.avi", dir + "long_PC.avi");
    w.f1->preview();
    ASSERT_TRUE(WaitFor([&] { return JobProcessRunning(w.workspace); }, 60000))
        << "the engine did not start";
    w.f1->close();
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
    w.f1->inputEdit->setText(QString::fromStdString(w.home.path("clip.avi")));
    w.f1->resizePicture();
    ASSERT_TRUE(w.f12->core->Running());
    const pid_t engine = static_cast<pid_t>(w.f12->core->ProcessId());
    WaitFor([] { return false; }, 300);
    ASSERT_EQ(::kill(engine, 0), 0);
    w.f1->close();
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
    w.f1->inputEdit->setText(QString::fromStdString(w.home.path("clip.avi")));
    w.f1->cutInput();
    PlayerWindow* f = w.f12.get();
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
    w.f1->replaceTasks(pending);
    w.f1->probedSeconds = 1;
    w.setInput(input, w.home.path("sample_PC.avi"));
    ModalCloser closer;
    w.f1->preview();
    ASSERT_EQ(closer.texts.size(), 1) << closer.texts.join("|").toStdString();
    EXPECT_TRUE(closer.texts[0].contains("_comma_")) << closer.texts[0].toStdString();
    EXPECT_TRUE(w.f1->isEnabled());
    EXPECT_EQ(w.records(), pending);
    EXPECT_EQ(ReadWholeFile(input), "the user's video");
    EXPECT_FALSE(FileExists(w.home.path("sample_PC.avi")));
}
