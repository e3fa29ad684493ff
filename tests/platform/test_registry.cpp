/*
 * Tests the Registry store, which keeps keys and typed values under roots such as HKCU and HKLM in
 * a SQLite database file in the test home. Key and value names are found regardless of case,
 * writing a value creates every key on its path, and deleting a key removes its whole subtree.
 * Further tests check that values written as a group persist after the connection closes, that
 * quotes in names and data are stored as text, and that a store which fails to open returns its
 * opening error from every write. Each test builds its own TestHome, so Registry() with no path
 * opens the default file inside that home.
 */
#include "common/fileio.h"
#include "platform/processes.h"
#include "platform/registry.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

TEST(Registry, ValuesKeysAndSubtrees) {
    TestHome home;
    Registry reg;
    // opened() carries the reason when the database could not be opened; streaming it makes a
    // failed assertion say why.
    ASSERT_TRUE(reg.opened()) << reg.opened().error().reason;
    EXPECT_EQ(Registry::DefaultPath(), home.path(".config/movarin/registry.db"));

    // A fresh store has no settings key until a value is written under it.
    EXPECT_FALSE(reg.keyExists(RegRoot::HKCU, kSettingsKey));
    ASSERT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, "Device", "PC"));
    // The lowercase spelling still finds the key, and its parent Software\Zazadodi exists though
    // it was never written, so setString creates the whole path.
    EXPECT_TRUE(reg.keyExists(RegRoot::HKCU, "software\\zazadodi\\movarin"));
    EXPECT_TRUE(reg.keyExists(RegRoot::HKCU, "Software\\Zazadodi"));
    EXPECT_EQ(reg.getString(RegRoot::HKCU, kSettingsKey, "device").value(), "PC");
    // Roots are separate trees: the same path under HKLM holds nothing.
    EXPECT_FALSE(reg.getString(RegRoot::HKLM, kSettingsKey, "Device").has_value());

    // An empty key path names the root key itself.
    ASSERT_TRUE(reg.setDword(RegRoot::HKCU, "", "MencoderPos", 1234));
    EXPECT_EQ(reg.getDword(RegRoot::HKCU, "", "MencoderPos").value(), 1234);
    EXPECT_EQ(reg.valueType(RegRoot::HKCU, "", "MencoderPos").value(), REG_DWORD);
    // A negative number round-trips, so setDword and getDword treat the DWORD as signed.
    ASSERT_TRUE(reg.setDword(RegRoot::HKCU, "", "MencoderPos", -5));
    EXPECT_EQ(reg.getDword(RegRoot::HKCU, "", "MencoderPos").value(), -5);
    // The first delete reports true for a value that existed; the second succeeds with false, so a
    // missing value is not an error.
    EXPECT_TRUE(reg.deleteValue(RegRoot::HKCU, "", "MencoderPos").valueOr(false));
    const Result<bool> again = reg.deleteValue(RegRoot::HKCU, "", "MencoderPos");
    ASSERT_TRUE(again);
    EXPECT_FALSE(*again);

    // Names with LIKE wildcards delete only their own subtree.
    ASSERT_TRUE(reg.setString(RegRoot::HKLM, "SOFTWARE\\CLASSES\\a_b\\Shell", "", "x"));
    // In LIKE an underscore matches any one character, so a pattern built from a_b would also take
    // axb; axb is given a different default value so the last check can tell the two apart.
    ASSERT_TRUE(reg.setString(RegRoot::HKLM, "SOFTWARE\\CLASSES\\axb\\Shell", "", "y"));
    ASSERT_TRUE(reg.deleteKey(RegRoot::HKLM, "software\\classes\\a_b"));
    EXPECT_FALSE(reg.keyExists(RegRoot::HKLM, "SOFTWARE\\CLASSES\\a_b\\Shell"));
    // An empty value name is the key's default value.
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
        // This single write comes before the grouped one, which sets the same name to 1, so
        // reading 1 later shows the group landed after it.
        ASSERT_TRUE(reg.setDword(RegRoot::HKCU, "Software\\E", "MencoderPos", 7));
        ASSERT_TRUE(reg.setDwords(RegRoot::HKCU, "Software\\E",
                                  {{"MencoderPos", 1}, {"MencoderTrem", -2}, {"MencoderSize", 3}}));
    }
    // The first connection was destroyed at the closing brace; this new one must read everything
    // it wrote.
    Registry again;
    EXPECT_TRUE(again.keyExists(RegRoot::HKCU, "Software"));
    EXPECT_EQ(again.getDword(RegRoot::HKCU, "Software\\E", "MencoderPos"), 1);
    EXPECT_EQ(again.getDword(RegRoot::HKCU, "Software\\E", "MencoderTrem"), -2);
    EXPECT_EQ(again.valueType(RegRoot::HKCU, "Software\\E", "MencoderSize"), REG_DWORD);
    SpawnOptions out;
    out.stdoutFile = home.path("dump.txt");
    // The sqlite3 program opens the same file, so the values must be in the database or its log
    // where any reader finds them, not held by the closed connection.
    const Result<int> dumped = RunAndWait(
        "sqlite3",
        {Registry::DefaultPath(), "SELECT name || '=' || data FROM reg_value ORDER BY name"}, out);
    ASSERT_TRUE(dumped) << dumped.error();
    ASSERT_EQ(*dumped, 0);
    // Names sort as text, so MencoderSize comes before MencoderTrem, and each data column prints
    // as its number.
    EXPECT_EQ(ReadWholeFile(home.path("dump.txt")).value_or(""),
              "MencoderPos=1\nMencoderSize=3\nMencoderTrem=-2\n");
}

