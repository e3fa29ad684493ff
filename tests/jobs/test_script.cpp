// The job script: every shape, stage numbers, quoting for the interpreter.
#include "app/jobs/jobscript.h"
#include "common/cmdline.h"
#include "common/fileio.h"
#include "common/words.h"
#include "tests/support/testenv.h"

#include <ctime>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// The padding line the script writes between steps. Expected scripts compare line by line, so
// every copy counts.
const std::string kFiller = "echo RIEN >> 1.txt 2>> 2.txt";

// Builds an engine job whose argument sets are the distinct words PARAMS, PASS1 and PASS2, so each
// engine line shows which set it received.
EngineJob Job(int weight, bool twoPass, bool dvd = false) {
    EngineJob j;
    j.weight = weight;
    j.switches.twoPass = twoPass;
    j.dvd = dvd;
    j.inputFile = "/V/a.mpg";
    j.outputFile = "/V/a_Archos.avi";
    j.fourccEnc = "XVID";
    j.params = "PARAMS";
    j.pass1 = "PASS1";
    j.pass2 = "PASS2";
    return j;
}

} // namespace

// Stage lines carry the progress reached by the end of each step, in whole numbers. With weight
// 50, pass 1 ends at 50×40/100 = 20, pass 2 at 50×92/100 = 46, and the container rewrite at the
// full 50. The rewrite copies both streams into the underscored name.
TEST(JobScript, ArchosTwoPassExample) {
    const JobScript s = MakeJobScript(Job(50, true), "Archos 404 series", false);
    const std::string sepStep = "echo " + std::string(55, '=') + " >> 1.txt 2>> 2.txt";
    const std::vector<std::string> expected = {
        "./Stagor 20 1 \"Encoding PASS 1\"", "./mencoder \"/V/a.mpg\" PASS1 >> 1.txt 2>> 2.txt",
        kFiller, kFiller, sepStep, kFiller, kFiller, "./Stagor VDub \"/V/a_Archos.avi\"",
        "./Stagor 46 1 \"Encoding PASS 2\"", "./mencoder \"/V/a.mpg\" PASS2>> 1.txt 2>> 2.txt",
        "./Stagor 50 1 \"AVI container creation\"",
        "./mencoder \"/V/a_Archos.avi\" -noodml -audio-preload 1.0 -delay 0.1 -ovc copy -oac copy "
        "-ffourcc XVID -o \"/V/a_Archos_.avi\" >> 1.txt 2>> 2.txt",
        kFiller, kFiller,
        // The launcher removes the intermediate file once the rewritten one is there.
        "./Stagor VDub \"/V/a_Archos.avi\" \"/V/a_Archos_.avi\"", kFiller, kFiller,
        "echo " + std::string(55, '~') + " >> 1.txt", "echo " + std::string(55, '~') + " >> 2.txt",
        kFiller, kFiller, "./Stagor 50 5 \"/V/a_Archos.avi\""};
    // The exact count pins every padding and separator line as well as the steps.
    EXPECT_EQ(s.lines.size(), 22u);
    EXPECT_EQ(s.lines, expected);
    EXPECT_TRUE(s.rewrite);
    // The rewritten file, not the engine's output, is the job's final result.
    EXPECT_EQ(s.rewriteTarget, "/V/a_Archos_.avi");
    EXPECT_EQ(s.finalOutput, "/V/a_Archos_.avi");
}

