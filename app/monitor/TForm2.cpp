/*
 * Shows an encoding run of the main window's session as it goes. The session's signals call
 * DebutRun when a run begins, drawStep for each progress step, taskStarted for each new task and
 * runEnded at the end, while Timer3 refreshes the remaining-time estimate. These handlers share
 * Suivi, Fichier and stopper. Stopper is false only from DebutRun until a stop or the end, and
 * while it is false drawStep may rewrite the title, panels and tray tip. A close by the user stops
 * the session and hands the run to the completion window, which either reports it or plays a
 * preview's sample; closeAfterRun closes without either.
 */
#include "TForm2.h"

#include "jobstop.h"
#include "runqueue.h"

#include "app/frame/TForm1.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/language.h"
#include "app/monitor/TForm8.h"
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
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <unistd.h>

namespace {

// The window returned by Form2; the constructor sets it and the destructor clears it only while it
// still points to that window.
TForm2* instance = nullptr;

// The main window's temporary folder, empty when there is no main window; it names the folder
// whose job processes are matched and ended.
std::string Workspace() {
    return Form1() ? S(Form1()->TempRep) : std::string();
}

// Session and Queue return null when the main window or its session is missing, so each caller
// checks before use.
EncodingSession* Session() {
    return Form1() ? Form1()->Session : nullptr;
}

RunQueue* Queue() {
    return Session() ? &Session()->queue() : nullptr;
}

// Gives the queue's tracker when a queue exists and the fallback otherwise. It is called once, to
// bind Suivi in the constructor, so a queue that appears later is not picked up.
ProgressTracker& TrackerOf(ProgressTracker& own) {
    return Queue() ? Queue()->tracker() : own;
}

// Maps the priority list's index: 1 gives Normal, 2 gives High, and every other index, 0 and the
// -1 of an empty list included, gives Idle.
PriorityClass getPriority(int index) {
    if (index == 1)
        return PriorityClass::Normal;
    if (index == 2)
        return PriorityClass::High;
    return PriorityClass::Idle;
}

} // namespace

TForm2* Form2() {
    return instance;
}

// Suivi must be bound here, in the initialiser list, because it is a reference member. The
// session's signals are connected only if a session exists at this point.
TForm2::TForm2(QWidget* parent) : QWidget(parent), Suivi(TrackerOf(ownTracker_)) {
    instance = this;
    setObjectName("Form2");
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint);
    setFixedSize(563, 275);
    auto* grid = new QGridLayout(this);
    Label2 = new QLabel(this);
    Label2->setAlignment(Qt::AlignCenter);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    ProgressCyl1 = new QProgressBar(this);
    ProgressCyl1->setRange(0, 100);
    ProgressCyl1->setFormat("%p%");
    Label3 = new QLabel(this);
    dxCheckbox3 = new QCheckBox(
        LangCaption("Form2", "dxCheckbox3", "Shut down the computer at the end"), this);
    dxCheckbox3->setToolTip(LangHint("Form2", "dxCheckbox3"));
    Label1 = new QLabel(LangCaption("Form2", "Label1", "Priority :"), this);
    ComboBox1 = new QComboBox(this);
    Button1 = new QPushButton(LangCaption("Form2", "Button1", "Stop"), this);
    Button1->setToolTip(LangHint("Form2", "Button1"));
    futureImage16 = new QPushButton("_", this);
    futureImage16->setToolTip(LangHint("Form2", "futureImage16", "Minimize Movarin..."));
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setSizeGripEnabled(false);
    // Four status panels, filled by drawStep: the stage in panel 0, the speed in 1, the size in 2
    // and the total percentage in 3.
    const int widths[4] = {180, 112, 144, 80};
    for (int i = 0; i < 4; ++i) {
        Panels[i] = new QLabel(StatusBar1);
        Panels[i]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(Panels[i]);
    }
    // Stays hidden; ChoperPoucentage fills it with process names.
    ListBox2 = new QListWidget(this);
    ListBox2->hide();
    // Object names let a language's texts find the controls.
    Label3->setObjectName("Label3");
    ProgressCyl1->setObjectName("ProgressCyl1");
    Label2->setObjectName("Label2");
    dxCheckbox3->setObjectName("dxCheckbox3");
    Label1->setObjectName("Label1");
    ComboBox1->setObjectName("ComboBox1");
    Button1->setObjectName("Button1");
    futureImage16->setObjectName("futureImage16");
    StatusBar1->setObjectName("StatusBar1");
    ListBox2->setObjectName("ListBox2");
    grid->addWidget(Label2, 0, 0, 1, 3);
    grid->addWidget(ProgressCyl1, 1, 0, 1, 3);
    grid->addWidget(Label3, 2, 0, 1, 3);
    grid->addWidget(Label1, 3, 0);
    grid->addWidget(ComboBox1, 3, 1);
    grid->addWidget(dxCheckbox3, 4, 0, 1, 2);
    grid->addWidget(futureImage16, 4, 2);
    grid->addWidget(Button1, 5, 2);
    grid->addWidget(StatusBar1, 6, 0, 1, 3);

    // The polling timer is the run queue's; this window draws its steps.
    Timer1 = Queue() ? Queue()->pollTimer() : new QTimer(this);
    // Starts at 3600 ms; a progress step may set another interval.
    Timer3 = new QTimer(this);
    Timer3->setInterval(3600);
    if (EncodingSession* session = Session()) {
        connect(session, &EncodingSession::runStarted, this, &TForm2::DebutRun);
        connect(session, &EncodingSession::progress, this, &TForm2::drawStep);
        connect(session, &EncodingSession::taskStarted, this, &TForm2::taskStarted);
        connect(session, &EncodingSession::runEnded, this, &TForm2::runEnded);
    }
    connect(Timer3, &QTimer::timeout, this, &TForm2::Timer3Timer);
    connect(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    connect(futureImage16, &QPushButton::clicked, this, &TForm2::futureImage16Click);
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TForm2::ComboBox1Change);
}

