/*
 * Builds the main, progress and completion windows over a private home whose ws/ folder serves
 * both as the main window's workspace and as the TempRep value in the settings key. It then fills
 * the options with a small plain task. Tests name files with setInput and compare records(), one
 * string per session task, with entries(), the first-column text of each row in the task list's
 * model.
 */
#include "windowfixture.h"

#include "app/jobs/encodingsession.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "platform/registry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QThread>

#include <filesystem>
#include <gtest/gtest.h>

WindowFixture::WindowFixture() {
    EnsureApplication();
    workspace = home.path("ws/");
    std::filesystem::create_directories(workspace);
    // The settings value is written before any window is created. EXPECT rather than ASSERT lets
    // the fixture finish building even if the write fails.
    EXPECT_TRUE(Registry().setString(RegRoot::HKCU, kSettingsKey, "TempRep", workspace));
    mainWin = std::make_unique<MainWindow>(QStringList{});
    progressWin = std::make_unique<ProgressWindow>();
    completionWin = std::make_unique<CompletionWindow>();
    mainWin->workspaceDir = QString::fromStdString(workspace);
    mainWin->Device = "PC";
    setPlainOptions();
}

// Windows are destroyed in reverse order of creation, main window last, all before the home member
// they work in.
WindowFixture::~WindowFixture() {
    completionWin.reset();
    progressWin.reset();
    mainWin.reset();
}

void WindowFixture::setPlainOptions() {
    MainWindow* f = mainWin.get();
    // Starts from the options already shown, so fields not set here keep their values, and writes
    // everything back in one ShowOptions call.
    OptionState o = f->OptionsShown();
    o.videoQuality = 12;
    o.ratePosition = 5;     // 22050 Hz
    o.bitratePosition = 48; // 64 kbps
    o.channels = "Stereo";
    o.volume = 0;
    o.saturation = 36;
    o.contrast = 0;
    o.brightness = 0;
    o.switches = TaskSwitches{};
    o.fixedFrameRate = "25.000";
    f->ShowOptions(o);
    f->outputWidth = "160";
    f->outputHeight = "120";
    f->visibleWidth = 160;
    f->visibleHeight = 120;
    f->cutStart = " ";
    f->cutLength = " ";
    f->inputSeconds = 2000;
}

void WindowFixture::setInput(const std::string& input, const std::string& output) {
    mainWin->Session->setInput(QString::fromStdString(input));
    mainWin->Session->setOutput(QString::fromStdString(output));
}

QStringList WindowFixture::records() const {
    QStringList out;
    for (const Task& task : mainWin->Session->tasks())
        out << QString::fromStdString(task.record);
    return out;
}

QStringList WindowFixture::entries() const {
    QStringList out;
    const QAbstractItemModel* model = mainWin->taskList->model();
    // The null check makes an unset model give an empty list instead of a crash.
    for (int i = 0; model && i < model->rowCount(); ++i)
        out << model->index(i, 0).data().toString();
    return out;
}
