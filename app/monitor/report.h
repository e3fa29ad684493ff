// The completion report: the last task's engine lines and what the engine
// wrote to its two logs, with the known noise blanked out.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct ReportSources {
    std::string mainCaption;
    std::string device;
    std::optional<std::string> lastScript; // the last job script, when readable
    std::optional<std::string> log1;       // 1.txt, when readable
    std::optional<std::string> log2;       // 2.txt, when readable
    bool stopped = false;                  // the user stopped the run
};

// The report's lines, before the noise is blanked.
std::vector<std::string> AssembleReport(const ReportSources& sources);

// Lines the engine always prints and that only confuse a reader become
// empty (the line stays).
void BlankNoise(std::vector<std::string>& lines);

// What happened to each task of a run, checked on its output file.
struct TaskOutcome {
    std::string output; // the file the device gets
    bool written = false;
    std::string reason; // why it failed; empty when written
};

struct CompletionTexts {
    std::string finished = "task(s) processed.";
    std::string failed = "Task failed:";
    std::string stopped = "The run was stopped after %1 of %2 task(s).";
};

// The compact line: the number of tasks whose output was written, then the
// finished text; a stopped run says so with the tasks done of the total;
// then one line per failed task with its name and reason.
std::string CompletionLine(const std::vector<TaskOutcome>& outcomes, const CompletionTexts& texts,
                           bool stopped = false, int total = 0);
