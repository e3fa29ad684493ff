// Answers the template generator's message dialogs in a test.
#pragma once

#include "generator/generatorwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <vector>

// Answers the generator's next message dialogs in turn and keeps their
// first lines.
class Answers {
public:
    explicit Answers(std::vector<bool> answers) : answers_(std::move(answers)) {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<ThreeLineDialog*>(QApplication::activeModalWidget());
            if (!dialog || next_ >= answers_.size())
                return;
            seen.push_back(dialog->lines[0]->text() + "|" + dialog->lines[1]->text() + "|" +
                           dialog->lines[2]->text());
            (answers_[next_++] ? dialog->Yes : dialog->No)->click();
        });
        timer_.start();
    }
    std::vector<QString> seen;

private:
    std::vector<bool> answers_;
    std::size_t next_ = 0;
    QTimer timer_;
};
