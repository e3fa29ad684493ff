/*
 * Installs and removes the program's desktop integration: icons in the user's hicolor theme,
 * shared-mime-info packages, desktop entries, right-click verbs in the registry store, and a
 * desktop launcher. Every file goes through WriteIfChanged, which reports whether the content
 * changed, so the MIME and desktop database tools run mostly after a real change. Verbs are
 * written under the HKLM and HKCR roots on the class each extension names. Removal deletes the
 * verbs and then prunes the keys they leave empty. Launchers carry a marker line so that only
 * files this code wrote are replaced or removed.
 */
#include "desktop.h"

#include "common/fileio.h"
#include "common/words.h"
#include "processes.h"
#include "registry.h"
#include "system.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string MimeFolder() {
    return DataHome() + "/mime";
}
std::string ApplicationsFolder() {
    return DataHome() + "/applications";
}

// Creates each prefix of the path in turn, like "mkdir -p"; a prefix that mkdir refuses is
// accepted when it already is a folder. For "/a/b" the search starts after the leading slash, so
// the parts are "/a" and then "/a/b".
bool MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && !DirectoryExists(part))
            return false;
        // The last part is the whole path (substr up to npos), so the loop ends after making it.
        if (slash == std::string::npos)
            return true;
    }
}

// Writes the file through a temporary name so that a reader never sees half
// of it. True when the content is new (the databases need refreshing).
[[nodiscard]] Result<bool> WriteIfChanged(const std::string& path, const std::string& content) {
    // Unchanged content returns false without touching the file, so its time stays and no refresh
    // follows.
    if (ReadWholeFile(path) == content)
        return false;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!MakeFolders(folder))
        return Fail("cannot create " + folder);
    // The temporary sits in the same folder, so the rename replaces the file in one step on the
    // same filesystem.
    const std::string temporary = path + ".new";
    if (Status written = WriteWholeFile(temporary, content); !written)
        return Fail(written.error());
    // A failed rename removes the temporary so that no ".new" file is left behind.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return Fail("cannot write " + path);
    }
    return true;
}

// Runs a database tool quietly; a missing tool is not an error, and a
// database it fails to refresh is rebuilt at the next login.
void Refresh(const std::string& tool, const std::string& folder) {
    // Both outputs are discarded and the result is ignored, so a refresh never fails an install.
    SpawnOptions quiet;
    quiet.stdoutFile = "/dev/null";
    quiet.stderrFile = "/dev/null";
    static_cast<void>(RunAndWait(tool, {folder}, quiet));
}

std::string IconsFolder() {
    return DataHome() + "/icons/hicolor";
}

// Each picture whole, through a temporary name.
[[nodiscard]] Status WriteIcons(const std::vector<IconPicture>& icons) {
    // Stops at the first picture that cannot be written; pictures written before it stay.
    for (const IconPicture& icon : icons)
        if (Result<bool> written = WriteIfChanged(IconPath(icon.side), icon.png); !written)
            return Fail(written.error());
    return {};
}

// A desktop entry string value: backslash and control characters escaped.
std::string DesktopValue(const std::string& text) {
    // Escapes the desktop entry string rules need: "a\b" becomes "a\\b", and a newline becomes the
    // two characters "\n", so a value stays on one line.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

const char* const kMimePackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"application/x-movarin-settings\">\n"
    "    <comment>Movarin settings</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n"
    "    <glob pattern=\"*.mvrx\"/>\n"
    "  </mime-type>\n"
    "  <mime-type type=\"application/x-movarin-tasklist\">\n"
    "    <comment>Movarin task list</comment>\n"
    "    <sub-class-of type=\"text/plain\"/>\n"
    "    <glob pattern=\"*.mvr\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

} // namespace

std::string IconPath(int side) {
    const std::string size = std::to_string(side);
    return IconsFolder() + "/" + size + "x" + size + "/apps/" + kIconName + ".png";
}

std::string MimePackagePath() {
    return MimeFolder() + "/packages/movarin.xml";
}

std::string DesktopEntryPath() {
    return ApplicationsFolder() + "/movarin.desktop";
}

