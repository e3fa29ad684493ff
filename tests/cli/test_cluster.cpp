// Batches beyond one machine: a task list as a Slurm job array on a real
// one-node cluster (scripts/slurm-local), and as shell commands run by GNU
// parallel. Every task's output is checked as a device would get it.
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "tests/support/cli.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string SourceDir() {
    return MOVARIN_SOURCE_DIR;
}

bool EmptyFolder(const std::string& folder) {
    return fs::is_directory(folder) && fs::is_empty(folder);
}

// The local cluster for one test, in a folder and on ports of its own;
// brought down when the test ends, passed or failed.
class LocalCluster {
public:
    // Tests may run side by side: each cluster has its own ports.
    LocalCluster(const std::string& folder, int port) : folder_(folder) {
        ::setenv("MOVARIN_SLURM_DIR", folder.c_str(), 1);
        ::setenv("MOVARIN_SLURM_PORT", std::to_string(port).c_str(), 1);
        ::setenv("SLURM_CONF", (folder + "/slurm.conf").c_str(), 1);
        std::string out;
        up_ = RunCapture(Script(), {"up"}, &out, &error_) == 0;
    }
    ~LocalCluster() {
        std::string out, err;
        if (RunCapture(Script(), {"down"}, &out, &err) != 0)
            ADD_FAILURE() << "slurm-local down: " << err;
        ::unsetenv("SLURM_CONF");
    }
    bool up() const { return up_; }
    const std::string& error() const { return error_; }
    // Jobs the controller still knows.
    std::string queue() const {
        std::string out;
        RunCapture("squeue", {"-h", "-o", "%i %T"}, &out);
        return out;
    }

private:
    static std::string Script() { return SourceDir() + "/scripts/slurm-local"; }
    std::string folder_;
    std::string error_;
    bool up_ = false;
};

ClipSpec ShortClip() {
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 2;
    return clip;
}

// What a Pocket PC gets from ShortClip: the picture keeps its size.
void ExpectPlayable(const std::string& output) {
    const MediaFacts m = ProbeMedia(output);
    EXPECT_TRUE(m.decodes) << output;
    EXPECT_EQ(m.width, 176) << output;
    EXPECT_EQ(m.height, 144) << output;
    EXPECT_EQ(m.videoCodec, "mpeg4") << output;
    EXPECT_EQ(m.fourcc, "DX50") << output;
    EXPECT_EQ(m.audioCodec, "mp3") << output;
    EXPECT_NEAR(m.videoSeconds, 2.0, 0.3) << output;
    EXPECT_NEAR(m.audioSeconds, 2.0, 0.3) << output;
}

// The lines of a run's error output that name a failed task.
std::string FailureLines(const std::string& errors) {
    std::string lines;
    for (const std::string& line : SplitLines(errors))
        if (line.rfind("movarin-cli: task failed: ", 0) == 0)
            lines += line + "\n";
    return lines;
}

} // namespace

