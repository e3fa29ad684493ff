#include "processes.h"

#include "common/fileio.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

std::vector<char*> ArgVector(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

std::string StripSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

} // namespace

pid_t SpawnProcess(const std::string& program, const std::vector<std::string>& args,
                   const SpawnOptions& options, std::string* errorText) {
    // fork/exec rather than posix_spawn: the child must change folder first.
    int errPipe[2];
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        if (errorText)
            *errorText = std::strerror(errno);
        return -1;
    }
    std::vector<char*> argv = ArgVector(program, args);
    const pid_t pid = ::fork();
    if (pid < 0) {
        if (errorText)
            *errorText = std::strerror(errno);
        ::close(errPipe[0]);
        ::close(errPipe[1]);
        return -1;
    }
    if (pid == 0) {
        auto fail = [&](int err) {
            ::write(errPipe[1], &err, sizeof err);
            ::_exit(127);
        };
        if (!options.workingDirectory.empty() && ::chdir(options.workingDirectory.c_str()) != 0)
            fail(errno);
        auto redirect = [&](const std::string& file, int target, int flags) {
            if (file.empty())
                return;
            const int fd = ::open(file.c_str(), flags | O_CLOEXEC, 0644);
            if (fd < 0 || ::dup2(fd, target) < 0)
                fail(errno);
            ::close(fd);
        };
        const int outFlags =
            O_WRONLY | O_CREAT | O_NOFOLLOW | (options.appendOutput ? O_APPEND : O_TRUNC);
        redirect(options.stdinFile, 0, O_RDONLY);
        redirect(options.stdoutFile, 1, outFlags);
        redirect(options.stderrFile, 2, outFlags);
        if (options.stderrToStdout)
            ::dup2(1, 2);
        ::signal(SIGPIPE, SIG_DFL);
        if (program.find('/') != std::string::npos)
            ::execv(program.c_str(), argv.data());
        else
            ::execvp(program.c_str(), argv.data());
        fail(errno);
    }
    ::close(errPipe[1]);
    int childErr = 0;
    ssize_t n;
    do {
        n = ::read(errPipe[0], &childErr, sizeof childErr);
    } while (n < 0 && errno == EINTR);
    ::close(errPipe[0]);
    if (n == sizeof childErr) {
        ::waitpid(pid, nullptr, 0);
        if (errorText)
            *errorText = program + ": " + std::strerror(childErr);
        return -1;
    }
    return pid;
}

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

int WaitProcessFor(pid_t pid, int timeoutMs) {
    for (int waited = 0;; waited += 10) {
        int status = 0;
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        if (r < 0 && errno != EINTR)
            return -1;
        if (waited >= timeoutMs) {
            ::kill(pid, SIGKILL);
            WaitProcess(pid);
            return -1;
        }
        ::usleep(10000);
    }
}

int RunAndWait(const std::string& program, const std::vector<std::string>& args,
               const SpawnOptions& options, std::string* errorText) {
    const pid_t pid = SpawnProcess(program, args, options, errorText);
    return pid < 0 ? -1 : WaitProcess(pid);
}

pid_t StartDetached(const std::string& program, const std::vector<std::string>& args,
                    const std::string& workingDirectory, std::string* errorText, int keepFd) {
    // Double fork: the middle child exits at once, the grandchild is adopted
    // by init and runs in its own session.
    int pidPipe[2];
    if (::pipe2(pidPipe, O_CLOEXEC) != 0) {
        if (errorText)
            *errorText = std::strerror(errno);
        return -1;
    }
    std::vector<char*> argv = ArgVector(program, args);
    const pid_t middle = ::fork();
    if (middle < 0) {
        if (errorText)
            *errorText = std::strerror(errno);
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return -1;
    }
    if (middle == 0) {
        ::setsid();
        int execPipe[2];
        if (::pipe2(execPipe, O_CLOEXEC) != 0)
            ::_exit(1);
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(execPipe[0]);
            if (!workingDirectory.empty() && ::chdir(workingDirectory.c_str()) != 0)
                ::_exit(127);
            const int devnull = ::open("/dev/null", O_RDWR);
            if (devnull >= 0) {
                ::dup2(devnull, 0);
                if (devnull > 2)
                    ::close(devnull);
            }
            ::signal(SIGPIPE, SIG_DFL);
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
    if (n != sizeof reported || reported <= 0) {
        if (errorText)
            *errorText =
                program + ": " + (reported < -1 ? std::strerror(-reported - 1) : "cannot start");
        return -1;
    }
    return reported;
}

std::vector<ProcessInfo> ProcessSnapshot() {
    std::vector<ProcessInfo> list;
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return list;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || pid <= 0)
            continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        ProcessInfo info;
        info.pid = static_cast<pid_t>(pid);
        struct stat st;
        if (::stat(base.c_str(), &st) != 0)
            continue;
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
            const std::size_t close = stat->rfind(')');
            if (close != std::string::npos && close + 4 < stat->size())
                info.parent =
                    static_cast<pid_t>(std::strtol(stat->c_str() + close + 4, nullptr, 10));
        }
        char target[PATH_MAX];
        const ssize_t cwdLen = ::readlink((base + "/cwd").c_str(), target, sizeof target - 1);
        if (cwdLen > 0)
            info.workingDir.assign(target, static_cast<std::size_t>(cwdLen));
        list.push_back(std::move(info));
    }
    ::closedir(proc);
    return list;
}

bool IsWorkspaceProcess(const ProcessInfo& info, const std::string& workspace) {
    return info.uid == ::getuid() && info.pid != ::getpid() && !info.workingDir.empty() &&
           StripSlash(info.workingDir) == StripSlash(workspace);
}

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
        if (text.empty() || info.name.find(text) == std::string::npos)
            continue;
        if (!IsWorkspaceProcess(info, workspace))
            continue;
        if (::kill(info.pid, signal) == 0)
            any = true;
    }
    return any;
}

int OpenProcessHandle(pid_t pid) {
#ifdef SYS_pidfd_open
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
    if (exe.size() > deleted.size() &&
        exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
        exe.erase(exe.size() - deleted.size());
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
    return len > 0 ? std::string(target, static_cast<std::size_t>(len)) : std::string();
}

std::string ProgramDirectory() {
    const std::string path = ProgramPath();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}