// Without a rewrite, pass 2 runs to the full weight. With one, it stops at 92% and the container
// step takes the rest. For example weight 99 gives 99×40/100 = 39 and 99×92/100 = 91, and weight 1
// gives 0 for both passes. A preview has one stage at full weight and no rewrite.
TEST(JobScript, ShapesAndStageNumbers) {
    struct Case {
        const char* what;
        EngineJob job;
        const char* device;
        bool preview;
        std::vector<std::string> stages; // stage and delete lines, in order
        bool rewrite;
    } cases[] = {
        {"PDA two passes",
         Job(100, true),
         "PDA",
         false,
         {"./Stagor 40 1 \"Encoding PASS 1\"", "./Stagor VDub \"/V/a_Archos.avi\"",
          "./Stagor 100 1 \"Encoding PASS 2\"", "./Stagor 100 5 \"/V/a_Archos.avi\""},
         false},
        // Stage numbers are whole-number divisions: 39.6 gives 39, 91.7 gives 91.
        {"PDA two passes, weight 99",
         Job(99, true),
         "PDA",
         false,
         {"./Stagor 39 1 \"Encoding PASS 1\"", "./Stagor VDub \"/V/a_Archos.avi\"",
          "./Stagor 99 1 \"Encoding PASS 2\"", "./Stagor 99 5 \"/V/a_Archos.avi\""},
         false},
        {"Archos two passes, weight 99",
         Job(99, true),
         "Archos 504 series",
         false,
         {"./Stagor 39 1 \"Encoding PASS 1\"", "./Stagor VDub \"/V/a_Archos.avi\"",
          "./Stagor 91 1 \"Encoding PASS 2\"", "./Stagor 99 1 \"AVI container creation\"",
          "./Stagor VDub \"/V/a_Archos.avi\" \"/V/a_Archos_.avi\"",
          "./Stagor 99 5 \"/V/a_Archos.avi\""},
         true},
        {"DVD two passes, weight 1",
         Job(1, true, true),
         "Archos 404 series",
         false,
         {"./Stagor 0 1 \"Encoding PASS 1\"", "./Stagor 0 1 \"Encoding PASS 2\"",
          "./Stagor 1 1 \"AVI container creation\"",
          "./Stagor VDub \"/V/a_Archos.avi\" \"/V/a_Archos_.avi\"",
          "./Stagor 1 5 \"/V/a_Archos.avi\""},
         true},
        {"Archos one pass",
         Job(100, false),
         "Archos AV700 series",
         false,
         {"./Stagor 92 1 \"Encoding streams\"", "./Stagor 100 1 \"AVI container creation\"",
          "./Stagor VDub \"/V/a_Archos.avi\" \"/V/a_Archos_.avi\"",
          "./Stagor 100 5 \"/V/a_Archos.avi\""},
         true},
        {"Archos preview",
         Job(100, false),
         "Archos AV700 series",
         true,
         {"./Stagor 100 1 \"Encoding streams\"", "./Stagor 100 5 \"/V/a_Archos.avi\""},
         false},
        // A DVD preview keeps the Part's delete line, guarded: with no
        // rewrite there is nothing to replace the output, so it stays.
        {"Archos DVD preview",
         Job(100, false, true),
         "Archos AV700 series",
         true,
         {"./Stagor 100 1 \"Encoding streams\"",
          "./Stagor VDub \"/V/a_Archos.avi\" \"/V/a_Archos_.avi\"",
          "./Stagor 100 5 \"/V/a_Archos.avi\""},
         false},
        {"DVD two passes",
         Job(100, true, true),
         "PC",
         false,
         {"./Stagor 40 1 \"Encoding PASS 1\"", "./Stagor 100 1 \"Encoding PASS 2\"",
          "./Stagor 100 5 \"/V/a_Archos.avi\""},
         false},
    };
    for (const Case& c : cases) {
        const JobScript s = MakeJobScript(c.job, c.device, c.preview);
        std::vector<std::string> stages;
        int engines = 0;
        for (const std::string& line : s.lines) {
            // A search from position 0 that returns 0 is a prefix test: only launcher lines are
            // collected.
            if (line.rfind("./Stagor", 0) == 0)
                stages.push_back(line);
            if (line.find("./mencoder") != std::string::npos)
                ++engines;
        }
        EXPECT_EQ(stages, c.stages) << c.what;
        EXPECT_EQ(s.rewrite, c.rewrite) << c.what;
        // One engine run per pass, plus one for the container rewrite.
        EXPECT_EQ(engines, (c.job.twoPass() ? 2 : 1) + (c.rewrite ? 1 : 0)) << c.what;
        // Every script ends with a launcher line.
        EXPECT_EQ(s.lines.back().rfind("./Stagor", 0), 0u);
    }
}