std::string DesktopExecArgument(const std::string& argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%'; // field codes: "%%" is one "%"
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

// Icons come first so that the entry's Icon name resolves; the databases are refreshed only after
// both files are written, and only the ones whose file changed.
Status InstallFileTypes(const std::string& programPath, const std::vector<IconPicture>& icons) {
    if (Status icon = WriteIcons(icons); !icon)
        return icon;
    const Result<bool> mimeChanged = WriteIfChanged(MimePackagePath(), kMimePackage);
    if (!mimeChanged)
        return Fail(mimeChanged.error());
    // "%f" hands one chosen file to the program; MimeType lists both of the program's types, each
    // ended by ";".
    const std::string entry = std::string("[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=Movarin\n"
                                          "Comment=Convert videos for portable players\n"
                                          "Exec=") +
                              DesktopValue(DesktopExecArgument(programPath)) +
                              " %f\n"
                              "Icon=" +
                              kIconName +
                              "\n"
                              "Terminal=false\n"
                              "Categories=AudioVideo;Video;\n"
                              "MimeType=" +
                              kSettingsMimeType + ";" + kTaskListMimeType + ";\n";
    const Result<bool> entryChanged = WriteIfChanged(DesktopEntryPath(), entry);
    if (!entryChanged)
        return Fail(entryChanged.error());
    if (*mimeChanged)
        Refresh("update-mime-database", MimeFolder());
    if (*entryChanged)
        Refresh("update-desktop-database", ApplicationsFolder());
    return {};
}

// A database is refreshed only when unlink succeeded, that is when the file was there to remove.
void RemoveFileTypes() {
    if (::unlink(MimePackagePath().c_str()) == 0)
        Refresh("update-mime-database", MimeFolder());
    if (::unlink(DesktopEntryPath().c_str()) == 0)
        Refresh("update-desktop-database", ApplicationsFolder());
}

// ---- Right-click entries, desktop launcher, uninstall ----

namespace {

// One row per extension; several extensions share a type, as .dvr, .dvr-ms and .dvrms all map to
// video/x-ms-dvr.
struct VideoType {
    const char* extension;
    const char* mimeType;
};

// The types shared-mime-info knows, and three of our own for the recorder
// and raw stream files it does not know (see kVideoMimePackage).
const VideoType kVideoTypes[] = {
    {".avi", "video/x-msvideo"},  {".dvr", "video/x-ms-dvr"},   {".dvr-ms", "video/x-ms-dvr"},
    {".264", "video/x-h264"},     {".dvrms", "video/x-ms-dvr"}, {".mkv", "video/x-matroska"},
    {".divx", "video/x-msvideo"}, {".vob", "video/mpeg"},       {".ts", "video/mp2t"},
    {".flv", "video/x-flv"},      {".dv", "video/dv"},          {".mp4", "video/mp4"},
    {".mpg", "video/mpeg"},       {".mpeg", "video/mpeg"},      {".ogm", "video/x-ogm+ogg"},
    {".qt", "video/quicktime"},   {".mov", "video/quicktime"},  {".ty", "video/x-tivo"},
};

// Declares video/x-ms-dvr, video/x-h264 and video/x-tivo with globs that match their rows in
// kVideoTypes.
const char* const kVideoMimePackage =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
    "  <mime-type type=\"video/x-ms-dvr\">\n"
    "    <comment>Windows recorded TV</comment>\n"
    "    <glob pattern=\"*.dvr-ms\"/>\n"
    "    <glob pattern=\"*.dvrms\"/>\n"
    "    <glob pattern=\"*.dvr\"/>\n"
    "  </mime-type>\n"
    "  <mime-type type=\"video/x-h264\">\n"
    "    <comment>H.264 video stream</comment>\n"
    "    <glob pattern=\"*.264\"/>\n"
    "  </mime-type>\n"
    "  <mime-type type=\"video/x-tivo\">\n"
    "    <comment>TiVo recording</comment>\n"
    "    <glob pattern=\"*.ty\"/>\n"
    "  </mime-type>\n"
    "</mime-info>\n";

// Marks the launchers Movarin writes, so that it never replaces or removes
// a file of the user's that happens to bear the same name.
const char* const kLauncherMark = "X-Movarin-Launcher=true";

// The class given to an extension whose key does not exist yet.
const char* const kDefaultClass = "avifile";

// HKLM keeps the types under "SOFTWARE\CLASSES\", HKCR at its root: ".avi" is
// "SOFTWARE\CLASSES\.avi" under HKLM and ".avi" under HKCR.
std::string ClassesPath(RegRoot root) {
    return root == RegRoot::HKLM ? "SOFTWARE\\CLASSES\\" : "";
}

// The class of an extension, nothing when it has no key.
std::optional<std::string> ClassOf(Registry& registry, RegRoot root, const std::string& extension) {
    const std::string key = ClassesPath(root) + extension;
    // A key without a default value gives an empty class, which callers skip; only a missing key
    // gives nothing.
    if (registry.keyExists(root, key))
        return registry.getString(root, key, "").value_or("");
    return std::nullopt;
}

// The class of an extension; a missing extension key is created with "avifile".
[[nodiscard]] Result<std::string> MakeClassOf(Registry& registry, RegRoot root,
                                              const std::string& extension) {
    // An existing class is kept as it is, even an empty one.
    if (std::optional<std::string> cls = ClassOf(registry, root, extension))
        return *cls;
    if (Status set = registry.setString(root, ClassesPath(root) + extension, "", kDefaultClass);
        !set)
        return Fail(set.error());
    return std::string(kDefaultClass);
}

// For HKCR, class "avifile" and verb "Encode" this gives "avifile\Shell\Encode".
std::string VerbKey(RegRoot root, const std::string& cls, const std::string& verb) {
    return ClassesPath(root) + cls + "\\Shell\\" + verb;
}

// Deletes the key and then each key above it while they hold nothing.
void PruneUp(Registry& registry, RegRoot root, std::string key) {
    // Stops at the first key that is missing, holds a value or has a subkey; otherwise deletes it
    // and moves to its parent, taken as the text before the last backslash.
    for (;;) {
        if (!registry.keyExists(root, key) || !registry.valueNames(root, key).empty() ||
            registry.hasSubKeys(root, key))
            return;
        // An empty key left behind does nothing.
        static_cast<void>(registry.deleteKey(root, key));
        // The root, named by the empty key, is the last one tried.
        if (key.empty())
            return;
        const std::size_t slash = key.rfind('\\');
        key = slash == std::string::npos ? std::string() : key.substr(0, slash);
    }
}

// The mode is set even when the content was unchanged, so an existing launcher regains its
// executable bit.
[[nodiscard]] Status WriteDesktopFile(const std::string& path, const std::string& content,
                                      bool executable) {
    if (Result<bool> written = WriteIfChanged(path, content); !written)
        return Fail(written.error());
    if (executable && ::chmod(path.c_str(), 0755) != 0)
        return Fail("cannot make " + path + " executable");
    return {};
}

// NoDisplay keeps the entry out of menus while it is still listed for its MIME types; the play
// entry puts "-play" before the file.
std::string VerbEntry(const std::string& name, const std::string& programPath, bool play) {
    std::string mimeTypes;
    for (const std::string& type : VerbMimeTypes())
        mimeTypes += type + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           DesktopValue(name) +
           "\n"
           "Exec=" +
           DesktopValue(DesktopExecArgument(programPath)) + (play ? " -play" : "") +
           " %f\n"
           "Icon=" +
           kIconName +
           "\n"
           "NoDisplay=true\n"
           "Terminal=false\n"
           "MimeType=" +
           mimeTypes + "\n";
}

// The marker must be a whole line, with a newline on both sides; a missing or unreadable file is
// never ours.
bool IsOurLauncher(const std::string& path) {
    const auto text = ReadWholeFile(path);
    return text && text->find(std::string("\n") + kLauncherMark + "\n") != std::string::npos;
}

} // namespace

const std::vector<std::string>& VerbExtensions() {
    // Built once on first call, in table order; all 18 extensions are distinct.
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> list;
        for (const VideoType& type : kVideoTypes)
            list.push_back(type.extension);
        return list;
    }();
    return extensions;
}

