/*
 * Shows the run of the main window's encoding session and lets the user stop it, change its
 * priority, ask for a shutdown at its end or hide to the tray. The session's signals drive it:
 * runStarted resets everything in beginRun, taskStarted clears the last task's texts, progress
 * hands each polling step to drawStep, and runEnded closes the window or powers off. Its tracker
 * and polling timer are the run queue's when one exists. Closing it, except through closeAfterRun
 * or while the main window closes, stops the run and passes it to the completion window.
 */
#include "progresswindow.h"

#include "jobstop.h"
#include "runqueue.h"

#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/language.h"
#include "app/monitor/completionwindow.h"
#include "common/cmdline.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "platform/registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// A QPointer turns null once the window is destroyed, so progressWindow() then returns null
// instead of a dangling pointer.
QPointer<ProgressWindow> instance;

std::string Workspace() {
    return mainWindow() ? S(mainWindow()->workspaceDir) : std::string();
}

EncodingSession* Session() {
    return mainWindow() ? mainWindow()->Session : nullptr;
}

RunQueue* Queue() {
    return Session() ? &Session()->queue() : nullptr;
}

// Chosen once, in the constructor: the reference cannot be rebound, so a queue that appears later
// is not followed.
ProgressTracker& TrackerOf(ProgressTracker& own) {
    return Queue() ? Queue()->tracker() : own;
}

// List index 1 gives Normal, 2 gives High, and any other index, including -1 from an empty list,
// gives Idle.
PriorityClass getPriority(int index) {
    if (index == 1)
        return PriorityClass::Normal;
    if (index == 2)
        return PriorityClass::High;
    return PriorityClass::Idle;
}

} // namespace

ProgressWindow* progressWindow() {
    return instance;
}

// The tracker binds to the run queue's when a queue exists, so the window reads the same figures
// the queue's polling writes.
ProgressWindow::ProgressWindow(QWidget* parent) : QWidget(parent), tracker(TrackerOf(ownTracker_)) {
    instance = this;
    setObjectName("Form2");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setFixedSize(563, 275);
    auto* grid = new QGridLayout(this);
    fileLabel = new QLabel(this);
    fileLabel->setAlignment(Qt::AlignCenter);
    QFont bold = fileLabel->font();
    bold.setBold(true);
    fileLabel->setFont(bold);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, 100);
    progressBar->setFormat("%p%");
    stepLabel = new QLabel(this);
    shutDownBox = new QCheckBox(
        LangCaption("Form2", "dxCheckbox3", "Shut down the computer at the end"), this);
    shutDownBox->setToolTip(LangHint("Form2", "dxCheckbox3"));
    priorityCaption = new QLabel(LangCaption("Form2", "Label1", "Priority :"), this);
    priorityList = new QComboBox(this);
    stopButton = new QPushButton(LangCaption("Form2", "Button1", "Stop"), this);
    stopButton->setToolTip(LangHint("Form2", "Button1"));
    trayButton = new QPushButton("_", this);
    trayButton->setToolTip(LangHint("Form2", "futureImage16", "Minimize Movarin..."));
    statusBar = new QStatusBar(this);
    statusBar->setSizeGripEnabled(false);
    // Panel 0 shows the stage, 1 the speed, 2 the size so far and 3 the overall percent.
    const int widths[4] = {180, 112, 144, 80};
    for (int i = 0; i < 4; ++i) {
        statusPanels[i] = new QLabel(statusBar);
        statusPanels[i]->setMinimumWidth(widths[i]);
        statusBar->addWidget(statusPanels[i]);
    }
    // Object names let a language's texts find the controls.
    stepLabel->setObjectName("Label3");
    progressBar->setObjectName("ProgressCyl1");
    fileLabel->setObjectName("Label2");
    shutDownBox->setObjectName("dxCheckbox3");
    priorityCaption->setObjectName("Label1");
    priorityList->setObjectName("ComboBox1");
    stopButton->setObjectName("Button1");
    trayButton->setObjectName("futureImage16");
    statusBar->setObjectName("StatusBar1");
    grid->addWidget(fileLabel, 0, 0, 1, 3);
    grid->addWidget(progressBar, 1, 0, 1, 3);
    grid->addWidget(stepLabel, 2, 0, 1, 3);
    grid->addWidget(priorityCaption, 3, 0);
    grid->addWidget(priorityList, 3, 1);
    grid->addWidget(shutDownBox, 4, 0, 1, 2);
    grid->addWidget(trayButton, 4, 2);
    grid->addWidget(stopButton, 5, 2);
    grid->addWidget(statusBar, 6, 0, 1, 3);

    // The polling timer is the run queue's; this window draws its steps.
    pollTimer = Queue() ? Queue()->pollTimer() : new QTimer(this);
    remainingTimer = new QTimer(this);
    // Starts at the slowest remaining-time interval a polling step can set; drawStep then adjusts
    // it with the gauge.
    remainingTimer->setInterval(3600);
    if (EncodingSession* session = Session()) {
        connect(session, &EncodingSession::runStarted, this, &ProgressWindow::beginRun);
        connect(session, &EncodingSession::progress, this, &ProgressWindow::drawStep);
        connect(session, &EncodingSession::taskStarted, this, &ProgressWindow::taskStarted);
        connect(session, &EncodingSession::runEnded, this, &ProgressWindow::runEnded);
    }
    connect(remainingTimer, &QTimer::timeout, this, &ProgressWindow::updateRemainingTime);
    connect(stopButton, &QPushButton::clicked, this, &ProgressWindow::stopRun);
    connect(trayButton, &QPushButton::clicked, this, &ProgressWindow::hideToTray);
    connect(priorityList, &QComboBox::currentIndexChanged, this, &ProgressWindow::priorityChanged);
}

