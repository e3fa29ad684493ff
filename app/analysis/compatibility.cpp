/*
 * Turns a probe record into an information sheet that holds one text and one verdict per row of a
 * fixed table, plus an optional error line. CheckInput fills every text, then replaces the values
 * the engine did not report. Only for the short device name "Archos" does it go on to judge the
 * codecs, and, for models listed in a limits table, sizes, rates and audio. All verdicts pass
 * through a Marker that never overwrites a failed detection. A check that needs a whole number
 * stops at the first value that is not one and records sheet.error. ProblemReportLines builds a
 * plain-text report from the same texts and captions.
 */
#include "compatibility.h"

#include "app/devices/catalogue.h"
#include "app/lang/language.h"
#include "platform/system.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace {

using R = InfoRow;
using G = InfoGroup;

// InfoRowOf indexes this table by the InfoRow value, so entries must stay in enum order. Each
// entry gives the control names for label, field and image (nullptr where a row has none), plus
// the language key and fallback caption.
const std::array<InfoRowSpec, kInfoRows> kRows = {{
    {R::VideoType, G::Video, "Label2", "Edit2", nullptr, "Label2.Caption", "Media Major Type :"},
    {R::Compressor, G::Video, "Label9", "Edit9", "Image6", "Label9.Caption", "Compressor :"},
    {R::FourCC, G::Video, "Label5", "Edit5", "Image3", "Label5.Caption", "FourCC :"},
    {R::Width, G::Video, "Label6", "Edit6", "Image4", "Label6.Caption", "Width :"},
    {R::Height, G::Video, "Label7", "Edit7", "Image5", "Label7.Caption", "Height :"},
    {R::Duration, G::Video, "Label4", "Edit4", "Image2", "Label4.Caption", "Duration :"},
    {R::Framerate, G::Video, "Label12", "Edit12", "Image7", "Lang_Framerate", "Framerate :"},
    {R::Bitrate, G::Video, "Label14", "Edit14", "Image8", "Lang_VideoBitrate", "Bitrate :"},
    {R::PixelsPerSecond, G::Video, "Label16", "Edit16", "Image9", "Lang_PixelsPerSecond",
     "Pixels/second :"},
    {R::Aspect, G::Video, "Label17", "Edit17", "futureImage1", "Lang_AspectRatio",
     "Aspect Ratio :"},
    {R::AudioType, G::Audio, "Label25", "Edit23", nullptr, "Label25.Caption", "Media Major Type :"},
    {R::AudioFormat, G::Audio, "Label10", "Edit10", "Image10", "Label10.Caption", "Audio Format :"},
    {R::AudioBitrate, G::Audio, "Label15", "Edit15", "Image14", "Lang_AudioBitrate", "Bitrate :"},
    {R::Channels, G::Audio, "Label13", "Edit13", "Image12", "Label13.Caption", "Channels :"},
    {R::Streams, G::Audio, "Label8", "Edit8", "Image13", "Lang_Streams", "Streams :"},
    {R::Hertz, G::Audio, "Label11", "Edit11", "Image11", "Label11.Caption", "Hertz :"},
    {R::DisplaySystem, G::System, "Label1", "Edit1", nullptr, "Label1.Caption", "Display system :"},
    {R::OperatingSystem, G::System, "Label3", "Edit3", nullptr, "Label3.Caption",
     "Operating system :"},
}};

// What the Archos models with known limits accept.
struct DeviceLimits {
    const char* device;
    double maxFps;             // No above
    int widthOk, widthPerhaps; // Yes up to widthOk; Perhaps up to widthPerhaps; No above
    int heightOk, heightPerhaps;
    qint64 bitratePerhaps;   // Perhaps at or above (kbit/s)
    qint64 maxPixels;        // pixels per second: No above
    int audioBitratePerhaps; // Perhaps above (kbit/s)
    bool divxOnly;           // refuses XviD and FFMP
};

