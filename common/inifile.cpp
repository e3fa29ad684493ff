/*
 * Keeps an INI profile as its raw lines and answers every read or write by scanning them, so
 * comments, blank lines and ordering survive a save. load reads the file with ReadWholeFile, and
 * parse splits it after dropping a byte order mark. findSection locates a header, sectionEnd finds
 * the next header, and findKey finds a key between them, all comparing names without case. Writes
 * change lines_ only in memory; save or saveAs then replaces the file whole. Each of the two
 * profile functions builds a fresh IniFile per call.
 */
#include "inifile.h"

#include "fileio.h"
#include "words.h"

#include <cstdlib>
#include <strings.h>

namespace {

bool SameText(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strcasecmp(a.c_str(), b.c_str()) == 0;
}

// The section name of a "[name]" line, or false.
bool SectionName(const std::string& line, std::string& name) {
    const std::string t = Trim(line);
    // Text after the closing bracket is ignored, so "[ Main ] ; x" gives Main; a line without ']'
    // is not a header.
    if (t.size() < 2 || t.front() != '[')
        return false;
    const std::size_t close = t.find(']');
    if (close == std::string::npos)
        return false;
    name = Trim(t.substr(1, close - 1));
    return true;
}

// Key and value of a "key=value" line, or false for comments and blanks.
bool KeyValue(const std::string& line, std::string& key, std::string& value) {
    const std::string t = Trim(line);
    // Lines starting with ';' are comments, and lines without '=' are skipped too, so neither ever
    // counts as a key.
    if (t.empty() || t[0] == ';')
        return false;
    // The split is at the first '=', so a value may contain '=': "a = b=c" gives key a and value
    // b=c.
    const std::size_t eq = t.find('=');
    if (eq == std::string::npos)
        return false;
    key = Trim(t.substr(0, eq));
    value = Trim(t.substr(eq + 1));
    // Profile readers strip one pair of surrounding quotes.
    if (value.size() >= 2 && ((value.front() == '"' && value.back() == '"') ||
                              (value.front() == '\'' && value.back() == '\'')))
        value = value.substr(1, value.size() - 2);
    return true;
}

} // namespace

IniFile::IniFile(const std::string& fileName) { load(fileName); }

bool IniFile::load(const std::string& fileName) {
    // The name is stored even when reading fails, so a later save still writes to it.
    fileName_ = fileName;
    lines_.clear();
    const auto data = ReadWholeFile(fileName);
    if (!data)
        return false;
    parse(*data);
    return true;
}

void IniFile::parse(const std::string& text) {
    std::string body = text;
    // A UTF-8 byte order mark is not part of the first line.
    if (body.rfind("\xEF\xBB\xBF", 0) == 0)
        body.erase(0, 3);
    lines_ = SplitLines(body);
}

std::string IniFile::text() const {
    std::string out;
    for (const std::string& line : lines_)
        out += line + "\r\n";
    return out;
}

Status IniFile::save() const { return saveAs(fileName_); }

Status IniFile::saveAs(const std::string& fileName) const {
    return WriteWholeFile(fileName, text());
}

int IniFile::findSection(const std::string& section) const {
    std::string name;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (SectionName(lines_[i], name) && SameText(name, section))
            return static_cast<int>(i);
    return -1;
}

int IniFile::sectionEnd(int header) const {
    std::string name;
    // The result is the next header's index or lines_.size(), one past the section's last line.
    std::size_t i = static_cast<std::size_t>(header) + 1;
    while (i < lines_.size() && !SectionName(lines_[i], name))
        ++i;
    return static_cast<int>(i);
}

int IniFile::findKey(int header, const std::string& key) const {
    const int end = sectionEnd(header);
    std::string k, v;
    // Only the first matching key counts, so a later duplicate in the section is neither read nor
    // replaced.
    for (int i = header + 1; i < end; ++i)
        if (KeyValue(lines_[static_cast<std::size_t>(i)], k, v) && SameText(k, key))
            return i;
    return -1;
}

std::string IniFile::readString(const std::string& section, const std::string& key,
                                const std::string& defaultValue) const {
    const int header = findSection(section);
    if (header < 0)
        return defaultValue;
    const int line = findKey(header, key);
    if (line < 0)
        return defaultValue;
    std::string k, v;
    // The line is parsed again to get its value, because findKey returns only the index.
    KeyValue(lines_[static_cast<std::size_t>(line)], k, v);
    return v;
}

int IniFile::readInteger(const std::string& section, const std::string& key,
                         int defaultValue) const {
    const std::string v = readString(section, key, "");
    if (v.empty())
        return defaultValue;
    char* end = nullptr;
    const long n = std::strtol(v.c_str(), &end, 10);
    // A text that does not start with a number gives the default, but a leading number counts:
    // "12px" reads as 12.
    return end == v.c_str() ? defaultValue : static_cast<int>(n);
}

bool IniFile::hasKey(const std::string& section, const std::string& key) const {
    const int header = findSection(section);
    return header >= 0 && findKey(header, key) >= 0;
}

bool IniFile::hasSection(const std::string& section) const { return findSection(section) >= 0; }

std::vector<std::string> IniFile::sections() const {
    std::vector<std::string> out;
    std::string name;
    for (const std::string& line : lines_)
        if (SectionName(line, name))
            out.push_back(name);
    return out;
}

std::vector<std::string> IniFile::keys(const std::string& section) const {
    std::vector<std::string> out;
    const int header = findSection(section);
    if (header < 0)
        return out;
    const int end = sectionEnd(header);
    std::string k, v;
    for (int i = header + 1; i < end; ++i)
        if (KeyValue(lines_[static_cast<std::size_t>(i)], k, v))
            out.push_back(k);
    return out;
}

void IniFile::writeString(const std::string& section, const std::string& key,
                          const std::string& value) {
    int header = findSection(section);
    if (header < 0) {
        // A missing section is appended at the end of the file together with its first key.
        lines_.push_back("[" + section + "]");
        lines_.push_back(key + "=" + value);
        return;
    }
    const int line = findKey(header, key);
    if (line >= 0) {
        // The whole line is rewritten, so the old spacing and any quotes around the value are
        // lost.
        lines_[static_cast<std::size_t>(line)] = key + "=" + value;
        return;
    }
    // New keys go after the section's last non-blank line.
    int end = sectionEnd(header);
    // Steps back over trailing blank lines: for [S], a=1, a blank line, then [T], the new key goes
    // at the blank line's index, right after a=1.
    while (end - 1 > header && Trim(lines_[static_cast<std::size_t>(end - 1)]).empty())
        --end;
    lines_.insert(lines_.begin() + end, key + "=" + value);
}

void IniFile::writeInteger(const std::string& section, const std::string& key, int value) {
    writeString(section, key, std::to_string(value));
}

void IniFile::deleteKey(const std::string& section, const std::string& key) {
    const int header = findSection(section);
    if (header < 0)
        return;
    const int line = findKey(header, key);
    // Only the first match is removed; a missing section or key leaves the lines unchanged.
    if (line >= 0)
        lines_.erase(lines_.begin() + line);
}

std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName) {
    return IniFile(fileName).readString(section, key, defaultValue);
}

Status WritePrivateProfileString(const std::string& section, const std::string& key,
                               const std::string& value, const std::string& fileName) {
    IniFile ini(fileName);
    ini.writeString(section, key, value);
    return ini.save();
}
