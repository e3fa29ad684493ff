// The freedesktop counterpart of the Windows file types: a shared-mime-info
// package for ".mvrx" (settings) and ".mvr" (task lists) and a desktop
// entry that opens them with Movarin, both in $XDG_DATA_HOME.
#pragma once

#include <string>
#include <vector>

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

// ---- Right-click entries, desktop launcher, uninstall ----

class Registry;

// The video types that get the "Encode" and "Play" entries, in order.
const std::vector<std::string>& VerbExtensions();
// The MIME type of each of them (one list, no repeats), as the desktop
// entries announce them.
std::vector<std::string> VerbMimeTypes();

// $XDG_DATA_HOME/applications/movarin-encode.desktop, movarin-play.desktop
std::string EncodeEntryPath();
std::string PlayEntryPath();
// $XDG_DATA_HOME/mime/packages/movarin-video.xml: the video types that
// shared-mime-info does not know.
std::string VideoMimePackagePath();

// A verb name from a language file, as a key name: names that would leave
// their key (a "\", a control character) or are empty give fallback.
std::string VerbKeyName(const std::string& name, const std::string& fallback);

// The two verbs of one extension in the store, under HKLM
// "SOFTWARE\CLASSES\<class>\Shell\<verb>\command" and HKCR
// "<class>\Shell\<verb>\command". The class is the extension key's default
// value; an extension without a key gets the class "avifile"; one with an
// empty class is left alone. False (error filled) when a value cannot be
// written.
bool AddRightClick(Registry& registry, const std::string& extension, const std::string& programPath,
                   const std::string& encodeVerb, const std::string& playVerb,
                   std::string* error = nullptr);
// Removes both verbs of one extension, then whatever they leave empty; an
// extension key that only pointed at the class now gone goes too. Nothing is
// created.
void RemoveRightClick(Registry& registry, const std::string& extension,
                      const std::string& encodeVerb, const std::string& playVerb);

// Both verbs for every extension, then the desktop entries "Encode with
// Movarin" (program FILE) and "Play with Movarin" (program -play FILE),
// named by the verb texts. Stops at the first failure.
bool InstallVideoVerbs(Registry& registry, const std::string& programPath,
                       const std::string& encodeVerb, const std::string& playVerb,
                       std::string* error = nullptr);
void RemoveVideoVerbs(Registry& registry, const std::string& encodeVerb,
                      const std::string& playVerb);

// The user's desktop folder (xdg-user-dir DESKTOP) with a trailing "/", or
// "" when there is none (not set up, or not a folder).
std::string DesktopFolder();

// A launcher: linkFile gets ".desktop" when it has no such ending; the
// launcher starts target with arguments in workingDirectory, named by
// description, with iconFile when given. An existing launcher of ours is
// replaced; any other file of that name is left alone (false).
bool CreateShortcut(const std::string& target, const std::vector<std::string>& arguments,
                    std::string linkFile, const std::string& description,
                    const std::string& workingDirectory, const std::string& iconFile,
                    std::string* error = nullptr);
// The launcher "Movarin.desktop" in the desktop folder; false (error filled)
// when there is no desktop folder or the file cannot be written.
bool CreateDesktopLauncher(const std::string& programPath, std::string* error = nullptr);
// Removes Movarin's launcher from the desktop folder (only a launcher that
// Movarin wrote).
void RemoveDesktopLauncher();

// Uninstall: the verbs of both roots and the desktop entries, the settings
// key, the desktop launcher. The file types stay, as they are written at
// every start.
void UninstallMovarin(Registry& registry, const std::string& encodeVerb,
                      const std::string& playVerb);
