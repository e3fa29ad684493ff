// The probe's reading of the engine's identify output, on output recorded
// from the real engine (fixtures/) and on small hand-made excerpts.
#include "app/analysis/probe.h"
#include "app/frame/qtstrings.h"
#include "common/fileio.h"
#include "common/words.h"

#include "qtprint.h"

#include <gtest/gtest.h>

namespace {

// A missing fixture fails the expectation but still returns an empty list, so the test goes on and
// shows its other failures.
QStringList Fixture(const char* name) {
    const auto text = ReadWholeFile(std::string(ANALYSIS_FIXTURES) + name);
    EXPECT_TRUE(text.has_value()) << name;
    return ToQtLines(SplitLines(text.value_or("")));
}

// Each parse starts from a fresh outcome, so fields with no line keep their defaults.
ProbeOutcome Parse(const QStringList& lines) {
    ProbeOutcome o;
    ParseIdentifyLines(lines, o);
    return o;
}

} // namespace

TEST(ProbeParse, AviWithTwoStreamsAnd16x9) {
    const ProbeOutcome o = Parse(Fixture("avi_dx50_two_audio_16x9.txt"));
    const ProbeRecord& v = o.info;
    EXPECT_EQ(v.dsMediaVideoFourCC, "DX50");
    EXPECT_EQ(v.dsMediaVideoComp, "DivX 5");
    EXPECT_EQ(v.dsMediaVideoWidth, "720");
    // Width times 1000 divided by the floored aspect: 720000 / 1777 = 405 in whole numbers.
    EXPECT_EQ(v.dsMediaVideoHeight, "405"); // 720000 div 1777
    EXPECT_DOUBLE_EQ(v.dsMediaVideoAspect, 1.7778);
    EXPECT_EQ(v.dsMediaBitrate, 985);
    EXPECT_EQ(v.dsMediaDuration, 1);
    EXPECT_EQ(v.dsMediaAudioFormatTag, "MP3"); // format 85, decoded by ffmp3float
    EXPECT_EQ(v.dsMediaAudioHertz, "48000");   // the later line wins over "0"
    EXPECT_EQ(v.dsMediaAudioChannels, "1");
    EXPECT_EQ(v.dsMediaAudioBitrate, 64);
    EXPECT_FALSE(v.dsMediaAudioVBR);
    EXPECT_EQ(v.dsMediaAudioStreams, 2);
    // Audio items are named "Stream N" in the order their ids appear.
    EXPECT_EQ(o.audioItems, QStringList({"Stream 1", "Stream 2"}));
    EXPECT_TRUE(o.unreadableLine.isEmpty());
}

TEST(ProbeParse, LanguagesOfAudioAndSubtitleStreams) {
    const ProbeOutcome o = Parse(Fixture("mkv_two_audio_two_subs.txt"));
    EXPECT_EQ(o.audioItems, QStringList({"Stream 0: eng", "Stream 1: fre"}));
    EXPECT_EQ(o.subtitleItems, QStringList({"Subtitle 0: ger", "Subtitle 1: spa"}));
    EXPECT_EQ(o.info.dsMediaAudioStreams, 2);
    EXPECT_EQ(o.info.dsMediaSubStreams, 2);
    EXPECT_EQ(o.info.dsMediaVideoComp, "Media Excel MPEG4 Video");
    EXPECT_DOUBLE_EQ(o.info.FPS, 29.97);
    EXPECT_EQ(o.info.dsMediaVideoHeight, "240"); // 320000 div 1333
    EXPECT_EQ(FormatFramerate(o.info.FPS), "29.970");
}

TEST(ProbeParse, DecimalCommaFrameRate) {
    const ProbeOutcome o = Parse(Fixture("mkv_decimal_comma.txt"));
    EXPECT_TRUE(o.unreadableLine.isEmpty());
    // A frame rate written with a decimal comma still reads as 29.97 and is not reported as
    // unreadable.
    EXPECT_DOUBLE_EQ(o.info.FPS, 29.97);
    EXPECT_EQ(FormatFramerate(o.info.FPS), "29.970");
}

TEST(ProbeParse, MpegStreamHasHexFormatAndDvdAudioIds) {
    const ProbeOutcome o = Parse(Fixture("vob_mpeg2_ac3.txt"));
    EXPECT_EQ(o.info.dsMediaVideoFourCC, "0x10000002");
    // The hex format number has no catalogue entry, so it looks up as "Unknown Codec".
    EXPECT_EQ(o.info.dsMediaVideoComp, "Unknown Codec");
    EXPECT_EQ(o.audioItems, QStringList({"Stream 128", "Stream 129"}));
    EXPECT_EQ(o.info.dsMediaVideoHeight, "405");
    EXPECT_EQ(o.info.dsMediaDuration, 0);
}

