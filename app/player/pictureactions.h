// The picture tools that go through the task machinery: the 10-second
// preview sample, the cut given as numbers, the resynchronisation script,
// and the argument that names a file to the player. No widgets: the main
// window and movarin-cli both call these.
#pragma once

#include "common/result.h"

#include "app/options/optionstate.h"

#include <QString>
#include <optional>
#include <string>
#include <vector>

// Length of a preview sample in seconds.
inline constexpr int kPreviewSeconds = 10;

// Where a preview sample starts: a tenth into the input, then a random part
// of the rest. random is drawn from 0 .. duration - 1 (0 for no duration).
int PreviewStart(int duration, bool dvd, int random);
// The same with a random value drawn from a clock-seeded generator.
int RandomPreviewStart(int duration, bool dvd);

// The task of a preview sample: the input's task with the sample's cut, a
// fixed size weight, and for a DVD title the first part read as a plain
// file ("VOB").
TaskSettings PreviewTask(const OptionState& options, const DeviceState& device, AnalysedInput input,
                         bool dvd, int start);

// Where the window's preview sample of a task with this output is written:
// in the workspace, never under a name the task list writes.
std::string PreviewSampleFile(const std::string& workspace, const std::string& output);

// A cut given as "START,LENGTH" in whole seconds (length at least 1).
[[nodiscard]] Result<std::pair<int, int>> ParseCut(const QString& text);

// The resynchronised file: the file's name with ".avi" (any case) replaced
// by "_resynched.avi", in the same folder. A name without ".avi" gets the
// ending appended, so the result never is the input itself.
std::string ResyncTarget(const std::string& file);
// The job script that rewrites file into target with the audio moved.
std::vector<std::string> ResyncScript(const std::string& file, const std::string& target,
                                      const std::string& device);
// The launcher's arguments for the resynchronisation.
std::vector<std::string> ResyncLauncherArguments(const std::string& file);

// A file name as one argument of the player, never read as an option.
std::string PlayerMediaArgument(const std::string& path);
