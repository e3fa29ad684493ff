// The media probe: the engine's identify mode run on an input, and the
// reading of the ID_ lines it prints into the probe record.
#pragma once

#include "scriptrun.h"

#include <QString>
#include <QStringList>
#include <optional>

// What the engine reported about the input. Every probe starts from these
// defaults, which stay when the engine prints nothing for a field.
struct ProbeRecord {
    QString dsMediaVideoMajorType = "Video";
    int dsMediaDuration = 60; // whole seconds
    QString dsMediaVideoFourCC = "UNKNOWN";
    QString dsMediaVideoWidth = "720";
    QString dsMediaVideoHeight = "576";
    QString dsMediaVideoComp = "UNKNOWN";
    QString dsMediaAudioMajorType = "Audio";
    QString dsMediaAudioFormatTag = "UNKNOWN";
    QString dsMediaAudioHertz = "48000";
    int dsMediaAudioBitrate = 320; // kbit/s
    QString dsMediaAudioChannels = "2";
    int dsMediaAudioStreams = 0;
    int dsMediaSubStreams = 0;
    qint64 dsMediaBitrate = 9999; // kbit/s
    bool dsMediaAudioVBR = true;
    double FPS = 25.0;
    double dsMediaVideoAspect = 0.0;
    qint64 dsMediaFileSize = 0; // MiB
    int dsMediaTimeShift = -1;  // set by the player, not by the probe
};

// One probe's findings: the record and the track chooser's two lists.
struct ProbeOutcome {
    ProbeRecord info;
    QStringList audioItems;    // "Stream " + id, optionally ": " + language
    QStringList subtitleItems; // "Subtitle " + id, optionally ": " + language
    QString unreadableLine;    // the line whose number could not be read; reading stopped there
    bool hasVideo = false;     // the engine reported a video stream (an ID_VIDEO_ line)
};

// Applies the engine's output lines, in order, to outcome. Later lines
// overwrite earlier ones. A number that cannot be read stops the reading
// and leaves that line in outcome.unreadableLine.
void ParseIdentifyLines(const QStringList& lines, ProbeOutcome& outcome);

// The frame rate as the output option text: five significant digits,
// three decimals, "." ("25.000", "23.976").
QString FormatFramerate(double fps);

// The one line of the probe script for this input.
QString ProbeScriptLine(const QString& path);

// Where the audio sliders go for this input (unset: left alone).
struct AudioAdaptation {
    std::optional<int> audioQuality; // audio quality
    std::optional<int> sampleRate;   // output sampling rate
};
AudioAdaptation AdaptAudioToInput(const ProbeRecord& info, const QString& device);

// The file's size in MiB (integer divisions); 0 when it cannot be opened or
// is no regular file (opening a pipe would wait for a writer).
qint64 FileSizeMegabytes(const QString& path);

// How long the engine may take to identify one input before it is stopped.
constexpr int kProbeTimeoutMs = 15000;

// Runs the identify script in the workspace and returns the engine's output
// lines (empty when it printed nothing, could not start or was stopped).
// run, when given, tells how the run ended.
QStringList RunIdentify(const QString& workspace, const QString& path,
                        int timeoutMs = kProbeTimeoutMs, ScriptRun* run = nullptr);

// The whole probe without any window: run, read, and the file's size.
ProbeOutcome ProbeInput(const QString& workspace, const QString& path,
                        int timeoutMs = kProbeTimeoutMs, ScriptRun* run = nullptr);

// The engine printed nothing about the file (a text file, an empty file):
// every field kept its default. Such a file is no video to convert.
bool NothingRecognised(const ProbeOutcome& probe);
