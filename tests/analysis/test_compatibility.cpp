// The input information sheet and the Archos compatibility check, on probe
// records written by hand and on recorded engine output (fixtures/), and
// the problem report's mailto text.
#include "app/analysis/compatibility.h"
#include "app/devices/catalogue.h"
#include "app/frame/qtstrings.h"
#include "app/monitor/mail.h"
#include "common/fileio.h"
#include "common/words.h"

#include "qtprint.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// The explanation texts are compared word for word against each mark's explanation, so any change
// of wording in the checker must be made here too.
const QString kOk = "This parameter seems to be compatible with your Archos";
const QString kKo = "This parameter is not compatible with your Archos";
const QString kBof = "Perhaps will this parameter not be supported by your Archos";
const QString kFailed =
    "Detection of this parameter has failed. It may not be compatible with your Archos";
const QString kVideoCodec = "This video codec is not supported by your Archos";
const QString kAudioCodec = "This audio codec is not supported by your Archos";
const QString kVbr = "Audio variable bitrate is not supported by your Archos";
const QString kFps = "This framerate is too high for your Archos";
const QString kWidth = "This video width is too high for your Archos";
const QString kHeight = "This video height is too high for your Archos";
const QString kBitrate = "This bitrate is too high for your Archos";
const QString kPps = "Too much pixel per second (PPS = Width x Height x Framerate) for your Archos";
const QString kBy16 = "This number is not a multiple of \"16\". The file may not be correctly "
                      "rendered on your Archos";

// Device names are passed unchanged as DeviceState.Device; the checker picks an Archos model's
// limits by this exact text.
const char* const kAV300 = "Archos AV100/AV300 series";
const char* const kGmini = "Archos Gmini400";
const char* const kJBMM = "Archos JBMM10/20 series";

// A file an AV300 plays without a doubt.
ProbeRecord Playable() {
    ProbeRecord v;
    v.dsMediaVideoFourCC = "DX50";
    v.dsMediaVideoComp = "DivX 5";
    v.dsMediaVideoWidth = "320";
    v.dsMediaVideoHeight = "240";
    v.dsMediaDuration = 90;
    v.FPS = 25.0;
    v.dsMediaBitrate = 800;
    v.dsMediaVideoAspect = 1.3333;
    v.dsMediaAudioFormatTag = "MP3";
    v.dsMediaAudioHertz = "44100";
    v.dsMediaAudioBitrate = 128;
    v.dsMediaAudioVBR = false;
    v.dsMediaAudioChannels = "2";
    v.dsMediaAudioStreams = 1;
    return v;
}

// Fixed display and operating system names, so the System rows of the sheet and of the problem
// report can be compared as literal strings.
const SystemNames kSystem{"X11", "Debian GNU/Linux 12 (bookworm)"};

// Only the device name is set on the state; every other DeviceState field keeps its default.
InfoSheet Check(const ProbeRecord& info, const QString& device) {
    DeviceState state;
    state.Device = device;
    return CheckInput(info, state, kSystem);
}

} // namespace

// The playable record must pass every marked row on an AV300, and rows that carry no mark must
// stay unjudged.
TEST(Compatibility, PlayableFileIsCompatibleEverywhere) {
    const InfoSheet s = Check(Playable(), kAV300);
    for (const InfoRowSpec& rowInfo : InfoRows()) {
        const InfoMark& m = s.markOf(rowInfo.row);
        // A row whose spec has no mark flag must never be judged, even on an Archos.
        if (!rowInfo.mark) {
            EXPECT_EQ(m.verdict, Verdict::None) << rowInfo.field;
        } else if (rowInfo.row == InfoRow::Hertz) {
            // Only the verdict is compared for the Hertz row; its explanation is not checked here.
            EXPECT_EQ(m.verdict, Verdict::Yes); // 44100 is the top of the range
        } else {
            EXPECT_EQ(m.verdict, Verdict::Yes) << rowInfo.field;
            EXPECT_EQ(m.explanation, kOk) << rowInfo.field;
        }
    }
    // No mark was refused and no parse error was recorded, so nothing blocks the file.
    EXPECT_FALSE(s.refused());
    EXPECT_TRUE(s.error.isEmpty());
}

