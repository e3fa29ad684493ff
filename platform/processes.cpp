/*
 * Starts, waits for, inspects and signals processes on a POSIX system that has /proc. SpawnProcess
 * turns SpawnOptions into posix_spawn file actions and hands the full argument vector to
 * SpawnArguments. RunAndWait pairs that with WaitProcess, and WaitProcessFor adds a deadline
 * through WaitProcessUntil, which sleeps on a descriptor from OpenProcessHandle when one can be
 * opened. StartDetached forks twice and relays the grandchild's pid, or its exec error, back
 * through a pipe. ProcessSnapshot reads /proc into ProcessInfo records, which IsWorkspaceProcess,
 * ProcessesHoldingFile and KillProcess filter by owner, working folder, open descriptors and name.
 */
#include "processes.h"

#include "common/fileio.h"
#include "common/spawn.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Builds the null-terminated argv that execv wants, with program first. The pointers point into
// program and args, so the vector is valid only while they live. It is built before fork, so the
// children only use the prepared array.
std::vector<char*> ArgVector(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// Drops trailing slashes but keeps a lone "/": "/w//" becomes "/w", and "/" stays "/".
std::string StripSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

Result<pid_t> SpawnProcess(const std::string& program, const std::vector<std::string>& args,
                           const SpawnOptions& options) {
    // posix_spawn rather than fork: no copy of a large caller's page tables,
    // and a failure to change folder, open a redirection or run the program
    // comes back as its return value. The steps run in order, so relative
    // redirections are opened in the new folder.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());
    // O_NOFOLLOW makes the open fail when the last component is a symbolic link, and the spawn
    // then fails instead of writing through the link. A created file gets mode 0644, less the
    // umask.
    const int outFlags =
        O_WRONLY | O_CREAT | O_NOFOLLOW | (options.appendOutput ? O_APPEND : O_TRUNC);
    if (!options.stdinFile.empty())
        posix_spawn_file_actions_addopen(&actions, 0, options.stdinFile.c_str(), O_RDONLY, 0);
    if (!options.stdoutFile.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.stdoutFile.c_str(), outFlags, 0644);
    if (!options.stderrFile.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.stderrFile.c_str(), outFlags, 0644);
    // The dup2 step runs after the opens. With stdoutFile and stderrToStdout both set, fd 2
    // therefore joins the redirected file, as "> file 2>&1" would.
    if (options.stderrToStdout)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);

    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    // The program is also argv[0]. The file actions are destroyed whether or not the spawn
    // succeeded.
    const Result<pid_t> pid = SpawnArguments(argv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (!pid)
        return Fail(program + ": " + pid.error());
    return *pid;
}

// Retries waitpid when a signal interrupts it. For example, exit(3) gives 3 and a kill by SIGTERM
// (15) gives 143.
int WaitProcess(pid_t pid) {
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r < 0)
        return -1;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

// Each round asks waitpid with WNOHANG, which returns 0 while the process still runs, and then
// sleeps. A pid that is not a child of this process makes waitpid fail with ECHILD, which gives -1
// rather than a timeout.
std::optional<int> WaitProcessUntil(pid_t pid, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // Sleeping on a process descriptor sees the end at once; a short sleep
    // stands in where the system has none.
    const int handle = OpenProcessHandle(pid);
    std::optional<int> result;
    for (;;) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (r < 0 && errno != EINTR) {
            result = -1;
            break;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            break;
        // Sleeps at most one second per round, so the deadline is checked again. With 2500 ms
        // left, the sleeps are 1000, 1000 and 500 unless the process ends first. Without a handle
        // each sleep is at most 10 ms, so an exit is noticed within about 10 ms.
        const int slice = static_cast<int>(std::min<long long>(left, 1000));
        if (handle >= 0) {
            pollfd ready{handle, POLLIN, 0};
            ::poll(&ready, 1, slice);
        } else {
            ::usleep(static_cast<useconds_t>(std::min(slice, 10)) * 1000);
        }
    }
    if (handle >= 0)
        ::close(handle);
    return result;
}

// On timeout the child gets SIGKILL and a blocking wait then reaps it, so no zombie is left. A
// child that ended just before the kill is reaped the same way, and -1 is still returned.
int WaitProcessFor(pid_t pid, int timeoutMs) {
    if (const std::optional<int> status = WaitProcessUntil(pid, timeoutMs))
        return *status;
    ::kill(pid, SIGKILL);
    WaitProcess(pid);
    return -1;
}

Result<int> RunAndWait(const std::string& program, const std::vector<std::string>& args,
                       const SpawnOptions& options) {
    const Result<pid_t> pid = SpawnProcess(program, args, options);
    if (!pid)
        return Fail(pid.error());
    const int status = WaitProcess(*pid);
    // -1 is the only negative value WaitProcess gives. Exit codes and 128+signal are never below
    // 0.
    if (status < 0)
        return Fail(program + ": cannot be waited for");
    return status;
}

Result<pid_t> StartDetached(const std::string& program, const std::vector<std::string>& args,
                            const std::string& workingDirectory, int keepFd) {
    // Double fork: the middle child exits at once, the grandchild is adopted
    // by init and runs in its own session.
    int pidPipe[2];
    // The pipe carries one pid_t from the middle child back to the caller. O_CLOEXEC keeps it out
    // of the program that is finally run.
    if (::pipe2(pidPipe, O_CLOEXEC) != 0)
        return Fail(std::strerror(errno));
    std::vector<char*> argv = ArgVector(program, args);
    const pid_t middle = ::fork();
    if (middle < 0) {
        const std::string why = std::strerror(errno);
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return Fail(why);
    }
    // setsid gives the middle child a new session, so the grandchild is detached from the caller's
    // terminal and process group. The middle child exits right away, and the grandchild is
    // reparented.
    if (middle == 0) {
        ::setsid();
        // A successful exec closes the write end through O_CLOEXEC, so the middle child's read
        // returns 0. A whole int arrives only when exec failed.
        int execPipe[2];
        if (::pipe2(execPipe, O_CLOEXEC) != 0)
            ::_exit(1);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(execPipe[0]);
            if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0)
                ::_exit(127);
            // Only stdin is replaced by /dev/null. Stdout and stderr stay as inherited.
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, 0);
                if (devnull > 2)
                    ::close(devnull);
            }
            ::signal(SIGPIPE, SIG_DFL);
            // Clearing FD_CLOEXEC lets keepFd survive the exec.
            if (keepFd >= 0)
                ::fcntl(keepFd, F_SETFD, 0);
            if (program.find('/') != std::string::npos)
                ::execv(program.c_str(), argv.data());
            else
                ::execvp(program.c_str(), argv.data());
            const int err = errno;
            ::write(execPipe[1], &err, sizeof err);
            ::_exit(127);
        }
        ::close(execPipe[1]);
        int err = 0;
        pid_t reported = child;
        // A failure is sent as a negative value: errno e becomes -e-1. For example, ENOENT (2)
        // becomes -3. Every failure is therefore at most -2, and -1 stays free to mean that
        // nothing was reported.
        if (child < 0 || ::read(execPipe[0], &err, sizeof err) == sizeof err)
            reported = -(child < 0 ? errno : err) - 1;
        ::write(pidPipe[1], &reported, sizeof reported);
        ::_exit(0);
    }
    ::close(pidPipe[1]);
    pid_t reported = -1;
    ssize_t n;
    do {
        n = ::read(pidPipe[0], &reported, sizeof reported);
    } while (n < 0 && errno == EINTR);
    ::close(pidPipe[0]);
    ::waitpid(middle, nullptr, 0);
    // A short read, from a middle child that died early, or any value at or below 0 is a failure.
    // Values below -1 are turned back into their errno for the message.
    if (n != sizeof reported || reported <= 0)
        return Fail(program + ": " +
                    (reported < -1 ? std::strerror(-reported - 1) : "cannot start"));
    return reported;
}

