// The files a task names, checked before a task is added and again before
// its job runs: no output may be one of the task's inputs (the job deletes
// and rewrites its outputs), and every name must survive the list format
// and the job script unchanged.
#pragma once

#include "commandbuilder.h"
#include "common/result.h"

#include <string>
#include <vector>

enum class PathProblem {
    LineBreak,     // a name holds a line break: records and scripts are lines
    EscapeText,    // a name holds "_comma_" or "_ptvirg_", which a list reads back as "," / ";"
    OutputIsInput, // an output (or its Archos rewrite target) is an input
};

// What a check found wrong with a task's names.
struct PathFault {
    PathProblem problem = PathProblem::LineBreak;
    std::string name;  // the name at fault (the output for OutputIsInput)
    std::string input; // OutputIsInput: the input it would destroy
};
using PathStatus = Result<void, PathFault>;

// True when both name the same file: the same path once the folders are
// resolved (links followed, "." and ".." gone), or the same device and inode.
bool SameFile(const std::string& a, const std::string& b);

// The files a task with this output writes: the output itself and, for an
// Archos device, the rewritten container next to it.
std::vector<std::string> FilesWritten(const std::string& output, const std::string& device);

// The checks of "Add": every input and output name, then every output
// against every input. device decides whether the rewrite target counts.
// Fails with the first fault.
[[nodiscard]] PathStatus CheckTaskPaths(const std::vector<std::string>& inputs,
                                        const std::vector<std::string>& outputs,
                                        const std::string& device);

// The language key and English text of a problem (the name follows them on
// a line of its own).
const char* PathProblemKey(PathProblem problem);
std::string PathProblemText(PathProblem problem);
// The whole English message.
std::string PathProblemMessage(const PathFault& fault);

// The check before a job is launched from a record: the job's inputs (the
// file, or every part of a DVD title) against what it writes. Fails with
// the message when the job would destroy an input.
[[nodiscard]] Status CheckJobFiles(const EngineJob& job, const std::string& device);

// The files one task reads and writes, as the whole-list check sees them.
struct TaskFiles {
    std::vector<std::string> inputs;
    std::vector<std::string> outputs; // with an Archos job's rewrite target
};
// Those of a record (nothing when it does not build).
TaskFiles FilesOfRecord(const std::string& record, const BuildSettings& settings);
// The task files of a new task from its names.
TaskFiles FilesOfNames(const std::vector<std::string>& inputs,
                       const std::vector<std::string>& outputs, const std::string& device);

// The whole-list check: no task may write what another task of the list
// reads, whichever comes first (a run would replace the user's file).
// Fails with the first such pair, by place ("Task 2 writes ..., which
// task 1 reads ..."). The window and movarin-cli both refuse with it, when
// a task is added and before a run.
[[nodiscard]] Status CheckListClashes(const std::vector<TaskFiles>& tasks);

// The check of a whole list before its run starts: every record must build
// (switches, numbers within bounds), leave its inputs alone and write no
// other task's input. Fails with the first fault, naming the task by its
// place.
[[nodiscard]] Status CheckTasksCanRun(const std::vector<std::string>& records,
                                      const BuildSettings& settings);
