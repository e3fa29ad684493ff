// The real Movarin program, started as a user would: one instance, a clean
// close on SIGTERM, "-play".
#include "app/frame/instance.h"
#include "app/frame/workspace.h"
#include "app/jobs/jobscript.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/frame/frame_support.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace {

std::string Program() {
    return ToolsDir() + "Movarin";
}

bool WaitFor(const std::function<bool()>& ready, int seconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (ready())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Starts Movarin with its output kept in the home, and waits until its
// start-up has gone through (the workspace filled, the file types written).
pid_t StartMovarin(const TestHome& home, const std::string& workspace) {
    PlaceMissingPicture(workspace, "PDA_gauche.bmp");
    SpawnOptions options;
    options.stdoutFile = home.path("movarin.out");
    options.stderrFile = home.path("movarin.err");
    const pid_t pid = SpawnProcess(Program(), {}, options).valueOr(-1);
    if (pid > 0)
        WaitFor([&] {
            return FileExists(workspace + "Changelog.txt") &&
                   FileExists(DataHome() + "/applications/movarin.desktop");
        });
    return pid;
}

} // namespace

TEST(Program, SecondStartLeavesNoTrace) {
    TestHome home;
    const std::string workspace = PrivateTempDir();
    const pid_t first = StartMovarin(home, workspace);
    ASSERT_GT(first, 0);
    // The first instance's own output may still grow while it settles.
    auto files = [&] {
        std::string listing;
        for (const std::string& line : SplitLines(TreeListing(home.root())))
            if (!line.starts_with("movarin.err") && !line.starts_with("movarin.out"))
                listing += line + "\n";
        return listing;
    };
    // Settled once its start-up (the device prompt comes 360 ms after the
    // window) has changed nothing for a second; a loaded machine is slow.
    std::string tree = files();
    std::string store = StoreListing(Registry::DefaultPath());
    int unchanged = 0;
    for (int waited = 0; waited < 20000 && unchanged < 4; waited += 300) {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::string nowTree = files();
        const std::string nowStore = StoreListing(Registry::DefaultPath());
        unchanged = (waited >= 300 && nowTree == tree && nowStore == store) ? unchanged + 1 : 0;
        tree = nowTree;
        store = nowStore;
    }

    std::string out, err;
    EXPECT_EQ(RunCapture(Program(), {home.path("videos/clip.avi")}, &out, &err), 0);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    EXPECT_EQ(files(), tree);
    EXPECT_EQ(StoreListing(Registry::DefaultPath()), store);

    ::kill(first, SIGTERM);
    EXPECT_EQ(WaitProcess(first), 0);
}

TEST(Program, TermSignalClosesLikeTheExitButton) {
    for (const int signal : {SIGTERM, SIGINT}) {
        TestHome home;
        const std::string workspace = PrivateTempDir();
        {
            Registry registry;
            EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "Etat", "2"));
            EXPECT_TRUE(registry.setString(RegRoot::HKCU, "", "MencoderPos", "10"));
        }
        EXPECT_TRUE(WriteWholeFile(workspace + "movarinTaches.txt.keep", "x"));
        const pid_t pid = StartMovarin(home, workspace);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(FileExists(workspace + "Changelog.txt"));
        ::kill(pid, signal);
        EXPECT_EQ(WaitProcess(pid), 0) << ReadWholeFile(home.path("movarin.err")).value_or("");
        // The close handler ran: carried files gone, progress values removed,
        // the user's file kept.
        for (const CarriedFile& carried : CarriedFiles())
            EXPECT_FALSE(FileExists(workspace + carried.file)) << carried.file;
        EXPECT_TRUE(FileExists(workspace + "movarinTaches.txt.keep"));
        Registry registry;
        EXPECT_FALSE(registry.valueExists(RegRoot::HKCU, kSettingsKey, "Etat"));
        EXPECT_FALSE(registry.valueExists(RegRoot::HKCU, "", "MencoderPos"));
        // The lock went with the program: the next start is not refused.
        const pid_t again = StartMovarin(home, workspace);
        ASSERT_GT(again, 0);
        EXPECT_TRUE(FileExists(workspace + "Changelog.txt"));
        ::kill(again, SIGTERM);
        EXPECT_EQ(WaitProcess(again), 0);
    }
}