// Each case changes the playable record and names the mark it decides.
TEST(Compatibility, ArchosChecks) {
    // One change to the baseline, the device to check it against, and the single row whose verdict
    // and explanation are expected; other rows are not compared.
    struct Case {
        const char* what;
        const char* device;
        std::function<void(ProbeRecord&)> change;
        InfoRow row;
        Verdict verdict;
        QString explanation;
    };
    using R = InfoRow;
    using V = Verdict;
    // Returns a closure that copies both strings, so it stays valid after the cases array is
    // built.
    const auto size = [](const char* w, const char* h) {
        return [=](ProbeRecord& v) {
            v.dsMediaVideoWidth = w;
            v.dsMediaVideoHeight = h;
        };
    };
    const auto fourcc = [](const char* code) {
        return [=](ProbeRecord& v) { v.dsMediaVideoFourCC = code; };
    };
    // Width rules on the AV300, traced: 650 is over the width limit and gets "No" without the
    // multiple-of-16 test; 330 fits but 330 = 20x16 + 10, so it gets "Perhaps" with kBy16. On the
    // Gmini400, 656 = 41x16 lands in a "Perhaps" band, 700 is not a multiple of 16, and 800 is
    // refused. On the AV300, 640x480 at 25 fps gives 7,680,000 pixels per second, which is too
    // many.
    const Case cases[] = {
        {"720x576 on AV300: width", kAV300, size("720", "576"), R::Width, V::No, kWidth},
        {"720x576 on AV300: height", kAV300, size("720", "576"), R::Height, V::No, kHeight},
        {"an oversized width is not judged by 16", kAV300, size("650", "240"), R::Width, V::No,
         kWidth},
        {"330 fits, then 16", kAV300, size("330", "240"), R::Width, V::Perhaps, kBy16},
        {"JBMM 29.97 fps", kJBMM, [&](ProbeRecord& v) { size("352", "240")(v), v.FPS = 29.97; },
         R::Framerate, V::No, kFps},
        {"JBMM 352x240: height 240", kJBMM,
         [&](ProbeRecord& v) { size("352", "240")(v), v.FPS = 29.97; }, R::Height, V::Yes, kOk},
        {"JBMM refuses XviD", kJBMM, fourcc("XVID"), R::FourCC, V::No, kVideoCodec},
        {"AV300 takes XviD", kAV300, fourcc("xvid"), R::FourCC, V::Yes, kOk},
        {"H.264 compressor", "Archos AV400/PMA400 series", fourcc("H264"), R::Compressor, V::No,
         kVideoCodec},
        {"Gmini400 width 656", kGmini, size("656", "480"), R::Width, V::Perhaps, kBof},
        {"Gmini400 width 700", kGmini, size("700", "480"), R::Width, V::Perhaps, kBy16},
        {"Gmini400 width 800", kGmini, size("800", "480"), R::Width, V::No, kWidth},
        {"Gmini400 height 560", kGmini, size("640", "560"), R::Height, V::Perhaps, kBof},
        {"Gmini400 height 576", kGmini, size("640", "576"), R::Height, V::No, kHeight},
        {"AV300 pixels per second", kAV300, size("640", "480"), R::PixelsPerSecond, V::No, kPps},
        {"bit rate at the limit", kAV300, [](ProbeRecord& v) { v.dsMediaBitrate = 3600; },
         R::Bitrate, V::Perhaps, kBitrate},
        {"bit rate below it", kAV300, [](ProbeRecord& v) { v.dsMediaBitrate = 3599; }, R::Bitrate,
         V::Yes, kOk},
        {"IMA ADPCM audio", kAV300, [](ProbeRecord& v) { v.dsMediaAudioFormatTag = "IMAADPCM"; },
         R::AudioFormat, V::Perhaps, kBof},
        {"AC3 audio", kAV300, [](ProbeRecord& v) { v.dsMediaAudioFormatTag = "A52"; },
         R::AudioFormat, V::No, kAudioCodec},
        {"missing audio format stays failed", kAV300,
         [](ProbeRecord& v) { v.dsMediaAudioFormatTag = "UNKNOWN"; }, R::AudioFormat, V::Perhaps,
         kFailed},
        {"VBR, and the range check does not run", kAV300,
         [](ProbeRecord& v) {
             // VBR is judged first; the out-of-range 500 shows that the range check is skipped
             // once VBR refuses the row.
             v.dsMediaAudioVBR = true;
             v.dsMediaAudioBitrate = 500;
         },
         R::AudioBitrate, V::No, kVbr},
        {"audio bit rate above the limit", kAV300,
         [](ProbeRecord& v) { v.dsMediaAudioBitrate = 320; }, R::AudioBitrate, V::Perhaps, kBof},
        {"audio bit rate below 32", kAV300, [](ProbeRecord& v) { v.dsMediaAudioBitrate = 24; },
         R::AudioBitrate, V::Perhaps, kBof},
        {"two audio streams", kAV300, [](ProbeRecord& v) { v.dsMediaAudioStreams = 2; }, R::Streams,
         V::No, kKo},
        {"48 kHz", kAV300, [](ProbeRecord& v) { v.dsMediaAudioHertz = "48000"; }, R::Hertz,
         V::Perhaps, kBof},
        {"8 kHz", kAV300, [](ProbeRecord& v) { v.dsMediaAudioHertz = "8000"; }, R::Hertz,
         V::Perhaps, kBof},
        {"11025 Hz", kAV300, [](ProbeRecord& v) { v.dsMediaAudioHertz = "11025"; }, R::Hertz,
         V::Yes, kOk},
        {"mono", kAV300, [](ProbeRecord& v) { v.dsMediaAudioChannels = "1"; }, R::Channels,
         V::Perhaps, kBof},
        {"six channels", kAV300, [](ProbeRecord& v) { v.dsMediaAudioChannels = "6"; }, R::Channels,
         V::No, kKo},
        {"missing channels stay failed", kAV300,
         [](ProbeRecord& v) { v.dsMediaAudioChannels = "0"; }, R::Channels, V::Perhaps, kFailed},
        {"a frame rate of 0 is a failed detection", kAV300, [](ProbeRecord& v) { v.FPS = 0; },
         R::Framerate, V::Perhaps, kFailed},
        {"a legacy name gets its model's limits", "Archos AV400 series", size("720", "576"),
         R::Width, V::Yes, kOk},
        {"an Archos without limits: no size mark", "Archos 404 series", size("720", "576"),
         R::Width, V::None, ""},
        {"an Archos without limits: codec checked", "Archos 404 series", fourcc("H264"), R::FourCC,
         V::No, kVideoCodec},
    };
    // Each case starts from a fresh baseline, so a change made by one case never reaches the next.
    for (const Case& c : cases) {
        ProbeRecord v = Playable();
        c.change(v);
        const InfoSheet s = Check(v, c.device);
        const InfoMark& m = s.markOf(c.row);
        EXPECT_EQ(m.verdict, c.verdict) << c.what;
        EXPECT_EQ(m.explanation, c.explanation) << c.what;
        // Any "No" verdict must also make the whole sheet refused; a "Perhaps" alone does not, and
        // is not tested here.
        if (c.verdict == V::No)
            EXPECT_TRUE(s.refused()) << c.what;
    }
}

