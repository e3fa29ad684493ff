// movarin-cli against what a crash, a careless file or a full disk leaves:
// a waiting task list, over-long lines, a settings store that cannot be
// written.
#include "app/frame/workspace.h"
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "platform/registry.h"
#include "tests/support/cli.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <QString>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

ClipSpec SmallClip() {
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 1;
    return clip;
}

std::vector<std::string> Records(const std::string& file) {
    return LoadTaskList(file).valueOr(std::vector<std::string>{});
}

} // namespace

// A crashed run's tasks wait in the workspace until resume or discard: an
// encode of another input says so, encodes it, and keeps them.
TEST(CliWaitingTasks, KeptUntilResumedOrDiscarded) {
    TestHome home;
    const std::string d = home.root();
    for (const char* name : {"a", "b", "c", "d"})
        ASSERT_TRUE(MakeClip(d + name + ".avi", SmallClip()));
    std::string out, err;
    ASSERT_EQ(RunCli({"add", "--list", d + "l.mvr", "--device", "PDA", d + "b.avi", d + "c.avi"},
                     &out, &err),
              0)
        << err;
    const std::vector<std::string> waiting = Records(d + "l.mvr");
    ASSERT_EQ(waiting.size(), 2u);
    const std::string ws = CliWorkspace();
    const std::string list = ws + "movarinTaches.txt";
    ASSERT_TRUE(SaveTaskList(list, waiting));

    EXPECT_EQ(RunCli({"encode", "--device", "PDA", d + "d.avi"}, &out, &err), 0) << err;
    EXPECT_NE(err.find("2 task(s) of an earlier run are waiting in " + list), std::string::npos)
        << err;
    EXPECT_NE(err.find("movarin-cli resume"), std::string::npos) << err;
    EXPECT_NE(err.find("movarin-cli discard"), std::string::npos) << err;
    EXPECT_TRUE(ProbeMedia(d + "d_PocketPC.avi").decodes) << "the new input is encoded";
    EXPECT_EQ(Records(list), waiting);
    EXPECT_FALSE(FileExists(ws + "movarinTaches.waiting.txt"));
    EXPECT_FALSE(FileExists(d + "b_PocketPC.avi"));

    // A run that crashed while they were aside: the next call takes both.
    ASSERT_TRUE(SaveTaskList(ws + "movarinTaches.waiting.txt", {waiting[0]}));
    ASSERT_TRUE(SaveTaskList(list, {waiting[1]}));
    EXPECT_EQ(RunCli({"encode", "--device", "PDA", d + "a.avi"}, &out, &err), 0) << err;
    EXPECT_NE(err.find("2 task(s) of an earlier run"), std::string::npos) << err;
    EXPECT_EQ(Records(list), waiting);

    EXPECT_EQ(RunCli({"resume", "--device", "PDA"}, &out, &err), 0) << err;
    for (const char* output : {"b_PocketPC.avi", "c_PocketPC.avi"}) {
        const MediaFacts m = ProbeMedia(d + output);
        EXPECT_TRUE(m.decodes) << output;
        EXPECT_NEAR(m.videoSeconds, 1.0, 0.3) << output;
        EXPECT_NEAR(m.audioSeconds, 1.0, 0.3) << output;
    }
    EXPECT_FALSE(FileExists(list));
    EXPECT_EQ(RunCli({"resume", "--device", "PDA"}, &out, &err), 0) << err;
    EXPECT_NE(err.find("no tasks are waiting"), std::string::npos) << err;

    ASSERT_TRUE(SaveTaskList(list, waiting));
    EXPECT_EQ(RunCli({"discard"}, &out, &err), 0) << err;
    EXPECT_NE(err.find("2 waiting task(s) dropped"), std::string::npos) << err;
    EXPECT_FALSE(FileExists(list));

    // A waiting list that cannot be read is neither run nor overwritten.
    const std::string broken = waiting[0] + "\r\n" + std::string(kMaxTaskLine + 1, 'x') + "\r\n";
    ASSERT_TRUE(WriteWholeFile(list, broken));
    EXPECT_EQ(RunCli({"encode", "--device", "PDA", d + "a.avi"}, &out, &err), 2);
    EXPECT_NE(err.find("line 2 is longer than 32768 bytes"), std::string::npos) << err;
    EXPECT_EQ(ReadWholeFile(list), broken);
}

