/*
 * Helpers for tests that drive movarin-cli as a separate program. They locate it in ToolsDir and
 * find the workspace folder the settings registry names. They also poll for a condition by
 * sleeping, and list what a run leaves behind: other processes in the workspace, or partial files
 * in a folder.
 */
#include "tests/support/cli.h"

#include "app/frame/workspace.h"
#include "app/jobs/jobscript.h"
#include "platform/registry.h"
#include "tests/support/testenv.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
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

// With ms 250 and stepMs 100, done is asked at 0, 100 and 200 ms, and once more after the last
// sleep; with ms 0 it is asked once.
bool PollFor(const std::function<bool()>& done, int ms, int stepMs) {
    for (int waited = 0; waited < ms; waited += stepMs) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return done();
}

std::vector<ProcessInfo> ProcessesBesideCli(const std::string& workspace) {
    std::vector<ProcessInfo> found;
    for (const ProcessInfo& p : ProcessSnapshot())
        if (IsWorkspaceProcess(p, workspace) && p.name.find("movarin-cli") == std::string::npos)
            found.push_back(p);
    return found;
}

std::vector<std::string> PartialsIn(const std::string& folder) {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (IsPartialName(entry.path().string()))
            found.push_back(entry.path().string());
    return found;
}