// A mark remembers that it was rejected even when its final verdict is softer than "No".
TEST(Compatibility, MarksKeepTheirRejection) {
    ProbeRecord v = Playable();
    v.dsMediaAudioChannels = "1";
    // Mono on an AV300 is first rejected and then shown as "Perhaps", yet rejected stays true.
    const InfoSheet mono = Check(v, kAV300);
    // "No" then "Perhaps": the picture says perhaps, the rejection stays.
    EXPECT_EQ(mono.markOf(InfoRow::Channels).verdict, Verdict::Perhaps);
    EXPECT_TRUE(mono.markOf(InfoRow::Channels).rejected);

    v = Playable();
    v.dsMediaVideoWidth = "720";
    EXPECT_TRUE(Check(v, kAV300).markOf(InfoRow::Width).rejected);
}

// For non-Archos devices, unknown names included, every mark stays None with no explanation, but
// the values are still filled in.
TEST(Compatibility, OtherDevicesShowValuesWithoutMarks) {
    ProbeRecord v = Playable();
    v.dsMediaVideoFourCC = "H264";
    v.dsMediaAudioFormatTag = "UNKNOWN";
    for (const char* device : {"PDA", "iRiver PMP100", "no such device"}) {
        const InfoSheet s = Check(v, device);
        for (const InfoMark& m : s.mark) {
            EXPECT_EQ(m.verdict, Verdict::None) << device;
            EXPECT_TRUE(m.explanation.isEmpty()) << device;
        }
        EXPECT_EQ(s.text(InfoRow::FourCC), "H264");
        // The probe's "UNKNOWN" tag is shown as "Unknown" instead of being copied raw.
        EXPECT_EQ(s.text(InfoRow::AudioFormat), "Unknown");
        EXPECT_FALSE(s.refused());
    }
}

