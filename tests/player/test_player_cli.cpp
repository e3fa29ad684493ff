// movarin-cli's faces of the picture tools: the preview sample and the cut.
#include "common/fileio.h"
#include "tests/support/media.h"
#include "tests/support/testenv.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

int RunCli(const std::vector<std::string>& args, std::string* out, std::string* err) {
    ::unsetenv("DISPLAY");
    ::unsetenv("QT_QPA_PLATFORM");
    return RunCapture(ToolsDir() + "movarin-cli", args, out, err);
}

} // namespace

TEST(PlayerCli, PreviewAndCutGiveFilesOfTheirLength) {
    TestHome home;
    const std::string dir = home.root();
    ClipSpec clip;
    clip.width = 176;
    clip.height = 144;
    clip.seconds = 14;
    ASSERT_TRUE(MakeClip(dir + "clip.avi", clip));
    std::string out, err;

    // A sample of 10 s from second 3, for an Archos player: the engine's
    // own file, without the container rewrite of a real encode.
    ASSERT_EQ(RunCli({"preview", "--device", "Archos 404 series", "--start", "3", "-o",
                      dir + "sample.avi", dir + "clip.avi"},
                     &out, &err),
              0)
        << err;
    MediaFacts m = ProbeMedia(dir + "sample.avi");
    EXPECT_TRUE(m.decodes);
    EXPECT_EQ(m.fourcc, "XVID");
    EXPECT_NEAR(m.videoSeconds, 10.0, 0.3);
    EXPECT_NEAR(m.audioSeconds, 10.0, 0.3);
    EXPECT_FALSE(FileExists(dir + "sample_.avi"));

    // A random start still leaves a whole sample inside a 14 s input
    // (it starts between 1 and 9). Unnamed, it goes to the workspace, not
    // over the input's encode, and its path is printed.
    ASSERT_EQ(RunCli({"preview", "--device", "PDA", dir + "clip.avi"}, &out, &err), 0) << err;
    EXPECT_FALSE(FileExists(dir + "clip_PocketPC.avi"));
    ASSERT_NE(out.find("/Preview_clip_PocketPC.avi\n"), std::string::npos) << out;
    m = ProbeMedia(out.substr(0, out.find('\n')));
    EXPECT_TRUE(m.decodes);
    EXPECT_GT(m.videoSeconds, 4.7);
    EXPECT_LT(m.videoSeconds, 10.3);

    ASSERT_EQ(RunCli({"encode", "--device", "PDA", "--cut", "2,3", "-o", dir + "cut.avi",
                      dir + "clip.avi"},
                     &out, &err),
              0)
        << err;
    m = ProbeMedia(dir + "cut.avi");
    EXPECT_TRUE(m.decodes);
    EXPECT_EQ(m.width, 176);
    EXPECT_EQ(m.fourcc, "DX50");
    EXPECT_NEAR(m.videoSeconds, 3.0, 0.3);
    EXPECT_NEAR(m.audioSeconds, 3.0, 0.3);

    struct Case {
        std::vector<std::string> args;
        const char* message;
    } bad[] = {
        {{"encode", "--cut", "2", dir + "clip.avi"}, "START,LENGTH"},
        {{"encode", "--cut", "2,0", dir + "clip.avi"}, "START,LENGTH"},
        {{"preview", "--start", "x", dir + "clip.avi"}, "whole seconds"},
        {{"preview", "--cut", "1,2", dir + "clip.avi"}, "own 10-second cut"},
        {{"preview", dir + "clip.avi", dir + "clip.avi"}, "one input"},
    };
    for (const Case& c : bad) {
        EXPECT_EQ(RunCli(c.args, &out, &err), 2) << c.message;
        EXPECT_NE(err.find(c.message), std::string::npos) << err;
    }
}
