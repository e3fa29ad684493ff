#include "mainwindow.h"

#include "app/analysis/inputinfowindow.h"
#include "app/analysis/inputsel.h"
#include "app/analysis/trackchooser.h"
#include "app/devices/catalogue.h"
#include "app/devices/devicechooser.h"
#include "app/frame/instance.h"
#include "app/frame/mainhold.h"
#include "app/frame/qtstrings.h"
#include "app/frame/startup.h"
#include "app/frame/workspace.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/helpwindow.h"
#include "app/lang/language.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/jobstop.h"
#include "app/monitor/progresswindow.h"
#include "app/player/pictureactions.h"
#include "app/player/playerwindow.h"
#include "common/fileio.h"
#include "common/words.h"
#include "platform/desktop.h"
#include "platform/privatefolder.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <clocale>
#include <unistd.h>

namespace {
// Cleared by Qt when the window goes, so a later lookup never sees a dead one.
QPointer<MainWindow> instance;
} // namespace

MainWindow* mainWindow() {
    return instance;
}

MainWindow::MainWindow(const QStringList& arguments, QWidget* parent)
    : QWidget(parent), Arguments(arguments) {
    instance = this;
    setObjectName("Form1");
    createControls();
    if (exitButton)
        connect(exitButton, &QPushButton::clicked, this, &MainWindow::exitProgram);
    connectOptions();
    connectJobs();
    connectAnalysis();
    connectPlayer();
    startUp();
}

MainWindow::~MainWindow() = default;

void MainWindow::startUp() {
    const QString firstArgument = Arguments.value(0);

    programFolder = Q(ProgramDirectory());
    settingsKey = kSettingsKey;
    Registry registry;
    // Written again at every start; the start-up check reports a store that
    // cannot be written.
    static_cast<void>(registry.setString(RegRoot::HKCU, kSettingsKey, "Path", S(programFolder)));

    building = 1;
    cutLength = " ";

    // Numbers are written and read with "." whatever the user's locale.
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());

    subtitleEncoding = EncodingForLocale(CharacterLocale());

    inputSeconds = 1;
    workspaceDir = WorkspaceFolder(registry);
    Session->setWorkspace(S(workspaceDir));

    // A job that outlived its starter still runs from the workspace (it
    // holds the lock this program then could not take): its tools and
    // files stay as they are until it ends. Nothing is deleted in a folder
    // that is not ours alone.
    const WorkspaceLock* lock = WorkspaceLock::Current();
    const bool jobRunning = !(lock && lock->held()) && RunProcessRunning(S(workspaceDir));
    const FolderCheck workspaceCheck = MakePrivateFolder(S(workspaceDir), "workspace");
    if (!jobRunning && workspaceCheck.ok()) {
        DeleteFileIfExists(ResolveCase(S(workspaceDir) + "movarinEtat.txt"));
        DeleteFileIfExists(ResolveCase(S(workspaceDir) + "Stagor"));
    }

    outputWidth = "320";
    outputHeight = "240";
    visibleWidth = 320;
    visibleHeight = 240;

    QString workspaceRefusal;
    bool workspaceReady = false;
    if (!jobRunning) {
        const Status prepared = PrepareWorkspace(workspaceDir);
        workspaceReady = prepared.ok();
        workspaceRefusal = Q(prepared.error());
    } else if (workspaceCheck.ok()) {
        // The running job's tools are left as they are.
        workspaceReady = true;
        QDir::setCurrent(workspaceDir);
    } else {
        workspaceRefusal = Q(workspaceCheck.error().message);
    }

    fontFile = FntFile(registry, workspaceDir, &subtitleSize);

    if (firstArgument == "-play") {
        // The player runs only from a workspace that is ours and filled.
        if (workspaceReady) {
            SpawnOptions options;
            options.workingDirectory = S(workspaceDir);
            // The player shows its own errors; Movarin ends after it either way.
            static_cast<void>(RunAndWait(S(workspaceDir) + "mplayer",
                                         {PlayerMediaArgument(S(Arguments.value(1)))}, options));
        } else {
            QMessageBox::warning(nullptr, "Movarin", workspaceRefusal);
        }
        hide();
        close();
        return;
    }

    // A workspace that is refused or cannot be filled is named with its
    // reason before another folder is asked for.
    if (!workspaceReady) {
        QMessageBox::warning(nullptr, "Movarin", workspaceRefusal);
        if (!askOtherWorkspace()) {
            abandoned = true;
            return;
        }
    }

    loadPictures();

    WriteAssociations(registry, ProgramPath());
    // Without the file types only the file manager's entries are missing;
    // the help window's button installs them again and says why it cannot.
    if (const Status types = InstallFileTypes(ProgramPath(), CarriedIcons()); !types)
        qWarning("Movarin: the file types are not installed: %s", types.error().c_str());

    if (!SuppressesDevicePrompt(firstArgument) && devicePromptTimer) {
        devicePromptTimer->setSingleShot(true);
        devicePromptTimer->start(360);
    }
}

