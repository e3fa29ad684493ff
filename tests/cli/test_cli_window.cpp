// movarin-cli against the main window itself: the record `add` appends is
// the one the window's Add appends; the same list gives the same outcome,
// or the same refusal before anything runs.
#include "app/analysis/trackchooser.h"
#include "app/analysis/uihelpers.h"
#include "app/frame/mainwindow.h"
#include "app/jobs/encodingsession.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/progresswindow.h"
#include "app/monitor/runqueue.h"
#include "app/options/optionrules.h"
#include "common/fileio.h"
#include "platform/registry.h"
#include "tests/jobs/windowfixture.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"
#include <iostream>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>

#include <QThread>

#include <filesystem>
#include <gtest/gtest.h>

TEST(CliAgainstWindow, AddAppendsTheWindowsRecord) {
    EnsureApplication();
    TestHome home;
    // Each pass of the loop below hands movarin-cli one of three device names, or the settings
    // file for the empty entry, and builds the window the same way. The record the CLI wrote must
    // equal the one the window's Add puts in its session, byte for byte.
    const std::string clip = home.path("wide clip.avi");
    ClipSpec params;
    params.width = 320;
    params.height = 240;
    params.seconds = 2;
    ASSERT_TRUE(MakeClip(clip, params));

    // A settings file moves every slider and box away from its default.
    const std::string settings = home.path("mine.mvrx");
    SettingsFile s;
    s.Device = "PC";
    s.VideoQuality = 5;
    s.AudioQuality = 3;
    s.AudioChannels = 101;
    s.Brightness = 20;
    s.Saturation = 50;
    s.Contrast = 7;
    s.Sound = 40;
    s.TwoPass = true;
    s.Deinterlace = true;
    s.VHQ = false;
    s.Framerate = true;
    s.FPS = "15.000";
    s.XviD = true;
    s.live = true;
    ASSERT_TRUE(WriteSettingsFile(QString::fromStdString(settings), s));

    for (const char* device : {"PDA", "Archos AV500/Gmini500 series", "iRiver H340", ""}) {
        const bool fromFile = *device == '\0';
        const std::string list = home.path("list.mvr");
        // `add` appends, so the list is removed first. Otherwise `(*records)[0]` would still be
        // the record from an earlier device and the comparison would test the wrong one.
        QFile::remove(QString::fromStdString(list));
        std::string out, err;
        std::vector<std::string> args = {"add", "--list", list};
        if (fromFile)
            args.insert(args.end(), {"--settings", settings});
        else
            args.insert(args.end(), {"--device", device});
        args.push_back(clip);
        // A non-zero exit fails at once and shows the CLI's error output.
        ASSERT_EQ(RunCapture(ToolsDir() + "movarin-cli", args, &out, &err), 0) << err;
        const auto records = LoadTaskList(list);
        ASSERT_TRUE(records && !records->empty());

        // The window, on the workspace the program filled.
        Registry registry;
        // The CLI run is expected to have filled TempRep. A missing value becomes "", which the
        // assertion after it rejects, so the window never gets an empty workspace.
        const QString workspace = QString::fromStdString(
            registry.getString(RegRoot::HKCU, kSettingsKey, "TempRep").value_or(""));
        ASSERT_FALSE(workspace.isEmpty());
        // Analysis messages are dropped while the window works. The loop's last step hands an
        // empty sink back, so a later test does not inherit this one.
        SetAnalysisMessageSink([](const QString&, const QString&) {});
        auto mainWin = std::make_unique<MainWindow>(QStringList{});
        auto tracksWin = std::make_unique<TrackChooser>();
        mainWin->building = 0;
        mainWin->workspaceDir = workspace;
        // This mirrors the CLI arguments: the settings file is loaded as a whole, or the device
        // name is set and then applied.
        if (fromFile) {
            mainWin->loadSettingsFile(QString::fromStdString(settings));
        } else {
            mainWin->Device = device;
            mainWin->applyDevice();
        }
        mainWin->ChooseInputs({QString::fromStdString(clip)});
        ASSERT_TRUE(mainWin->addTasks());
        // One clip was chosen, so exactly one task must exist before record 0 is read.
        ASSERT_EQ(mainWin->Session->tasks().size(), 1u);
        EXPECT_EQ(mainWin->Session->tasks()[0].record, (*records)[0]) << device;
        if (fromFile) { // the file was read: its two passes and quality are in the record
            // `rfind(p, 0) == 0` is a starts-with test. Field 3 must begin with "5-", the
            // VideoQuality of 5 set in the settings file above.
            EXPECT_EQ(RecordField((*records)[0], 3).rfind("5-", 0), 0u) << (*records)[0];
        }
        SetAnalysisMessageSink({});
    }
}

