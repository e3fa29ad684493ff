/*
 * Turns a device template archive into settings and back. ReadTemplateFile pulls Template.ini and
 * Template.bmp out of the ZIP within fixed size and entry limits, checks that the INI holds at
 * least one template section, and passes it to ReadTemplateIni, which reads each key with a
 * default and clamps it into range. TemplateIniText writes the same keys back as INI text,
 * booleans as "1"/"0". BitmapSize reads only the bitmap header, so an oversized picture is refused
 * before anything decodes it. The frame rate list is also the set of values ReadTemplateIni
 * accepts.
 */
#include "platform/devicetemplate.h"

#include "common/fileio.h"
#include "common/inifile.h"
#include "common/words.h"
#include "platform/system.h"
#include "platform/zip.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>

namespace {

// The format's section names; IsTemplateIni accepts an INI when any one of them is present,
// whatever else it holds.
const char* const kSections[] = {"Resolution",
                                 "Video Quality",
                                 "Audio Quality",
                                 "Default Quality Settings",
                                 "Supported Video Options",
                                 "Default Video Settings",
                                 "Default Audio Settings",
                                 "Compatibility",
                                 "Information"};

// A whole decimal integer, or the default.
int Integer(const IniFile& ini, const char* section, const char* key, int defaultValue) {
    const std::string v = ini.readString(section, key, "");
    // A sign is skipped only when something follows it, so a lone "-" leaves i at 0 and then fails
    // the digit test; an empty value makes i equal the size and returns the default.
    std::size_t i = v.size() > 1 && (v[0] == '-' || v[0] == '+') ? 1 : 0;
    // At most nine digits after the sign keep stoi inside int range: "999999999" parses,
    // "1234567890" gives the default instead of throwing.
    if (i >= v.size() || v.size() - i > 9)
        return defaultValue;
    for (std::size_t j = i; j < v.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(v[j])))
            return defaultValue;
    // stoi takes the sign itself, so "-5" gives -5 and "+7" gives 7; spaces were already refused
    // by the digit test.
    return std::stoi(v);
}

bool Boolean(const IniFile& ini, const char* section, const char* key, bool defaultValue) {
    // Any non-zero integer is true, so "2" and "-1" are true; a word such as "true" is no integer
    // and gives the default.
    return Integer(ini, section, key, defaultValue ? 1 : 0) != 0;
}

std::string Bool(bool b) {
    return b ? "1" : "0";
}

bool ValidFourCC(const std::string& s) {
    return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) != 0;
           });
}

} // namespace

const std::vector<std::string>& FrameratesTemplate() {
    static const std::vector<std::string> rates = {"any framerate", "15.000 fps", "20.000 fps",
                                                   "23.976 fps",    "24.000 fps", "25.000 fps",
                                                   "29.976 fps",    "30.000 fps"};
    return rates;
}

const std::vector<std::string>& FourCCsTemplate() {
    static const std::vector<std::string> fourccs = {"DX50", "XVID"};
    return fourccs;
}

std::string AudioQualityText(int position) {
    static const char* const texts[] = {"22kHz Mono 24kbps",    "32kHz Mono 32kbps",
                                        "44kHz Mono 48kbps",    "44kHz Stereo 64kbps",
                                        "44kHz Stereo 80kbps",  "44kHz Stereo 96kbps",
                                        "44kHz Stereo 128kbps", "44kHz Stereo 160kbps",
                                        "44kHz Stereo 192kbps", "44kHz Stereo 224kbps"};
    // Positions outside 1..10 give an empty string instead of reading outside the table.
    return position >= 1 && position <= 10 ? texts[position - 1] : std::string();
}

