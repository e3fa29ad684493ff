// Which tasks are cut into segments, where, and the pieces' edit lists.
#include "app/jobs/segments.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

TaskSettings LongTask() {
    TaskSettings s;
    s.input = "/v/film.mp4";
    s.output = "/v/film_PocketPC.avi";
    s.sampleRate = "22050";
    s.audioBitrate = "24";
    s.channels = "Mono";
    return s;
}

EngineJob Build(const TaskSettings& task, const std::string& device = "PDA") {
    BuildSettings b;
    b.device = device;
    const Result<EngineJob> job = BuildEngineJob(MakeTaskRecord(task) + ",100", b);
    EXPECT_TRUE(job) << job.error();
    return job.valueOr({});
}

const InputTiming kLong{66, 25, true};

} // namespace

// Two pieces of 66 s at 25 fps meet halfway between frames 824 and 825;
// the pieces' count follows the cores and a piece of at least 30 s.
TEST(Segments, CutsFallHalfwayBetweenFramesAndFollowTheCores) {
    struct Case {
        int cores;
        InputTiming input;
        std::vector<double> cuts;
    } cases[] = {
        {2, kLong, {32.98}},
        {2, {60.0, 25, true}, {}},       // a minute: one piece
        {2, {60.04, 25, true}, {30.02}}, // just past it: two, of 751 and 750 frames
        {3, {89.96, 25, true}, {44.98}}, // not three pieces of 30 s
        {3, {90, 25, true}, {29.98, 59.98}},
        {8, {90, 25, true}, {29.98, 59.98}},
        {3, {90, 30000.0 / 1001, true}, {(899 - 0.5) * 1001 / 30000, (1798 - 0.5) * 1001 / 30000}},
        {1, kLong, {}},
        {2, {66, 25, false}, {}}, // an estimated length
        {2, {66, 0, true}, {}},   // no frame rate
    };
    for (const Case& c : cases) {
        const SegmentPlan plan = PlanSegments(Build(LongTask()), "PDA", false, c.cores, c.input);
        ASSERT_EQ(plan.cuts.size(), c.cuts.size()) << c.cores << " " << c.input.seconds;
        EXPECT_EQ(plan.reason.empty(), !c.cuts.empty()) << plan.reason;
        for (std::size_t k = 0; k < c.cuts.size(); ++k)
            EXPECT_NEAR(plan.cuts[k], c.cuts[k], 1e-9) << c.cores << " " << c.input.seconds;
    }
}

// The kinds that always run in one piece, each with its reason; one- and
// two-pass encodes of a file, with or without sound, are cut.
TEST(Segments, KindsRunInOnePieceWithTheirReason) {
    struct Case {
        const char* what;
        std::function<void(TaskSettings&)> change;
        std::string device;
        bool preview;
        bool cut;
    } cases[] = {
        {"plain", [](TaskSettings&) {}, "PDA", false, true},
        {"two-pass", [](TaskSettings& s) { s.switches.twoPass = true; }, "PDA", false, true},
        {"xvid", [](TaskSettings& s) { s.switches.xvid = true; }, "PC", false, true},
        {"no sound", [](TaskSettings& s) { s.switches.noAudio = true; }, "PDA", false, true},
        {"preview", [](TaskSettings&) {}, "PDA", true, false},
        {"dvd",
         [](TaskSettings& s) {
             s.dvd = true;
             s.dvdStem = "/d/VIDEO_TS/VTS_01";
             s.dvdParts = 2;
         },
         "PDA", false, false},
        {"cut",
         [](TaskSettings& s) {
             s.cutStart = "5";
             s.cutLength = "70";
         },
         "PDA", false, false},
        {"video copy", [](TaskSettings& s) { s.switches.videoCopy = true; }, "PDA", false, false},
        {"audio copy", [](TaskSettings& s) { s.switches.audioCopy = true; }, "PDA", false, false},
        {"telecine", [](TaskSettings& s) { s.switches.ivtc = true; }, "PDA", false, false},
        {"fixed rate", [](TaskSettings& s) { s.switches.fixedFps = true; }, "PDA", false, false},
        {"archos", [](TaskSettings&) {}, "Archos 504 series", false, false},
    };
    for (const Case& c : cases) {
        TaskSettings task = LongTask();
        c.change(task);
        const EngineJob job = Build(task, c.device);
        const SegmentPlan plan = PlanSegments(job, c.device, c.preview, 2, kLong);
        EXPECT_EQ(!plan.cuts.empty(), c.cut) << c.what << ": " << plan.reason;
        EXPECT_EQ(SegmentKindReason(job, c.device, c.preview).empty(), c.cut) << c.what;
    }
}

// Each piece skips what lies outside it; the first keeps the sound, the
// others run silent, each pass writes the piece's own file.
TEST(Segments, PiecesSkipWhatLiesOutsideThem) {
    const SegmentPlan plan =
        PlanSegments(Build(LongTask()), "PDA", false, 3, InputTiming{90, 25, true});
    ASSERT_EQ(plan.pieces(), 3);
    EXPECT_EQ(PieceEditList(plan, 0), "29.9800 10000000 0\n");
    EXPECT_EQ(PieceEditList(plan, 1), "0 29.9800 0\n59.9800 10000000 0\n");
    EXPECT_EQ(PieceEditList(plan, 2), "0 59.9800 0\n");

    TaskSettings task = LongTask();
    task.switches.twoPass = true;
    const EngineJob job = Build(task);
    const SegmentFiles files{{"/v/p1", "/v/p2", "/v/p3"}, "/v/a", "/v/v", "/v/o"};
    for (int k = 0; k < 3; ++k) {
        std::vector<std::string> engine;
        for (const std::string& line : PieceScript(job, plan, k, files, "../../"))
            if (line.rfind("../../mencoder ", 0) == 0)
                engine.push_back(line);
        ASSERT_EQ(engine.size(), 2u) << k;
        for (const std::string& line : engine) {
            EXPECT_NE(line.find("\"/v/film.mp4\" -edl cut.edl -hr-edl-seek "), std::string::npos);
            EXPECT_NE(line.find(" -o \"" + files.pieces[k] + "\" >> 1.txt 2>> 2.txt"),
                      std::string::npos)
                << line;
        }
        EXPECT_NE(engine[0].find("-nosound"), std::string::npos);
        EXPECT_EQ(engine[1].find("-oac mp3lame") != std::string::npos, k == 0) << engine[1];
        EXPECT_EQ(engine[1].find("-nosound") != std::string::npos, k != 0) << engine[1];
    }
}
