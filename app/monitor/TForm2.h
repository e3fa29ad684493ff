// The progress window: draws the run of the main window's session step by
// step, and ends the job's processes when it closes.
#pragma once

#include "app/frame/instance.h"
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

    // A run begins: counters, texts, priority list, start time,
    // remaining-time timer; the window shows.
    void DebutRun();
    // Follows a job whose starter is gone to its end, as a run.
    void SuivreTravail(const std::vector<HeldJob>& jobs);

    void Timer1Timer();        // polling step
    void Timer3Timer();        // remaining time
    void Button1Click();       // stop
    void futureImage16Click(); // to the tray
    void ComboBox1Change();
    // True while a process of the job (its name holds "mencoder") runs.
    bool ChoperPoucentage();
    // Switches the computer off with the configured command.
    bool MyExitWindows();
    // Closes the window once the completion window is done with the run:
    // the run is not stopped again and nothing more is reported.
    void closeAfterRun();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void drawStep(const ProgressTracker::Step& step);
    void taskStarted();
    void runEnded(bool stopped);
    void removeTray();
    ProgressTracker ownTracker_; // without a main window
    bool closingAfterRun_ = false;
    QSystemTrayIcon* tray_ = nullptr;
};

// The one instance, created at start-up.
TForm2* Form2();
