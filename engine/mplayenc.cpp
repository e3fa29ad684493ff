// The engine front, carried once and unpacked as "mencoder" and "mplayer".
// Started under a name containing "mplayer" it is the player, otherwise the
// encoder; either way it runs Debian's engine programs with the options
// rendered for this build (options.h).
//
// As the encoder it also keeps the progress channel: the four engine values
// in the root of the user's registry, computed from the engine's status
// line (frames) and from the engine's read offset in its input file, which
// /proc/<pid>/fdinfo shows. Status lines never reach standard output (the
// job script appends that output to the log); every other line does.
//
// The engine programs are looked for in EngineDirectory() (platform/system).

#include "options.h"

#include "common/fileio.h"
#include "common/throttle.h"
#include "common/words.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The engine program, or nothing after a one-line message naming the
// Debian package to install.
std::optional<std::string> EngineProgram(const std::string& name) {
    const std::string path = EngineDirectory() + "/" + name;
    if (::access(path.c_str(), X_OK) != 0) {
        std::fprintf(stderr,
                     "%s: the engine program %s is missing; install the Debian package %s\n",
                     name.c_str(), path.c_str(), name.c_str());
        return std::nullopt;
    }
    return path;
}

volatile sig_atomic_t childPid = 0;

// A stop reaches the engine through its front. Before the engine runs the
// front just ends; an engine started in that moment follows it (see the
// parent-death signal below).
void ForwardSignal(int sig) {
    if (childPid > 0)
        ::kill(childPid, sig);
    else
        ::_exit(128 + sig);
}

// ---------------------------------------------------------------- progress

// What the encoder reads and writes, from its command line: the input is
// the first argument unless that is an option; "-" (standard input) means a
// pipe; the output follows "-o".
struct Files {
    bool inputIsPipe = false;
    std::string input;
    std::string output;
};

Files FilesOf(const std::vector<std::string>& args) {
    Files files;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "-")
            files.inputIsPipe = true;
        else if (args[i] == "-o" && i + 1 < args.size())
            files.output = args[++i];
    }
    if (!files.inputIsPipe && !args.empty() && !args[0].empty() && args[0][0] != '-')
        files.input = args[0];
    return files;
}

