// Shows the main window and the device chooser on a real X display and saves
// what they look like as PNG files: screenshots <output folder> [pictures].
// Runs with a private home, so no settings of the user are touched.
#include "app/devices/devicechooser.h"
#include "app/frame/mainwindow.h"
#include "app/options/optionrules.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <cstdio>

namespace {

void Settle() {
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

bool Save(QWidget* window, const QString& folder, const QString& name) {
    Settle();
    const QString path = folder + "/" + name;
    if (!window->grab().save(path)) {
        std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

// Notes where a control is drawn in a shot: "shot control x y width height",
// or nothing when the control is hidden.
void Where(QWidget* window, QWidget* control, const QString& folder, const QString& shot) {
    if (!control || !control->isVisibleTo(window))
        return;
    const QPoint at = control->mapTo(window, QPoint(0, 0));
    QFile file(folder + "/geometry.txt");
    if (file.open(QIODevice::Append | QIODevice::Text))
        file.write(QString("%1 %2 %3 %4 %5 %6\n")
                       .arg(shot, control->objectName())
                       .arg(at.x())
                       .arg(at.y())
                       .arg(control->width())
                       .arg(control->height())
                       .toUtf8());
}

void ChooseDevice(MainWindow& form, const QString& device, int archosScreen = 0) {
    WriteDevice(device);
    form.restoreSettings();
    form.ArchosScreen = archosScreen;
    form.saveSettings();
    form.restoreSettings();
    form.applyDevice();
}

} // namespace

int main(int argc, char* argv[]) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: screenshots <output folder> [pictures folder]\n");
        return 2;
    }
    TestHome home;
    if (qEnvironmentVariableIsSet("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);

    MainWindow mainWin(QStringList{});
    DeviceChooser chooserWin;
    // The start-up prompt would disable the main window; the chooser is shot
    // on its own below.
    mainWin.devicePromptTimer->stop();
    if (argc > 2 && !QFileInfo::exists(mainWin.workspaceDir + "PDA_gauche.bmp"))
        mainWin.workspaceDir = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + "/";
    mainWin.loadIndicatorPictures();
    mainWin.show();
    Settle();
    mainWin.building = 0;
    mainWin.inputSeconds = 5400000;
    mainWin.restoreSettings();
    mainWin.applyDevice();
    mainWin.updateStatusBar();
    bool ok = Save(&mainWin, out, "main-tasklist.png");

    // The task list with three entries after Open, after Delete (of four)
    // and after a reload at start-up.
    QStringList records;
    for (const char* name : {"first clip", "second", "third one with a long name", "fourth"})
        records << QString("/home/user/Videos/%1.avi,/home/user/Videos/%1_PocketPC.avi,"
                           "12-22050-24- -Mono-5-25.000-none-0-0-36- - - -0,320x240,"
                           "0;0;0;0;0;0;0;0;0;0;0;0;0;25.000")
                       .arg(name);
    const QString list = QString::fromStdString(home.path("three.mvr"));
    QFile file(list);
    if (file.open(QIODevice::WriteOnly))
        file.write((records.mid(0, 3).join("\r\n") + "\r\n").toUtf8());
    file.close();
    mainWin.loadTaskListFile(list);
    ok = Save(&mainWin, out, "tasklist-open.png") && ok;
    mainWin.replaceTasks(records);
    mainWin.taskList->setCurrentIndex(mainWin.taskList->model()->index(2, 0));
    mainWin.deleteSelectedTask();
    ok = Save(&mainWin, out, "tasklist-delete.png") && ok;
    mainWin.clearTaskList();
    QFile::copy(list, mainWin.workspaceDir + "movarinTaches.txt");
    QTimer::singleShot(200, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    mainWin.offerResume();
    ok = Save(&mainWin, out, "tasklist-reload.png") && ok;
    mainWin.clearTaskList();
    QFile::remove(mainWin.workspaceDir + "movarinTaches.txt");

    // Fold the task list away as the button does, one timer step at a time.
    mainWin.toggleTaskListPanel();
    while (mainWin.taskPanelCloseTimer->isActive())
        mainWin.closeTaskPanelStep();
    ok = Save(&mainWin, out, "main-archos.png") && ok;

    mainWin.toggleAudioPanel();
    while (mainWin.audioPanelOpenTimer->isActive())
        mainWin.openAudioPanelStep();
    ok = Save(&mainWin, out, "main-audio-panel.png") && ok;
    mainWin.toggleAudioPanel();
    while (mainWin.audioPanelCloseTimer->isActive())
        mainWin.closeAudioPanelStep();

    ChooseDevice(mainWin, "PDA");
    ok = Save(&mainWin, out, "main-pda.png") && ok;
    Where(&mainWin, mainWin.devicePictureButton, out, "main-pda.png");
    ChooseDevice(mainWin, "Archos AV500/Gmini500 series", 2);
    ok = Save(&mainWin, out, "main-av500.png") && ok;
    Where(&mainWin, mainWin.devicePictureButton, out, "main-av500.png");
    ChooseDevice(mainWin, "iRiver H340");
    mainWin.volumeSlider->setValue(120);
    ok = Save(&mainWin, out, "main-h340.png") && ok;

    chooserWin.openMainPage(673);
    ok = Save(&chooserWin, out, "chooser.png") && ok;
    chooserWin.openArchosPage();
    ok = Save(&chooserWin, out, "chooser-archos.png") && ok;
    chooserWin.hide();
    return ok ? 0 : 1;
}
