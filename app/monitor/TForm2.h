// The progress window: watches a run through the progress channel, starts
// each next task, and ends the job's processes when it closes.
#pragma once

#include "app/monitor/progresschannel.h"
#include "app/monitor/report.h"

#include <QElapsedTimer>
#include <QWidget>

#include <ctime>
#include <string>
#include <sys/types.h>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;

// Set when the user stops the run before its end.
extern bool stopavantlafin;

class TForm2 : public QWidget {
    Q_OBJECT

public:
    explicit TForm2(QWidget* parent = nullptr);
    ~TForm2() override;

    QLabel* Label3 = nullptr;
    QProgressBar* ProgressCyl1 = nullptr;
    QLabel* Label2 = nullptr;
    QCheckBox* dxCheckbox3 = nullptr;
    QLabel* Label1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* futureImage16 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Panels[4] = {};
    QListWidget* ListBox2 = nullptr;
    QTimer* Timer1 = nullptr;
    QTimer* Timer3 = nullptr;

    // Vieux, Jeune, modeogg, progress, gauge...: the run queue's tracker.
    ProgressTracker& Suivi;
    RemainingTime Restant; // temps_restant
    QString Fichier;       // output file name of the current task
    bool stopper = true;
    bool Iconify = false;
    QElapsedTimer debut;

    // Run start, up to the first task: counters, texts, priority list,
    // start time, remaining-time timer, stage values.
    void DebutRun();
    // After the first task has been launched: monitoring begins.
    void DemarrerSuivi();
    // Follows a job whose starter is gone to its end, as a run.
    void SuivreTravail(const std::string& output, pid_t launcher, std::time_t start);

    void Timer1Timer();        // polling step
    void Timer3Timer();        // remaining time
    void Button1Click();       // stop
    void futureImage16Click(); // to the tray
    void ComboBox1Change();
    // True while a process of the job (its name holds "mencoder") runs.
    bool ChoperPoucentage();
    // Switches the computer off with the configured command.
    bool MyExitWindows();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void drawStep(const ProgressTracker::Step& step);
    void taskStarted();
    void runEnded(bool stopped);
    void removeTray();
    ProgressTracker ownTracker_; // without a main window
    QSystemTrayIcon* tray_ = nullptr;
};

// The one instance, created at start-up.
TForm2* Form2();
