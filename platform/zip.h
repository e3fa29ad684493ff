// ZIP archives through libzip, for device templates: named entries taken
// out into a folder, and files added to an archive that keeps its other
// entries. Archives come from anywhere, so nothing in one decides where a
// file is written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

struct ZipExtraction {
    bool opened = false;                // the file is a readable ZIP archive
    std::string error;                  // why it could not be opened
    std::vector<std::string> extracted; // names written into the folder
    std::vector<std::string> refused;   // matching entries left out, with the reason
};

// Writes into folder each entry whose whole name is one of names (compared
// without case; the file gets the name as given in names). An entry with a
// folder part, "..", an absolute or drive name, a size over maxSize, or
// that cannot be read is never written. The first matching entry wins.
// Each file is written whole (temporary file, then rename) and never
// through a symlink.
ZipExtraction ExtraireEntrees(const std::string& archive, const std::vector<std::string>& names,
                              const std::string& folder, std::size_t maxSize);

// Adds files to the archive under their bare names, replacing entries of
// the same names (compared without case) and keeping every other entry; a
// missing archive is created. An existing file that is not a ZIP archive is
// replaced only when replaceBroken is set. The archive is written whole.
bool AjouterFichiers(const std::string& archive, const std::vector<std::string>& files,
                     bool replaceBroken, std::string* error);
