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
class QProgressBar;
class QPushButton;
class QStatusBar;
class QSystemTrayIcon;
class QTimer;

class ProgressWindow : public QWidget {
    Q_OBJECT

public:
    explicit ProgressWindow(QWidget* parent = nullptr);
    ~ProgressWindow() override;

    QLabel* stepLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* fileLabel = nullptr;
    QCheckBox* shutDownBox = nullptr;
    QLabel* priorityCaption = nullptr;
    QComboBox* priorityList = nullptr;
    QPushButton* stopButton = nullptr;
    QPushButton* trayButton = nullptr;
    QStatusBar* statusBar = nullptr;
    QLabel* statusPanels[4] = {};
    QTimer* pollTimer = nullptr;
    QTimer* remainingTimer = nullptr;

    // stageStartPercent, stageEndPercent, stageKind, progress, gauge...: the run queue's tracker.
    ProgressTracker& tracker;
    RemainingTime remaining; // remainingSeconds
    QString outputFile;      // output file name of the current task
    bool stopOnClose = true;
    bool iconified = false;
    QElapsedTimer started;

    // A run begins: counters, texts, priority list, start time,
    // remaining-time timer; the window shows.
    void beginRun();
    // Follows a job whose starter is gone to its end, as a run.
    void followJobs(const std::vector<HeldJob>& jobs);

    void pollStep();            // polling step
    void updateRemainingTime(); // remaining time
    void stopRun();             // stop
    void hideToTray();          // to the tray
    void priorityChanged();
    // Switches the computer off with the configured command.
    bool powerOff();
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
ProgressWindow* progressWindow();