class ProgressChannel {
public:
    explicit ProgressChannel(const Files& files) : files_(files) {
        // Progress is shown, not kept: a value the store refuses is only
        // missing from the window until the next one.
        static_cast<void>(registry_.setDwords(
            RegRoot::HKCU, key_,
            {{"MencoderPos", 0}, {"MencoderTrem", 0}, {"MencoderSize", 0}, {"MencoderSpeed", 0}}));
        struct stat st {};
        if (!files.input.empty() && ::stat(files.input.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
            inputDevice_ = st.st_dev;
            inputInode_ = st.st_ino;
            inputSize_ = st.st_size;
        }
    }

    void setEngine(pid_t pid) {
        pid_ = pid;
        start_ = std::chrono::steady_clock::now();
    }

    // One status line of the engine: "Pos:  1.2s  30f ( 5%) 45.00fps ...".
    // Only its frame count and percent are kept; step() writes.
    void statusLine(const std::string& line) {
        double seconds = 0;
        long frames = 0;
        if (std::sscanf(line.c_str(), " Pos:%lfs%ldf", &seconds, &frames) != 2)
            return;
        frames_ = frames;
        framesAt_ = std::chrono::steady_clock::now();
        const std::size_t at = line.find("f (");
        int percent = 0;
        if (at != std::string::npos && std::sscanf(line.c_str() + at + 3, "%d%%", &percent) == 1)
            percent_ = std::min(percent, 100);
        seen_ = true;
    }

    // Writes the values when the throttle's step has come.
    void step() {
        if (throttle_.due())
            write();
    }

    // The last values, once the engine's output has ended.
    void flush() {
        if (seen_)
            write();
    }

private:
    void write() {
        throttle_.written();
        const auto now = std::chrono::steady_clock::now();
        const double t = std::chrono::duration<double>(now - start_).count();
        const double framesTime = std::chrono::duration<double>(framesAt_ - start_).count();

        // The fraction comes from the byte position in the input. A pipe, or
        // a file of 1000 bytes or less, gives none.
        // Once the engine has ended its offset is gone; the whole percent of
        // its last status line, which the engine takes from the same byte
        // position, stands in for it then.
        double p = 0;
        if (inputSize_ > 1000) {
            const std::optional<std::int64_t> offset = InputOffset();
            if (offset) {
                lastFraction_ =
                    std::min(1.0, static_cast<double>(*offset) / static_cast<double>(inputSize_));
            } else if (seen_) {
                lastFraction_ = std::max(lastFraction_, percent_ / 100.0);
            }
            p = lastFraction_;
        }
        const auto pos = static_cast<std::int32_t>(p * 10000);
        if (pos == lastPos_ && pos != 0)
            return;
        lastPos_ = pos;

        const auto speed = static_cast<std::int32_t>(
            framesTime > 1 ? static_cast<double>(frames_) / framesTime : 0);
        const auto trem = static_cast<std::int32_t>(p > 0.001 ? (t / p - t) / 60 : 0);
        std::int32_t size = 0;
        if (p > 0.001) {
            struct stat st {};
            if (!files_.output.empty() && ::stat(files_.output.c_str(), &st) == 0)
                size = static_cast<std::int32_t>(static_cast<double>(st.st_size) / p / 1024 / 1024);
        }
        std::vector<std::pair<std::string, std::int32_t>> values = {
            {"MencoderTrem", trem}, {"MencoderSize", size}, {"MencoderSpeed", speed}};
        if (pos != 0)
            values.insert(values.begin(), {"MencoderPos", pos});
        // As above: shown, not kept.
        static_cast<void>(registry_.setDwords(RegRoot::HKCU, key_, values));
    }

    // The engine's read offset in its input: the "pos:" of the descriptor
    // that holds the input file open.
    std::optional<std::int64_t> InputOffset() {
        if (pid_ <= 0 || inputInode_ == 0)
            return std::nullopt;
        const std::string base = "/proc/" + std::to_string(pid_);
        if (inputFd_ >= 0) {
            if (std::optional<std::int64_t> off = OffsetOf(base, inputFd_))
                return off;
            inputFd_ = -1;
        }
        DIR* dir = ::opendir((base + "/fd").c_str());
        if (!dir)
            return std::nullopt;
        std::optional<std::int64_t> result;
        while (const dirent* entry = ::readdir(dir)) {
            const int fd = std::atoi(entry->d_name);
            if (entry->d_name[0] == '.')
                continue;
            if (std::optional<std::int64_t> off = OffsetOf(base, fd)) {
                inputFd_ = fd;
                result = off;
                break;
            }
        }
        ::closedir(dir);
        return result;
    }

    // The offset of fd when it is the input file, else nothing.
    std::optional<std::int64_t> OffsetOf(const std::string& base, int fd) {
        struct stat st {};
        const std::string link = base + "/fd/" + std::to_string(fd);
        if (::stat(link.c_str(), &st) != 0 || st.st_dev != inputDevice_ || st.st_ino != inputInode_)
            return std::nullopt;
        // The fdinfo entry of the input stays open between lines: only its
        // first line ("pos:") is read again.
        if (fd != infoFdOf_) {
            if (infoFd_ >= 0)
                ::close(infoFd_);
            infoFd_ =
                ::open((base + "/fdinfo/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
            infoFdOf_ = infoFd_ >= 0 ? fd : -1;
        }
        if (infoFd_ < 0)
            return std::nullopt;
        char info[64];
        const ssize_t got = ::pread(infoFd_, info, sizeof info - 1, 0);
        if (got <= 4)
            return std::nullopt;
        info[got] = '\0';
        if (std::strncmp(info, "pos:", 4) != 0)
            return std::nullopt;
        return std::strtoll(info + 4, nullptr, 10);
    }

    Registry registry_;
    // This job's engine values: the root when the job runs alone.
    const std::string key_ = CurrentJobChannel().engineKey;
    Files files_;
    pid_t pid_ = 0;
    dev_t inputDevice_ = 0;
    ino_t inputInode_ = 0;
    std::int64_t inputSize_ = 0;
    int inputFd_ = -1;
    int infoFd_ = -1; // open /proc fdinfo entry of infoFdOf_
    int infoFdOf_ = -1;
    double lastFraction_ = 0;
    std::chrono::steady_clock::time_point start_; // when the engine started
    std::int32_t lastPos_ = 100;
    ProgressThrottle throttle_;
    bool seen_ = false; // a status line came
    long frames_ = 0;   // the newest status line's frame count
    int percent_ = 0;   // and its whole percent
    std::chrono::steady_clock::time_point framesAt_;
};

// The engine's standard output: a pipe. The engine writes one status line
// per frame; a pipe large enough for a whole progress step of them lets the
// front wake once per step instead of once per frame. The progress does not
// depend on the lines: its fraction is the engine's read offset, taken at
// every step.
constexpr int kRoomyPipeBytes = 1 << 20;

bool OpenOutputChannel(int* readEnd, int* writeEnd, bool* roomy) {
    int p[2];
    if (::pipe2(p, O_CLOEXEC) != 0)
        return false;
    *readEnd = p[0];
    *writeEnd = p[1];
    // Refused when the system caps pipes lower: the front then wakes for
    // every write, as with any pipe.
    *roomy = ::fcntl(p[0], F_SETPIPE_SZ, kRoomyPipeBytes) >= kRoomyPipeBytes;
    return true;
}

// An AVI file starts with "RIFF", four size bytes and "AVI ".
bool IsAviFile(const std::string& path) {
    // Only a plain file is looked into: reading a pipe would take its first
    // bytes away from the engine.
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    char head[12] = {};
    const bool avi = ::read(fd, head, sizeof head) == sizeof head &&
                     std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "AVI ", 4) == 0;
    ::close(fd);
    return avi;
}

// The longest wait for the engine's output: the progress values are
// written at this step when nothing comes.
constexpr int kBatchMs = 100;

bool IsStatusLine(const std::string& line) {
    const std::size_t at = line.find_first_not_of(' ');
    return at != std::string::npos && line.compare(at, 4, "Pos:") == 0 &&
           line.find("f (") != std::string::npos && line.find("fps") != std::string::npos;
}

int RunEncoder(const std::string& program, const std::vector<std::string>& given) {
    // The values are zeroed before anything is looked at, so a reader never
    // sees the previous run's figures for this one.
    const Files files = FilesOf(given);
    ProgressChannel channel(files);
    const std::vector<std::string> args = RenderEncoderOptions(given, IsAviFile(files.input));

    int readEnd = -1;
    int writeEnd = -1;
    bool roomy = false;
    if (!OpenOutputChannel(&readEnd, &writeEnd, &roomy)) {
        std::fprintf(stderr, "mencoder: %s\n", std::strerror(errno));
        return 1;
    }
    std::vector<std::string> argvText = {"mencoder"};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::fprintf(stderr, "mencoder: %s\n", std::strerror(errno));
        return 1;
    }
    if (pid == 0) {
        // The engine ends with its front: a stopped run leaves no orphan.
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
        ::dup2(writeEnd, STDOUT_FILENO);
        ::signal(SIGPIPE, SIG_DFL);
        ::execv(program.c_str(), argv.data());
        std::fprintf(stderr, "mencoder: %s: %s\n", program.c_str(), std::strerror(errno));
        ::_exit(127);
    }
    ::close(writeEnd);
    childPid = pid;
    channel.setEngine(pid);

    // Lines end with LF or CR; the engine ends its status line with CR so
    // that it overwrites itself on a console.
    // With the roomy pipe a wait ends at the next progress step or when the
    // output closes (a hang-up is reported even when no event is asked
    // for); a stream copy fills at most the pipe meanwhile, and then waits
    // for the step. Without it, a wait also ends when anything comes.
    ::fcntl(readEnd, F_SETFL, ::fcntl(readEnd, F_GETFL) | O_NONBLOCK);
    std::string pending;
    char buffer[65536];
    for (bool ended = false; !ended;) {
        for (;;) {
            const ssize_t got = ::read(readEnd, buffer, sizeof buffer);
            if (got > 0) {
                pending.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR)
                continue;
            // EAGAIN: nothing more for now; end of file: the engine is done.
            ended = !(got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK));
            break;
        }
        // Only the newest status line of a batch is handled.
        std::string newestStatus;
        std::size_t start = 0;
        for (;;) {
            const std::size_t end = pending.find_first_of("\r\n", start);
            if (end == std::string::npos)
                break;
            std::string line = pending.substr(start, end - start);
            if (IsStatusLine(line)) {
                newestStatus = std::move(line);
            } else {
                WriteFully(STDOUT_FILENO, pending.data() + start, end + 1 - start);
            }
            start = end + 1;
        }
        pending.erase(0, start);
        if (!newestStatus.empty())
            channel.statusLine(newestStatus);
        channel.step();
        if (!ended) {
            pollfd output{readEnd, static_cast<short>(roomy ? 0 : POLLIN), 0};
            ::poll(&output, 1, kBatchMs);
        }
    }
    if (!pending.empty() && !IsStatusLine(pending))
        WriteFully(STDOUT_FILENO, pending.data(), pending.size());
    channel.flush();
    ::close(readEnd);

    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    childPid = 0;
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) {
        // The engine's end is passed on as it was: whoever waits for the
        // front sees the same signal (without a core file of the front).
        const int sig = WTERMSIG(status);
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::signal(sig, SIG_DFL);
        ::raise(sig);
        return 128 + sig;
    }
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = LastComponent(argc > 0 ? argv[0] : "mencoder");
    const bool player = self.find("mplayer") != std::string::npos;
    const std::vector<std::string> args(argv + 1, argv + argc);

    if (player) {
        const std::optional<std::string> program = EngineProgram("mplayer");
        if (!program)
            return 127;
        std::vector<std::string> rendered = RenderPlayerOptions(args);
        rendered.insert(rendered.begin(), "mplayer");
        std::vector<char*> av;
        for (std::string& a : rendered)
            av.push_back(a.data());
        av.push_back(nullptr);
        // The player replaces the front: standard input and output stay the
        // engine's own for the slave protocol, and its status is the one
        // the caller sees.
        ::execv(program->c_str(), av.data());
        std::fprintf(stderr, "mplayer: %s: %s\n", program->c_str(), std::strerror(errno));
        return 127;
    }

    const std::optional<std::string> program = EngineProgram("mencoder");
    if (!program)
        return 127;
    struct sigaction forward {};
    forward.sa_handler = ForwardSignal;
    sigemptyset(&forward.sa_mask);
    for (int sig : {SIGTERM, SIGINT, SIGHUP})
        ::sigaction(sig, &forward, nullptr);
    ::signal(SIGPIPE, SIG_IGN);
    return RunEncoder(*program, args);
}
