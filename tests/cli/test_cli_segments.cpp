// One long input encoded in segments side by side: the file a device gets
// equals the one-piece encode's, and a stop leaves nothing behind. The real
// engine on a clip just over a minute, a moving picture and a tone.
#include "app/jobs/jobscript.h"
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "platform/processes.h"
#include "tests/support/cli.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// 66 s at 25 fps: two pieces of 825 frames, the cut at 32.98 s.
ClipSpec LongClip() {
    ClipSpec c;
    c.width = 176;
    c.height = 144;
    c.seconds = 66;
    c.audioCodec = "aac";
    return c;
}
constexpr double kJoin = 32.98;

std::string AudioChecksum(const std::string& path) {
    std::string out;
    RunCapture("ffmpeg", {"-v", "error", "-i", path, "-map", "0:a", "-c", "copy", "-f", "md5", "-"},
               &out);
    return out;
}

constexpr int kRate = 22050;

// The decoded sound, mono, as 16-bit samples.
std::vector<int16_t> DecodedAudio(const std::string& path) {
    std::string out;
    RunCapture("ffmpeg",
               {"-v", "error", "-i", path, "-map", "0:a", "-ac", "1", "-ar", std::to_string(kRate),
                "-f", "s16le", "-"},
               &out);
    std::vector<int16_t> samples(out.size() / 2);
    std::memcpy(samples.data(), out.data(), samples.size() * 2);
    return samples;
}

} // namespace

// The segmented file against the one-piece encode of the same task: the
// same frames, picture and FourCC, the very same audio stream, and the
// same distance between the ends of sound and picture; the 440 Hz tone runs
// on through the join, with no silence and no broken period.
TEST(CliSegments, SegmentedEncodeEqualsTheOnePieceEncode) {
    TestHome home;
    const std::string dir = home.root();
    ASSERT_TRUE(MakeClip(dir + "in.mp4", LongClip()));
    std::string out, err;
    ASSERT_EQ(
        RunCli({"encode", "--jobs", "1", "--device", "PDA", "-o", dir + "one.avi", dir + "in.mp4"},
               &out, &err),
        0)
        << err;
    EXPECT_EQ(err.find("Joining the segments"), std::string::npos) << err;
    ASSERT_EQ(
        RunCli({"encode", "--jobs", "2", "--device", "PDA", "-o", dir + "seg.avi", dir + "in.mp4"},
               &out, &err),
        0)
        << err;
    EXPECT_NE(err.find("Encoding streams (1/2)"), std::string::npos) << err;

    const MediaFacts one = ProbeMedia(dir + "one.avi");
    const MediaFacts seg = ProbeMedia(dir + "seg.avi");
    EXPECT_TRUE(seg.decodes);
    EXPECT_EQ(VideoFrames(dir + "seg.avi"), VideoFrames(dir + "one.avi"));
    EXPECT_EQ(seg.width, 176);
    EXPECT_EQ(seg.height, 144);
    EXPECT_EQ(seg.fourcc, "DX50");
    EXPECT_EQ(seg.videoCodec, "mpeg4");
    EXPECT_EQ(seg.audioCodec, "mp3");
    EXPECT_EQ(one.fourcc, "DX50");
    EXPECT_EQ(AudioChecksum(dir + "seg.avi"), AudioChecksum(dir + "one.avi"));
    EXPECT_NEAR(seg.videoSeconds, one.videoSeconds, 0.04);
    EXPECT_NEAR(seg.audioSeconds - seg.videoSeconds, one.audioSeconds - one.videoSeconds, 0.04);
    EXPECT_GT(seg.videoSeconds, 65.5);
    EXPECT_GE(seg.audioSeconds, seg.videoSeconds);

    // Around the join: every 10 ms keeps the tone's strength, and the
    // crossings of zero keep its half period (25 samples at 22050 Hz).
    const std::vector<int16_t> pcm = DecodedAudio(dir + "seg.avi");
    const std::size_t from = static_cast<std::size_t>((kJoin - 0.5) * kRate);
    const std::size_t to = static_cast<std::size_t>((kJoin + 0.5) * kRate);
    ASSERT_GT(pcm.size(), to);
    double peak = 0;
    for (std::size_t i = from; i < to; ++i)
        peak = std::max(peak, std::abs(static_cast<double>(pcm[i])));
    ASSERT_GT(peak, 1000);
    const std::size_t window = kRate / 100;
    for (std::size_t start = from; start + window <= to; start += window) {
        double sum = 0;
        for (std::size_t i = start; i < start + window; ++i)
            sum += static_cast<double>(pcm[i]) * pcm[i];
        EXPECT_GT(std::sqrt(sum / window), peak * 0.4) << "silence at " << double(start) / kRate;
    }
    const double half = kRate / 880.0;
    std::size_t last = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        if ((pcm[i - 1] < 0) == (pcm[i] < 0))
            continue;
        if (last) {
            EXPECT_NEAR(double(i - last), half, 3.0) << "at " << double(i) / kRate;
        }
        last = i;
    }
    EXPECT_TRUE(PartialsIn(dir).empty());
    EXPECT_FALSE(std::filesystem::exists(CliWorkspace() + "jobs"));
}

