// The progress and completion windows, offscreen, fed by values written
// into the store and by stand-in job processes.
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/taskrecord.h"
#include "app/monitor/runqueue.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "tests/jobs/windowfixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>

#include <QComboBox>
#include <QSystemTrayIcon>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/resource.h>

namespace {

// %1 is the task name, used in both the input and the output path, so "a" gives /in/a.avi and
// <dir>/a_PC.avi. %2 is the output directory and %3 the weight.
const char* kRecord = "/in/%1.avi,%2/%1_PC.avi,12-22050-24- -Mono-5-25.000-none-0-0-36- - - -0,"
                      "160x120,0;0;0;0;0;0;0;0;0;0;0;0;0;25.000,%3";

QString Record(const std::string& dir, const QString& name, int weight) {
    // The two-argument arg fills %1 and %2 in one pass, and the second call then fills %3 with the
    // weight.
    return QString(kRecord).arg(name, QString::fromStdString(dir)).arg(weight);
}

// Writes the three stage values that pollStep reads. The tests pass the running task's weight as
// stage and a number and caption for the step.
void Stage(int stage, int num, const std::string& caption) {
    Registry reg;
    EXPECT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "Etat", std::to_string(stage)));
    EXPECT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "NumEtape", std::to_string(num)));
    EXPECT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "EtapeEnCours", caption));
}

// The position goes under an empty key rather than the settings key. 5000 reads as 50.00 %, so the
// unit is a hundredth of a percent.
void Pos(int p) {
    EXPECT_TRUE(Registry().setDword(RegRoot::HKCU, "", "MencoderPos", p));
}

// The test plays the script's part itself: a launcher that only waits
// keeps a real job from writing the channel under its feet.
void WaitingLauncher(const std::string& workspace) {
    // exec replaces the shell with sleep, so the launcher stays alive 30 s and writes nothing.
    ASSERT_TRUE(WriteWholeFile(workspace + "Stagor", "#!/bin/sh\nexec sleep 30\n"));
    std::filesystem::permissions(workspace + "Stagor", std::filesystem::perms::owner_all);
}

// The same, ending when the test says go (a file "go" in the workspace),
// as a job whose programs all ended normally.
void LauncherWaitingForGo(const std::string& workspace) {
    // The script polls for "go" every 50 ms and deletes it, so the next task waits again, then
    // writes "status 0" as a job whose steps all succeeded.
    ASSERT_TRUE(WriteWholeFile(workspace + "Stagor",
                               "#!/bin/sh\nwhile [ ! -e go ]; do sleep 0.05; done\nrm -f go\n"
                               "echo 'status 0' > jobstatus.txt\n"));
    std::filesystem::permissions(workspace + "Stagor", std::filesystem::perms::owner_all);
}

int JobProcesses(const std::string& workspace) {
    int n = 0;
    for (const ProcessInfo& p : ProcessSnapshot())
        if (IsWorkspaceProcess(p, workspace) && (p.name.find("mencoder") != std::string::npos))
            ++n;
    return n;
}

} // namespace

