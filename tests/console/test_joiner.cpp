// The joiner "cat": options and texts, byte-exact joins, the positions it
// writes into MencoderPos, and its failure paths.

#include "consoleenv.h"

#include "common/fileio.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// A part of n bytes whose content depends on its seed, so that a join in
// the wrong order or with a lost block shows.
std::string PartData(std::size_t n, int seed) {
    std::string data(n, '\0');
    unsigned x = 2166136261u + static_cast<unsigned>(seed);
    for (std::size_t i = 0; i < n; ++i) {
        x = x * 16777619u + 12345u;
        data[i] = static_cast<char>(x >> 24);
    }
    return data;
}

std::vector<int> Numbers(const std::vector<std::string>& texts) {
    std::vector<int> out;
    for (const std::string& t : texts)
        out.push_back(std::atoi(t.c_str()));
    return out;
}

TEST(Joiner, HelpVersionAndUnknownOption) {
    ConsoleWorkspace ws;
    // The program name is the one it was started under.
    const std::string self = ws.path("cat");
    std::string out, err;
    EXPECT_EQ(ws.run("cat", {"--help"}, &out, &err), 0);
    EXPECT_EQ(out.rfind("Usage: " + self + " [OPTION] [FILE]...\n", 0), 0u) << out;
    EXPECT_NE(out.find("Concatenate FILE(s), or standard input, to standard output.\n"),
              std::string::npos);
    EXPECT_NE(out.find("With no FILE, or when FILE is -, read standard input.\n"),
              std::string::npos);
    EXPECT_LT(out.find("With no FILE"), out.find("-B, --binary"));

    EXPECT_EQ(ws.run("cat", {"--version"}, &out, &err), 0);
    EXPECT_EQ(out.rfind("cat (Movarin) 2.0\nWritten by ", 0), 0u) << out;
    EXPECT_NE(out.find("NO\nwarranty"), std::string::npos);

    // Abbreviated long options work like the full ones.
    EXPECT_EQ(ws.run("cat", {"--vers"}, &out, &err), 0);
    EXPECT_EQ(out.rfind("cat (Movarin) 2.0", 0), 0u);

    EXPECT_EQ(ws.run("cat", {"-x"}, &out, &err), 1);
    EXPECT_NE(err.find("Try `" + self + " --help' for more information.\n"), std::string::npos)
        << err;
    EXPECT_EQ(ws.run("cat", {"--bogus"}, &out, &err), 1);
    EXPECT_NE(err.find("unrecognized option"), std::string::npos) << err;
}

TEST(Joiner, LineAndDisplayOptionsLeaveTheCopyPlain) {
    ConsoleWorkspace ws;
    const std::string text = "a\tb\n\n\n\x01z\r\n";
    WriteText(ws.path("t.txt"), text);
    std::string out;
    EXPECT_EQ(ws.run("cat", {"-bnsEAvetTuB", "--number", "--show-all", "t.txt"}, &out), 0);
    EXPECT_EQ(out, text);
}

// Sizes scaled down by 1000 from the title examples: the boundaries come
// out the same, and the position at the end of each part is the start of
// its range plus its bytes divided by its bytes per step.
struct BoundaryCase {
    std::string name;
    std::vector<std::size_t> sizes;
    std::vector<int> firstOfPart; // first position written for parts 1..n-1
    std::vector<int> ends;        // last position written in each part
};

class JoinerBoundaries : public ::testing::TestWithParam<BoundaryCase> {};

