/*
 * Takes an exclusive, non-blocking flock on a lock file in the workspace and writes into that same
 * file, as key=value lines, the holding program, its pid and the jobs it started; holder() reads
 * those lines back so a refused process can say who holds the workspace. A file-static pointer
 * names the WorkspaceLock this process holds: a successful tryLock sets it and the destructor
 * clears it. CloseOnSignals makes SIGTERM, SIGINT and SIGHUP only write a byte to a file-static
 * socket pair, which a Qt notifier reads on the event loop before it calls the handler there.
 */
#include "instance.h"

#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

WorkspaceLock* current = nullptr;
const char* const kLockFile = "movarin.lock";

// Prefix match on "key=", so key "pid" does not match a line "pidx=…"; the first matching line
// wins and a missing key gives "".
std::string Field(const std::string& text, const std::string& key) {
    for (const std::string& line : SplitLines(text))
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    return {};
}

// A name may hold any byte: a line break must not end its line.
std::string EscapeLine(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}

// Reverses EscapeLine: "a\\nb" becomes "a", a line break, "b"; an escaped character other than n
// or r is kept as itself, and a lone backslash at the very end is kept.
std::string UnescapeLine(const std::string& text) {
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] != '\\' || k + 1 == text.size()) {
            out += text[k];
            continue;
        }
        const char next = text[++k];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

} // namespace

WorkspaceLock::WorkspaceLock(std::string workspace)
    : workspace_(std::move(workspace)), path_(workspace_ + kLockFile) {}

WorkspaceLock::~WorkspaceLock() {
    if (fd_ >= 0)
        ::close(fd_);
    if (current == this)
        current = nullptr;
}

WorkspaceLock* WorkspaceLock::Current() {
    return current;
}

WorkspaceLock::State WorkspaceLock::tryLock(const std::string& program) {
    if (fd_ >= 0)
        return State::Taken;
    // O_NOFOLLOW refuses a symbolic link at the lock path, and O_CLOEXEC keeps the descriptor from
    // leaking into other programs; a job gets it only through descriptor().
    const int fd = ::open(path_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return State::Unusable;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        const Holder h = holder();
        // Example: the file names a program that is no longer running and a job writing "out.avi",
        // so the result is HeldByJob; a dead program with no job listed still gives HeldByProgram.
        return h.programAlive || h.jobOutput.empty() ? State::HeldByProgram : State::HeldByJob;
    }
    fd_ = fd;
    program_ = program;
    // Jobs left from an earlier holding would otherwise be written as this holder's.
    jobs_.clear();
    writeHolder();
    current = this;
    return State::Taken;
}

void WorkspaceLock::writeHolder() {
    if (fd_ < 0)
        return;
    // Rewritten in place: the lock belongs to this file, not to its name.
    std::string text = "program=" + program_ + "\npid=" + std::to_string(::getpid()) + "\n";
    // One block per job, each opened by its "job=" line.
    for (const HeldJob& job : jobs_) {
        // Only the output is escaped; launcher and start are numbers, and a job that runs alone
        // writes no channel line.
        text += "job=" + EscapeLine(job.output) + "\nlauncher=" + std::to_string(job.launcher) +
                "\nstart=" + std::to_string(static_cast<long long>(job.start)) + "\n";
        if (!job.name.empty())
            text += "channel=" + job.name + "\n";
    }
    // Written over, then cut to length: emptying it first would make the
    // file system flush it when it is closed.
    if (::pwrite(fd_, text.data(), text.size(), 0) == static_cast<ssize_t>(text.size()))
        [[maybe_unused]]
        const int r = ::ftruncate(fd_, static_cast<off_t>(text.size()));
}

// Jobs with an empty output are dropped, because holder() and refusal() take an empty jobOutput
// for "no job". While the lock is not held, nothing is written.
void WorkspaceLock::describeJobs(const std::vector<HeldJob>& jobs) {
    jobs_.clear();
    for (const HeldJob& job : jobs)
        if (!job.output.empty())
            jobs_.push_back(job);
    writeHolder();
}

void WorkspaceLock::describeJob(const std::string& output, pid_t launcher, std::time_t start) {
    describeJobs({HeldJob{output, launcher, start, {}}});
}

void WorkspaceLock::clearJob() {
    describeJobs({});
}

// Reads the file without the lock. Launcher, start and channel lines belong to the latest "job="
// block; any before the first such block, or with unknown keys, are ignored. A missing file gives
// an empty Holder whose programAlive is false.
WorkspaceLock::Holder WorkspaceLock::holder() const {
    Holder h;
    const std::string text = ReadWholeFile(path_).value_or("");
    h.program = Field(text, "program");
    h.pid = static_cast<pid_t>(std::atol(Field(text, "pid").c_str()));
    for (const std::string& line : SplitLines(text)) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
        if (key == "job")
            h.jobs.push_back(HeldJob{UnescapeLine(value), 0, 0, {}});
        else if (h.jobs.empty())
            continue;
        else if (key == "launcher")
            h.jobs.back().launcher = static_cast<pid_t>(std::atol(value.c_str()));
        else if (key == "start")
            h.jobs.back().start = static_cast<std::time_t>(std::atoll(value.c_str()));
        else if (key == "channel")
            h.jobs.back().name = value;
    }
    if (!h.jobs.empty()) {
        h.jobOutput = h.jobs.front().output;
        h.launcher = h.jobs.front().launcher;
        h.jobStart = h.jobs.front().start;
    }
    // A pid may have been reused since: the program must carry the name.
    h.programAlive = h.pid > 0 && !h.program.empty() && ProcessName(h.pid) == h.program;
    return h;
}

// A live program is named first; then a listed job; otherwise the holder is unknown.
std::string WorkspaceLock::refusal() const {
    const Holder h = holder();
    if (h.programAlive)
        return h.program + " (process " + std::to_string(h.pid) + ") is using the workspace " +
               workspace_;
    if (!h.jobOutput.empty())
        return "a job started by " + (h.program.empty() ? std::string("Movarin") : h.program) +
               " is still writing " + h.jobOutput + " in the workspace " + workspace_;
    return "another program holds the workspace " + workspace_;
}

namespace {
int signalPipe[2] = {-1, -1};

// Only write() is called here, which may run inside a signal handler; errno is restored so the
// interrupted code sees its own value.
void OnSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
    errno = saved;
}
} // namespace

CloseOnSignals::CloseOnSignals(std::function<void()> handler, QObject* parent)
    : QObject(parent), handler_(std::move(handler)) {
    // When the pair cannot be made, no handler is installed and the three signals keep their
    // default actions.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    notifier_ = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &CloseOnSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // With SA_RESTART, system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

CloseOnSignals::~CloseOnSignals() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGHUP, SIG_DFL);
    // Reset to -1 so that a later OnSignal write fails instead of reaching a reused descriptor.
    if (signalPipe[0] >= 0) {
        ::close(signalPipe[0]);
        ::close(signalPipe[1]);
        signalPipe[0] = signalPipe[1] = -1;
    }
}

void CloseOnSignals::readSignal() {
    char buffer[16];
    // The socket is non-blocking, so the loop drains every queued byte and stops when it is empty;
    // several signals that arrive together lead to a single handler call.
    while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
    }
    if (handler_)
        handler_();
}
