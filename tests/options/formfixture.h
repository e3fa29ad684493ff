// A main window and a device chooser under the offscreen platform, with a
// private home (the real registry store in a temporary folder).
#pragma once

#include "app/devices/devicechooser.h"
#include "app/frame/mainwindow.h"
#include "app/options/optionrules.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

class FormTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!qApp) {
            static int argc = 1;
            static char name[] = "test";
            static char* argv[] = {name, nullptr};
            new QApplication(argc, argv);
        }
    }

    void SetUp() override {
        home = std::make_unique<TestHome>();
        form = std::make_unique<MainWindow>(QStringList{});
        chooser = std::make_unique<DeviceChooser>();
        form->building = 0; // as after the window was first shown
    }

    void TearDown() override {
        chooser.reset();
        form.reset();
        home.reset();
    }

    // Stores a device and applies it, as a device choice does.
    void choose(const QString& device, int archosScreen = 0) {
        WriteDevice(device);
        form->restoreSettings();
        form->ArchosScreen = archosScreen;
        form->applyDevice();
    }

    // Runs a panel timer's steps until it stops; returns the values seen.
    template <typename Step, typename Value>
    std::vector<int> runTimer(QTimer* timer, Step step, Value value) {
        std::vector<int> seen;
        for (int guard = 0; timer->isActive() && guard < 100; ++guard) {
            step();
            seen.push_back(value());
        }
        return seen;
    }

    std::unique_ptr<TestHome> home;
    std::unique_ptr<MainWindow> form;
    std::unique_ptr<DeviceChooser> chooser;
};