TEST_P(JoinerBoundaries, JoinsExactlyAndReportsPositions) {
    const BoundaryCase& c = GetParam();
    ConsoleWorkspace ws;
    std::vector<std::string> args;
    std::string expected;
    for (std::size_t i = 0; i < c.sizes.size(); ++i) {
        const std::string data = PartData(c.sizes[i], static_cast<int>(i));
        const std::string name = ws.path("VTS_01_" + std::to_string(i + 1) + ".vob");
        WriteText(name, data);
        args.push_back(name);
        expected += data;
    }
    ws.clearWrites();
    std::string out, err;
    ASSERT_EQ(ws.run("cat", args, &out, &err), 0) << err;
    EXPECT_TRUE(out == expected) << "joined output differs";

    // The four values start at zero; afterwards only MencoderPos changes,
    // and only when its value changes.
    const std::vector<std::string> all = ws.writes();
    ASSERT_GE(all.size(), 4u);
    EXPECT_EQ(all[0], "MencoderPos=0");
    EXPECT_EQ(all[1], "MencoderTrem=0");
    EXPECT_EQ(all[2], "MencoderSize=0");
    EXPECT_EQ(all[3], "MencoderSpeed=0");
    std::vector<int> pos;
    for (std::size_t i = 4; i < all.size(); ++i) {
        ASSERT_EQ(all[i].rfind("MencoderPos=", 0), 0u) << all[i];
        pos.push_back(std::atoi(all[i].c_str() + 12));
    }
    for (std::size_t i = 1; i < pos.size(); ++i)
        ASSERT_NE(pos[i], pos[i - 1]) << "written twice at " << i;

    // Split the writes per part: a new part starts where the position
    // reaches the next boundary region, seen as the first write at or above
    // the expected first position of that part.
    std::size_t at = 0;
    for (std::size_t part = 0; part < c.sizes.size(); ++part) {
        const int nextFirst = part + 1 < c.sizes.size() ? c.firstOfPart[part] : 1 << 30;
        int last = -1;
        while (at < pos.size() && pos[at] < nextFirst)
            last = pos[at++];
        EXPECT_EQ(last, c.ends[part]) << "end of part " << part;
        if (part + 1 < c.sizes.size()) {
            ASSERT_LT(at, pos.size());
            EXPECT_EQ(pos[at], c.firstOfPart[part]) << "start of part " << part + 1;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Titles, JoinerBoundaries,
                         ::testing::Values(
                             // Three equal parts: boundaries 0, 33, 66, 100; steps 303, 303, 294.
                             BoundaryCase{"ThreeEqualParts",
                                          {1000000, 1000000, 1000000},
                                          {3300 + 4096 / 303, 6600 + 4096 / 303},
                                          {3300, 6600, 6600 + 1000000 / 294}},
                             // Boundaries 0, 28, 56, 84, 100; steps 383, 383, 383, 327.
                             BoundaryCase{"FourParts",
                                          {1073709, 1073709, 1073709, 524288},
                                          {2800 + 4096 / 383, 5600 + 4096 / 383, 8400 + 4096 / 327},
                                          {1073709 / 383, 2800 + 1073709 / 383,
                                           5600 + 1073709 / 383, 8400 + 524288 / 327}},
                             // A large part then a tiny one: the tiny one still gets 1 %.
                             BoundaryCase{"LargeThenTiny",
                                          {1000000, 5000},
                                          {9900 + 4096 / 50},
                                          {1000000 / 101, 9900 + 5000 / 50}}),
                         [](const ::testing::TestParamInfo<BoundaryCase>& info) {
                             return info.param.name;
                         });

TEST(Joiner, MissingPartIsSkippedWithStatusOne) {
    ConsoleWorkspace ws;
    const std::string a = PartData(300000, 1), c = PartData(300000, 3);
    WriteText(ws.path("p_1.vob"), a);
    WriteText(ws.path("p_3.vob"), c);
    ws.clearWrites();
    std::string out, err;
    EXPECT_EQ(ws.run("cat", {"p_1.vob", "p_2.vob", "p_3.vob"}, &out, &err), 1);
    EXPECT_TRUE(out == a + c);
    EXPECT_EQ(err, ws.path("cat") + ": p_2.vob: No such file or directory\n");
    // s = 300, 0, 300: boundaries 0, 50, 51, 100. The third part starts at
    // its own boundary: the missing part's range is skipped.
    const std::vector<int> pos = Numbers(ws.writes("MencoderPos"));
    ASSERT_FALSE(pos.empty());
    bool sawThird = false;
    for (int p : pos)
        if (p >= 5100 && p < 5200)
            sawThird = true;
    EXPECT_TRUE(sawThird);
    EXPECT_EQ(pos.back(), 5100 + 300000 / (300 * 10 / 49));
}

// Parts too small for their range (c = 0), a sum of 0 and more than nine
// parts: nothing fails, nothing overruns, the bytes all arrive.
TEST(Joiner, TinyPartsAndManyParts) {
    ConsoleWorkspace ws;
    std::vector<std::string> args;
    std::string expected;
    for (int i = 0; i < 14; ++i) {
        const std::string data = PartData(i == 5 ? 200000 : 37 * i, i);
        const std::string name = ws.path("part" + std::to_string(i));
        WriteText(name, data);
        args.push_back(name);
        expected += data;
    }
    std::string out, err;
    ASSERT_EQ(ws.run("cat", args, &out, &err), 0) << err;
    EXPECT_TRUE(out == expected);
    for (int p : Numbers(ws.writes("MencoderPos")))
        EXPECT_LE(p, 10100);

    // Only empty parts: a sum of zero.
    WriteText(ws.path("e1"), "");
    WriteText(ws.path("e2"), "");
    EXPECT_EQ(ws.run("cat", {"e1", "e2", "e1"}, &out, &err), 0) << err;
    EXPECT_EQ(out, "");
}

// A title copied in a moment needs only a few writes: the reader polls
// the store every few seconds, so the joiner writes a position at most
// every 100 ms besides the first and last of each part (10 000 writes
// before, one per hundredth of a percent).
TEST(Joiner, FewWritesForAFastCopy) {
    ConsoleWorkspace ws;
    std::vector<std::string> args;
    for (int i = 0; i < 3; ++i) {
        const std::string name = ws.path("VTS_01_" + std::to_string(i + 1) + ".vob");
        WriteText(name, PartData(8000000, i));
        args.push_back(name);
    }
    ws.clearWrites();
    std::string out, err;
    ASSERT_EQ(ws.run("cat", args, &out, &err), 0) << err;
    EXPECT_EQ(out.size(), 24000000u);
    const std::vector<int> pos = Numbers(ws.writes("MencoderPos"));
    ASSERT_GE(pos.size(), 7u); // the zero, then a first and a last per part
    EXPECT_LT(pos.size(), 300u);
    // Boundaries 0, 33, 66, 100: each part starts at its boundary and the
    // last value is the end of the title.
    const std::vector<int> starts = {4096 / 2424, 3300 + 4096 / 2424, 6600 + 4096 / 2352};
    for (int start : starts)
        EXPECT_NE(std::find(pos.begin(), pos.end(), start), pos.end()) << start;
    EXPECT_EQ(pos.back(), 6600 + 8000000 / 2352);
}

// Runs cat with its standard input and output given, and returns its status.
int RunWithFds(const ConsoleWorkspace& ws, const std::vector<std::string>& args, int in, int out,
               int errFd) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in, 0);
    posix_spawn_file_actions_adddup2(&actions, out, 1);
    posix_spawn_file_actions_adddup2(&actions, errFd, 2);
    const std::string program = ws.path("cat");
    std::vector<char*> argv = {const_cast<char*>("cat")};
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int r = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(Joiner, ClosedPipeIsAWriteError) {
    ConsoleWorkspace ws;
    WriteText(ws.path("big.vob"), PartData(1 << 20, 9));
    int p[2];
    ASSERT_EQ(::pipe(p), 0);
    ::close(p[0]); // the engine has gone away
    const int errFd = ::open(ws.path("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int devnull = ::open("/dev/null", O_RDONLY);
    EXPECT_EQ(RunWithFds(ws, {ws.path("big.vob")}, devnull, p[1], errFd), 1);
    ::close(p[1]);
    ::close(errFd);
    ::close(devnull);
    EXPECT_EQ(FileText(ws.path("err.txt")), "cat: write error: Broken pipe\n");
}

TEST(Joiner, StandardInputAsDash) {
    ConsoleWorkspace ws;
    const std::string a = PartData(10000, 1), b = PartData(5000, 2);
    WriteText(ws.path("a"), a);
    WriteText(ws.path("b"), b);
    const int in = ::open(ws.path("b").c_str(), O_RDONLY);
    const int out = ::open(ws.path("out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_EQ(RunWithFds(ws, {ws.path("a"), "-", ws.path("a")}, in, out, 2), 0);
    ::close(in);
    ::close(out);
    EXPECT_TRUE(FileText(ws.path("out")) == a + b + a);
}

} // namespace
