// Folders that hold the carried programs, the job scripts and the settings
// store must be the user's alone: another user who could write there could
// replace a program that Movarin then runs as this user.
#pragma once

#include <string>

enum class FolderProblem {
    None,
    CannotCreate, // missing and could not be made
    Symlink,      // the path itself is a symbolic link
    NotFolder,    // a file (or anything else) of that name is in the way
    NotOwned,     // another user owns it
    OpenToOthers, // group or others may enter or write, and it is not ours to change
    OpenAbove,    // a folder above it belongs to another user or others may write in it
};

struct FolderCheck {
    FolderProblem problem = FolderProblem::None;
    bool repaired = false; // our own folder had a looser mode and is now 0700
    std::string message;   // why it is refused, naming the folder
    bool ok() const { return problem == FolderProblem::None; }
};

// Makes sure path is a private folder: created with mode 0700 when missing
// (its parents too), refused when it is a symlink, not a folder, not the
// user's own, or below a folder (as written or as links resolve) that
// neither root nor the user owns, or that group or others may write in
// without its sticky bit; the user's own plain folder with a looser mode is
// set to 0700. what names the folder in the message ("workspace", "settings
// folder"). A trailing "/" is allowed.
FolderCheck MakePrivateFolder(const std::string& path, const std::string& what);
