// mencodersh: runs a job script ("mencodersh /C temp.bat", also "-c").
// Each line runs to its end before the next one starts; a failing line does
// not stop the script. A line is programs joined by "|", with ">", ">>",
// "2>" and "2>>" redirections, or "echo" and its text (see scriptline.h).
// Programs are started directly with their argument lists, never through a
// shell, so no character of a file name means anything beyond the quoting.
//
// The job's verdict is the interpreter's exit status: 0 when every program
// ended normally, else the first failure's status (its exit status, or 128
// plus the signal that ended it), described on standard error. A pipeline
// is judged by its last program; an earlier one counts when a signal other
// than SIGPIPE ended it (a joiner whose reader has finished is no failure).
//
// A script is read line by line, and CR and LF both end a line: a file name
// holding a line break cannot be written into a script at all. Such a name
// reaches no program; the line is cut there and its pieces fail as lines of
// their own (the script writer is expected to refuse such names).

#include "scriptline.h"

#include "common/fileio.h"
#include "common/spawn.h"
#include "common/words.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// The descriptors one stage of a pipeline starts with.
struct StageFds {
    int in = STDIN_FILENO;
    int out = STDOUT_FILENO;
    int err = STDERR_FILENO;
};

void Report(int fd, const std::string& message) {
    const std::string line = "mencodersh: " + message + "\n";
    WriteFully(fd, line.data(), line.size());
}

// The first program of the script that did not end normally.
int firstFailure = 0;

void NoteFailure(int line, const std::string& program, int status) {
    std::string how;
    if (WIFSIGNALED(status))
        how = " was stopped by signal " + std::to_string(WTERMSIG(status));
    else if (WIFEXITED(status))
        how = " ended with exit status " + std::to_string(WEXITSTATUS(status));
    else
        how = " could not start";
    Report(STDERR_FILENO, "line " + std::to_string(line) + ": " + LastComponent(program) + how);
    if (firstFailure == 0)
        firstFailure = WIFSIGNALED(status) ? 128 + WTERMSIG(status)
                                           : (WIFEXITED(status) ? WEXITSTATUS(status) : 127);
}

// Starts one program with the given descriptors as 0, 1 and 2. Returns its
// pid, or -1 after writing the reason to the stage's error output.
pid_t StartProgram(const std::vector<std::string>& args, const StageFds& fds) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (fds.in != STDIN_FILENO)
        posix_spawn_file_actions_adddup2(&actions, fds.in, STDIN_FILENO);
    if (fds.out != STDOUT_FILENO)
        posix_spawn_file_actions_adddup2(&actions, fds.out, STDOUT_FILENO);
    if (fds.err != STDERR_FILENO)
        posix_spawn_file_actions_adddup2(&actions, fds.err, STDERR_FILENO);

    const Result<pid_t> pid = SpawnArguments(args, &actions);
    posix_spawn_file_actions_destroy(&actions);
    if (!pid) {
        Report(fds.err, args[0] + ": " + pid.error());
        return -1;
    }
    return *pid;
}

// "echo" writes its text and a line break; inside a pipeline it runs in a
// child of its own so that a slow reader cannot stall the script.
pid_t Echo(const std::string& text, const StageFds& fds, bool inPipeline) {
    const std::string line = text + "\n";
    if (!inPipeline) {
        WriteFully(fds.out, line.data(), line.size());
        return 0;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::signal(SIGPIPE, SIG_DFL);
        ::_exit(WriteFully(fds.out, line.data(), line.size()) ? 0 : 1);
    }
    return pid;
}

int OpenRedirection(const Redirection& r, int errFd) {
    // The logs live in the workspace: a link planted there is not followed.
    const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (r.append ? O_APPEND : O_TRUNC);
    int fd;
    do {
        fd = ::open(r.file.c_str(), flags, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        Report(errFd, r.file + ": " + std::strerror(errno));
    return fd;
}

void RunLine(const std::string& text, int number) {
    const Result<ScriptLine> parsed = ParseScriptLine(text);
    if (!parsed) {
        Report(STDERR_FILENO, "line " + std::to_string(number) + ": " + parsed.error());
        return;
    }
    const ScriptLine& line = *parsed;
    if (line.pipeline.empty())
        return;

    const std::size_t n = line.pipeline.size();
    std::vector<int> opened; // every descriptor this line opened
    std::vector<StageFds> stages(n);
    bool ok = true;

    // Pipes between neighbours.
    for (std::size_t k = 0; k + 1 < n; ++k) {
        int p[2];
        if (::pipe2(p, O_CLOEXEC) != 0) {
            Report(STDERR_FILENO, std::string("pipe: ") + std::strerror(errno));
            ok = false;
            break;
        }
        stages[k].out = p[1];
        stages[k + 1].in = p[0];
        opened.push_back(p[0]);
        opened.push_back(p[1]);
    }
    // Every descriptor is close-on-exec: a child keeps only its 0, 1 and 2.
    // Redirections override the pipe ends, as in the usual shells: error
    // output first so that a failing output file is reported there.
    for (std::size_t k = 0; ok && k < n; ++k) {
        std::vector<Redirection> ordered;
        for (const Redirection& r : line.pipeline[k].redirections)
            if (r.fd == 2)
                ordered.push_back(r);
        for (const Redirection& r : line.pipeline[k].redirections)
            if (r.fd != 2)
                ordered.push_back(r);
        for (const Redirection& r : ordered) {
            const int fd = OpenRedirection(r, stages[k].err);
            if (fd < 0) {
                ok = false;
                break;
            }
            opened.push_back(fd);
            (r.fd == 2 ? stages[k].err : stages[k].out) = fd;
        }
    }

    struct Child {
        pid_t pid;
        std::size_t stage;
        bool program;
    };
    std::vector<Child> children;
    if (ok) {
        for (std::size_t k = 0; k < n; ++k) {
            const ScriptCommand& command = line.pipeline[k];
            const pid_t pid = command.echo ? Echo(command.echoText, stages[k], n > 1)
                                           : StartProgram(command.args, stages[k]);
            if (pid > 0)
                children.push_back({pid, k, !command.echo});
            else if (pid < 0 && !command.echo)
                NoteFailure(number, command.args[0], 127 << 8);
        }
    } else {
        NoteFailure(number, line.pipeline.back().echo ? "echo" : line.pipeline.back().args[0],
                    1 << 8);
    }
    // The children hold their own copies; closing ours lets a pipe reader
    // see the end of its input.
    for (int fd : opened)
        ::close(fd);
    for (const Child& child : children) {
        int status = 0;
        while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (!child.program || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
            continue;
        const bool last = child.stage + 1 == n;
        if (last || (WIFSIGNALED(status) && WTERMSIG(status) != SIGPIPE))
            NoteFailure(number, line.pipeline[child.stage].args[0], status);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3 || !(std::string(argv[1]) == "/C" || std::string(argv[1]) == "/c" ||
                      std::string(argv[1]) == "-c" || std::string(argv[1]) == "-C")) {
        std::fputs("Usage: mencodersh /C SCRIPT\n", stderr);
        return 2;
    }
    // The interpreter itself outlives any reader that goes away.
    std::signal(SIGPIPE, SIG_IGN);

    const std::string script = argv[2];
    const std::optional<std::string> content = ReadWholeFile(script);
    if (!content) {
        std::fprintf(stderr, "mencodersh: %s: %s\n", script.c_str(), std::strerror(errno));
        return 1;
    }
    int number = 0;
    for (const std::string& line : SplitLines(*content))
        RunLine(line, ++number);
    return firstFailure;
}
