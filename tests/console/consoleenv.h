// A workspace like the one Movarin unpacks: the console programs copied
// into a private folder (the engine front under the names "mencoder" and
// "mplayer"), TempRep pointing at it, and a log of every registry write so
// that tests can check what was written, in which order.
#pragma once

#include "tests/support/testenv.h"

#include <string>
#include <utility>
#include <vector>

class ConsoleWorkspace {
public:
    ConsoleWorkspace();

    // The workspace folder, with a trailing "/".
    const std::string& dir() const { return dir_; }
    std::string path(const std::string& name) const { return dir_ + name; }
    const std::string& home() const { return home_.root(); }

    // Every write of the named value since the workspace was made (or since
    // clearWrites), oldest first; an empty name gives all writes as
    // "name=value".
    std::vector<std::string> writes(const std::string& name = "") const;
    void clearWrites() const;

    // Writes temp.bat as Movarin does (every "%" doubled, CR LF) and runs
    // "mencodersh /C temp.bat" in the workspace. Returns its status.
    int runScript(const std::vector<std::string>& lines) const;

    // Runs a workspace program ("./" + name) in the workspace.
    int run(const std::string& name, const std::vector<std::string>& args,
            std::string* out = nullptr, std::string* err = nullptr) const;

private:
    TestHome home_;
    std::string dir_;
};

// The text of a file, "" when it cannot be read.
std::string FileText(const std::string& path);
void WriteText(const std::string& path, const std::string& text);
