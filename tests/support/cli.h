// movarin-cli as the tests run it: the program built beside them, with no
// display, and the workspace its settings store names.
#pragma once

#include "platform/processes.h"

#include <functional>
#include <string>
#include <vector>

std::string CliPath();

// Runs movarin-cli without a display (the converter needs none) and gives
// its exit status, with its standard output and error when asked.
int RunCli(const std::vector<std::string>& args, std::string* out = nullptr,
           std::string* err = nullptr);

// The workspace the current settings store names.
std::string CliWorkspace();

// Asks done every stepMs until it holds or ms have passed; true when it
// held. No event loop runs meanwhile.
bool PollFor(const std::function<bool()>& done, int ms, int stepMs = 100);

// The processes of this user working in the workspace, movarin-cli itself
// left out.
std::vector<ProcessInfo> ProcessesBesideCli(const std::string& workspace);

// Movarin's partial files in a folder.
std::vector<std::string> PartialsIn(const std::string& folder);
