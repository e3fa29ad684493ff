/*
 * Turns option-control positions into the texts, rates and status bar panels the main window
 * shows, and moves settings between the window and two stores: .mvrx files in INI form and values
 * under the settings key in the current user's registry. The slider helpers are plain lookups, and
 * the positions in AudioQualityRow's rows are the ones SampleRateText and AudioKbps read.
 * CheckSettingsFile is the only place that bounds a file's values; ReadSettingsFile falls back to
 * defaults and takes numbers as they come. The reader and writer of settings files share key names
 * and the 1/0 text used for booleans.
 */
#include "optionrules.h"

#include "app/frame/qtstrings.h"
#include "app/jobs/commandbuilder.h"
#include "common/inifile.h"
#include "common/linereader.h"
#include "common/words.h"
#include "platform/registry.h"

#include <QFileInfo>

std::optional<AudioQuality> AudioQualityRow(int position) {
    // Each row pairs a sample-rate spinner position with a bitrate spinner position. Row 1 gives
    // rate position 5, which SampleRateText turns into 22050, and bitrate position 58, which
    // AudioKbps turns into 256 - 4 x 58 = 24, matching its hint. Row 4 gives 44100 and 256 - 192 =
    // 64.
    static const AudioQuality kRows[] = {
        {"22 KHz - 16 bits - Mono (24 kbps)", 5, 58, "Mono"},
        {"32 KHz - 16 bits - Mono (32 kbps)", 3, 56, "Mono"},
        {"44 KHz - 16 bits - Mono (48 kbps)", 2, 52, "Mono"},
        {"44 KHz - 16 bits - Stereo (64 kbps)", 2, 48, "Stereo"},
        {"44 KHz - 16 bits - Stereo (80 kbps)", 2, 44, "Stereo"},
        {"44 KHz - 16 bits - Stereo (96 kbps)", 2, 40, "Stereo"},
        {"44 KHz - 16 bits - Stereo (128 kbps)", 2, 32, "Stereo"},
        {"44 KHz - 16 bits - Stereo (160 kbps)", 2, 24, "Stereo"},
        {"44 KHz - 16 bits - Stereo (192 kbps)", 2, 16, "Stereo"},
        {"44 KHz - 16 bits - Stereo (224 kbps)", 2, 8, "Stereo"},
    };
    // Positions are 1-based, so this check keeps position - 1 within the ten rows.
    if (position < 1 || position > 10)
        return std::nullopt;
    return kRows[position - 1];
}

QString SampleRateText(int position) {
    static const char* kRates[] = {"Original", "48000", "44100", "32000",
                                   "24000",    "22050", "16000", "11025"};
    // Out-of-range positions give an empty text; position 0 is also the only one SampleRateUnit
    // leaves without "Hz".
    if (position < 0 || position > 7)
        return QString();
    return kRates[position];
}

QString SampleRateUnit(int position) {
    return position == 0 ? QString() : QString("Hz");
}

int AudioKbps(int position) {
    // Higher positions mean lower rates: position 8 gives 224 and position 58 gives 24. Nothing
    // bounds the position here.
    return 256 - 4 * position;
}

QString NextChannels(const QString& channels) {
    // Any text other than exactly "Stereo", the empty one included, turns into "Stereo".
    return channels == "Stereo" ? QString("Mono") : QString("Stereo");
}

Saturation SaturationText(int position) {
    // 36 is neutral and reads as "+" with distance 0; position 40 gives "+" 4 and position 30
    // gives "-" 6.
    if (position >= 36)
        return {"+", position - 36};
    return {"-", 36 - position};
}

BarPanels StatusBarPanels(const BarInputs& in) {
    // Widths are first set for the normal case; copy and no-audio modes then widen one panel and
    // zero the panels it replaces. Panel 4 is a 4-wide empty spacer between the video and audio
    // groups.
    BarPanels b;
    b.panel[0] = {44, "Video : "};
    b.panel[1] = {128, in.dimensionsCaption + " " + in.vidL + "x" + in.vidH};
    b.panel[2] = {76, "Bitrate : " + QString::number(VideoKbps(in.videoPosition))};
    b.panel[3] = {120, "Framerate : " + (in.fixedFramerate ? in.framerate : QString("original"))};
    b.panel[4] = {4, QString()};
    b.panel[5] = {44, "Audio : "};
    b.panel[6] = {136, in.frequencyCaption + " " + in.rate + " " + in.rateUnit};
    b.panel[7] = {52, in.channels};
    b.panel[8] = {52, in.bitrate + " " + in.bitrateUnit};
    b.panel[9] = {80, in.compressorCaption + " MP3"};
    // With the video stream copied, the size panel takes the room of itself and the two panels
    // after it (128 + 76 + 120 = 324).
    if (in.videoCopy) {
        b.panel[1] = {324, in.videoCopyCaption};
        b.panel[2].width = 0;
        b.panel[3].width = 0;
    }
    auto audioOverride = [&b](const QString& caption) {
        b.panel[6] = {1024, caption};
        b.panel[7].width = 0;
        b.panel[8].width = 0;
        b.panel[9].width = 0;
    };
    if (in.audioCopy)
        audioOverride(in.audioCopyCaption);
    // Applied after the audio-copy override, so when both flags are set the no-audio caption is
    // the one shown.
    if (in.noAudio)
        audioOverride(in.noAudioCaption);
    return b;
}