// Lines are bounded by their file's kind, refused by number; a bad value is
// quoted to 80 characters.
TEST(CliLongLines, RefusedByNumberAndQuotedShort) {
    TestHome home;
    const std::string d = home.root();
    TaskSettings t;
    t.input = d + "in.avi";
    t.output = d + "in_PC.avi";
    const std::string record = MakeTaskRecord(t);
    // A good record of exactly n bytes: its input's name takes the rest.
    auto recordOf = [&](std::size_t n) {
        TaskSettings longer = t;
        longer.input = d + std::string(n - record.size(), 'a') + "in.avi";
        return MakeTaskRecord(longer);
    };
    const std::string settingsHead = "[Options]\r\nVideoQuality=20\r\n";
    struct Case {
        const char* what;
        std::string listText;     // the list given to script
        std::string settingsText; // empty: no settings file
        int status;
        std::string message; // in the error when refused
    } cases[] = {
        {"list line at the bound", record + "\r\n" + recordOf(kMaxTaskLine) + "\r\n", "", 0, ""},
        {"list line past the bound", record + "\r\n" + recordOf(kMaxTaskLine + 1) + "\r\n", "", 2,
         "line 2 is longer than 32768 bytes"},
        {"settings line at the bound", record,
         settingsHead + "[AdvancedOptions]\r\n" + "Device=" + std::string(4096 - 7, 'x'), 0, ""},
        {"settings line past the bound", record,
         settingsHead + "[AdvancedOptions]\r\n" + "Device=" + std::string(4096 - 6, 'x'), 2,
         "line 4 is longer than 4096 bytes"},
        {"80 characters quoted whole", record,
         "[Options]\r\nVideoQuality=" + std::string(80, '9') + "\r\n", 2,
         "VideoQuality=" + std::string(80, '9') + ", which"},
        {"81 characters cut to 80", record,
         "[Options]\r\nVideoQuality=" + std::string(81, '9') + "\r\n", 2,
         "VideoQuality=" + std::string(80, '9') + "..., which"},
    };
    ASSERT_EQ(recordOf(kMaxTaskLine).size(), kMaxTaskLine);
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteWholeFile(d + "l.mvr", c.listText));
        std::vector<std::string> args = {"script", "--device", "PC"};
        if (!c.settingsText.empty()) {
            ASSERT_TRUE(WriteWholeFile(d + "s.mvrx", c.settingsText));
            args = {"script", "--settings", d + "s.mvrx"};
        }
        args.push_back(d + "l.mvr");
        std::string out, err;
        EXPECT_EQ(RunCli(args, &out, &err), c.status) << c.what << ": " << err;
        if (!c.message.empty())
            EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        EXPECT_LT(err.size(), 400u) << c.what;
    }
}

// A settings store on a full or read-only disk is named as such, exit 3; at
// 1 MB free it is still used.
TEST(CliSettingsStore, FullOrReadOnlyIsNamedWithItsStatus) {
    TestHome home;
    const std::string d = home.root();
    ASSERT_TRUE(MakeClip(d + "clip.avi", SmallClip()));
    const std::string conf = d + "conf";
    const SmallTmpfs disk(conf, "4m");
    REQUIRE_TMPFS(disk);
    ::setenv("XDG_CONFIG_HOME", conf.c_str(), 1);
    {
        Registry store; // made with its schema while there is room
        ASSERT_TRUE(store.opened()) << store.opened().error().reason;
    }
    const std::string folder = conf + "/movarin";
    auto leaveFree = [&](long long bytes) {
        ::unlink((conf + "/filler").c_str());
        struct statvfs vfs {};
        ASSERT_EQ(::statvfs(conf.c_str(), &vfs), 0);
        const long long free = static_cast<long long>(vfs.f_bavail) * vfs.f_frsize;
        ASSERT_GE(free, bytes);
        ASSERT_TRUE(WriteWholeFile(conf + "/filler", std::string(free - bytes, '\0')));
    };
    struct Case {
        long long freeBytes;
        int status;
        const char* message;
    } cases[] = {
        // The store's companion files (its shared-memory index and its
        // log) stay from the first opening on, so the bound is the free
        // space as it stands: 1 MB, and one block less.
        {1024 * 1024, 0, ""},
        {1024 * 1024 - 4096, 3, "No space left for the settings store in "},
        {0, 3, "No space left for the settings store in "},
    };
    for (const Case& c : cases) {
        leaveFree(c.freeBytes);
        std::string out, err;
        EXPECT_EQ(RunCli({"probe", d + "clip.avi"}, &out, &err), c.status)
            << c.freeBytes << ": " << err;
        if (*c.message) {
            EXPECT_NE(err.find(c.message + folder + " (0 MB free)"), std::string::npos) << err;
        }
    }
    ::unlink((conf + "/filler").c_str());

    ASSERT_EQ(RunCapture("mount", {"-o", "remount,ro", conf}), 0);
    std::string out, err;
    EXPECT_EQ(RunCli({"probe", d + "clip.avi"}, &out, &err), 3);
    EXPECT_NE(err.find("The settings store " + folder + "/registry.db is read-only"),
              std::string::npos)
        << err;
    ::setenv("XDG_CONFIG_HOME", (d + ".config").c_str(), 1);
}

// File names are bytes: a name that is not UTF-8 is checked, added, run and
// encoded under its own bytes.
TEST(CliFileNames, ANameThatIsNotUtf8GoesThroughUnchanged) {
    TestHome home;
    const std::string d = home.root();
    const std::string stem = d + "caf\xe9 \xff\xfe";
    ASSERT_TRUE(MakeClip(stem + ".avi", SmallClip()));
    std::string out, err;
    EXPECT_EQ(RunCli({"check", "--device", "PDA", stem + ".avi"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("176"), std::string::npos) << out;

    EXPECT_EQ(RunCli({"add", "--list", d + "l.mvr", "--device", "PDA", stem + ".avi"}, &out, &err),
              0)
        << err;
    const std::vector<std::string> records = Records(d + "l.mvr");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(RecordField(records[0], 1), stem + ".avi");
    EXPECT_EQ(RunCli({"run", "--device", "PDA", d + "l.mvr"}, &out, &err), 0) << err;
    const MediaFacts m = ProbeMedia(stem + "_PocketPC.avi");
    EXPECT_TRUE(m.decodes);
    EXPECT_EQ(m.width, 176);
    EXPECT_EQ(m.height, 144);
    EXPECT_EQ(m.fourcc, "DX50");
    EXPECT_NEAR(m.videoSeconds, 1.0, 0.3);
    EXPECT_NEAR(m.audioSeconds, 1.0, 0.3);
    EXPECT_NE(out.find(stem + "_PocketPC.avi"), std::string::npos) << out;
}
