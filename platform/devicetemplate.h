// The device template file (.mvrt): a ZIP archive holding "Template.ini"
// and "Template.bmp". Movarin reads it and the template generator writes
// it; both link this, and nothing of each other. Plain C++, no Qt.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

class IniFile;

inline constexpr const char* kTemplateIni = "Template.ini";
inline constexpr const char* kTemplateBmp = "Template.bmp";
inline constexpr const char* kTemplateExtension = ".mvrt";
// At most this many templates are loaded.
inline constexpr int kMaxTemplates = 600;
// Entries larger than these are not extracted (a template's INI is about a
// kilobyte, its 100 x 100 bitmap 30 kB).
inline constexpr std::size_t kMaxTemplateIni = 256 * 1024;
inline constexpr std::size_t kMaxTemplateBmp = 4 * 1024 * 1024;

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
TemplateIni LireTemplateIni(const IniFile& ini);
// The file's text, keys in the generator's order, booleans "1"/"0", CR LF.
std::string TexteTemplateIni(const TemplateIni& t);
// Whether the file holds any section of the template format.
bool EstTemplateIni(const IniFile& ini);

// The frame rates a template may fix, "any framerate" first.
const std::vector<std::string>& FrameratesTemplate();
// The FourCCs the generator offers.
const std::vector<std::string>& FourCCsTemplate();
// The audio quality text of a position 1..10 ("22kHz Mono 24kbps"...).
std::string TexteQualiteAudio(int position);
// Video slider position to kbit/s: position x 14 + 80.
inline int DebitVideo(int position) {
    return position * 14 + 80;
}

// The template's name: its file name without folder and extension.
std::string NomTemplate(const std::string& path);
// The user's own templates folder, ${XDG_DATA_HOME:-~/.local/share}/movarin/templates,
// with a trailing "/".
std::string DossierTemplatesUtilisateur();

// Deletes the working files in folder, then extracts the two entries of
// the archive there. False, with the reason, when Template.ini is not there
// afterwards or holds no template section.
bool ExtraireTemplate(const std::string& archive, const std::string& folder, std::string* reason);
