// The check of a finished task's output, in the process: the file the
// device gets must be there, written by this job, whole (an AVI's sizes and
// index agree with the file; another container reads to its end), with
// video (and audio when the task has audio), and as long as the task asked.
#pragma once

#include "app/jobs/commandbuilder.h"

#include <ctime>
#include <future>
#include <optional>
#include <string>
#include <vector>

// What the engine's identify mode says about a file.
struct MediaIdentity {
    bool video = false;
    bool audio = false;
    double seconds = -1; // -1: no length reported
    // False where the engine only estimates the length from the bit rate
    // (program, transport and elementary MPEG streams).
    bool lengthExact = true;
    double fps = 0; // of the video; 0 when not reported
};

// The identity the identify mode's lines give.
MediaIdentity IdentityFromLines(const std::vector<std::string>& lines);

// Identities already taken in this process, by path, kept while the file
// keeps its size and modification time: a task's check reuses the probe
// that ran when its input was chosen. taken is the file's state from
// before the identify ran (FileState).
struct FileState {
    long long device = -1, inode = -1, size = -1, mtimeNs = -1;
    bool operator==(const FileState&) const = default;
};
FileState StateOf(const std::string& path);
void RememberIdentity(const std::string& path, const FileState& taken, const MediaIdentity& m);
std::optional<MediaIdentity> RememberedIdentity(const std::string& path);

// Runs the workspace's player in identify mode on path, and remembers the
// answer. Nothing when it cannot run.
std::optional<MediaIdentity> IdentifyMedia(const std::string& workspace, const std::string& path);

// The remembered identity, or IdentifyMedia run on another thread, so that
// it overlaps the job it concerns; for anything but a plain file it runs
// when the answer is asked for. Dropping the answer unread waits for a
// started run to end.
std::future<std::optional<MediaIdentity>> IdentifyMediaLater(const std::string& workspace,
                                                             const std::string& path);

// What a task's output must be.
struct OutputExpectation {
    std::string output; // the file to check (the partial file before its rename)
    std::time_t jobStart = 0;
    bool audio = false;  // the task keeps an audio track
    double seconds = -1; // the length asked; -1 when unknown
};

// The file whose identity sets a task's expectation: the input, or a DVD
// title's first part.
std::string ExpectationSource(const EngineJob& job);

// The expectation of a task: its record, the job built from it, the file
// to check and what the identify mode said of ExpectationSource. An input
// whose length is an estimate sets no length.
OutputExpectation ExpectOutput(const std::string& record, const EngineJob& job,
                               const std::string& output, std::time_t jobStart,
                               const std::optional<MediaIdentity>& input);

// What the container of a file holds, read in the process.
struct ContainerFacts {
    std::string fault; // empty when the file is whole
    bool video = false;
    bool audio = false;
    double videoSeconds = -1;
    double audioSeconds = -1;
};
// An AVI file: the RIFF, list and index sizes against the file, the index
// against the movie data and the stream headers.
ContainerFacts ReadAvi(const std::string& path);
// Any other container: read to its end with libavformat.
ContainerFacts ReadOtherContainer(const std::string& path);
// ReadAvi for a file that starts as an AVI, else ReadOtherContainer.
ContainerFacts ReadContainer(const std::string& path);

// Empty when the output is good, else the reason it is not.
std::string CheckOutput(const OutputExpectation& expected);

// The allowed difference between the length asked and the length written.
double LengthTolerance(double seconds);

// The verdict of a job's programs, from the status file its launcher
// writes: empty when all ended normally, else the first failure in words
// ("the engine was stopped by signal 9").
std::string JobStatusFault(const std::string& statusFile);
