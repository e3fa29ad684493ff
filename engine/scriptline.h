// One line of a job script, read the way the job scripts are written:
// programs joined by "|", each with its ">", ">>", "2>" and "2>>"
// redirections, arguments grouped by double quotes as the common splitter
// reads them, "%%" standing for one "%". Nothing else has a meaning: "$",
// "`", ";", "&", a lone "%" and every other character are plain text.
#pragma once

#include "common/result.h"

#include <string>
#include <vector>

struct Redirection {
    int fd = 1;          // 1 standard output, 2 error output
    bool append = false; // ">>" rather than ">"
    std::string file;
};

struct ScriptCommand {
    std::vector<std::string> args; // program and arguments (empty for echo)
    bool echo = false;
    std::string echoText; // the text after "echo", as written
    std::vector<Redirection> redirections;
};

struct ScriptLine {
    std::vector<ScriptCommand> pipeline; // empty for a blank line
};

// Fails with the reason when the line cannot be read.
[[nodiscard]] Result<ScriptLine> ParseScriptLine(const std::string& line);
