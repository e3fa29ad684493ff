/*
 * Checks the four-character codec catalogue and the lookup over it. CatalogueShape reads the table
 * through its count out-parameter and checks its size, that every key has four characters, that no
 * key repeats while descriptions are shared, and its first and last keys. Lookups runs EvalFourCC
 * over single cases, each printed by its code on failure.
 */
#include "app/analysis/fourcc.h"

#include "qtprint.h"

#include <gtest/gtest.h>

#include <QSet>
#include <cstring>

TEST(FourCC, CatalogueShape) {
    std::size_t count = 0;
    const FourCCEntry* table = FourCCCatalogue(&count);
    // The count comes only through the out-parameter, so it must be read before the table is
    // indexed; 271 entries are walked below.
    ASSERT_EQ(count, 271u);
    QSet<QString> keys, descriptions;
    for (std::size_t i = 0; i < count; ++i) {
        // A key is exactly four characters, so a short code such as "RLE " keeps its trailing
        // space in the table.
        EXPECT_EQ(std::strlen(table[i].key), 4u) << table[i].key;
        EXPECT_GT(std::strlen(table[i].description), 0u) << table[i].key;
        keys.insert(table[i].key);
        descriptions.insert(table[i].description);
    }
    // 271 distinct keys means no key repeats, but only 185 distinct descriptions means several
    // codes share one text.
    EXPECT_EQ(keys.size(), 271);
    EXPECT_EQ(descriptions.size(), 185);
    EXPECT_STREQ(table[0].key, "3iv1");
    EXPECT_STREQ(table[count - 1].key, "zygo");
}

TEST(FourCC, Lookups) {
    const struct {
        const char* code;
        const char* description;
    } cases[] = {
        {"DX50", "DivX 5"},
        {"dx50", "DivX 5"},
        {"Dx50", "DivX 5"},
        {"XVID", "XviD MPEG4"},
        {"DIV3", "DivX 3"},
        {"MP4V", "Media Excel MPEG4 Video"},
        {"MP43", "MS MPEG-4"},
        {"RLE ", "Run Length Encoded"},
        {"RLE", "Unknown Codec"},
        {"rvx ", "Intel RDX"},
        {"0x10000002", "Unknown Codec"},
        {"H264", "Intel Conferencing"},
        {"iv32", "Intel Indeo 3.2"},
        {"iv37", "Intel Indeo 3"},
        {"IV41", "Intel Indeo 4.1 Interactive"},
        {"3IV2", "Video Codec Used - 3IVX"},
        {"asv1", "Video Codec Used - ASUS Video"},
        {"asv2", "ASUS Video 2"},
        {"nvt5", "Nvidia Texture Format"},
        {"ty0n", "Trident"},
        {"msvc", "MS Video 1 - Original VFW!"},
        {"wham", "MS Video 1"},
        {"", "Unknown Codec"},
        {"divx ", "Unknown Codec"},
    };
    // Matching ignores letter case ("DX50", "dx50", "Dx50" all give DivX 5) but not length: "RLE"
    // without its space, the five-character "divx ", the empty string and a hex format number all
    // give "Unknown Codec".
    for (const auto& c : cases)
        EXPECT_EQ(EvalFourCC(c.code), QString(c.description)) << c.code;
}
