#include "scriptrun.h"

#include "app/frame/qtstrings.h"
#include "common/words.h"
#include "platform/processes.h"

#include <csignal>

namespace {

// Every process below pid, deepest first.
void CollectDescendants(pid_t pid, const std::vector<ProcessInfo>& all, std::vector<pid_t>& out) {
    for (const ProcessInfo& p : all) {
        if (p.parent == pid) {
            CollectDescendants(p.pid, all, out);
            out.push_back(p.pid);
        }
    }
}

void KillTree(pid_t pid) {
    // Stop the root first so it starts nothing new, then its descendants.
    ::kill(pid, SIGSTOP);
    std::vector<pid_t> tree;
    CollectDescendants(pid, ProcessSnapshot(), tree);
    for (pid_t child : tree)
        ::kill(child, SIGKILL);
    ::kill(pid, SIGKILL);
}

// Waits for the child at most timeoutMs; kills its whole tree past that.
ScriptRun WaitWithLimit(pid_t pid, int timeoutMs) {
    if (WaitProcessUntil(pid, timeoutMs))
        return ScriptRun::Finished;
    KillTree(pid);
    WaitProcess(pid);
    return ScriptRun::TimedOut;
}

} // namespace

bool NeedsDirectRun(const QString& argument) {
    return argument.contains(QLatin1Char('\n')) || argument.contains(QLatin1Char('\r'));
}

ScriptRun RunWorkspaceScript(const QString& workspace, const QStringList& lines, int timeoutMs) {
    const std::string dir = S(workspace);
    if (!SaveToOEMFile(ToStdLines(lines), dir + "temp.bat"))
        return ScriptRun::NotStarted;
    SpawnOptions options;
    options.workingDirectory = dir;
    // NotStarted is all the callers say, in their own words.
    const Result<pid_t> pid = SpawnProcess(dir + "mencodersh", {"/C", "temp.bat"}, options);
    if (!pid)
        return ScriptRun::NotStarted;
    return WaitWithLimit(*pid, timeoutMs);
}

ScriptRun RunWorkspaceProgram(const QString& workspace, const QString& program,
                              const QStringList& args, const QString& stdoutName, int timeoutMs) {
    const std::string dir = S(workspace);
    SpawnOptions options;
    options.workingDirectory = dir;
    options.stdoutFile = dir + S(stdoutName);
    const Result<pid_t> pid = SpawnProcess(dir + S(program), ToStdLines(args), options);
    if (!pid)
        return ScriptRun::NotStarted;
    return WaitWithLimit(*pid, timeoutMs);
}
