// The output check with real files and the real engine's identify mode,
// and the job priority as a user without privileges.
#include "app/jobs/commandbuilder.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/medialibraries.h"
#include "app/monitor/outputcheck.h"
#include "app/monitor/runqueue.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <libavcodec/version_major.h>
#include <libavformat/version_major.h>
#include <libavutil/version.h>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <tuple>
#include <unistd.h>

namespace {

// A workspace holding the engine front, as start-up unpacks it.
bool EngineWorkspace(const std::string& workspace) {
    // The directory is made even when the tool is absent, and false then tells the caller to skip
    // the test rather than fail it.
    std::filesystem::create_directories(workspace);
    if (!FileExists(ToolsDir() + "mplayenc"))
        return false;
    // The tool is copied under another name than it is built with, and overwrite_existing keeps a
    // second call on the same workspace from throwing.
    std::filesystem::copy_file(ToolsDir() + "mplayenc", workspace + "mplayer",
                               std::filesystem::copy_options::overwrite_existing);
    return true;
}

// Builds a task record from the few settings these tests vary. With the single-space cut defaults
// the expected length is the whole input, as the plain case's 6 s shows.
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

// Real clips and damaged copies of them are checked in two ways: ExpectOutput must derive the
// expected audio and length from the record and the input's identity, and CheckOutput must name
// the right fault for each file.
TEST(OutputCheck, ExpectationAndVerdictOnRealFiles) {
    TestHome home;
    const std::string ws = home.path("ws/"), dir = home.root();
    if (!EngineWorkspace(ws))
        GTEST_SKIP() << "the engine front is not built";
    // All clips are 176x144. The six-second clips match the 6 s expectation, the two-second one is
    // the too-short case, and the silent one is the missing-audio case.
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
    ASSERT_TRUE(MakeClip(dir + "good.mp4", six));
    // The empty file and the text file give the "empty" and "no video" verdicts below.
    ASSERT_TRUE(WriteWholeFile(dir + "empty.avi", ""));
    ASSERT_TRUE(WriteWholeFile(dir + "text.avi", "not a video at all\n"));

    // AVI files as an engine stopped early, a full disk or a damaged
    // header leave them, made from the good one byte by byte.
    const std::string whole = *ReadWholeFile(dir + "good.avi");
    // Writes v little-endian, as RIFF stores its sizes: v = 0x0102 at offset 4 puts the bytes 02
    // 01 00 00 at offsets 4 to 7.
    auto put32 = [](std::string& s, std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    // Reads little-endian by shifting in from the highest byte down, so the bytes 02 01 00 00 give
    // 0x0102 back.
    auto get32 = [](const std::string& s, std::size_t at) {
        std::uint32_t v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(s[at + i]);
        return v;
    };
    // rfind takes the last "idx1" tag, which is the index chunk; its 32-bit size follows the
    // four-byte tag at idx + 4.
    const std::size_t idx = whole.rfind("idx1");
    ASSERT_NE(idx, std::string::npos);
    std::string unfinished = whole; // sizes never filled in
    // Offset 4 is the RIFF size just after the "RIFF" tag; zero there is what an unfinished header
    // holds.
    put32(unfinished, 4, 0);
    std::string noIndex = whole.substr(0, idx); // the index never written
    // The RIFF size is the file length minus the 8 bytes of tag and size, so the outer header
    // stays consistent and only the missing index is at fault.
    put32(noIndex, 4, static_cast<std::uint32_t>(noIndex.size() - 8));
    std::string shortIndex = whole; // the index lacks its last 3 entries
    // Each AVI index entry is 16 bytes, so 48 bytes are three entries. The chunk size drops by 48
    // and the same 48 bytes are cut from the file's end, which holds the index here.
    put32(shortIndex, idx + 4, get32(whole, idx + 4) - 48);
    shortIndex.erase(shortIndex.size() - 48);
    // The RIFF size is refreshed for the shorter file, so only the index disagrees with the
    // chunks.
    put32(shortIndex, 4, static_cast<std::uint32_t>(shortIndex.size() - 8));
    std::string moreFrames = whole; // the header counts a frame the data lacks
    // "vids" is the video stream header's type. The 32-bit field 32 bytes after it is the stream's
    // length in frames.
    const std::size_t vids = whole.find("vids");
    ASSERT_NE(vids, std::string::npos);
    // Adding one makes the header promise one frame more than the data holds.
    put32(moreFrames, vids + 32, get32(whole, vids + 32) + 1);
    const std::string mp4 = *ReadWholeFile(dir + "good.mp4");
    // The two cut files stop partway through: the AVI keeps a quarter and the MP4 half, and the
    // MP4 is expected to read as holding no video at all.
    for (const auto& [name, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"unfinished.avi", unfinished},
             {"noindex.avi", noIndex},
             {"shortindex.avi", shortIndex},
             {"moreframes.avi", moreFrames},
             {"cut.avi", whole.substr(0, whole.size() / 4)},
             {"cut.mp4", mp4.substr(0, mp4.size() / 2)}})
        ASSERT_TRUE(WriteWholeFile(dir + name, bytes));

    EngineJob job;
    job.inputFile = dir + "in.avi";
    // The start lies 60 s in the past, so every file written above counts as newer than the task.
    // The case using now + 60 makes good.avi too old.
    const std::time_t start = std::time(nullptr) - 60;
    // The input is identified once with the real engine, and every expectation below reuses that
    // identity.
    const std::optional<MediaIdentity> in = IdentifyMedia(ws, dir + "in.avi");
    ASSERT_TRUE(in);
    const OutputExpectation plain =
        ExpectOutput(Record(dir + "in.avi", dir + "o.avi", false), job, dir + "o.avi", start, in);
    EXPECT_TRUE(plain.audio);
    EXPECT_NEAR(plain.seconds, 6, 0.1);
    // The switch is set in both the record and the job, and it is cleared again so the later
    // expectations keep their audio.
    job.switches.noAudio = true;
    EXPECT_FALSE(
        ExpectOutput(Record(dir + "in.avi", dir + "o.avi", true), job, dir + "o.avi", start, in)
            .audio);
    job.switches.noAudio = false;
    // A cut within the input, and one running past its end: what remains.
    EXPECT_NEAR(ExpectOutput(Record(dir + "in.avi", dir + "o.avi", false, "1", "2"), job,
                             dir + "o.avi", start, in)
                    .seconds,
                2, 0.01);
    // A cut starting at 4 s and lasting 20 s runs past the end, so 6 − 4 = 2 s remains. The looser
    // bound allows for the input's measured length.
    EXPECT_NEAR(ExpectOutput(Record(dir + "in.avi", dir + "o.avi", false, "4", "20"), job,
                             dir + "o.avi", start, in)
                    .seconds,
                2, 0.1);
    // A length the engine only estimates sets none, cut or not.
    MediaIdentity estimated = *in;
    // With the length marked as an estimate, seconds is −1 for both the full record and the cut
    // one, so no length is checked.
    estimated.lengthExact = false;
    EXPECT_EQ(ExpectOutput(Record(dir + "in.avi", dir + "o.avi", false), job, dir + "o.avi", start,
                           estimated)
                  .seconds,
              -1);
    EXPECT_EQ(ExpectOutput(Record(dir + "in.avi", dir + "o.avi", false, "1", "2"), job,
                           dir + "o.avi", start, estimated)
                  .seconds,
              -1);
    // The bound: max(1 s, 2 %), which changes at 50 s.
    EXPECT_EQ(LengthTolerance(6), 1.0);
    EXPECT_EQ(LengthTolerance(50), 1.0);
    EXPECT_DOUBLE_EQ(LengthTolerance(51), 1.02);
    EXPECT_DOUBLE_EQ(LengthTolerance(600), 12.0);

    // verdict only has to appear somewhere in the reason, so the wording around it may change.
    struct Case {
        std::string file;
        std::time_t start;
        double seconds;
        const char* verdict; // "" for good, else a part of the reason
    } cases[] = {
        {"good.avi", start, 6, ""},
        {"good.mp4", start, 6, ""},
        {"missing.avi", start, 6, "no output was written"},
        {"empty.avi", start, 6, "the output is empty"},
        {"good.avi", std::time(nullptr) + 60, 6, "older than the task"},
        {"text.avi", start, 6, "no video"},
        {"silent.avi", start, 6, "the output has no audio"},
        {"short.avi", start, 6, "lasts 2.0 s instead of 6.0 s"},
        {"unfinished.avi", start, 6, "the AVI header was never finished"},
        {"noindex.avi", start, 6, "the index is missing"},
        {"shortindex.avi", start, 6, "chunks"},
        {"moreframes.avi", start, 6, "the header counts"},
        {"cut.avi", start, 6, "shorter than its header says"},
        {"cut.mp4", start, 6, "no video"},
    };
    // Each case starts from the plain expectation and overrides the file, the start and the
    // length. With 6 s asked, short.avi's 2 s is 4 s off, well past the 1 s bound.
    for (const Case& c : cases) {
        OutputExpectation e = plain;
        e.output = dir + c.file;
        e.jobStart = c.start;
        e.seconds = c.seconds;
        const std::string reason = CheckOutput(e);
        if (*c.verdict == '\0')
            EXPECT_EQ(reason, "") << c.file << " " << c.seconds;
        else
            EXPECT_NE(reason.find(c.verdict), std::string::npos) << c.file << ": " << reason;
    }
    // The length's bound, 1 s here: at it, and just past it.
    const double length = ProbeMedia(dir + "good.avi").videoSeconds;
    ASSERT_GT(length, 5.5);
    // For a length near 6 s the bound is 1 s: 0.98 off must pass and 1.05 off must fail, both
    // above and below the measured length.
    for (const auto& [asked, good] : {std::pair{length - 0.98, true},
                                      {length - 1.05, false},
                                      {length + 0.98, true},
                                      {length + 1.05, false}}) {
        OutputExpectation e = plain;
        e.output = dir + "good.avi";
        e.seconds = asked;
        EXPECT_EQ(CheckOutput(e).empty(), good) << asked << " for " << length;
    }
}

// The libraries for other containers are loaded when first needed; one
// that is missing fails the load with its name, whichever of the three.
TEST(OutputCheck, MissingMediaLibraryIsNamed) {
    // The default libraries must load, or the failures below would prove nothing.
    ASSERT_TRUE(LoadMediaLibraries()) << LoadMediaLibraries().error();
    // The names are built from the major versions in the build's headers, so they are the
    // libraries this build was compiled against.
    const std::string format = "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR),
                      codec = "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
                      util = "libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR);
    // Loading by explicit names equal to the defaults must also work, so each case below differs
    // from a good load by a single name.
    ASSERT_TRUE(LoadMediaLibrariesFrom(format, codec, util));
    // The ".so.1" names are taken to be absent. named is the text the error must contain. The last
    // case loads a real library that lacks the needed function, so the error names both the
    // library and the function.
    for (const auto& [f, c, u, named] :
         {std::tuple{std::string("libavformat.so.1"), codec, util, std::string("libavformat.so.1")},
          {format, std::string("libavcodec.so.1"), util, std::string("libavcodec.so.1")},
          {format, codec, std::string("libavutil.so.1"), std::string("libavutil.so.1")},
          // A library without the functions: the utility library as the format one.
          {util, codec, util, util + " has no avformat_open_input"}}) {
        const Result<MediaLibraries> loaded = LoadMediaLibrariesFrom(f, c, u);
        ASSERT_FALSE(loaded);
        EXPECT_NE(loaded.error().find(named), std::string::npos) << loaded.error();
    }
}

// The input's identity is taken once: the probe's answer serves the check
// while the file keeps its size and time, and MPEG streams' lengths count
// as estimates.
TEST(OutputCheck, IdentityIsRememberedAndMpegLengthsAreEstimates) {
    TestHome home;
    const std::string ws = home.path("ws/"), dir = home.root();
    if (!EngineWorkspace(ws))
        GTEST_SKIP() << "the engine front is not built";
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    ASSERT_TRUE(MakeClip(dir + "a.avi", clip));
    // Before any identification nothing is remembered for the file.
    EXPECT_FALSE(RememberedIdentity(dir + "a.avi"));
    const auto taken = IdentifyMedia(ws, dir + "a.avi");
    ASSERT_TRUE(taken);
    const auto again = RememberedIdentity(dir + "a.avi");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->seconds, taken->seconds);
    // With the identity already remembered, the later form is expected to return a future that is
    // ready at once, without probing again.
    EXPECT_TRUE(IdentifyMediaLater(ws, dir + "a.avi").wait_for(std::chrono::seconds(0)) ==
                std::future_status::ready);
    // A changed file is identified again.
    std::filesystem::last_write_time(dir + "a.avi", std::filesystem::file_time_type::clock::now() +
                                                        std::chrono::seconds(5));
    EXPECT_FALSE(RememberedIdentity(dir + "a.avi"));