TEST(ProgressWindow, PollingStepsThroughTwoTasksToTheCompletionWindow) {
    WindowFixture w;
    LauncherWaitingForGo(w.workspace);
    // One task at a time: the window shows the one running.
    EXPECT_TRUE(Registry().setDword(RegRoot::HKCU, kSettingsKey, "CoresToUse", 1));
    const std::string out = w.home.root() + "out";
    std::filesystem::create_directories(out);
    w.mainWin->replaceTasks({Record(out, "a", 40), Record(out, "b", 100)});
    w.mainWin->encodeAll();
    ASSERT_TRUE(w.mainWin->Session->jobRunning());
    // With the timer stopped, only the explicit pollStep calls below advance the window, which
    // keeps the steps deterministic.
    w.progressWin->pollTimer->stop();
    EXPECT_FALSE(w.mainWin->isEnabled());
    EXPECT_TRUE(w.progressWin->isVisible());
    // One record, the waiting task b, remains queued while a runs.
    EXPECT_EQ(w.records().size(), 1);

    w.progressWin->pollStep();
    EXPECT_EQ(w.progressWin->progressBar->value(), 0);
    EXPECT_TRUE(w.progressWin->windowTitle().startsWith("0% - "));

    Stage(40, 1, "Encoding streams");
    // The first poll takes the stage and the second the position.
    w.progressWin->pollStep();
    Pos(5000);
    w.progressWin->pollStep();
    // Stage weight 40 at a position of 5000 (50 %) gives 40 × 0.5 = 20 % in total.
    EXPECT_EQ(w.progressWin->progressBar->value(), 20);
    EXPECT_EQ(w.progressWin->fileLabel->text(), "File being encoded : a_PC.avi");
    EXPECT_EQ(w.progressWin->statusPanels[0]->text(), "Encoding streams (50.00%)");
    EXPECT_EQ(w.progressWin->statusPanels[3]->text(), "Total : 20%");
    // The size shows on every task, not only the last.
    EXPECT_TRUE(Registry().setDword(RegRoot::HKCU, "", "MencoderSize", 2));
    w.progressWin->pollStep();
    EXPECT_EQ(w.progressWin->statusPanels[2]->text(), "Size: 2 MB");

    // The first task ends (with a file that is no video): the
    // next one starts, showing nothing of the first.
    EXPECT_TRUE(Registry().setDword(RegRoot::HKCU, "", "MencoderSpeed", 99));
    w.progressWin->pollStep();
    EXPECT_EQ(w.progressWin->statusPanels[1]->text(), "Speed: 99 fps");
    // The job writes aside, under a partial name.
    ASSERT_TRUE(WriteWholeFile(FindPartialFile(out + "/a_PC.avi", 0), "data"));
    // Step 5, with the output path as its caption, is the task's last step.
    Stage(40, 5, out + "/a_PC.avi");
    ASSERT_TRUE(WriteWholeFile(w.workspace + "go", ""));
    // The task ends with its launcher.
    ASSERT_TRUE(WaitFor(
        [&] {
            w.progressWin->pollStep();
            return w.records().isEmpty();
        },
        10000));
    // The new task shows b, with the stage and the speed reset, and temp.bat is written for it.
    EXPECT_EQ(w.progressWin->outputFile, "b_PC.avi");
    EXPECT_EQ(w.progressWin->tracker.stageKind, 0);
    EXPECT_EQ(w.progressWin->statusPanels[1]->text(), "");
    EXPECT_NE(ReadWholeFile(w.workspace + "temp.bat")->find("b_PC.avi"), std::string::npos);
    // a's outcome is recorded as not written, since its file holds no video.
    ASSERT_EQ(w.mainWin->Session->summary().outcomes.size(), 1u);
    EXPECT_FALSE(w.mainWin->Session->summary().outcomes[0].written);

    // 40 -> 100 half done: 70 %.
    Stage(100, 1, "Encoding streams");
    w.progressWin->pollStep();
    Pos(5000);
    EXPECT_TRUE(Registry().setDword(RegRoot::HKCU, "", "MencoderSize", 3));
    w.progressWin->pollStep();
    // From 40 to stage 100 at half done: 40 + (100 − 40) × 0.5 = 70 %.
    EXPECT_EQ(w.progressWin->progressBar->value(), 70);
    EXPECT_EQ(w.progressWin->statusPanels[2]->text(), "Size: 3 MB");

    // The second task wrote nothing: the run ends and says so.
    Stage(100, 5, out + "/b_PC.avi");
    ASSERT_TRUE(WriteWholeFile(w.workspace + "go", ""));
    ASSERT_TRUE(WaitFor(
        [&] {
            w.progressWin->pollStep();
            return !w.progressWin->isVisible();
        },
        10000));
    EXPECT_FALSE(w.progressWin->isVisible());
    EXPECT_FALSE(w.progressWin->pollTimer->isActive());
    // At the end the task list is removed, "Stopper" is set, and both failures are listed in task
    // order.
    EXPECT_FALSE(FileExists(w.workspace + "movarinTaches.txt"));
    EXPECT_EQ(*Registry().getString(RegRoot::HKCU, kSettingsKey, "Stopper"), "oui");
    EXPECT_TRUE(w.completionWin->isVisible());
    EXPECT_EQ(w.completionWin->messageLabel->text().toStdString(),
              "0 task(s) processed.\n"
              "Task failed: a_PC.avi (the output holds no video the engine recognises)\n"
              "Task failed: b_PC.avi (the output is empty)");
    // The launcher written above is ended so it does not outlive the test.
    KillProcess("Stagor", w.workspace);
    EXPECT_FALSE(w.completionWin->logView->isVisible());
    // The log stays hidden until asked for, but it already holds b's engine command line.
    EXPECT_TRUE(w.completionWin->logView->toPlainText().contains(">  ./mencoder \"/in/b.avi\""));

    // Viewing shows the report; closing gives the main window back.
    w.completionWin->viewThenSendLog();
    // The first press shows the log and turns the button into the report sender.
    EXPECT_TRUE(w.completionWin->logView->isVisible());
    EXPECT_EQ(w.completionWin->viewLogButton->text(), "Bug report");
    w.completionWin->closeReport();
    EXPECT_TRUE(w.mainWin->isEnabled());
    EXPECT_FALSE(w.completionWin->isVisible());
}