// Lists every numeric entry of /proc. A process that ends during the scan is skipped when its
// folder can no longer be stat'ed. When a later read fails, the matching fields keep their
// defaults.
std::vector<ProcessInfo> ProcessSnapshot() {
    std::vector<ProcessInfo> list;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return list;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        // Names such as "self" leave end on a non-digit and are skipped.
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        ProcessInfo info;
        info.pid = static_cast<pid_t>(pid);
        struct stat st;
        if (::stat(base.c_str(), &st) != 0)
            continue;
        // The owner of the /proc/<pid> folder is taken as the process's user.
        info.uid = st.st_uid;
        // The executable's name: the link target's last component, or comm
        // (truncated to 15 characters) when the link cannot be read.
        info.name = ProcessName(info.pid);
        const std::optional<std::string> comm =
            info.name.empty() ? ReadWholeFile(base + "/comm") : std::nullopt;
        if (comm) {
            info.name = *comm;
            while (!info.name.empty() && info.name.back() == '\n')
                info.name.pop_back();
        }
        if (auto stat = ReadWholeFile(base + "/stat")) {
            // The command name in stat is in parentheses and may itself contain ")", so the last
            // ")" is used. After it come a space, the state letter and another space, so +4
            // reaches the parent pid.
            const std::size_t close = stat->rfind(')');
            if (close != std::string::npos && close + 4 < stat->size())
                info.parent =
                    static_cast<pid_t>(std::strtol(stat->c_str() + close + 4, nullptr, 10));
        }
        char target[PATH_MAX];
        // readlink does not add a terminating NUL, so the returned length builds the string.
        const ssize_t cwdLen = ::readlink((base + "/cwd").c_str(), target, sizeof target - 1);
        if (cwdLen > 0)
            info.workingDir.assign(target, static_cast<std::size_t>(cwdLen));
        list.push_back(std::move(info));
    }
    ::closedir(proc);
    return list;
}

