// The device template file (.mvrt): a ZIP archive holding "Template.ini"
// and "Template.bmp". Movarin reads it and the template generator writes
// it; both link this, and nothing of each other. Plain C++, no Qt.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <string>
#include <vector>

class IniFile;

inline constexpr const char* kTemplateIni = "Template.ini";
inline constexpr const char* kTemplateBmp = "Template.bmp";
inline constexpr const char* kTemplateExtension = ".mvrt";
// At most this many templates are loaded.
inline constexpr int kMaxTemplates = 600;
// Entries larger than these are not read (a template's INI is about a
// kilobyte, its 100 x 100 bitmap 30 kB; a 400 x 400 one of 32 bits 625 kB).
inline constexpr std::size_t kMaxTemplateIni = 256 * 1024;
inline constexpr std::size_t kMaxTemplateBmp = 1024 * 1024;
// The format's two entries: an archive declaring more is not opened.
inline constexpr std::size_t kMaxTemplateEntries = 2;
// A chooser button is 100 x 100; a picture up to four times finer each way
// is scaled down to it, a larger one is refused before it is decoded.
inline constexpr int kTemplateButtonSide = 100;
inline constexpr int kMaxTemplatePictureSide = 4 * kTemplateButtonSide;

// The keys of Template.ini, in the file's own units: sizes in units of 8
// pixels, slider positions, booleans. Initial values are the reader's
// defaults.
struct TemplateIni {
    int Width = 40;
    int Height = 30;
    bool ExternalScreen = false;
    int VideoMin = 0;
    int VideoMax = 80;
    int AudioMin = 1;
    int AudioMax = 7;
    int DefaultVideo = 20;
    int DefaultAudio = 7;
    bool SupDivX = true;
    bool SupXviD = true;
    bool SupBFrames = true;
    std::string Framerate = "any framerate";
    bool DefDivX = true;
    bool DefXviD = false;
    bool DefBFrames = false;
    bool DefVHQ = true;
    bool Def2Pass = false;
    bool DefNormalisation = true;
    bool DefNoAudio = false;
    std::string FourCC = "DX50";
    bool AudioPreload = false;
    std::string Constructor = "Generic";
    std::string Model = "Portable Video Player";
    std::string Description;
    std::string Author = "NoOne";
    std::string Email;
};

// Reads the keys (sections and keys without case). A missing or
// non-integer value gives the default; numbers are kept to the ranges the
// generator writes (sizes 2..250, video 0..360, audio 1..10, minimum <=
// default <= maximum); a frame rate other than a listed one, or a FourCC
// other than four letters or digits, gives the default.
TemplateIni ReadTemplateIni(const IniFile& ini);
// The file's text, keys in the generator's order, booleans "1"/"0", CR LF.
std::string TemplateIniText(const TemplateIni& t);
// Whether the file holds any section of the template format.
bool IsTemplateIni(const IniFile& ini);

// The frame rates a template may fix, "any framerate" first.
const std::vector<std::string>& FrameratesTemplate();
// The FourCCs the generator offers.
const std::vector<std::string>& FourCCsTemplate();
// The audio quality text of a position 1..10 ("22kHz Mono 24kbps"...).
std::string AudioQualityText(int position);
// Video slider position to kbit/s: position x 14 + 80.
inline int VideoKbps(int position) {
    return position * 14 + 80;
}

// The template's name: its file name without folder and extension.
std::string TemplateNameOf(const std::string& path);
// The user's own templates folder, ${XDG_DATA_HOME:-~/.local/share}/movarin/templates,
// with a trailing "/".
std::string UserTemplatesFolder();

// A template read whole into memory.
struct TemplateFile {
    TemplateIni ini;
    std::string picture;        // Template.bmp's bytes, empty when there is none
    std::string pictureRefused; // why a Template.bmp present was left out
};

// Reads the archive's two entries into memory (nothing is written to disk).
// Fails, with the reason, when the archive declares more entries than the
// format's, is not a readable archive, or its Template.ini is missing or
// holds no template section. A picture whose header declares more than
// kMaxTemplatePictureSide pixels a side, or no size at all, is left out.
Result<TemplateFile> ReadTemplateFile(const std::string& archive);

// The width and height a Windows bitmap's header declares (height without
// its sign); false when data is no bitmap header.
bool BitmapSize(const std::string& data, int* width, int* height);
