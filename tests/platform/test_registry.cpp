#include "common/fileio.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

TEST(Registry, ValuesKeysAndSubtrees) {
    TestHome home;
    Registry reg;
    ASSERT_TRUE(reg.isOpen()) << reg.lastError();
    EXPECT_EQ(Registry::DefaultPath(), home.path(".config/movarin/registry.db"));

    EXPECT_FALSE(reg.keyExists(RegRoot::HKCU, kSettingsKey));
    ASSERT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "Device", "PC"));
    EXPECT_TRUE(reg.keyExists(RegRoot::HKCU, "software\\zazadodi\\movarin"));
    EXPECT_TRUE(reg.keyExists(RegRoot::HKCU, "Software\\Zazadodi"));
    EXPECT_EQ(reg.getString(RegRoot::HKCU, kSettingsKey, "device").value(), "PC");
    EXPECT_FALSE(reg.getString(RegRoot::HKLM, kSettingsKey, "Device").has_value());

    ASSERT_TRUE(reg.setDword(RegRoot::HKCU, "", "MencoderPos", 1234));
    EXPECT_EQ(reg.getDword(RegRoot::HKCU, "", "MencoderPos").value(), 1234);
    EXPECT_EQ(reg.valueType(RegRoot::HKCU, "", "MencoderPos").value(), REG_DWORD);
    ASSERT_TRUE(reg.setDword(RegRoot::HKCU, "", "MencoderPos", -5));
    EXPECT_EQ(reg.getDword(RegRoot::HKCU, "", "MencoderPos").value(), -5);
    EXPECT_TRUE(reg.deleteValue(RegRoot::HKCU, "", "MencoderPos"));
    EXPECT_FALSE(reg.deleteValue(RegRoot::HKCU, "", "MencoderPos"));

    // Names with LIKE wildcards delete only their own subtree.
    reg.setString(RegRoot::HKLM, "SOFTWARE\\CLASSES\\a_b\\Shell", "", "x");
    reg.setString(RegRoot::HKLM, "SOFTWARE\\CLASSES\\axb\\Shell", "", "y");
    ASSERT_TRUE(reg.deleteKey(RegRoot::HKLM, "software\\classes\\a_b"));
    EXPECT_FALSE(reg.keyExists(RegRoot::HKLM, "SOFTWARE\\CLASSES\\a_b\\Shell"));
    EXPECT_FALSE(reg.valueExists(RegRoot::HKLM, "SOFTWARE\\CLASSES\\a_b\\Shell", ""));
    EXPECT_EQ(reg.getString(RegRoot::HKLM, "SOFTWARE\\CLASSES\\axb\\Shell", "").value(), "y");
}

// Values written together land together, and what a closed connection
// wrote (left in the log, not checkpointed) is read by a new connection
// and by the sqlite3 program.
TEST(Registry, GroupedValuesOutliveTheConnection) {
    TestHome home;
    {
        Registry reg;
        ASSERT_TRUE(reg.setDword(RegRoot::HKCU, "Software\\E", "MencoderPos", 7));
        ASSERT_TRUE(reg.setDwords(RegRoot::HKCU, "Software\\E",
                                  {{"MencoderPos", 1}, {"MencoderTrem", -2}, {"MencoderSize", 3}}));
    }
    Registry again;
    EXPECT_TRUE(again.keyExists(RegRoot::HKCU, "Software"));
    EXPECT_EQ(again.getDword(RegRoot::HKCU, "Software\\E", "MencoderPos"), 1);
    EXPECT_EQ(again.getDword(RegRoot::HKCU, "Software\\E", "MencoderTrem"), -2);
    EXPECT_EQ(again.valueType(RegRoot::HKCU, "Software\\E", "MencoderSize"), REG_DWORD);
    SpawnOptions out;
    out.stdoutFile = home.path("dump.txt");
    ASSERT_EQ(RunAndWait("sqlite3",
                         {Registry::DefaultPath(),
                          "SELECT name || '=' || data FROM reg_value ORDER BY name"},
                         out),
              0);
    EXPECT_EQ(ReadWholeFile(home.path("dump.txt")).value_or(""),
              "MencoderPos=1\nMencoderSize=3\nMencoderTrem=-2\n");
}

TEST(Registry, QuotesInNamesAndDataAreData) {
    TestHome home;
    Registry reg;
    const std::string hostile = "x'); DROP TABLE reg_value; --";
    ASSERT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, hostile, hostile));
    Registry again;
    EXPECT_EQ(again.getString(RegRoot::HKCU, kSettingsKey, hostile).value(), hostile);
}
