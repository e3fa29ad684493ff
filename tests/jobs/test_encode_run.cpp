// Whole runs with the real engine, through the main window's handlers: the
// launcher, the interpreter, the engine front and the progress channel.
#include "app/jobs/encodingsession.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskrecord.h"
#include "app/options/optionstate.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "tests/support/media.h"
#include "windowfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QThread>

#include <filesystem>
#include <gtest/gtest.h>

TEST(EncodeRun, TwoInputsEncodeAllToTheCompletionWindow) {
    WindowFixture w;
    if (!InstallTools(w.workspace))
        SKIP_UNLESS_CI("the console programs are not built");
    const std::string dir = w.home.root();
    ClipSpec clip;
    clip.width = 320;
    clip.height = 240;
    clip.seconds = 3;
    ASSERT_TRUE(MakeClip(dir + "one.avi", clip));
    clip.seconds = 2;
    ASSERT_TRUE(MakeClip(dir + "two,b.mp4", clip));

    w.setInput(dir + "one.avi", dir + "one_PC.avi");
    w.mainWin->addToList();
    w.setPlainOptions();
    w.mainWin->inputSeconds = 2000;
    w.setInput(dir + "two,b.mp4", dir + "two,b 100% \"q\" é_PC.avi");
    w.mainWin->addToList();
    ASSERT_EQ(w.records().size(), 2);

    w.mainWin->encodeAll();
    ASSERT_TRUE(WaitFor([&] { return w.completionWin->isVisible(); }, 240000))
        << "the run did not end";
    EXPECT_FALSE(w.progressWin->isVisible());
    EXPECT_EQ(w.completionWin->messageLabel->text(), "2 task(s) processed.");
    EXPECT_FALSE(FileExists(w.workspace + "movarinTaches.txt"));

    struct Expect {
        std::string file;
        double seconds;
    } outputs[] = {{dir + "one_PC.avi", 3}, {dir + "two,b 100% \"q\" é_PC.avi", 2}};
    for (const Expect& e : outputs) {
        const MediaFacts m = ProbeMedia(e.file);
        EXPECT_TRUE(m.decodes) << e.file;
        EXPECT_EQ(m.width, 160) << e.file;
        EXPECT_EQ(m.height, 120) << e.file;
        EXPECT_EQ(m.fourcc, "XVID") << e.file;
        EXPECT_EQ(m.videoCodec, "mpeg4") << e.file;
        EXPECT_EQ(m.audioCodec, "mp3") << e.file;
        EXPECT_NEAR(m.videoSeconds, e.seconds, 0.3) << e.file;
        EXPECT_NEAR(m.audioSeconds, e.seconds, 0.3) << e.file;
    }
    w.completionWin->closeReport();
    EXPECT_TRUE(w.mainWin->isEnabled());
}

TEST(EncodeRun, StopDuringTheFirstPassLeavesNoJobAndKeepsTheTask) {
    WindowFixture w;
    if (!InstallTools(w.workspace))
        SKIP_UNLESS_CI("the console programs are not built");
    const std::string dir = w.home.root();
    // An input that never ends (a stream the engine reads without seeking),
    // so the first pass is still running when the run is stopped.
    ClipSpec clip;
    clip.seconds = 1;
    clip.audio = false;
    clip.videoCodec = "wrapped_avframe";
    clip.extraArgs = "-pix_fmt yuv420p";
    ASSERT_TRUE(MakeClip(dir + "start.y4m", clip));
    HeldOpenInput input(dir + "long.y4m", *ReadWholeFile(dir + "start.y4m"));
    ASSERT_TRUE(input.made());
    w.mainWin->outputWidth = "320";
    w.mainWin->outputHeight = "240";
    w.mainWin->visibleWidth = 320;
    w.mainWin->visibleHeight = 240;
    w.mainWin->inputSeconds = 60000;
    w.mainWin->twoPassBox->setChecked(true); // two passes
    w.setInput(dir + "long.y4m", dir + "long_PC.avi");
    w.mainWin->addToList();
    const std::string record = w.records()[0].toStdString();

    // An earlier complete output of that name is the user's until the new
    // one has passed.
    const std::string output = dir + "long_PC.avi";
    ASSERT_TRUE(WriteWholeFile(output, "an earlier output"));
    w.mainWin->encodeAll();
    ASSERT_TRUE(WaitFor(
        [&] {
            const std::string partial = FindPartialFile(output, 0);
            return w.progressWin->tracker.stageCaption == "Encoding PASS 1" && !partial.empty() &&
                   std::filesystem::file_size(partial) > 0;
        },
        60000))
        << "the first pass did not start";
    w.progressWin->stopRun();
    QThread::msleep(2000);
    const std::vector<ProcessInfo> left = WorkspaceProcesses(w.workspace);
    for (const ProcessInfo& p : left)
        ADD_FAILURE() << "still running: " << p.name << " (" << p.pid << ")";
    EXPECT_EQ(ReadWholeFile(output), "an earlier output");
    EXPECT_EQ(FindPartialFile(output, 0), "") << "the stopped job's file stays behind";
    const auto saved = LoadTaskList(w.workspace + "movarinTaches.txt");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 1u);
    EXPECT_EQ(RecordField((*saved)[0], 1), RecordField(record, 1));
    EXPECT_TRUE(w.completionWin->isVisible());
    EXPECT_TRUE(w.completionWin->logView->toPlainText().endsWith(
        "The encoding process was stopped before the end..."));
    w.completionWin->closeReport();

    // The next start offers the interrupted task; answering yes reloads it.
    w.completionWin.reset();
    w.progressWin.reset();
    w.mainWin.reset();
    MainWindow again(QStringList{});
    ProgressWindow progress;
    CompletionWindow completion;
    {
        ModalCloser closer; // answers yes
        again.onActivation();
        ASSERT_EQ(closer.texts.size(), 1);
    }
    ASSERT_EQ(again.Session->tasks().size(), 1u);
    EXPECT_EQ(again.Session->tasks()[0].record, (*saved)[0]);
    EXPECT_EQ(again.taskList->model()->rowCount(), 1);
}

