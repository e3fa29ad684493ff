// cat: joins files to standard output, byte for byte, and reports in the
// engine value MencoderPos how far the whole title has been read. Used to
// stream the parts of a DVD title into the engine through a pipe.

#include "common/fileio.h"
#include "common/throttle.h"
#include "platform/registry.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <getopt.h>
#include <new>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const char* programName = "cat";

constexpr std::size_t kBlockSize = 4096;

// Program name, message and, when errnum is set, the system's text.
void Diagnostic(const std::string& message, int errnum) {
    std::fflush(stdout);
    std::string line = std::string(programName) + ": " + message;
    if (errnum != 0)
        line += std::string(": ") + std::strerror(errnum);
    line += "\n";
    std::fputs(line.c_str(), stderr);
}

[[noreturn]] void Fatal(const std::string& message, int errnum) {
    Diagnostic(message, errnum);
    std::exit(1);
}

void Usage(int status) {
    if (status != 0) {
        std::fprintf(stderr, "Try `%s --help' for more information.\n", programName);
        std::exit(status);
    }
    std::printf("Usage: %s [OPTION] [FILE]...\n", programName);
    std::fputs("Concatenate FILE(s), or standard input, to standard output.\n"
               "\n"
               "  -A, --show-all           equivalent to -vET\n"
               "  -b, --number-nonblank    number nonblank output lines\n"
               "  -e                       equivalent to -vE\n"
               "  -E, --show-ends          display $ at end of each line\n"
               "  -n, --number             number all output lines\n"
               "  -s, --squeeze-blank      never more than one single blank line\n"
               "  -t                       equivalent to -vT\n"
               "  -T, --show-tabs          display TAB characters as ^I\n"
               "  -u                       (ignored)\n"
               "  -v, --show-nonprinting   use ^ and M- notation, except for LFD and TAB\n"
               "      --help               display this help and exit\n"
               "      --version            output version information and exit\n"
               "\n"
               "With no FILE, or when FILE is -, read standard input.\n"
               "\n"
               "  -B, --binary             use binary writes to the console device.\n"
               "\n"
               "Report bugs to the Movarin developers.\n",
               stdout);
}

void Version() {
    std::printf("%s (%s) %s\n", "cat", "Movarin", "2.0");
    std::printf("Written by %s.\n", "the Movarin developers");
    std::fputs("\nThis is free software; see the source for copying conditions.  There is NO\n"
               "warranty; not even for MERCHANTABILITY or FITNESS FOR A PARTICULAR PURPOSE.\n",
               stdout);
}

// Standard output must close cleanly after --help and --version too.
void CloseStdoutOrDie() {
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        Fatal("write error", errno);
    if (std::fclose(stdout) != 0)
        Fatal("write error", errno);
}

struct Part {
    std::string name;
    std::int64_t thousands = 0; // size in bytes div 1000
};

