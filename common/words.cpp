/*
 * Implements the word, path and text helpers declared in words.h, each working on byte strings by
 * value with no shared state. The path helpers build on the word helpers: LastComponent asks
 * CountWords how many fields a path has and ExtractWord for the last one. SaveToOEMFile assembles
 * the whole script text and hands it to WriteWholeFile from fileio.h, and Excerpt counts UTF-8
 * characters rather than bytes.
 */
#include "words.h"

#include "fileio.h"

#include <cstdio>

std::string ExtractWord(const std::string& s, int n, char d) {
    const std::size_t len = s.size();
    std::size_t i = 0;
    int count = 0;
    std::string result;
    if (n <= 0)
        return result;
    // Each pass counts one word and copies it only when it is the n-th, so "a//b" with n 2 skips
    // both slashes and gives "b". A trailing delimiter becomes an empty last word, because the
    // skip stops on it and count still rises.
    while (i < len && count != n) {
        // Skip a run of delimiters, but never past the last character.
        while (i + 1 < len && s[i] == d)
            ++i;
        if (i < len)
            ++count;
        while (i < len && s[i] != d) {
            if (count == n)
                result += s[i];
            ++i;
        }
    }
    return result;
}

int CountWords(const std::string& s, char d) {
    if (s.empty())
        return 0;
    int count = 1;
    for (char c : s)
        if (c == d)
            ++count;
    return count;
}

std::string LastComponent(const std::string& path) {
    // The leading "/" of an absolute path stands for the drive prefix.
    const std::string rest = (!path.empty() && path[0] == '/') ? path.substr(1) : path;
    // CountWords counts empty fields but ExtractWord merges delimiter runs, so "a//b" counts 3
    // words and asking for the third returns "".
    return ExtractWord(rest, CountWords(rest, '/'), '/');
}

std::string ParentFolder(const std::string& path) {
    if (path.size() < 2)
        return path;
    std::string p = path;
    if (p.back() == '/')
        p.pop_back();
    const std::size_t slash = p.rfind('/');
    if (slash == std::string::npos)
        return p;
    return p.substr(0, slash);
}

std::string FileName_without_Path_and_extension(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    return name;
}

bool StringInString(const std::string& s, const std::string& t) {
    return !t.empty() && s.find(t) != std::string::npos;
}

std::string SecondsToString(long long seconds) {
    const long long m = seconds / 60;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", m / 60, m % 60, seconds - 60 * m);
    return buf;
}

std::string EscapeParam(const std::string& text) {
    if (text.find(' ') != std::string::npos)
        return "\"" + text + "\"";
    return text;
}

bool SaveToOEMFile(const std::vector<std::string>& lines, const std::string& fileName,
                   std::string* error) {
    std::string out;
    for (const std::string& line : lines) {
        for (char c : ANSI2ASCII(line)) {
            out += c;
            if (c == '%')
                out += '%';
        }
        out += "\r\n";
    }
    return WriteWholeFile(fileName, out, error, Durability::Scratch);
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            // CR LF is one line end, so "a\r\n\r\nb" gives "a", "" and "b".
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            current += c;
        }
    }
    // A last piece without a line end is kept only when non-empty, so "a\n" gives just "a".
    if (!current.empty())
        lines.push_back(current);
    return lines;
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // An empty from would match at every position and the loop would never finish.
    if (from.empty())
        return text;
    std::size_t pos = 0;
    while ((pos = text.find(from, pos)) != std::string::npos) {
        text.replace(pos, from.size(), to);
        // Moving past the inserted text keeps it from being matched again, so replacing "a" with
        // "aa" in "a" gives "aa".
        pos += to.size();
    }
    return text;
}

std::string Trim(const std::string& s) {
    const char* blanks = " \t\r\n";
    const std::size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return "";
    const std::size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

std::string LowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string Excerpt(const std::string& value, std::size_t maxChars) {
    std::size_t end = 0;
    // With maxChars 2, "héllo" advances over "h" and then over both bytes of "é", so end is 3 when
    // chars reaches 2 and the result is "hé...". A value of at most maxChars characters comes back
    // whole, without "...".
    for (std::size_t chars = 0; end < value.size(); ++chars) {
        if (chars == maxChars)
            return value.substr(0, end) + "...";
        // A UTF-8 character's continuation bytes (three at most) go with it.
        const std::size_t start = end;
        do
            ++end;
        while (end < value.size() && end - start < 4 &&
               (static_cast<unsigned char>(value[end]) & 0xC0) == 0x80);
    }
    return value;
}
