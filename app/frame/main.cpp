#include "app/analysis/inputinfowindow.h"
#include "app/analysis/trackchooser.h"
#include "app/devices/devicechooser.h"
#include "app/frame/instance.h"
#include "app/frame/instancechannel.h"
#include "app/frame/mainwindow.h"
#include "app/frame/qtstrings.h"
#include "app/frame/startup.h"
#include "app/frame/workspace.h"
#include "app/jobs/encodingsession.h"
#include "app/lang/helpwindow.h"
#include "app/lang/language.h"
#include "app/lang/textfit.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/progresswindow.h"
#include "app/player/playerwindow.h"
#include "platform/desktop.h"
#include "platform/privatefolder.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// The program makes the workspace its current folder at once, so a file
// named relative to the folder it was started from is made absolute first.
QStringList AbsoluteArguments(QStringList arguments) {
    for (QString& argument : arguments) {
        if (argument.isEmpty() || argument.startsWith('/') || argument == "-play")
            continue;
        const QFileInfo file(argument);
        if (file.exists())
            argument = file.absoluteFilePath();
    }
    return arguments;
}

} // namespace

int main(int argc, char* argv[]) {
    // The player draws into a native X11 window of ours: XWayland under
    // Wayland, unless the user chose a platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    TextFitter::Install();

    // A logout or Ctrl+C stops a run as the stop button does (the list
    // stays for resuming), then closes the main window as its Exit button
    // does. An open dialog is closed too, so that no question holds the
    // exit up.
    CloseOnSignals signalHandler([] {
        if (mainWindow() && mainWindow()->Session && mainWindow()->Session->running() &&
            progressWindow())
            progressWindow()->stopRun();
        if (mainWindow())
            mainWindow()->close();
        while (QWidget* modal = QApplication::activeModalWidget())
            if (!modal->close())
                break;
    });

    // One program per workspace. A second Movarin ends at once: no window,
    // no message, nothing written. Another program holding it is named.
    // A job whose starter is gone holds it until its end: this Movarin then
    // follows it, and takes the workspace after. The lock goes into the
    // workspace only once it is a private folder of ours; a refused one is
    // named by the main window, which asks for another, locked then.
    std::unique_ptr<WorkspaceLock> lock;
    WorkspaceLock::Holder holder;
    bool jobRunning = false;
    // -1 when the lock is taken or the job's end is awaited, else the exit status.
    auto takeLock = [&](const QString& workspace) -> int {
        lock = std::make_unique<WorkspaceLock>(S(workspace));
        const WorkspaceLock::State state = lock->tryLock("Movarin");
        holder = lock->holder();
        if (state == WorkspaceLock::State::HeldByProgram && holder.program == "Movarin" &&
            holder.programAlive) {
            // The running Movarin raises its window and takes the file.
            QStringList given = app.arguments();
            given.removeFirst();
            static_cast<void>(InstanceChannel::Send(workspace, AbsoluteArguments(given)));
            return 0;
        }
        if (state == WorkspaceLock::State::HeldByProgram ||
            state == WorkspaceLock::State::Unusable) {
            const QString message =
                state == WorkspaceLock::State::Unusable
                    ? "Movarin cannot use its workspace " + workspace + "."
                    : "Movarin cannot start: " + Q(lock->refusal()) + ".\nTry again when it ends.";
            std::fprintf(stderr, "%s\n", qPrintable(message));
            QMessageBox::critical(nullptr, "Movarin", message);
            return 1;
        }
        jobRunning = state == WorkspaceLock::State::HeldByJob;
        return -1;
    };
    {
        Registry registry;
        const QString workspace = WorkspaceFolder(registry);
        if (MakePrivateFolder(S(workspace), "workspace").ok())
            if (const int status = takeLock(workspace); status >= 0)
                return status;
    }

    // A store that cannot be used would make every step wait and fail
    // silently: say why now and stop.
    if (const Status store = CheckSettingsStore(); !store) {
        QMessageBox::critical(nullptr, "Movarin", Q(store.error()));
        return 1;
    }
    // Without the engine nothing can be analysed or encoded; the window
    // still opens (settings, lists, help).
    if (const Status engine = CheckEngine(); !engine)
        QMessageBox::warning(nullptr, "Movarin", Q(engine.error()));

    // No display name: the platform would append it to every window's own
    // caption ("Movarin - Help and settings — Movarin").
    app.setApplicationName("Movarin");
    // The title bars and the tray show the program's icon.
    QIcon icon;
    for (const IconPicture& picture : CarriedIcons()) {
        QPixmap pixmap;
        if (pixmap.loadFromData(QByteArray::fromStdString(picture.png)))
            icon.addPixmap(pixmap);
    }
    app.setWindowIcon(icon);
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    arguments = AbsoluteArguments(arguments);

    MainWindow mainWin(arguments);
    if (mainWin.abandoned)
        return 0;
    // The folder chosen in place of a refused workspace.
    if ((!lock || !lock->held()) && !jobRunning &&
        MakePrivateFolder(S(mainWin.workspaceDir), "workspace").ok())
        if (const int status = takeLock(mainWin.workspaceDir); status >= 0)
            return status;

    ProgressWindow progressWin;
    HelpWindow helpWin;
    InputInfoWindow infoWin;
    TrackChooser tracksWin;
    CompletionWindow completionWin;
    DeviceChooser chooserWin;
    PlayerWindow playerWin;

    QString langue;
    {
        Registry registry;
        langue = ChooseLanguage(registry, PosixLocale());
    }
    mainWin.languageCode = langue;
    ApplyLanguage(langue);

    if (arguments.value(0) == "-play")
        return 0;
    mainWin.show();
    InstanceChannel channel;
    QObject::connect(&channel, &InstanceChannel::received, &mainWin,
                     &MainWindow::takeHandedOverArguments);
    static_cast<void>(channel.listen(mainWin.workspaceDir));
    if (jobRunning) {
        // The job's end gives the workspace to this Movarin; a program that
        // took it meanwhile gets a few seconds to let it go.
        QObject::connect(mainWin.Session, &EncodingSession::runEnded, &app, [&lock] {
            for (int tries = 0; lock->tryLock("Movarin") != WorkspaceLock::State::Taken; ++tries) {
                if (tries == 50) {
                    QMessageBox::critical(nullptr, "Movarin",
                                          "Movarin cannot go on: " + Q(lock->refusal()) + ".");
                    QCoreApplication::exit(1);
                    return;
                }
                QThread::msleep(100);
            }
        });
        mainWin.DevicePromptAfterRun();
        mainWin.setEnabled(false);
        progressWin.followJobs(holder.jobs);
    }
    return app.exec();
}
