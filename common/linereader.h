// Text files whose lines come from anywhere: read with a bound on each
// line, so that one huge line costs no more than the bound.
#pragma once

#include "result.h"

#include <cstddef>
#include <string>
#include <vector>

// The file's lines, split at CR, LF or CR LF as SplitLines does. Reading
// stops at the first line longer than maxLine bytes, which is refused by its
// number; a file that cannot be read is refused too.
Result<std::vector<std::string>> ReadBoundedLines(const std::string& path, std::size_t maxLine);