// Matched by exact device name. A model not listed here gets only the codec and audio-format
// checks. For example, the JBMM10/20 row accepts only DX50 and DIVX, up to 352 by 288 at 25 fps.
const DeviceLimits kLimits[] = {
    {"Archos AV100/AV300 series", 32, 640, 640, 480, 480, 3600, 5900000, 256, false},
    {"Archos AV400/PMA400 series", 32, 720, 720, 576, 576, 3600, 10200000, 320, false},
    {"Archos AV500/Gmini500 series", 32, 720, 720, 576, 576, 3600, 10200000, 320, false},
    {"Archos AV700 series", 32, 720, 720, 576, 576, 3600, 10200000, 320, false},
    {"Archos Gmini400", 32, 640, 720, 480, 560, 3600, 7800000, 320, false},
    {"Archos JBMM10/20 series", 25, 352, 352, 288, 288, 2400, 2600000, 256, true},
};

const DeviceLimits* LimitsOf(const QString& device) {
    for (const DeviceLimits& l : kLimits)
        if (device == QLatin1String(l.device))
            return &l;
    return nullptr;
}

// Looks up key under the "Form7/" prefix, falling back to the given text.
QString InfoText(const char* key, const char* fallback) {
    return LangText(QString("Form7/") + key, fallback);
}

// The explanation texts, read once per check.
struct Texts {
    QString ok = InfoText("Lang_OK", "This parameter seems to be compatible with your");
    QString ko = InfoText("Lang_KO", "This parameter is not compatible with your");
    QString perhaps = InfoText("Lang_BOF", "Perhaps will this parameter not be supported by your");
    QString failed =
        InfoText("Lang_FAILED",
                 "Detection of this parameter has failed. It may not be compatible with your");
    QString videoCodec = InfoText("Lang_VideoCodec", "This video codec is not supported by your");
    QString audioCodec = InfoText("Lang_AudioCodec", "This audio codec is not supported by your");
    QString vbr = InfoText("Lang_VBR", "Audio variable bitrate is not supported by your");
    QString fps = InfoText("Lang_FPS", "This framerate is too high for your");
    QString width = InfoText("Lang_Width", "This video width is too high for your");
    QString height = InfoText("Lang_Height", "This video height is too high for your");
    QString bitrate = InfoText("Lang_Bitrate", "This bitrate is too high for your");
    QString pps = InfoText("Lang_PPS",
                           "Too much pixel per second (PPS = Width x Height x Framerate) for your");
    QString divideBy16 =
        InfoText("Lang_DivideBy16", "This number is not a multiple of \"16\". The file may not be "
                                    "correctly rendered on your");
};

// Sets a row's verdict and explanation, always adding a space and the short device name. An empty
// text picks the standard text for the verdict.
class Marker {
public:
    Marker(InfoSheet& sheet, const Texts& texts) : sheet_(sheet), texts_(texts) {}

    void yes(R row, const QString& text = {}) { set(row, Verdict::Yes, text); }
    void no(R row, const QString& text = {}) { set(row, Verdict::No, text); }
    void perhaps(R row, const QString& text = {}) { set(row, Verdict::Perhaps, text); }

private:
    void set(R row, Verdict verdict, const QString& text) {
        InfoMark& m = sheet_.markOf(row);
        const QString suffix = " " + sheet_.shortDevice;
        // A failed detection stays failed whatever the later checks find.
        if (m.explanation == texts_.failed + suffix)
            return;
        const QString& standard = verdict == Verdict::Yes  ? texts_.ok
                                  : verdict == Verdict::No ? texts_.ko
                                                           : texts_.perhaps;
        m.verdict = verdict;
        m.explanation = (text.isEmpty() ? standard : text) + suffix;
        // Perhaps leaves rejected as it was. A row marked No and then Perhaps, like "Mono" under
        // Channels, keeps rejected true while its verdict is Perhaps.
        if (verdict == Verdict::Yes)
            m.rejected = false;
        else if (verdict == Verdict::No)
            m.rejected = true;
    }

    InfoSheet& sheet_;
    const Texts& texts_;
};

// Rounded to five significant digits, then written with `decimals`.
QString Fixed5(double value, int decimals) {
    char rounded[64];
    std::snprintf(rounded, sizeof rounded, "%.5g", value);
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, std::strtod(rounded, nullptr));
    return QString::fromLatin1(text);
}

// Empty when the text does not parse as a whole number, for example "Unknown" or "23.976".
std::optional<qint64> WholeNumber(const QString& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// Empty, "unknown" in any case, or exactly "0". A text like "0.000" does not count.
bool Missing(const QString& text) {
    return text.isEmpty() || text.compare("UNKNOWN", Qt::CaseInsensitive) == 0 || text == "0";
}

} // namespace

