// Task records and lists: escapes, the record layout, weights, list files,
// block alignment.
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

// Commas and semicolons split a record into fields and sub-fields, so in paths they become _comma_
// and _ptvirg_, and the round trip restores them exactly. Dashes stay in paths because only the
// settings field is split at dashes.
TEST(TaskRecord, PathEscapesRoundTrip) {
    const std::string path = "/A,B;C/x.avi";
    EXPECT_EQ(EscapePath(path), "/A_comma_B_ptvirg_C/x.avi");
    EXPECT_EQ(UnescapePath(EscapePath(path)), path);
    // Paths keep their dashes: fields 1 and 2 are never split at "-".
    EXPECT_EQ(EscapePath("/a-b/c.avi"), "/a-b/c.avi");
}

// Subtitle options end up in the dash-separated settings field, so dashes are escaped to _minus_
// as well as commas and semicolons, and unescaping restores the original text.
TEST(TaskRecord, SubtitleOptionsEscapeDashesFirst) {
    const std::string sub = " -sub \"/s-1,2;3.srt\" ";
    const std::string escaped = EscapeSubOptions(sub);
    EXPECT_EQ(escaped, " _minus_sub \"/s_minus_1_comma_2_ptvirg_3.srt\" ");
    EXPECT_EQ(UnescapeSubOptions(escaped), sub);
}

// Any whole number counts as a boolean, with nonzero true (both -1 and 7 are true). True and False
// match in any letter case. Other words and empty text give no value. Integers must be all digits:
// a blank or a trailing letter gives no value.
TEST(TaskRecord, BooleansAndNumbers) {
    struct Case {
        const char* text;
        std::optional<bool> value;
    } cases[] = {{"-1", true},     {"0", false},          {"7", true},       {"True", true},
                 {"FALSE", false}, {"yes", std::nullopt}, {"", std::nullopt}};
    for (const Case& c : cases)
        EXPECT_EQ(ParseBoolField(c.text), c.value) << c.text;
    EXPECT_EQ(ParseIntField("42"), 42);
    EXPECT_EQ(ParseIntField(" "), std::nullopt);
    EXPECT_EQ(ParseIntField("4x"), std::nullopt);
}

// The record holds input, output, a dash-separated settings field starting with quality 12, rate
// 22050, bitrate 24 and Mono, then the 320x240 frame size and a semicolon list that begins with
// brightness 6 and ends with the frame rate. Unset settings take the values shown.
TEST(TaskRecord, SingleFileLayoutMatchesTheDocumentedExample) {
    TaskSettings s;
    s.input = "/Films/clip.avi";
    s.output = "/Films/clip_PocketPC.avi";
    s.quality = "12";
    s.sampleRate = "22050";
    s.audioBitrate = "24";
    s.channels = "Mono";
    s.sizeWeight = 5400;
    s.inputFourCC = "XVID";
    s.brightness = "6";
    EXPECT_EQ(MakeTaskRecord(s), "/Films/clip.avi,/Films/clip_PocketPC.avi,12-22050-24- -Mono-"
                                 "5400-25.000-XVID-0-0-36- - - -0,320x240,"
                                 "6;0;0;0;0;0;0;0;0;0;0;0;0;25.000");
}

// A DVD record's first field is parts;audio id;stem. The output's comma is escaped to _comma_, and
// the frame rate text "29,970" is written with a point so it cannot split the record. The visible
// entry keeps that whole first field, while entries built from paths keep file names only.
TEST(TaskRecord, DvdLayoutAndVisibleEntries) {
    TaskSettings s;
    s.dvd = true;
    s.dvdParts = 3;
    s.audioId = "128";
    s.dvdStem = "/dvd/VIDEO_TS/VTS_01";
    s.output = "/out/film,1.avi";
    s.switches.twoPass = true;
    s.frameRateText = "29,970";
    const std::string record = MakeTaskRecord(s);
    EXPECT_EQ(record, "3;128;/dvd/VIDEO_TS/VTS_01,/out/film_comma_1.avi,"
                      "0-44100-128- -Stereo-1000-0-36- -0,320x240,"
                      "0;0;0;-1;0;0;0;0;0;0;0;0;0;29.970");
    EXPECT_TRUE(IsDvdRecord(record));
    EXPECT_EQ(VisibleEntryFromRecord(record),
              "3;128;/dvd/VIDEO_TS/VTS_01  ---->  /out/film_comma_1.avi");
    EXPECT_EQ(VisibleEntryForPaths("/a/b/in.mkv", "/c/out.avi"), "in.mkv  ---->  out.avi");
}

namespace {
// Builds a minimal record that differs only in its size weight.
std::string WithSize(long long size) {
    TaskSettings s;
    s.input = "/i.avi";
    s.output = "/o.avi";
    s.sizeWeight = size;
    return MakeTaskRecord(s);
}
} // namespace

