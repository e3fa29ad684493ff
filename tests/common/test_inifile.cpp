/*
 * Tests for the INI reader and writer. Section and key lookup ignores case. A save rewrites the
 * file in place with CR LF line ends and keeps lines it did not touch. The one-shot profile calls
 * work on a file that does not exist yet.
 */
#include "common/fileio.h"
#include "common/inifile.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

TEST(IniFile, ReadsWithoutCaseAndReplacesInPlace) {
    TestHome home;
    const std::string file = home.path("a.mvrx");
    // The file starts with a comment, puts spaces around "=", and has a blank line between
    // sections, so the test can check that these survive a save.
    ASSERT_TRUE(WriteWholeFile(file, "; comment\n[Config]\nDevice=PC\nOther = kept \n\n[Next]\nx=1\n"));
    IniFile ini(file);
    EXPECT_EQ(ini.readString("config", "DEVICE"), "PC");
    // Spaces around the value are trimmed when it is read.
    EXPECT_EQ(ini.readString("Config", "Other"), "kept");
    EXPECT_EQ(ini.readString("Config", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.readInteger("Next", "x", 0), 1);
    ini.writeString("CONFIG", "device", "Archos AV500");
    ini.writeString("Config", "New", "v");
    ini.writeString("Added", "k", "w");
    ASSERT_TRUE(ini.save());
    // The replaced key takes the spelling from the write. The untouched "Other = kept " line stays
    // as it was. The new key goes at the end of its section, before the blank line, and the new
    // section is added at the end of the file.
    EXPECT_EQ(ReadWholeFile(file).value(),
              "; comment\r\n[Config]\r\ndevice=Archos AV500\r\nOther = kept \r\nNew=v\r\n\r\n"
              "[Next]\r\nx=1\r\n[Added]\r\nk=w\r\n");
}

TEST(IniFile, MissingFileGivesDefaultsAndOneShotCallsWork) {
    TestHome home;
    const std::string file = home.path("new.ini");
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", file), "d");
    EXPECT_TRUE(WritePrivateProfileString("S", "k", "v", file));
    // Key and section match without regard to case, so this replaces the value, and the key's
    // spelling becomes "K".
    EXPECT_TRUE(WritePrivateProfileString("s", "K", "w", file));
    EXPECT_EQ(GetPrivateProfileString("S", "k", "d", file), "w");
    EXPECT_EQ(ReadWholeFile(file).value(), "[S]\r\nK=w\r\n");
}
