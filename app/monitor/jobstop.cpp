/*
 * Finds the processes of a run in process snapshots, matching each name case-insensitively
 * together with its workspace, and ends them. RequestStop only writes a flag to the settings
 * store. EndRunProcesses escalates from the engine to every program of the run and checks a fresh
 * snapshot before each pass.
 */
#include "jobstop.h"

#include "common/words.h"
#include "platform/processes.h"
#include "platform/registry.h"

#include <chrono>
#include <csignal>
#include <thread>

namespace {

// Both sides are lowercased before matching, so "Stagor" also finds "stagor". Matching is by
// substring, so "mencoder" on its own already finds "mencodersh".
const char* const kRunPrograms[] = {"mencoder", "mplayer", "Stagor", "mencodersh"};

bool Matches(const ProcessInfo& p, const std::string& workspace, const std::string& text) {
    return LowerAscii(p.name).find(LowerAscii(text)) != std::string::npos &&
           IsWorkspaceProcess(p, workspace);
}

bool AnyRunning(const std::string& workspace, bool engineOnly) {
    for (const ProcessInfo& p : ProcessSnapshot()) {
        if (IsJobProcess(p, workspace))
            return true;
        if (!engineOnly)
            for (const char* program : kRunPrograms)
                if (Matches(p, workspace, program))
                    return true;
    }
    return false;
}

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

} // namespace

bool IsJobProcess(const ProcessInfo& p, const std::string& workspace) {
    return Matches(p, workspace, "mencoder");
}

void RequestStop() {
    Registry reg;
    // Every caller ends the processes too: a request the store refuses only
    // loses the gentler way.
    static_cast<void>(reg.setString(RegRoot::HKCU, kSettingsKey, "Stopper", "oui"));
}

bool JobProcessRunning(const std::string& workspace) {
    return AnyRunning(workspace, true);
}

bool RunProcessRunning(const std::string& workspace) {
    return AnyRunning(workspace, false);
}

// The worst case with the default 5000 ms is 37 passes of about 40 ms, then 50 waits of 100 ms,
// then 10 passes of 50 ms, plus the time the snapshots take. A waitMs of zero or less skips the
// middle wait.
void EndRunProcesses(const std::string& workspace, int waitMs) {
    // Killed processes take a moment to leave the process table.
    for (int pass = 0; pass < 37 && JobProcessRunning(workspace); ++pass) {
        KillProcess("mencoder", workspace, SIGTERM);
        Pause(20);
        KillProcess("mencoder", workspace, SIGKILL);
        Pause(20);
    }
    for (int waited = 0; waited < waitMs && RunProcessRunning(workspace); waited += 100)
        Pause(100);
    for (int pass = 0; pass < 10 && RunProcessRunning(workspace); ++pass) {
        for (const char* program : kRunPrograms)
            KillProcess(program, workspace, SIGKILL);
        Pause(50);
    }
}
