// movarin-cli's outputs: written aside and put in place only when whole.
// The real engine on small clips, real processes, a real full disk.
#include "app/frame/workspace.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "tests/support/cli.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

ClipSpec Clip(double seconds, int width = 176, int height = 144) {
    ClipSpec c;
    c.width = width;
    c.height = height;
    c.seconds = seconds;
    return c;
}

} // namespace

// An engine killed early or late fails its task whatever its file looks
// like (a transport stream gives no length to compare with); the earlier
// file at the output's name stays as it was and no partial file is left.
TEST(CliOutputs, KilledEngineFailsTheTaskAndKeepsTheEarlierOutput) {
    TestHome home;
    const std::string dir = home.root();
    ClipSpec avi = Clip(20, 320, 240);
    ASSERT_TRUE(MakeClip(dir + "in.avi", avi));
    ClipSpec ts = avi;
    ts.videoCodec = "mpeg2video";
    ts.audioCodec = "mp2";
    ts.sampleRate = 48000;
    ts.extraArgs = "-f mpegts";
    ASSERT_TRUE(MakeClip(dir + "in.ts", ts));
    struct Case {
        const char* input;
        int killAt; // the engine's position, in hundredths of a percent
    } cases[] = {{"in.avi", 1}, {"in.avi", 7000}, {"in.ts", 1}, {"in.ts", 7000}};
    const std::string output = dir + "out_PC.avi";
    for (const Case& c : cases) {
        const std::string what = std::string(c.input) + " at " + std::to_string(c.killAt);
        ASSERT_TRUE(WriteWholeFile(output, "the user's earlier output"));
        EXPECT_TRUE(Registry().deleteValue(RegRoot::HKCU, "", "MencoderPos"));
        SpawnOptions options;
        options.stdoutFile = dir + "out.txt";
        options.stderrFile = dir + "err.txt";
        ::unsetenv("DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        const pid_t cli =
            SpawnProcess(CliPath(), {"encode", "--device", "PC", "-o", output, dir + c.input},
                         options)
                .valueOr(-1);
        ASSERT_GT(cli, 0);
        const std::string workspace = CliWorkspace();
        bool killed = false;
        PollFor(
            [&] {
                const auto pos = Registry().getDword(RegRoot::HKCU, "", "MencoderPos");
                if (!pos || *pos < c.killAt)
                    return false;
                for (const ProcessInfo& p : ProcessSnapshot())
                    if (p.name == "mencoder" && IsWorkspaceProcess(p, workspace))
                        killed = ::kill(p.pid, SIGKILL) == 0 || killed;
                return killed;
            },
            120000, 10);
        ASSERT_TRUE(killed) << what << ": the engine was never seen there";
        EXPECT_EQ(WaitProcess(cli), 1) << what;
        const std::string err = ReadWholeFile(dir + "err.txt").value_or("");
        EXPECT_NE(err.find("task failed: " + output + ": the engine was stopped by signal 9"),
                  std::string::npos)
            << what << ": " << err;
        EXPECT_EQ(ReadWholeFile(output), "the user's earlier output") << what;
        EXPECT_TRUE(PartialsIn(dir).empty()) << what;
    }
}

// A disk that fills while the engine writes the index: the task fails
// with the reason, and the partial file goes (the space comes back).
TEST(CliOutputs, DiskFillingWhileTheFileIsFinishedIsNamed) {
    TestHome home;
    const std::string dir = home.root();
    ASSERT_TRUE(MakeClip(dir + "clip.avi", Clip(20)));
    // The same encode on a roomy disk tells the sizes: the tmpfs holds the
    // movie data but not the whole index after it.
    std::string out, err;
    ASSERT_EQ(
        RunCli({"encode", "--device", "PC", "-o", dir + "ref.avi", dir + "clip.avi"}, &out, &err),
        0)
        << err;
    const std::string ref = *ReadWholeFile(dir + "ref.avi");
    const std::size_t index = ref.size() - ref.rfind("idx1");
    ASSERT_GT(index, 12000u) << "the index is too small to fill the disk inside it";
    const std::size_t size = (ref.size() - index / 2) / 4096 * 4096;
    ASSERT_LE(ref.size() - index, size);
    std::filesystem::create_directories(dir + "small");
    const SmallTmpfs disk(dir + "small", std::to_string(size));
    REQUIRE_TMPFS(disk);
    const std::string output = dir + "small/clip_PC.avi";
    EXPECT_EQ(RunCli({"encode", "--device", "PC", "-o", output, dir + "clip.avi"}, &out, &err), 1)
        << err;
    EXPECT_NE(err.find("task failed: " + output +
                       ": the disk filled while the file was being finished (0 MB free)"),
              std::string::npos)
        << err;
    EXPECT_EQ(out.find(output), std::string::npos) << out;
    EXPECT_FALSE(FileExists(output));
    EXPECT_TRUE(PartialsIn(dir + "small").empty());
}

// Lengths the check compares: a VBR program stream, whose length the engine
// only estimates, passes; a cut is checked against what the input holds
// from its start.
TEST(CliOutputs, EstimatedLengthsAndCutsPastTheEndPass) {
    TestHome home;
    const std::string dir = home.root();
    // A variable bit rate: noise over the first half of the picture only.
    ClipSpec vbr = Clip(20, 320, 240);
    vbr.videoCodec = "mpeg2video";
    vbr.audioCodec = "mp2";
    vbr.sampleRate = 48000;
    vbr.extraArgs =
        "-b:v 3M -maxrate 8M -bufsize 2M -vf noise=alls=100:allf=t:enable=lt(t\\,10) -f mpeg";
    ASSERT_TRUE(MakeClip(dir + "vbr.mpg", vbr));
    // The engine's estimate of its length is off by more than the bound.
    std::string identify;
    RunCapture("mplayer",
               {"-identify", "-frames", "1", "-vo", "null", "-ao", "null", dir + "vbr.mpg"},
               &identify);
    const std::size_t at = identify.find("ID_LENGTH=");
    ASSERT_NE(at, std::string::npos) << identify;
    EXPECT_GT(std::abs(std::atof(identify.c_str() + at + 10) - 20), 1.0)
        << "the clip no longer shows an estimated length";
    ASSERT_TRUE(MakeClip(dir + "six.avi", Clip(6)));
    struct Case {
        std::vector<std::string> args;
        std::string input;
        double seconds;
    } cases[] = {
        {{}, "vbr.mpg", 20},
        {{"--cut", "1,2"}, "six.avi", 2},
        {{"--cut", "4,20"}, "six.avi", 2}, // past the end: what remains
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"encode", "--device", "PC"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string output = dir + "out.avi";
        args.insert(args.end(), {"-o", output, dir + c.input});
        std::string out, err;
        EXPECT_EQ(RunCli(args, &out, &err), 0) << c.input << ": " << err;
        const MediaFacts m = ProbeMedia(output);
        EXPECT_TRUE(m.decodes) << c.input;
        EXPECT_EQ(m.fourcc, "XVID") << c.input;
        EXPECT_NEAR(m.videoSeconds, c.seconds, 0.5) << c.input;
        EXPECT_NEAR(m.audioSeconds, c.seconds, 0.5) << c.input;
        std::filesystem::remove(output);
    }
}

// A list whose task writes another task's input is refused by add, and by
// run before anything runs, with the pair named; the original stays.
TEST(CliOutputs, ChainedListsAreRefusedByAddAndRun) {
    TestHome home;
    const std::string d = home.root();
    for (const char* name : {"x.avi", "y.avi", "other.avi"})
        ASSERT_TRUE(MakeClip(d + name, Clip(1))) << name;
    const std::string original = *ReadWholeFile(d + "x.avi");
    const std::string list = d + "l.mvr";
    std::string out, err;
    ASSERT_EQ(RunCli({"add", "--list", list, "--device", "PC", "-o", d + "y.avi", d + "x.avi"},
                     &out, &err),
              0)
        << err;
    struct Case {
        std::string input, output, message;
    } cases[] = {
        // The new task writes the first one's input.
        {d + "other.avi", d + "x.avi", "Task 2 writes " + d + "x.avi, which task 1 reads"},
        // The new task reads the first one's output.
        {d + "y.avi", d + "z.avi", "Task 1 writes " + d + "y.avi, which task 2 reads"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            RunCli({"add", "--list", list, "--device", "PC", "-o", c.output, c.input}, &out, &err),
            2)
            << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
        EXPECT_EQ(LoadTaskList(list)->size(), 1u);
    }
    // The same list made by hand: run refuses it whole.
    TaskSettings first, second;
    first.input = d + "x.avi", first.output = d + "y.avi";
    second.input = d + "other.avi", second.output = d + "x.avi";
    ASSERT_TRUE(SaveTaskList(list, {MakeTaskRecord(first), MakeTaskRecord(second)}));
    const auto yBefore = ReadWholeFile(d + "y.avi");
    EXPECT_EQ(RunCli({"run", "--device", "PC", list}, &out, &err), 2);
    EXPECT_NE(err.find("Task 2 writes " + d + "x.avi, which task 1 reads"), std::string::npos)
        << err;
    EXPECT_EQ(ReadWholeFile(d + "x.avi"), original);
    EXPECT_EQ(ReadWholeFile(d + "y.avi"), yBefore) << "nothing ran";
}

// Two runs in two workspaces write one output name at once: both finish,
// the later rename wins, both say written, and the file there is whole.
TEST(CliOutputs, TwoRunsWritingOneOutputNameBothFinishWhole) {
    TestHome home;
    const std::string d = home.root();
    ASSERT_TRUE(MakeClip(d + "two.avi", Clip(2)));
    ASSERT_TRUE(MakeClip(d + "three.avi", Clip(3)));
    const std::string output = d + "same.avi";
    // Each run has a home, a store and a workspace of its own.
    auto start = [&](const TestHome& own, const std::string& input) {
        SpawnOptions options;
        options.stdoutFile = own.path("out.txt");
        options.stderrFile = own.path("err.txt");
        ::unsetenv("DISPLAY");
        ::unsetenv("QT_QPA_PLATFORM");
        return SpawnProcess(CliPath(), {"encode", "--device", "PC", "-o", output, input}, options)
            .valueOr(-1);
    };
    TestHome a;
    const pid_t runA = start(a, d + "two.avi");
    TestHome b;
    const pid_t runB = start(b, d + "three.avi");
    ASSERT_GT(runA, 0);
    ASSERT_GT(runB, 0);
    for (auto [run, own] : {std::pair{runA, &a}, std::pair{runB, &b}}) {
        EXPECT_EQ(WaitProcess(run), 0) << ReadWholeFile(own->path("err.txt")).value_or("");
        EXPECT_EQ(ReadWholeFile(own->path("out.txt")).value_or(""), output + "\n");
    }
    const MediaFacts m = ProbeMedia(output);
    EXPECT_TRUE(m.decodes);
    EXPECT_TRUE(std::abs(m.videoSeconds - 2) < 0.3 || std::abs(m.videoSeconds - 3) < 0.3)
        << m.videoSeconds;
    EXPECT_TRUE(PartialsIn(d).empty());
}