TEST(EncodeRun, ArchosRewriteIsPutInPlaceOnlyWhenItCan) {
    WindowFixture w;
    if (!InstallTools(w.workspace))
        SKIP_UNLESS_CI("the console programs are not built");
    const std::string dir = w.home.root();
    ClipSpec clip;
    clip.seconds = 2;
    ASSERT_TRUE(MakeClip(dir + "a.avi", clip));
    ASSERT_TRUE(MakeClip(dir + "b.avi", clip));
    // The second rewrite cannot write its file: a folder holds the name.
    std::filesystem::create_directories(dir + "b_Archos_.avi");
    w.mainWin->Device = "Archos 404 series";
    for (const char* name : {"a", "b"}) {
        w.setPlainOptions();
        w.setInput(dir + name + ".avi", dir + name + "_Archos.avi");
        w.mainWin->addToList();
    }
    ASSERT_EQ(w.records().size(), 2);
    w.mainWin->encodeAll();
    ASSERT_TRUE(WaitFor([&] { return w.completionWin->isVisible(); }, 240000))
        << "the run did not end";
    EXPECT_EQ(w.completionWin->messageLabel->text(),
              "1 task(s) processed.\nTask failed: b_Archos_.avi (the "
              "output cannot be put in place: Is a directory)");
    // The device gets the rewritten file; the engine's own output went.
    const MediaFacts m = ProbeMedia(dir + "a_Archos_.avi");
    EXPECT_TRUE(m.decodes);
    EXPECT_EQ(m.audioCodec, "mp3");
    EXPECT_EQ(m.fourcc, "XVID");
    EXPECT_NEAR(m.videoSeconds, 2, 0.3);
    EXPECT_NEAR(m.audioSeconds, 2, 0.3);
    EXPECT_FALSE(FileExists(dir + "a_Archos.avi"));
    // Both jobs wrote aside: nothing is left of the one whose file could not
    // be put in place, and the folder there stays.
    EXPECT_FALSE(FileExists(dir + "b_Archos.avi"));
    EXPECT_TRUE(std::filesystem::is_directory(dir + "b_Archos_.avi"));
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_FALSE(IsPartialName(entry.path().string())) << entry.path();
    w.completionWin->closeReport();
}

TEST(EncodeRun, DvdTitleInTwoPartsThroughTheJoiner) {
    WindowFixture w;
    if (!InstallTools(w.workspace))
        SKIP_UNLESS_CI("the console programs are not built");
    const std::string dir = w.home.root() + "VIDEO_TS/";
    std::filesystem::create_directories(dir);
    ClipSpec clip;
    clip.seconds = 3;
    clip.videoCodec = "mpeg2video";
    clip.audioCodec = "mp2";
    clip.sampleRate = 48000;
    clip.extraArgs = "-f vob";
    ASSERT_TRUE(MakeClip(dir + "whole.vob", clip));
    // Two parts, named in upper case as on a disc.
    const std::string whole = *ReadWholeFile(dir + "whole.vob");
    const std::size_t half = whole.size() / 2;
    ASSERT_TRUE(WriteWholeFile(dir + "VTS_01_1.VOB", whole.substr(0, half)));
    ASSERT_TRUE(WriteWholeFile(dir + "VTS_01_2.VOB", whole.substr(half)));
    std::filesystem::remove(dir + "whole.vob");

    w.mainWin->Session->selection().dvd = true;
    w.mainWin->dvdParts = 2;
    w.mainWin->dvdTitleBase = QString::fromStdString(dir + "VTS_01");
    w.mainWin->inputSeconds = 3000;
    const std::string output = w.home.path("title_PC.avi");
    w.setInput(dir + "VTS_01_1.VOB", output);
    w.mainWin->addToList();
    ASSERT_EQ(w.records().size(), 1);
    w.mainWin->encodeAll();
    ASSERT_TRUE(WaitFor([&] { return w.completionWin->isVisible(); }, 240000))
        << "the run did not end";
    EXPECT_EQ(w.completionWin->messageLabel->text(), "1 task(s) processed.");
    const MediaFacts m = ProbeMedia(output);
    EXPECT_TRUE(m.decodes);
    EXPECT_EQ(m.width, 160);
    EXPECT_EQ(m.fourcc, "XVID");
    EXPECT_NEAR(m.videoSeconds, 3, 0.3);
    EXPECT_NEAR(m.audioSeconds, 3, 0.3);
    w.completionWin->closeReport();
}