TEST(ProgressWindow, ShutdownWhenFinishedUsesTheConfiguredCommand) {
    WindowFixture w;
    const std::string marker = w.home.path("powered-off");
    // The command only creates a marker file, so the test can see that it ran without powering
    // anything off.
    EXPECT_TRUE(Registry().setString(RegRoot::HKCU, kSettingsKey, "PowerOffCommand",
                                     "touch \"" + marker + "\""));
    LauncherWaitingForGo(w.workspace);
    w.mainWin->replaceTasks({Record(w.home.root(), "x", 100)});
    w.mainWin->encodeAll();
    ASSERT_TRUE(w.mainWin->Session->jobRunning());
    w.progressWin->pollTimer->stop();
    w.progressWin->shutDownBox->setChecked(true);
    Stage(100, 1, "Encoding streams");
    w.progressWin->pollStep();
    // The output path does not exist, so the task fails, but the shutdown still runs.
    Stage(100, 5, "/nowhere/x.avi");
    // The run ends with the task's launcher.
    ASSERT_TRUE(WriteWholeFile(w.workspace + "go", ""));
    EXPECT_TRUE(WaitFor(
        [&] {
            w.progressWin->pollStep();
            return FileExists(marker);
        },
        10000));
    EXPECT_TRUE(w.progressWin->isVisible()); // it does not close by itself
    EXPECT_FALSE(w.completionWin->isVisible());
    // The timer is stopped so no poll runs after the test's end.
    w.progressWin->pollTimer->stop();
}

