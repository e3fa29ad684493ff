#include "platform/zip.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

namespace {

struct ArchiveCloser {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;

struct EntryCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, EntryCloser>;

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

std::string BareName(const std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

std::string OpenError(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// Writes data as folder/name: a new temporary file beside it (never
// following a link), then a rename over whatever the name was.
bool WriteInto(const std::string& folder, const std::string& name, const std::string& data) {
    std::string dir = folder.empty() ? std::string("./") : folder;
    if (dir.back() != '/')
        dir += '/';
    std::string temp = dir + "." + name + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    std::size_t done = 0;
    bool ok = true;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ok = ::fchmod(fd, 0600) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), (dir + name).c_str()) == 0)
        return true;
    ::unlink(temp.c_str());
    return false;
}

// Reads a whole entry, at most maxSize bytes whatever its header says.
bool ReadEntry(zip_t* za, zip_uint64_t index, std::size_t maxSize, std::string& data,
               std::string& reason) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        reason = "unreadable entry";
        return false;
    }
    if (st.size > maxSize) {
        reason = "too large";
        return false;
    }
    Entry file(zip_fopen_index(za, index, 0));
    if (!file) {
        reason = zip_error_strerror(zip_get_error(za));
        return false;
    }
    data.clear();
    char buffer[16384];
    for (;;) {
        const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
        if (n < 0) {
            reason = zip_file_strerror(file.get());
            return false;
        }
        if (n == 0)
            break;
        data.append(buffer, static_cast<std::size_t>(n));
        if (data.size() > maxSize) {
            reason = "too large";
            return false;
        }
    }
    return true;
}

} // namespace

ZipExtraction ExtraireEntrees(const std::string& archive, const std::vector<std::string>& names,
                              const std::string& folder, std::size_t maxSize) {
    ZipExtraction result;
    int code = 0;
    Archive za(zip_open(archive.c_str(), ZIP_RDONLY, &code));
    if (!za) {
        result.error = OpenError(code);
        return result;
    }
    result.opened = true;
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(za.get(), static_cast<zip_uint64_t>(i), 0);
        if (!raw)
            continue;
        const std::string entry = raw;
        for (const std::string& wanted : names) {
            if (!SameName(BareName(entry), wanted))
                continue;
            bool taken = false;
            for (const std::string& done : result.extracted)
                taken = taken || done == wanted;
            if (taken)
                break;
            if (!SameName(entry, wanted)) {
                // A folder, "..", an absolute or drive name: never written.
                result.refused.push_back(entry + ": has a folder part");
                break;
            }
            std::string data, reason;
            if (!ReadEntry(za.get(), static_cast<zip_uint64_t>(i), maxSize, data, reason))
                result.refused.push_back(entry + ": " + reason);
            else if (!WriteInto(folder, wanted, data))
                result.refused.push_back(entry + ": cannot write " + wanted + ": " +
                                         std::strerror(errno));
            else
                result.extracted.push_back(wanted);
            break;
        }
    }
    return result;
}

bool AjouterFichiers(const std::string& archive, const std::vector<std::string>& files,
                     bool replaceBroken, std::string* error) {
    auto fail = [&](const std::string& text) {
        if (error)
            *error = text;
        return false;
    };
    int code = 0;
    Archive za(zip_open(archive.c_str(), ZIP_CREATE, &code));
    if (!za && replaceBroken && (code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS))
        za.reset(zip_open(archive.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za)
        return fail(archive + ": " + OpenError(code));
    for (const std::string& file : files) {
        const std::string name = BareName(file);
        zip_source_t* source = zip_source_file(za.get(), file.c_str(), 0, -1);
        if (!source)
            return fail(file + ": " + zip_error_strerror(zip_get_error(za.get())));
        const zip_int64_t index = zip_name_locate(za.get(), name.c_str(), ZIP_FL_NOCASE);
        const bool stored =
            index >= 0
                ? zip_file_replace(za.get(), static_cast<zip_uint64_t>(index), source, 0) == 0
                : zip_file_add(za.get(), name.c_str(), source, ZIP_FL_ENC_UTF_8) >= 0;
        if (!stored) {
            zip_source_free(source);
            return fail(file + ": " + zip_error_strerror(zip_get_error(za.get())));
        }
        // An entry found without case takes the name's own spelling.
        const char* old =
            index >= 0 ? zip_get_name(za.get(), static_cast<zip_uint64_t>(index), 0) : nullptr;
        if (old && name != old &&
            zip_file_rename(za.get(), static_cast<zip_uint64_t>(index), name.c_str(),
                            ZIP_FL_ENC_UTF_8) != 0)
            return fail(file + ": " + zip_error_strerror(zip_get_error(za.get())));
    }
    // libzip writes a temporary file beside the archive and renames it.
    zip_t* raw = za.release();
    if (zip_close(raw) != 0) {
        const std::string text = zip_error_strerror(zip_get_error(raw));
        zip_discard(raw);
        return fail(archive + ": " + text);
    }
    return true;
}