// The intermediate file goes for exactly these 11 names, after a rewrite.
TEST(JobScript, DevicesWhoseIntermediateFileIsDeleted) {
    struct Case {
        const char* device;
        bool deletes;
    } cases[] = {
        {"Archos AV100/AV300 series", true},
        {"Archos AV400/PMA400 series", true},
        {"Archos AV500/Gmini500 series", true},
        {"Archos AV700 series", true},
        {"Archos 404 series", true},
        {"Archos 504 series", true},
        {"Archos 604 series", true},
        {"Archos Gmini400", true},
        {"Archos JBMM10/20 series", true},
        {"Archos AV100 series", true},
        {"Archos AV300 series", true},
        // Near misses: an exact comparison.
        {"Archos 404 series 2", false},
        {"archos 404 series", false},
        {"Archos", false},
        {"PDA", false},
    };
    // The launcher's guarded delete line: the engine's file, then the
    // rewritten file that must be there first.
    auto deleteLines = [](const JobScript& s) {
        // Counts only VDub lines naming the underscored file. The single-argument VDub after pass
        // 1 does not match.
        int n = 0;
        for (const std::string& line : s.lines)
            if (line.rfind("./Stagor VDub ", 0) == 0 &&
                line.find("_Archos_.avi") != std::string::npos)
                ++n;
        return n;
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DeletesIntermediate(c.device), c.deletes) << c.device;
        const JobScript s = MakeJobScript(Job(100, false), c.device, false);
        EXPECT_EQ(deleteLines(s), c.deletes ? 1 : 0) << c.device;
        // Every Archos name rewrites; a preview never deletes.
        EXPECT_EQ(deleteLines(MakeJobScript(Job(100, false), c.device, true)), 0) << c.device;
    }
}

// Copying the video overrides the two-pass switch. There is one "Encoding streams" stage at full
// weight, the engine gets the plain PARAMS, and no pass arguments appear anywhere.
TEST(JobScript, CopyWithTwoPassIsOnePass) {
    EngineJob j = Job(100, true);
    j.switches.videoCopy = true;
    const JobScript s = MakeJobScript(j, "PC", false);
    EXPECT_EQ(s.lines[0], "./Stagor 100 1 \"Encoding streams\"");
    EXPECT_EQ(s.lines[1], "./mencoder \"/V/a.mpg\" PARAMS >> 1.txt 2>> 2.txt");
    for (const std::string& line : s.lines)
        EXPECT_EQ(line.find("PASS"), std::string::npos) << line;
}

// The stem is unescaped (_ptvirg_ back to ;), and parts 1 to 3 get lower-case .vob names when no
// such files exist. cat joins them into the engine, which reads standard input through "-".
TEST(JobScript, DvdJoinerLine) {
    TestHome home;
    EngineJob j = Job(100, false, true);
    j.dvdParts = 3;
    j.dvdStem = home.root() + "VIDEO_TS_ptvirg_x/VTS_01";
    const JobScript s = MakeJobScript(j, "PC", false);
    const std::string stem = home.root() + "VIDEO_TS;x/VTS_01";
    EXPECT_EQ(s.lines[1], "./cat \"" + stem + "_1.vob\" \"" + stem + "_2.vob\" \"" + stem +
                              "_3.vob\" | ./mencoder PARAMS - >> 1.txt 2>> 2.txt");
}

// When a part exists on disk with an upper-case .VOB name, the joiner uses that name.
TEST(JobScript, DvdPartsResolveAgainstUpperCaseNames) {
    TestHome home;
    ASSERT_TRUE(WriteWholeFile(home.path("VTS_01_1.VOB"), "x"));
    EngineJob j = Job(100, false, true);
    j.dvdParts = 1;
    j.dvdStem = home.root() + "VTS_01";
    const JobScript s = MakeJobScript(j, "PC", false);
    EXPECT_EQ(s.lines[1].rfind("./cat \"" + home.root() + "VTS_01_1.VOB\" |", 0), 0u);
}