ProgressWindow::~ProgressWindow() {
    iconified = false;
    removeTray();
}

void ProgressWindow::beginRun() {
    tracker.reset();
    remaining.remainingSeconds = 0;
    for (QLabel* panel : statusPanels)
        panel->clear();
    setWindowTitle(QString());
    fileLabel->clear();
    stepLabel->clear();
    progressBar->setValue(0);
    show();
    {
        // Blocking signals keeps the refill from firing priorityChanged for each change; the
        // priority is then set once, below.
        const QSignalBlocker blocker(priorityList);
        priorityList->clear();
        priorityList->addItems({LangText("Lang_NormalPriority", "Normal"),
                                LangText("Lang_HighPriority", "High"),
                                LangText("Lang_HighestPriority", "Highest")});
        priorityList->setCurrentIndex(0);
    }
    started.start();
    MainWindow* mainWin = mainWindow();
    RunQueue* q = Queue();
    // The remaining-time timer starts here only for a DVD or while more records wait; on the last
    // task, drawStep starts it once a size is reported.
    if ((Session() && Session()->selection().dvd) || (q && !q->records().empty()))
        remainingTimer->start();
    if (q)
        q->setPriority(getPriority(priorityList->currentIndex()));
    tracker.lowerPriority = true;
    // A preview's sample is no reason to switch the computer off.
    shutDownBox->setEnabled(!(Session() && Session()->previewPending()));
    // While false, drawStep updates the caption, panels and tray tip; once true, only the bar
    // moves.
    stopOnClose = false;
}

void ProgressWindow::followJobs(const std::vector<HeldJob>& jobs) {
    EncodingSession* session = Session();
    if (!session)
        return;
    session->setWorkspace(Workspace());
    session->followForeignJobs(jobs);
    // The label names the first job's output, or nothing when the list is empty.
    outputFile = Q(LastComponent(jobs.empty() ? std::string() : jobs.front().output));
    fileLabel->setText(LangText("Lang_WhichFileIsEncoded", "File being encoded :") + " " +
                       outputFile);
    remainingTimer->start();
}