TEST(ProgressWindow, StopEndsTheJobProcessesAndKeepsTheFiles) {
    WindowFixture w;
    // Stand-ins for the engine and the interpreter, working in the workspace.
    std::filesystem::copy_file("/bin/sleep", w.workspace + "mencoder",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file("/bin/sleep", w.workspace + "mencodersh",
                               std::filesystem::copy_options::overwrite_existing);
    SpawnOptions opts;
    opts.workingDirectory = w.workspace;
    const pid_t a = SpawnProcess(w.workspace + "mencoder", {"60"}, opts).valueOr(-1);
    const pid_t b = SpawnProcess(w.workspace + "mencodersh", {"60"}, opts).valueOr(-1);
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_TRUE(WaitFor([&] { return JobProcesses(w.workspace) == 2; }, 3000));
    ASSERT_TRUE(WriteWholeFile(w.workspace + "movarinTaches.txt", "rec\r\n"));
    // The report is expected to end with the first line of this file, followed by the stop notice.
    ASSERT_TRUE(WriteWholeFile(w.workspace + "2.txt", "a\nb\nc\nd\ne\n"));
    // The main window is disabled as during a run, so the test can check that closing the report
    // enables it again.
    w.mainWin->setEnabled(false);
    w.progressWin->beginRun();
    w.progressWin->stopRun();
    // The stopped processes are reaped so that the count below sees none left.
    WaitProcess(a);
    WaitProcess(b);
    EXPECT_EQ(JobProcesses(w.workspace), 0);
    EXPECT_FALSE(w.progressWin->isVisible());
    EXPECT_FALSE(w.progressWin->pollTimer->isActive());
    EXPECT_TRUE(w.mainWin->Session->summary().stoppedByUser);
    EXPECT_EQ(*Registry().getString(RegRoot::HKCU, kSettingsKey, "Stopper"), "oui");
    EXPECT_TRUE(FileExists(w.workspace + "movarinTaches.txt"));
    EXPECT_TRUE(w.completionWin->isVisible());
    // No task went through the session, so the message reads 0 of 0.
    EXPECT_EQ(w.completionWin->messageLabel->text(), "The run was stopped after 0 of 0 task(s).");
    const QString report = w.completionWin->logView->toPlainText();
    EXPECT_TRUE(report.endsWith("a\nThe encoding process was stopped before the end..."));
    w.completionWin->closeReport();
    EXPECT_TRUE(w.mainWin->isEnabled());
}

TEST(ProgressWindow, ClosingUnderTheExitMarkerOnlyShowsTheMainWindow) {
    WindowFixture w;
    w.progressWin->beginRun();
    // With the main window closing, closing the progress window must neither open the completion
    // window nor write "Stopper". The flag is cleared straight after.
    w.mainWin->Closing = true;
    w.progressWin->close();
    w.mainWin->Closing = false;
    EXPECT_FALSE(w.completionWin->isVisible());
    EXPECT_FALSE(Registry().valueExists(RegRoot::HKCU, kSettingsKey, "Stopper"));
}

TEST(CompletionWindow, PreviewClosesItselfAndGivesTheWindowBack) {
    WindowFixture w;
    WaitingLauncher(w.workspace);
    w.mainWin->Session->setOutput(QString::fromStdString(w.home.path("missing_PC.avi")));
    w.mainWin->replaceTasks({Record(w.home.root(), "pending", 100)});
    // Setting activations to 2 makes the window count as already started, so no start-up question
    // interrupts the preview.
    w.mainWin->activations = 2; // started: no start-up question in the middle
    // A preview of a DVD title, stopped: the stop closes the progress window.
    w.mainWin->Session->selection().dvd = true;
    ASSERT_TRUE(w.mainWin->Session->preview(S(Record(w.home.root(), "x", 100))).ok());
    // The DVD choice is set aside while the sample runs and must be back once the preview has
    // stopped.
    EXPECT_FALSE(w.mainWin->Session->selection().dvd) << "set aside during the sample";
    EXPECT_FALSE(w.mainWin->isEnabled());
    EXPECT_FALSE(w.progressWin->shutDownBox->isEnabled());
    w.progressWin->stopRun();
    // WaitFor lets the main window be handed back after stopRun has returned.
    ASSERT_TRUE(
        WaitFor([&] { return w.mainWin->isEnabled() && !w.completionWin->isVisible(); }, 2000));
    EXPECT_TRUE(w.progressWin->shutDownBox->isEnabled());
    EXPECT_TRUE(w.mainWin->Session->selection().dvd);
    EXPECT_FALSE(w.mainWin->Session->previewPending());
    // The queued task is left untouched by the preview.
    EXPECT_EQ(w.records().size(), 1);
    KillProcess("sleep", w.workspace);
}

TEST(ProgressWindow, PriorityChoiceGoesToTheRunNotToMovarin) {
    WindowFixture w;
    // The test's own nice value is saved, to check that the choice does not renice this process.
    const int own = getpriority(PRIO_PROCESS, 0);
    w.progressWin->beginRun();
    const RunQueue& queue = w.mainWin->Session->queue();
    EXPECT_EQ(queue.priority(), PriorityClass::Idle); // item 0 is the idle class
    w.progressWin->priorityList->setCurrentIndex(1);
    EXPECT_EQ(queue.priority(), PriorityClass::Normal);
    w.progressWin->priorityList->setCurrentIndex(2);
    EXPECT_EQ(queue.priority(), PriorityClass::High);
    // Choosing High sets a flag that the next poll applies to the run, after which the process's
    // own nice value must be unchanged.
    EXPECT_TRUE(w.progressWin->tracker.lowerPriority); // applied at the next step
    w.progressWin->pollStep();
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), own);
    w.progressWin->pollTimer->stop();
}

TEST(ProgressWindow, WithoutATrayTheWindowsAreMinimised) {
    WindowFixture w;
    w.mainWin->show();
    w.progressWin->beginRun();
    w.progressWin->hideToTray();
    // With a tray the progress window is hidden as an icon; without one, both windows are
    // minimised instead.
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_TRUE(w.progressWin->iconified);
        EXPECT_FALSE(w.progressWin->isVisible());
    } else {
        EXPECT_FALSE(w.progressWin->iconified);
        EXPECT_TRUE(w.progressWin->isMinimized());
        EXPECT_TRUE(w.mainWin->isMinimized());
    }
    // The timer started by the run is stopped so it does not fire after the test's end.
    w.progressWin->remainingTimer->stop();
}

// The completion window opens over the middle of the main window and
// closes with Esc, giving the main window back.
TEST(CompletionWindow, OpensCentredOverTheMainWindowAndClosesWithEscape) {
    WindowFixture w;
    w.mainWin->move(120, 80);
    w.mainWin->show();
    w.mainWin->setEnabled(false);
    w.completionWin->AssembleReport();
    ASSERT_TRUE(w.completionWin->isVisible());
    // The centres may differ by at most 4 pixels in total, to allow for the rounding of odd sizes.
    const QPoint offset =
        w.completionWin->frameGeometry().center() - w.mainWin->frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Esc must close the window and enable the main window again.
    QApplication::sendEvent(w.completionWin.get(), &escape);
    EXPECT_FALSE(w.completionWin->isVisible());
    EXPECT_TRUE(w.mainWin->isEnabled());
}