TEST(Program, TermSignalDuringTheLeftoverQuestionKeepsTheList) {
    TestHome home;
    const std::string workspace = PrivateTempDir();
    EXPECT_TRUE(
        WriteWholeFile(workspace + "movarinTaches.txt", "/v/a.avi,/v/b.avi,1-2, 320x240, \r\n"));
    const pid_t pid = StartMovarin(home, workspace);
    ASSERT_GT(pid, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitProcess(pid), 0);
    EXPECT_TRUE(FileExists(workspace + "movarinTaches.txt"));
    EXPECT_FALSE(FileExists(workspace + "Changelog.txt"));
}

TEST(Program, PlayPlaysTheFileThenEnds) {
    TestHome home;
    const std::string workspace = PrivateTempDir();
    std::filesystem::create_directories(home.path(".mplayer"));
    EXPECT_TRUE(WriteWholeFile(home.path(".mplayer/config"), "vo=null\nao=null\n"));
    ClipSpec params;
    params.width = 160;
    params.height = 120;
    params.seconds = 1;
    const std::string clip = home.path("my clip; $x.avi");
    ASSERT_TRUE(MakeClip(clip, params));
    std::string out, err;
    EXPECT_EQ(RunCapture(Program(), {"-play", clip}, &out, &err), 0) << err;
    // Closed through the close handler, never shown: the workspace is empty
    // again and the file types were not touched.
    EXPECT_FALSE(FileExists(workspace + "mplayer"));
    EXPECT_FALSE(FileExists(workspace + "Changelog.txt"));
    EXPECT_FALSE(FileExists(DataHome() + "/applications/movarin.desktop"));
    if (!HasCarriedResource("mplayenc"))
        SKIP_UNLESS_CI("this build carries no player: nothing was played");
    EXPECT_NE((out + err).find("my clip; $x.avi"), std::string::npos) << out << err;
}

TEST(Program, CrashedInstanceDoesNotBlockTheNextStart) {
    TestHome home;
    const std::string workspace = PrivateTempDir();
    const pid_t crashed = StartMovarin(home, workspace);
    ASSERT_GT(crashed, 0);
    ::kill(crashed, SIGKILL);
    WaitProcess(crashed);
    ::unlink((workspace + "Changelog.txt").c_str());
    const pid_t next = StartMovarin(home, workspace);
    ASSERT_GT(next, 0);
    EXPECT_TRUE(FileExists(workspace + "Changelog.txt"));
    ::kill(next, SIGTERM);
    EXPECT_EQ(WaitProcess(next), 0);
}

TEST(Program, WorkspaceHeldByAnotherProgramIsNamedAndRefused) {
    TestHome home;
    const std::string workspace = PrivateTempDir();
    std::filesystem::create_directories(workspace);
    WorkspaceLock held(workspace);
    ASSERT_EQ(held.tryLock(ProcessName(::getpid())), WorkspaceLock::State::Taken);
    SpawnOptions options;
    options.stderrFile = home.path("movarin.err");
    const pid_t pid = SpawnProcess(Program(), {}, options).valueOr(-1);
    ASSERT_GT(pid, 0);
    const std::string named = ProcessName(::getpid()) + " (process " + std::to_string(::getpid());
    // The refusal is shown in a message box (and said on the error stream);
    // closing the box ends the program with status 1.
    ASSERT_TRUE(WaitFor([&] {
        return ReadWholeFile(home.path("movarin.err")).value_or("").find(named) !=
               std::string::npos;
    })) << ReadWholeFile(home.path("movarin.err")).value_or("");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ::kill(pid, SIGTERM);
    EXPECT_EQ(WaitProcess(pid), 1);
    EXPECT_FALSE(FileExists(workspace + "Changelog.txt"));
}