QString MainWindow::EmptyFieldMessage() const {
    QString message = LangText("Lang_EmptyField", "A needed field is empty !");
    const QLabel* caption = Session->input().isEmpty() ? inputCaption : outputCaption;
    if (caption) {
        QString name = caption->text().trimmed();
        if (name.endsWith(':'))
            name.chop(1);
        message += "\n" + name.trimmed();
    }
    return message;
}

void MainWindow::takeHandedOverArguments(const QStringList& arguments) {
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
    const QString firstArgument = arguments.value(0);
    if (firstArgument == "-play") {
        if (arguments.size() > 1)
            playFile(arguments.value(1));
        return;
    }
    // A busy window only comes forward.
    if (busy() || activations != 2)
        return;
    openArgument(firstArgument);
}

bool MainWindow::busy() const {
    const auto shown = [](const QWidget* window) { return window && window->isVisible(); };
    // A run holds the window until its report is closed; a
    // resynchronisation, and its report, leave it free.
    const bool run = Session && Session->runKind() != RunKind::Resync &&
                     (Session->running() || shown(completionWindow()));
    return run || shown(playerWindow()) || MainWindowHeld() || QApplication::activeModalWidget();
}

void MainWindow::openArgument(const QString& argument) {
    switch (KindOfArgument(argument)) {
    case ArgumentKind::Settings:
        loadSettingsFile(argument);
        break;
    case ArgumentKind::TaskList:
        loadTaskListFile(argument);
        break;
    case ArgumentKind::Video:
        // The output follows the new file, not the previous one.
        Session->setOutput({});
        openVideo(argument);
        break;
    case ArgumentKind::Play:
    case ArgumentKind::None:
        break;
    }
}

void MainWindow::DevicePromptAfterRun() {
    if (!devicePromptTimer || !devicePromptTimer->isActive() || !Session)
        return;
    devicePromptTimer->stop();
    connect(
        Session, &EncodingSession::runEnded, devicePromptTimer,
        [this] { devicePromptTimer->start(360); }, Qt::SingleShotConnection);
}

// The workspace could not be filled: let the user pick a folder that can.
bool MainWindow::askOtherWorkspace() {
    QString chosen = QFileDialog::getExistingDirectory(
        nullptr, QStringLiteral("Select a temporary directory for extracting files"));
    if (chosen.isEmpty() || closed_)
        return false;
    if (!chosen.endsWith('/'))
        chosen += '/';
    chosen += "Temp/";
    if (const Status prepared = PrepareWorkspace(chosen); !prepared) {
        QMessageBox::warning(nullptr, "Movarin", Q(prepared.error()));
        return askOtherWorkspace();
    }
    Registry registry;
    // Not kept, the folder is asked for again at the next start.
    static_cast<void>(registry.setString(RegRoot::HKCU, kSettingsKey, "TempRep", S(chosen)));
    QDir::setCurrent(chosen);
    workspaceDir = chosen;
    Session->setWorkspace(S(workspaceDir));
    return true;
}

void MainWindow::loadPictures() {
    loadIndicatorPictures();
    if (taskList) {
        const QPixmap fond(Q(ResolveCase(S(workspaceDir) + "Form1_glassy.jpg")));
        if (!fond.isNull()) {
            QPalette palette = taskList->viewport()->palette();
            palette.setBrush(QPalette::Base, fond);
            taskList->viewport()->setPalette(palette);
            taskList->viewport()->setAutoFillBackground(true);
        }
    }
}

void MainWindow::onActivation() {
    if (activations == 2) {
        refreshTaskList();
        return;
    }
    // The question below opens a window; reactivation must not ask again.
    // While a job of another starter is followed, its list is still in use.
    if (activating_ || (Session && Session->running()))
        return;
    activating_ = true;

    if (!offerResume())
        return; // the program is closing
    if (exitButton)
        exitButton->setFocus();

    restoreSettings();
    applyDevice();

    activations = 2;

    openArgument(Arguments.value(0));

    refreshTaskList();
    activating_ = false;
}