TEST(ProbeParse, NonVideoOutputKeepsDefaults) {
    const ProbeOutcome o = Parse(Fixture("not_video.txt"));
    // A default record is the reference; the defaults are also spelled out below: 576 lines, 60
    // seconds, 48000 Hz, two channels, a bit rate of 9999, VBR, 25 fps and "UNKNOWN".
    const ProbeRecord d;
    EXPECT_EQ(o.info.dsMediaVideoWidth, d.dsMediaVideoWidth);
    EXPECT_EQ(o.info.dsMediaVideoHeight, "576");
    EXPECT_EQ(o.info.dsMediaDuration, 60);
    EXPECT_EQ(o.info.dsMediaAudioHertz, "48000");
    EXPECT_EQ(o.info.dsMediaAudioChannels, "2");
    EXPECT_EQ(o.info.dsMediaBitrate, 9999);
    EXPECT_TRUE(o.info.dsMediaAudioVBR);
    EXPECT_DOUBLE_EQ(o.info.FPS, 25.0);
    EXPECT_EQ(o.info.dsMediaVideoFourCC, "UNKNOWN");
    EXPECT_TRUE(o.audioItems.isEmpty());
}

TEST(ProbeParse, TableQuirks) {
    // Repeated ids give one item each; a language is added once only.
    ProbeOutcome o = Parse({"ID_AUDIO_ID=128", "ID_AID_128_LANG=fr", "ID_AUDIO_ID=129",
                            "ID_AUDIO_ID=128", "ID_AUDIO_ID=129", "ID_AID_128_LANG=de"});
    // The second 128 and 129 lines add nothing, and the later "de" is ignored because 128 already
    // has "fr"; 129 never gets a language.
    EXPECT_EQ(o.audioItems, QStringList({"Stream 128: fr", "Stream 129"}));
    EXPECT_EQ(o.info.dsMediaAudioStreams, 2);

    // Subtitle lines are not checked for duplicates.
    o = Parse({"ID_SUBTITLE_ID=3", "ID_SUBTITLE_ID=3"});
    // Two identical subtitle lines count as two streams.
    EXPECT_EQ(o.info.dsMediaSubStreams, 2);

    // The display height is width x 1000 div floor(aspect x 1000): whole-number
    // division, so a fraction above one half is dropped too.
    struct Aspect {
        const char* width;
        const char* aspect;
        const char* height;
    } aspects[] = {
        {"720", "1.7778", "405"},  // 720000 div 1777 (405.2); 1778 would give 404
        {"1000", "1.5", "666"},    // 666.7
        {"1000", "1.7778", "562"}, // 562.7
        {"720", "1.3333", "540"},  // 540.1
        {"480", "1.2", "400"},     // exact
    };
    for (const Aspect& a : aspects) {
        o = Parse({QString("ID_VIDEO_WIDTH=") + a.width, "ID_VIDEO_HEIGHT=576",
                   QString("ID_VIDEO_ASPECT=") + a.aspect});
        // Only the aspect line changes the height; 576 is replaced by the derived value.
        EXPECT_EQ(o.info.dsMediaVideoHeight, a.height) << a.width << " " << a.aspect;
    }

    // A zero aspect first and a real one last: the last one corrects.
    o = Parse({"ID_VIDEO_WIDTH=640", "ID_VIDEO_HEIGHT=480", "ID_VIDEO_ASPECT=0.0000",
               "ID_VIDEO_ASPECT=1.3333"});
    EXPECT_EQ(o.info.dsMediaVideoHeight, "480"); // 640000 div 1333
    // A height printed after the aspect undoes the correction.
    o = Parse({"ID_VIDEO_WIDTH=720", "ID_VIDEO_ASPECT=1.7778", "ID_VIDEO_HEIGHT=576"});
    EXPECT_EQ(o.info.dsMediaVideoHeight, "576");
    // Zero sizes fall back to 720x576.
    o = Parse({"ID_VIDEO_WIDTH=0", "ID_VIDEO_HEIGHT=0"});
    EXPECT_EQ(o.info.dsMediaVideoWidth, "720");
    EXPECT_EQ(o.info.dsMediaVideoHeight, "576");
    // An aspect too small to divide by leaves the height.
    o = Parse({"ID_VIDEO_WIDTH=720", "ID_VIDEO_HEIGHT=576", "ID_VIDEO_ASPECT=0.0004"});
    // 0.0004 x 1000 floors to 0, so there is nothing to divide by and 576 stays.
    EXPECT_EQ(o.info.dsMediaVideoHeight, "576");

    // Bit rates: VBR only while no rate is a multiple of 1000.
    o = Parse({"ID_AUDIO_BITRATE=117453"});
    // 117453 / 1000 = 117; the rate is not a multiple of 1000, so VBR stays set.
    EXPECT_EQ(o.info.dsMediaAudioBitrate, 117);
    EXPECT_TRUE(o.info.dsMediaAudioVBR);
    // 128000 is a multiple of 1000 and clears VBR, which a later uneven rate does not set again;
    // the value itself comes from the last line.
    o = Parse({"ID_AUDIO_BITRATE=128000", "ID_AUDIO_BITRATE=117453"});
    EXPECT_EQ(o.info.dsMediaAudioBitrate, 117);
    EXPECT_FALSE(o.info.dsMediaAudioVBR);

    o = Parse({"ID_LENGTH=5423.52"});
    // The length is cut to whole seconds, not rounded.
    EXPECT_EQ(o.info.dsMediaDuration, 5423);
    o = Parse({"ID_VIDEO_BITRATE=4000000000"});
    // 4000000000 is above 2147483647, yet it reads and divides by 1000 to give 4000000.
    EXPECT_EQ(o.info.dsMediaBitrate, 4000000);
    o = Parse({"ID_AUDIO_CODEC=imaadpcm"});
    // With no format number before it, the decoder name is used in upper case.
    EXPECT_EQ(o.info.dsMediaAudioFormatTag, "IMAADPCM");
    // The engine names its decoder; the format number before it names the format.
    o = Parse({"ID_AUDIO_FORMAT=85", "ID_AUDIO_CODEC=mpg123"});
    EXPECT_EQ(o.info.dsMediaAudioFormatTag, "MP3");
    o = Parse({"ID_AUDIO_FORMAT=17", "ID_AUDIO_CODEC=ffadpcmimawav"});
    EXPECT_EQ(o.info.dsMediaAudioFormatTag, "IMAADPCM");
    o = Parse({"ID_AUDIO_FORMAT=8192", "ID_AUDIO_CODEC=ffac3"});
    EXPECT_EQ(o.info.dsMediaAudioFormatTag, "A52");
    o = Parse({"ID_AUDIO_FORMAT=80", "ID_AUDIO_CODEC=mpg123"}); // MPEG layer 2
    // Format 80 has no name of its own, so the decoder name in upper case is used.
    EXPECT_EQ(o.info.dsMediaAudioFormatTag, "MPG123");
}