TEST(EncodeRun, DvdTitleChosenByBrowsingEncodesThroughTheJoinerWithProgress) {
    WindowFixture w;
    if (!InstallTools(w.workspace) || !FileExists(ToolsDir() + "vstrip"))
        SKIP_UNLESS_CI("the console programs are not built");
    std::filesystem::copy_file(ToolsDir() + "vstrip", w.workspace + "vstrip",
                               std::filesystem::copy_options::overwrite_existing);
    const std::string dvd = w.home.path("dvd");
    ASSERT_TRUE(MakeDvdFolder(dvd, w.home.root(), {{"ac3", "en"}}));
    const std::string ts = dvd + "/VIDEO_TS/";
    // Split the one part at a sector boundary, as a disc holds a long title.
    const std::string whole = *ReadWholeFile(ts + "VTS_01_1.VOB");
    const std::size_t half = whole.size() / 2048 / 2 * 2048;
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_1.VOB", whole.substr(0, half)));
    ASSERT_TRUE(WriteWholeFile(ts + "VTS_01_2.VOB", whole.substr(half)));

    // The window is shown (its build flag cleared), then the title is browsed.
    w.mainWin->building = 0;
    const std::string output = w.home.path("title_dvd.avi");
    {
        ModalCloser closer; // any question the analysis or Add asks
        w.mainWin->ChooseInputs({QString::fromStdString(ts + "VTS_01_1.VOB")});
        ASSERT_TRUE(w.mainWin->Session->selection().dvd);
        ASSERT_EQ(w.mainWin->dvdParts, 2);
        // A livelier picture: these values must reach the engine from the
        // DVD record's own sub-fields.
        OptionState o = w.mainWin->OptionsShown();
        o.saturation = 72;
        o.brightness = 10;
        o.contrast = 5;
        w.mainWin->ShowOptions(o);
        w.mainWin->Session->setOutput(QString::fromStdString(output));
        w.mainWin->addToList();
    }
    ASSERT_EQ(w.records().size(), 1);
    w.mainWin->encodeAll();

    // The joiner's position is the stage's progress while the engine reads a pipe.
    int highest = 0;
    Registry reg;
    ASSERT_TRUE(WaitFor(
        [&] {
            if (auto pos = reg.getDword(RegRoot::HKCU, "", "MencoderPos"))
                highest = std::max(highest, *pos);
            return w.completionWin->isVisible();
        },
        240000))
        << "the run did not end";
    // The joiner's last position: part 2 starts at boundary b = s1 x 100 div S
    // (s = size div 1000) and ends at b x 100 + size2 div c, with
    // c = s2 x 10 div (100 - b).
    const long long s1 = static_cast<long long>(half) / 1000;
    const long long s2 = static_cast<long long>(whole.size() - half) / 1000;
    const long long b = std::max(s1 * 100 / (s1 + s2), 1LL);
    const long long c = s2 * 10 / (100 - b);
    EXPECT_EQ(highest, b * 100 + static_cast<long long>(whole.size() - half) / c);
    EXPECT_GE(highest, 10000);
    EXPECT_EQ(w.completionWin->messageLabel->text(), "1 task(s) processed.");
    const std::string script = *ReadWholeFile(w.workspace + "temp.bat");
    EXPECT_NE(script.find(",eq2=1.0:1.5:0.05:2.4,"), std::string::npos) << script;
    const MediaFacts m = ProbeMedia(output);
    EXPECT_TRUE(m.decodes);
    // 720x576 at 16:9 reads as 720x405 (720000 div 1777), fitted to the
    // window's largest output, 320x240 here: 405 x 320 div 720 = 180.
    ASSERT_EQ(w.mainWin->LMax, 320);
    ASSERT_EQ(w.mainWin->HMax, 240);
    EXPECT_EQ(m.width, 320);
    EXPECT_EQ(m.height, 180);
    EXPECT_EQ(m.fourcc, "XVID");
    EXPECT_NEAR(m.videoSeconds, 3, 0.3);
    EXPECT_NEAR(m.audioSeconds, 3, 0.3);
    // Saturation 72 doubles the colour: not a grey picture.
    EXPECT_GT(MeanSaturation(output), MeanSaturation(ts + "VTS_01_1.VOB")) << output;
    w.completionWin->closeReport();
}
