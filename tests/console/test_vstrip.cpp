// The DVD title lister vstrip on a DVD folder made with ffmpeg and
// dvdauthor, read the way the input analysis reads its listing.

#include "consoleenv.h"

#include "common/fileio.h"
#include "common/words.h"
#include "tests/support/media.h"

#include <algorithm>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// The audio ids the engine reports for a part, as the probe sees them.
std::vector<std::string> EngineAudioIds(const std::string& vob) {
    std::string out;
    RunCapture("/usr/bin/mplayer", {"-identify", "-frames", "0", "-vo", "null", "-ao", "null", vob},
               &out);
    std::vector<std::string> ids;
    for (const std::string& line : SplitLines(out))
        if (line.rfind("ID_AUDIO_ID=", 0) == 0)
            ids.push_back(line.substr(12));
    return ids;
}

TEST(DvdLister, ListsTheTitleInTheFormsTheAnalysisReads) {
    ConsoleWorkspace ws;
    const std::string dvd = ws.home() + "My DVD; $(x)/";
    ASSERT_TRUE(MakeDvdFolder(dvd, ws.home(), {{"ac3", "en"}, {"mp2", "fr"}}, {"en", "de"}));
    const std::string vob = dvd + "VIDEO_TS/VTS_01_1.VOB";

    // The one-line listing job, with the IFO name derived in lower case as
    // the analysis derives it from the first part's name.
    ASSERT_EQ(ws.runScript({"./vstrip -l -i \"" + dvd + "VIDEO_TS/VTS_01_0.ifo\" > Temp.txt"}), 0);
    const std::vector<std::string> lines = SplitLines(FileText(ws.path("Temp.txt")));

    std::vector<std::string> formats, ids;
    long seconds = 0;
    std::string compressor;
    std::vector<std::string> subtitles;
    for (const std::string& line : lines) {
        if (line.find("Audio: ") != std::string::npos) {
            const std::string rest = line.substr(line.find("Audio: ") + 7);
            formats.push_back(ExtractWord(rest, 1, ','));
            ids.push_back(ExtractWord(rest, 4, ','));
        } else if (line.find("Duration: ") != std::string::npos) {
            const std::string rest = line.substr(line.find("Duration: ") + 10);
            seconds += std::atol(ExtractWord(rest, 2, ':').c_str()) * 3600 +
                       std::atol(ExtractWord(rest, 3, ':').c_str()) * 60 +
                       std::atol(ExtractWord(rest, 4, ':').c_str());
        } else if (line.find("Video: ") != std::string::npos) {
            compressor = ExtractWord(line.substr(line.find("Video: ") + 7), 1, ',');
        } else if (line.find("Subtitle: ") != std::string::npos) {
            subtitles.push_back(line.substr(line.find("Subtitle: ") + 10));
        }
    }
    EXPECT_EQ(formats, (std::vector<std::string>{"AC3", "MPEG"}));
    // The fourth word is the stream id of the engine's own audio items.
    EXPECT_EQ(ids, EngineAudioIds(vob));
    EXPECT_EQ(ids, (std::vector<std::string>{"128", "0"}));
    EXPECT_EQ(seconds, 3);
    EXPECT_EQ(compressor, "MPEG-2");
    EXPECT_EQ(subtitles, (std::vector<std::string>{"1 en", "2 de"}));
    EXPECT_NE(FileText(ws.path("Temp.txt")).find("Video: MPEG-2,720x576,PAL,16:9\n"),
              std::string::npos);
    EXPECT_NE(FileText(ws.path("Temp.txt")).find("Audio: AC3,en,2ch 48000Hz,128\n"),
              std::string::npos);
}

TEST(DvdLister, MissingOrUnreadableIfo) {
    ConsoleWorkspace ws;
    std::string out, err;
    EXPECT_NE(ws.run("vstrip", {"-l", "-i", ws.home() + "none/VTS_01_0.ifo"}, &out, &err), 0);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("none/VTS_01_0.ifo: No such file or directory"), std::string::npos) << err;

    WriteText(ws.home() + "VTS_02_0.IFO", "not an ifo file at all");
    EXPECT_NE(ws.run("vstrip", {"-l", "-i", ws.home() + "VTS_02_0.IFO"}, &out, &err), 0);
    EXPECT_NE(err.find("vstrip: "), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

    WriteText(ws.home() + "movie_0.ifo", "x");
    EXPECT_NE(ws.run("vstrip", {"-l", "-i", ws.home() + "movie_0.ifo"}, &out, &err), 0);
    EXPECT_NE(err.find("VTS_NN_0.IFO"), std::string::npos) << err;

    EXPECT_NE(ws.run("vstrip", {}, &out, &err), 0);
    EXPECT_NE(err.find("usage"), std::string::npos);
}

} // namespace