TEST(ProbeParse, UnreadableNumberStopsReading) {
    // Reading stops at the first unreadable number: the width before it is kept, while the height
    // after it and the length keep their defaults (576 and 60).
    const ProbeOutcome o = Parse({"ID_VIDEO_WIDTH=640", "ID_LENGTH=abc", "ID_VIDEO_HEIGHT=480"});
    EXPECT_EQ(o.unreadableLine, "ID_LENGTH=abc");
    EXPECT_EQ(o.info.dsMediaVideoWidth, "640");
    EXPECT_EQ(o.info.dsMediaVideoHeight, "576");
    EXPECT_EQ(o.info.dsMediaDuration, 60);
    // Each is flagged as the unreadable line: a word, an empty value, and a number with a suffix.
    for (const char* bad : {"ID_VIDEO_FPS=fast", "ID_VIDEO_ASPECT=wide",
                            "ID_AUDIO_BITRATE=", "ID_VIDEO_BITRATE=12k"}) {
        EXPECT_EQ(Parse({bad, "ID_VIDEO_WIDTH=100"}).unreadableLine, bad);
    }
}

TEST(ProbeParse, FramerateText) {
    EXPECT_EQ(FormatFramerate(25.0), "25.000");
    // 24000/1001 is 23.97602..., shown with three decimals as 23.976.
    EXPECT_EQ(FormatFramerate(24000.0 / 1001.0), "23.976");
    EXPECT_EQ(FormatFramerate(30000.0 / 1001.0), "29.970");
    EXPECT_EQ(FormatFramerate(119.88), "119.880");
    EXPECT_EQ(FormatFramerate(7.5), "7.500");
}

// Each case gives the probed channels and rate, the device, and the expected audio quality and
// sample rate settings, where -1 means left untouched.
TEST(ProbeParse, AudioSliderRules) {
    const struct {
        const char* channels;
        const char* hertz;
        const char* device;
        int sb4; // -1: untouched
        int sb9;
    } cases[] = {
        {"2", "48000", "Pocket PC", -1, -1},  {"1", "48000", "Pocket PC", 2, -1},
        {"2", "32000", "Pocket PC", 1, -1},   {"1", "22050", "Pocket PC", 0, -1},
        {"2", "16000", "Pocket PC", 0, 6},    {"2", "11025", "Pocket PC", 0, 7},
        {"1", "nothing", "Pocket PC", 2, -1}, {"1", "11025", "iRiver H340", -1, -1},
    };
    for (const auto& c : cases) {
        ProbeRecord v;
        v.dsMediaAudioChannels = c.channels;
        v.dsMediaAudioHertz = c.hertz;
        const AudioAdaptation a = AdaptAudioToInput(v, c.device);
        EXPECT_EQ(a.audioQuality.value_or(-1), c.sb4) << c.channels << " " << c.hertz;
        EXPECT_EQ(a.sampleRate.value_or(-1), c.sb9) << c.channels << " " << c.hertz;
    }
}

TEST(ProbeParse, ScriptLineQuotesThePath) {
    // One frame with null video and audio output is enough for -identify; the quoted path keeps
    // spaces in one argument, and the report goes to log.txt.
    EXPECT_EQ(
        ProbeScriptLine("/v/My clip.avi"),
        "./mplayer -frames 1 -quiet -vo null -ao null -identify \"/v/My clip.avi\" > log.txt");
    // A quote in the name is escaped so that the interpreter hands it back whole.
    EXPECT_EQ(ProbeScriptLine("/v/a\"b.avi"),
              "./mplayer -frames 1 -quiet -vo null -ao null -identify \"/v/a\\\"b.avi\" > log.txt");
}
