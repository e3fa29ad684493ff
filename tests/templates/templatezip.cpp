/*
 * Builds and reads ZIP archives through libzip for template tests, and makes the bitmap and INI
 * contents a template holds. MakeZip stores entry names exactly as given, so tests can write names
 * a reader must reject. ReadZip returns entries in archive order, and tests index them by
 * position. SmallBitmap and BitmapHeader write little-endian BMP headers by hand, and MakeTemplate
 * pairs an INI text with SmallBitmap to make a complete template.
 */
#include "tests/templates/templatezip.h"

#include <cstdint>
#include <cstring>
#include <zip.h>

bool MakeZip(const std::string& path, const ZipEntries& entries) {
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!za)
        return false;
    for (const auto& [name, data] : entries) {
        // libzip frees the copy when the archive is written.
        void* copy = std::malloc(data.size() + 1);
        std::memcpy(copy, data.data(), data.size());
        zip_source_t* source = zip_source_buffer(za, copy, data.size(), 1);
        if (!source || zip_file_add(za, name.c_str(), source, ZIP_FL_ENC_GUESS) < 0) {
            // zip_discard closes the archive without writing anything.
            zip_discard(za);
            return false;
        }
    }
    return zip_close(za) == 0;
}

ZipEntries ReadZip(const std::string& path) {
    ZipEntries out;
    int error = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &error);
    if (!za)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
        // Each entry is read whole into a string sized from its stat; if the entry cannot be
        // opened, its data stays st.size zero bytes.
        std::string data(st.size, '\0');
        zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
        if (f) {
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        out.emplace_back(st.name, data);
    }
    // Discard rather than close: nothing was changed, so nothing needs writing.
    zip_discard(za);
    return out;
}

std::string SmallBitmap() {
    // A row of 100 pixels at 3 bytes is 300 bytes, already a multiple of 4, so no row padding is
    // needed; the file is 54 + 300 x 100 = 30054 bytes.
    const int w = 100, h = 100, row = w * 3, size = 54 + row * h;
    std::string b(static_cast<std::size_t>(size), '\0');
    // Writes v little-endian, as BMP stores every field: the offset 54 becomes the bytes 54, 0, 0,
    // 0.
    auto put32 = [&](int at, int v) {
        for (int i = 0; i < 4; ++i)
            b[static_cast<std::size_t>(at + i)] = static_cast<char>((v >> (8 * i)) & 255);
    };
    b[0] = 'B';
    b[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, w);
    put32(22, h);
    b[26] = 1;
    b[28] = 24;
    put32(34, row * h);
    for (int i = 54; i < size; i += 3) {
        b[static_cast<std::size_t>(i)] = static_cast<char>(200);
        b[static_cast<std::size_t>(i + 1)] = static_cast<char>(80);
        b[static_cast<std::size_t>(i + 2)] = static_cast<char>(30);
    }
    return b;
}

std::string Ini(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

bool MakeTemplate(const std::string& path, const std::string& ini) {
    return MakeZip(path, {{"Template.ini", ini}, {"Template.bmp", SmallBitmap()}});
}

std::string BitmapHeader(int width, int height) {
    std::string out(1200, '\0');
    auto put = [&](std::size_t at, std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out[at + i] = static_cast<char>((v >> (8 * i)) & 0xff);
    };
    out[0] = 'B';
    out[1] = 'M';
    // The declared file size is 1200, the length of out, not what the declared picture would need.
    put(2, static_cast<std::uint32_t>(out.size()), 4);
    put(10, 54 + 1024, 4); // the pixels follow a 256-colour palette
    put(14, 40, 4);
    put(18, static_cast<std::uint32_t>(width), 4);
    put(22, static_cast<std::uint32_t>(height), 4);
    put(26, 1, 2);
    put(28, 8, 2);
    put(30, 1, 4); // RLE8
    // Each run paints 255 pixels: the picture is as large as declared.
    for (std::size_t at = 54 + 1024; at + 1 < out.size(); at += 2)
        out[at] = static_cast<char>(255);
    return out;
}
