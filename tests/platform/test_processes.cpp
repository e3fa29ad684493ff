/*
 * Tests the process helpers on a Linux host: running a program and waiting for its exit code,
 * starting detached programs, listing processes from /proc, matching them to a workspace folder,
 * setting priority, killing by name, and mapping a job name to its channel keys and folder. The
 * tests start real programs (printf, false, sleep), so these must be on the PATH. Each test makes
 * a TestHome, so any files it writes land in a scratch folder.
 */
#include "common/fileio.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "tests/support/testenv.h"

#include <chrono>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

TEST(Processes, RunAndWaitPassesArgumentsUnchanged) {
    TestHome home;
    SpawnOptions opts;
    opts.workingDirectory = home.root();
    opts.stdoutFile = home.path("out.txt");
    // The argument mixes quotes, shell substitution, a semicolon, a percent variable and a
    // newline; if any shell or quoting layer sat between RunAndWait and the program, printf would
    // print something other than this exact text.
    const std::string hostile = "a \"b\" $(x) `y`; %z%\nw";
    // printf gets exactly two arguments for its two %s, so the file must hold the hostile text, a
    // bar and "pwd" with no newline; valueOr(-1) turns a failed start into -1 so the check fails
    // instead of throwing.
    EXPECT_EQ(RunAndWait("printf", {"%s|%s", hostile, "pwd"}, opts).valueOr(-1), 0);
    EXPECT_EQ(ReadWholeFile(home.path("out.txt")).value(), hostile + "|pwd");
    // A program that starts and exits non-zero is still a successful RunAndWait: the result
    // carries its exit code, here 1.
    EXPECT_EQ(RunAndWait("false", {}).valueOr(-1), 1);
    // A program that cannot be started gives an error, not an exit code, and the message must name
    // the program's path.
    const Result<int> missing = RunAndWait("/nonexistent/program", {});
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.error().find("/nonexistent/program"), std::string::npos);
    // A detached start reports the same way, though the program starts in
    // a grandchild.
    const Result<pid_t> detached = StartDetached("/nonexistent/program", {}, home.root());
    ASSERT_FALSE(detached);
    // The expected text includes the system's "No such file" wording, so the exec failure in the
    // grandchild has to be carried back to the caller, not replaced by a generic message.
    EXPECT_NE(detached.error().find("/nonexistent/program: No such file"), std::string::npos)
        << detached.error();
}

namespace {
// Alive and not a zombie waiting for a reaper.
bool Alive(pid_t pid) {
    // In /proc/<pid>/stat the state letter follows the command name in parentheses; the name may
    // itself hold ')', so the last one is searched, and the state sits two characters past it,
    // after a space.
    const auto stat = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    // No stat file means the process is gone or already reaped.
    if (!stat)
        return false;
    const std::size_t close = stat->rfind(')');
    return close != std::string::npos && stat->at(close + 2) != 'Z';
}
} // namespace

TEST(Processes, DetachedProcessesAreFoundAndKilledOnlyInTheWorkspace) {
    TestHome home;
    const std::string work = home.path("work");
    ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
    const pid_t inside = StartDetached("sleep", {"30"}, work).valueOr(-1);
    const pid_t outside = StartDetached("sleep", {"30"}, home.root()).valueOr(-1);
    ASSERT_GT(inside, 0);
    ASSERT_GT(outside, 0);
    // The pause gives each detached grandchild time to exec sleep, so the snapshot shows the name
    // "sleep" and the final working directory.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    bool seen = false;
    for (const ProcessInfo& p : ProcessSnapshot())
        if (p.pid == inside) {
            seen = true;
            EXPECT_EQ(p.name, "sleep");
            EXPECT_TRUE(IsWorkspaceProcess(p, work + "/"));
        }
    EXPECT_TRUE(seen);
    EXPECT_TRUE(SetProcessPriority(inside, PriorityClass::Idle));
    // The name passed is "slee", shorter than the process name, and the call must still find and
    // kill the sleep working in the workspace.
    EXPECT_TRUE(KillProcess("slee", work + "/"));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // Alive counts a zombie as dead, so the check passes once the process has exited even if no
    // reaper has run yet.
    EXPECT_FALSE(Alive(inside));
    // The sleep started in the home root is outside the workspace and must survive; it is then
    // killed directly so it does not outlive the test.
    EXPECT_TRUE(Alive(outside));
    ::kill(outside, SIGKILL);
    // With the workspace sleep gone, nothing matches and KillProcess reports false.
    EXPECT_FALSE(KillProcess("sleep", work + "/"));
}

// A job running beside others works in a job folder of the workspace: it
// is the workspace's, and nothing deeper, beside or above it is.
TEST(Processes, WorkspaceProcessesIncludeTheJobFoldersOnly) {
    struct Case {
        std::string dir;
        bool ours;
    } cases[] = {{"/w/ws", true},           {"/w/ws/jobs/1", true},
                 {"/w/ws/jobs/12/", true},  {"/w/ws/jobs", false},
                 {"/w/ws/jobs/1/x", false}, {"/w/ws/jobsx/1", false},
                 {"/w/ws2/jobs/1", false},  {"/w", false}};
    for (const Case& c : cases) {
        ProcessInfo p;
        // The pid and uid are set to plausible values, the test's own user and a pid next to its
        // own, so only the working directory decides each case.
        p.pid = ::getpid() + 1;
        p.uid = ::getuid();
        p.workingDir = c.dir;
        // The workspace is passed with a trailing slash; the "/w/ws2" and "/w/ws/jobsx" cases show
        // the match is on whole path parts, and "/w/ws/jobs/12/" shows a trailing slash on a job
        // folder is accepted.
        EXPECT_EQ(IsWorkspaceProcess(p, "/w/ws/"), c.ours) << c.dir;
    }
}

// Only a short number names a job's key and folder; anything else is the
// lone job's channel.
TEST(Processes, OnlyAShortNumberNamesAJobChannel) {
    struct Case {
        std::string name;
        bool job;
    } cases[] = {{"", false},  {"1", true},     {"999", true},   {"1000", false},
                 {"a", false}, {"../1", false}, {"1\\x", false}, {"1 ", false}};
    for (const Case& c : cases) {
        // Going by the cases, a job name is one to three decimal digits and nothing else; an empty
        // name, "1000", a relative path, a backslash or a trailing space all give the lone job's
        // channel.
        const JobChannel channel = JobChannelNamed(c.name);
        if (c.job) {
            EXPECT_EQ(channel.name, c.name);
            EXPECT_EQ(channel.engineKey, std::string(kSettingsKey) + "\\Jobs\\" + c.name);
            EXPECT_EQ(channel.stageKey, channel.engineKey);
            EXPECT_EQ(channel.folder, "jobs/" + c.name + "/");
        } else {
            EXPECT_EQ(channel.name, "") << c.name;
            EXPECT_EQ(channel.engineKey, "") << c.name;
            // The lone job has no engine key of its own and reports its stages under the settings
            // key itself.
            EXPECT_EQ(channel.stageKey, kSettingsKey) << c.name;
            EXPECT_EQ(channel.folder, "") << c.name;
        }
    }
}