// Three tasks, the middle one with an output folder that is a file: two
// verified outputs, one failed task with its reason, exit 1 and the summary
// a local run prints; no task folder stays behind on the node.
TEST(Cluster, ArrayRunsEachTaskAsALocalRunDoes) {
    if (!RunningAsRoot("a Slurm node runs jobs as their users"))
        return;
    TestHome home;
    const std::string d = home.root();
    LocalCluster cluster(d + "slurm", 16917);
    if (!cluster.up())
        SKIP_UNLESS_CI("no local Slurm cluster: " + cluster.error());
    ASSERT_EQ(::mkdir((d + "out").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((d + "blocked").c_str(), 0755), 0);
    const std::string outputs[] = {d + "out/one.avi", d + "blocked/two.avi", d + "out/three.avi"};
    const std::string list = d + "season.mvr";
    int n = 0;
    for (const std::string& output : outputs) {
        const std::string input = d + "clip" + std::to_string(++n) + ".avi";
        ASSERT_TRUE(MakeClip(input, ShortClip()));
        std::string out, err;
        ASSERT_EQ(
            RunCli({"add", "--list", list, "--device", "PDA", "-o", output, input}, &out, &err), 0)
            << err;
    }
    // The folder of the second output becomes a file: nobody can write there.
    fs::remove(d + "blocked");
    ASSERT_TRUE(WriteWholeFile(d + "blocked", "not a folder\n"));

    std::string localOut, localErr;
    EXPECT_EQ(RunCli({"run", "--device", "PDA", list}, &localOut, &localErr), 1) << localErr;
    ASSERT_FALSE(FailureLines(localErr).empty()) << localErr;
    fs::remove(outputs[0]);
    fs::remove(outputs[2]);

    ASSERT_EQ(::mkdir((d + "node-tmp").c_str(), 0700), 0);
    ::setenv("TMPDIR", (d + "node-tmp").c_str(), 1);
    std::string out, err;
    const int status = RunCli({"run", "--device", "PDA", "--slurm", list}, &out, &err);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(status, 1) << err;
    EXPECT_EQ(out, localOut);
    EXPECT_EQ(FailureLines(err), FailureLines(localErr)) << err;
    EXPECT_NE(err.find("job array"), std::string::npos) << err;
    ExpectPlayable(outputs[0]);
    ExpectPlayable(outputs[2]);
    EXPECT_TRUE(EmptyFolder(d + "node-tmp")) << "a task's workspace was left behind";

    // The failed task's result names its node and keeps the log's end.
    const auto result = ReadWholeFile(list + ".results/task-1.result");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->rfind("status=failed\noutput=" + outputs[1] + "\nreason=", 0), 0u) << *result;
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    EXPECT_NE(result->find("\nnode=" + std::string(host).substr(0, std::string(host).find('.'))),
              std::string::npos)
        << *result;
    // The same summary afterwards, from the results folder.
    std::string later, laterErr;
    EXPECT_EQ(RunCli({"report", list + ".results"}, &later, &laterErr), 1);
    EXPECT_EQ(later, localOut);
    EXPECT_EQ(FailureLines(laterErr), FailureLines(localErr));
    EXPECT_EQ(RunCli({"run", "--collect", list}, &later, &laterErr), 1);
    EXPECT_EQ(later, localOut);

    // A node without the engine fails each task with that reason (options
    // after "--" go to sbatch).
    ::setenv("TMPDIR", (d + "node-tmp").c_str(), 1);
    EXPECT_EQ(RunCli({"run", "--device", "PDA", "--slurm", list, "--",
                      "--export=ALL,MOVARIN_ENGINE_DIR=" + d + "no-engine"},
                     &out, &err),
              1);
    ::unsetenv("TMPDIR");
    EXPECT_EQ(out, "");
    const std::vector<std::string> failures = SplitLines(FailureLines(err));
    EXPECT_EQ(std::count_if(failures.begin(), failures.end(),
                            [](const std::string& line) {
                                return line.find("mencoder and mplayer") != std::string::npos;
                            }),
              3)
        << err;
    EXPECT_TRUE(EmptyFolder(d + "node-tmp")) << "a task's workspace was left behind";

    // Tasks that Slurm ends before they can leave a result (here their
    // input cannot be opened) fail with Slurm's word for it, and the
    // results folder keeps that reason for a later report.
    EXPECT_EQ(RunCli({"run", "--device", "PDA", "--slurm", list, "--", "--input=" + d + "none/in"},
                     &out, &err),
              1);
    EXPECT_EQ(out, "");
    const std::string silent = FailureLines(err);
    EXPECT_EQ(RunCli({"report", list + ".results"}, &later, &laterErr), 1);
    EXPECT_EQ(FailureLines(laterErr), silent);
    for (const std::string& output : outputs)
        EXPECT_NE(silent.find(output + ": no result: Slurm ended the task (FAILED)"),
                  std::string::npos)
            << err;
}