const std::array<InfoRowSpec, kInfoRows>& InfoRows() {
    return kRows;
}

const InfoRowSpec& InfoRowOf(InfoRow row) {
    return kRows[static_cast<int>(row)];
}

QString InfoRowLabel(InfoRow row) {
    const InfoRowSpec& rowInfo = InfoRowOf(row);
    return LangText(QString("Form7/") + rowInfo.langKey, rowInfo.caption);
}

// System, and any value outside the three cases, falls through to the System caption.
QString InfoGroupTitle(InfoGroup group) {
    switch (group) {
    case G::Video:
        return InfoText("GroupBox1.Caption", "Video");
    case G::Audio:
        return InfoText("GroupBox2.Caption", "Audio");
    case G::System:
        break;
    }
    return InfoText("GroupBox3.Caption", "System");
}

QString VerdictWord(Verdict verdict) {
    switch (verdict) {
    case Verdict::Yes:
        return InfoText("Lang_MarkYes", "Yes");
    case Verdict::No:
        return InfoText("Lang_MarkNo", "No");
    case Verdict::Perhaps:
        return InfoText("Lang_MarkBof", "Perhaps");
    // None has no word and gives an empty string.
    case Verdict::None:
        break;
    }
    return QString();
}

SystemNames ThisSystem() {
    return {QString::fromStdString(DisplaySystem()), QString::fromStdString(OsName())};
}

// True as soon as one row's verdict is No. A Perhaps row never refuses, even when its rejected
// flag is set.
bool InfoSheet::refused() const {
    for (const InfoMark& m : mark)
        if (m.verdict == Verdict::No)
            return true;
    return false;
}

// For example, 3725 s gives "01:02:05" and 125 s gives "02:05". Hours are not limited to two
// digits.
QString InfoDuration(int seconds) {
    const int h = seconds / 3600, m = seconds / 60 % 60, s = seconds % 60;
    const auto two = [](int n) { return QString::number(n).rightJustified(2, '0'); };
    if (h == 0)
        return two(m) + ":" + two(s);
    return two(h) + ":" + two(m) + ":" + two(s);
}

QString AudioFormatName(const QString& formatTag) {
    return formatTag == "MPEGLAYER3" ? QStringLiteral("MP3") : formatTag;
}

