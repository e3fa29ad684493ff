// Small file helpers over POSIX: whole-file reads and full writes, and the
// case-blind resolution of names that the program derives itself.
#pragma once

#include "common/result.h"

#include <optional>
#include <string>

bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

// Reads the whole file; nullopt when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

// How long a written file must last. A scratch file (a job script, a log
// emptied for the next run) is made again whenever it is needed, so it is
// not worth waiting for the disk: a crash can lose it, never half of it.
enum class Durability { Kept, Scratch };

// Replaces the file with data, whole or not at all: the data goes to a
// temporary file in the same folder, which is synced (unless scratch) and
// renamed over the path, so a crash or a full disk never leaves half a
// file. An existing file keeps its mode.
[[nodiscard]] Status WriteWholeFile(const std::string& path, const std::string& data,
                                    Durability durability = Durability::Kept);

// Writes a new file whole, as WriteWholeFile does, but never over an
// existing one: fails (EEXIST) when the path is already there. A hard link
// puts it in place, which also holds on a network file system.
[[nodiscard]] Status WriteNewFile(const std::string& path, const std::string& data);

// Appends data to the file, creating it when missing.
[[nodiscard]] Status AppendToFile(const std::string& path, const std::string& data);

// Writes all of data to a descriptor; false on any error but EINTR.
bool WriteFully(int fd, const char* data, std::size_t size);

bool DeleteFileIfExists(const std::string& path);

// Resolves a derived name against its folder without regard to case: the
// existing entry whose name matches, or the path unchanged when none does.
// An exact match wins over a case-blind one.
std::string ResolveCase(const std::string& path);
