/*
 * Reads named entries of a ZIP archive into memory and adds files to an archive, through libzip.
 * ReadZipEntries opens the file itself, lets DeclaredDirectory read the end record (and a ZIP64
 * record) with pread to bound the declared entry count and directory size, and only then hands the
 * descriptor to libzip. ReadEntry then reads each matching entry in chunks, stopping once it
 * passes its size limit. AddToArchive opens or creates an archive, stores each file under its bare
 * name, and commits everything with one zip_close. The Archive and Entry handles release their
 * libzip objects on every early return.
 */
#include "platform/zip.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>
#include <zip.h>

namespace {

// zip_discard drops pending changes, so an archive released on an error path is never written.
// AddToArchive takes the pointer back out before zip_close to commit.
struct ArchiveCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

bool SameName(const std::string& a, const std::string& b) {
    // The comparison ignores case, per strcasecmp; checking the sizes first rejects most names at
    // once.
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string BareName(const std::string& name) {
    // Both '/' and '\\' count as separators: "a\\b/c.txt" gives "c.txt", and "dir/" gives "".
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Turns an error code from zip_open or zip_fdopen, which give no archive handle, into text.
std::string OpenError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::uint64_t Little(const unsigned char* p, int bytes) {
    // Little-endian: byte 0 is the lowest. The bytes {0x10, 0x27} give 0x2710, that is 10000.
    std::uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

bool ReadAt(int fd, std::uint64_t offset, void* into, std::size_t size) {
    // A short read counts as a failure, so callers never work with partly filled buffers.
    return ::pread(fd, into, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size);
}

struct Directory {
    std::uint64_t entries = 0;
    std::uint64_t size = 0;
};

// The entry count and central directory size the archive's end record
// declares, read without libzip, which would read the whole directory.
Result<Directory> DeclaredDirectory(int fd) {
    struct stat st {};
    // Anything but a regular file, such as a FIFO, is refused before any read.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
        return Fail("not a plain file");
    const std::uint64_t fileSize = static_cast<std::uint64_t>(st.st_size);
    // The end record has 22 fixed bytes and may be followed by a comment of up to 65535 bytes, so
    // it must start within the file's last 22 + 65535 bytes.
    constexpr std::size_t kRecord = 22, kLongestComment = 65535;
    if (fileSize < kRecord)
        return Fail("Not a zip archive");
    const std::size_t tailSize =
        static_cast<std::size_t>(std::min<std::uint64_t>(fileSize, kRecord + kLongestComment));
    std::vector<unsigned char> tail(tailSize);
    if (!ReadAt(fd, fileSize - tailSize, tail.data(), tailSize))
        return Fail("Read error");
    // The scan runs backwards from the last offset where 22 bytes still fit, down to 0. A
    // candidate counts only when its declared comment length (bytes 20-21) keeps the record inside
    // the tail. In a 22-byte archive with no comment, i = 0 and 0 + 22 + 0 ≤ 22.
    for (std::size_t i = tailSize - kRecord + 1; i-- > 0;) {
        const unsigned char* r = tail.data() + i;
        if (Little(r, 4) != 0x06054b50 || i + kRecord + Little(r + 20, 2) > tailSize)
            continue;
        // Bytes 10-11 hold the total entry count and bytes 12-15 the directory size.
        Directory found{Little(r + 10, 2), Little(r + 12, 4)};
        if (found.entries != 0xFFFF && found.size != 0xFFFFFFFF)
            return found;
        // ZIP64: the real figures are in the record the locator points to.
        unsigned char locator[20], record[56];
        // at is the record's offset in the file. The 20-byte locator must lie just before it, with
        // the ZIP64 record's offset at its byte 8, and that record holds the count at byte 32 and
        // the size at byte 40. When any of these checks fails, the saturated figures are returned
        // as they are.
        const std::uint64_t at = fileSize - tailSize + i;
        if (at >= sizeof locator && ReadAt(fd, at - sizeof locator, locator, sizeof locator) &&
            Little(locator, 4) == 0x07064b50 &&
            ReadAt(fd, Little(locator + 8, 8), record, sizeof record) &&
            Little(record, 4) == 0x06064b50) {
            found = {Little(record + 32, 8), Little(record + 40, 8)};
        }
        return found;
    }
    return Fail("Not a zip archive");
}

// Reads a whole entry, at most maxSize bytes whatever its header says.
Result<std::string> ReadEntry(zip_t* za, zip_uint64_t index, std::size_t maxSize) {
    zip_stat_t st;
    zip_stat_init(&st);
    // The size in the header is checked first, to refuse without reading.
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return Fail("unreadable entry");
    if (st.size > maxSize)
        return Fail("too large");
    // The header can be wrong, so the bytes actually read are counted again below.
    Entry file(zip_fopen_index(za, index, 0));
    if (!file)
        return Fail(zip_error_strerror(zip_get_error(za)));
    std::string data;
    char buffer[16384];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0)
            return Fail(zip_file_strerror(file.get()));
        if (n == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
        // At most maxSize plus one 16 KiB buffer is ever held.
        if (data.size() > maxSize)
            return Fail("too large");
    }
    return data;
}

} // namespace

Result<EntriesRead> ReadZipEntries(const std::string& archive,
                                   const std::vector<WantedEntry>& wanted, std::size_t maxEntries) {
    // data, found and refused run parallel to wanted, all indexed by w.
    EntriesRead result;
    result.data.resize(wanted.size());
    result.found.resize(wanted.size(), false);
    result.refused.resize(wanted.size());
    // Keeps only the first reason given for each wanted name.
    auto refuse = [&](std::size_t w, const std::string& text) {
        if (result.refused[w].empty())
            result.refused[w] = text;
    };
    // O_NONBLOCK keeps open from waiting on a FIFO, which DeclaredDirectory then refuses as not a
    // plain file.
    const int fd = ::open(archive.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return Fail(std::strerror(errno));
    const Result<Directory> directory = DeclaredDirectory(fd);
    if (!directory) {
        ::close(fd);
        return Fail(directory.error());
    }
    // A directory record is 46 bytes and three fields of at most 64 KiB.
    if (directory->entries > maxEntries || directory->size > maxEntries * (46 + 3 * 65535ull)) {
        ::close(fd);
        return Fail(std::to_string(directory->entries) + " entries, at most " +
                    std::to_string(maxEntries) + " expected");
    }
    int code = 0;
    // On success the descriptor belongs to the archive handle; on failure it is closed here.
    Archive za(zip_fdopen(fd, ZIP_RDONLY, &code));
    if (!za) {
        ::close(fd);
        return Fail(OpenError(code));
    }
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    // The outer loop walks the entries in archive order, so for each wanted name the earliest
    // matching entry decides.
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), 0);
        if (!raw)
            continue;
        const std::string entry = raw;
        for (std::size_t w = 0; w < wanted.size(); ++w) {
            // Comparing bare names first makes "sub/x.xml" a candidate for "x.xml", so it gets
            // refused with a reason instead of being ignored.
            if (!SameName(BareName(entry), wanted[w].name))
                continue;
            // Once a name has been read, later entries of the same name are passed over.
            if (result.found[w])
                break;
            // The whole entry name must equal the wanted name, so any folder part, however
            // spelled, refuses it.
            if (!SameName(entry, wanted[w].name)) {
                // A folder, "..", an absolute or drive name: never taken.
                refuse(w, entry + ": has a folder part");
                break;
            }
            Result<std::string> data =
                ReadEntry(za.get(), static_cast<zip_uint64_t>(i), wanted[w].maxSize);
            if (data) {
                result.data[w] = std::move(data).value();
                result.found[w] = true;
            } else {
                refuse(w, entry + ": " + data.error());
            }
            break;
        }
    }
    return result;
}

