// What the analysis window tests share: the one application object and the
// carried tools in a test workspace.
#pragma once

#include <string>

class QApplication;

QApplication* App();

// Copies a built tool into the workspace under the name the program runs it by.
void CarryTool(const std::string& workspace, const std::string& built, const std::string& name);
