/*
 * Wraps POSIX calls for the file helpers declared in fileio.h. Whole writes go through WriteAside,
 * which writes a hidden temporary file in the target's folder and sets its mode. It syncs the file
 * unless the durability is Scratch, then renames it over the path, or hard-links it into place
 * when an existing file must not be replaced. Appends open the path directly with O_APPEND.
 * ResolveCase scans the parent folder with readdir for a case-insensitive match when the exact
 * name is absent.
 */
#include "fileio.h"

#include "words.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

bool FileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::optional<std::string> ReadWholeFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string data;
    char buf[65536];
    for (;;) {
        // Reads 64 KiB at a time until read returns 0; an interrupted read is retried, and any
        // other error discards the partial data.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0)
            break;
        data.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

bool WriteFully(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        // write may take only part of the buffer, so the pointer and the remaining size advance by
        // what it took until nothing is left.
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

static Status AppendWithFlags(const std::string& path, const std::string& data, int flags) {
    // Never through a link: a file named by the program is written where it
    // is named, not wherever a link planted there points.
    const int fd = ::open(path.c_str(), flags | O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0)
        return Fail("Cannot create file \"" + path + "\": " + std::strerror(errno));
    bool ok = WriteFully(fd, data.data(), data.size());
    // errno is saved before close, which can overwrite it, so the reported reason comes from the
    // write.
    const int writeErrno = errno;
    if (::close(fd) != 0)
        ok = false;
    if (!ok)
        return Fail("Cannot write file \"" + path + "\": " + std::strerror(writeErrno));
    return {};
}

namespace {

enum class Placing { Replace, KeepExisting };

Status WriteAside(const std::string& path, const std::string& data, Durability durability,
                  Placing placing) {
    auto fail = [&](const char* what, int err) -> Status {
        return Fail(std::string(what) + " \"" + path + "\": " + std::strerror(err));
    };
    const std::size_t slash = path.rfind('/');
    const std::string folder =
        slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return fail("Cannot create file", EISDIR);
    // This check only reports EEXIST before a temporary file is made; the link below is what
    // actually refuses a path that exists.
    if (placing == Placing::KeepExisting && ::access(path.c_str(), F_OK) == 0)
        return fail("Cannot create file", EEXIST);
    // The temporary file sits in the same folder, so rename and link stay on one file system; e.g.
    // /d/a.ini gives /d/.a.ini.XXXXXX, and mkostemp replaces the X's.
    std::string temporary = folder + "." + name + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return fail("Cannot create file", errno);
    // mkostemp makes the file private: give it the old file's mode, or the
    // mode a new file would get.
    struct stat st;
    mode_t mode;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
        mode = st.st_mode & 07777;
    } else {
        // umask can only be read by setting it, so it is set and restored at once; with the common
        // mask 022 a new file gets mode 0644.
        const mode_t mask = ::umask(022);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteFully(fd, data.data(), data.size()) &&
              (durability == Durability::Scratch || ::fsync(fd) == 0);
    int err = errno;
    // A failed close also fails the write; err keeps the errno of an earlier failure when there
    // was one.
    if (::close(fd) != 0 && ok)
        ok = false, err = errno;
    if (ok && placing == Placing::Replace && ::rename(temporary.c_str(), path.c_str()) != 0)
        ok = false, err = errno;
    // link fails with EEXIST if the path appeared in the meantime, whereas rename would replace
    // it.
    if (ok && placing == Placing::KeepExisting && ::link(temporary.c_str(), path.c_str()) != 0)
        ok = false, err = errno;
    // After a successful link the data has two names; removing the temporary leaves it under path
    // alone.
    if (!ok || placing == Placing::KeepExisting)
        ::unlink(temporary.c_str());
    if (!ok)
        return fail(err == EEXIST ? "Cannot create file" : "Cannot write file", err);
    return {};
}

} // namespace

Status WriteWholeFile(const std::string& path, const std::string& data, Durability durability) {
    return WriteAside(path, data, durability, Placing::Replace);
}

Status WriteNewFile(const std::string& path, const std::string& data) {
    return WriteAside(path, data, Durability::Kept, Placing::KeepExisting);
}

Status AppendToFile(const std::string& path, const std::string& data) {
    return AppendWithFlags(path, data, O_APPEND);
}

bool DeleteFileIfExists(const std::string& path) {
    return ::unlink(path.c_str()) == 0;
}

std::string ResolveCase(const std::string& path) {
    // Empty paths also come back unchanged; only the last component is searched for, never the
    // folders above it.
    if (path.empty() || ::access(path.c_str(), F_OK) == 0)
        return path;
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    if (name.empty())
        return path;
    DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str());
    if (!dir)
        return path;
    std::string found;
    // When several entries differ only in case, the first one in readdir order wins.
    while (const dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, name.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    if (found.empty())
        return path;
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + found;
}
