// The input information sheet: what the probe found, shown row by row, and
// for Archos players a verdict on each row against the device's limits. The
// information window and `movarin-cli check` both show this sheet.
#pragma once

#include "probe.h"

#include <QString>
#include <QStringList>
#include <array>

struct DeviceState;

enum class Verdict { None, Yes, No, Perhaps }; // Perhaps: perhaps not supported

struct InfoMark {
    Verdict verdict = Verdict::None;
    QString explanation; // the reason, ending with " " + the short device name
    bool rejected = false;
};

// The rows in the window's order.
enum class InfoRow {
    VideoType,
    Compressor,
    FourCC,
    Width,
    Height,
    Duration,
    Framerate,
    Bitrate,
    PixelsPerSecond,
    Aspect,
    AudioType,
    AudioFormat,
    AudioBitrate,
    Channels,
    Streams,
    Hertz,
    DisplaySystem,
    OperatingSystem,
};
inline constexpr int kInfoRows = 18;

enum class InfoGroup { Video, Audio, System };

// Where a row lives in the window: the names of its controls, and its
// caption's key in the [Form7] language section with the English caption.
struct InfoRowSpec {
    InfoRow row;
    InfoGroup group;
    const char* label;   // "Label9"
    const char* field;   // "Edit9"
    const char* mark;    // "Image6"; nullptr: the row has no mark
    const char* langKey; // "Label9.Caption"
    const char* caption;
};
const std::array<InfoRowSpec, kInfoRows>& InfoRows();
const InfoRowSpec& InfoRowOf(InfoRow row);

// The row's caption in the current language ("Compressor :").
QString InfoRowLabel(InfoRow row);
// The group's title ("Video", "Audio", "System").
QString InfoGroupTitle(InfoGroup group);
// The verdict as a word for a text listing ("Yes", "No", "Perhaps").
QString VerdictWord(Verdict verdict);

// The names of this computer that the two system rows show.
struct SystemNames {
    QString displaySystem;   // "X11" or "Wayland"; empty when unknown
    QString operatingSystem; // os-release PRETTY_NAME
};
SystemNames ThisSystem();

struct InfoSheet {
    std::array<QString, kInfoRows> field;
    std::array<InfoMark, kInfoRows> mark;
    QString shortDevice;
    // Set when the check stopped at a value that had to be a whole number;
    // the marks set before it stay.
    QString error;

    QString& text(InfoRow row) { return field[static_cast<int>(row)]; }
    const QString& text(InfoRow row) const { return field[static_cast<int>(row)]; }
    InfoMark& markOf(InfoRow row) { return mark[static_cast<int>(row)]; }
    const InfoMark& markOf(InfoRow row) const { return mark[static_cast<int>(row)]; }
    // True when a row is marked not supported.
    bool refused() const;
};

// The sheet for an input and a device: every row filled, and the Archos
// checks when the device's short name is "Archos". The device state is a
// copy: a legacy or unknown name is replaced as the catalogue does.
InfoSheet CheckInput(const ProbeRecord& info, DeviceState device, const SystemNames& system);

// The duration as the sheet shows it: "MM:SS" below one hour, else
// "HH:MM:SS".
QString InfoDuration(int seconds);

// The audio format as the sheet shows it ("MPEGLAYER3" reads "MP3").
QString AudioFormatName(const QString& formatTag);

// The lines of the problem report for the sheet: the window caption, the
// groups with their rows, the input and the program's caption.
QStringList ProblemReportLines(const InfoSheet& sheet, const QString& windowCaption,
                               const QString& inputPath, const QString& programCaption);
