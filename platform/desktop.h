// The freedesktop counterpart of the Windows file types: a shared-mime-info
// package for ".mvrx" (settings) and ".mvr" (task lists) and a desktop
// entry that opens them with Movarin, both in $XDG_DATA_HOME.
#pragma once

#include "common/result.h"

#include <string>
#include <vector>

inline constexpr const char* kSettingsMimeType = "application/x-movarin-settings";
inline constexpr const char* kTaskListMimeType = "application/x-movarin-tasklist";

// The program's icon, one PNG picture per square size. Every entry below
// names it (Icon=movarin) and writes it into the user's hicolor theme.
struct IconPicture {
    int side = 0;
    std::string png;
};
inline constexpr const char* kIconName = "movarin";
// $XDG_DATA_HOME/icons/hicolor/<side>x<side>/apps/movarin.png
std::string IconPath(int side);

// $XDG_DATA_HOME/mime/packages/movarin.xml
std::string MimePackagePath();
// $XDG_DATA_HOME/applications/movarin.desktop
std::string DesktopEntryPath();

// One argument of a desktop entry's Exec key, quoted by the desktop entry
// rules (so that any character of a path reaches the program unchanged).
std::string DesktopExecArgument(const std::string& argument);

// Writes the MIME package and the desktop entry for programPath when they
// differ from what is there, then refreshes the MIME and desktop databases
// when their tools are installed. Fails when a file cannot be written.
[[nodiscard]] Status InstallFileTypes(const std::string& programPath,
                                      const std::vector<IconPicture>& icons);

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
// empty class is left alone. Fails when a value cannot be written.
[[nodiscard]] Status AddRightClick(Registry& registry, const std::string& extension,
                                   const std::string& programPath, const std::string& encodeVerb,
                                   const std::string& playVerb);
// Removes both verbs of one extension, then whatever they leave empty; an
// extension key that only pointed at the class now gone goes too. Nothing is
// created.
void RemoveRightClick(Registry& registry, const std::string& extension,
                      const std::string& encodeVerb, const std::string& playVerb);

// Both verbs for every extension, then the desktop entries "Encode with
// Movarin" (program FILE) and "Play with Movarin" (program -play FILE),
// named by the verb texts. Stops at the first failure.
[[nodiscard]] Status InstallVideoVerbs(Registry& registry, const std::string& programPath,
                                       const std::vector<IconPicture>& icons,
                                       const std::string& encodeVerb, const std::string& playVerb);
void RemoveVideoVerbs(Registry& registry, const std::string& encodeVerb,
                      const std::string& playVerb);

// The user's desktop folder (xdg-user-dir DESKTOP) with a trailing "/", or
// "" when there is none (not set up, or not a folder).
std::string DesktopFolder();

// A launcher: linkFile gets ".desktop" when it has no such ending; the
// launcher starts target with arguments in workingDirectory, named by
// description, with iconFile when given. An existing launcher of ours is
// replaced; any other file of that name is left alone (a failure).
[[nodiscard]] Status CreateShortcut(const std::string& target,
                                    const std::vector<std::string>& arguments, std::string linkFile,
                                    const std::string& description,
                                    const std::string& workingDirectory,
                                    const std::string& iconFile);
// The launcher "Movarin.desktop" in the desktop folder; fails when there is
// no desktop folder or the file cannot be written.
[[nodiscard]] Status CreateDesktopLauncher(const std::string& programPath,
                                           const std::vector<IconPicture>& icons);
// Removes Movarin's launcher from the desktop folder (only a launcher that
// Movarin wrote).
void RemoveDesktopLauncher();

// Uninstall: the verbs of both roots and the desktop entries, the settings
// key, the desktop launcher. The file types stay, as they are written at
// every start, and the icon with them; without them it goes too.
void UninstallMovarin(Registry& registry, const std::string& encodeVerb,
                      const std::string& playVerb);