void ProgressWindow::priorityChanged() {
    if (RunQueue* q = Queue())
        q->setPriority(getPriority(priorityList->currentIndex()));
    tracker.lowerPriority = true;
}

void ProgressWindow::pollStep() {
    if (RunQueue* q = Queue())
        q->poll();
}

void ProgressWindow::taskStarted() {
    // Nothing of the previous task may show as this one's.
    RunQueue* q = Queue();
    outputFile = Q(LastComponent(q ? q->currentOutput() : std::string()));
    // Panel 3 holds the overall percent, which carries on across tasks, so only the first three
    // panels are cleared.
    for (int i = 0; i < 3; ++i)
        statusPanels[i]->clear();
    fileLabel->clear();
    fileLabel->setToolTip(QString());
}

void ProgressWindow::drawStep(const ProgressTracker::Step& step) {
    pollTimer->setInterval(step.timer1Interval);
    if (step.timer3Interval)
        remainingTimer->setInterval(*step.timer3Interval);
    MainWindow* mainWin = mainWindow();
    if (step.speed)
        statusPanels[1]->setText(LangText("Lang_Speed", "Speed") + ": " +
                                 QString::number(*step.speed) + " fps");
    // The last task: not a DVD and no record left waiting in the queue.
    const bool lastTask =
        Session() && !Session()->selection().dvd && Queue() && Queue()->records().empty();
    // Every task shows its size so far, in the language's unit.
    if (step.size)
        statusPanels[2]->setText(LangText("Lang_Size", "Size") + ": " +
                                 QString::number(*step.size) + " " +
                                 LangText("Lang_MegabyteUnit", "MB"));
    if (step.size && lastTask)
        remainingTimer->start();
    RunQueue* q = Queue();
    // With tasks side by side the label lists each running output with its percent, joined by
    // commas on the label and by line breaks in the tooltip.
    if (q && q->sideBySide()) {
        // Every task running beside the others, with how far it has gone.
        QStringList running;
        for (const RunQueue::RunningTask& task : q->runningTasks())
            running << Q(LastComponent(task.output)) + " (" + QString::number(task.percent) + "%)";
        const QString which = LangText("Lang_WhichFileIsEncoded", "File being encoded :");
        fileLabel->setText(which + " " + running.join(", "));
        fileLabel->setToolTip(which + " " + running.join("\n"));
    } else if (step.captionRead) {
        const QString which = LangText("Lang_WhichFileIsEncoded", "File being encoded :");
        fileLabel->setText(which + " " + outputFile);
        fileLabel->setToolTip(which + outputFile);
    }
    progressBar->setValue(tracker.gauge);
    // After the run ends the bar still moves, but the title, panels and tray tip are left as they
    // are.
    if (stopOnClose)
        return;
    const int g = progressBar->value();
    const QString encoding = LangText("Lang_EncodingInProgress", "Encoding in progress");
    setWindowTitle(Q(ProgressCaption(g, S(encoding), S(outputFile))));
    statusPanels[3]->setText("Total : " + QString::number(g) + "%");
    statusPanels[0]->setText(Q(StagePanelText(tracker.stageCaption, tracker.progress)));
    // The tip is built every step but reaches the tray only while the window is hidden there.
    const QString tip = Q(TrayText(S(fileLabel->text()), g, S(encoding)));
    if (iconified && tray_)
        tray_->setToolTip(tip);
}

void ProgressWindow::runEnded(bool stopped) {
    remainingTimer->stop();
    if (stopped)
        return; // the stop button closes the window itself
    // When a shutdown was asked for, the window stays open and no report is assembled while the
    // command runs.
    if (shutDownBox->isChecked()) {
        // The window stays while the computer goes down.
        powerOff();
        return;
    }
    progressBar->setValue(0);
    // close() goes through closeEvent, which stops the timers and passes the finished run to the
    // completion window.
    stopOnClose = true;
    close();
}