TemplateIni ReadTemplateIni(const IniFile& ini) {
    TemplateIni t;
    // Each read falls back to the struct's initial value, then is clamped: a Width of 0 becomes 2,
    // 999 becomes 250.
    t.Width = std::clamp(Integer(ini, "Resolution", "Width", t.Width), 2, 250);
    t.Height = std::clamp(Integer(ini, "Resolution", "Height", t.Height), 2, 250);
    t.ExternalScreen = Boolean(ini, "Resolution", "ExternalScreen", t.ExternalScreen);
    t.VideoMin = std::clamp(Integer(ini, "Video Quality", "Min", t.VideoMin), 0, 360);
    // Each maximum is clamped from the minimum just read, so Min 100, Max 50 gives Max 100; the
    // order of these lines matters because each bound feeds a later clamp.
    t.VideoMax = std::clamp(Integer(ini, "Video Quality", "Max", t.VideoMax), t.VideoMin, 360);
    t.AudioMin = std::clamp(Integer(ini, "Audio Quality", "Min", t.AudioMin), 1, 10);
    t.AudioMax = std::clamp(Integer(ini, "Audio Quality", "Max", t.AudioMax), t.AudioMin, 10);
    // The default is clamped after both bounds, keeping Min <= default <= Max: Video 500 with Min
    // 0 and Max 80 gives 80.
    t.DefaultVideo = std::clamp(Integer(ini, "Default Quality Settings", "Video", t.DefaultVideo),
                                t.VideoMin, t.VideoMax);
    t.DefaultAudio = std::clamp(Integer(ini, "Default Quality Settings", "Audio", t.DefaultAudio),
                                t.AudioMin, t.AudioMax);
    t.SupDivX = Boolean(ini, "Supported Video Options", "DivX", t.SupDivX);
    t.SupXviD = Boolean(ini, "Supported Video Options", "XviD", t.SupXviD);
    t.SupBFrames = Boolean(ini, "Supported Video Options", "B-Frames", t.SupBFrames);
    // The frame rate must match a listed text exactly, so "25 fps" keeps the default.
    const std::string rate = ini.readString("Supported Video Options", "Framerate", t.Framerate);
    const auto& rates = FrameratesTemplate();
    if (std::find(rates.begin(), rates.end(), rate) != rates.end())
        t.Framerate = rate;
    t.DefDivX = Boolean(ini, "Default Video Settings", "DivX", t.DefDivX);
    t.DefXviD = Boolean(ini, "Default Video Settings", "XviD", t.DefXviD);
    t.DefBFrames = Boolean(ini, "Default Video Settings", "B-Frames", t.DefBFrames);
    t.DefVHQ = Boolean(ini, "Default Video Settings", "VHQ", t.DefVHQ);
    t.Def2Pass = Boolean(ini, "Default Video Settings", "2-pass", t.Def2Pass);
    t.DefNormalisation =
        Boolean(ini, "Default Audio Settings", "Normalisation", t.DefNormalisation);
    t.DefNoAudio = Boolean(ini, "Default Audio Settings", "NoAudio", t.DefNoAudio);
    // The FourCC reaches the engine's command line: four letters or digits.
    const std::string fourcc = ini.readString("Compatibility", "FourCC", t.FourCC);
    // Any other length, or a character other than a letter or digit, keeps the initial "DX50".
    if (ValidFourCC(fourcc))
        t.FourCC = fourcc;
    t.AudioPreload = Boolean(ini, "Compatibility", "AudioPreload", t.AudioPreload);
    // The free texts are taken as they are, with no check.
    t.Constructor = ini.readString("Information", "Constructor", t.Constructor);
    t.Model = ini.readString("Information", "Model", t.Model);
    t.Description = ini.readString("Information", "Description", t.Description);
    t.Author = ini.readString("Information", "Author", t.Author);
    t.Email = ini.readString("Information", "EMail", t.Email);
    return t;
}

std::string TemplateIniText(const TemplateIni& t) {
    // The fields are written as they stand, without clamping; reading the text back applies the
    // ranges again.
    IniFile ini;
    ini.writeInteger("Resolution", "Width", t.Width);
    ini.writeInteger("Resolution", "Height", t.Height);
    ini.writeString("Resolution", "ExternalScreen", Bool(t.ExternalScreen));
    ini.writeInteger("Video Quality", "Min", t.VideoMin);
    ini.writeInteger("Video Quality", "Max", t.VideoMax);
    ini.writeInteger("Audio Quality", "Min", t.AudioMin);
    ini.writeInteger("Audio Quality", "Max", t.AudioMax);
    ini.writeInteger("Default Quality Settings", "Video", t.DefaultVideo);
    ini.writeInteger("Default Quality Settings", "Audio", t.DefaultAudio);
    ini.writeString("Supported Video Options", "DivX", Bool(t.SupDivX));
    ini.writeString("Supported Video Options", "XviD", Bool(t.SupXviD));
    ini.writeString("Supported Video Options", "B-Frames", Bool(t.SupBFrames));
    ini.writeString("Supported Video Options", "Framerate", t.Framerate);
    ini.writeString("Default Video Settings", "DivX", Bool(t.DefDivX));
    ini.writeString("Default Video Settings", "XviD", Bool(t.DefXviD));
    ini.writeString("Default Video Settings", "B-Frames", Bool(t.DefBFrames));
    ini.writeString("Default Video Settings", "VHQ", Bool(t.DefVHQ));
    ini.writeString("Default Video Settings", "2-pass", Bool(t.Def2Pass));
    ini.writeString("Default Audio Settings", "Normalisation", Bool(t.DefNormalisation));
    ini.writeString("Default Audio Settings", "NoAudio", Bool(t.DefNoAudio));
    ini.writeString("Compatibility", "FourCC", t.FourCC);
    ini.writeString("Compatibility", "AudioPreload", Bool(t.AudioPreload));
    // A line break in a free text would start a key of its own.
    auto oneLine = [](std::string s) {
        // CR and LF each become one space, so "a\r\nb" is written as "a  b" with two spaces.
        std::replace(s.begin(), s.end(), '\r', ' ');
        std::replace(s.begin(), s.end(), '\n', ' ');
        return s;
    };
    ini.writeString("Information", "Constructor", oneLine(t.Constructor));
    ini.writeString("Information", "Model", oneLine(t.Model));
    ini.writeString("Information", "Description", oneLine(t.Description));
    ini.writeString("Information", "Author", oneLine(t.Author));
    ini.writeString("Information", "Email", oneLine(t.Email));
    return ini.text();
}

