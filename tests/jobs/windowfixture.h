// The main window with the controls the task list reads, the progress and
// completion windows, a private home and a workspace, for window tests.
#pragma once

#include "app/frame/mainwindow.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/progresswindow.h"
#include "tests/support/eventloop.h"
#include "tests/support/testenv.h"
#include "tests/support/windowapp.h"

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

struct WindowFixture {
    TestHome home;
    std::string workspace; // with a trailing "/"
    std::unique_ptr<MainWindow> mainWin;
    std::unique_ptr<ProgressWindow> progressWin;
    std::unique_ptr<CompletionWindow> completionWin;

    WindowFixture();
    ~WindowFixture();

    // Sets the option controls to the values of a plain task.
    void setPlainOptions();
    // Names one input and output in the fields.
    void setInput(const std::string& input, const std::string& output);
    QStringList records() const;
    QStringList entries() const;
};