// Text formatting of each row, checked on a PDA so that no marks interfere.
TEST(Compatibility, RowTexts) {
    ProbeRecord v = Playable();
    v.dsMediaVideoWidth = "352";
    v.dsMediaVideoHeight = "240";
    v.FPS = 29.97;
    v.dsMediaVideoAspect = 1.777777;
    v.dsMediaAudioFormatTag = "MPEGLAYER3";
    v.dsMediaAudioBitrate = 117;
    v.dsMediaAudioVBR = true;
    v.dsMediaAudioChannels = "1";
    v.dsMediaVideoComp = "UNKNOWN";
    InfoSheet s = Check(v, "PDA");
    EXPECT_EQ(s.text(InfoRow::VideoType), "Video");
    EXPECT_EQ(s.text(InfoRow::AudioType), "Audio");
    EXPECT_EQ(s.text(InfoRow::Duration), "01:30");
    EXPECT_EQ(s.text(InfoRow::Framerate), "29.970");
    // 352 x 240 = 84,480; times 29.97 gives 2,531,865.6, which is rounded to the nearest whole
    // number.
    EXPECT_EQ(s.text(InfoRow::PixelsPerSecond), "2531866"); // 352 x 240 x 29.97
    // Aspect is shown with four decimals and frame rate with three, so 1.777777 becomes 1.7778 and
    // 29.97 becomes 29.970.
    EXPECT_EQ(s.text(InfoRow::Aspect), "1.7778");
    EXPECT_EQ(s.text(InfoRow::AudioFormat), "MP3");
    EXPECT_EQ(s.text(InfoRow::AudioBitrate), "117 (VBR)");
    EXPECT_EQ(s.text(InfoRow::Channels), "Mono");
    EXPECT_EQ(s.text(InfoRow::Compressor), "Unknown");
    EXPECT_EQ(s.text(InfoRow::DisplaySystem), "X11");
    EXPECT_EQ(s.text(InfoRow::OperatingSystem), "Debian GNU/Linux 12 (bookworm)");

    // Under an hour the duration is mm:ss; from 3600 seconds it is hh:mm:ss, so 36061 = 10 h + 1
    // min + 1 s.
    EXPECT_EQ(InfoDuration(59), "00:59");
    EXPECT_EQ(InfoDuration(3599), "59:59");
    EXPECT_EQ(InfoDuration(3600), "01:00:00");
    EXPECT_EQ(InfoDuration(36000 + 61), "10:01:01");

    v = Playable();
    v.dsMediaVideoWidth = "wide";
    s = Check(v, "PDA");
    // On a device without marks a width that is not a number raises no error; it counts as 0, so
    // the pixel rate is 0.
    EXPECT_EQ(s.text(InfoRow::PixelsPerSecond), "0");
    // The suffix depends only on dsMediaAudioVBR: false gives "(CBR)".
    EXPECT_EQ(s.text(InfoRow::AudioBitrate), "128 (CBR)");
    EXPECT_EQ(s.text(InfoRow::Aspect), "1.3333");
}

// A value that cannot be read as a number ends the check at that row and names the row in error.
TEST(Compatibility, ValueThatIsNoNumberStopsTheCheck) {
    ProbeRecord v = Playable();
    v.dsMediaVideoWidth = "wide";
    const InfoSheet s = Check(v, kAV300);
    EXPECT_FALSE(s.error.isEmpty());
    EXPECT_TRUE(s.error.contains("Width :")) << S(s.error);
    // Rows judged before Width keep their marks; Width and every row checked after it stay None.
    EXPECT_EQ(s.markOf(InfoRow::FourCC).verdict, Verdict::Yes); // set before, kept
    EXPECT_EQ(s.markOf(InfoRow::Framerate).verdict, Verdict::Yes);
    EXPECT_EQ(s.markOf(InfoRow::Width).verdict, Verdict::None);
    EXPECT_EQ(s.markOf(InfoRow::Bitrate).verdict, Verdict::None); // after: not reached
}

