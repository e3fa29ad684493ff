#include "scriptrun.h"

#include "app/frame/qtstrings.h"
#include "common/words.h"
#include "platform/processes.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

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
// The wait sleeps on a process descriptor, so the end is seen at once; a
// short sleep stands in where the system has none.
ScriptRun WaitWithLimit(pid_t pid, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const int pidfd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    ScriptRun result = ScriptRun::Finished;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno != EINTR))
            break;
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            KillTree(pid);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            result = ScriptRun::TimedOut;
            break;
        }
        if (pidfd >= 0) {
            pollfd ready{pidfd, POLLIN, 0};
            ::poll(&ready, 1, static_cast<int>(std::min<long long>(left, 1000)));
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    if (pidfd >= 0)
        ::close(pidfd);
    return result;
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
    const pid_t pid = SpawnProcess(dir + "mencodersh", {"/C", "temp.bat"}, options);
    if (pid < 0)
        return ScriptRun::NotStarted;
    return WaitWithLimit(pid, timeoutMs);
}

ScriptRun RunWorkspaceProgram(const QString& workspace, const QString& program,
                              const QStringList& args, const QString& stdoutName, int timeoutMs) {
    const std::string dir = S(workspace);
    SpawnOptions options;
    options.workingDirectory = dir;
    options.stdoutFile = dir + S(stdoutName);
    const pid_t pid = SpawnProcess(dir + S(program), ToStdLines(args), options);
    if (pid < 0)
        return ScriptRun::NotStarted;
    return WaitWithLimit(pid, timeoutMs);
}
