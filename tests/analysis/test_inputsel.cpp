// Input selection rules without windows: size fitting, DVD titles on disk,
// output names, and the track chooser's apply rules.
#include "app/analysis/inputsel.h"
#include "app/frame/qtstrings.h"
#include "common/fileio.h"
#include "tests/support/testenv.h"

#include "qtprint.h"

#include <gtest/gtest.h>

#include <QDir>

// Each case: probed width and height as text, the device maximum, the device name and the expected
// size. 720x576 into 320x240 is height-bound: 720x240/576 = 300. 720x570 is within 7 of 576, so it
// snaps to 720x576, while 530 stays.
TEST(FitInputSize, Cases) {
    const struct {
        const char* w;
        const char* h;
        int lmax, hmax;
        const char* device;
        int vidL, vidH;
    } cases[] = {
        {"720", "576", 320, 240, "Pocket PC", 300, 240},
        {"720", "480", 320, 240, "Pocket PC", 320, 212},
        {"352", "288", 640, 480, "VGA Pocket PC", 352, 288},
        {"720", "405", 320, 240, "Pocket PC", 320, 180},
        // No upscaling for the big Archos: the fit stands, rounded to 16.
        {"352", "288", 640, 480, "Archos AV100/AV300 series", 592, 480},
        {"720", "576", 320, 240, "Sony PSP", 304, 240},
        // Within 7 of the maximum snaps to it.
        {"720", "570", 720, 576, "TV", 720, 576},
        {"720", "530", 720, 576, "TV", 720, 530},
        // No probed size: the device maximum.
        {"", "", 320, 240, "Pocket PC", 320, 240},
        {"0", "", 320, 240, "Pocket PC", 320, 240},
    };
    for (const auto& c : cases) {
        // The probed sizes arrive as text; an empty or "0" width yields the device maximum.
        const FittedSize s = FitInputSize(c.w, c.h, c.lmax, c.hmax, c.device);
        EXPECT_EQ(s.width, c.vidL) << c.w << "x" << c.h << " " << c.device;
        EXPECT_EQ(s.height, c.vidH) << c.w << "x" << c.h << " " << c.device;
    }
}

TEST(OutputNames, Rules) {
    // The extension is replaced by "_<device>.avi"; the dot in "/v.d" is part of a folder name and
    // is not taken as an extension.
    EXPECT_EQ(OutputNameFor("/v/clip.mpg", "Smartphone"), "/v/clip_Smartphone.avi");
    EXPECT_EQ(OutputNameFor("/v.d/clip", "PPC"), "/v.d/clip_PPC.avi");
    // Each input's base name is placed in the output folder, whatever its own folder and
    // extension.
    EXPECT_EQ(OutputNamesFor({"/a/one.avi", "/b/two.mkv"}, "/out", "PPC"),
              QStringList({"/out/one_PPC.avi", "/out/two_PPC.avi"}));
    // The extension, in any letter case, is replaced by ".chap".
    EXPECT_EQ(ChapterFileOf("/v/clip_PPC.AVI"), "/v/clip_PPC.chap");
    EXPECT_EQ(ChapterFileOf("/v/clip.ogm"), "/v/clip.chap");

    TestHome home;
    const QString dir = Q(home.root());
    EXPECT_FALSE(OutputExists(dir + "x_Archos.avi"));
    ASSERT_TRUE(WriteWholeFile(S(dir + "x_archos_.AVI"), "x"));
    // An existing output matches regardless of letter case and a trailing underscore:
    // "x_archos_.AVI" counts for "x_Archos.avi".
    EXPECT_TRUE(OutputExists(dir + "x_Archos.avi"));
    ASSERT_TRUE(WriteWholeFile(S(dir + "y_PPC.avi"), "x"));
    EXPECT_TRUE(OutputExists(dir + "y_PPC.avi"));
}

TEST(TrackChooser, ApplyRules) {
    const struct {
        const char* item;
        const char* id;
    } audio[] = {
        {"Stream 2", "2"},
        {"Stream 128: en", "128"},
        {"Stream 128: fr (AC3)", "128"},
        {"stream 129 (DTS)", "129"},
    };
    // The id is the number after "Stream", in either case; a language or format suffix after it is
    // dropped.
    for (const auto& a : audio)
        EXPECT_EQ(AudioIdFromItem(a.item), a.id) << a.item;

    const struct {
        int dvd, embedded;
        const char* input;
        const char* sub;
    } subs[] = {
        {1, -1, "/dvd/VIDEO_TS/VTS_01_1.VOB", " -ifo \"/dvd/VIDEO_TS/VTS_01_0.ifo\" -sid 1"},
        {0, 2, "/dvd/VIDEO_TS/VTS_01_1.VOB", " -ifo \"/dvd/VIDEO_TS/VTS_01_0.ifo\" -sid 0"},
        {-1, 2, "/v/clip.mkv", "-sid 2 "},
        {-1, -1, "/v/clip.mkv", " "},
    };
    // A DVD index of 0 or more names the title's _0.ifo and uses that index, ignoring the embedded
    // one; with no DVD index the embedded one gives "-sid N "; with neither the result is a single
    // space.
    for (const auto& s : subs)
        EXPECT_EQ(SubtitleOptions(s.dvd, s.embedded, s.input), s.sub);
    // The external subtitle path is quoted, so spaces in it stay part of one argument.
    EXPECT_EQ(ExternalSubtitleOptions("/s/my film.srt"), " -sub \"/s/my film.srt\" ");
}

