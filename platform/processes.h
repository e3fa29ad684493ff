// Processes over POSIX: spawning with arguments (never through a shell),
// waiting, detached starts, a /proc snapshot, ending and prioritising the
// job processes that work in the workspace.
#pragma once

#include "common/result.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

// Written by the launcher into the workspace while it runs a job script:
// the interpreter's failures, then "status N", the interpreter's exit status.
inline constexpr const char* kJobStatusFile = "jobstatus.txt";

struct SpawnOptions {
    std::string workingDirectory; // empty: the current folder
    std::string stdinFile;        // empty: inherited
    std::string stdoutFile;       // empty: inherited
    std::string stderrFile;       // empty: inherited
    bool appendOutput = false;    // ">>" rather than ">"
    bool stderrToStdout = false;
};

// Starts program (a path, or a bare name looked up in PATH) with args.
// The child's pid; fails, naming the program, when it cannot start.
[[nodiscard]] Result<pid_t> SpawnProcess(const std::string& program,
                                         const std::vector<std::string>& args,
                                         const SpawnOptions& options = {});

// Waits for the child; returns its exit status, 128+signal when killed,
// -1 when it cannot be waited for.
int WaitProcess(pid_t pid);

// Waits at most timeoutMs for the child: its exit status as WaitProcess
// gives it, or nothing when the time ran out (the child still runs).
std::optional<int> WaitProcessUntil(pid_t pid, int timeoutMs);

// Waits at most timeoutMs for the child; past that it is killed and -1
// returned.
int WaitProcessFor(pid_t pid, int timeoutMs);

// Spawns and waits: the exit status as WaitProcess gives it; fails when
// the program cannot start or be waited for.
[[nodiscard]] Result<int> RunAndWait(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const SpawnOptions& options = {});

// Starts a process in its own session, reaped by the system, so that the
// caller never waits for it and leaves no zombie. Its pid; fails, naming
// the program, when it cannot start. keepFd, when not -1, is handed down to
// the process (and its children) open: a lock held through it stays held
// until the last of them ends.
[[nodiscard]] Result<pid_t> StartDetached(const std::string& program,
                                          const std::vector<std::string>& args,
                                          const std::string& workingDirectory, int keepFd = -1);

// A descriptor that becomes readable when the process ends (any process,
// not only a child); -1 when the process is gone or the system has none.
int OpenProcessHandle(pid_t pid);

// True while the process exists.
bool ProcessAlive(pid_t pid);

// The executable name of a running process ("" when gone or unreadable).
std::string ProcessName(pid_t pid);

struct ProcessInfo {
    pid_t pid = 0;
    pid_t parent = 0;
    uid_t uid = 0;
    std::string name;       // executable file name without folder
    std::string workingDir; // empty when it cannot be read
};

std::vector<ProcessInfo> ProcessSnapshot();

// Processes of this user (other than this one) that hold path open.
std::vector<ProcessInfo> ProcessesHoldingFile(const std::string& path);

// True when the process belongs to this user and works in the workspace
// or in one of its job folders.
bool IsWorkspaceProcess(const ProcessInfo& info, const std::string& workspace);

// Ends (SIGKILL unless another signal is given) every process of this user
// working in the workspace whose executable name contains text
// (case-sensitive). True when at least one was signalled.
bool KillProcess(const std::string& text, const std::string& workspace, int signal = 9);

enum class PriorityClass { Idle, Normal, High };
// The nice value of a class: 19, 0, and for High the lowest value this
// user's limits allow (0 for most users, never below -10).
int NiceFor(PriorityClass priority);
// Sets the class's nice value; false when the system refuses (an
// unprivileged process cannot lower a nice value again).
bool SetProcessPriority(pid_t pid, PriorityClass priority);

// The folder of the running executable, with a trailing "/".
std::string ProgramDirectory();
// The full path of the running executable.
std::string ProgramPath();