// Ctrl-C cancels the array, whether its task runs or still waits to start:
// nothing stays queued, no task folder and no output is left, the task's
// result says why it failed, and the submitter says what was left.
TEST(Cluster, InterruptCancelsTheArray) {
    if (!RunningAsRoot("a Slurm node runs jobs as their users"))
        return;
    TestHome home;
    const std::string d = home.root();
    LocalCluster cluster(d + "slurm", 16927);
    if (!cluster.up())
        SKIP_UNLESS_CI("no local Slurm cluster: " + cluster.error());
    // A long input keeps the task running until it is stopped. A real file,
    // not a pipe held open: an engine blocked on an empty pipe outlives the
    // cancel's SIGTERM, which a real task never does.
    ClipSpec clip;
    clip.width = 160;
    clip.height = 120;
    clip.fps = 10;
    clip.seconds = 600;
    clip.sampleRate = 8000;
    clip.channels = 1;
    ASSERT_TRUE(MakeClip(d + "long.avi", clip));
    TaskSettings t;
    t.input = d + "long.avi";
    t.output = d + "long_PocketPC.avi";
    t.sizeWeight = 60;
    ASSERT_TRUE(SaveTaskList(d + "l.mvr", {MakeTaskRecord(t)}));
    ASSERT_EQ(::mkdir((d + "node-tmp").c_str(), 0700), 0);
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");

    struct Case {
        const char* when;
        std::vector<std::string> sbatch; // after "--"
        bool waitForTask;
        std::vector<std::string> reason; // what the task's result says
    } cases[] = {
        {"while the task runs", {}, true, {"stopped: the task was cancelled"}},
        {"before the task starts", {"--", "--begin=now+600"}, false, {"not started", "CANCELLED"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        std::vector<std::string> args = {"run", "--device", "PDA", "--slurm", d + "l.mvr"};
        args.insert(args.end(), c.sbatch.begin(), c.sbatch.end());
        SpawnOptions options;
        options.stdoutFile = d + "out.txt";
        options.stderrFile = d + "err.txt";
        ::setenv("TMPDIR", (d + "node-tmp").c_str(), 1);
        const pid_t pid = SpawnProcess(CliPath(), args, options).valueOr(-1);
        ::unsetenv("TMPDIR");
        ASSERT_GT(pid, 0);
        // A failed check must not leave the submitter running.
        struct Reap {
            pid_t pid;
            ~Reap() {
                if (pid > 0 && !WaitProcessUntil(pid, 0)) {
                    ::kill(pid, SIGKILL);
                    WaitProcess(pid);
                }
            }
        } reap{pid};
        const auto err = [&] { return ReadWholeFile(d + "err.txt").value_or(""); };
        ASSERT_TRUE(PollFor([&] { return err().find("submitted") != std::string::npos; }, 60000))
            << err();
        // The task's folder, not the submitter's passing files beside it.
        if (c.waitForTask) {
            ASSERT_TRUE(PollFor(
                [&] {
                    for (const auto& entry : fs::directory_iterator(d + "node-tmp"))
                        if (entry.is_directory())
                            return true;
                    return false;
                },
                60000))
                << "the task never started";
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        ::kill(pid, SIGINT);
        const auto status = WaitProcessUntil(pid, 90000);
        reap.pid = status ? 0 : pid;
        ASSERT_TRUE(status) << "the submitter did not end";
        EXPECT_EQ(*status, 130);
        EXPECT_NE(err().find("cancelled"), std::string::npos) << err();
        EXPECT_NE(err().find("not written: " + t.output + " ("), std::string::npos) << err();
        EXPECT_EQ(cluster.queue(), "");
        EXPECT_TRUE(EmptyFolder(d + "node-tmp")) << "a task's workspace was left behind";
        EXPECT_FALSE(fs::exists(t.output));
        const auto result = ReadWholeFile(d + "l.mvr.results/task-0.result");
        ASSERT_TRUE(result) << "the stopped task left no result";
        EXPECT_EQ(result->rfind("status=failed\noutput=" + t.output + "\nreason=", 0), 0u)
            << *result;
        for (const std::string& word : c.reason)
            EXPECT_NE(result->find(word), std::string::npos) << *result;
    }
}

// One shell line per task, run by GNU parallel two at a time: names with
// quotes, "$", "`", "," and ";" reach the engine whole, and so does a
// results folder whose name holds a line break.
TEST(Cluster, PrintedCommandsRunThroughParallel) {
    TestHome home;
    if (RunCapture("parallel", {"--version"}) != 0)
        SKIP_UNLESS_CI("GNU parallel is missing");
    const std::string d = home.root();
    const std::string names[][2] = {
        {"it's a \"clip\".avi", "out $HOME `echo x` one.avi"},
        {"two $(id) ;.avi", "b,c'd;e.avi"},
        {"three\\n$.avi", "'$x'.avi"},
    };
    const std::string folder = d + "list\nfolder $x";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string list = folder + "/l.mvr";
    for (const auto& name : names) {
        ASSERT_TRUE(MakeClip(d + name[0], ShortClip())) << name[0];
        std::string out, err;
        ASSERT_EQ(RunCli({"add", "--list", list, "--device", "PDA", "-o", d + name[1], d + name[0]},
                         &out, &err),
                  0)
            << err;
    }
    std::string commands, err;
    ASSERT_EQ(RunCli({"run", "--print-commands", "--device", "PDA", list}, &commands, &err), 0)
        << err;
    EXPECT_EQ(std::count(commands.begin(), commands.end(), '\n'), 3) << "one line per task:\n"
                                                                     << commands;
    ASSERT_TRUE(WriteWholeFile(d + "commands", commands));
    std::string out;
    EXPECT_EQ(RunCapture("sh", {"-c", "parallel --will-cite -j2 < \"$1\"", "sh", d + "commands"},
                         &out, &err),
              0)
        << err;
    std::string expected;
    for (const auto& name : names) {
        ExpectPlayable(d + name[1]);
        expected += d + name[1] + "\n";
    }
    std::string report;
    EXPECT_EQ(RunCli({"report", list + ".results"}, &report, &err), 0) << err;
    EXPECT_EQ(report, expected);
    // Nothing left in the folder but the list and its results.
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder))
        left.push_back(entry.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"l.mvr", "l.mvr.results"}));
}

