#include "desktop.h"

#include "common/fileio.h"
#include "processes.h"
#include "system.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string MimeFolder() {
    return DataHome() + "/mime";
}
std::string ApplicationsFolder() {
    return DataHome() + "/applications";
}

bool MakeFolders(const std::string& path) {
    for (std::size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && !DirectoryExists(part))
            return false;
        if (slash == std::string::npos)
            return true;
    }
}

// Writes the file through a temporary name so that a reader never sees half
// of it. True when the content is new (the databases need refreshing).
bool WriteIfChanged(const std::string& path, const std::string& content, bool* changed,
                    std::string* error) {
    *changed = false;
    if (ReadWholeFile(path) == content)
        return true;
    const std::string folder = path.substr(0, path.rfind('/'));
    if (!MakeFolders(folder)) {
        if (error)
            *error = "cannot create " + folder;
        return false;
    }
    const std::string temporary = path + ".new";
    if (!WriteWholeFile(temporary, content, error))
        return false;
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        if (error)
            *error = "cannot write " + path;
        return false;
    }
    *changed = true;
    return true;
}

// Runs a database tool quietly; a missing tool is not an error.
void Refresh(const std::string& tool, const std::string& folder) {
    SpawnOptions quiet;
    quiet.stdoutFile = "/dev/null";
    quiet.stderrFile = "/dev/null";
    RunAndWait(tool, {folder}, quiet);
}

// A desktop entry string value: backslash and control characters escaped.
std::string DesktopValue(const std::string& text) {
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

bool InstallFileTypes(const std::string& programPath, std::string* error) {
    bool mimeChanged = false;
    if (!WriteIfChanged(MimePackagePath(), kMimePackage, &mimeChanged, error))
        return false;
    const std::string entry = std::string("[Desktop Entry]\n"
                                          "Type=Application\n"
                                          "Name=Movarin\n"
                                          "Comment=Convert videos for portable players\n"
                                          "Exec=") +
                              DesktopValue(DesktopExecArgument(programPath)) +
                              " %f\n"
                              "Terminal=false\n"
                              "Categories=AudioVideo;Video;\n"
                              "MimeType=" +
                              kSettingsMimeType + ";" + kTaskListMimeType + ";\n";
    bool entryChanged = false;
    if (!WriteIfChanged(DesktopEntryPath(), entry, &entryChanged, error))
        return false;
    if (mimeChanged)
        Refresh("update-mime-database", MimeFolder());
    if (entryChanged)
        Refresh("update-desktop-database", ApplicationsFolder());
    return true;
}

void RemoveFileTypes() {
    if (::unlink(MimePackagePath().c_str()) == 0)
        Refresh("update-mime-database", MimeFolder());
    if (::unlink(DesktopEntryPath().c_str()) == 0)
        Refresh("update-desktop-database", ApplicationsFolder());
}
