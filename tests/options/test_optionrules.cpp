// Rules behind the option controls, without a display.
#include "app/options/optionrules.h"

#include <gtest/gtest.h>

// Each row ties a quality slider position to the sample-rate and bit-rate spinner positions, the
// channel text and the hint that position sets.
TEST(OptionRules, AudioQualityPositions) {
    const struct {
        int position, rate, bitrate;
        const char* channels;
        const char* hint;
    } rows[] = {
        {1, 5, 58, "Mono", "22 KHz - 16 bits - Mono (24 kbps)"},
        {2, 3, 56, "Mono", "32 KHz - 16 bits - Mono (32 kbps)"},
        {3, 2, 52, "Mono", "44 KHz - 16 bits - Mono (48 kbps)"},
        {4, 2, 48, "Stereo", "44 KHz - 16 bits - Stereo (64 kbps)"},
        {7, 2, 32, "Stereo", "44 KHz - 16 bits - Stereo (128 kbps)"},
        {10, 2, 8, "Stereo", "44 KHz - 16 bits - Stereo (224 kbps)"},
    };
    for (const auto& r : rows) {
        // AudioQualityRow gives an optional-like result, and ASSERT_TRUE leaves the test at a
        // missing row, so q is never dereferenced when empty.
        const auto q = AudioQualityRow(r.position);
        ASSERT_TRUE(q) << r.position;
        EXPECT_EQ(q->ratePosition, r.rate);
        EXPECT_EQ(q->bitratePosition, r.bitrate);
        EXPECT_EQ(q->channels, r.channels);
        EXPECT_EQ(q->hint, r.hint);
        // The hint's bit rate is the one the bit-rate spinner shows.
        EXPECT_TRUE(q->hint.contains(QString("(%1 kbps)").arg(AudioKbps(q->bitratePosition))));
    }
    // Positions 0 and 11 lie just past the table's ends, 1 and 10, and give no row.
    EXPECT_FALSE(AudioQualityRow(0));
    EXPECT_FALSE(AudioQualityRow(11));
}

TEST(OptionRules, SpinnerTexts) {
    // Position 0 reads "Original" and positions 1 to 7 give falling sample rates in hertz; only
    // the numeric ones carry a unit, as the next lines check.
    const char* rates[] = {"Original", "48000", "44100", "32000",
                           "24000",    "22050", "16000", "11025"};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(SampleRateText(i), rates[i]);
    // The "Original" position has no unit at all, so nothing should be printed after it.
    EXPECT_EQ(SampleRateUnit(0), "");
    EXPECT_EQ(SampleRateUnit(5), "Hz");
    // High spinner positions mean low rates: every pair in this file fits 256 − 4 × position, for
    // example 58 gives 256 − 232 = 24 and 8 gives 224.
    EXPECT_EQ(AudioKbps(58), 24);
    EXPECT_EQ(AudioKbps(0), 256);
    // NextChannels flips between the two channel texts, and the empty text also steps to "Stereo".
    EXPECT_EQ(NextChannels("Mono"), "Stereo");
    EXPECT_EQ(NextChannels("Stereo"), "Mono");
    EXPECT_EQ(NextChannels(""), "Stereo");
    // The same 248 appears as the bitrate panel text for video position 12 in the status bar test
    // below.
    EXPECT_EQ(VideoKbps(12), 248);
}

TEST(OptionRules, Saturation) {
    // Values below 36 get the sign "-" and a distance of 36 minus the value, so 30 gives 6; 36
    // itself is "+" 0, and 0 and 72 lie 36 either side.
    EXPECT_EQ(SaturationText(30).sign, "-");
    EXPECT_EQ(SaturationText(30).distance, 6);
    EXPECT_EQ(SaturationText(36).sign, "+");
    EXPECT_EQ(SaturationText(36).distance, 0);
    EXPECT_EQ(SaturationText(72).distance, 36);
    EXPECT_EQ(SaturationText(0).distance, 36);
}

TEST(OptionRules, StatusBarPanels) {
    // BarInputs holds every caption, value and switch the status bar is built from;
    // StatusBarPanels returns ten panels, each with a width and a text.
    BarInputs in;
    in.dimensionsCaption = "Size : ";
    in.vidL = "320";
    in.vidH = "240";
    in.videoPosition = 12;
    in.frequencyCaption = "Frequency :";
    in.rate = "22050";
    in.rateUnit = "Hz";
    in.channels = "Mono";
    in.bitrate = "24";
    in.bitrateUnit = "kbps";
    in.compressorCaption = "Codec :";
    in.videoCopyCaption = "Direct video stream copy";
    in.audioCopyCaption = "Direct audio stream copy";
    in.noAudioCaption = "No audio";
    in.framerate = "23.976";

    BarPanels b = StatusBarPanels(in);
    // Widths in the plain case, with audio and video both encoded and no copy or no-audio switch
    // on.
    const int widths[10] = {44, 128, 76, 120, 4, 44, 136, 52, 52, 80};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(b.panel[i].width, widths[i]) << i;
    // The caption is used as given, so its own trailing space plus the one added before the size
    // gives two spaces before 320x240.
    EXPECT_EQ(b.panel[1].text, "Size :  320x240");
    EXPECT_EQ(b.panel[2].text, "Bitrate : 248");
    // Without fixedFramerate the panel says "original" whatever the framerate field holds.
    EXPECT_EQ(b.panel[3].text, "Framerate : original");
    EXPECT_EQ(b.panel[6].text, "Frequency : 22050 Hz");
    EXPECT_EQ(b.panel[8].text, "24 kbps");
    // The codec panel names MP3 although no input mentions it.
    EXPECT_EQ(b.panel[9].text, "Codec : MP3");

    // Setting fixedFramerate shows the framerate field itself; the rate panel still joins rate and
    // unit with a space, so an empty unit leaves a trailing space.
    in.fixedFramerate = true;
    in.rate = "Original";
    in.rateUnit = "";
    b = StatusBarPanels(in);
    EXPECT_EQ(b.panel[3].text, "Framerate : 23.976");
    EXPECT_EQ(b.panel[6].text, "Frequency : Original "); // the unit is empty

    // With video copy panel 1 takes the widths panels 1 to 3 had, 128 + 76 + 120 = 324, and panels
    // 2 and 3 drop to 0; with no audio panel 6 widens to 1024 and panels 7 to 9 vanish.
    in.videoCopy = true;
    in.noAudio = true;
    b = StatusBarPanels(in);
    EXPECT_EQ(b.panel[1].width, 324);
    EXPECT_EQ(b.panel[1].text, "Direct video stream copy");
    EXPECT_EQ(b.panel[2].width, 0);
    EXPECT_EQ(b.panel[3].width, 0);
    EXPECT_EQ(b.panel[6].width, 1024);
    EXPECT_EQ(b.panel[6].text, "No audio");
    for (int i = 7; i < 10; ++i)
        EXPECT_EQ(b.panel[i].width, 0);

    // No audio comes after audio copy and wins.
    in.audioCopy = true;
    EXPECT_EQ(StatusBarPanels(in).panel[6].text, "No audio");
    // With no audio off, audio copy decides panel 6's text.
    in.noAudio = false;
    EXPECT_EQ(StatusBarPanels(in).panel[6].text, "Direct audio stream copy");
}

TEST(OptionRules, DonationPage) {
    // French gets its own page, and German falls back to the same page as English.
    EXPECT_NE(DonationAddress("fr"), DonationAddress("en"));
    EXPECT_EQ(DonationAddress("de"), DonationAddress("en"));
}
