#include "windowfixture.h"

#include "platform/registry.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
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
    f1 = std::make_unique<TForm1>(QStringList{});
    f2 = std::make_unique<TForm2>();
    f8 = std::make_unique<TForm8>();
    TForm1* f = f1.get();
    f->TempRep = QString::fromStdString(workspace);
    auto edit = [f](QLineEdit*& e) {
        if (!e)
            e = new QLineEdit(f);
    };
    auto list = [f](QListWidget*& l) {
        if (!l)
            l = new QListWidget(f);
    };
    auto label = [f](QLabel*& l) {
        if (!l)
            l = new QLabel(f);
    };
    auto box = [f](QCheckBox*& b) {
        if (!b)
            b = new QCheckBox(f);
    };
    edit(f->Edit1);
    edit(f->Edit2);
    edit(f->Edit3);
    list(f->ListBox1);
    list(f->ListBox4);
    list(f->ListBox5);
    list(f->ListBox6);
    for (QLabel** l : {&f->Label5, &f->Label8, &f->Label9, &f->Label18, &f->Label25,
                       &f->StaticText1, &f->StaticText2, &f->StaticText3})
        label(*l);
    for (QCheckBox** b : {&f->sCheckBox1, &f->dxCheckbox12, &f->dxCheckbox1, &f->dxCheckbox8,
                          &f->dxCheckbox9, &f->dxCheckbox2, &f->dxCheckbox7, &f->dxCheckbox10,
                          &f->dxCheckbox6, &f->dxCheckbox3, &f->sCheckBox2, &f->sCheckBox3})
        box(*b);
    if (!f->ScrollBar6) {
        f->ScrollBar6 = new QScrollBar(f);
        f->ScrollBar6->setRange(0, 72);
    }
    f->Device = "PC";
    setPlainOptions();
}

WindowFixture::~WindowFixture() {
    f8.reset();
    f2.reset();
    f1.reset();
}

void WindowFixture::setPlainOptions() {
    TForm1* f = f1.get();
    f->Label5->setText("12");
    f->StaticText1->setText("22050");
    f->StaticText2->setText("64");
    f->StaticText3->setText("Stereo");
    f->Label18->setText("0");
    f->ScrollBar6->setValue(36);
    f->Label25->setText("0");
    f->Label9->setText("0");
    f->Edit3->setText("25.000");
    f->VidL = "160";
    f->VidH = "120";
    f->Crop1 = 160;
    f->Crop2 = 120;
    f->Coup1 = " ";
    f->Coup2 = " ";
    f->Vidsize = 2000;
    for (QCheckBox* b : {f->sCheckBox1, f->dxCheckbox12, f->dxCheckbox1, f->dxCheckbox8,
                         f->dxCheckbox9, f->dxCheckbox2, f->dxCheckbox7, f->dxCheckbox10,
                         f->dxCheckbox6, f->dxCheckbox3, f->sCheckBox2, f->sCheckBox3}) {
        const QSignalBlocker blocker(b);
        b->setChecked(false);
    }
}

void WindowFixture::setInput(const std::string& input, const std::string& output) {
    f1->Edit1->setText(QString::fromStdString(input));
    f1->Edit2->setText(QString::fromStdString(output));
}

QStringList WindowFixture::records() const {
    QStringList out;
    for (int i = 0; i < f1->ListBox1->count(); ++i)
        out << f1->ListBox1->item(i)->text();
    return out;
}

QStringList WindowFixture::entries() const {
    QStringList out;
    for (int i = 0; i < f1->ListBox4->count(); ++i)
        out << f1->ListBox4->item(i)->text();
    return out;
}

bool WaitFor(const std::function<bool()>& pred, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (pred())
            return true;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return pred();
}
