// Measures the console programs against their plain counterparts:
//   1. the joiner "cat" into a pipe, against coreutils cat;
//   2. an encode run by mencodersh through the engine front, against the
//      same mencoder command run directly.
// Each figure is the best of a few runs; the ratio is ours / theirs.

#include "common/fileio.h"
#include "common/words.h"
#include "platform/processes.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// Runs program with its standard output into a pipe that this process
// drains, as the engine drains the joiner. Returns the seconds taken.
double TimeIntoPipe(const std::string& program, const std::vector<std::string>& args) {
    int p[2];
    if (::pipe(p) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, p[1], 1);
    posix_spawn_file_actions_addclose(&actions, p[0]);
    std::vector<char*> argv = {const_cast<char*>(program.c_str())};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        return -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(p[1]);
    std::vector<char> buffer(1 << 16);
    while (::read(p[0], buffer.data(), buffer.size()) > 0) {
    }
    ::close(p[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return Seconds(start);
}

template <typename F> double Best(int runs, F f) {
    double best = 1e9;
    for (int i = 0; i < runs; ++i)
        best = std::min(best, f());
    return best;
}

} // namespace

int main() {
    TestHome home;
    const std::string tools = ToolsDir();
    const std::string ws = home.root() + "work/";
    std::filesystem::create_directories(ws);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"cat", "cat"},
                                   {"mencodersh", "mencodersh"},
                                   {"mplayenc", "mencoder"}})
        std::filesystem::copy_file(tools + from, ws + to);

    // 1. Three DVD-like parts of 64 MiB each.
    std::vector<std::string> parts;
    std::string block(1 << 20, '\0');
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<char>((i * 2654435761u) >> 13);
    for (int k = 1; k <= 3; ++k) {
        const std::string name = ws + "VTS_01_" + std::to_string(k) + ".VOB";
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        for (int m = 0; m < 64; ++m)
            WriteFully(fd, block.data(), block.size());
        ::close(fd);
        parts.push_back(name);
    }
    const double ours = Best(3, [&] { return TimeIntoPipe(ws + "cat", parts); });
    const double coreutils = Best(3, [&] { return TimeIntoPipe("/usr/bin/cat", parts); });
    std::printf("cat, 192 MiB into a pipe: Movarin %.3f s, coreutils %.3f s, ratio %.2f\n", ours,
                coreutils, ours / coreutils);

    // 2. A 10 s 640x480 clip encoded for a handheld.
    const std::string clip = ws + "clip.avi";
    ClipSpec params;
    params.width = 640;
    params.height = 480;
    params.seconds = 10;
    if (!MakeClip(clip, params)) {
        std::fprintf(stderr, "bench_console: ffmpeg could not make the clip\n");
        return 1;
    }
    const std::string options =
        "-demuxer lavf -oac mp3lame -lameopts mode=0:cbr:br=64 -vf pp=ac,scale=320:240,harddup "
        "-sws 9 -ovc lavc -lavcopts vcodec=mpeg4:mbd=1:last_pred=2:vstrict=1:vmax_b_frames=0:"
        "vbitrate=248 -ffourcc DX50 -o out.avi";
    if (!SaveToOEMFile({"./mencoder \"" + clip + "\" " + options + " >> 1.txt 2>> 2.txt"},
                       ws + "temp.bat")) {
        std::fprintf(stderr, "cannot write the job script\n");
        return 1;
    }
    SpawnOptions inWorkspace;
    inWorkspace.workingDirectory = ws;
    const double script = Best(3, [&] {
        const auto start = Clock::now();
        // Timed only: a run that cannot start shows as a time near zero.
        static_cast<void>(RunAndWait(ws + "mencodersh", {"/C", "temp.bat"}, inWorkspace));
        return Seconds(start);
    });
    std::vector<std::string> direct = {clip};
    for (int i = 1; !ExtractWord(options, i, ' ').empty(); ++i)
        direct.push_back(ExtractWord(options, i, ' '));
    SpawnOptions logged = inWorkspace;
    logged.stdoutFile = ws + "d1.txt";
    logged.stderrFile = ws + "d2.txt";
    const double plain = Best(3, [&] {
        const auto start = Clock::now();
        static_cast<void>(RunAndWait("/usr/bin/mencoder", direct, logged));
        return Seconds(start);
    });
    std::printf("encode, 10 s 640x480: mencodersh + front %.3f s, mencoder alone %.3f s, "
                "ratio %.2f\n",
                script, plain, script / plain);
    return 0;
}
