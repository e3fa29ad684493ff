// The check of a finished task's output: the file the device gets must be
// there, written by this job, recognised by the engine's identify mode as
// video (with audio when the task has audio), and as long as the task asked.
#pragma once

#include "app/jobs/commandbuilder.h"

#include <ctime>
#include <future>
#include <optional>
#include <string>

// What the engine's identify mode says about a file.
struct MediaIdentity {
    bool video = false;
    bool audio = false;
    double seconds = -1; // -1: no length reported
};

// Runs the workspace's player in identify mode on path. scanData makes it
// count the data actually there (a file cut short by a full disk still
// carries the length its header promised). Nothing when it cannot run.
std::optional<MediaIdentity> IdentifyMedia(const std::string& workspace, const std::string& path,
                                           bool scanData);

// IdentifyMedia run on another thread, so that it overlaps the job it
// concerns; for anything but a plain file it runs when the answer is asked
// for. Dropping the answer unread waits for a started run to end.
std::future<std::optional<MediaIdentity>>
IdentifyMediaLater(const std::string& workspace, const std::string& path, bool scanData);

// What a task's output must be.
struct OutputExpectation {
    std::string output; // the file the device gets
    std::time_t jobStart = 0;
    bool audio = false;  // the task keeps an audio track
    double seconds = -1; // the length asked; -1 when unknown
};

// The file whose identity sets a task's expectation: the input, or a DVD
// title's first part.
std::string ExpectationSource(const EngineJob& job);

// The expectation of a task: its record, the job built from it, the file
// the device gets and what the identify mode said of ExpectationSource.
OutputExpectation ExpectOutput(const std::string& record, const EngineJob& job,
                               const std::string& finalOutput, std::time_t jobStart,
                               const std::optional<MediaIdentity>& input);

// The same, identifying the input first.
OutputExpectation ExpectOutput(const std::string& workspace, const std::string& record,
                               const EngineJob& job, const std::string& finalOutput,
                               std::time_t jobStart);

// Empty when the output is good, else the reason it is not.
std::string CheckOutput(const std::string& workspace, const OutputExpectation& expected);

// The allowed difference between the length asked and the length written.
double LengthTolerance(double seconds);
