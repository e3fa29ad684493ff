#include "app/analysis/TForm5.h"
#include "app/analysis/TForm7.h"
#include "app/devices/TForm11.h"
#include "app/frame/TForm1.h"
#include "app/frame/instance.h"
#include "app/frame/startup.h"
#include "app/lang/TForm6.h"
#include "app/lang/language.h"
#include "app/monitor/TForm2.h"
#include "app/monitor/TForm8.h"
#include "app/player/TForm12.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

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

    // A second Movarin ends at once: no window, no message, nothing written.
    SingleInstance single;
    if (!single.lock())
        return 0;

    // A store that cannot be used would make every step wait and fail
    // silently: say why now and stop.
    if (const QString store = ProblemeMagasinReglages(); !store.isEmpty()) {
        QMessageBox::critical(nullptr, "Movarin", store);
        return 1;
    }
    // Without the engine nothing can be analysed or encoded; the window
    // still opens (settings, lists, help).
    if (const QString engine = ProblemeMoteur(); !engine.isEmpty())
        QMessageBox::warning(nullptr, "Movarin", engine);

    app.setApplicationName("Movarin");
    app.setApplicationDisplayName("Movarin");
    QStringList arguments = app.arguments();
    arguments.removeFirst();
    arguments = AbsoluteArguments(arguments);

    // A logout or Ctrl+C closes the main window as its Exit button does.
    // An open dialog is closed too, so that no question holds the exit up.
    CloseOnSignals signalHandler([] {
        if (Form1())
            Form1()->close();
        while (QWidget* modal = QApplication::activeModalWidget())
            if (!modal->close())
                break;
    });

    TForm1 form1(arguments);
    if (form1.Abandon)
        return 0;

    TForm2 form2;
    TForm6 form6;
    TForm7 form7;
    TForm5 form5;
    TForm8 form8;
    TForm11 form11;
    TForm12 form12;

    QString langue;
    {
        Registry registry;
        langue = ChoisirLangue(registry, PosixLocale());
    }
    form1.Langue = langue;
    Apply_Language(langue);

    if (arguments.value(0) == "-play")
        return 0;
    form1.show();
    return app.exec();
}