namespace {
const char* kOptions = "Options";
const char* kAdvanced = "AdvancedOptions";

// Booleans are stored as integers: any nonzero value reads as true, and the default goes in as 1
// or 0.
bool ReadBool(const IniFile& ini, const char* key, bool def) {
    return ini.readInteger(kAdvanced, key, def ? 1 : 0) != 0;
}
// Written as the strings "1" and "0" so that ReadBool's integer read gives them back.
std::string Bool(bool b) {
    return b ? "1" : "0";
}
} // namespace

SettingsFile ReadSettingsFile(const QString& fileName) {
    IniFile ini;
    // The result of load is not checked. Each read passes the member's own default, so an
    // unreadable file, section or key leaves that default.
    ini.load(S(fileName));
    SettingsFile s;
    s.VideoQuality = ini.readInteger(kOptions, "VideoQuality", s.VideoQuality);
    s.AudioQuality = ini.readInteger(kOptions, "AudioQuality", s.AudioQuality);
    s.AudioFrequency = ini.readInteger(kOptions, "AudioFrequency", s.AudioFrequency);
    s.AudioBitrate = ini.readInteger(kOptions, "AudioBitrate", s.AudioBitrate);
    s.AudioChannels = ini.readInteger(kOptions, "AudioChannels", s.AudioChannels);
    s.Brightness = ini.readInteger(kOptions, "Brightness", s.Brightness);
    s.Saturation = ini.readInteger(kOptions, "Saturation", s.Saturation);
    s.Contrast = ini.readInteger(kOptions, "Contrast", s.Contrast);
    s.Sound = ini.readInteger(kOptions, "Sound", s.Sound);
    s.Device = Q(ini.readString(kAdvanced, "Device", S(s.Device)));
    s.Orientation = Q(ini.readString(kAdvanced, "Orientation", S(s.Orientation)));
    s.ArchosScreen = ini.readInteger(kAdvanced, "ArchosScreen", s.ArchosScreen);
    // The key is "2pass" while the member is TwoPass; the writer uses the same key.
    s.TwoPass = ReadBool(ini, "2pass", s.TwoPass);
    s.Deinterlace = ReadBool(ini, "Deinterlace", s.Deinterlace);
    s.VHQ = ReadBool(ini, "VHQ", s.VHQ);
    s.DirectAudioStreamCopy = ReadBool(ini, "DirectAudioStreamCopy", s.DirectAudioStreamCopy);
    s.DirectVideoStreamCopy = ReadBool(ini, "DirectVideoStreamCopy", s.DirectVideoStreamCopy);
    s.NoAudio = ReadBool(ini, "NoAudio", s.NoAudio);
    s.Framerate = ReadBool(ini, "Framerate", s.Framerate);
    s.FPS = Q(ini.readString(kAdvanced, "FPS", S(s.FPS)));
    s.IVTC = ReadBool(ini, "IVTC", s.IVTC);
    s.BFrames = ReadBool(ini, "BFrames", s.BFrames);
    s.XviD = ReadBool(ini, "XviD", s.XviD);
    s.volnorm = ReadBool(ini, "volnorm", s.volnorm);
    s.live = ReadBool(ini, "live", s.live);
    return s;
}