TEST(Compatibility, RecordedMatroskaAgainstAV500) {
    // ANALYSIS_FIXTURES is a path prefix; the fixture is a recorded engine identify output.
    const auto text = ReadWholeFile(std::string(ANALYSIS_FIXTURES) + "mkv_two_audio_two_subs.txt");
    // Without the fixture the test stops here, so the text is never dereferenced when empty.
    ASSERT_TRUE(text);
    ProbeOutcome o;
    // Parsing the recorded lines fills o.info exactly as a live probe would.
    ParseIdentifyLines(ToQtLines(SplitLines(*text)), o);
    // The recorded file fails on several rows at once: codec, audio format and stream count are
    // refused, and a bit rate of 0 is treated as a failed detection.
    const InfoSheet s = Check(o.info, "Archos AV500/Gmini500 series");
    const struct {
        InfoRow row;
        const char* text;
        Verdict verdict;
        QString explanation;
    } expected[] = {
        {InfoRow::FourCC, "MP4V", Verdict::No, kVideoCodec},
        {InfoRow::Width, "320", Verdict::Yes, kOk},
        {InfoRow::Height, "240", Verdict::Yes, kOk},
        {InfoRow::Framerate, "29.970", Verdict::Yes, kOk},
        {InfoRow::Bitrate, "0", Verdict::Perhaps, kFailed},
        {InfoRow::AudioFormat, "A52", Verdict::No, kAudioCodec},
        {InfoRow::Streams, "2", Verdict::No, kKo},
        {InfoRow::Channels, "Mono", Verdict::Perhaps, kBof},
        {InfoRow::Hertz, "48000", Verdict::Perhaps, kBof},
        {InfoRow::AudioBitrate, "96 (CBR)", Verdict::Yes, kOk},
        {InfoRow::Duration, "00:01", Verdict::Yes, kOk},
    };
    for (const auto& e : expected) {
        EXPECT_EQ(s.text(e.row), e.text) << InfoRowOf(e.row).field;
        EXPECT_EQ(s.markOf(e.row).verdict, e.verdict) << InfoRowOf(e.row).field;
        EXPECT_EQ(s.markOf(e.row).explanation, e.explanation) << InfoRowOf(e.row).field;
    }
    EXPECT_TRUE(s.refused());
}

TEST(Compatibility, ProblemReport) {
    const InfoSheet s = Check(Playable(), kAV300);
    // Arguments are the title line, the input path and the version text that ends the report.
    const QStringList lines =
        ProblemReportLines(s, "Input file information", "/home/u/My clip & co?.avi", "Movarin");
    // The expected list fixes which rows are reported, their "Field : value" form, the Video,
    // Audio and System headings, and the File and Version lines at the end.
    EXPECT_EQ(lines,
              QStringList({"Input file information", "Video", "Media Major Type : Video",
                           "Duration : 01:30", "FourCC : DX50", "Width : 320", "Height : 240",
                           "Compressor : DivX 5", "Audio", "Media Major Type : Audio",
                           "Audio Format : MP3", "Hertz : 44100", "Framerate : 25.000",
                           "Channels : Stereo", "System", "Display system : X11",
                           "Operating system : Debian GNU/Linux 12 (bookworm)",
                           "File : /home/u/My clip & co?.avi", "Version : Movarin"}));

    const std::string mailto =
        MailtoAddress(kProblemReportAddress, "Bug report", ToStdLines(lines));
    // Spaces become %20, colons become %3A, and report lines are joined with an encoded CR LF
    // (%0D%0A).
    const std::string start = std::string("mailto:") + kProblemReportAddress +
                              "?subject=Bug%20report&body=Input%20file%20information%0D%0AVideo"
                              "%0D%0AMedia%20Major%20Type%20%3A%20Video%0D%0ADuration%20%3A%2001"
                              "%3A30%0D%0A";
    EXPECT_EQ(mailto.substr(0, start.size()), start);
    // The path's slashes, ampersand and question mark must all arrive percent-encoded, so the body
    // cannot be cut short.
    EXPECT_NE(mailto.find("%0D%0AFile%20%3A%20%2Fhome%2Fu%2FMy%20clip%20%26%20co%3F.avi%0D%0A"
                          "Version%20%3A%20Movarin"),
              std::string::npos);
    // Scanning starts after "mailto:" (7 characters), the address and its '?'; the first raw
    // space, '&', '?' or newline must be the '&' that opens the body, so the subject contains none
    // of them.
    EXPECT_EQ(mailto.find_first_of(" &?\n", 7 + std::string(kProblemReportAddress).size() + 1),
              mailto.find("&body="));
}

// Every character outside the safe set is encoded, including '=', '#' and '%'; é becomes its two
// UTF-8 bytes, a CR LF inside one line becomes a single %0D%0A, and an empty last line still adds
// a trailing separator.
TEST(Compatibility, MailtoEncodesEveryText) {
    EXPECT_EQ(MailtoAddress("a@b.invalid", "Bug & report?", {"x=1 #2", "é%", "a\r\nb", ""}),
              "mailto:a@b.invalid?subject=Bug%20%26%20report%3F&body=x%3D1%20%232%0D%0A%C3%A9%25"
              "%0D%0Aa%0D%0Ab%0D%0A");
}