// The input holds quotes, a percent sign, $, backticks and a semicolon. The output holds
// backslashes. The saved file doubles each % for the interpreter, so the test undoes that and
// splits each line to get the exact paths back.
TEST(JobScript, PathsReachTheInterpreterUnchanged) {
    // What the interpreter does with a script line: "%%" back to "%", then
    // the common splitter.
    TestHome home;
    EngineJob j = Job(100, false);
    j.inputFile = "/V/in \"q\" 100% $HOME `x`;a.avi";
    j.outputFile = "/V/out\\\"dir\\/o 5%.avi";
    const JobScript s = MakeJobScript(j, "PC", false);
    const std::string file = home.path("temp.bat");
    ASSERT_TRUE(SaveToOEMFile(s.lines, file));
    const std::string text = *ReadWholeFile(file);
    EXPECT_NE(text.find("100%% $HOME"), std::string::npos);
    std::vector<std::string> lines = SplitLines(text);
    // Collapses each "%%" to one "%", leaving a lone "%" untouched, as the interpreter does.
    auto unpercent = [](std::string l) {
        std::string out;
        for (std::size_t i = 0; i < l.size(); ++i) {
            out += l[i];
            if (l[i] == '%' && i + 1 < l.size() && l[i + 1] == '%')
                ++i;
        }
        return out;
    };
    const auto engine = SplitCommandLine(unpercent(lines[1]));
    ASSERT_GE(engine.size(), 2u);
    EXPECT_EQ(engine[0], "./mencoder");
    EXPECT_EQ(engine[1], j.inputFile);
    // The closing launcher line has four words, and the last is the output path.
    const auto end = SplitCommandLine(unpercent(lines.back()));
    ASSERT_EQ(end.size(), 4u);
    EXPECT_EQ(end[3], j.outputFile);
}

// VDub returns 0 every time but deletes its input only when the target exists, is non-empty and is
// not older than the input. The test is skipped when the launcher has not been built.
TEST(JobScript, LauncherDeletesTheRewriteInputOnlyWhenItsResultIsThere) {
    TestHome home;
    const std::string stagor = ToolsDir() + "Stagor";
    if (!FileExists(stagor))
        GTEST_SKIP() << "the launcher is not built";
    const std::string input = home.path("a_Archos.avi"), target = home.path("a_Archos_.avi");
    auto vdub = [&] { return RunCapture(stagor, {"VDub", input, target}); };
    // Sets both access and modification times to the given moment.
    auto stamp = [](const std::string& path, std::time_t when) {
        const timespec times[2] = {{when, 0}, {when, 0}};
        ::utimensat(AT_FDCWD, path.c_str(), times, 0);
    };
    ASSERT_TRUE(WriteWholeFile(input, "engine output"));
    // The rewrite failed: nothing written.
    EXPECT_EQ(vdub(), 0);
    EXPECT_TRUE(FileExists(input));
    // The rewrite wrote an empty file: still kept.
    ASSERT_TRUE(WriteWholeFile(target, ""));
    EXPECT_EQ(vdub(), 0);
    EXPECT_TRUE(FileExists(input));
    // A rewritten file older than the input is a leftover of an earlier run.
    ASSERT_TRUE(WriteWholeFile(target, "rewritten"));
    // A target 100 seconds older than the input counts as a leftover, so the input is kept.
    stamp(target, std::time(nullptr) - 100);
    EXPECT_EQ(vdub(), 0);
    EXPECT_TRUE(FileExists(input));
    // Once the target is newer than the input, the input is removed and the target stays.
    stamp(target, std::time(nullptr) + 1);
    EXPECT_EQ(vdub(), 0);
    EXPECT_FALSE(FileExists(input));
    EXPECT_TRUE(FileExists(target));
}

TEST(JobScript, LauncherArguments) {
    const EngineJob j = Job(46, false);
    // The launcher gets -e, the weight and the output's folder, which is /V for /V/a_Archos.avi.
    EXPECT_EQ(LauncherArguments(j), (std::vector<std::string>{"-e", "46", "/V"}));
    // An underscore goes before the extension, and the extension's letter case is kept.
    EXPECT_EQ(RewriteTarget("/x/clip_Archos.AVI"), "/x/clip_Archos_.AVI");
}
