#include "tests/support/cli.h"

#include "app/frame/workspace.h"
#include "platform/registry.h"
#include "tests/support/testenv.h"

#include <chrono>
#include <cstdlib>
#include <thread>

std::string CliPath() {
    return ToolsDir() + "movarin-cli";
}

int RunCli(const std::vector<std::string>& args, std::string* out, std::string* err) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    return RunCapture(CliPath(), args, out, err);
}

std::string CliWorkspace() {
    Registry registry;
    return WorkspaceFolder(registry).toStdString();
}

bool PollFor(const std::function<bool()>& done, int ms, int stepMs) {
    for (int waited = 0; waited < ms; waited += stepMs) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return done();
}
