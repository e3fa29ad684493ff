/*
 * Makes the one QApplication of a test program when none exists, and answers modal windows found
 * by polling on 20 ms timers, which fire only while an event loop runs, such as a modal's own.
 * ModalCloser answers every modal that is up while it lives and keeps each message box's text;
 * OnNextDialog waits for the next modal and acts on it once, and AnswerNextDialog answers that
 * modal with a button.
 */
#include "windowapp.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>

#include <memory>

void EnsureApplication() {
    if (QApplication::instance())
        return;
    // Static because QApplication keeps references to argc and argv for as long as it lives.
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

void OnNextDialog(std::function<void(QWidget*)> act) {
    auto attempt = std::make_shared<std::function<void()>>();
    *attempt = [act, attempt] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            QTimer::singleShot(20, *attempt);
            return;
        }
        act(modal);
    };
    QTimer::singleShot(20, *attempt);
}

void AnswerNextDialog(int button, QString* seen) {
    OnNextDialog([button, seen](QWidget* modal) {
        if (seen)
            *seen = modal->windowTitle();
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && button) {
            box->button(static_cast<QMessageBox::StandardButton>(button))->click();
            return;
        }
        // A message box with button 0 lands here too, as QMessageBox is a QDialog, and is
        // rejected.
        if (auto* dialog = qobject_cast<QDialog*>(modal))
            button ? dialog->accept() : dialog->reject();
    });
}