namespace {
// An ASSERT inside a void helper only returns from the helper, so a failed write marks the test
// failed but does not stop it.
void Touch(const QString& path) {
    ASSERT_TRUE(WriteWholeFile(S(path), "vob"));
}
} // namespace

TEST(DvdTitle, PartsOnDiskWithoutCase) {
    TestHome home;
    const QString dir = Q(home.root()) + "VIDEO_TS";
    QDir().mkpath(dir);
    // Parts 1, 2, 4 and 7 are on disk, leaving gaps at 3, 5 and 6.
    for (const char* name :
         {"VTS_01_0.IFO", "VTS_01_1.VOB", "VTS_01_2.VOB", "VTS_01_4.VOB", "VTS_01_7.VOB"})
        Touch(dir + "/" + name);

    // Any part of a title leads to part 1 in the same folder; a name outside this layout gives an
    // empty result.
    EXPECT_EQ(FirstPartOfTitle(dir + "/VTS_01_2.VOB"), dir + "/VTS_01_1.VOB");
    EXPECT_EQ(FirstPartOfTitle(dir + "/VTS_01_1.VOB"), dir + "/VTS_01_1.VOB");
    EXPECT_EQ(FirstPartOfTitle("/elsewhere/clip_2.avi"), "");
    EXPECT_EQ(FirstPartOfTitle("/elsewhere/VTS_09_3.VOB"), "");
    // Only part 1 counts as the title itself.
    EXPECT_TRUE(IsDvdTitle(dir + "/VTS_01_1.VOB"));
    EXPECT_FALSE(IsDvdTitle(dir + "/VTS_01_2.VOB"));
    // The IFO is returned with the name found on disk, here in upper case.
    EXPECT_EQ(IfoOfTitle(dir + "/VTS_01_1.VOB"), dir + "/VTS_01_0.IFO");

    const QString base = TitleBase(dir + "/VTS_01_1.VOB");
    EXPECT_EQ(base, dir + "/VTS_01");
    // Counting closes the gaps: part 4 becomes 3 and part 7 becomes 4, giving four parts; a second
    // call finds nothing to move and returns 4 again.
    EXPECT_EQ(CountAndRenumberParts(base), 4);
    EXPECT_TRUE(FileExists(S(dir + "/VTS_01_3.VOB")));
    EXPECT_TRUE(FileExists(S(dir + "/VTS_01_4.VOB")));
    EXPECT_FALSE(FileExists(S(dir + "/VTS_01_7.VOB")));
    EXPECT_EQ(CountAndRenumberParts(base), 4);
}

// Description files are matched regardless of letter case in both the title base and the file
// name, with either line ending.
TEST(DvdTitle, DescriptionFile) {
    TestHome home;
    const QString dir = Q(home.root());
    Touch(dir + "VTS_01_1.VOB");
    Touch(dir + "VTS_02_1.VOB");
    // Another title's description never stands in for the chosen title's.
    ASSERT_TRUE(WriteWholeFile(S(dir + "vts_02_INFO.txt"),
                               "a\r\nb\r\nc\r\nd\r\nName: ../My Film\r\nf\r\nFrames: 2500\r\n"));
    EXPECT_EQ(TitleBase(dir + "VTS_01_1.VOB"), dir + "VTS_01");
    ASSERT_TRUE(
        WriteWholeFile(S(dir + "VTS_01_INFO.TXT"), "1\n2\n3\n4\nName: Other\n6\nFrames: x\n"));
    // Writing description files leaves the title base unchanged.
    EXPECT_EQ(TitleBase(dir + "VTS_01_1.VOB"), dir + "VTS_01");

    // The name is the fifth line after "Name: " and the frames are the seventh line after "Frames:
    // ".
    DvdDescription d = ReadDvdDescription(dir + "vts_02");
    EXPECT_TRUE(d.present);
    EXPECT_EQ(d.name, ".._My Film"); // no folder part from the file
    EXPECT_EQ(d.frames.value_or(-1), 2500);
    d = ReadDvdDescription(dir + "VTS_01");
    EXPECT_EQ(d.name, "Other");
    // "Frames: x" has no number, so framesUnreadable is set instead of a frame count.
    EXPECT_TRUE(d.framesUnreadable);
    // With no description file for the title, present is false.
    EXPECT_FALSE(ReadDvdDescription(dir + "VTS_03").present);
}

TEST(DvdTitle, ListingLines) {
    // The audio list is passed in and amended in place by the parse.
    QStringList audio = {"Stream 128", "Stream 129", "Stream 130: en"};
    const DvdListing l = ParseDvdListing(
        {"Video: MPEG-2, 720x576, 25 fps", "Audio: AC3,2ch,48000Hz,128",
         "Audio: DTS,6ch,48000Hz,129", "Audio: MPEG,2ch,48000Hz,130", "Duration: 0:01:02:03",
         "Duration: 0:00:00:07", "Subtitle: 0, en", "Subtitle: 1, fr", "Other: line"},
        audio);
    // Only "Stream 128" gains its format, " (AC3)"; 129 (DTS) and 130 (MPEG) stay as given.
    EXPECT_EQ(audio, QStringList({"Stream 128 (AC3)", "Stream 129", "Stream 130: en"}));
    // Durations add up: 1:02:03 is 3723 seconds, plus 7 gives 3730.
    EXPECT_EQ(l.durationSeconds, 3600 + 2 * 60 + 3 + 7);
    EXPECT_EQ(l.videoComp.value_or(""), "MPEG-2");
    // The subtitle text after "Subtitle: " is kept as it stands; the "Other:" line is ignored.
    EXPECT_EQ(l.subtitles, QStringList({"0, en", "1, fr"}));
}
