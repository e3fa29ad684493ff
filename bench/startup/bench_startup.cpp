// Times the main program from its start to its main window mapped on the X
// display, with N device templates in the user's folder against none, and
// reads its resident memory then and a second later (after the start-up
// device prompt). Each way runs in its own home, warmed by one start, so
// that the workspace is already unpacked.
//
//   bench_startup MOVARIN [TEMPLATES=600] [ROUNDS=5] [RUNS=3]
//
// A round starts each way RUNS times, alternating; the row prints each
// round's ratio of medians (templates / none) and the median, min and max.
#include "tests/templates/templatezip.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// One start's readings; ms stays -1 when no window of the child was mapped before the deadline,
// and callers use that to spot a failed start.
struct Start {
    double ms = -1;      // to the first window of the process mapped
    double rssMiB = 0;   // resident memory then
    double laterMiB = 0; // and one second later
};

// Takes the samples by value, so sorting leaves the caller's order alone. An even count averages
// the two middle values: {3,1,4,2} sorts to {1,2,3,4} and gives 2.5. An empty vector gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Finds the VmRSS line of /proc/PID/status, whose value is in KiB, and turns it into MiB. A
// missing file or line gives 0.
double ResidentMiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    double kib = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> kib;
            break;
        }
        // Drops the rest of a line whose key did not match, so the next read starts at the next
        // key.
        status.ignore(1 << 16, '\n');
    }
    return kib / 1024;
}

// Reads the _NET_WM_PID property that a client sets on its window. Gives -1 when the window has
// none, or the property is not one CARDINAL.
long WindowPid(Display* display, Window window) {
    // The atom is looked up on the first call and reused on later ones.
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    // For format 32, Xlib hands back each item as a C long, hence the unsigned long read below.
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    // Xlib may hand back data even when the checks above fail, so it is freed on every path.
    if (data)
        XFree(data);
    return pid;
}

Start StartOnce(Display* display, const std::string& program, const std::string& home) {
    Start result;
    const Window root = DefaultRootWindow(display);
    // Map events of every top-level window are selected before the fork, so the child's first map
    // cannot slip past. XSync with True throws away events left over from earlier starts.
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    const auto begin = Clock::now();
    const pid_t pid = fork();
    // The child points its config, cache, data and HOME into the given home, so each way keeps its
    // own settings, templates and workspace.
    if (pid == 0) {
        setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
        setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
        setenv("HOME", home.c_str(), 1);
        execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
        // Reached only when exec fails; the parent then finds no window and gives up after 20 s
        // with ms at -1.
        _exit(127);
    }
    const auto deadline = begin + std::chrono::seconds(20);
    // Polls rather than blocks on the display so that the 20 s deadline is checked, sleeping 200
    // µs between empty polls.
    while (Clock::now() < deadline && result.ms < 0) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            // Only the first map of a window owned by the child counts; later maps are drained and
            // ignored.
            if (event.type == MapNotify && result.ms < 0 &&
                WindowPid(display, event.xmap.window) == pid) {
                result.ms = std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
                result.rssMiB = ResidentMiB(pid);
            }
        }
        if (result.ms < 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Stops the map events, so none pile up on the display between starts.
    XSelectInput(display, root, NoEventMask);
    if (result.ms >= 0) {
        // The second memory reading comes one second later, after the start-up device prompt.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        result.laterMiB = ResidentMiB(pid);
    }
    // SIGTERM first, then up to 10 s to exit, then SIGKILL and a blocking wait, so the child is
    // always reaped.
    kill(pid, SIGTERM);
    const auto stop = Clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() > stop) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return result;
}

// The home is named after its count, e.g. ROOT/home600. Templates are numbered "Bench Player
// 0000.mvrt" upward; with 0, only the folders are made.
std::string MakeHome(const std::string& root, int templates) {
    const std::string home = root + "/home" + std::to_string(templates);
    for (const char* sub : {"/config", "/cache", "/data/movarin/templates"})
        fs::create_directories(home + sub);
    const std::string ini = Ini({"[Resolution]", "Width=40", "Height=30", "[Information]",
                                 "Constructor=Bench", "Model=Player"});
    char name[64];
    for (int i = 0; i < templates; ++i) {
        std::snprintf(name, sizeof name, "/data/movarin/templates/Bench Player %04d.mvrt", i);
        if (!MakeTemplate(home + name, ini)) {
            std::fprintf(stderr, "bench_startup: cannot write %s\n", name);
            std::exit(2);
        }
    }
    return home;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_startup MOVARIN [TEMPLATES] [ROUNDS] [RUNS]\n");
        return 2;
    }
    const std::string program = fs::absolute(argv[1]).string();
    const int templates = argc > 2 ? std::atoi(argv[2]) : 600;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 5;
    const int runs = argc > 4 ? std::atoi(argv[4]) : 3;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "bench_startup: no X display (DISPLAY)\n");
        return 2;
    }
    // mkdtemp replaces the XXXXXX with a unique suffix in place.
    char pattern[] = "/tmp/bench_startup.XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made)
        return 2;
    const std::string root = made;
    // homes[0] holds the templates and homes[1] none; every ratio divides way 0 by way 1.
    const std::string homes[2] = {MakeHome(root, templates), MakeHome(root, 0)};
    // One start per home, its readings discarded.
    for (const std::string& home : homes) // unpacks the workspace
        StartOnce(display, program, home);

    std::vector<double> ratios, ms[2], rss[2], later[2];
    std::printf("rounds (%d templates / none):", templates);
    for (int r = 0; r < rounds; ++r) {
        std::vector<double> round[2];
        for (int i = 0; i < runs; ++i)
            for (int way = 0; way < 2; ++way) {
                const Start s = StartOnce(display, program, homes[way]);
                if (s.ms < 0) {
                    std::fprintf(stderr, "\nbench_startup: no window mapped\n");
                    return 1;
                }
                round[way].push_back(s.ms);
                ms[way].push_back(s.ms);
                rss[way].push_back(s.rssMiB);
                later[way].push_back(s.laterMiB);
            }
        // A ratio of the round's medians: 1.20 s against 1.00 s prints 1.200.
        ratios.push_back(Median(round[0]) / Median(round[1]));
        std::printf(" %.3f", ratios.back());
        // Flushed so each round's ratio shows as soon as the round ends.
        std::fflush(stdout);
    }
    std::printf("\n");
    std::printf(
        "%-58s %7.3f s %7.3f s  ratio %.3f (min %.3f, max %.3f)\n",
        ("start-up to the main window mapped, " + std::to_string(templates) + " templates / none")
            .c_str(),
        Median(ms[0]) / 1000, Median(ms[1]) / 1000, Median(ratios),
        *std::min_element(ratios.begin(), ratios.end()),
        *std::max_element(ratios.begin(), ratios.end()));
    std::printf("%-58s %7.1f MiB %5.1f MiB  difference %.1f MiB (1 s later: %.1f / %.1f MiB)\n",
                "  resident memory at the mapping", Median(rss[0]), Median(rss[1]),
                Median(rss[0]) - Median(rss[1]), Median(later[0]), Median(later[1]));
    XCloseDisplay(display);
    // Removes both homes and everything the starts left in them.
    fs::remove_all(root);
    return 0;
}
