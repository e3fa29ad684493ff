/*
 * Answers the program's questions about its surroundings: the user's home and XDG folders, the
 * free space under a path, whether the engine programs are present, the locale's language, code
 * page and character set, and the system and display names. Most functions read environment
 * variables or files afresh on each call and keep no state. The locale helpers chain: PosixLocale
 * or CharacterLocale gives a name, LanguageCodeForLocale, AnsiCodePageForLocale and IsUtf8Locale
 * read it, and EncodingForCodePage turns a code page into the engine's name. PrivateTempDir
 * creates the cache folder that XdgUserDir uses to capture the output of xdg-user-dir.
 */
#include "system.h"

#include "common/fileio.h"
#include "common/words.h"
#include "privatefolder.h"
#include "processes.h"

#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

// Only an absolute value, one starting with '/', is taken. An unset, empty or relative value gives
// the fallback, so XDG_CONFIG_HOME=conf still gives HOME + "/.config".
std::string EnvOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return (v && *v == '/') ? std::string(v) : fallback;
}

} // namespace

// A non-empty HOME wins. Otherwise the password entry of the real user id is used, and "/" only
// when that entry has no home either.
std::string HomeDir() {
    const char* home = std::getenv("HOME");
    if (home && *home)
        return home;
    // Never the shared /tmp: the store and the workspace would be open to
    // every user there.
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir && *user->pw_dir)
        return user->pw_dir;
    return "/";
}

std::string ConfigHome() {
    return EnvOr("XDG_CONFIG_HOME", HomeDir() + "/.config");
}

std::string DataHome() {
    return EnvOr("XDG_DATA_HOME", HomeDir() + "/.local/share");
}

// The result always ends with '/', so callers append a bare name, as XdgUserDir does with
// ".xdg-user-dir". The folder is asked for on every call, not once.
std::string PrivateTempDir() {
    const std::string dir = EnvOr("XDG_CACHE_HOME", HomeDir() + "/.cache") + "/movarin";
    // Made private when it is ours; a folder that is refused is left as it
    // is, and whoever uses it asks MakePrivateFolder for the reason.
    static_cast<void>(MakePrivateFolder(dir, "workspace"));
    return dir + "/";
}

std::string EngineDirectory() {
    const char* dir = std::getenv("MOVARIN_ENGINE_DIR");
    // An empty MOVARIN_ENGINE_DIR counts as unset.
    return dir && *dir ? dir : "/usr/bin";
}

std::vector<std::string> MissingEnginePackages() {
    // Each call checks for execute permission (access with X_OK) on both programs. The result
    // keeps the order mencoder, mplayer, so the message names them in that order.
    std::vector<std::string> missing;
    for (const char* program : {"mencoder", "mplayer"})
        if (::access((EngineDirectory() + "/" + program).c_str(), X_OK) != 0)
            missing.push_back(program);
    return missing;
}

std::string EngineMissingMessage(const std::vector<std::string>& packages) {
    std::string names;
    for (std::size_t i = 0; i < packages.size(); ++i)
        names += (i == 0 ? "" : i + 1 == packages.size() ? " and " : ", ") + packages[i];
    std::string all;
    // The same names with a space before each, for the install command: " a b".
    for (const std::string& p : packages)
        all += " " + p;
    return "The encoding engine is not installed: Movarin needs the Debian package" +
           std::string(packages.size() > 1 ? "s " : " ") + names + " (sudo apt-get install" + all +
           ").";
}

// Walks up from path until statvfs succeeds, so a folder not yet created reports the file system
// of its nearest existing parent. Missing "/data/new/x" tries "/data/new" and then "/data".
// f_bavail counts only the blocks free to unprivileged users; multiplied by f_frsize and divided
// by 1048576 it gives whole MiB.
long long FreeSpaceMiB(const std::string& path) {
    if (path.empty())
        return 0;
    std::string p = path;
    struct statvfs vfs;
    for (;;) {
        if (::statvfs(p.c_str(), &vfs) == 0)
            return static_cast<long long>(vfs.f_bavail) * static_cast<long long>(vfs.f_frsize) /
                   1048576;
        const std::size_t slash = p.find_last_of('/');
        // A relative name with no slash left cannot be climbed further.
        if (slash == std::string::npos)
            return 0;
        // "/x" climbs to "/". When "/" itself has just failed, the loop stops with 0 instead of
        // retrying forever.
        if (slash == 0) {
            if (p == "/")
                return 0;
            p = "/";
        } else {
            p.erase(slash);
        }
    }
}

std::string SystemShareFolder() {
    return "/usr/share/";
}

std::string PosixLocale() {
    // LC_ALL overrides LC_MESSAGES, which overrides LANG. Empty values are skipped, and "C" is the
    // result when none is set.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return v;
    }
    return "C";
}

