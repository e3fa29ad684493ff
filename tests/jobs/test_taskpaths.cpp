// The checks that keep a task from destroying its input or running for
// ever: the names of "Add", the files of a job, the numbers of a record.
#include "app/jobs/commandbuilder.h"
#include "app/jobs/taskpaths.h"
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "tests/support/testenv.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>

namespace {

// True when t occurs in s; an empty t is always found.
bool Has(const std::string& s, const std::string& t) {
    return s.find(t) != std::string::npos;
}

} // namespace

TEST(TaskPaths, OutputsThatAreInputsAndNamesTheListCannotKeep) {
    TestHome home;
    const std::string d = home.root();
    // V2_.AVI in capitals tests the case-blind match of the Archos rewrite name.
    for (const char* name : {"wide.avi", "v_.avi", "V2_.AVI", "other.avi"})
        ASSERT_TRUE(WriteWholeFile(d + name, "video"));
    ASSERT_EQ(::mkdir((d + "sub").c_str(), 0700), 0);
    // A hard link and a symbolic link to wide.avi, so the check must compare the files named, not
    // only the text of the paths.
    ASSERT_EQ(::link((d + "wide.avi").c_str(), (d + "hard.avi").c_str()), 0);
    ASSERT_EQ(::symlink((d + "wide.avi").c_str(), (d + "link.avi").c_str()), 0);

    struct Case {
        std::string input, output, device;
        std::optional<PathProblem> expected;
    } cases[] = {
        {d + "wide.avi", d + "wide_PocketPC.avi", "PDA", std::nullopt},
        {d + "wide.avi", d + "wide.avi", "PDA", PathProblem::OutputIsInput},
        {d + "wide.avi", d + "sub/../wide.avi", "PDA", PathProblem::OutputIsInput},
        {d + "wide.avi", d + "./wide.avi", "PDA", PathProblem::OutputIsInput},
        {d + "wide.avi", d + "hard.avi", "PDA", PathProblem::OutputIsInput},
        {d + "link.avi", d + "wide.avi", "PDA", PathProblem::OutputIsInput},
        {d + "wide.avi", d + "link.avi", "PDA", PathProblem::OutputIsInput},
        // The Archos rewrite writes "<output>_.avi", found without case.
        {d + "v_.avi", d + "v.avi", "Archos 404 series", PathProblem::OutputIsInput},
        {d + "V2_.AVI", d + "v2.avi", "Archos AV500/Gmini500 series", PathProblem::OutputIsInput},
        {d + "v_.avi", d + "v.avi", "PDA", std::nullopt},
        {d + "a\nb.avi", d + "ab.avi", "PDA", PathProblem::LineBreak},
        {d + "a_comma_b.avi", d + "ab.avi", "PDA", PathProblem::EscapeText},
        {d + "wide.avi", d + "x_ptvirg_y.avi", "PDA", PathProblem::EscapeText},
        // The escapes are matched as the reader replaces them: case counts.
        {d + "a_COMMA_b.avi", d + "ab.avi", "PDA", std::nullopt},
    };
    // Each case is one input and one output; nullopt means the paths pass.
    for (const Case& c : cases) {
        const PathStatus check = CheckTaskPaths({c.input}, {c.output}, c.device);
        EXPECT_EQ(check.ok(), !c.expected) << c.input << " -> " << c.output;
        if (!check.ok() && c.expected) {
            EXPECT_EQ(check.error().problem, *c.expected) << c.input << " -> " << c.output;
            // Every problem has a nonempty text and a nonempty key.
            EXPECT_FALSE(PathProblemText(check.error().problem).empty());
            EXPECT_STRNE(PathProblemKey(check.error().problem), "");
        }
    }
    // Several inputs chosen together: one's output may not be another.
    const PathStatus together = CheckTaskPaths({d + "wide.avi", d + "other.avi"},
                                               {d + "wide_PC.avi", d + "wide.avi"}, "PC");
    ASSERT_FALSE(together);
    EXPECT_EQ(together.error().problem, PathProblem::OutputIsInput);
    // The refused check leaves the input untouched.
    EXPECT_EQ(ReadWholeFile(d + "wide.avi"), "video");
}

TEST(TaskPaths, JobOfARecordThatWouldDestroyItsInput) {
    TestHome home;
    const std::string d = home.root();
    ASSERT_TRUE(WriteWholeFile(d + "in.avi", "video"));
    // The second part of the DVD title with stem VTS_01 is named VTS_01_2.VOB.
    ASSERT_TRUE(WriteWholeFile(d + "VTS_01_2.VOB", "part"));
    struct Case {
        TaskSettings task;
        std::string device;
        bool runs;
    } cases[4];
    cases[0].task.input = d + "in.avi", cases[0].task.output = d + "in_PC.avi";
    cases[0].device = "PC", cases[0].runs = true;
    cases[1].task.input = d + "in.avi", cases[1].task.output = d + "in.avi";
    cases[1].device = "PC", cases[1].runs = false;
    // With the Archos 404 device, output in.avi is rewritten to in_.avi, which is this case's
    // input.
    cases[2].task.input = d + "in_.avi", cases[2].task.output = d + "in.avi";
    ASSERT_TRUE(WriteWholeFile(d + "in_.avi", "video"));
    cases[2].device = "Archos 404 series", cases[2].runs = false;
    // A DVD title whose output is its second part.
    cases[3].task.dvd = true, cases[3].task.dvdParts = 2, cases[3].task.dvdStem = d + "VTS_01";
    cases[3].task.output = d + "VTS_01_2.VOB";
    cases[3].device = "PC", cases[3].runs = false;
    for (const Case& c : cases) {
        // The record gets a progress weight of 100 appended.
        const std::string record = MakeTaskRecord(c.task) + ",100";
        BuildSettings b;
        b.device = c.device;
        // Building succeeds in every case; the destructive ones are refused only by the file
        // checks.
        const Result<EngineJob> job = BuildEngineJob(record, b);
        ASSERT_TRUE(job) << job.error();
        const Status kept = CheckJobFiles(*job, c.device);
        EXPECT_EQ(kept.ok(), c.runs) << c.task.output;
        // CheckTasksCanRun on a one-record list must agree with CheckJobFiles.
        EXPECT_EQ(CheckTasksCanRun({record}, b).ok(), c.runs);
        if (!c.runs) {
            EXPECT_TRUE(Has(kept.error(), "overwrite the input")) << kept.error();
        }
    }
}