namespace {

// `reason` stays empty when no failure line was found or no single outcome was read.
struct RunResult {
    bool written = false;
    std::string reason;
};

// The list run by movarin-cli: its exit status and what it said of the task.
RunResult RunByCli(const std::string& list, int* status) {
    std::string out, err;
    *status = RunCapture(ToolsDir() + "movarin-cli", {"run", "--device", "PC", list}, &out, &err);
    RunResult r;
    r.written = *status == 0;
    // The reason is what follows the second ": " after "task failed: ". With "task failed:
    // /d/out_PC.avi: the launcher cannot start\n", `at + 13` skips the 13-character marker,
    // `colon` lands after the path, and the substring ends at the newline. If there is no newline,
    // `end` is npos and the substring takes the rest of the text.
    const std::size_t at = err.find("task failed: ");
    if (at != std::string::npos) {
        const std::size_t colon = err.find(": ", at + 13);
        const std::size_t end = err.find('\n', colon);
        r.reason = err.substr(colon + 2, end - colon - 2);
    }
    return r;
}

// The same list run by the window: Encode all, then the completion window.
RunResult RunByWindow(const std::string& list, const std::string& workspace, QString* line) {
    // The progress and completion windows must exist before encodeAll. The wait below ends when
    // the completion window becomes visible.
    auto mainWin = std::make_unique<MainWindow>(QStringList{});
    auto progressWin = std::make_unique<ProgressWindow>();
    auto completionWin = std::make_unique<CompletionWindow>();
    mainWin->workspaceDir = QString::fromStdString(workspace);
    mainWin->Device = "PC";
    mainWin->loadTaskListFile(QString::fromStdString(list));
    mainWin->encodeAll();
    // `waited` counts 20 ms per step, 240000 ms in all. Each step also processes events for up to
    // 20 ms, so the real wait can run longer. Events are pumped here because the session advances
    // on this thread.
    for (int waited = 0; waited < 240000 && !completionWin->isVisible(); waited += 20) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    RunResult r;
    const std::vector<TaskOutcome> outcomes = mainWin->Session->summary().outcomes;
    // Only a single outcome is copied. With any other count, `written` stays false and `reason`
    // stays empty.
    if (outcomes.size() == 1) {
        r.written = outcomes[0].written;
        r.reason = outcomes[0].reason;
    }
    *line = completionWin->messageLabel->text();
    completionWin->closeReport();
    // After the report closes, the main window must be usable again.
    EXPECT_TRUE(mainWin->isEnabled());
    return r;
}

} // namespace

