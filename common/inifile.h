// INI profile files with the Windows profile rules: sections and keys
// compare without case, a written value replaces the old one in place,
// every other line is kept, lines end with CR LF. Readers accept LF, CR LF
// and CR.
#pragma once

#include "common/result.h"

#include <string>
#include <vector>

class IniFile {
public:
    IniFile() = default;
    explicit IniFile(const std::string& fileName);

    // Reads the file; a missing file gives an empty profile (returns false).
    bool load(const std::string& fileName);
    void parse(const std::string& text);
    // Writes the profile back to the file it was loaded from, or to fileName.
    [[nodiscard]] Status save() const;
    [[nodiscard]] Status saveAs(const std::string& fileName) const;
    std::string text() const;

    std::string readString(const std::string& section, const std::string& key,
                           const std::string& defaultValue = "") const;
    int readInteger(const std::string& section, const std::string& key, int defaultValue) const;
    bool hasKey(const std::string& section, const std::string& key) const;
    bool hasSection(const std::string& section) const;
    std::vector<std::string> sections() const;
    std::vector<std::string> keys(const std::string& section) const;

    void writeString(const std::string& section, const std::string& key, const std::string& value);
    void writeInteger(const std::string& section, const std::string& key, int value);
    void deleteKey(const std::string& section, const std::string& key);

    const std::string& fileName() const { return fileName_; }

private:
    // Index of the section header line, or -1.
    int findSection(const std::string& section) const;
    // Index of the key line within the section starting at header, or -1.
    int findKey(int header, const std::string& key) const;
    int sectionEnd(int header) const;

    std::string fileName_;
    std::vector<std::string> lines_;
};

// One-shot profile calls, each reading (and writing) the file afresh.
std::string GetPrivateProfileString(const std::string& section, const std::string& key,
                                    const std::string& defaultValue, const std::string& fileName);
[[nodiscard]] Status WritePrivateProfileString(const std::string& section, const std::string& key,
                                               const std::string& value,
                                               const std::string& fileName);
