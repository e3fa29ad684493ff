/*
 * Tests for the word and path helpers, the batch-file writer, line splitting, and finding a file
 * name whatever its case. Files are written under a TestHome folder.
 */
#include "common/fileio.h"
#include "common/words.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

TEST(Words, ExtractWordFollowsTheWordRules) {
    struct Case {
        const char* text;
        // Fields are counted from 1, and an index of 0 or below gives "". Empty fields between
        // delimiters still count as words.
        int n;
        char delim;
        const char* word;
    } cases[] = {
        {"a,b,c", 2, ',', "b"}, {"a,,c", 2, ',', "c"}, {"a,,c", 3, ',', ""},   {",a", 1, ',', "a"},
        {"a,", 2, ',', ""},     {"", 1, ',', ""},      {"abc", 1, ',', "abc"}, {"a b", 0, ' ', ""},
        {"a b", -1, ' ', ""},   {",,", 1, ',', ""},    {"x,y", 1, ',', "x"},   {"a,b,", 3, ',', ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ExtractWord(c.text, c.n, c.delim), c.word) << c.text << " word " << c.n;
}

// Each delimiter starts a new field, so a trailing comma adds an empty one: "a," counts 2. Empty
// text counts 0.
TEST(Words, CompteMotsCountsEmptyFields) {
    EXPECT_EQ(CountWords("", ','), 0);
    EXPECT_EQ(CountWords("abc", ','), 1);
    EXPECT_EQ(CountWords("a,,c", ','), 3);
    EXPECT_EQ(CountWords("a,", ','), 2);
}

TEST(Words, LastComponentAndParentFolder) {
    EXPECT_EQ(LastComponent("/home/u/clip.avi"), "clip.avi");
    EXPECT_EQ(LastComponent("clip.avi"), "clip.avi");
    // A path ending in "/" has no last component. Neither does a path with a doubled slash before
    // the name.
    EXPECT_EQ(LastComponent("/videos/"), "");
    EXPECT_EQ(LastComponent("/home//clip.avi"), "");
    EXPECT_EQ(ParentFolder("/home/u/clip.avi"), "/home/u");
    // A file directly under the root gives "". The root itself and a bare name come back
    // unchanged.
    EXPECT_EQ(ParentFolder("/clip.avi"), "");
    EXPECT_EQ(ParentFolder("/videos/"), "");
    EXPECT_EQ(ParentFolder("/"), "/");
    EXPECT_EQ(ParentFolder("a"), "a");
    EXPECT_EQ(ParentFolder("/d/a/b/c.txt"), "/d/a/b");
    // Only the last dot of the file name starts the extension. Dots in folder names are ignored.
    EXPECT_EQ(FileName_without_Path_and_extension("/a/b.c/clip.x.avi"), "clip.x");
    EXPECT_EQ(FileName_without_Path_and_extension("/a/b.c/clip"), "clip");
}

TEST(Words, TextHelpers) {
    EXPECT_EQ(SecondsToString(0), "00:00:00");
    EXPECT_EQ(SecondsToString(59), "00:00:59");
    EXPECT_EQ(SecondsToString(3600), "01:00:00");
    // 3725 s is 1 h, 2 min and 5 s. Hours are not wrapped, so 360000 s gives 100 h.
    EXPECT_EQ(SecondsToString(3725), "01:02:05");
    EXPECT_EQ(SecondsToString(360000), "100:00:00");
    EXPECT_TRUE(StringInString("Archos AV500", "AV5"));
    // The search is case-sensitive, and an empty needle is never found.
    EXPECT_FALSE(StringInString("Archos AV500", "av5"));
    EXPECT_FALSE(StringInString("Archos AV500", ""));
    // A path is quoted only when it contains a space.
    EXPECT_EQ(EscapeParam("/My Videos/a.avi"), "\"/My Videos/a.avi\"");
    EXPECT_EQ(EscapeParam("/v/a.avi"), "/v/a.avi");
}

TEST(Words, SaveToOEMFileDoublesPercentAndEndsLinesWithCrLf) {
    TestHome home;
    const std::string file = home.path("temp.bat");
    ASSERT_TRUE(SaveToOEMFile({"echo 100% done", "été"}, file));
    // Each "%" is doubled, each line ends in CR LF, and the bytes of "été" come back unchanged.
    EXPECT_EQ(ReadWholeFile(file).value(), "echo 100%% done\r\nété\r\n");
    std::string error;
    EXPECT_FALSE(SaveToOEMFile({"x"}, home.path("missing/temp.bat"), &error));
    // Writing into a missing folder fails, and the error text names the path.
    EXPECT_NE(error.find("missing/temp.bat"), std::string::npos);
}

TEST(Words, SplitLinesAcceptsEveryLineEnd) {
    EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    // A trailing line end gives no empty last element, but an empty line in between is kept.
    EXPECT_EQ(SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
}

TEST(FileIo, ResolveCaseFindsDerivedNamesWithoutRegardToCase) {
    TestHome home;
    ASSERT_TRUE(WriteWholeFile(home.path("VTS_01_1.VOB"), "x"));
    ASSERT_TRUE(WriteWholeFile(home.path("Temp.txt"), "x"));
    EXPECT_EQ(ResolveCase(home.path("vts_01_1.vob")), home.path("VTS_01_1.VOB"));
    EXPECT_EQ(ResolveCase(home.path("temp.txt")), home.path("Temp.txt"));
    // A name with no match on disk comes back as given.
    EXPECT_EQ(ResolveCase(home.path("VTS_01_0.ifo")), home.path("VTS_01_0.ifo"));
}
