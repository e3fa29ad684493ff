/*
 * Writes the carried files and the unpacked source archive into a folder without replacing
 * anything already there. ExportSources makes sure the folder is a real directory, then unpacks
 * each carried resource to a temporary name and links it into place. It then unpacks "Sources_zip"
 * to a temporary archive and extracts each entry with a checked name. The temporary name is the
 * same for every file in one folder, so each step unlinks it before use. Every placement is
 * tallied in ExportResult as written or kept.
 */
#include "sourceexport.h"

#include "app/frame/qtstrings.h"
#include "app/frame/workspace.h"
#include "common/fileio.h"
#include "platform/system.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

// A folder of ours: created when missing; a symlink or a file is refused.
// (The name is looked at without its trailing "/", which would follow a
// symlink.)
bool EnsureFolder(std::string path) {
    // Keeps a lone "/" (size 1), so the root folder is never reduced to an empty name.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // An existing name is fine here; the lstat below then refuses a file or a symlink that stands
    // under that name.
    if (::mkdir(path.c_str(), 0755) != 0 && errno != EEXIST)
        return false;
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

enum class Outcome { Written, Kept, Failed };

// Moves a finished temporary file to its name unless that name is taken:
// link() never replaces, so a file of the user's (or a symlink) stays.
Outcome Place(const std::string& temporary, const std::string& target) {
    const int linked = ::link(temporary.c_str(), target.c_str());
    // Saved before unlink, which may overwrite errno.
    const int error = errno;
    ::unlink(temporary.c_str());
    if (linked == 0)
        return Outcome::Written;
    return error == EEXIST ? Outcome::Kept : Outcome::Failed;
}

std::string TemporaryIn(const std::string& folder) {
    // For example, "/home/u/Sources_Movarin/" with pid 4242 gives
    // "/home/u/Sources_Movarin/.movarin-export-4242".
    return folder + ".movarin-export-" + std::to_string(::getpid());
}

Outcome WriteNew(const std::string& folder, const std::string& name, const char* data,
                 std::size_t size, mode_t mode) {
    const std::string temporary = TemporaryIn(folder);
    ::unlink(temporary.c_str());
    // O_EXCL with O_NOFOLLOW will not open through anything left at the temporary name.
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0)
        return Outcome::Failed;
    bool ok = WriteFully(fd, data, size);
    // A close failure also counts, because a write error may show only at close.
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return Outcome::Failed;
    }
    return Place(temporary, folder + name);
}

void Count(Outcome outcome, ExportResult* result) {
    if (outcome == Outcome::Written)
        ++result->written;
    else if (outcome == Outcome::Kept)
        ++result->kept;
}

// An archive entry name as a path below the folder: no absolute name, no
// "..", no empty or "." part.
bool SafeEntryName(const std::string& name) {
    // "a/b.txt" passes part by part, while "a//b" fails on its empty part. "a/" passes with an
    // empty last part; it is a folder entry, which is skipped later.
    if (name.empty() || name[0] == '/')
        return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string part =
            name.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (slash == std::string::npos)
            return part != "." && part != "..";
        if (part.empty() || part == "." || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

// Unpacks the source archive; entries that are not plain files are skipped.
bool UnpackSources(const std::string& archive, const std::string& folder, ExportResult* result) {
    int code = 0;
    zip_t* zip = zip_open(archive.c_str(), ZIP_RDONLY, &code);
    if (!zip)
        return false;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(zip, static_cast<zip_uint64_t>(i), 0);
        if (!raw || !SafeEntryName(raw))
            continue;
        const std::string name = raw;
        // Folders of the entry, each a real folder of ours.
        std::string parent = folder;
        bool usable = true;
        // For "src/app/x.cpp", folder+"src/" and then folder+"src/app/" are ensured, leaving
        // parent at the deepest one.
        for (std::size_t slash = name.find('/'); slash != std::string::npos;
             slash = name.find('/', slash + 1)) {
            parent = folder + name.substr(0, slash) + "/";
            if (!EnsureFolder(parent)) {
                usable = false;
                break;
            }
        }
        if (!usable || name.back() == '/')
            continue;
        zip_stat_t st;
        if (zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            continue;
        zip_file_t* entry = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        if (!entry)
            continue;
        // Sized from the entry's stat; a short read skips the entry.
        std::string bytes(static_cast<std::size_t>(st.size), '\0');
        const zip_int64_t read = zip_fread(entry, bytes.data(), st.size);
        zip_fclose(entry);
        if (read != static_cast<zip_int64_t>(st.size))
            continue;
        const std::string base =
            name.substr(name.rfind('/') == std::string::npos ? 0 : name.rfind('/') + 1);
        // Written through WriteNew, so the temporary name lives in the entry's own subfolder.
        Count(WriteNew(parent, base, bytes.data(), bytes.size(), 0644), result);
    }
    zip_close(zip);
    // True even when entries were skipped; only an archive that will not open gives false.
    return true;
}

} // namespace

QString SourcesFolder() {
    std::string home = HomeDir();
    while (home.size() > 1 && home.back() == '/')
        home.pop_back();
    return Q(home) + "/Sources_Movarin/";
}

bool ExportSources(const QString& folderName, ExportResult* result, QString* error) {
    ExportResult local;
    if (!result)
        result = &local;
    // The name must end in "/" because file names are appended directly to it.
    std::string folder = S(folderName);
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (!EnsureFolder(folder)) {
        if (error)
            *error = Q(folder) + ": not a folder that can be written";
        return false;
    }
    // The carried files, as start-up writes them into the workspace.
    const std::string temporary = TemporaryIn(folder);
    // A carried file whose resource cannot be unpacked is skipped without being counted.
    for (const CarriedFile& carried : CarriedFiles()) {
        ::unlink(temporary.c_str());
        if (!UnpackResource(Q(carried.resource), Q(temporary), carried.program))
            continue;
        Count(Place(temporary, folder + carried.file), result);
    }
    // The sources.
    ::unlink(temporary.c_str());
    const std::string archive = temporary + ".zip";
    ::unlink(archive.c_str());
    // When the archive resource cannot be unpacked, the export still succeeds with no source
    // files.
    if (UnpackResource("Sources_zip", Q(archive))) {
        const bool unpacked = UnpackSources(archive, folder, result);
        ::unlink(archive.c_str());
        if (!unpacked) {
            if (error)
                *error = "the carried source archive cannot be read";
            return false;
        }
    }
    return true;
}
