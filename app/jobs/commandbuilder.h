// The engine's command lines for one task record: the pure half of the job
// builder. Everything that is not in the record (device, template, subtitle
// font) comes in through BuildSettings, read from the main window when the
// job is built.
#pragma once

#include "common/result.h"

#include "taskrecord.h"

#include <string>

// What a record may ask of a job. Beyond these a hand-made list would keep
// the builder or the engine busy for ever.
constexpr int kMaxDvdParts = 99;
constexpr int kMaxPictureSide = 8192;
constexpr long long kMaxSeconds = 10'000'000; // cut points, about 115 days
constexpr double kMinFramerate = 1;
constexpr double kMaxFramerate = 240;

// A frame rate text the engine may get: digits with at most one "." (or
// ","), from kMinFramerate to kMaxFramerate.
bool FramerateInRange(const std::string& text);
std::string FramerateError(const std::string& text);

struct BuildSettings {
    std::string device;      // exact catalogue name or the applied template's name
    std::string devFile;     // empty when no template is applied
    std::string devFourCC;   // of the applied template
    bool devPreload = false; // of the applied template
    std::string orientation = "Normal";
    std::string fontFile;
    std::string subSize = "auto";
    std::string encoding;
    std::string audioFormatTag; // of the last analysed input
};

struct EngineJob {
    bool dvd = false;    // dvdMode
    int dvdParts = 1;    // DVD: number of VOB parts
    std::string dvdStem; // DVD: the stem as stored (escaped)
    std::string inputFile;
    std::string outputFile; // the output the engine writes
    std::string fourccEnc;
    int weight = 100;   // Jeune1
    std::string params; // one pass (and the copy)
    std::string pass1;
    std::string pass2;
    TaskSwitches switches;
    std::string framerate;
    // The audio part that heads params and pass2 (" -nosound " without audio).
    std::string audio;
    bool cut = false; // the task is a cut of its input (-ss, -endpos)
    // Two passes unless the task copies the video: a copy has no codec to
    // run twice, so it runs as the one pass it is.
    bool twoPass() const { return switches.twoPass && !switches.videoCopy; }
};

// Builds the engine arguments of the record; fails with a message when a
// number or switch of the record cannot be read.
[[nodiscard]] Result<EngineJob> BuildEngineJob(const std::string& record,
                                               const BuildSettings& settings);

// Tasks running side by side already fill the cores: each engine encodes on
// one thread ("threads=2" of the lavc options becomes "threads=1").
void UseOneEngineThread(EngineJob& job);