Status AddToArchive(const std::string& archive, const std::vector<std::string>& files,
                    bool replaceBroken) {
    int code = 0;
    Archive za(zip_open(archive.c_str(), ZIP_CREATE, &code));
    // The retry with ZIP_TRUNCATE applies only when the file is not a ZIP or is inconsistent.
    // Other errors, such as missing permissions, fail even when replaceBroken is set.
    if (!za && replaceBroken && (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS))
        za.reset(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za)
        return Fail(archive + ": " + OpenError(code));
    for (const std::string& file : files) {
        const std::string name = BareName(file);
        // A length of -1 takes the file from offset 0 to its end.
        zip_source_t* source = zip_source_file(za.get(), file.c_str(), 0, -1);
        if (!source)
            return Fail(file + ": " + zip_error_strerror(zip_get_error(za.get())));
        // The lookup ignores case, so an entry "A.TXT" is replaced when "a.txt" is added.
        const zip_int64_t index = zip_name_locate(za.get(), name.c_str(), ZIP_FL_NOCASE);
        const bool stored =
            index >= 0
                ? zip_file_replace(za.get(), static_cast<zip_uint64_t>(index), source, 0) == 0
                : zip_file_add(za.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) >= 0;
        if (!stored) {
            // Freed here because the failed add or replace did not take the source.
            zip_source_free(source);
            return Fail(file + ": " + zip_error_strerror(zip_get_error(za.get())));
        }
        // An entry found without case takes the name's own spelling.
        const char* old =
            index >= 0 ? zip_get_name(za.get(), static_cast<zip_uint64_t>(index), 0) : nullptr;
        // Renames only when the stored spelling differs, so "A.TXT" becomes "a.txt".
        if (old && name != old &&
            zip_file_rename(za.get(), static_cast<zip_uint64_t>(index), name.c_str(),
                            ZIP_FL_ENC_UTF_8) != 0)
            return Fail(file + ": " + zip_error_strerror(zip_get_error(za.get())));
    }
    // libzip writes a temporary file beside the archive and renames it.
    zip_t* raw = za.release();
    // Nothing reaches the disk until this call. On failure the handle is still open, so its error
    // text is read before zip_discard frees it.
    if (zip_close(raw) != 0) {
        const std::string text = zip_error_strerror(zip_get_error(raw));
        zip_discard(raw);
        return Fail(archive + ": " + text);
    }
    return {};
}