std::vector<std::string> VerbMimeTypes() {
    // Keeps the first-seen order and drops repeats: the 18 rows give 12 types.
    std::vector<std::string> types;
    for (const VideoType& type : kVideoTypes)
        if (std::find(types.begin(), types.end(), type.mimeType) == types.end())
            types.push_back(type.mimeType);
    return types;
}

std::string EncodeEntryPath() {
    return ApplicationsFolder() + "/movarin-encode.desktop";
}

std::string PlayEntryPath() {
    return ApplicationsFolder() + "/movarin-play.desktop";
}

std::string VideoMimePackagePath() {
    return MimeFolder() + "/packages/movarin-video.xml";
}

// "  Encode  " gives "Encode"; "A\B", a tab inside, or only spaces give fallback, since a
// backslash would split the key path.
std::string VerbKeyName(const std::string& name, const std::string& fallback) {
    const std::string trimmed = Trim(name);
    if (trimmed.empty())
        return fallback;
    for (const char c : trimmed)
        if (c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return fallback;
    return trimmed;
}

Status AddRightClick(Registry& registry, const std::string& extension,
                     const std::string& programPath, const std::string& encodeVerb,
                     const std::string& playVerb) {
    // Store commands quote the program and "%1": for /p/prog the encode command is "/p/prog" "%1"
    // with its quotes.
    const std::string encodeCommand = "\"" + programPath + "\" \"%1\"";
    const std::string playCommand = "\"" + programPath + "\" -play \"%1\"";
    // Both roots get the verbs; a failure in HKLM stops before HKCR is touched.
    for (const RegRoot root : {RegRoot::HKLM, RegRoot::HKCR}) {
        const Result<std::string> cls = MakeClassOf(registry, root, extension);
        if (!cls)
            return Fail(cls.error());
        // An empty class would put the verbs at the root of the type tree.
        if (cls->empty() || cls->find('\\') != std::string::npos)
            continue;
        if (Status set = registry.setString(root, VerbKey(root, *cls, encodeVerb) + "\\command", "",
                                            encodeCommand);
            !set)
            return set;
        if (Status set = registry.setString(root, VerbKey(root, *cls, playVerb) + "\\command", "",
                                            playCommand);
            !set)
            return set;
    }
    return {};
}

// Uses ClassOf rather than MakeClassOf, so an extension without a key is passed over instead of
// getting one.
void RemoveRightClick(Registry& registry, const std::string& extension,
                      const std::string& encodeVerb, const std::string& playVerb) {
    for (const RegRoot root : {RegRoot::HKLM, RegRoot::HKCR}) {
        const auto cls = ClassOf(registry, root, extension);
        if (!cls || cls->empty() || cls->find('\\') != std::string::npos)
            continue;
        // Removing goes as far as it can: a verb the store keeps is offered
        // again by the next uninstall.
        static_cast<void>(registry.deleteKey(root, VerbKey(root, *cls, encodeVerb)));
        static_cast<void>(registry.deleteKey(root, VerbKey(root, *cls, playVerb)));
        const std::string classKey = ClassesPath(root) + *cls;
        // Pruning starts at "Shell" and climbs to the class key and beyond while each key is
        // empty.
        PruneUp(registry, root, classKey + "\\Shell");
        // An extension key that only pointed at the class now gone served
        // the verbs alone.
        const std::string extensionKey = ClassesPath(root) + extension;
        // The extension key goes only when its class key is gone, its one value is the default and
        // it has no subkeys; its default value is deleted first so that PruneUp sees it empty.
        if (!registry.keyExists(root, classKey) &&
            registry.valueNames(root, extensionKey) == std::vector<std::string>{""} &&
            !registry.hasSubKeys(root, extensionKey)) {
            static_cast<void>(registry.deleteValue(root, extensionKey, ""));
            PruneUp(registry, root, extensionKey);
        }
    }
}

// Order matters for failure: icons, then the verbs of each extension, then the package and both
// entries; the first failure returns and no database is refreshed.
Status InstallVideoVerbs(Registry& registry, const std::string& programPath,
                         const std::vector<IconPicture>& icons, const std::string& encodeVerb,
                         const std::string& playVerb) {
    if (Status icon = WriteIcons(icons); !icon)
        return icon;
    for (const std::string& extension : VerbExtensions())
        if (Status added = AddRightClick(registry, extension, programPath, encodeVerb, playVerb);
            !added)
            return added;
    const Result<bool> mimeChanged = WriteIfChanged(VideoMimePackagePath(), kVideoMimePackage);
    if (!mimeChanged)
        return Fail(mimeChanged.error());
    if (Status entry =
            WriteDesktopFile(EncodeEntryPath(), VerbEntry(encodeVerb, programPath, false), false);
        !entry)
        return entry;
    if (Status entry =
            WriteDesktopFile(PlayEntryPath(), VerbEntry(playVerb, programPath, true), false);
        !entry)
        return entry;
    if (*mimeChanged)
        Refresh("update-mime-database", MimeFolder());
    // The desktop database is refreshed on every install, since WriteDesktopFile does not report
    // whether an entry changed.
    Refresh("update-desktop-database", ApplicationsFolder());
    return {};
}

void RemoveVideoVerbs(Registry& registry, const std::string& encodeVerb,
                      const std::string& playVerb) {
    for (const std::string& extension : VerbExtensions())
        RemoveRightClick(registry, extension, encodeVerb, playVerb);
    // Both unlinks run before the test, so each entry is removed even when the first is missing.
    const bool entries = ::unlink(EncodeEntryPath().c_str()) == 0;
    const bool play = ::unlink(PlayEntryPath().c_str()) == 0;
    if (::unlink(VideoMimePackagePath().c_str()) == 0) {
        Refresh("update-mime-database", MimeFolder());
        // The database tool leaves the folder of our types behind, empty.
        ::rmdir((MimeFolder() + "/video").c_str());
    }
    if (entries || play)
        Refresh("update-desktop-database", ApplicationsFolder());
}

// Trailing slashes are stripped before comparing with the home folder: "/home/u/Desktop/" compares
// as "/home/u/Desktop" and returns with one "/" added.
std::string DesktopFolder() {
    std::string folder = XdgUserDir("DESKTOP");
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    // Without a desktop set up, xdg-user-dir names the home folder itself.
    if (folder.empty() || folder == HomeDir() || !DirectoryExists(folder))
        return "";
    return folder + "/";
}

Status CreateShortcut(const std::string& target, const std::vector<std::string>& arguments,
                      std::string linkFile, const std::string& description,
                      const std::string& workingDirectory, const std::string& iconFile) {
    const std::string ending = ".desktop";
    // The ending is compared ignoring case: "Link.DESKTOP" stays as it is, "Link" becomes
    // "Link.desktop".
    if (linkFile.size() < ending.size() ||
        LowerAscii(linkFile.substr(linkFile.size() - ending.size())) != ending)
        linkFile += ending;
    // A file of that name without the marker fails the call before anything is written.
    if (FileExists(linkFile) && !IsOurLauncher(linkFile))
        return Fail(linkFile + " exists and is not a Movarin launcher");
    // Each part of the command line is quoted on its own, then the whole Exec value gets the
    // string escapes.
    std::string exec = DesktopExecArgument(target);
    for (const std::string& argument : arguments)
        exec += " " + DesktopExecArgument(argument);
    std::string entry = "[Desktop Entry]\n"
                        "Type=Application\n"
                        "Name=" +
                        DesktopValue(description) + "\nExec=" + DesktopValue(exec) + "\n";
    if (!workingDirectory.empty())
        entry += "Path=" + DesktopValue(workingDirectory) + "\n";
    if (!iconFile.empty())
        entry += "Icon=" + DesktopValue(iconFile) + "\n";
    // The marker line goes last and ends with a newline, which IsOurLauncher needs to find it.
    entry += "Terminal=false\n" + std::string(kLauncherMark) + "\n";
    // A launcher in the desktop folder is written executable.
    return WriteDesktopFile(linkFile, entry, true);
}

Status CreateDesktopLauncher(const std::string& programPath,
                             const std::vector<IconPicture>& icons) {
    const std::string folder = DesktopFolder();
    if (folder.empty())
        return Fail("no desktop folder");
    if (Status icon = WriteIcons(icons); !icon)
        return icon;
    // "Movarin" gets ".desktop" added, the same name RemoveDesktopLauncher looks for; the icon is
    // given by theme name, not by path.
    return CreateShortcut(programPath, {}, folder + "Movarin", "Movarin", "", kIconName);
}

void RemoveDesktopLauncher() {
    const std::string folder = DesktopFolder();
    if (folder.empty())
        return;
    const std::string launcher = folder + "Movarin.desktop";
    // Only a file carrying the marker is removed; a missing one is left.
    if (IsOurLauncher(launcher))
        ::unlink(launcher.c_str());
}

void UninstallMovarin(Registry& registry, const std::string& encodeVerb,
                      const std::string& playVerb) {
    // Verbs and verb entries go first, then the settings key, then the desktop launcher.
    RemoveVideoVerbs(registry, encodeVerb, playVerb);
    // Like the verbs, settings the store keeps go at the next uninstall.
    static_cast<void>(registry.deleteKey(RegRoot::HKCU, kSettingsKey));
    RemoveDesktopLauncher();
    // The file-type entry still names the icon, so while it exists the icons stay.
    if (FileExists(DesktopEntryPath()))
        return;
    // No entry names the icon any more: each size goes, with the folders it
    // leaves empty.
    std::error_code ec;
    // Errors reach ec instead of throwing: a missing icons folder ends the loop at once.
    for (const auto& size : std::filesystem::directory_iterator(IconsFolder(), ec)) {
        const std::filesystem::path apps = size.path() / "apps";
        // A size folder and its "apps" folder are tried only where the icon was removed, and rmdir
        // keeps either one that holds other files.
        if (std::filesystem::remove(apps / (std::string(kIconName) + ".png"), ec)) {
            ::rmdir(apps.c_str());
            ::rmdir(size.path().c_str());
        }
    }
    ::rmdir(IconsFolder().c_str());
    ::rmdir((DataHome() + "/icons").c_str());
}