void ProgressWindow::updateRemainingTime() {
    // QElapsedTimer counts milliseconds since beginRun; the estimate works in seconds.
    const auto text = remaining.update(progressBar->value(), started.elapsed() / 1000,
                                       S(LangText("Lang_RemainingTime", "Remaining time")));
    if (text)
        stepLabel->setText(Q(*text));
}

void ProgressWindow::stopRun() {
    remainingTimer->stop();
    // The session stops its own jobs; without one, the run's processes in the workspace are ended
    // directly.
    if (EncodingSession* session = Session())
        session->stop();
    else
        EndRunProcesses(Workspace(), 2000);
    RequestStop();
    progressBar->setValue(0);
    close();
}

// The tray icon goes and the main window comes back before anything else, whatever the reason for
// the close.
void ProgressWindow::closeEvent(QCloseEvent* event) {
    iconified = false;
    removeTray();
    MainWindow* mainWin = mainWindow();
    // The main window comes back as it was before the run, not minimised.
    if (mainWin)
        mainWin->showNormal();
    QWidget::closeEvent(event);
    // closeAfterRun and a closing main window skip stopping the run and reporting on it.
    if (closingAfterRun_ || (mainWin && mainWin->Closing))
        return;
    pollTimer->stop();
    remainingTimer->stop();
    stopOnClose = true;
    EncodingSession* session = Session();
    // The session is stopped only while it still runs, so a run that ended or was stopped is not
    // stopped twice.
    if (session && session->running())
        session->stop();
    RequestStop();
    CompletionWindow* completionWin = completionWindow();
    if (!completionWin)
        return;
    // With a preview pending, the completion window is only shown; otherwise it assembles the
    // run's report.
    if (session && session->previewPending()) {
        completionWin->show();
    } else {
        completionWin->AssembleReport();
    }
}

// close() calls closeEvent before it returns, so the flag holds just for that call and is clear
// again afterwards.
void ProgressWindow::closeAfterRun() {
    closingAfterRun_ = true;
    close();
    closingAfterRun_ = false;
}

bool ProgressWindow::powerOff() {
    Registry reg;
    // The command comes from the settings; without one, systemctl poweroff is used, split into a
    // program and its arguments.
    const std::string command = reg.getString(RegRoot::HKCU, kSettingsKey, "PowerOffCommand")
                                    .value_or("systemctl poweroff");
    const std::vector<std::string> args = SplitCommandLine(command);
    if (args.empty())
        return false;
    // The caller only says the machine stays on, whatever the reason.
    return RunAndWait(args[0], std::vector<std::string>(args.begin() + 1, args.end()))
               .valueOr(-1) == 0;
}

void ProgressWindow::hideToTray() {
    const QString tip = Q(TrayText(S(fileLabel->text()), progressBar->value(),
                                   S(LangText("Lang_EncodingInProgress", "Encoding in progress"))));
    // Without a system tray both windows are only minimised, and iconified stays false, so no tray
    // tip is updated.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray, the windows are minimised.
        showMinimized();
        if (mainWindow())
            mainWindow()->showMinimized();
        return;
    }
    // The icon is made once and kept; later calls only show it again.
    if (!tray_) {
        tray_ = new QSystemTrayIcon(windowIcon(), this);
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) {
                    // A single click or a context request restores both windows; any other
                    // activation leaves them hidden.
                    if (r != QSystemTrayIcon::Trigger && r != QSystemTrayIcon::Context)
                        return;
                    iconified = false;
                    if (mainWindow())
                        mainWindow()->show();
                    show();
                    removeTray();
                });
    }
    tray_->setToolTip(tip);
    tray_->show();
    hide();
    if (mainWindow())
        mainWindow()->hide();
    iconified = true;
}

// The icon is hidden, not destroyed, so hideToTray can show it again later.
void ProgressWindow::removeTray() {
    if (tray_)
        tray_->hide();
}