TEST(Registry, QuotesInNamesAndDataAreData) {
    TestHome home;
    Registry reg;
    // The string closes a quote and a parenthesis and appends a statement; if names or data were
    // pasted into SQL text, the write would fail or drop the table.
    const std::string hostile = "x'); DROP TABLE reg_value; --";
    ASSERT_TRUE(reg.setString(RegRoot::HKCU, kSettingsKey, hostile, hostile));
    // A second connection reads it back, showing the value was stored and the table still exists.
    Registry again;
    EXPECT_EQ(again.getString(RegRoot::HKCU, kSettingsKey, hostile).value(), hostile);
}

TEST(Registry, AStoreThatCannotOpenSaysWhyAtEveryWrite) {
    TestHome home;
    ASSERT_TRUE(WriteWholeFile(home.path("file"), "x"));
    // Its folder is a plain file: nothing can be made under it.
    Registry reg(home.path("file/registry.db"));
    // The database's folder is a plain file, so the folder cannot be made and the store never
    // opens.
    EXPECT_FALSE(reg.isOpen());
    ASSERT_FALSE(reg.opened());
    const std::string reason = reg.opened().error().reason;
    // The reason must name the database path so a user can tell which file failed.
    EXPECT_NE(reason.find(home.path("file/registry.db")), std::string::npos) << reason;
    // checkWritable, setString and deleteValue all return the same reason text that opened() gave.
    const StoreStatus check = reg.checkWritable();
    ASSERT_FALSE(check);
    EXPECT_EQ(check.error().reason, reason);
    const Status set = reg.setString(RegRoot::HKCU, kSettingsKey, "Device", "PC");
    ASSERT_FALSE(set);
    EXPECT_EQ(set.error(), reason);
    const Result<bool> deleted = reg.deleteValue(RegRoot::HKCU, kSettingsKey, "Device");
    ASSERT_FALSE(deleted);
    EXPECT_EQ(deleted.error(), reason);
    // For deleteKey only the failure itself is checked, not its message.
    EXPECT_FALSE(reg.deleteKey(RegRoot::HKCU, kSettingsKey));
}
