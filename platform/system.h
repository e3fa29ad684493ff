// What the program asks of the system: free space, folders, locale, names.
#pragma once

#include <string>
#include <vector>

// Free MiB of the file system holding path (or its nearest existing
// parent); 0 when that cannot be asked.
long long FreeSpaceMiB(const std::string& path);

// ${XDG_CACHE_HOME:-$HOME/.cache}/movarin/, created with mode 0700, with a
// trailing "/".
std::string PrivateTempDir();

// The folder of Debian's engine programs: /usr/bin, or MOVARIN_ENGINE_DIR
// when set (tests only, to stand for a missing engine package).
std::string EngineDirectory();

// The Debian engine packages ("mencoder", "mplayer") whose program is not
// in the engine folder; empty when both are there.
std::vector<std::string> MissingEnginePackages();

// The message naming the missing packages and how to install them.
std::string EngineMissingMessage(const std::vector<std::string>& packages);

// ${XDG_CONFIG_HOME:-$HOME/.config}, ${XDG_DATA_HOME:-$HOME/.local/share},
// $HOME, each without a trailing "/".
std::string ConfigHome();
std::string DataHome();
std::string HomeDir();

// The folder that stands for the Windows folder: where system fonts live.
// Returns "/usr/share/" with a trailing "/".
std::string SystemShareFolder();

// The first POSIX locale value set among LC_ALL, LC_MESSAGES, LANG.
std::string PosixLocale();

// The locale that sets the character set: the first of LC_ALL, LC_CTYPE,
// LANG that is set.
std::string CharacterLocale();

// Whether a POSIX locale name says UTF-8 ("fr_FR.UTF-8", "C.utf8").
bool IsUtf8Locale(const std::string& posixLocale);

// The interface language code for a POSIX locale (fr, de, es, it, pt_br, pt,
// ja, he, du, cz, ru, ko, th, hu, sr, tr; anything else en).
std::string LanguageCodeForLocale(const std::string& posixLocale);

// The Windows ANSI code page of the locale's language (1252 for western
// languages, 1250 cs/hu/pl/sr, 1251 ru, 1253 el, 1254 tr, 1255 he, 932 ja,
// 949 ko, 874 th).
int AnsiCodePageForLocale(const std::string& posixLocale);

// The engine's subtitle encoding name for a code page: "cp1252" becomes
// "latin1", "cp1250" "latin2", "cp1255" "iso8859-8-i", others "cp" + number.
std::string EncodingForCodePage(int codePage);

// os-release PRETTY_NAME, or "Linux" + kernel release.
std::string OsName();

// "Wayland" or "X11" (or "" when neither is set).
std::string DisplaySystem();

// The user's folder from xdg-user-dir (DESKTOP, VIDEOS...), or HOME/<name>.
std::string XdgUserDir(const std::string& which);