bool IsTemplateIni(const IniFile& ini) {
    // Returns on the first section found; an INI with only other sections, or none, is not a
    // template.
    for (const char* section : kSections)
        if (ini.hasSection(section))
            return true;
    return false;
}

std::string TemplateNameOf(const std::string& path) {
    // Only '/' separates folders: "dir/Phone.mvrt" gives "Phone".
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot at position 0 is kept, so ".mvrt" stays ".mvrt" instead of becoming empty; only the
    // last extension goes, "a.b.mvrt" gives "a.b".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string UserTemplatesFolder() {
    // The trailing slash lets callers append a file name directly.
    return DataHome() + "/movarin/templates/";
}

bool BitmapSize(const std::string& data, int* width, int* height) {
    // Reads an unsigned little-endian number of 2 or 4 bytes at an offset; every offset used ends
    // below 26, inside the size checked next.
    auto number = [&](std::size_t at, int bytes) {
        std::uint32_t v = 0;
        for (int i = bytes - 1; i >= 0; --i)
            v = (v << 8) | static_cast<unsigned char>(data[at + i]);
        return v;
    };
    // 26 bytes cover the 14-byte file header and the last field read, the 32-bit height at offsets
    // 22 to 25.
    if (data.size() < 26 || data[0] != 'B' || data[1] != 'M')
        return false;
    const std::uint32_t header = number(14, 4);
    std::int64_t w = 0, h = 0;
    // A 12-byte header holds unsigned 16-bit sizes at 18 and 20; 40 or more holds signed 32-bit
    // ones at 18 and 22; header sizes 13 to 39 are refused.
    if (header == 12) { // OS/2 core header: 16-bit sizes
        w = number(18, 2);
        h = number(20, 2);
    } else if (header >= 40) {
        // The cast to int32 keeps a top-down bitmap's negative height negative.
        w = static_cast<std::int32_t>(number(18, 4));
        h = static_cast<std::int32_t>(number(22, 4));
    } else {
        return false;
    }
    // Width must be positive; height may be negative but not zero, and INT32_MIN is refused
    // because its negation does not fit in int.
    if (w <= 0 || h == 0 || h == INT32_MIN)
        return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h < 0 ? -h : h);
    return true;
}

Result<TemplateFile> ReadTemplateFile(const std::string& archive) {
    // found, data and refused are indexed in the order the two names are given here: 0 for the
    // INI, 1 for the bitmap.
    const Result<EntriesRead> opened =
        ReadZipEntries(archive, {{kTemplateIni, kMaxTemplateIni}, {kTemplateBmp, kMaxTemplateBmp}},
                       kMaxTemplateEntries);
    if (!opened)
        return Fail("not a readable ZIP archive (" + opened.error() + ")");
    const EntriesRead& read = *opened;
    // A non-empty refusal text for the INI is passed on inside the message; otherwise the plain
    // "no Template.ini" is given.
    if (!read.found[0])
        return Fail(read.refused[0].empty() ? std::string("no Template.ini")
                                            : "no usable Template.ini (" + read.refused[0] + ")");
    IniFile ini;
    ini.parse(read.data[0]);
    // An INI without any template section fails the read instead of yielding a template of all
    // defaults.
    if (!IsTemplateIni(ini))
        return Fail("Template.ini holds no template settings");
    TemplateFile file;
    file.ini = ReadTemplateIni(ini);
    int w = 0, h = 0;
    // The picture never fails the read: a non-bitmap or one over 400 pixels a side sets
    // pictureRefused and leaves picture empty, so 401 x 300 is refused and 400 x 400 kept; with no
    // bitmap, refused[1] is copied, which may be empty.
    if (read.found[1] && !BitmapSize(read.data[1], &w, &h))
        file.pictureRefused = "Template.bmp is not a Windows bitmap";
    else if (read.found[1] && (w > kMaxTemplatePictureSide || h > kMaxTemplatePictureSide))
        file.pictureRefused = "Template.bmp is " + std::to_string(w) + " x " + std::to_string(h) +
                              " pixels, at most " + std::to_string(kMaxTemplatePictureSide) +
                              " x " + std::to_string(kMaxTemplatePictureSide) + " are shown";
    else if (read.found[1])
        file.picture = read.data[1];
    else
        file.pictureRefused = read.refused[1];
    return file;
}