bool MainWindow::offerResume() {
    Session->setWorkspace(S(workspaceDir));
    if (!Session->resumeOffered())
        return true;
    // A task whose job went on after Movarin ended may have finished since.
    if (!DropFinishedTask(ResolveCase(Session->persistenceFile())))
        return true;
    QMessageBox question(QMessageBox::Question, "Movarin",
                         LangText("Lang_RemainingTask", "Last time, a task didn't reach its end. "
                                                        "Do you want to reload it ?"),
                         QMessageBox::Yes | QMessageBox::No, this);
    // Closing the box answers nothing: the list stays for the next start.
    // Without an escape button of its own the box would take the close for No.
    QAbstractButton* plusTard = question.addButton(QMessageBox::Cancel);
    plusTard->hide();
    question.setEscapeButton(plusTard);
    question.exec();
    // A question closed by the program's end answers nothing either.
    if (closed_)
        return false;
    if (question.clickedButton() == question.button(QMessageBox::Yes)) {
        if (const Status loaded = Session->acceptResume(); !loaded)
            QMessageBox::critical(this, "Movarin", Q(loaded.error()));
    } else if (question.clickedButton() == question.button(QMessageBox::No)) {
        Session->declineResume();
    }
    return true;
}

void MainWindow::openVideo(const QString& fileName) {
    if (!checkInputs({fileName}))
        return;
    Session->setInput(fileName);
    // The analysis may finish on the event loop; it gets 10 s.
    for (int polls = 0; analysing; ++polls) {
        if (polls >= analysisWaitPolls) {
            QMessageBox::information(
                this, "Movarin",
                QStringLiteral("Sorry, can't open this file : file format not recognized."));
            return;
        }
        QThread::msleep(100);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }

    const QString court = getShortDevice();
    Session->selection().inputs = QStringList{fileName};
    if (inputsEdit)
        inputsEdit->setText(fileName);
    const QString base = Session->output().isEmpty() ? fileName : Session->output();
    Session->setOutput(RemoveExtension(base) + "_" + court + ".avi");
    const QString output = Session->output();
    if (output.size() > 2) {
        if (FileExists(ResolveCase(S(output))) || FileExists(ResolveCase(S(ArchosVariant(output)))))
            QMessageBox::warning(this, "Attention !",
                                 LangText("Lang_ExistingFile",
                                          "The output file already exists.\n"
                                          "If you continue, it will be overwritten..."),
                                 QMessageBox::Ok);
        const QString listedOutput = Q(ParentFolder(S(output))) + "/" +
                                     RemoveExtension(Q(LastComponent(S(fileName)))) + "_" + court +
                                     ".avi";
        Session->selection().outputs = QStringList{listedOutput};
        if (outputNamesEdit)
            outputNamesEdit->setText(listedOutput);
    } else if (outputNamesEdit) {
        outputNamesEdit->clear();
    }
}

void MainWindow::exitProgram() {
    close();
}

void MainWindow::shutDown() {
    if (closed_)
        return;
    closed_ = true;
    Closing = true;
    const bool play = Arguments.value(0) == "-play";
    // The chooser's template buttons go with their window; none is loaded
    // any more.
    if (deviceChooser())
        deviceChooser()->templateCount = 0;
    if (!play) {
        stopPreview();
        // Settings are saved only once they were restored: a close before
        // that would overwrite them with the defaults.
        if (activations == 2 && !(helpWindow() && helpWindow()->uninstalled == "Oui"))
            saveSettings();
        for (QWidget* window : std::initializer_list<QWidget*>{
                 completionWindow(), inputInfoWindow(), helpWindow(), trackChooser(),
                 playerWindow(), deviceChooser(), progressWindow()})
            if (window)
                window->close();
    }
    // A job that goes on after this program keeps its tools and files.
    if (Session && Session->jobRunning())
        return;
    // Each step says by its result whether it left something behind.
    bool reussi = ClearWorkspace(workspaceDir);
    if (reussi) {
        RemoveWorkspacePictures(workspaceDir);
        Registry registry;
        reussi = ClearChannelValues(registry).ok();
    }
    if (!reussi) {
        // Something was left behind: make sure no encoder keeps running.
        for (int i = 0; i < 7; ++i)
            KillProcess("mencoder", S(workspaceDir));
    }
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const bool animation = (taskPanelCloseTimer && taskPanelCloseTimer->isActive()) ||
                           (taskPanelOpenTimer && taskPanelOpenTimer->isActive());
    if (Arguments.value(0) != "-play" && !animation)
        refreshTaskList();
    building = 0;
}

void MainWindow::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        onActivation();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // An encode goes on without Movarin, unseen: the user decides. A preview
    // simply ends with the program.
    if (!closed_ && isVisible() && Session && Session->jobRunning() && !Session->previewPending()) {
        const auto answer = QMessageBox::question(
            this, "Movarin",
            LangText("Lang_QuitWhileEncoding",
                     "An encoding is in progress. If you quit, it goes on without a window "
                     "until its end.\nQuit Movarin anyway ?"),
            QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
        if (answer != QMessageBox::Yes) {
            event->ignore();
            return;
        }
    }
    shutDown();
    QWidget::closeEvent(event);
    // Closing the main window ends the program, whatever windows remain.
    QCoreApplication::quit();
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QWidget::paintEvent(event);
}