std::string CharacterLocale() {
    // Same order as PosixLocale, but with LC_CTYPE, the category that sets the character set.
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        if (v && *v)
            return v;
    }
    return "C";
}

bool IsUtf8Locale(const std::string& posixLocale) {
    const std::size_t dot = posixLocale.find('.');
    if (dot == std::string::npos)
        return false;
    // The charset is the text between the first '.' and an '@' after it: "sr_RS.UTF-8@latin" gives
    // "utf-8". With no '@', find returns npos, and the over-long length makes substr take the
    // rest.
    const std::string charset =
        LowerAscii(posixLocale.substr(dot + 1, posixLocale.find('@', dot) - dot - 1));
    return charset == "utf-8" || charset == "utf8";
}

std::string LanguageCodeForLocale(const std::string& posixLocale) {
    const std::string loc = LowerAscii(posixLocale);
    // The language is the part before the first '_', '.' or '@': "pt_BR.UTF-8" lowercases to
    // "pt_br.utf-8", and its language is "pt".
    const std::string lang = loc.substr(0, loc.find_first_of("_.@"));
    if (lang == "pt")
        return loc.rfind("pt_br", 0) == 0 ? "pt_br" : "pt";
    static const struct {
        const char* posix;
        const char* code;
    } table[] = {{"fr", "fr"}, {"de", "de"}, {"es", "es"}, {"it", "it"}, {"ja", "ja"},
                 {"he", "he"}, {"nl", "du"}, {"cs", "cz"}, {"ru", "ru"}, {"ko", "ko"},
                 {"th", "th"}, {"hu", "hu"}, {"sr", "sr"}, {"tr", "tr"}};
    for (const auto& row : table)
        if (lang == row.posix)
            return row.code;
    return "en";
}

int AnsiCodePageForLocale(const std::string& posixLocale) {
    const std::string loc = LowerAscii(posixLocale);
    const std::string lang = loc.substr(0, loc.find_first_of("_.@"));
    static const struct {
        const char* lang;
        int codePage;
    } table[] = {{"cs", 1250}, {"hu", 1250}, {"pl", 1250}, {"sr", 1250}, {"sk", 1250}, {"sl", 1250},
                 {"hr", 1250}, {"ro", 1250}, {"ru", 1251}, {"uk", 1251}, {"bg", 1251}, {"be", 1251},
                 {"el", 1253}, {"tr", 1254}, {"he", 1255}, {"ja", 932},  {"ko", 949},  {"th", 874}};
    for (const auto& row : table)
        if (lang == row.lang)
            return row.codePage;
    // Any language missing from the table, including "c" from the locale "C", gets 1252.
    return 1252;
}

std::string EncodingForCodePage(int codePage) {
    switch (codePage) {
    case 1252:
        return "latin1";
    case 1250:
        return "latin2";
    case 1255:
        return "iso8859-8-i";
    default:
        // Only 1252, 1250 and 1255 have names of their own; 1251, for example, gives "cp1251".
        return "cp" + std::to_string(codePage);
    }
}

std::string OsName() {
    // The files are tried in order, and a file without a PRETTY_NAME line lets the next one be
    // read. Stripping assumes the value ends with the same quote it starts with: PRETTY_NAME="Name
    // 1" gives Name 1.
    for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
        const auto text = ReadWholeFile(file);
        if (!text)
            continue;
        for (const std::string& line : SplitLines(*text)) {
            if (line.rfind("PRETTY_NAME=", 0) != 0)
                continue;
            std::string v = line.substr(12);
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\''))
                v = v.substr(1, v.size() - 2);
            return v;
        }
    }
    struct utsname u;
    if (::uname(&u) == 0)
        return std::string(u.sysname) + " " + u.release;
    return "Linux";
}

std::string DisplaySystem() {
    // WAYLAND_DISPLAY is checked first, so when both variables are set the answer is "Wayland".
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland && *wayland)
        return "Wayland";
    const char* x = std::getenv("DISPLAY");
    if (x && *x)
        return "X11";
    return "";
}

std::string XdgUserDir(const std::string& which) {
    SpawnOptions opts;
    // The tool's standard output goes to a file in the private cache folder, which is read,
    // trimmed and then unlinked. A failed start (valueOr(-1)), a non-zero exit or empty output
    // falls through to the fallback below.
    const std::string tmp = PrivateTempDir() + ".xdg-user-dir";
    opts.stdoutFile = tmp;
    // Without the tool the usual folder names below stand in.
    if (RunAndWait("xdg-user-dir", {which}, opts).valueOr(-1) == 0) {
        const auto text = ReadWholeFile(tmp);
        ::unlink(tmp.c_str());
        if (text && !Trim(*text).empty())
            return Trim(*text);
    }
    ::unlink(tmp.c_str());
    std::string name = which;
    if (!name.empty())
        name = name[0] + LowerAscii(name.substr(1));
    return HomeDir() + "/" + name;
}
