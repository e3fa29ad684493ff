// What the analysis window tests share: the carried tools in a test
// workspace.
#pragma once

#include "tests/support/windowapp.h"

#include <string>

// Copies a built tool into the workspace under the name the program runs it by.
void CarryTool(const std::string& workspace, const std::string& built, const std::string& name);
