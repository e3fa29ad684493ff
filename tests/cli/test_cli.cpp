// movarin-cli driven as a user would: the program in build/bin, a private
// home, real clips and the real engine.
#include "app/frame/instance.h"
#include "app/frame/startup.h"
#include "app/frame/workspace.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskrecord.h"
#include "app/options/optionrules.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <QString>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

std::string Cli() {
    return ToolsDir() + "movarin-cli";
}

int RunCli(const std::vector<std::string>& args, std::string* out = nullptr,
           std::string* err = nullptr) {
    // The converter needs no display: it runs with none.
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    return RunCapture(Cli(), args, out, err);
}

std::string Workspace() {
    Registry registry;
    return TmpRep(registry).toStdString();
}

// Processes of this user that work in the workspace.
std::vector<ProcessInfo> WorkspaceProcesses(const std::string& workspace) {
    std::vector<ProcessInfo> found;
    for (const ProcessInfo& p : ProcessSnapshot())
        if (IsWorkspaceProcess(p, workspace) && p.name.find("movarin-cli") == std::string::npos)
            found.push_back(p);
    return found;
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    for (int waited = 0; waited < ms; waited += 100) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return done();
}

} // namespace

TEST(Cli, HelpVersionAndBadArguments) {
    TestHome home;
    ASSERT_TRUE(WriteWholeFile(home.path("notes.txt"), "not a video\n"));
    std::string out, err;
    EXPECT_EQ(RunCli({"--help"}, &out), 0);
    EXPECT_NE(out.find("movarin-cli encode"), std::string::npos);
    EXPECT_EQ(RunCli({"--version"}, &out), 0);
    EXPECT_EQ(out.rfind("movarin-cli ", 0), 0u);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{}, "no command"},
        {{"frobnicate"}, "unknown command"},
        {{"encode", "--device", "No Such Player", home.path("x.avi")}, "unknown device"},
        {{"encode", "--screen", "7", home.path("x.avi")}, "screen"},
        {{"encode", home.path("missing.avi")}, "cannot read"},
        {{"run", home.path("missing.mvr")}, "cannot read list"},
        {{"add", home.path("x.avi")}, "--list"},
        {{"probe"}, "one file"},
        {{"encode", "--settings"}, "needs a value"},
        {{"encode", "--device", "PDA", home.path("notes.txt")}, "does not recognise"},
        {{"probe", home.path("notes.txt")}, "does not recognise"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunCli(c.args, &out, &err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}

TEST(Cli, DevicesListEveryBuiltInDevice) {
    TestHome home;
    std::string out;
    ASSERT_EQ(RunCli({"devices"}, &out), 0);
    EXPECT_NE(out.find("PDA\tPocketPC\t"), std::string::npos);
    EXPECT_NE(out.find("PC\tPC\t"), std::string::npos);
    for (const std::string& line : SplitLines(out)) {
        if (!line.empty()) {
            EXPECT_EQ(CompteMots(line, '\t'), 5) << line;
        }
    }
}

TEST(Cli, ScriptIsTheJobScriptOfTheListsFirstRecord) {
    TestHome home;
    const std::string dir = home.root();
    TaskSettings t;
    t.input = dir + "clip 100% \"q\";b.avi";
    t.output = dir + "clip_PocketPC.avi";
    t.switches.twoPass = true;
    std::vector<std::string> records = {MakeTaskRecord(t), MakeTaskRecord(t)};
    ASSERT_TRUE(SaveTaskList(dir + "list.mvr", records, nullptr));
    ASSERT_TRUE(ApplyWeights(records, nullptr)); // as the run does before its first job

    for (const bool preview : {false, true}) {
        for (const char* device : {"PDA", "Archos AV500/Gmini500 series"}) {
            std::vector<std::string> args = {"script", "--device", device};
            if (preview)
                args.push_back("--preview");
            args.push_back(dir + "list.mvr");
            std::string out, err;
            ASSERT_EQ(RunCli(args, &out, &err), 0) << err;

            // What the window writes for the same record and device.
            Registry registry;
            const QString workspace = TmpRep(registry);
            BuildSettings b;
            b.device = device;
            QString subSize;
            b.fontFile = FntFile(registry, workspace, &subSize).toStdString();
            b.subSize = subSize.toStdString();
            b.encoding = EncodingPourLocale(PosixLocale()).toStdString();
            b.audioFormatTag = "UNKNOWN";
            EngineJob job;
            ASSERT_TRUE(BuildEngineJob(records[0], b, &job, nullptr));
            const std::string file = dir + "temp.bat";
            ASSERT_TRUE(SaveToOEMFile(MakeJobScript(job, device, preview).lines, file));
            EXPECT_EQ(out, ReadWholeFile(file).value_or("")) << device;
        }
    }
}

TEST(Cli, WorkspaceHeldByMovarinIsRefusedUntouched) {
    TestHome home;
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 1;
    ASSERT_TRUE(MakeClip(home.path("a.avi"), clip));
    std::filesystem::create_directories(Workspace());
    WorkspaceLock movarin(Workspace());
    ASSERT_EQ(movarin.tryLock("test_cli"), WorkspaceLock::State::Taken);
    std::string out, err;
    EXPECT_EQ(RunCli({"encode", "--device", "PDA", home.path("a.avi")}, &out, &err), 2);
    // The refusal names the holder: this test program.
    EXPECT_NE(err.find("test_cli (process"), std::string::npos) << err;
    EXPECT_EQ(RunCli({"add", "--list", home.path("l.mvr"), home.path("a.avi")}, &out, &err), 2);
    EXPECT_FALSE(FileExists(home.path("l.mvr")));
    EXPECT_FALSE(FileExists(home.path("a_PocketPC.avi")));
}

TEST(Cli, AddAppendsTheAnalysedRecordAndProbeReportsTheInput) {
    TestHome home;
    ClipSpec clip;
    clip.width = 320;
    clip.height = 240;
    clip.seconds = 2;
    const std::string input = home.path("in put.avi");
    ASSERT_TRUE(MakeClip(input, clip));
    std::string out, err;
    ASSERT_EQ(RunCli({"probe", input}, &out, &err), 0) << err;
    EXPECT_NE(out.find("dsMediaVideoWidth: 320\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Framerate: 25.000\n"), std::string::npos) << out;

    const std::string list = home.path("l.mvr");
    ASSERT_EQ(RunCli({"add", "--list", list, "--device", "PDA", input}, &out, &err), 0) << err;
    ASSERT_EQ(RunCli({"add", "--list", list, "--device", "PDA", "-o", home.path("x.avi"), input},
                     &out, &err),
              0)
        << err;
    const auto records = LoadTaskList(list);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ(RecordField((*records)[0], 1), input);
    EXPECT_EQ(RecordField((*records)[0], 2), home.path("in put_PocketPC.avi"));
    EXPECT_EQ(RecordField((*records)[1], 2), home.path("x.avi"));
    // 320x240 fitted into the handheld's 320x240.
    EXPECT_EQ(RecordField((*records)[0], 4), "320x240");
}

// The four device families a user converts for: what the device gets must
// decode at the expected size with full-length audio and video.
TEST(Cli, EncodeGivesFilesTheDevicesPlay) {
    TestHome home;
    const std::string dir = home.root();
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 2;
    ASSERT_TRUE(MakeClip(dir + "clip.avi", clip));
    SettingsFile twoPass;
    twoPass.Device = "PC";
    twoPass.TwoPass = true;
    ASSERT_TRUE(EcrireFichierReglages(QString::fromStdString(dir + "twopass.mvrx"), twoPass));

    struct Case {
        std::vector<std::string> options;
        std::string output;
        std::string fourcc;
    } cases[] = {
        {{"--device", "PDA"}, "clip_PocketPC.avi", "DX50"},
        {{"--device", "Archos AV500/Gmini500 series"}, "clip_Archos_.avi", "XVID"},
        {{"--device", "Gemsoc Media Jukebox"}, "clip_GemsocMJB.avi", "DX50"},
        {{"--settings", dir + "twopass.mvrx"}, "clip_PC.avi", "XVID"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"encode"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(dir + "clip.avi");
        std::string out, err;
        EXPECT_EQ(RunCli(args, &out, &err), 0) << c.output << "\n" << err;
        const MediaFacts m = ProbeMedia(dir + c.output);
        EXPECT_TRUE(m.decodes) << c.output;
        EXPECT_GT(m.width, 0) << c.output;
        EXPECT_LE(m.width, 176) << c.output;
        EXPECT_EQ(m.videoCodec, "mpeg4") << c.output;
        EXPECT_EQ(m.fourcc, c.fourcc) << c.output;
        EXPECT_FALSE(m.audioCodec.empty()) << c.output;
        EXPECT_NEAR(m.videoSeconds, 2.0, 0.3) << c.output;
        EXPECT_NEAR(m.audioSeconds, 2.0, 0.3) << c.output;
        EXPECT_NE(out.find(dir + c.output), std::string::npos) << out;
    }
    EXPECT_FALSE(FileExists(dir + "clip_Archos.avi")) << "the intermediate file stays";
}

TEST(Cli, FailedTaskIsNamedAndExitsOne) {
    TestHome home;
    const std::string dir = home.root();
    TaskSettings t;
    t.input = dir + "gone.avi"; // not there any more when the list runs
    t.output = dir + "gone_PocketPC.avi";
    ASSERT_TRUE(SaveTaskList(dir + "l.mvr", {MakeTaskRecord(t)}, nullptr));
    std::string out, err;
    EXPECT_EQ(RunCli({"run", "--device", "PDA", dir + "l.mvr"}, &out, &err), 1);
    EXPECT_NE(err.find("gone_PocketPC.avi"), std::string::npos) << err;
}

TEST(Cli, InterruptLeavesNoJobProcessAndAResumableList) {
    TestHome home;
    const std::string dir = home.root();
    ClipSpec clip;
    clip.width = 640;
    clip.height = 480;
    clip.seconds = 60;
    ASSERT_TRUE(MakeClip(dir + "long.avi", clip));
    TaskSettings t;
    t.input = dir + "long.avi";
    t.output = dir + "long_PC.avi";
    t.sizeWeight = 60;
    t.switches.twoPass = true;
    const std::string record = MakeTaskRecord(t);
    ASSERT_TRUE(SaveTaskList(dir + "l.mvr", {record}, nullptr));

    SpawnOptions options;
    options.stdoutFile = dir + "out.txt";
    options.stderrFile = dir + "err.txt";
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    const pid_t pid = SpawnProcess(Cli(), {"run", "--device", "PC", dir + "l.mvr"}, options);
    ASSERT_GT(pid, 0);
    const std::string workspace = Workspace();
    ASSERT_TRUE(WaitFor(
        [&] {
            for (const ProcessInfo& p : WorkspaceProcesses(workspace))
                if (p.name.find("mencoder") != std::string::npos)
                    return true;
            return false;
        },
        60000))
        << "the engine never started";
    // A second converter finds the workspace held and leaves it alone.
    std::string out, err;
    EXPECT_EQ(RunCli({"probe", dir + "long.avi"}, &out, &err), 2);
    EXPECT_NE(err.find("workspace"), std::string::npos) << err;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    ::kill(pid, SIGINT);
    EXPECT_EQ(WaitProcess(pid), 130);
    EXPECT_TRUE(WorkspaceProcesses(workspace).empty());
    const auto left = LoadTaskList(dir + "l.mvr");
    ASSERT_TRUE(left);
    ASSERT_EQ(left->size(), 1u);
    EXPECT_EQ(RecordField((*left)[0], 1), t.input);
    EXPECT_EQ(RecordField((*left)[0], 2), t.output);
    // Movarin's own resume list is kept too, and the left list runs again.
    EXPECT_TRUE(FileExists(workspace + "movarinTaches.txt"));
    EXPECT_EQ(RunCli({"script", "--device", "PC", dir + "l.mvr"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("long_PC.avi"), std::string::npos);
}

// A disk that fills up during the encode leaves a file cut short: the task
// is named as failed, never as written.
TEST(Cli, OutputCutShortByAFullDiskIsAFailedTask) {
    TestHome home;
    const std::string dir = home.root();
    const SmallTmpfs disk(dir + "small", "48k");
    REQUIRE_TMPFS(disk);
    ClipSpec clip;
    clip.width = 320;
    clip.height = 240;
    clip.seconds = 8;
    ASSERT_TRUE(MakeClip(dir + "clip.avi", clip));
    const std::string output = dir + "small/clip_PC.avi";
    std::string out, err;
    EXPECT_EQ(RunCli({"encode", "--device", "PC", "-o", output, dir + "clip.avi"}, &out, &err), 1)
        << err;
    EXPECT_NE(err.find("task failed: " + output + ": "), std::string::npos) << err;
    EXPECT_EQ(out.find(output), std::string::npos) << out;
}

// The job goes on after its starter is killed: meanwhile the workspace is
// refused with the job's output named, nothing of the workspace is deleted,
// and the launcher's guarded clean-up leaves only the rewritten file.
TEST(Cli, KilledStarterLeavesTheJobToEndAndOnlyTheRewrittenFile) {
    TestHome home;
    const std::string dir = home.root();
    ClipSpec clip;
    clip.width = 640;
    clip.height = 480;
    clip.seconds = 20;
    ASSERT_TRUE(MakeClip(dir + "clip.avi", clip));
    SpawnOptions options;
    options.stdoutFile = dir + "out.txt";
    options.stderrFile = dir + "err.txt";
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    const pid_t pid =
        SpawnProcess(Cli(), {"encode", "--device", "Archos 404 series", dir + "clip.avi"}, options);
    ASSERT_GT(pid, 0);
    const std::string workspace = Workspace();
    auto engineRuns = [&] {
        for (const ProcessInfo& p : WorkspaceProcesses(workspace))
            if (p.name == "mencoder")
                return true;
        return false;
    };
    ASSERT_TRUE(WaitFor(engineRuns, 60000)) << "the engine never started";
    ::kill(pid, SIGKILL);
    WaitProcess(pid);

    std::string out, err;
    EXPECT_EQ(RunCli({"probe", dir + "clip.avi"}, &out, &err), 2);
    EXPECT_NE(err.find("still writing " + dir + "clip_Archos_.avi"), std::string::npos) << err;
    EXPECT_TRUE(FileExists(workspace + "Stagor"));
    ASSERT_TRUE(WaitFor([&] { return WorkspaceProcesses(workspace).empty(); }, 240000))
        << "the job never ended";
    const MediaFacts m = ProbeMedia(dir + "clip_Archos_.avi");
    EXPECT_TRUE(m.decodes);
    EXPECT_NEAR(m.videoSeconds, 20, 0.5);
    EXPECT_FALSE(FileExists(dir + "clip_Archos.avi"));
    // The job has let the workspace go.
    EXPECT_EQ(RunCli({"probe", dir + "clip.avi"}, &out, &err), 0) << err;
}

// An engine that stands still (its input never comes) is ended after the
// settable limit as a failed task with that reason; the next task runs.
TEST(Cli, StalledJobIsEndedAndTheRunGoesOn) {
    TestHome home;
    const std::string dir = home.root();
    ASSERT_EQ(::mkfifo((dir + "never.avi").c_str(), 0600), 0);
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 1;
    ASSERT_TRUE(MakeClip(dir + "good.avi", clip));
    Registry().setDword(RegRoot::HKCU, kSettingsKey, "StallSeconds", 3);
    TaskSettings stuck;
    stuck.input = dir + "never.avi";
    stuck.output = dir + "never_PC.avi";
    TaskSettings good;
    good.input = dir + "good.avi";
    good.output = dir + "good_PC.avi";
    ASSERT_TRUE(
        SaveTaskList(dir + "l.mvr", {MakeTaskRecord(stuck), MakeTaskRecord(good)}, nullptr));
    std::string out, err;
    EXPECT_EQ(RunCli({"run", "--device", "PC", dir + "l.mvr"}, &out, &err), 1) << err;
    EXPECT_NE(err.find("task failed: " + stuck.output + ": the engine made no progress for 3"),
              std::string::npos)
        << err;
    EXPECT_NE(out.find(good.output), std::string::npos) << out;
    EXPECT_TRUE(WorkspaceProcesses(Workspace()).empty());
}
