/*
 * Snapshots on-disk state as plain text, so a frame test can compare snapshots taken before and
 * after an action. One helper puts a stub picture file in place without touching one that already
 * exists. Another lists a folder tree with the size and modification time of each file, and a
 * third dumps the SQLite settings store's keys and values. Any change to files or stored settings
 * shows up as a difference between two snapshots.
 */
#include "frame_support.h"

#include "common/fileio.h"
#include "platform/registry.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

// Writes a two-byte "BM" stub only when the file is absent, so an existing picture and its
// modification time stay untouched.
void PlaceMissingPicture(const std::string& workspace, const std::string& name) {
    std::filesystem::create_directories(workspace);
    if (!FileExists(workspace + name))
        EXPECT_TRUE(WriteWholeFile(workspace + name, "BM"));
}

// Errors go through ec instead of exceptions, so a missing folder gives an empty listing. Each
// path is cut by folder.size(), so folder must be the exact prefix of every entry path. The lines
// are sorted because directory iteration order is unspecified.
std::string TreeListing(const std::string& folder) {
    std::vector<std::string> lines;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const auto& entry = *it;
        std::string line = entry.path().string().substr(folder.size());
        // SQLite's transient companions of the store come and go with every
        // reader; the store's content is compared on its own.
        if (line.ends_with("-shm") || line.ends_with("-wal"))
            continue;
        if (entry.is_regular_file(ec))
            line += " " + std::to_string(entry.file_size(ec)) + " " +
                    std::to_string(entry.last_write_time(ec).time_since_epoch().count());
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Opens the store read-only, so a listing never changes it. sqlite3_open_v2 can return a handle
// even when it fails, which is why the handle is closed on that path too.
std::string StoreListing(const std::string& dbPath) {
    sqlite3* db = nullptr;
    std::string text;
    if (sqlite3_open_v2(dbPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return "(no store)";
    }
    // Keys too: an empty key left behind is a trace.
    for (const char* sql : {"SELECT 'key', root, path, '', '' FROM reg_key ORDER BY root, path",
                            "SELECT root, path, name, type, data FROM reg_value "
                            "ORDER BY root, path, name"}) {
        sqlite3_stmt* st = nullptr;
        // When prepare fails, st stays null, the loop is skipped, and finalizing a null statement
        // does nothing.
        sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
        while (st && sqlite3_step(st) == SQLITE_ROW) {
            // Each row becomes five fields, each followed by "|", with NULL columns written as
            // empty text.
            for (int i = 0; i < 5; ++i) {
                const unsigned char* v = sqlite3_column_text(st, i);
                text += v ? reinterpret_cast<const char*>(v) : "";
                text += "|";
            }
            text += "\n";
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return text;
}
