// The cost of checking one finished output, as the run queue does after
// every task: an AVI's sizes and index, or another container read to its
// end. Makes a clip of SECONDS (default 240) as the engine's AVI and as
// MP4, then times the check ROUNDS times each and prints the median, the
// lowest and the highest in milliseconds.
//
//   build/bin/bench_outputcheck [SECONDS] [ROUNDS]
//   build/bin/bench_outputcheck FILE SECONDS [ROUNDS]   (a file of its own, e.g.
//                                                      one the engine wrote)
#include "app/monitor/outputcheck.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Times the check of file, which must last seconds; false when it fails.
bool Time(const std::string& file, const std::string& label, double seconds, int rounds) {
    OutputExpectation e;
    e.output = file;
    e.audio = true;
    e.seconds = seconds;
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        const std::string fault = CheckOutput(e);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count());
        if (!fault.empty()) {
            std::fprintf(stderr, "%s: %s\n", label.c_str(), fault.c_str());
            return false;
        }
    }
    std::sort(ms.begin(), ms.end());
    std::printf("output check, %.0f s %s: median %.2f ms (min %.2f, max %.2f, %d rounds)\n",
                seconds, label.c_str(), ms[ms.size() / 2], ms.front(), ms.back(), rounds);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::atof(argv[1]) == 0)
        return Time(argv[1], argv[1], std::atof(argv[2]), argc > 3 ? std::atoi(argv[3]) : 50) ? 0
                                                                                              : 1;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 240;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 50;
    TestHome home;
    ClipSpec clip;
    clip.width = 320;
    clip.height = 240;
    clip.seconds = seconds;
    for (const char* kind : {"avi", "mp4"}) {
        const std::string file = home.path(std::string("clip.") + kind);
        if (!MakeClip(file, clip)) {
            std::fprintf(stderr, "ffmpeg cannot make %s\n", file.c_str());
            return 1;
        }
        if (!Time(file, kind, seconds, rounds))
            return 1;
    }
    return 0;
}
