/*
 * Tests system helpers: the private workspace folder under .cache and its mode, free space for a
 * path whose folders may not exist yet, the mapping from a POSIX locale name to a language code
 * and a text encoding, and the order in which the locale is taken from the environment. The
 * environment test saves the variables it changes and puts them back afterwards.
 */
#include "platform/system.h"
#include "tests/support/testenv.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

TEST(System, WorkspaceIsPrivate) {
    // Made fresh, or already there with a looser mode: 0700 either way.
    for (const int before : {-1, 0755, 0777, 0750}) {
        // A start value of -1 means the folder is not made beforehand; the other values are looser
        // modes it is given before PrivateTempDir runs, which must bring them back to 0700.
        TestHome home;
        if (before >= 0) {
            // mkdir's mode is masked by the umask, so chmod then sets the exact starting mode.
            ASSERT_EQ(::mkdir(home.path(".cache/movarin").c_str(), 0700), 0);
            ASSERT_EQ(::chmod(home.path(".cache/movarin").c_str(), before), 0);
        }
        const std::string dir = PrivateTempDir();
        // The returned folder ends with a slash, so file names can be appended to it directly.
        EXPECT_EQ(dir, home.path(".cache/movarin/"));
        struct stat st;
        ASSERT_EQ(::stat(dir.c_str(), &st), 0);
        // Only the permission bits are compared; the starting mode prints in octal, such as 755,
        // when a case fails.
        EXPECT_EQ(st.st_mode & 0777, 0700u) << std::oct << before;
    }
}

TEST(System, FreeSpaceUsesTheNearestExistingFolder) {
    TestHome home;
    auto freeMiB = [](const std::string& folder) {
        // The available bytes divided by 1048576 give whole MiB, the unit FreeSpaceMiB is compared
        // in.
        return static_cast<long long>(std::filesystem::space(folder).available / 1048576);
    };
    struct Case {
        std::string path;
        long long expected;
        long long slack; // others write files on the same disk meanwhile
    } cases[] = {
        {home.path("x.avi"), freeMiB(home.root()), 256},
        {home.path("missing/deeper/x.avi"), freeMiB(home.root()), 256},
        // /proc has no free space; the root below it has plenty.
        {"/proc/movarin-missing/x.avi", 0, 0},
        {"/dev/shm/movarin-missing/x.avi", freeMiB("/dev/shm"), 64},
        {"", 0, 0},
    };
    // If the root itself had no free space, the /proc case would pass for the wrong reason.
    ASSERT_GT(freeMiB("/"), 0);
    // EXPECT_NEAR allows the slack in MiB either way; a slack of zero demands an exact match, as
    // for /proc and the empty path.
    for (const Case& c : cases)
        EXPECT_NEAR(FreeSpaceMiB(c.path), c.expected, c.slack) << c.path;
}

TEST(System, LocaleMapsToLanguageAndEncoding) {
    struct Case {
        const char* locale;
        const char* code;
        const char* encoding;
    } cases[] = {
        {"fr_FR.UTF-8", "fr", "latin1"},    {"en_US.UTF-8", "en", "latin1"},
        {"pt_BR.UTF-8", "pt_br", "latin1"}, {"pt_PT", "pt", "latin1"},
        {"nl_NL", "du", "latin1"},          {"cs_CZ.UTF-8", "cz", "latin2"},
        {"he_IL", "he", "iso8859-8-i"},     {"ru_RU", "ru", "cp1251"},
        {"ja_JP.UTF-8", "ja", "cp932"},     {"C", "en", "latin1"},
        {"hu_HU", "hu", "latin2"},          {"pl_PL", "en", "latin2"},
        {"de_AT.UTF-8", "de", "latin1"},    {"es_MX", "es", "latin1"},
        {"it_IT", "it", "latin1"},          {"ko_KR.UTF-8", "ko", "cp949"},
        {"th_TH", "th", "cp874"},           {"sr_RS@latin", "sr", "latin2"},
        {"tr_TR", "tr", "cp1254"},          {"nl", "du", "latin1"},
    };
    // The language code and the encoding are chosen separately: pl_PL gets the fallback language
    // en but still latin2, the UTF-8 suffix changes neither, and a bare "nl" works like "nl_NL".
    for (const Case& c : cases) {
        EXPECT_EQ(LanguageCodeForLocale(c.locale), c.code) << c.locale;
        // The encoding is reached in two steps, locale to an ANSI code page number and that number
        // to an encoding name; only the final name is checked.
        EXPECT_EQ(EncodingForCodePage(AnsiCodePageForLocale(c.locale)), c.encoding) << c.locale;
    }
}

TEST(System, LocaleComesFromLcAllThenLcMessagesThenLang) {
    struct Case {
        const char* all;
        const char* messages;
        const char* lang;
        const char* expected;
    } cases[] = {
        {"ja_JP.UTF-8", "fr_FR", "de_DE", "ja_JP.UTF-8"},
        {"", "fr_FR", "de_DE", "fr_FR"},
        {"", "", "de_DE", "de_DE"},
        {"", "", "", "C"},
    };
    // The three variables are read here and restored at the end, or removed if they were absent,
    // so later tests see the environment they started with.
    const char* names[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = std::getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v ? v : "";
    }
    for (const Case& c : cases) {
        const char* values[] = {c.all, c.messages, c.lang};
        // Each variable is set, even to an empty string; an empty one is passed over for the next
        // in order, and with all three empty the result is "C".
        for (int i = 0; i < 3; ++i)
            ::setenv(names[i], values[i], 1);
        EXPECT_EQ(PosixLocale(), c.expected);
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i])
            ::setenv(names[i], saved[i].c_str(), 1);
        else
            ::unsetenv(names[i]);
    }
}