// What no node could use is refused before anything is sent, with exit 2
// and the reason; the list is left as it was.
TEST(Cluster, RefusesWhatANodeCannotUse) {
    TestHome home;
    const std::string d = home.root();
    TaskSettings relative;
    relative.input = "clip.avi";
    relative.output = d + "clip_PocketPC.avi";
    ASSERT_TRUE(SaveTaskList(d + "relative.mvr", {MakeTaskRecord(relative)}));
    ASSERT_TRUE(WriteWholeFile(d + "empty.mvr", "\r\n"));
    struct Case {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"run", "--print-commands", d + "relative.mvr"}, "clip.avi is not an absolute path"},
        {{"run", "--print-commands", d + "empty.mvr"}, "the list is empty"},
        {{"run", "--print-commands", d + "missing.mvr"}, "cannot read list"},
        {{"run", "--print-commands", d + "empty.mvr", "--", "-p", "x"}, "need --slurm"},
        {{"run", "--slurm", "--print-commands", d + "empty.mvr"}, "exclude each other"},
        {{"report", d}, "no batch results"},
        {{"run", "--collect", d + "relative.mvr"}, "no batch results"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunCli(c.args, &out, &err), 2) << c.says;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(out, "") << c.says;
    }
    EXPECT_TRUE(ReadWholeFile(d + "relative.mvr"));
}