// Two passes run per piece, each with its own pass log: the file keeps the
// one-piece two-pass encode's frames and its very audio.
TEST(CliSegments, TwoPassPiecesKeepTheOnePieceFrames) {
    TestHome home;
    const std::string dir = home.root();
    ASSERT_TRUE(MakeClip(dir + "in.mp4", LongClip()));
    std::string out, err;
    ASSERT_EQ(RunCli({"add", "--list", dir + "l.mvr", "--device", "PDA", "-o", dir + "one.avi",
                      dir + "in.mp4"},
                     &out, &err),
              0)
        << err;
    const auto listed = LoadTaskList(dir + "l.mvr");
    ASSERT_TRUE(listed && listed->size() == 1u);
    // The fourth switch of the last field asks for two passes.
    std::string record = (*listed)[0];
    const std::size_t switches = record.rfind(',') + 1;
    std::size_t at = switches;
    for (int k = 0; k < 3; ++k)
        at = record.find(';', at) + 1;
    ASSERT_EQ(record.substr(at, 2), "0;");
    record[at] = '1';
    ASSERT_TRUE(SaveTaskList(dir + "one.mvr", {record}));
    const std::size_t name = record.find("one.avi");
    ASSERT_NE(name, std::string::npos);
    ASSERT_TRUE(SaveTaskList(dir + "seg.mvr", {record.replace(name, 3, "seg")}));
    ASSERT_EQ(RunCli({"run", "--jobs", "1", "--device", "PDA", dir + "one.mvr"}, &out, &err), 0)
        << err;
    ASSERT_EQ(RunCli({"run", "--jobs", "2", "--device", "PDA", dir + "seg.mvr"}, &out, &err), 0)
        << err;
    EXPECT_NE(err.find("Encoding PASS 2 (1/2)"), std::string::npos) << err;
    const MediaFacts seg = ProbeMedia(dir + "seg.avi");
    EXPECT_TRUE(seg.decodes);
    EXPECT_EQ(seg.fourcc, "DX50");
    EXPECT_EQ(VideoFrames(dir + "seg.avi"), VideoFrames(dir + "one.avi"));
    EXPECT_EQ(AudioChecksum(dir + "seg.avi"), AudioChecksum(dir + "one.avi"));
    EXPECT_TRUE(PartialsIn(dir).empty());
}

// A stop while the pieces run ends every engine, leaves nothing under the
// output's name and no piece of it beside.
TEST(CliSegments, StopLeavesNothingUnderTheOutputName) {
    TestHome home;
    const std::string dir = home.root();
    ASSERT_TRUE(MakeClip(dir + "in.mp4", LongClip()));
    // A first run sets the workspace up.
    std::string out, err;
    ASSERT_EQ(RunCli({"probe", dir + "in.mp4"}, &out, &err), 0) << err;
    const std::string workspace = CliWorkspace();
    const std::string output = dir + "out.avi";
    SpawnOptions options;
    options.stdoutFile = dir + "out.txt";
    options.stderrFile = dir + "err.txt";
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    const pid_t cli =
        SpawnProcess(CliPath(),
                     {"encode", "--jobs", "2", "--device", "PDA", "-o", output, dir + "in.mp4"},
                     options)
            .valueOr(-1);
    ASSERT_GT(cli, 0);
    // The second piece has its job folder and the engines are at work.
    const bool running = PollFor(
        [&] {
            int engines = 0;
            for (const ProcessInfo& p : ProcessesBesideCli(workspace))
                engines += p.name == "mencoder";
            return engines >= 2 && std::filesystem::exists(workspace + "jobs/2/temp.bat");
        },
        60000, 20);
    ASSERT_TRUE(running) << ReadWholeFile(dir + "err.txt").value_or("");
    ::kill(cli, SIGINT);
    EXPECT_NE(WaitProcess(cli), 0);
    EXPECT_FALSE(std::filesystem::exists(output));
    EXPECT_TRUE(PartialsIn(dir).empty());
    EXPECT_TRUE(ProcessesBesideCli(workspace).empty());
    EXPECT_FALSE(std::filesystem::exists(workspace + "jobs"));
}

// A piece that fails fails its task: the other pieces end, nothing of the
// task stays beside its output, and the list goes on with the next task.
TEST(CliSegments, AFailedPieceFailsItsTaskAndTheListGoesOn) {
    TestHome home;
    const std::string dir = home.root();
    ASSERT_TRUE(MakeClip(dir + "long.mp4", LongClip()));
    ClipSpec shortClip = LongClip();
    shortClip.seconds = 2;
    ASSERT_TRUE(MakeClip(dir + "short.mp4", shortClip));
    std::string out, err;
    ASSERT_EQ(RunCli({"probe", dir + "short.mp4"}, &out, &err), 0) << err;
    const std::string workspace = CliWorkspace();
    SpawnOptions options;
    options.stdoutFile = dir + "out.txt";
    options.stderrFile = dir + "err.txt";
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    const pid_t cli = SpawnProcess(CliPath(),
                                   {"encode", "--jobs", "2", "--device", "PDA", dir + "long.mp4",
                                    dir + "short.mp4"},
                                   options)
                          .valueOr(-1);
    ASSERT_GT(cli, 0);
    // The second piece's engine is killed while it works.
    bool killed = false;
    PollFor(
        [&] {
            for (const ProcessInfo& p : ProcessesBesideCli(workspace))
                if (p.name == "mencoder" && p.workingDir == workspace + "jobs/2")
                    killed = ::kill(p.pid, SIGKILL) == 0 || killed;
            return killed;
        },
        60000, 20);
    ASSERT_TRUE(killed) << "the second piece was never seen";
    EXPECT_EQ(WaitProcess(cli), 1);
    const std::string errText = ReadWholeFile(dir + "err.txt").value_or("");
    EXPECT_NE(errText.find("task failed: " + dir + "long_PocketPC.avi: "), std::string::npos)
        << errText;
    EXPECT_FALSE(std::filesystem::exists(dir + "long_PocketPC.avi"));
    EXPECT_TRUE(ProbeMedia(dir + "short_PocketPC.avi").decodes) << errText;
    EXPECT_TRUE(PartialsIn(dir).empty());
    EXPECT_TRUE(ProcessesBesideCli(workspace).empty());
}