TForm2::~TForm2() {
    Iconify = false;
    // The tray icon is hidden before the window goes, so no icon stays behind pointing at it.
    removeTray();
    if (instance == this)
        instance = nullptr;
}

void TForm2::DebutRun() {
    Suivi.reset();
    Restant.temps_restant = 0;
    for (QLabel* panel : Panels)
        panel->clear();
    setWindowTitle(QString());
    Label2->clear();
    Label3->clear();
    ProgressCyl1->setValue(0);
    show();
    {
        // The blocker keeps clear, addItems and setCurrentIndex from each calling ComboBox1Change;
        // the priority is applied once, further down.
        const QSignalBlocker blocker(ComboBox1);
        ComboBox1->clear();
        ComboBox1->addItems({LangText("Lang_NormalPriority", "Normal"),
                             LangText("Lang_HighPriority", "High"),
                             LangText("Lang_HighestPriority", "Highest")});
        ComboBox1->setCurrentIndex(0);
    }
    // The run's start; Timer3Timer passes the whole seconds elapsed since then.
    debut.start();
    TForm1* f1 = Form1();
    RunQueue* q = Queue();
    // The remaining-time timer starts now only in DVD mode or while queued records remain.
    // Otherwise drawStep starts it once the last task reports a size.
    if ((f1 && f1->modeDVD) || (q && !q->records().empty()))
        Timer3->start();
    if (q)
        q->setPriority(getPriority(ComboBox1->currentIndex()));
    Suivi.mettreEnIdle = true;
    // A preview's sample is no reason to switch the computer off.
    dxCheckbox3->setEnabled(!(Session() && Session()->previewPending()));
    stopper = false;
}

// Needs a session; without one nothing happens. The label names the first job's output, and an
// empty job list gives an empty name.
void TForm2::SuivreTravail(const std::vector<HeldJob>& jobs) {
    EncodingSession* session = Session();
    if (!session)
        return;
    session->setWorkspace(Workspace());
    session->followForeignJobs(jobs);
    Fichier = Q(DernierComposant(jobs.empty() ? std::string() : jobs.front().output));
    Label2->setText(LangText("Lang_WhichFileIsEncoded", "File being encoded :") + " " + Fichier);
    Timer3->start();
}

