// The task-list handlers of the main window and the job builder's window
// side: they read the controls, call the record, builder and script code,
// and start the launcher.
#include "app/analysis/inputsel.h"
#include "app/frame/filedialogs.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/commandbuilder.h"
#include "app/jobs/encodingsession.h"
#include "app/jobs/jobscript.h"
#include "app/jobs/tasklistmodel.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "app/lang/language.h"
#include "app/monitor/progresswindow.h"
#include "app/monitor/runqueue.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "platform/system.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {

void Message(QWidget* parent, const QString& text) {
    QMessageBox::information(parent, "Movarin", text);
}

// Mouse presses on the visible list widen it to its longest entry; a new
// size of the scroll box or a new font of the list sizes the list again.
class ListFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (MainWindow* mainWin = mainWindow()) {
            switch (event->type()) {
            case QEvent::MouseButtonPress:
                mainWin->taskListPressed();
                break;
            case QEvent::Resize:
                if (watched == mainWin->taskListScroll)
                    mainWin->refreshTaskList();
                break;
            case QEvent::FontChange:
            case QEvent::StyleChange:
                if (watched == mainWin->taskList)
                    mainWin->refreshTaskList();
                break;
            default:
                break;
            }
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

BuildSettings MainWindow::JobSettings() const {
    return JobSettingsFor(*this, fontFile, subtitleSize, subtitleEncoding,
                          lastProbe.dsMediaAudioFormatTag);
}

void MainWindow::connectJobs() {
    Session = new EncodingSession(this);
    Session->setSettingsProvider([this] { return JobSettings(); });
    TaskList = new TaskListModel(Session, this);
    if (taskList)
        taskList->setModel(TaskList);
    connect(Session, &EncodingSession::tasksChanged, this, &MainWindow::refreshTaskList);
    // A run keeps the window away until its end, except a resynchronisation.
    connect(Session, &EncodingSession::runStarted, this, [this](RunKind kind) {
        if (kind != RunKind::Resync)
            setEnabled(false);
    });
    // The option boxes show the launched task. A job outside the list (a
    // resynchronisation) leaves them as they are.
    connect(Session, &EncodingSession::taskStarted, this, [this](const EngineJob& job) {
        if (!Session->queue().runsList())
            return;
        ShowSwitches(job.switches);
        if (frameRateEdit) {
            const QSignalBlocker blocker(frameRateEdit);
            frameRateEdit->setText(Q(job.framerate));
        }
        frameRate = Q(job.framerate);
    });
    const std::pair<QPushButton*, void (MainWindow::*)()> buttons[] = {
        {addButton, &MainWindow::addToList},
        {encodeNowButton, &MainWindow::encodeNow},
        {encodeAllButton, &MainWindow::encodeAll},
        {openListButton, &MainWindow::openTaskList},
        {saveListButton, &MainWindow::saveTaskListAs},
        {deleteTaskButton, &MainWindow::deleteSelectedTask},
        {clearListButton, &MainWindow::clearTaskList}};
    for (const auto& [button, handler] : buttons)
        if (button)
            connect(button, &QPushButton::clicked, this, handler);
    if (taskList) {
        // The scroll box scrolls, never the list: a list scrolling inside it
        // would hide lines behind a second pair of scroll bars.
        taskList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        taskList->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto* filter = new ListFilter(taskList);
        taskList->viewport()->installEventFilter(filter);
        taskList->installEventFilter(filter);
        if (taskListScroll)
            taskListScroll->installEventFilter(filter);
    }
}

void MainWindow::refreshTaskList() {
    if (refreshingTaskList || !taskList)
        return;
    refreshingTaskList = true;
    taskList->setVisible(true);
    // The list gets the size of all its lines (at least 13 pixels each), so
    // that every record shows as a line and only the scroll box scrolls; it
    // fills the box's view when it is smaller.
    taskList->doItemsLayout();
    const int frame = 2 * taskList->frameWidth();
    int height = frame, width = 0;
    const int rows = taskList->model() ? taskList->model()->rowCount() : 0;
    for (int i = 0; i < rows; ++i) {
        height += std::max(13, taskList->sizeHintForRow(i));
        // 6 pixels a character, as a mouse press widens it, or the text's own width.
        const QString text = taskList->model()->index(i, 0).data().toString();
        width = std::max(width, 6 * static_cast<int>(text.size()));
    }
    if (rows > 0)
        width = std::max(width, taskList->sizeHintForColumn(0));
    width += frame;
    if (taskListScroll) {
        QSize view = taskListScroll->maximumViewportSize();
        const int bar = taskListScroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                             taskListScroll);
        const bool barsShown = taskListScroll->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
        bool vertical = barsShown && height > view.height();
        const bool horizontal = barsShown && width > view.width() - (vertical ? bar : 0);
        vertical = vertical || (horizontal && height > view.height() - bar);
        view -= QSize(vertical ? bar : 0, horizontal ? bar : 0);
        width = std::max(width, view.width());
        height = std::max(height, view.height());
    }
    taskList->resize(width, height);
    refreshingTaskList = false;
}

