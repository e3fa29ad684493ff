// A task list run beyond this machine: one Slurm job array (run --slurm),
// or one shell command per task for GNU parallel or xargs
// (run --print-commands), each task leaving its outcome in a results folder
// beside the list that report (or run --collect) sums up as a local run
// does.
#pragma once

#include <QStringList>

#include <string>
#include <vector>

// The lines --help adds for these commands.
extern const char* const kBatchUsage;

// True for the commands this file runs: report, and run with --slurm,
// --print-commands, --collect or --task.
bool IsBatchCommand(const QStringList& args);

// Runs one of them; the exit status is run's: 0 every output written, 1 a
// task failed, 2 refused, 130 stopped.
int CmdBatch(const QStringList& args);

// The text as one word of a POSIX shell command line, with no line break
// in it (a line break becomes a printf in a variable), so that one task
// stays one line for parallel or xargs. prefix collects those variables'
// assignments, which go before the command; n numbers them.
std::string ShellWord(const std::string& text, std::string* prefix, int* n);
