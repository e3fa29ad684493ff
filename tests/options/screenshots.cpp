// Shows the main window and the device chooser on a real X display and saves
// what they look like as PNG files: screenshots <output folder> [pictures].
// Runs with a private home, so no settings of the user are touched.
#include "app/devices/TForm11.h"
#include "app/frame/TForm1.h"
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

void ChooseDevice(TForm1& form, const QString& device, int archosScreen = 0) {
    EcrireDevice(device);
    form.RestoreConfig();
    form.ArchosScreen = archosScreen;
    form.SaveConfig();
    form.RestoreConfig();
    form.MAJDevice();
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

    TForm1 form1(QStringList{});
    TForm11 form11;
    // The start-up prompt would disable the main window; the chooser is shot
    // on its own below.
    form1.Timer5->stop();
    if (argc > 2 && !QFileInfo::exists(form1.TempRep + "PDA_gauche.bmp"))
        form1.TempRep = QDir(QString::fromLocal8Bit(argv[2])).absolutePath() + "/";
    form1.ChargerImagesIndicateurs();
    form1.show();
    Settle();
    form1.Tag = 0;
    form1.Vidsize = 5400000;
    form1.RestoreConfig();
    form1.MAJDevice();
    form1.MAJBar();
    bool ok = Save(&form1, out, "main-tasklist.png");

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
    form1.OuvrirListe(list);
    ok = Save(&form1, out, "tasklist-open.png") && ok;
    form1.RemplacerListeTaches(records);
    form1.ListBox4->setCurrentIndex(form1.ListBox4->model()->index(2, 0));
    form1.dxButton8Click();
    ok = Save(&form1, out, "tasklist-delete.png") && ok;
    form1.dxButton9Click();
    QFile::copy(list, form1.TempRep + "movarinTaches.txt");
    QTimer::singleShot(200, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Yes)->click();
    });
    form1.ProposerReprise();
    ok = Save(&form1, out, "tasklist-reload.png") && ok;
    form1.dxButton9Click();
    QFile::remove(form1.TempRep + "movarinTaches.txt");

    // Fold the task list away as the button does, one timer step at a time.
    form1.dxButton14Click();
    while (form1.Timer1->isActive())
        form1.Timer1Timer();
    ok = Save(&form1, out, "main-archos.png") && ok;

    form1.Label30Click();
    while (form1.Timer3->isActive())
        form1.Timer3Timer();
    ok = Save(&form1, out, "main-audio-panel.png") && ok;
    form1.Label30Click();
    while (form1.Timer4->isActive())
        form1.Timer4Timer();

    ChooseDevice(form1, "PDA");
    ok = Save(&form1, out, "main-pda.png") && ok;
    Where(&form1, form1.futureImage11, out, "main-pda.png");
    ChooseDevice(form1, "Archos AV500/Gmini500 series", 2);
    ok = Save(&form1, out, "main-av500.png") && ok;
    Where(&form1, form1.futureImage11, out, "main-av500.png");
    ChooseDevice(form1, "iRiver H340");
    form1.ScrollBar5->setValue(120);
    ok = Save(&form1, out, "main-h340.png") && ok;

    form11.ouvrirPagePrincipale(673);
    ok = Save(&form11, out, "chooser.png") && ok;
    form11.ouvrirPageArchos();
    ok = Save(&form11, out, "chooser-archos.png") && ok;
    form11.hide();
    return ok ? 0 : 1;
}
