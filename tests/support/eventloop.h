// Helpers of the tests that run jobs through the Qt event loop, windows or
// not: a core application, the carried tools in a workspace, waiting.
#pragma once

#include "platform/processes.h"

#include <functional>
#include <string>
#include <vector>

// A QCoreApplication for a test program without windows (nothing when an
// application exists already).
void EnsureCoreApplication();

// Copies the built console programs into the workspace under their carried
// names; false when they are not built.
bool InstallTools(const std::string& workspace);

// The processes of this user working in the workspace.
std::vector<ProcessInfo> WorkspaceProcesses(const std::string& workspace);

// Runs the event loop until pred is true or the time is up.
bool WaitFor(const std::function<bool()>& pred, int milliseconds);