// Refills the hidden list with each process's name, cut to its first 99 characters. Returns true
// when any process belongs to the job in the workspace. The loop goes on after a match so the list
// stays complete.
bool TForm2::ChoperPoucentage() {
    ListBox2->clear();
    bool found = false;
    const std::string workspace = Workspace();
    for (const ProcessInfo& p : ProcessSnapshot()) {
        ListBox2->addItem(Q(p.name.substr(0, 99)));
        if (IsJobProcess(p, workspace))
            found = true;
    }
    return found;
}

void TForm2::ComboBox1Change() {
    if (RunQueue* q = Queue())
        q->setPriority(getPriority(ComboBox1->currentIndex()));
    Suivi.mettreEnIdle = true;
}

void TForm2::Timer1Timer() {
    if (RunQueue* q = Queue())
        q->poll();
}

void TForm2::taskStarted() {
    // Nothing of the previous task may show as this one's.
    RunQueue* q = Queue();
    Fichier = Q(DernierComposant(q ? q->currentOutput() : std::string()));
    // Panels 0 to 2 are cleared; panel 3 keeps the run's total.
    for (int i = 0; i < 3; ++i)
        Panels[i]->clear();
    Label2->clear();
    Label2->setToolTip(QString());
}

void TForm2::drawStep(const ProgressTracker::Step& step) {
    // Each step sets the polling interval, but sets the remaining-time interval only when the step
    // carries one.
    Timer1->setInterval(step.timer1Interval);
    if (step.timer3Interval)
        Timer3->setInterval(*step.timer3Interval);
    // The result is not used here; the call only refreshes the process list.
    ChoperPoucentage();
    TForm1* f1 = Form1();
    if (step.speed)
        Panels[1]->setText(LangText("Lang_Speed", "Speed") + ": " + QString::number(*step.speed) +
                           " fps");
    // True only on a file run, not DVD mode, whose queue exists and has no records left.
    const bool lastTask = f1 && !f1->modeDVD && Queue() && Queue()->records().empty();
    // Every task shows its size so far, in the language's unit.
    if (step.size)
        Panels[2]->setText(LangText("Lang_Size", "Size") + ": " + QString::number(*step.size) +
                           " " + LangText("Lang_MegabyteUnit", "MB"));
    // On that last task, each size step restarts Timer3, which resets its countdown.
    if (step.size && lastTask)
        Timer3->start();
    RunQueue* q = Queue();
    // When tasks run side by side, the label lists each one with its percentage, e.g. "a.avi
    // (40%), b.avi (75%)". The tooltip puts one task on each line.
    if (q && q->sideBySide()) {
        // Every task running beside the others, with how far it has gone.
        QStringList running;
        for (const RunQueue::RunningTask& task : q->runningTasks())
            running << Q(DernierComposant(task.output)) + " (" + QString::number(task.percent) +
                           "%)";
        const QString which = LangText("Lang_WhichFileIsEncoded", "File being encoded :");
        Label2->setText(which + " " + running.join(", "));
        Label2->setToolTip(which + " " + running.join("\n"));
    } else if (step.captionRead) {
        const QString which = LangText("Lang_WhichFileIsEncoded", "File being encoded :");
        Label2->setText(which + " " + Fichier);
        Label2->setToolTip(which + Fichier);
    }
    // The bar moves even after a stop; only the texts below are frozen.
    ProgressCyl1->setValue(Suivi.gauge);
    if (stopper)
        return;
    // Read back from the bar: QProgressBar ignores a value outside 0..100, so g stays in that
    // range.
    const int g = ProgressCyl1->value();
    const QString encoding = LangText("Lang_EncodingInProgress", "Encoding in progress");
    setWindowTitle(Q(ProgressCaption(g, S(encoding), S(Fichier))));
    Panels[3]->setText("Total : " + QString::number(g) + "%");
    Panels[0]->setText(Q(StagePanelText(Suivi.EtapeEnCours, Suivi.progress)));
    const QString tip = Q(TrayText(S(Label2->text()), g, S(encoding)));
    // The tray's tip follows only while the window sits in the tray.
    if (Iconify && tray_)
        tray_->setToolTip(tip);
}

