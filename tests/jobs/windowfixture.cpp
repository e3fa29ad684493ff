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

void EnsureApplication() {
    if (QApplication::instance())
        return;
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
}

ModalCloser::ModalCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            texts << box->text();
            if (QAbstractButton* yes = box->button(QMessageBox::Yes))
                yes->click();
            else if (QAbstractButton* ok = box->button(QMessageBox::Ok))
                ok->click();
            else
                box->close();
        } else if (QWidget* w = QApplication::activeModalWidget()) {
            w->close();
        }
    });
    timer_.start(20);
}

ModalCloser::~ModalCloser() {
    timer_.stop();
}

WindowFixture::WindowFixture() {
    EnsureApplication();
    workspace = home.path("ws/");
    std::filesystem::create_directories(workspace);
    Registry().setString(RegRoot::HKCU, kSettingsKey, "TempRep", workspace);
    f1 = std::make_unique<MainWindow>(QStringList{});
    f2 = std::make_unique<ProgressWindow>();
    f8 = std::make_unique<CompletionWindow>();
    f1->workspaceDir = QString::fromStdString(workspace);
    f1->Device = "PC";
    setPlainOptions();
}

WindowFixture::~WindowFixture() {
    f8.reset();
    f2.reset();
    f1.reset();
}

void WindowFixture::setPlainOptions() {
    MainWindow* f = f1.get();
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
    f1->inputEdit->setText(QString::fromStdString(input));
    f1->outputEdit->setText(QString::fromStdString(output));
}

QStringList WindowFixture::records() const {
    QStringList out;
    for (const Task& task : f1->Session->tasks())
        out << QString::fromStdString(task.record);
    return out;
}

QStringList WindowFixture::entries() const {
    QStringList out;
    const QAbstractItemModel* model = f1->taskList->model();
    for (int i = 0; model && i < model->rowCount(); ++i)
        out << model->index(i, 0).data().toString();
    return out;
}
