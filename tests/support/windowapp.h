// What every window test program shares: its one application object and
// the helpers that answer the modal boxes a window opens.
#pragma once

#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

class QWidget;

// The one QApplication of a window test program (nothing when it exists).
void EnsureApplication();

// Accepts every modal box that opens while it lives, keeping their texts.
class ModalCloser {
public:
    ModalCloser();
    ~ModalCloser();
    QStringList texts;

private:
    QTimer timer_;
};

// Hands the next modal window that opens to act.
void OnNextDialog(std::function<void(QWidget*)> act);

// Answers the next message box or dialog that opens with the given button
// (a QMessageBox::StandardButton), or rejects a dialog when button is 0.
// The title of the box answered is stored in *seen when given.
void AnswerNextDialog(int button, QString* seen = nullptr);
