/*
 * Support for tests that run jobs inside the test process: a QCoreApplication made on demand, the
 * console tools copied into a workspace, and waiting that keeps Qt events flowing while the test
 * waits.
 */
#include "eventloop.h"

#include "common/fileio.h"
#include "tests/support/testenv.h"

#include <QCoreApplication>
#include <QThread>

#include <filesystem>

void EnsureCoreApplication() {
    if (QCoreApplication::instance())
        return;
    // argc and argv are static because QCoreApplication keeps references to them; the application
    // is never deleted and lives until the program exits.
    static int argc = 1;
    static char name[] = "test";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

// The carried tools, as start-up unpacks them into the workspace.
bool InstallTools(const std::string& workspace) {
    // Pairs of built name and installed name; mplayenc is installed twice, as mencoder and as
    // mplayer. workspace must end in a slash, since names are appended directly.
    const std::pair<const char*, const char*> tools[] = {{"Stagor", "Stagor"},
                                                         {"cat", "cat"},
                                                         {"mencodersh", "mencodersh"},
                                                         {"mplayenc", "mencoder"},
                                                         {"mplayenc", "mplayer"}};
    for (const auto& [from, to] : tools) {
        const std::string source = ToolsDir() + from;
        if (!FileExists(source))
            return false;
        std::filesystem::copy_file(source, workspace + to,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    return true;
}

std::vector<ProcessInfo> WorkspaceProcesses(const std::string& workspace) {
    std::vector<ProcessInfo> found;
    for (const ProcessInfo& p : ProcessSnapshot())
        if (IsWorkspaceProcess(p, workspace))
            found.push_back(p);
    return found;
}

bool WaitFor(const std::function<bool()>& pred, int milliseconds) {
    // One round can take up to about 40 ms (20 of events, 20 of sleep) while waited grows by only
    // 20, so the wait can run longer than milliseconds; pred is asked once more at the end.
    for (int waited = 0; waited < milliseconds; waited += 20) {
        if (pred())
            return true;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(20);
    }
    return pred();
}
