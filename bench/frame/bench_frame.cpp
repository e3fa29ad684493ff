// Measures the start of the main program up to its first activation (the
// workspace unpacked, the file types written, the windows created and the
// main window shown and activated), and one write and one read of the store.
// Each start is a first start in a fresh home, the slowest case.

#include "app/analysis/inputinfowindow.h"
#include "app/analysis/trackchooser.h"
#include "app/devices/devicechooser.h"
#include "app/frame/mainwindow.h"
#include "app/lang/helpwindow.h"
#include "app/monitor/completionwindow.h"
#include "app/monitor/progresswindow.h"
#include "app/player/playerwindow.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/support/testenv.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double StartToFirstActivation() {
    TestHome home;
    // The build may not carry every picture yet; the start-up check wants one.
    const std::string workspace = PrivateTempDir();
    std::FILE* f = std::fopen((workspace + "PDA_gauche.bmp").c_str(), "w");
    if (f)
        std::fclose(f);
    const auto start = Clock::now();
    MainWindow mainWin({});
    ProgressWindow progressWin;
    HelpWindow helpWin;
    InputInfoWindow infoWin;
    TrackChooser tracksWin;
    CompletionWindow completionWin;
    DeviceChooser chooserWin;
    PlayerWindow playerWin;
    mainWin.show();
    mainWin.activateWindow();
    QElapsedTimer guard;
    guard.start();
    while (mainWin.activations != 2 && guard.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double ms = Milliseconds(start);
    mainWin.close();
    return mainWin.activations == 2 ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);

    std::vector<double> starts;
    for (int i = 0; i < 5; ++i)
        starts.push_back(StartToFirstActivation());
    std::sort(starts.begin(), starts.end());
    std::printf("start to first activation: best %.1f ms, median %.1f ms (5 first starts)\n",
                starts.front(), starts[2]);

    TestHome home;
    Registry registry;
    const int count = 2000;
    auto start = Clock::now();
    // A write that fails would time nothing worth printing.
    for (int i = 0; i < count; ++i)
        if (const Status set =
                registry.setString(RegRoot::HKCU, kSettingsKey, "Bench", std::to_string(i));
            !set) {
            std::fprintf(stderr, "bench_frame: %s\n", set.error().c_str());
            return 1;
        }
    const double write = Milliseconds(start) * 1000 / count;
    start = Clock::now();
    std::size_t total = 0;
    for (int i = 0; i < count; ++i)
        total += registry.getString(RegRoot::HKCU, kSettingsKey, "Bench").value_or("").size();
    const double read = Milliseconds(start) * 1000 / count;
    start = Clock::now();
    for (int i = 0; i < count / 10; ++i) {
        Registry fresh; // opened afresh, as one access of a program does
        if (const Status set =
                fresh.setString(RegRoot::HKCU, kSettingsKey, "Bench", std::to_string(i));
            !set) {
            std::fprintf(stderr, "bench_frame: %s\n", set.error().c_str());
            return 1;
        }
    }
    const double openWrite = Milliseconds(start) * 1000 / (count / 10);
    std::printf("store: one write %.1f us, one read %.1f us (%d each, %zu bytes read); "
                "open and write %.1f us\n",
                write, read, count, total, openWrite);
    return 0;
}