// Size of a part from its metadata, without opening it; 0 when unknown.
std::int64_t ThousandsOf(const std::string& name) {
    struct stat st {};
    const int r = name == "-" ? ::fstat(STDIN_FILENO, &st) : ::stat(name.c_str(), &st);
    if (r != 0 || !S_ISREG(st.st_mode))
        return 0;
    return static_cast<std::int64_t>(st.st_size) / 1000;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 0 && argv[0] && *argv[0])
        programName = argv[0];

    // The engine values start from zero before anything else, so the reader
    // never mixes in a position left over from an earlier run.
    Registry registry;
    const std::string key = CurrentJobChannel().engineKey;
    // Progress is shown, not kept: a value the store refuses is only missing
    // from the window until the next one.
    for (const char* name : {"MencoderPos", "MencoderTrem", "MencoderSize", "MencoderSpeed"})
        static_cast<void>(registry.setDword(RegRoot::HKCU, key, name, 0));

    // A broken pipe must surface as a write error, not kill the joiner.
    std::signal(SIGPIPE, SIG_IGN);

    enum { HelpOption = 256, VersionOption };
    static const option longOptions[] = {{"number-nonblank", no_argument, nullptr, 'b'},
                                         {"number", no_argument, nullptr, 'n'},
                                         {"squeeze-blank", no_argument, nullptr, 's'},
                                         {"show-nonprinting", no_argument, nullptr, 'v'},
                                         {"show-ends", no_argument, nullptr, 'E'},
                                         {"show-tabs", no_argument, nullptr, 'T'},
                                         {"show-all", no_argument, nullptr, 'A'},
                                         {"binary", no_argument, nullptr, 'B'},
                                         {"help", no_argument, nullptr, HelpOption},
                                         {"version", no_argument, nullptr, VersionOption},
                                         {nullptr, 0, nullptr, 0}};
    // Line and display options are accepted and counted; the copy stays a
    // plain byte copy whatever they say (text and binary modes are the same
    // here).
    int c;
    while ((c = getopt_long(argc, argv, "benstuvABET", longOptions, nullptr)) != -1) {
        switch (c) {
        case 'b':
        case 'n':
        case 's':
        case 'E':
        case 'e':
        case 'A':
        case 'v':
        case 't':
        case 'T':
        case 'u':
        case 'B':
            break;
        case HelpOption:
            Usage(0);
            CloseStdoutOrDie();
            return 0;
        case VersionOption:
            Version();
            CloseStdoutOrDie();
            return 0;
        default:
            Usage(1);
        }
    }

    struct stat outStat {};
    if (::fstat(STDOUT_FILENO, &outStat) != 0)
        Fatal("standard output", errno);

    std::vector<Part> parts;
    for (int i = optind; i < argc; ++i)
        parts.push_back({argv[i], 0});
    if (parts.empty())
        parts.push_back({"-", 0});

    // Size pass. The tables follow the command line, so any number of parts
    // is handled.
    std::int64_t total = 0;
    for (Part& p : parts) {
        p.thousands = ThousandsOf(p.name);
        total += p.thousands;
    }

    // Boundaries in whole percent: part i covers bounds[i] .. bounds[i+1].
    const std::size_t n = parts.size();
    std::vector<std::int64_t> bounds(n + 1, 0);
    for (std::size_t i = 1; i < n; ++i) {
        const std::int64_t share = total > 0 ? parts[i - 1].thousands * 100 / total : 0;
        bounds[i] = bounds[i - 1] + (share > 1 ? share : 1);
        if (bounds[i] > 100)
            bounds[i] = 100;
    }
    bounds[n] = 100;

    std::vector<char> buffer;
    try {
        buffer.resize(kBlockSize);
    } catch (const std::bad_alloc&) {
        Fatal("Memory exhausted", 0);
    }
    int status = 0;
    bool readStdin = false;
    ProgressThrottle throttle;

    for (std::size_t i = 0; i < n; ++i) {
        const std::string& name = parts[i].name;
        const bool isStdin = name == "-";
        int fd = STDIN_FILENO;
        if (isStdin) {
            readStdin = true;
        } else {
            do {
                fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
            } while (fd < 0 && errno == EINTR);
            if (fd < 0) {
                Diagnostic(name, errno);
                status = 1;
                continue;
            }
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            Diagnostic(name, errno);
            status = 1;
            if (!isStdin)
                ::close(fd);
            continue;
        }

        // Bytes per hundredth of a percent. A part too small for its range,
        // or with an empty range, has c = 0: it then reports the start of
        // its range and nothing more, never dividing by zero.
        const std::int64_t range = bounds[i + 1] - bounds[i];
        const std::int64_t perStep = range > 0 ? parts[i].thousands * 10 / range : 0;
        std::int64_t copied = 0;
        std::int32_t last = 0;   // last value written for this part
        std::int32_t latest = 0; // newest value computed for this part
        bool wroteThisPart = false;

        for (;;) {
            ssize_t got;
            do {
                got = ::read(fd, buffer.data(), buffer.size());
            } while (got < 0 && errno == EINTR);
            if (got < 0) {
                Diagnostic(name, errno);
                status = 1;
                break;
            }
            if (got == 0)
                break;
            copied += got;
            const std::int64_t position = bounds[i] * 100 + (perStep > 0 ? copied / perStep : 0);
            latest = static_cast<std::int32_t>(position);
            // The first value of a part is written at once, later ones at
            // the throttle's pace; the part's last value follows its end.
            if (latest != last && (!wroteThisPart || throttle.due())) {
                last = latest;
                wroteThisPart = true;
                throttle.written();
                static_cast<void>(registry.setDword(RegRoot::HKCU, key, "MencoderPos", latest));
            }
            if (!WriteFully(STDOUT_FILENO, buffer.data(), static_cast<std::size_t>(got)))
                Fatal("write error", errno);
        }

        if (latest != last) {
            last = latest;
            throttle.written();
            static_cast<void>(registry.setDword(RegRoot::HKCU, key, "MencoderPos", latest));
        }

        if (!isStdin && ::close(fd) != 0) {
            Diagnostic(name, errno);
            status = 1;
        }
    }

    if (readStdin && ::close(STDIN_FILENO) != 0)
        Fatal("-", errno);
    if (::close(STDOUT_FILENO) != 0)
        Fatal("write error", errno);
    return status;
}
