// The output check with real files and the real engine's identify mode,
// and the job priority as a user without privileges.
#include "app/jobs/commandbuilder.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/outputcheck.h"
#include "app/monitor/runqueue.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <chrono>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// A workspace holding the engine front, as start-up unpacks it.
bool EngineWorkspace(const std::string& workspace) {
    std::filesystem::create_directories(workspace);
    if (!FileExists(ToolsDir() + "mplayenc"))
        return false;
    std::filesystem::copy_file(ToolsDir() + "mplayenc", workspace + "mplayer",
                               std::filesystem::copy_options::overwrite_existing);
    return true;
}

std::string Record(const std::string& input, const std::string& output, bool noAudio,
                   const std::string& cutStart = " ", const std::string& cutLength = " ") {
    TaskSettings t;
    t.input = input;
    t.output = output;
    t.switches.noAudio = noAudio;
    t.cutStart = cutStart;
    t.cutLength = cutLength;
    return MakeTaskRecord(t);
}

} // namespace

TEST(OutputCheck, ExpectationAndVerdictOnRealFiles) {
    TestHome home;
    const std::string ws = home.path("ws/"), dir = home.root();
    if (!EngineWorkspace(ws))
        GTEST_SKIP() << "the engine front is not built";
    ClipSpec six;
    six.width = 176;
    six.height = 144;
    six.seconds = 6;
    ASSERT_TRUE(MakeClip(dir + "in.avi", six));
    ClipSpec two = six;
    two.seconds = 2;
    ASSERT_TRUE(MakeClip(dir + "short.avi", two));
    ClipSpec silent = six;
    silent.audio = false;
    ASSERT_TRUE(MakeClip(dir + "silent.avi", silent));
    ASSERT_TRUE(MakeClip(dir + "good.avi", six));
    // What a full disk leaves: the header promises 6 s, the data holds less.
    const std::string whole = *ReadWholeFile(dir + "good.avi");
    ASSERT_TRUE(WriteWholeFile(dir + "cut.avi", whole.substr(0, whole.size() / 4)));
    ASSERT_TRUE(WriteWholeFile(dir + "empty.avi", ""));
    ASSERT_TRUE(WriteWholeFile(dir + "text.avi", "not a video at all\n"));

    EngineJob job;
    job.fichierDepart = dir + "in.avi";
    const std::time_t start = std::time(nullptr) - 60;
    const OutputExpectation plain =
        ExpectOutput(ws, Record(dir + "in.avi", dir + "o.avi", false), job, dir + "o.avi", start);
    EXPECT_TRUE(plain.audio);
    EXPECT_NEAR(plain.seconds, 6, 0.1);
    job.switches.noAudio = true;
    EXPECT_FALSE(
        ExpectOutput(ws, Record(dir + "in.avi", dir + "o.avi", true), job, dir + "o.avi", start)
            .audio);
    job.switches.noAudio = false;
    EXPECT_NEAR(ExpectOutput(ws, Record(dir + "in.avi", dir + "o.avi", false, "1", "2"), job,
                             dir + "o.avi", start)
                    .seconds,
                2, 0.01);
    EXPECT_EQ(LengthTolerance(6), 1.0);
    EXPECT_DOUBLE_EQ(LengthTolerance(600), 12.0);

    struct Case {
        std::string file;
        std::time_t start;
        const char* verdict; // "" for good, else a part of the reason
    } cases[] = {
        {"good.avi", start, ""},
        {"missing.avi", start, "no output was written"},
        {"empty.avi", start, "the output is empty"},
        {"good.avi", std::time(nullptr) + 60, "older than the task"},
        {"text.avi", start, "no video"},
        {"silent.avi", start, "the output has no audio"},
        {"short.avi", start, "lasts 2.0 s instead of 6.0 s"},
        {"cut.avi", start, "instead of 6.0 s"},
    };
    for (const Case& c : cases) {
        OutputExpectation e = plain;
        e.output = dir + c.file;
        e.jobStart = c.start;
        const std::string reason = CheckOutput(ws, e);
        if (*c.verdict == '\0')
            EXPECT_EQ(reason, "") << c.file;
        else
            EXPECT_NE(reason.find(c.verdict), std::string::npos) << c.file << ": " << reason;
    }
}

// Idle, then Normal, then Idle again, as a user who may not lower a nice
// value: the running pass follows Idle at once, Normal from the next pass,
// and the starter itself is never reniced.
TEST(JobPriority, FollowsTheChoiceBothWaysWithoutPrivileges) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a user without privileges for this test needs root";
    const char* user = "movarin-prio-test";
    if (!::getpwnam(user) && RunCapture("useradd", {"-M", "-N", "-s", "/bin/false", user}) != 0)
        GTEST_SKIP() << "useradd cannot make a test user here";
    const passwd* pw = ::getpwnam(user);
    ASSERT_NE(pw, nullptr);
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    TestHome home;
    const std::string ws = home.path("ws/");
    std::filesystem::create_directories(ws);
    std::filesystem::copy_file("/bin/sleep", ws + "mencoder");
    ASSERT_EQ(::chown(home.root().c_str(), uid, gid), 0);
    ASSERT_EQ(::chown(ws.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(home.root().c_str(), 0755), 0);

    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Every failed step exits with its own number.
        ::setpriority(PRIO_PROCESS, 0, 0);
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(10);
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_NICE, &none);
        SpawnOptions o;
        o.workingDirectory = ws;
        // Two passes, one after the other, started by a stand-in interpreter.
        const pid_t script = SpawnProcess("/bin/sh", {"-c", "./mencoder 2; ./mencoder 30"}, o);
        if (script < 0)
            ::_exit(11);
        auto engine = [&]() -> pid_t {
            for (const ProcessInfo& p : ProcessSnapshot())
                if (p.name == "mencoder" && IsWorkspaceProcess(p, ws))
                    return p.pid;
            return 0;
        };
        auto waitEngine = [&](pid_t other) -> pid_t {
            for (int i = 0; i < 500; ++i) {
                const pid_t p = engine();
                if (p && p != other)
                    return p;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            return 0;
        };
        const pid_t pass1 = waitEngine(0);
        if (!pass1)
            ::_exit(12);
        if (!ApplyJobPriority(ws, PriorityClass::Idle) || ::getpriority(PRIO_PROCESS, pass1) != 19)
            ::_exit(13);
        if (ApplyJobPriority(ws, PriorityClass::Normal)) // refused: the pass stays idle
            ::_exit(14);
        if (NiceFor(PriorityClass::High) != 0)
            ::_exit(15);
        const pid_t pass2 = waitEngine(pass1);
        if (!pass2 || ::getpriority(PRIO_PROCESS, pass2) != 0)
            ::_exit(16);
        if (!ApplyJobPriority(ws, PriorityClass::Normal))
            ::_exit(17);
        if (!ApplyJobPriority(ws, PriorityClass::Idle) || ::getpriority(PRIO_PROCESS, pass2) != 19)
            ::_exit(18);
        if (::getpriority(PRIO_PROCESS, 0) != 0)
            ::_exit(19);
        ::kill(pass2, SIGKILL);
        WaitProcess(script);
        ::_exit(0);
    }
    EXPECT_EQ(WaitProcess(child), 0) << "the step with this number failed";
    RunCapture("userdel", {user});
}