    // The same ID_LENGTH is parsed as 54.4 s for every demuxer, but only the first two make it
    // exact; the last four mark it as an estimate.
    struct Case {
        const char* demuxer;
        bool exact;
    } cases[] = {{"avi", true},     {"lavfpref", true}, {"mpegps", false},
                 {"mpegts", false}, {"mpeges", false},  {"h264es", false}};
    for (const Case& c : cases) {
        const MediaIdentity m = IdentityFromLines(
            {"ID_VIDEO_FORMAT=MPG2", std::string("ID_DEMUXER=") + c.demuxer, "ID_LENGTH=54.40"});
        EXPECT_EQ(m.lengthExact, c.exact) << c.demuxer;
        EXPECT_DOUBLE_EQ(m.seconds, 54.4);
    }
}

TEST(OutputCheck, JobStatusNamesTheFirstFailure) {
    TestHome home;
    const std::string file = home.path("jobstatus.txt");
    // The cases check that the first failure in the file is the one named: in the fourth, the
    // signal 9 line wins over the later exit-status line. Text with no status line, or no file at
    // all, means the job ended early.
    struct Case {
        const char* text; // nullptr: no file
        const char* verdict;
    } cases[] = {
        {nullptr, "the job ended before its last step"},
        {"mencodersh: line 2: mencoder was stopped by signal 9\n", "the job ended before"},
        {"status 0\n", ""},
        {"mencodersh: line 2: mencoder was stopped by signal 9\n"
         "mencodersh: line 4: cat ended with exit status 1\nstatus 137\n",
         "the engine was stopped by signal 9"},
        {"mencodersh: line 1: cat was stopped by signal 15\nstatus 143\n",
         "the joiner was stopped by signal 15"},
        {"mencodersh: line 3: mencoder ended with exit status 1\nstatus 1\n",
         "the engine ended with exit status 1"},
        {"status -1\n", "the job script ended with status -1"},
    };
    for (const Case& c : cases) {
        // Removing the file first keeps the previous case's text from leaking into a case that
        // expects no file.
        std::filesystem::remove(file);
        if (c.text)
            ASSERT_TRUE(WriteWholeFile(file, c.text));
        const std::string fault = JobStatusFault(file);
        // rfind(verdict, 0) == 0 is a starts-with test, so the fault must begin with the verdict.
        if (*c.verdict == '\0')
            EXPECT_EQ(fault, "");
        else
            EXPECT_EQ(fault.rfind(c.verdict, 0), 0u) << fault;
    }
}