// On a stop everything is left to the stop button, which already closes the window.
void TForm2::runEnded(bool stopped) {
    Timer3->stop();
    if (stopped)
        return; // the stop button closes the window itself
    if (dxCheckbox3->isChecked()) {
        // The window stays while the computer goes down.
        MyExitWindows();
        // The window stays open and the shutdown's result is not checked.
        return;
    }
    ProgressCyl1->setValue(0);
    // Freezes the texts; close() then runs closeEvent, which hands the run to the completion
    // window.
    stopper = true;
    close();
}

void TForm2::Timer3Timer() {
    // Restant.update gets the percentage and the elapsed whole seconds; the label changes only
    // when it returns a text.
    const auto text = Restant.update(ProgressCyl1->value(), debut.elapsed() / 1000,
                                     S(LangText("Lang_RemainingTime", "Remaining time")));
    if (text)
        Label3->setText(Q(*text));
}

void TForm2::Button1Click() {
    Timer3->stop();
    if (EncodingSession* session = Session())
        session->stop();
    else
        EndRunProcesses(Workspace(), 2000);
    RequestStop();
    ProgressCyl1->setValue(0);
    close();
}

// Every close hides the tray and restores the main window. Stopping and reporting are skipped when
// closeAfterRun asked for the close or the main window is closing itself.
void TForm2::closeEvent(QCloseEvent* event) {
    Iconify = false;
    removeTray();
    TForm1* f1 = Form1();
    // The main window comes back as it was before the run, not minimised.
    if (f1)
        f1->showNormal();
    QWidget::closeEvent(event);
    if (closingAfterRun_ || (f1 && f1->Closing))
        return;
    Timer1->stop();
    Timer3->stop();
    stopper = true;
    EncodingSession* session = Session();
    // Only a session still running is stopped; RequestStop is sent in every case.
    if (session && session->running())
        session->stop();
    RequestStop();
    TForm8* f8 = Form8();
    if (!f8)
        return;
    // For a pending preview the completion window is only shown. Its showing starts the timer that
    // plays the sample, instead of a report.
    if (session && session->previewPending()) {
        f8->show();
    } else {
        f8->AssembleReport();
    }
}

// QWidget::close sends the close event before it returns, so closeEvent sees the flag set; it is
// then cleared for the next close.
void TForm2::closeAfterRun() {
    closingAfterRun_ = true;
    close();
    closingAfterRun_ = false;
}

// Reads the command from the settings key and falls back to "systemctl poweroff". It splits the
// command into words and runs the first with the rest as arguments, so "systemctl poweroff" runs
// "systemctl" with "poweroff". An empty command returns false; otherwise the result is true only
// on exit code 0.
bool TForm2::MyExitWindows() {
    Registry reg;
    const std::string command = reg.getString(RegRoot::HKCU, kSettingsKey, "PowerOffCommand")
                                    .value_or("systemctl poweroff");
    const std::vector<std::string> args = SplitCommandLine(command);
    if (args.empty())
        return false;
    return RunAndWait(args[0], std::vector<std::string>(args.begin() + 1, args.end())) == 0;
}

// Without a system tray, both windows are only minimised and Iconify stays false. With one, the
// icon is made once and reused, both windows hide, and Iconify lets drawStep update the tip.
void TForm2::futureImage16Click() {
    const QString tip = Q(TrayText(S(Label2->text()), ProgressCyl1->value(),
                                   S(LangText("Lang_EncodingInProgress", "Encoding in progress"))));
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        // Without a tray, the windows are minimised.
        showMinimized();
        if (Form1())
            Form1()->showMinimized();
        return;
    }
    if (!tray_) {
        tray_ = new QSystemTrayIcon(windowIcon(), this);
        connect(tray_, &QSystemTrayIcon::activated, this,
                [this](QSystemTrayIcon::ActivationReason r) {
                    // A click or a context request brings both windows back and hides the icon;
                    // double and middle clicks are ignored.
                    if (r != QSystemTrayIcon::Trigger && r != QSystemTrayIcon::Context)
                        return;
                    Iconify = false;
                    if (Form1())
                        Form1()->show();
                    show();
                    removeTray();
                });
    }
    tray_->setToolTip(tip);
    tray_->show();
    hide();
    if (Form1())
        Form1()->hide();
    Iconify = true;
}

// Hides the icon without deleting it, so the next trip to the tray reuses it.
void TForm2::removeTray() {
    if (tray_)
        tray_->hide();
}
