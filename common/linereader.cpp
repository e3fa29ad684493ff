/*
 * Reads the file in 64 KiB chunks and splits it into lines byte by byte, so each line is checked
 * against the bound as it grows instead of after it is stored whole.
 */
#include "linereader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

Result<std::vector<std::string>> ReadBoundedLines(const std::string& path, std::size_t maxLine) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Fail(std::strerror(errno));
    std::vector<std::string> lines;
    std::string current;
    bool afterCR = false;
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return Fail(std::strerror(err));
        }
        if (n == 0)
            break;
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buf[i];
            // An LF right after a CR ends no line, so CR LF ends only one; afterCR carries over
            // between reads when the pair spans two chunks.
            if (c == '\n' && afterCR) {
                afterCR = false;
                continue;
            }
            afterCR = c == '\r';
            if (c == '\r' || c == '\n') {
                lines.push_back(std::move(current));
                current.clear();
            } else if (current.size() < maxLine) {
                current += c;
            } else {
                ::close(fd);
                return Fail("line " + std::to_string(lines.size() + 1) + " is longer than " +
                            std::to_string(maxLine) + " bytes");
            }
        }
    }
    ::close(fd);
    // A last line without a line end is kept; an empty remainder after the final break adds no
    // line.
    if (!current.empty())
        lines.push_back(std::move(current));
    return lines;
}