// One list, two faces: the window and movarin-cli run the same queue and
// give the same outcome, good or failed with the same reason.
TEST(CliAgainstWindow, SameOutcomeForTheSameList) {
    EnsureApplication();
    TestHome home;
    const std::string dir = home.root();
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 2;
    ASSERT_TRUE(MakeClip(dir + "good.avi", clip));
    // A download cut short: its header promises 6 s, its data holds less.
    clip.seconds = 6;
    ASSERT_TRUE(MakeClip(dir + "whole.avi", clip));
    const std::string whole = *ReadWholeFile(dir + "whole.avi");
    ASSERT_TRUE(WriteWholeFile(dir + "cut.avi", whole.substr(0, whole.size() / 4)));
    // The launcher case puts its workspace under this small mount. If the mount fails, that case
    // is skipped further down.
    const SmallTmpfs noexec(dir + "noexec", "64m", true);

    struct Case {
        const char* what;
        const char* input;
        const char* reason; // "" when the output is written
        std::string workspace;
    } cases[] = {
        {"all good", "good.avi", "", dir + "ws/"},
        {"output fails the check", "cut.avi", "instead of 6.0 s", dir + "ws/"},
        {"script cannot be written", "good.avi", "the job script cannot be written", dir + "ws/"},
        {"launcher cannot start", "good.avi", "the launcher cannot start", dir + "noexec/ws/"},
    };
    for (const Case& c : cases) {
        // When mounting failed, the case is skipped, but with CI set to "true" the skip is also
        // recorded as a failure.
        if (c.workspace.find("noexec") != std::string::npos && !noexec.mounted()) {
            if (std::getenv("CI") && std::string(std::getenv("CI")) == "true")
                ADD_FAILURE() << noexec.skipReason();
            std::cout << "[ SKIPPED  ] " << c.what << ": " << noexec.skipReason() << "\n";
            continue;
        }
        std::filesystem::create_directories(c.workspace);
        // Pointing TempRep at the case's workspace makes both the CLI and the window work there.
        EXPECT_TRUE(Registry().setString(RegRoot::HKCU, kSettingsKey, "TempRep", c.workspace));
        const bool blockScript = std::string(c.what) == "script cannot be written";
        // Any temp.bat left by an earlier case is cleared. For the script case, a directory named
        // temp.bat with a child in it takes the script file's place.
        std::filesystem::remove_all(c.workspace + "temp.bat");
        if (blockScript)
            std::filesystem::create_directories(c.workspace + "temp.bat/x");
        TaskSettings t;
        t.input = dir + c.input;
        t.output = dir + "out_PC.avi";
        t.sizeWeight = 2;
        const std::string list = dir + "list.mvr";
        ASSERT_TRUE(SaveTaskList(list, {MakeTaskRecord(t)}));

        int status = 0;
        const RunResult cli = RunByCli(list, &status);
        // The list is written again so the window loads the same record the CLI was given,
        // whatever the CLI run left in the file.
        ASSERT_TRUE(SaveTaskList(list, {MakeTaskRecord(t)}));
        QString line;
        const RunResult window = RunByWindow(list, c.workspace, &line);

        // Exit 1 means the task failed and exit 0 means the output was written. An empty reason
        // marks the good case.
        EXPECT_EQ(status, *c.reason ? 1 : 0) << c.what;
        EXPECT_EQ(cli.written, *c.reason == '\0') << c.what;
        EXPECT_EQ(window.written, *c.reason == '\0') << c.what;
        // `find("")` returns 0, so for the good case this check passes on any reason.
        EXPECT_NE(window.reason.find(c.reason), std::string::npos)
            << c.what << ": " << window.reason;
        // The CLI's parsed reason and the window's outcome reason must match word for word.
        EXPECT_EQ(cli.reason, window.reason) << c.what;
        if (*c.reason)
            EXPECT_TRUE(line.contains("Task failed: out_PC.avi (")) << line.toStdString();
        else
            EXPECT_EQ(line, "1 task(s) processed.");
        // The case's script blocker and output are removed so the next case starts clean.
        std::filesystem::remove_all(c.workspace + "temp.bat");
        std::filesystem::remove(dir + "out_PC.avi");
    }
}