InfoSheet CheckInput(const ProbeRecord& info, DeviceState device, const SystemNames& system) {
    InfoSheet sheet;
    sheet.shortDevice = device.getShortDevice(); // also replaces a legacy name
    const bool archos = sheet.shortDevice == "Archos";
    const Texts texts;
    Marker mark(sheet, texts);

    // Pixels per second are computed only when both sizes parse. For example, 640 by 480 at 25 fps
    // gives 7680000. Otherwise the value is 0, which the rules below treat as missing.
    bool widthOk = false, heightOk = false;
    const qint64 w = info.dsMediaVideoWidth.toLongLong(&widthOk);
    const qint64 h = info.dsMediaVideoHeight.toLongLong(&heightOk);
    sheet.text(R::VideoType) = info.dsMediaVideoMajorType;
    sheet.text(R::Compressor) = info.dsMediaVideoComp;
    sheet.text(R::FourCC) = info.dsMediaVideoFourCC;
    sheet.text(R::Width) = info.dsMediaVideoWidth;
    sheet.text(R::Height) = info.dsMediaVideoHeight;
    sheet.text(R::Duration) = InfoDuration(info.dsMediaDuration);
    sheet.text(R::Framerate) = Fixed5(info.FPS, 3);
    sheet.text(R::Bitrate) = QString::number(info.dsMediaBitrate);
    sheet.text(R::PixelsPerSecond) =
        QString::number(widthOk && heightOk ? std::llround(double(w) * double(h) * info.FPS) : 0);
    sheet.text(R::Aspect) = Fixed5(info.dsMediaVideoAspect, 4);
    sheet.text(R::AudioType) = info.dsMediaAudioMajorType;
    sheet.text(R::AudioFormat) = AudioFormatName(info.dsMediaAudioFormatTag);
    sheet.text(R::AudioBitrate) =
        QString::number(info.dsMediaAudioBitrate) + (info.dsMediaAudioVBR ? " (VBR)" : " (CBR)");
    sheet.text(R::Channels) = info.dsMediaAudioChannels;
    sheet.text(R::Streams) = QString::number(info.dsMediaAudioStreams);
    sheet.text(R::Hertz) = info.dsMediaAudioHertz;
    sheet.text(R::DisplaySystem) = system.displaySystem;
    sheet.text(R::OperatingSystem) = system.operatingSystem;

    // Values the engine did not report. The frame rate and the audio bit rate
    // are judged by their number: their texts ("0.000", "0 (CBR)") never read
    // as a plain "0".
    struct MissingRule {
        R row;
        const char* replacement;
        bool missing;
    };
    const MissingRule rules[] = {
        {R::Compressor, "Unknown", Missing(sheet.text(R::Compressor))},
        {R::Width, "0", Missing(sheet.text(R::Width))},
        {R::Height, "0", Missing(sheet.text(R::Height))},
        {R::Framerate, "Unknown", info.FPS == 0.0},
        {R::Bitrate, "0", Missing(sheet.text(R::Bitrate))},
        {R::PixelsPerSecond, "0", Missing(sheet.text(R::PixelsPerSecond))},
        {R::AudioFormat, "Unknown", Missing(sheet.text(R::AudioFormat))},
        {R::AudioBitrate, "0", info.dsMediaAudioBitrate == 0},
        {R::Channels, "0", Missing(sheet.text(R::Channels))},
        {R::Streams, "0", Missing(sheet.text(R::Streams))},
        {R::Hertz, "0", Missing(sheet.text(R::Hertz))},
    };
    // Each missing value gets its replacement text. For an Archos device it is also marked Perhaps
    // with the failed text, which Marker then keeps.
    for (const MissingRule& rule : rules) {
        if (!rule.missing)
            continue;
        sheet.text(rule.row) = rule.replacement;
        if (archos)
            mark.perhaps(rule.row, texts.failed);
    }
    // This runs after the replacements, so a missing channel count still shows "0".
    if (sheet.text(R::Channels) == "1")
        sheet.text(R::Channels) = "Mono";
    else if (sheet.text(R::Channels) == "2")
        sheet.text(R::Channels) = "Stereo";

    // Other devices get the texts only, and no verdicts are set here.
    if (!archos)
        return sheet;

    // Gives the FourCC and Compressor rows the same verdict, comparing the upper-cased FourCC with
    // each accepted code.
    const auto codecs = [&](std::initializer_list<const char*> accepted) {
        const QString fourcc = sheet.text(R::FourCC).toUpper();
        bool ok = false;
        for (const char* code : accepted)
            ok = ok || fourcc == QLatin1String(code);
        for (R row : {R::FourCC, R::Compressor}) {
            if (ok)
                mark.yes(row);
            else
                mark.no(row, texts.videoCodec);
        }
    };
    codecs({"DX50", "DIVX", "XVID", "FFMP"});

    // MP3 is accepted, the two ADPCM names are marked Perhaps, and any other format is marked No.
    const QString audio = sheet.text(R::AudioFormat).toUpper();
    if (audio == "MP3")
        mark.yes(R::AudioFormat);
    else if (audio == "ADPCM" || audio == "IMAADPCM")
        mark.perhaps(R::AudioFormat, texts.perhaps);
    else
        mark.no(R::AudioFormat, texts.audioCodec);

    // A VBR mark makes the audio bitrate row rejected, so the range check at the end skips it.
    if (info.dsMediaAudioVBR)
        mark.no(R::AudioBitrate, texts.vbr);

    const DeviceLimits* limits = LimitsOf(device.Device);
    if (!limits)
        return sheet;

    // A value the checks need as a whole number: the check stops there.
    const auto number = [&](R row) -> std::optional<qint64> {
        const auto value = WholeNumber(sheet.text(row));
        if (!value)
            sheet.error = InfoText("Lang_NotANumber", "This value is not a whole number:") + " " +
                          InfoRowLabel(row) + " " + sheet.text(row);
        return value;
    };

    // Rerunning with two codes turns XVID and FFMP into No on models that accept DivX only.
    if (limits->divxOnly)
        codecs({"DX50", "DIVX"});
    mark.yes(R::Duration);
    mark.yes(R::Aspect);
    // For example, 29.97 fps on a JBMM model, whose limit is 25, is marked No.
    if (info.FPS <= limits->maxFps)
        mark.yes(R::Framerate);
    else
        mark.no(R::Framerate, texts.fps);

    // Both limits are inclusive. On the Gmini400, a width of 704 is Perhaps because it is above
    // 640 and at most 720, and 721 is No.
    const auto size = [&](R row, int okUpTo, int bofUpTo, const QString& tooHigh) {
        const auto value = number(row);
        if (!value)
            return false;
        if (*value <= okUpTo)
            mark.yes(row);
        else if (*value <= bofUpTo)
            mark.perhaps(row);
        else
            mark.no(row, tooHigh);
        return true;
    };
    if (!size(R::Width, limits->widthOk, limits->widthPerhaps, texts.width) ||
        !size(R::Height, limits->heightOk, limits->heightPerhaps, texts.height))
        return sheet;
    // Rows already marked No are skipped. For example, a height of 360 leaves a remainder of 8 and
    // becomes Perhaps, while 480 and 576 pass. The dereference cannot fail because size parsed
    // both rows.
    for (R row : {R::Width, R::Height})
        if (!sheet.markOf(row).rejected && *WholeNumber(sheet.text(row)) % 16 != 0)
            mark.perhaps(row, texts.divideBy16);

    // The bit rate is never marked No. Below the limit it is Yes, and at or above it it is
    // Perhaps.
    if (info.dsMediaBitrate < limits->bitratePerhaps)
        mark.yes(R::Bitrate);
    else
        mark.perhaps(R::Bitrate, texts.bitrate);

    const auto pixels = number(R::PixelsPerSecond);
    if (!pixels)
        return sheet;
    if (*pixels <= limits->maxPixels)
        mark.yes(R::PixelsPerSecond);
    else
        mark.no(R::PixelsPerSecond, texts.pps);

    // Only exactly one stream is accepted. A missing count, replaced by "0", is marked No.
    if (sheet.text(R::Streams) == "1")
        mark.yes(R::Streams);
    else
        mark.no(R::Streams);

    const auto hertz = number(R::Hertz);
    if (!hertz)
        return sheet;
    // 11025 to 44100 Hz inclusive is accepted. For example, 48000 is marked Perhaps.
    if (*hertz > 44100 || *hertz < 11025)
        mark.perhaps(R::Hertz);
    else
        mark.yes(R::Hertz);

    // Stereo is marked Yes. Mono is marked No and then Perhaps, and any other count stays No.
    if (sheet.text(R::Channels) == "Stereo")
        mark.yes(R::Channels);
    else
        mark.no(R::Channels);
    if (sheet.text(R::Channels) == "Mono")
        mark.perhaps(R::Channels);

    // Accepted from 32 up to the model's limit inclusive. Anything outside that range is Perhaps.
    if (!sheet.markOf(R::AudioBitrate).rejected) {
        const int a = info.dsMediaAudioBitrate;
        if (a > limits->audioBitratePerhaps || a < 32)
            mark.perhaps(R::AudioBitrate);
        else
            mark.yes(R::AudioBitrate);
    }
    return sheet;
}

// Starts with the window caption, then one title line per group followed by that group's rows as
// label and text. The input path and the program caption come last.
QStringList ProblemReportLines(const InfoSheet& sheet, const QString& windowCaption,
                               const QString& inputPath, const QString& programCaption) {
    QStringList lines{windowCaption};
    const auto rows = [&](InfoGroup group, std::initializer_list<R> list) {
        lines << InfoGroupTitle(group);
        for (R row : list)
            lines << InfoRowLabel(row) + " " + sheet.text(row);
    };
    rows(G::Video, {R::VideoType, R::Duration, R::FourCC, R::Width, R::Height, R::Compressor});
    rows(G::Audio, {R::AudioType, R::AudioFormat, R::Hertz, R::Framerate, R::Channels});
    rows(G::System, {R::DisplaySystem, R::OperatingSystem});
    lines << "File : " + inputPath;
    lines << "Version : " + programCaption;
    return lines;
}