Status CheckSettingsFile(const QString& fileName) {
    // A settings line is a key and a short value (a device name at most):
    // a longer one is refused before the file is taken in.
    auto lines = ReadBoundedLines(S(fileName), kMaxSettingsLine);
    // Any failure to take in the lines ends the check here, with the reader's error text quoted in
    // the message.
    if (!lines)
        return Fail(
            S("The settings file " + fileName + " cannot be read: " + Q(lines.error()) + "."));
    // The lines are joined back with newlines so that the same IniFile parser used for reading
    // sees them.
    std::string text;
    for (const std::string& line : *lines)
        text += line + "\n";
    IniFile ini;
    ini.parse(text);
    // Slider positions are kept to their sliders' ranges when applied; only
    // numbers no slider could ever show are refused here.
    const char* const sliders[] = {"VideoQuality", "AudioQuality",  "AudioFrequency",
                                   "AudioBitrate", "AudioChannels", "Brightness",
                                   "Saturation",   "Contrast",      "Sound"};
    // Gives an empty text when the key is absent, since the reader then keeps its default.
    // Otherwise the value must parse through ParseIntField and lie within lo to hi, both
    // inclusive; for example, Saturation=12000 is refused against 0 to 10000.
    auto bad = [&](const char* section, const char* key, long long lo, long long hi) {
        if (!ini.hasKey(section, key))
            return QString();
        const std::string text = ini.readString(section, key, "");
        const auto v = ParseIntField(text);
        if (!v || *v < lo || *v > hi)
            return QString("The settings file %1 holds %2=%3, which is out of range (%4 to %5).")
                .arg(fileName, key, Q(Excerpt(text)))
                .arg(lo)
                .arg(hi);
        return QString();
    };
    // The first out-of-range key stops the check, so only one value is ever reported.
    for (const char* key : sliders)
        if (QString message = bad(kOptions, key, 0, 10000); !message.isEmpty())
            return Fail(S(message));
    // The screen choice is a three-way value, 0 to 2.
    if (QString message = bad(kAdvanced, "ArchosScreen", 0, 2); !message.isEmpty())
        return Fail(S(message));
    if (ini.hasKey(kAdvanced, "FPS")) {
        // An empty field is what the save button writes for an empty box.
        const std::string fps = ini.readString(kAdvanced, "FPS", "");
        // A blank FPS passes; any other text must satisfy FramerateInRange.
        if (!Trim(fps).empty() && !FramerateInRange(fps))
            return Fail(S("The settings file " + fileName + " holds FPS=" + Q(Excerpt(fps)) + ": " +
                          Q(FramerateError(fps)) + "."));
    }
    return {};
}

Status WriteSettingsFile(const QString& fileName, const SettingsFile& s) {
    IniFile ini;
    // Loading first keeps the keys this writer does not know; the writes then replace or add only
    // the keys listed here.
    ini.load(S(fileName));
    ini.writeInteger(kOptions, "VideoQuality", s.VideoQuality);
    ini.writeInteger(kOptions, "AudioQuality", s.AudioQuality);
    ini.writeInteger(kOptions, "AudioFrequency", s.AudioFrequency);
    ini.writeInteger(kOptions, "AudioBitrate", s.AudioBitrate);
    ini.writeInteger(kOptions, "AudioChannels", s.AudioChannels);
    ini.writeInteger(kOptions, "Brightness", s.Brightness);
    ini.writeInteger(kOptions, "Saturation", s.Saturation);
    ini.writeInteger(kOptions, "Contrast", s.Contrast);
    ini.writeInteger(kOptions, "Sound", s.Sound);
    ini.writeString(kAdvanced, "Device", S(s.Device));
    ini.writeString(kAdvanced, "Orientation", S(s.Orientation));
    ini.writeInteger(kAdvanced, "ArchosScreen", s.ArchosScreen);
    ini.writeString(kAdvanced, "2pass", Bool(s.TwoPass));
    ini.writeString(kAdvanced, "Deinterlace", Bool(s.Deinterlace));
    ini.writeString(kAdvanced, "VHQ", Bool(s.VHQ));
    ini.writeString(kAdvanced, "DirectAudioStreamCopy", Bool(s.DirectAudioStreamCopy));
    ini.writeString(kAdvanced, "DirectVideoStreamCopy", Bool(s.DirectVideoStreamCopy));
    ini.writeString(kAdvanced, "NoAudio", Bool(s.NoAudio));
    ini.writeString(kAdvanced, "Framerate", Bool(s.Framerate));
    ini.writeString(kAdvanced, "FPS", S(s.FPS));
    ini.writeString(kAdvanced, "IVTC", Bool(s.IVTC));
    ini.writeString(kAdvanced, "BFrames", Bool(s.BFrames));
    ini.writeString(kAdvanced, "XviD", Bool(s.XviD));
    ini.writeString(kAdvanced, "volnorm", Bool(s.volnorm));
    ini.writeString(kAdvanced, "live", Bool(s.live));
    // Every key is set in memory before this single save, and its status is the function's result.
    return ini.saveAs(S(fileName));
}

