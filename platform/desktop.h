// The freedesktop counterpart of the Windows file types: a shared-mime-info
// package for ".mvrx" (settings) and ".mvr" (task lists) and a desktop
// entry that opens them with Movarin, both in $XDG_DATA_HOME.
#pragma once

#include <string>

inline constexpr const char* kSettingsMimeType = "application/x-movarin-settings";
inline constexpr const char* kTaskListMimeType = "application/x-movarin-tasklist";

// $XDG_DATA_HOME/mime/packages/movarin.xml
std::string MimePackagePath();
// $XDG_DATA_HOME/applications/movarin.desktop
std::string DesktopEntryPath();

// One argument of a desktop entry's Exec key, quoted by the desktop entry
// rules (so that any character of a path reaches the program unchanged).
std::string DesktopExecArgument(const std::string& argument);

// Writes the MIME package and the desktop entry for programPath when they
// differ from what is there, then refreshes the MIME and desktop databases
// when their tools are installed. False (error filled) when a file cannot
// be written.
bool InstallFileTypes(const std::string& programPath, std::string* error = nullptr);

// Removes what InstallFileTypes added and refreshes the databases.
void RemoveFileTypes();
