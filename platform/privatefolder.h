// Folders that hold the carried programs, the job scripts and the settings
// store must be the user's alone: another user who could write there could
// replace a program that Movarin then runs as this user.
#pragma once

#include "common/result.h"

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

// Why a folder is refused.
struct FolderFault {
    FolderProblem problem = FolderProblem::None;
    std::string message; // naming the folder
};
// A folder that is private now.
struct PrivateFolder {
    bool repaired = false; // our own folder had a looser mode and is now 0700
};
using FolderCheck = Result<PrivateFolder, FolderFault>;

// Makes sure path is a private folder: created with mode 0700 when missing
// (its parents too), refused when it is a symlink, not a folder, not the
// user's own, or below a folder (as written or as links resolve) that
// neither root nor the user owns, or that group or others may write in
// without its sticky bit; the user's own plain folder with a looser mode is
// set to 0700. what names the folder in the message ("workspace", "settings
// folder"). A trailing "/" is allowed.
[[nodiscard]] FolderCheck MakePrivateFolder(const std::string& path, const std::string& what);
