// Every window of the program at once, as the language and help tests see
// them: opened after the test's home exists, closed before it goes.
#pragma once

#include "app/analysis/inputinfowindow.h"
#include "app/analysis/trackchooser.h"
#include "app/devices/devicechooser.h"
#include "app/frame/mainwindow.h"
#include "app/lang/helpwindow.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/progresswindow.h"
#include "app/player/playerwindow.h"
#include "platform/system.h"
#include "tests/frame/frame_support.h"

#include <QTimer>

#include <memory>

class EveryWindow {
protected:
    void openEveryWindow() {
        PlaceMissingPicture(PrivateTempDir(), "PDA_gauche.bmp");
        mainWin = std::make_unique<MainWindow>(QStringList{});
        mainWin->devicePromptTimer->stop();
        progressWin = std::make_unique<ProgressWindow>();
        helpWin = std::make_unique<HelpWindow>();
        infoWin = std::make_unique<InputInfoWindow>();
        tracksWin = std::make_unique<TrackChooser>();
        completionWin = std::make_unique<CompletionWindow>();
        chooserWin = std::make_unique<DeviceChooser>();
        playerWin = std::make_unique<PlayerWindow>();
        mainWin->building = 0;
    }

    // In the reverse order: the main window goes last.
    void closeEveryWindow() {
        playerWin.reset();
        chooserWin.reset();
        completionWin.reset();
        tracksWin.reset();
        infoWin.reset();
        helpWin.reset();
        progressWin.reset();
        mainWin.reset();
    }

    std::unique_ptr<MainWindow> mainWin;
    std::unique_ptr<ProgressWindow> progressWin;
    std::unique_ptr<HelpWindow> helpWin;
    std::unique_ptr<InputInfoWindow> infoWin;
    std::unique_ptr<TrackChooser> tracksWin;
    std::unique_ptr<CompletionWindow> completionWin;
    std::unique_ptr<DeviceChooser> chooserWin;
    std::unique_ptr<PlayerWindow> playerWin;
};
