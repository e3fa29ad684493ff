// Ending a run's job processes: the engine first (the launcher and its
// interpreter end once the stop request is seen), then whatever of the
// run still works in the workspace.
#pragma once

#include "platform/processes.h"

#include <string>

// Asks the launcher to stop after the current step ("Stopper" in the store).
void RequestStop();

// An engine process of the job: this user's, working in the workspace, with
// "mencoder" in its name.
bool IsJobProcess(const ProcessInfo& p, const std::string& workspace);

// True while an engine process of this user works in the workspace.
bool JobProcessRunning(const std::string& workspace);

// True while any process of the run (launcher, interpreter, engine) works
// in the workspace.
bool RunProcessRunning(const std::string& workspace);

// Kills the engine processes of the workspace, then waits up to waitMs for
// the launcher and interpreter to leave and kills those that stay.
void EndRunProcesses(const std::string& workspace, int waitMs = 5000);
