// Runs of a task list with several tasks at once, against the same list
// one task at a time: the real launcher, interpreter and engine, each
// running task in its own job folder with its own progress channel.
#include "app/jobs/commandbuilder.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/runqueue.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "tests/support/media.h"
#include "windowfixture.h"

#include <QTemporaryDir>

#include <filesystem>
#include <gtest/gtest.h>
#include <regex>

namespace {

std::string Record(const std::string& input, const std::string& output) {
    TaskSettings t;
    t.input = input;
    t.output = output;
    t.sizeWeight = 2;
    t.scaledWidth = 176;
    t.scaledHeight = 144;
    return MakeTaskRecord(t);
}

BuildSettings PcSettings() {
    BuildSettings settings;
    settings.device = "PC";
    return settings;
}

struct RunResult {
    std::vector<TaskOutcome> outcomes;
    std::string line; // the completion window's line
    std::size_t mostAtOnce = 0;
};

RunResult RunList(const std::string& workspace, const std::vector<std::string>& records, int jobs) {
    RunQueue queue;
    queue.setWorkspace(workspace);
    queue.setSettingsProvider(PcSettings);
    queue.setJobs(jobs);
    RunResult result;
    QObject::connect(&queue, &RunQueue::stepped, [&](const ProgressTracker::Step&) {
        result.mostAtOnce = std::max(result.mostAtOnce, queue.runningTasks().size());
    });
    const Status started = queue.start(records);
    EXPECT_TRUE(started) << started.error();
    EXPECT_TRUE(WaitFor([&] { return !queue.active(); }, 240000)) << "the run did not end";
    result.outcomes = queue.outcomes();
    result.line = CompletionLine(result.outcomes, CompletionTexts{});
    return result;
}

} // namespace

// Three tasks, the middle one failing while the first still runs: two at
// once give the outcomes, the files and the report of one at a time, in
// list order.
TEST(SideBySide, ThreeTasksOneFailingEndAsOneAtATime) {
    WindowFixture w;
    if (!InstallTools(w.workspace))
        SKIP_UNLESS_CI("the console programs are not built");
    const std::string dir = w.home.root();
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 3;
    ASSERT_TRUE(MakeClip(dir + "one.avi", clip));
    clip.seconds = 1;
    ASSERT_TRUE(MakeClip(dir + "three.avi", clip));
    const std::vector<std::string> records = {
        Record(dir + "one.avi", dir + "one_PC.avi"),
        Record(dir + "gone.avi", dir + "gone_PC.avi"), // no such input
        Record(dir + "three.avi", dir + "three_PC.avi")};

    std::vector<RunResult> runs;
    std::vector<std::vector<MediaFacts>> files;
    for (int jobs : {1, 2}) {
        for (const char* name : {"one_PC.avi", "gone_PC.avi", "three_PC.avi"})
            DeleteFileIfExists(dir + name);
        runs.push_back(RunList(w.workspace, records, jobs));
        files.push_back({ProbeMedia(dir + "one_PC.avi"), ProbeMedia(dir + "three_PC.avi")});
        EXPECT_TRUE(WorkspaceProcesses(w.workspace).empty()) << jobs;
        EXPECT_FALSE(FileExists(w.workspace + "movarinTaches.txt")) << jobs;
        EXPECT_FALSE(std::filesystem::exists(w.workspace + "jobs")) << jobs;
    }
    EXPECT_EQ(runs[0].mostAtOnce, 1u);
    EXPECT_EQ(runs[1].mostAtOnce, 2u);

    ASSERT_EQ(runs[0].outcomes.size(), 3u);
    ASSERT_EQ(runs[1].outcomes.size(), 3u);
    const bool written[] = {true, false, true};
    const std::string outputs[] = {dir + "one_PC.avi", dir + "gone_PC.avi", dir + "three_PC.avi"};
    for (std::size_t k = 0; k < 3; ++k)
        for (const RunResult& run : runs) {
            EXPECT_EQ(run.outcomes[k].output, outputs[k]) << k;
            EXPECT_EQ(run.outcomes[k].written, written[k]) << k << run.outcomes[k].reason;
        }
    EXPECT_EQ(runs[1].outcomes[1].reason, runs[0].outcomes[1].reason);
    EXPECT_EQ(runs[1].line, runs[0].line);
    EXPECT_EQ(runs[0].line.rfind("2 task(s) processed.", 0), 0u) << runs[0].line;

    const double seconds[] = {3, 1};
    for (std::size_t k = 0; k < 2; ++k)
        for (const auto& run : files) {
            const MediaFacts& m = run[k];
            EXPECT_TRUE(m.decodes) << k;
            EXPECT_EQ(m.width, 176) << k;
            EXPECT_EQ(m.height, 144) << k;
            EXPECT_EQ(m.fourcc, "XVID") << k;
            EXPECT_EQ(m.audioCodec, "mp3") << k;
            EXPECT_NEAR(m.videoSeconds, seconds[k], 0.3) << k;
            EXPECT_NEAR(m.audioSeconds, seconds[k], 0.3) << k;
        }
}

