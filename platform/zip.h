// ZIP archives through libzip, for device templates: named entries read
// into memory, and files added to an archive that keeps its other entries.
// Archives come from anywhere: their size and entry count are bounded before
// anything else is read, and nothing in one is written to disk.
#pragma once

#include "common/result.h"

#include <cstddef>
#include <string>
#include <vector>

struct EntriesRead {
    std::vector<std::string> data;    // per wanted name, its bytes; empty when not read
    std::vector<bool> found;          // per wanted name, whether it was read
    std::vector<std::string> refused; // per wanted name, the first entry left out and why
};

struct WantedEntry {
    std::string name;    // the whole entry name, compared without case
    std::size_t maxSize; // larger entries are refused
};

// Reads the wanted entries into memory. The archive's own count of entries
// is read from its end record first: more than maxEntries and nothing else
// is read. An entry with a folder part, "..", an absolute or drive name, a
// size over its maxSize, or that cannot be read is refused. The first
// matching entry wins. Fails when the file is not a readable ZIP archive.
[[nodiscard]] Result<EntriesRead> ReadZipEntries(const std::string& archive,
                                                 const std::vector<WantedEntry>& wanted,
                                                 std::size_t maxEntries);

// Adds files to the archive under their bare names, replacing entries of
// the same names (compared without case) and keeping every other entry; a
// missing archive is created. An existing file that is not a ZIP archive is
// replaced only when replaceBroken is set. The archive is written whole.
[[nodiscard]] Status AddToArchive(const std::string& archive, const std::vector<std::string>& files,
                                  bool replaceBroken);
