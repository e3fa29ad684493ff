// The job script of one task: the engine passes bracketed by the launcher's
// stage calls, with every output appended to the two logs. The interpreter
// splits each line by the common command-line rules, so every path is
// quoted by those rules and reaches the engine unchanged.
#pragma once

#include "commandbuilder.h"
#include "common/result.h"

#include <ctime>

#include <string>
#include <vector>

// 55 "=" and 55 "~": the step and job separators of the logs.
extern const char* const sepsteps;
extern const char* const sep12;

struct JobScript {
    std::vector<std::string> lines;
    // The file the device gets: the rewritten container for an Archos job,
    // else the engine's output.
    std::string finalOutput;
    // Archos job: the container is rewritten to rewriteTarget.
    bool rewrite = false;
    std::string rewriteTarget;
};

// A launcher's stage call of a script ("./Stagor 100 1 caption").
std::string StageLine(const std::string& tools, int weight, const std::string& caption);
// A program's line with its output appended to the two logs.
std::string Logged(const std::string& line);
// The lines that close a job: the logs' job separators, then the stage call
// of the end, which names output.
std::vector<std::string> ClosingLines(const std::string& tools, int weight,
                                      const std::string& output);

// The output path with "_" before its final ".avi" (any case).
std::string RewriteTarget(const std::string& output);

// True for the device names whose intermediate file is removed at the end.
bool DeletesIntermediate(const std::string& device);

// The files a job writes before its output is verified: the engine's and,
// for an Archos job, the rewrite's. Empty names: the job writes the final
// names directly.
struct PartialFiles {
    std::string engine;
    std::string rewrite;
};

// tools: where the script finds the carried programs from its folder,
// "./" in the workspace, "../../" in a job folder of a task side by side.
JobScript MakeJobScript(const EngineJob& job, const std::string& device, bool preview,
                        const PartialFiles& aside = {}, const std::string& tools = "./");

// A new, empty partial file beside output, named after it with a prefix
// that marks it as Movarin's and cannot collide with another one (the
// system picks the unique part). Renaming it over output is atomic.
[[nodiscard]] Result<std::string> MakePartialFile(const std::string& output);
// The partial files a job makes for its output (two for an Archos job).
[[nodiscard]] Result<PartialFiles> MakePartialFiles(const EngineJob& job, const JobScript& plain);
// True for a name MakePartialFile gives.
bool IsPartialName(const std::string& name);
// The newest partial file for output changed since start; empty when none.
std::string FindPartialFile(const std::string& output, std::time_t since);
// The job with its engine output moved to partial (the "-o" of every pass).
EngineJob WrittenAside(const EngineJob& job, const std::string& partial);

// Removes the named job folder of the workspace (and the jobs folder with
// its last one) once its job is over: only the files a job writes there go,
// so a folder holding anything else stays.
void RemoveJobFolder(const std::string& workspace, const std::string& name);
// Every job folder of the workspace, when no job runs there any more.
void RemoveJobFolders(const std::string& workspace);

// Arguments of the launcher's run command: "-e", weight, output folder,
// and the job's name for a task side by side.
std::vector<std::string> LauncherArguments(const EngineJob& job, const std::string& jobName = "");