// One task at a time writes today's job script in the workspace and makes
// no job folder; tasks side by side each have theirs while they run, and
// the workspace keeps the last script and every job's logs for the report.
TEST(SideBySide, OneAtATimeKeepsTheWorkspaceScriptTasksSideBySideHaveTheirFolders) {
    WindowFixture w;
    if (!InstallTools(w.workspace))
        SKIP_UNLESS_CI("the console programs are not built");
    const std::string dir = w.home.root();
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 1;
    ASSERT_TRUE(MakeClip(dir + "a.avi", clip));
    ASSERT_TRUE(MakeClip(dir + "b.avi", clip));
    std::vector<std::string> records = {Record(dir + "a.avi", dir + "a_PC.avi"),
                                        Record(dir + "b.avi", dir + "b_PC.avi")};

    const RunResult alone = RunList(w.workspace, records, 1);
    ASSERT_EQ(alone.line, "2 task(s) processed.");
    EXPECT_FALSE(std::filesystem::exists(w.workspace + "jobs"));
    // The last task's script, exactly as the script writer makes it.
    std::vector<std::string> weighted = records;
    ASSERT_TRUE(ApplyWeights(weighted));
    const Result<EngineJob> job = BuildEngineJob(weighted[1], PcSettings());
    ASSERT_TRUE(job) << job.error();
    QTemporaryDir expected;
    const std::string file = expected.path().toStdString() + "/temp.bat";
    ASSERT_TRUE(SaveToOEMFile(MakeJobScript(*job, "PC", false).lines, file));
    // The engine writes aside under a partial name beside the output.
    const std::string ran = std::regex_replace(ReadWholeFile(w.workspace + "temp.bat").value_or(""),
                                               std::regex("\\.movarin-partial-......-"), "");
    EXPECT_EQ(ran, ReadWholeFile(file).value_or("-"));
    const std::string script = *ReadWholeFile(file);
    EXPECT_NE(script.find("./Stagor 100 5 "), std::string::npos) << script;
    EXPECT_EQ(script.find("../"), std::string::npos) << script;

    Registry reg;
    for (const char* value : {"MencoderPos", "MencoderSize", "MencoderTrem", "MencoderSpeed"})
        EXPECT_TRUE(reg.deleteValue(RegRoot::HKCU, "", value));
    const RunResult both = RunList(w.workspace, records, 2);
    ASSERT_EQ(both.line, "2 task(s) processed.");
    // The job folders went with their jobs.
    EXPECT_FALSE(std::filesystem::exists(w.workspace + "jobs"));
    const std::string own = ReadWholeFile(w.workspace + "temp.bat").value_or("");
    // Each job reports on its own from 0 to 100, with the tools of the
    // workspace two folders up.
    EXPECT_NE(own.find("../../mencoder "), std::string::npos) << own;
    EXPECT_NE(own.find("../../Stagor 100 5 "), std::string::npos) << own;
    EXPECT_EQ(own.find(" ./"), std::string::npos) << own;
    // One engine thread each: the tasks fill the cores.
    EXPECT_EQ(own.find("threads=2"), std::string::npos) << own;
    // Nothing of the jobs side by side went to the lone job's values.
    EXPECT_FALSE(reg.valueExists(RegRoot::HKCU, kSettingsKey, "Etat"));
    EXPECT_FALSE(reg.valueExists(RegRoot::HKCU, "", "MencoderPos"));
    // Both jobs' logs joined, whole, in the workspace's for the report: each
    // ends with its job separator.
    for (const char* log : {"1.txt", "2.txt"}) {
        const std::string text = ReadWholeFile(w.workspace + log).value_or("");
        std::size_t ends = 0;
        for (std::size_t at = 0; (at = text.find(sep12, at)) != std::string::npos; at += 10)
            ++ends;
        EXPECT_EQ(ends, 2u) << log << "\n" << text;
    }
}

// Stop ends every task running side by side, leaves nothing under their
// output names and keeps them all, in list order, for resuming.
TEST(SideBySide, StopEndsEveryRunningTaskAndKeepsTheList) {
    WindowFixture w;
    if (!InstallTools(w.workspace))
        SKIP_UNLESS_CI("the console programs are not built");
    const std::string dir = w.home.root();
    ClipSpec clip;
    clip.seconds = 1;
    clip.audio = false;
    clip.videoCodec = "wrapped_avframe";
    clip.extraArgs = "-pix_fmt yuv420p";
    ASSERT_TRUE(MakeClip(dir + "start.y4m", clip));
    const std::string bytes = *ReadWholeFile(dir + "start.y4m");
    HeldOpenInput first(dir + "first.y4m", bytes);
    HeldOpenInput second(dir + "second.y4m", bytes);
    ASSERT_TRUE(first.made() && second.made());
    const std::vector<std::string> records = {Record(dir + "first.y4m", dir + "first_PC.avi"),
                                              Record(dir + "second.y4m", dir + "second_PC.avi"),
                                              Record(dir + "start.y4m", dir + "third_PC.avi")};

    RunQueue queue;
    queue.setWorkspace(w.workspace);
    queue.setSettingsProvider(PcSettings);
    queue.setJobs(2);
    const Status started = queue.start(records);
    ASSERT_TRUE(started) << started.error();
    auto engines = [&] {
        int n = 0;
        for (const ProcessInfo& p : WorkspaceProcesses(w.workspace))
            n += p.name == "mencoder";
        return n;
    };
    ASSERT_TRUE(WaitFor([&] { return engines() >= 2; }, 60000)) << "the engines did not start";
    queue.stop();
    EXPECT_TRUE(queue.stoppedByUser());
    for (const ProcessInfo& p : WorkspaceProcesses(w.workspace))
        ADD_FAILURE() << "still running: " << p.name << " (" << p.pid << ")";
    const auto saved = LoadTaskList(w.workspace + "movarinTaches.txt");
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->size(), 3u);
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_EQ(RecordField((*saved)[k], 2), RecordField(records[k], 2)) << k;
    // Nothing under the outputs' names, and nothing written aside is left.
    for (const char* name : {"first_PC.avi", "second_PC.avi", "third_PC.avi"})
        EXPECT_FALSE(FileExists(dir + name)) << name;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_FALSE(IsPartialName(entry.path().string())) << entry.path();
    EXPECT_FALSE(std::filesystem::exists(w.workspace + "jobs"));
}