// Idle, then Normal, then Idle again, as a user who may not lower a nice
// value: the running pass follows Idle at once, Normal from the next pass,
// and the starter itself is never reniced.
TEST(JobPriority, FollowsTheChoiceBothWaysWithoutPrivileges) {
    // Root is needed to make the test user and to drop to it in the child.
    if (::geteuid() != 0)
        GTEST_SKIP() << "making a user without privileges for this test needs root";
    const char* user = "movarin-prio-test";
    // A user left by an earlier run is reused. -M makes no home directory, -N no group of its own,
    // and /bin/false as shell blocks logins.
    if (!::getpwnam(user) && RunCapture("useradd", {"-M", "-N", "-s", "/bin/false", user}) != 0)
        GTEST_SKIP() << "useradd cannot make a test user here";
    const passwd* pw = ::getpwnam(user);
    ASSERT_NE(pw, nullptr);
    // The ids are copied out because getpwnam returns storage that later calls may overwrite.
    const uid_t uid = pw->pw_uid;
    const gid_t gid = pw->pw_gid;
    TestHome home;
    const std::string ws = home.path("ws/");
    std::filesystem::create_directories(ws);
    // sleep, copied under the engine's name, serves as each pass.
    std::filesystem::copy_file("/bin/sleep", ws + "mencoder");
    // The unprivileged child must be able to work in the workspace; 0755 on the root lets it
    // enter.
    ASSERT_EQ(::chown(home.root().c_str(), uid, gid), 0);
    ASSERT_EQ(::chown(ws.c_str(), uid, gid), 0);
    ASSERT_EQ(::chmod(home.root().c_str(), 0755), 0);

    // Only the forked child drops its privileges, so the parent keeps root to delete the user
    // afterwards.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Every failed step exits with its own number.
        ::setpriority(PRIO_PROCESS, 0, 0);
        // setgroups and setgid must come before setuid, which removes the right to change groups.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(10);
        // A nice limit of 0 forbids lowering a nice value, which is the case without privileges
        // that this test needs.
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_NICE, &none);
        SpawnOptions o;
        o.workingDirectory = ws;
        // Two passes, one after the other, started by a stand-in interpreter.
        const pid_t script =
            SpawnProcess("/bin/sh", {"-c", "./mencoder 2; ./mencoder 30"}, o).valueOr(-1);
        if (script < 0)
            ::_exit(11);
        // Returns the first process with the engine's name in this workspace, or 0 if there is
        // none.
        auto engine = [&]() -> pid_t {
            for (const ProcessInfo& p : ProcessSnapshot())
                if (p.name == "mencoder" && IsWorkspaceProcess(p, ws))
                    return p.pid;
            return 0;
        };
        // Polls every 10 ms up to 500 times, about 5 s, for an engine other than other, so pass2
        // is found only after pass1 has ended.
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
        // Idle is expected to renice the running pass to 19 at once.
        if (!ApplyJobPriority(ws, PriorityClass::Idle) || ::getpriority(PRIO_PROCESS, pass1) != 19)
            ::_exit(13);
        // Normal would need the nice value lowered from 19 to 0, which the limit forbids, so the
        // call must fail and the pass stays idle.
        if (ApplyJobPriority(ws, PriorityClass::Normal)) // refused: the pass stays idle
            ::_exit(14);
        // High is expected to ask for nice 0 here, not a value this user could not set.
        if (NiceFor(PriorityClass::High) != 0)
            ::_exit(15);
        const pid_t pass2 = waitEngine(pass1);
        // The second pass starts from the shell, which was never reniced, so it runs at 0: Normal
        // took effect from the next pass.
        if (!pass2 || ::getpriority(PRIO_PROCESS, pass2) != 0)
            ::_exit(16);
        if (!ApplyJobPriority(ws, PriorityClass::Normal))
            ::_exit(17);
        // Going back to Idle must again renice the running pass at once.
        if (!ApplyJobPriority(ws, PriorityClass::Idle) || ::getpriority(PRIO_PROCESS, pass2) != 19)
            ::_exit(18);
        // The starter process itself must still be at 0.
        if (::getpriority(PRIO_PROCESS, 0) != 0)
            ::_exit(19);
        ::kill(pass2, SIGKILL);
        WaitProcess(script);
        ::_exit(0);
    }
    // The exit code is the number of the step that failed, or 0 if every step passed.
    EXPECT_EQ(WaitProcess(child), 0) << "the step with this number failed";
    RunCapture("userdel", {user});
}