// Movarin started while the jobs of a killed starter run (one alone, or
// two side by side): it leaves the workspace alone, follows every job to
// its end (each output checked and put in place, each job folder removed),
// then holds the workspace.
class FollowsJobs : public ::testing::TestWithParam<int> {};

TEST_P(FollowsJobs, WhoseStarterIsGoneThenTakesTheWorkspace) {
    const int jobs = GetParam();
    TestHome home;
    const std::string workspace = PrivateTempDir();
    ClipSpec clip;
    clip.width = 640;
    clip.height = 480;
    clip.seconds = 40;
    std::vector<std::string> args = {"encode", "--jobs", std::to_string(jobs), "--device", "PC"};
    std::vector<std::string> outputs;
    for (int k = 1; k <= jobs; ++k) {
        const std::string input = home.path("clip " + std::to_string(k) + ".avi");
        ASSERT_TRUE(MakeClip(input, clip));
        args.push_back(input);
        outputs.push_back(home.path("clip " + std::to_string(k) + "_PC.avi"));
    }
    SpawnOptions quiet;
    quiet.stdoutFile = home.path("cli.out");
    quiet.stderrFile = home.path("cli.err");
    const pid_t cli = SpawnProcess(ToolsDir() + "movarin-cli", args, quiet).valueOr(-1);
    ASSERT_GT(cli, 0);
    // The jobs whose engine runs, by their folders: an engine may show as
    // two processes of that name.
    auto engines = [&] {
        std::set<std::string> folders;
        for (const ProcessInfo& p : ProcessSnapshot())
            if (p.name == "mencoder" && IsWorkspaceProcess(p, workspace))
                folders.insert(p.workingDir);
        return static_cast<int>(folders.size());
    };
    ASSERT_TRUE(WaitFor([&] { return engines() >= jobs; }, 60)) << "the engines never started";
    ::kill(cli, SIGKILL);
    WaitProcess(cli);

    SpawnOptions options;
    options.stderrFile = home.path("movarin.err");
    const pid_t movarin = SpawnProcess(Program(), {}, options).valueOr(-1);
    ASSERT_GT(movarin, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_TRUE(engines() > 0 || FileExists(outputs.back()));
    EXPECT_TRUE(FileExists(workspace + "Stagor")); // nothing deleted under the job
    ASSERT_TRUE(WaitFor([&] { return engines() == 0; }, 180));
    // Once the jobs have ended the workspace is this Movarin's.
    const std::string holder = "program=Movarin\npid=" + std::to_string(movarin) + "\n";
    ASSERT_TRUE(WaitFor([&] {
        return ReadWholeFile(workspace + "movarin.lock").value_or("") == holder;
    })) << ReadWholeFile(workspace + "movarin.lock").value_or("");
    std::string out, err;
    EXPECT_EQ(
        RunCapture(ToolsDir() + "movarin-cli", {"probe", home.path("clip 1.avi")}, &out, &err), 2);
    EXPECT_NE(err.find("Movarin (process " + std::to_string(movarin)), std::string::npos) << err;
    for (const std::string& output : outputs) {
        const MediaFacts probe = ProbeMedia(output);
        EXPECT_TRUE(probe.decodes) << output;
        EXPECT_NEAR(probe.videoSeconds, 40, 0.5) << output;
        EXPECT_NEAR(probe.audioSeconds, 40, 0.5) << output;
    }
    // Nothing of the jobs is left: no partial file, no job folder, no task
    // waiting to be resumed.
    for (const auto& entry : std::filesystem::directory_iterator(home.path("")))
        EXPECT_FALSE(IsPartialName(entry.path().string())) << entry.path();
    EXPECT_FALSE(std::filesystem::exists(workspace + "jobs"));
    EXPECT_FALSE(FileExists(workspace + "movarinTaches.txt"));
    ::kill(movarin, SIGTERM);
    EXPECT_EQ(WaitProcess(movarin), 0);
}

INSTANTIATE_TEST_SUITE_P(OneOrSideBySide, FollowsJobs, ::testing::Values(1, 2));