// Numbers of a hand-made list that would keep the builder or the engine
// busy for ever are refused with the field named, and at once.
TEST(TaskPaths, RecordNumbersHaveBounds) {
    // Each case changes a default task and names a fragment of the expected error; an empty
    // fragment means the record builds. The bounds shown here are 1 to 99 parts and a frame rate
    // of 1 to 240.
    struct Case {
        const char* what;
        std::function<void(TaskSettings&)> change;
        const char* message; // "" when the record builds
    } cases[] = {
        {"plain", [](TaskSettings&) {}, ""},
        {"dvd parts", [](TaskSettings& t) { t.dvd = true, t.dvdParts = 999999999; },
         "the part count '999999999' is out of range (1 to 99)"},
        {"dvd parts 0", [](TaskSettings& t) { t.dvd = true, t.dvdParts = 0; }, "part count"},
        {"dvd 99 parts", [](TaskSettings& t) { t.dvd = true, t.dvdParts = 99; }, ""},
        {"fps", [](TaskSettings& t) { t.switches.fixedFps = true, t.frameRateText = "1e308"; },
         "the frame rate '1e308' is out of range (1 to 240)"},
        {"fps huge", [](TaskSettings& t) { t.switches.fixedFps = true, t.frameRateText = "99999"; },
         "frame rate"},
        {"fps 0", [](TaskSettings& t) { t.switches.fixedFps = true, t.frameRateText = "0"; },
         "frame rate"},
        {"fps film",
         [](TaskSettings& t) { t.switches.fixedFps = true, t.frameRateText = "23.976"; }, ""},
        // Not fixed: the text is never handed to the engine.
        {"fps unused", [](TaskSettings& t) { t.frameRateText = "1e308"; }, ""},
        {"quality", [](TaskSettings& t) { t.quality = "99999999"; }, "the video quality"},
        {"volume", [](TaskSettings& t) { t.volume = "361"; }, "the volume"},
        {"saturation", [](TaskSettings& t) { t.saturation = "73"; }, "the saturation"},
        {"contrast", [](TaskSettings& t) { t.contrast = "61"; }, "the contrast"},
        {"brightness", [](TaskSettings& t) { t.brightness = "81"; }, "the brightness"},
        {"size", [](TaskSettings& t) { t.scaledWidth = 100000; }, "the picture size"},
        {"size 0", [](TaskSettings& t) { t.scaledHeight = 0; }, "the picture size"},
        {"crop", [](TaskSettings& t) { t.crop = "320:99999"; }, "the crop size"},
        {"cut", [](TaskSettings& t) { t.cutStart = "5", t.cutLength = "99999999999"; },
         "the cut length"},
        {"rate", [](TaskSettings& t) { t.sampleRate = "999999999"; }, "the sample rate"},
        {"audio bit rate", [](TaskSettings& t) { t.audioBitrate = "100000"; }, "audio bit rate"},
        {"bad boolean", [](TaskSettings& t) { t.brightness = "0;maybe"; }, "not a valid"},
    };
    for (const Case& c : cases) {
        TaskSettings t;
        t.input = "/v/clip.avi";
        t.output = "/v/clip_PC.avi";
        t.dvdStem = "/v/VTS_01";
        c.change(t);
        std::string record = MakeTaskRecord(t) + ",100";
        BuildSettings b;
        b.device = "PC";
        // Timing the build catches a number that would keep it busy: each case must finish within
        // 5 seconds.
        const auto start = std::chrono::steady_clock::now();
        const Result<EngineJob> built = BuildEngineJob(record, b);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5)) << c.what;
        // error() is read even on success; with an empty expected fragment the Has check passes
        // for any text, so only ok() decides those cases.
        const std::string& error = built.error();
        EXPECT_EQ(built.ok(), std::string(c.message).empty()) << c.what << ": " << error;
        EXPECT_TRUE(Has(error, c.message)) << c.what << ": " << error;
    }
    // The progress weight and the size weight.
    TaskSettings t;
    t.input = "/v/clip.avi";
    t.output = "/v/clip_PC.avi";
    // A progress weight of 101 is refused, while 100 builds in every case above.
    const Result<EngineJob> overweight =
        BuildEngineJob(MakeTaskRecord(t) + ",101", BuildSettings{});
    EXPECT_FALSE(overweight);
    EXPECT_TRUE(Has(overweight.error(), "progress weight")) << overweight.error();
    // Two tasks with a size weight of 9e15 each are refused when weighed together.
    t.sizeWeight = 9'000'000'000'000'000LL;
    std::vector<std::string> records = {MakeTaskRecord(t), MakeTaskRecord(t)};
    const std::vector<std::string> before = records;
    const Status weighed = ApplyWeights(records);
    EXPECT_FALSE(weighed);
    EXPECT_TRUE(Has(weighed.error(), "size weight")) << weighed.error();
    // A refused weighting leaves the records exactly as they were.
    EXPECT_EQ(records, before);
}