void MainWindow::taskListPressed() {
    // The refresh makes the list as wide as its longest entry, at least
    // 6 pixels a character and the scroll box's width.
    refreshTaskList();
}

void MainWindow::replaceTasks(const QStringList& lines) {
    Session->setRecords(ToStdLines(lines));
}

bool MainWindow::addTasks() {
    const QString input = Session->input(), output = Session->output();
    if (input.isEmpty() || output.isEmpty()) {
        Message(this, EmptyFieldMessage());
        refreshTaskList();
        return false;
    }
    // The names must survive the list and the script, and no output may
    // be an input: the job deletes and rewrites its outputs.
    std::vector<std::string> inputs, outputs = {S(output)};
    InputSelection& chosen = Session->selection();
    if (chosen.dvd) {
        inputs.push_back(S(dvdTitleBase));
        for (int k = 1; k <= std::max(1, dvdParts); ++k)
            inputs.push_back(S(PartPath(dvdTitleBase, k)));
    }
    inputs.push_back(S(input));
    for (const QString& name : chosen.inputs)
        inputs.push_back(S(name));
    for (const QString& name : chosen.outputs)
        outputs.push_back(S(name));
    if (!showPathProblem(CheckTaskPaths(inputs, outputs, S(Device))))
        return false;
    // Nor may it write what a task of the list reads, or read what one writes.
    std::vector<TaskFiles> listed;
    const BuildSettings settings = JobSettings();
    for (const std::string& record : Session->records())
        listed.push_back(FilesOfRecord(record, settings));
    listed.push_back(FilesOfNames(inputs, outputs, S(Device)));
    if (const Status clear = CheckListClashes(listed); !clear) {
        Message(this, Q(clear.error()));
        return false;
    }
    if (fixedRateBox && fixedRateBox->isChecked() && frameRateEdit && !checkFrameRate())
        return false;
    alignOutputSize();
    if (taskListPanel && taskListPanel->height() < 200 && taskPanelOpenTimer)
        taskPanelOpenTimer->start(); // unfolds the task-list panel

    const long long freeMiB = FreeSpaceMiB(S(output));
    if (freeMiB < 1.1 * estimatedMegabytes) {
        Message(this, LangText("Lang_notEnoughFreeSpace",
                               "There's not enough free space on the destination disk.") +
                          "\n" + LangText("Lang_FreeSpace", "Available free space") + " : " +
                          QString::number(freeMiB) + " MB\n" +
                          LangText("Lang_NeededSpace", "Free space needed") + " : " +
                          QString::number(std::lround(1.1 * estimatedMegabytes)) + " MB");
        return false;
    }
    subtitleOptions = Q(EscapeSubOptions(S(subtitleOptions)));
    if (subtitleOptions.isEmpty())
        subtitleOptions = " ";

    const AnalysedInput in = currentInput();
    TaskSettings t = TaskFromOptions(OptionsShown(), *this, in);

    if (chosen.dvd) {
        t.dvd = true;
        t.dvdParts = std::max(1, dvdParts);
        t.dvdStem = S(dvdTitleBase);
        t.output = S(output);
        Session->addTask({MakeTaskRecord(t), VisibleEntryForPaths(S(input), S(output))});
    } else {
        QStringList inputs, outputs;
        for (int i = 0; i < chosen.inputs.size(); ++i) {
            inputs << chosen.inputs[i];
            outputs << (i < chosen.outputs.size() ? chosen.outputs[i] : output);
        }
        // Without the analysis' lists, the current input is the one task.
        if (inputs.isEmpty())
            inputs << input, outputs << output;
        for (int i = 0; i < inputs.size(); ++i) {
            t.input = S(inputs[i]);
            t.output = S(outputs[i]);
            Session->addTask({MakeTaskRecord(t), VisibleEntryForPaths(t.input, t.output)});
        }
    }
    clearInput();
    refreshTaskList();
    return true;
}