QString SettingsFileName(const QString& chosen) {
    // "clip" becomes "clip.mvrx", while "clip.ini" and an empty name come back unchanged. Only the
    // part after the last dot counts, so "a.b" already has a suffix.
    if (chosen.isEmpty() || !QFileInfo(chosen).suffix().isEmpty())
        return chosen;
    return chosen + ".mvrx";
}

namespace {
std::string Yes(bool b) {
    return b ? "yes" : "no";
}
} // namespace

void WriteConfig(const ConfigValues& v) {
    // Failed writes are not reported: the values are a record, not data.
    Registry reg;
    // Both helpers write under the current user's settings key and drop the status of each write.
    const auto text = [&reg](const char* name, const std::string& value) {
        static_cast<void>(reg.setString(RegRoot::HKCU, kSettingsKey, name, value));
    };
    const auto number = [&reg](const char* name, int value) {
        static_cast<void>(reg.setDword(RegRoot::HKCU, kSettingsKey, name, value));
    };
    text("Device", S(v.Device));
    text("Orientation", S(v.Orientation));
    number("ArchosScreen", v.ArchosScreen);
    number("Brightness", v.Brightness);
    number("Volume", v.Volume);
    number("Colors", v.Colors);
    number("QualVid", v.videoQuality);
    number("QualAud", v.audioQuality);
    // Always "AVI"; no field of ConfigValues feeds it.
    text("OGMAVI", "AVI");
    // Flags go into the key as "yes" or "no" text, unlike the "1" or "0" of a settings file.
    // Several names also differ from the file's keys, such as Volume, Colors, QualVid and QualAud.
    text("2pass", Yes(v.twoPass));
    text("noaudio", Yes(v.noaudio));
    text("audiodirectstreamcopy", Yes(v.audiodirectstreamcopy));
    text("ivtc", Yes(v.ivtc));
    text("deinterlace", Yes(v.deinterlace));
    text("vhq", Yes(v.vhq));
    text("xvid", Yes(v.xvid));
}

DeviceChoice ReadDeviceChoice() {
    DeviceChoice c;
    Registry reg;
    const RegRoot hkcu = RegRoot::HKCU;
    // With no key, opened stays false and every field stays unset.
    if (!reg.keyExists(hkcu, kSettingsKey))
        return c;
    c.opened = true;
    if (auto v = reg.getString(hkcu, kSettingsKey, "Orientation"))
        c.Orientation = Q(*v);
    // Checked first so that a present value getDword cannot read becomes 0 instead of leaving the
    // field unset.
    if (reg.valueExists(hkcu, kSettingsKey, "ArchosScreen"))
        c.ArchosScreen = reg.getDword(hkcu, kSettingsKey, "ArchosScreen").value_or(0);
    if (auto v = reg.getString(hkcu, kSettingsKey, "Device"))
        c.Device = Q(*v);
    return c;
}

void WriteDevice(const QString& device) {
    Registry reg;
    // Like the other settings, a record: the chooser asks again next time.
    static_cast<void>(reg.setString(RegRoot::HKCU, kSettingsKey, "Device", S(device)));
}

// Presence only; the stored number is not read.
bool SeenDeviceWarningExists() {
    Registry reg;
    return reg.valueExists(RegRoot::HKCU, kSettingsKey, "SeenDeviceWarning");
}

bool SeenDeviceWarningSet() {
    Registry reg;
    // A missing value and any value other than 1 both read as false.
    return reg.getDword(RegRoot::HKCU, kSettingsKey, "SeenDeviceWarning").value_or(0) == 1;
}

// False deletes the value rather than writing 0, so SeenDeviceWarningExists also reports false
// afterwards.
void WriteSeenDeviceWarning(bool seen) {
    Registry reg;
    // Not kept, the warning only shows once more.
    if (seen)
        static_cast<void>(reg.setDword(RegRoot::HKCU, kSettingsKey, "SeenDeviceWarning", 1));
    else
        static_cast<void>(reg.deleteValue(RegRoot::HKCU, kSettingsKey, "SeenDeviceWarning"));
}

// Only the exact code "fr" selects the French page.
QString DonationAddress(const QString& langue) {
    return langue == "fr" ? QString("https://www.zazadodi.com/movarin/donation_fr.html")
                          : QString("https://www.zazadodi.com/movarin/donation_en.html");
}

std::optional<double> UsableFrameRate(const QString& text) {
    bool ok = false;
    const double rate = QString(text).replace(',', '.').trimmed().toDouble(&ok);
    // The negated range test also refuses NaN, for which both comparisons are false. The bounds
    // are inclusive, so 1 and 120 are usable.
    if (!ok || !(rate >= kMinFrameRate && rate <= kMaxFrameRate))
        return std::nullopt;
    return rate;
}