// A list no job can run is refused whole by both faces before anything
// runs, in the same words; nothing is written, no log is emptied.
TEST(CliAgainstWindow, SameRefusalForTheSameList) {
    EnsureApplication();
    TestHome home;
    const std::string dir = home.root();
    // These bytes are checked after every case to show no refusal touched the file.
    ASSERT_TRUE(WriteWholeFile(dir + "in.avi", "the user's video"));
    TaskSettings good;
    good.input = dir + "x.avi";
    good.output = dir + "x_PC.avi";
    TaskSettings overInput = good;
    overInput.input = overInput.output = dir + "in.avi";
    TaskSettings parts;
    parts.dvd = true;
    // The part count is far above anything valid, so the second task is refused while the first is
    // still fine.
    parts.dvdParts = 999999999;
    parts.dvdStem = dir + "VTS_01";
    parts.output = dir + "title.avi";
    struct Case {
        const char* what;
        std::vector<std::string> records;
        const char* message;
    } cases[] = {
        {"a weight that is no number",
         {MakeTaskRecord(good), "/a,/a.avi,1-2-3"},
         "is not a valid integer value"},
        {"an output over its input",
         {MakeTaskRecord(overInput), MakeTaskRecord(good)},
         "Task 1 cannot run: "},
        {"a part count out of range",
         {MakeTaskRecord(good), MakeTaskRecord(parts)},
         "Task 2 cannot run: the part count"},
    };
    for (const Case& c : cases) {
        const std::string list = dir + "list.mvr";
        ASSERT_TRUE(SaveTaskList(list, c.records));
        std::string out, err;
        // Exit 2 means the list was refused before any task ran.
        EXPECT_EQ(
            RunCapture(ToolsDir() + "movarin-cli", {"run", "--device", "PC", list}, &out, &err), 2)
            << c.what;
        const std::string prefix = "movarin-cli: ";
        // The error text must start with the prefix. The prefix and one trailing newline are
        // stripped so the text can be compared with the window's message.
        ASSERT_EQ(err.rfind(prefix, 0), 0u) << err;
        std::string cli = err.substr(prefix.size());
        if (!cli.empty() && cli.back() == '\n')
            cli.pop_back();
        EXPECT_NE(cli.find(c.message), std::string::npos) << c.what << ": " << cli;

        Registry registry;
        const std::string workspace =
            registry.getString(RegRoot::HKCU, kSettingsKey, "TempRep").value_or("");
        ASSERT_FALSE(workspace.empty());
        auto mainWin = std::make_unique<MainWindow>(QStringList{});
        auto progressWin = std::make_unique<ProgressWindow>();
        auto completionWin = std::make_unique<CompletionWindow>();
        // A stale log is planted so the test can show that the window's refusal empties nothing.
        ASSERT_TRUE(WriteWholeFile(workspace + "1.txt", "the last run's log"));
        mainWin->Device = "PC";
        ASSERT_TRUE(mainWin->loadTaskListFile(QString::fromStdString(list)));
        {
            // The closer gathers the text of each modal dialog raised while encodeAll runs. Its
            // scope ends before the state checks. There must be exactly one message, and it must
            // equal the CLI's.
            ModalCloser closer;
            mainWin->encodeAll();
            ASSERT_EQ(closer.texts.size(), 1) << c.what;
            EXPECT_EQ(closer.texts[0].toStdString(), cli) << c.what;
        }
        EXPECT_TRUE(mainWin->isEnabled()) << c.what;
        EXPECT_FALSE(progressWin->isVisible()) << c.what;
        EXPECT_EQ(ReadWholeFile(workspace + "1.txt"), "the last run's log") << c.what;
        // No task file may be written when the whole list is refused.
        EXPECT_FALSE(FileExists(workspace + "movarinTaches.txt")) << c.what;
    }
    // After all cases, the input that one task named as its own output is untouched, and the good
    // task produced nothing.
    EXPECT_EQ(ReadWholeFile(dir + "in.avi"), "the user's video");
    EXPECT_FALSE(FileExists(dir + "x_PC.avi"));
}
