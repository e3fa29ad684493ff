// Template archives for tests, written with libzip under any entry names.
#pragma once

#include <string>
#include <utility>
#include <vector>

using ZipEntries = std::vector<std::pair<std::string, std::string>>; // name, data

// Writes a ZIP archive holding these entries, names as given.
bool MakeZip(const std::string& path, const ZipEntries& entries);

// The entries' names and data of an archive (empty when it cannot be read).
ZipEntries ReadZip(const std::string& path);

// A 100 x 100 24-bit bitmap of one colour.
std::string SmallBitmap();

// 1.2 kB of an 8-bit RLE bitmap whose header declares width x height.
std::string BitmapHeader(int width, int height);

// Template.ini text from key lines ("[Section]" and "key=value" lines).
std::string Ini(const std::vector<std::string>& lines);

// A good template archive at path with this INI text and a bitmap.
bool MakeTemplate(const std::string& path, const std::string& ini);
