// Word, path and time helpers shared by every program of Movarin.
// Texts are byte strings (UTF-8); delimiters are single ASCII characters.
#pragma once

#include <string>
#include <vector>

// The N-th word of s, a word being a maximal run of characters other than d.
// Runs of delimiters count as one; fewer than n words give "".
std::string ExtractWord(const std::string& s, int n, char d);

// 0 for an empty s, else 1 + the number of d characters (empty fields count).
int CountWords(const std::string& s, char d);

// The final name of a path ("/home/u/clip.avi" gives "clip.avi"). A leading
// "/" is not a component; a trailing or doubled "/" gives "".
std::string LastComponent(const std::string& path);

// The parent folder without its trailing "/": "/home/u/clip.avi" gives
// "/home/u"; "/clip.avi" and "/videos/" give ""; texts under 2 characters
// come back unchanged.
std::string ParentFolder(const std::string& path);

// The last path component without its extension.
std::string FileName_without_Path_and_extension(const std::string& path);

// Case-sensitive search of t in s; an empty t is never found.
bool StringInString(const std::string& s, const std::string& t);

// h:mm:ss with at least two digits each: 3725 gives "01:02:05".
std::string SecondsToString(long long seconds);

// The text in double quotes when it holds a blank, else unchanged.
std::string EscapeParam(const std::string& text);

// ANSI and OEM are both UTF-8 here: the conversions change nothing.
inline std::string ANSI2ASCII(const std::string& text) {
    return text;
}
inline std::string ASCII2ANSI(const std::string& text) {
    return text;
}

// Writes a script: every "%" doubled, every line ended by CR LF. Returns
// false and fills error when the file cannot be written. Scripts are
// written for the run at hand, whole but not synced.
[[nodiscard]] bool SaveToOEMFile(const std::vector<std::string>& lines, const std::string& fileName,
                                 std::string* error = nullptr);

// Splits a text file into lines, accepting LF, CR LF and CR.
std::vector<std::string> SplitLines(const std::string& text);

// Every occurrence of from replaced by to (from must not be empty).
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// Trims blanks, tabs and line ends at both ends.
std::string Trim(const std::string& s);

// ASCII lower case.
std::string LowerAscii(std::string s);

// At most about maxChars characters of a value for a message: longer ones
// are cut at a character's start and end with "...".
std::string Excerpt(const std::string& value, std::size_t maxChars = 80);
