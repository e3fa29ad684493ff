// Task records: one line of text per encoding task, and the task lists made
// of them (the visible list, the persistence file, .mvr list files).
//
// A record is F1,F2,F3,F4,F5[,F6]. Fields are read with ExtractWord, which
// skips empty fields, so writers put " " wherever a value is absent.
#pragma once

#include "common/fileio.h"

#include <optional>
#include <string>
#include <vector>

// The task list kept in the workspace while tasks wait, offered again after
// a crash.
inline constexpr char kTaskListFile[] = "movarinTaches.txt";

// "," and ";" inside paths (fields 1 and 2).
std::string EscapePath(const std::string& path);
std::string UnescapePath(const std::string& text);

// Subtitle options (field 3, sub-field 4): "-" first, then "," and ";".
std::string EscapeSubOptions(const std::string& options);
std::string UnescapeSubOptions(const std::string& text);

// Switches are written "-1" / "0" and read back as true for any number
// other than zero or the word True, false for zero or False (any case).
// Other text is a conversion error.
std::string BoolField(bool value);
std::optional<bool> ParseBoolField(const std::string& text);

// A whole decimal number, blanks around it allowed; nullopt otherwise.
std::optional<long long> ParseIntField(const std::string& text);

// The message a malformed number stops an operation with.
std::string ConversionError(const std::string& text);

struct TaskSwitches {
    bool videoCopy = false;   // F5.2
    bool bFrames = false;     // F5.3
    bool twoPass = false;     // F5.4
    bool deinterlace = false; // F5.5
    bool vhq = false;         // F5.6
    bool fixedFps = false;    // F5.7
    bool ivtc = false;        // F5.8
    bool xvid = false;        // F5.9
    bool audioCopy = false;   // F5.10
    bool noAudio = false;     // F5.11
    bool liveEffect = false;  // F5.12
    bool normalize = false;   // F5.13
};

// What "Add" freezes from the main window for one record.
struct TaskSettings {
    // Field 1 and 2. For a DVD title, input is unused and the triple is
    // built from dvdParts, audioId and dvdStem.
    bool dvd = false;
    std::string input;
    std::string output;
    int dvdParts = 1;
    std::string dvdStem;
    // Field 3.
    std::string quality = "0";
    std::string sampleRate = "44100";
    std::string audioBitrate = "128";
    std::string subOptions = " "; // already escaped, " " for none
    std::string channels = "Stereo";
    long long sizeWeight = 1000; // inputSeconds div 1000, never 0
    std::string inputFrameRate = "25.000";
    std::string inputFourCC = "none";
    std::string audioId = "0";
    std::string volume = "0";
    std::string saturation = "36";
    std::string crop = " ";
    std::string cutStart = " ";
    std::string cutLength = " ";
    std::string contrast = "0";
    // Field 4.
    int scaledWidth = 320;
    int scaledHeight = 240;
    // Field 5.
    std::string brightness = "0";
    TaskSwitches switches;
    std::string frameRateText = "25.000"; // "," becomes "."
};

// The record line for these settings (five fields, no weight).
std::string MakeTaskRecord(const TaskSettings& settings);

// Field n (1-based) of a record.
std::string RecordField(const std::string& record, int n);

// True when field 1 holds a DVD triple (count;audio;stem).
bool IsDvdRecord(const std::string& record);

// The visible list entry stored for a record: F1 + "  ---->  " + F2.
std::string VisibleEntryFromRecord(const std::string& record);
// The entry shown right after "Add": last path components of both paths.
std::string VisibleEntryForPaths(const std::string& input, const std::string& output);

// The largest size weight (seconds of input) a record may hold.
constexpr long long kMaxSizeWeight = 1'000'000'000;

// Rewrites every record as its first five fields and its progress weight.
// Fails (records unchanged) when a size weight is not a whole number within
// 0 to kMaxSizeWeight.
bool ApplyWeights(std::vector<std::string>& records, std::string* error);

// Task list files: one record per line, CR LF after each, no header.
// Written whole; synced unless scratch.
[[nodiscard]] bool SaveTaskList(const std::string& path, const std::vector<std::string>& records,
                                std::string* error, Durability durability = Durability::Kept);
// A record holds a few paths and short fields: a longer line is no record.
constexpr std::size_t kMaxTaskLine = 32 * 1024;
// Lines split at CR, LF or both, each kept unchanged; nullopt, with the
// reason in error, when the file cannot be read or a line is longer than
// kMaxTaskLine ("line N is longer than ...").
std::optional<std::vector<std::string>> LoadTaskList(const std::string& path,
                                                     std::string* error = nullptr);

// The picture-size block of a device: 2, 4 or 16.
int BlockSizeFor(const std::string& device, bool templateActive);
// value rounded to the nearest multiple of m (halves up).
int AlignToBlock(int value, int m);