// Each record's field 6 becomes the running total of sizes times 100, divided by the grand total
// in whole numbers. For 100, 100, 200 the total is 400, giving 100×100/400 = 25, 200×100/400 = 50
// and 400×100/400 = 100. Field 7 stays empty, so exactly one weight field is added.
TEST(TaskRecord, Weights) {
    struct Case {
        std::vector<long long> sizes;
        std::vector<std::string> weights;
    } cases[] = {{{100, 100, 200}, {"25", "50", "100"}},
                 {{7}, {"100"}},
                 // Whole-number division: 33.3 and 66.7 both drop their fraction.
                 {{1, 2}, {"33", "100"}},
                 {{2, 1}, {"66", "100"}},
                 {{1, 1, 1}, {"33", "66", "100"}},
                 {{199, 1}, {"99", "100"}}};
    for (const Case& c : cases) {
        std::vector<std::string> records;
        for (long long s : c.sizes)
            records.push_back(WithSize(s));
        const Status weighed = ApplyWeights(records);
        ASSERT_TRUE(weighed) << weighed.error();
        for (std::size_t k = 0; k < records.size(); ++k) {
            EXPECT_EQ(RecordField(records[k], 6), c.weights[k]);
            EXPECT_EQ(RecordField(records[k], 7), "");
        }
    }
    // A saved list carries a weight already: it is replaced, not kept.
    std::vector<std::string> again = {WithSize(1) + ",77", WithSize(3) + ",12"};
    // Sizes 1 and 3 give 1×100/4 = 25 and 4×100/4 = 100. The old 77 and 12 are overwritten in
    // place rather than appended after.
    ASSERT_TRUE(ApplyWeights(again));
    EXPECT_EQ(RecordField(again[0], 6), "25");
    EXPECT_EQ(RecordField(again[1], 6), "100");
    EXPECT_EQ(again[0], WithSize(1) + ",25");
}

// One blank record makes the whole call fail with a message, and no record is changed, not even
// the valid one before it.
TEST(TaskRecord, WeightsRefuseAMalformedListAndChangeNothing) {
    std::vector<std::string> records = {WithSize(10), ""};
    const auto before = records;
    const Status weighed = ApplyWeights(records);
    EXPECT_FALSE(weighed);
    EXPECT_FALSE(weighed.error().empty());
    EXPECT_EQ(records, before);
}

// Saving ends every line with CR LF. Loading splits at LF, CR or CR LF alike, and a missing file
// gives no list at all.
TEST(TaskRecord, ListFilesKeepEveryLineUnchanged) {
    TestHome home;
    const std::string file = home.path("list.mvr");
    const std::vector<std::string> records = {WithSize(5) + ",50", WithSize(5) + ",100"};
    ASSERT_TRUE(SaveTaskList(file, records));
    EXPECT_EQ(*ReadWholeFile(file), records[0] + "\r\n" + records[1] + "\r\n");
    EXPECT_EQ(*LoadTaskList(file), records);
    // Files from elsewhere may end lines with LF or CR alone.
    ASSERT_TRUE(WriteWholeFile(file, "a\nb\rc\r\n"));
    EXPECT_EQ(*LoadTaskList(file), (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(LoadTaskList(home.path("missing.mvr")));
}

// The block size comes from exact device-name matches, and even a trailing space falls back to 4.
// An active template gives 16 whatever the device.
TEST(TaskRecord, BlockAlignment) {
    struct Case {
        const char* device;
        bool templateActive;
        int m;
    } cases[] = {{"Archos AV700 series", false, 2},
                 {"Archos 404 series", false, 2},
                 {"Archos 504 series", false, 2},
                 {"Archos 604 series", false, 2},
                 {"Archos AV500/Gmini500 series", false, 2},
                 {"Archos 404 series ", false, 4}, // exact names only
                 {"Archos Gmini400", false, 4},
                 {"iRiver H340", false, 4},
                 {"PC", false, 4},
                 {"Archos AV400/PMA400 series", false, 16},
                 {"Archos AV100/AV300 series", false, 16},
                 {"HomeCinema", false, 16},
                 {"High Definition TV", false, 16},
                 {"High Definition", false, 4},
                 {"Archos 404 series", true, 16},
                 {"PDA", true, 16},
                 {"PDA", false, 4}};
    for (const Case& c : cases)
        EXPECT_EQ(BlockSizeFor(c.device, c.templateActive), c.m) << c.device;
    // Rounds to the nearest multiple, with a half going up. For example 311/16 = 19.44 gives 304,
    // 312/16 = 19.5 gives 320, 231/2 = 115.5 gives 232, and 242/4 = 60.5 gives 244.
    EXPECT_EQ(AlignToBlock(318, 16), 320);
    EXPECT_EQ(AlignToBlock(311, 16), 304); // below the half block
    EXPECT_EQ(AlignToBlock(312, 16), 320); // a half block goes up
    EXPECT_EQ(AlignToBlock(230, 2), 230);
    EXPECT_EQ(AlignToBlock(231, 2), 232);
    EXPECT_EQ(AlignToBlock(241, 4), 240);
    EXPECT_EQ(AlignToBlock(242, 4), 244);
}