// Processes of other users and this process itself never match. Neither does a process whose
// working folder could not be read.
bool IsWorkspaceProcess(const ProcessInfo& info, const std::string& workspace) {
    if (info.uid != ::getuid() || info.pid == ::getpid() || info.workingDir.empty())
        return false;
    const std::string dir = StripSlash(info.workingDir);
    const std::string root = StripSlash(workspace);
    if (dir == root)
        return true;
    // A job running beside others works in "jobs/<name>" of the workspace.
    const std::string jobs = root + "/jobs/";
    // With workspace "/w/" the prefix is "/w/jobs/". "/w/jobs/7" matches, while "/w/jobs/7/out"
    // and "/w/jobs" do not.
    return dir.size() > jobs.size() && dir.compare(0, jobs.size(), jobs) == 0 &&
           dir.find('/', jobs.size()) == std::string::npos;
}

// The file is identified by device and inode, so any path to the same file counts. Each descriptor
// link under /proc/<pid>/fd is stat'ed. A process whose fd folder cannot be opened is skipped.
std::vector<ProcessInfo> ProcessesHoldingFile(const std::string& path) {
    std::vector<ProcessInfo> holders;
    struct stat file {};
    if (::stat(path.c_str(), &file) != 0)
        return holders;
    for (const ProcessInfo& info : ProcessSnapshot()) {
        if (info.pid == ::getpid() || info.uid != ::getuid())
            continue;
        const std::string fds = "/proc/" + std::to_string(info.pid) + "/fd";
        DIR* dir = ::opendir(fds.c_str());
        if (!dir)
            continue;
        bool holds = false;
        while (const dirent* entry = ::readdir(dir)) {
            struct stat st {};
            // The leading-dot test skips "." and "..". Every other entry is a descriptor number.
            if (entry->d_name[0] != '.' && ::stat((fds + "/" + entry->d_name).c_str(), &st) == 0 &&
                st.st_dev == file.st_dev && st.st_ino == file.st_ino) {
                holds = true;
                break;
            }
        }
        ::closedir(dir);
        if (holds)
            holders.push_back(info);
    }
    return holders;
}

bool KillProcess(const std::string& text, const std::string& workspace, int signal) {
    bool any = false;
    for (const ProcessInfo& info : ProcessSnapshot()) {
        // An empty text matches nothing, so an empty text never signals every workspace process.
        if (text.empty() || info.name.find(text) == std::string::npos)
            continue;
        if (!IsWorkspaceProcess(info, workspace))
            continue;
        // A single successful kill makes the result true. Failures for other processes are
        // ignored.
        if (::kill(info.pid, signal) == 0)
            any = true;
    }
    return any;
}

int OpenProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
    // The descriptor becomes readable when the process exits. FD_CLOEXEC keeps it out of programs
    // spawned later. A kernel without the call returns -1.
    const long fd = ::syscall(SYS_pidfd_open, pid, 0);
    if (fd >= 0)
        ::fcntl(static_cast<int>(fd), F_SETFD, FD_CLOEXEC);
    return static_cast<int>(fd);
#else
    (void)pid;
    return -1;
#endif
}

bool ProcessAlive(pid_t pid) {
    // Signal 0 only checks that the process exists. EPERM means it exists but belongs to another
    // user.
    return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM);
}

std::string ProcessName(pid_t pid) {
    char target[PATH_MAX];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t len = ::readlink(link.c_str(), target, sizeof target - 1);
    if (len <= 0)
        return {};
    std::string exe(target, static_cast<std::size_t>(len));
    const std::string deleted = " (deleted)";
    // The kernel appends " (deleted)" to the link target once the executable file has been
    // removed. The suffix is cut so the bare file name remains.
    if (exe.size() > deleted.size() &&
        exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.erase(exe.size() - deleted.size());
    // When there is no "/", rfind gives npos, and npos+1 wraps to 0, so the whole string is kept.
    return exe.substr(exe.rfind('/') + 1);
}

int NiceFor(PriorityClass priority) {
    switch (priority) {
    case PriorityClass::Idle:
        return 19;
    case PriorityClass::Normal:
        return 0;
    case PriorityClass::High:
        break;
    }
    // RLIMIT_NICE allows lowering down to 20 - limit; the privileged may
    // go anywhere.
    int lowest = 0;
    // Worked values: root gets -10. An RLIMIT_NICE of 25 gives 20-25 = -5. A limit of 0 gives 20,
    // which the clamp turns into 0. An unlimited or unreadable limit gives -10.
    rlimit limit{};
    if (::geteuid() == 0)
        lowest = -10;
    else if (::getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        lowest = 20 - static_cast<int>(limit.rlim_cur);
    else
        lowest = -10;
    return std::clamp(lowest, -10, 0);
}

bool SetProcessPriority(pid_t pid, PriorityClass priority) {
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(pid), NiceFor(priority)) == 0;
}

std::string ProgramPath() {
    char target[PATH_MAX];
    const ssize_t len = ::readlink("/proc/self/exe", target, sizeof target - 1);
    // The link target is not NUL-terminated, so the length builds the string. An unreadable link
    // gives "".
    return len > 0 ? std::string(target, static_cast<std::size_t>(len)) : std::string();
}

std::string ProgramDirectory() {
    const std::string path = ProgramPath();
    const std::size_t slash = path.rfind('/');
    // "/usr/bin/app" gives "/usr/bin/". An empty path, or one without a slash, gives "./".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}