bool MainWindow::namesFitRecords(const QStringList& names) {
    // A task record is a line of comma- and semicolon-separated fields: a
    // name with a line break or with the list's escape texts cannot be kept.
    std::vector<std::string> all;
    for (const QString& name : names)
        all.push_back(S(name));
    return showPathProblem(CheckTaskPaths(all, {}, ""));
}

bool MainWindow::showPathProblem(const PathStatus& paths) {
    if (paths.ok())
        return true;
    const PathFault& fault = paths.error();
    Message(this, LangText(PathProblemKey(fault.problem), Q(PathProblemText(fault.problem))) +
                      "\n" + Q(PathProblemMessage(fault)).section('\n', 1));
    return false;
}

void MainWindow::alignOutputSize() {
    int width = outputWidth.toInt(), height = outputHeight.toInt();
    AlignToDevice(*this, width, height);
    outputWidth = QString::number(width);
    outputHeight = QString::number(height);
    visibleWidth = std::max(visibleWidth, width);
    visibleHeight = std::max(visibleHeight, height);
}

AnalysedInput MainWindow::currentInput() const {
    AnalysedInput in;
    in.vidsize = inputSeconds;
    in.fourCC = inputFourCC;
    in.framerate = frameRate;
    in.audioId = audioStream;
    in.vidL = outputWidth.toInt();
    in.vidH = outputHeight.toInt();
    in.scaledL = visibleWidth;
    in.scaledH = visibleHeight;
    in.cutStart = cutStart;
    in.cutLength = cutLength;
    in.subOptions = subtitleOptions;
    return in;
}

void MainWindow::addToList() {
    addTasks();
}

void MainWindow::encodeNow() {
    if (Session->input().isEmpty() || Session->output().isEmpty()) {
        Message(this, EmptyFieldMessage());
        return;
    }
    Session->clearTasks();
    addTasks();
    encodeAll();
}

void MainWindow::encodeAll() {
    if (Session->tasks().empty()) {
        Message(this, LangText("Lang_EmptyTaskList",
                               "The task list is empty: add videos with \"Add to the list\" "
                               "first."));
        return;
    }
    Session->setWorkspace(S(workspaceDir));
    Session->setJobs(CoresToUse());
    // A list from a file may hold what no job can run: the session says so
    // before anything starts or changes.
    if (const Status started = Session->encodeAll(); !started)
        QMessageBox::critical(this, "Movarin", Q(started.error()));
}

void MainWindow::openTaskList() {
    QFileDialog dialog(this, LangSetting("Form1", "OpenDialog2", LangProperty::Title,
                                         "Open a Movarin batch list"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    PrepareFileDialog(
        dialog, DialogKind::TaskList,
        LangSetting("Form1", "OpenDialog2", LangProperty::Filter, "Movarin file|*.mvr"));
    const QString file = ExecFileDialog(dialog, DialogKind::TaskList).value(0);
    if (!file.isEmpty())
        loadTaskListFile(file);
}

bool MainWindow::loadTaskListFile(const QString& file) {
    if (const Status loaded = Session->loadTasks(S(file)); !loaded) {
        QMessageBox::critical(this, "Movarin", Q(loaded.error()));
        return false;
    }
    return true;
}

void MainWindow::saveTaskListAs() {
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix("mvr");
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    PrepareFileDialog(
        dialog, DialogKind::TaskList,
        LangSetting("Form1", "SaveDialog2", LangProperty::Filter, "Movarin file|*.mvr"));
    dialog.selectFile(
        LangSetting("Form1", "SaveDialog2", LangProperty::FileName, "Movarin_tasks.mvr"));
    const QString file = ExecFileDialog(dialog, DialogKind::TaskList).value(0);
    if (!file.isEmpty())
        writeTaskListFile(file);
}

bool MainWindow::writeTaskListFile(const QString& file) {
    if (FileExists(S(file)) &&
        QMessageBox::question(this, "Movarin",
                              LangText("Lang_ExistingFile",
                                       "The output file already exists.\nIf you continue, it "
                                       "will be overwritten..."),
                              QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes)
        return false;
    if (const Status saved = Session->saveTasks(S(file)); !saved) {
        QMessageBox::critical(this, "Movarin", Q(saved.error()));
        return false;
    }
    return true;
}

void MainWindow::deleteSelectedTask() {
    if (!taskList)
        return;
    const int i = taskList->currentIndex().row();
    if (!Session->removeTask(i))
        return;
    taskList->setCurrentIndex(i > 0 ? TaskList->index(i - 1) : QModelIndex());
}

void MainWindow::clearTaskList() {
    Session->clearTasks();
}
