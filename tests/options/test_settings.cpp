// Settings files and the settings key, through the real INI class and the
// real registry store in a private home.
#include "app/frame/qtstrings.h"
#include "app/options/optionrules.h"
#include "common/fileio.h"
#include "platform/registry.h"
#include "tests/support/testenv.h"

#include <gtest/gtest.h>

namespace {
// Writes text to a file under the test home and returns its path; a failed write marks the test
// failed but still returns the path.
QString Write(const TestHome& home, const std::string& name, const std::string& text) {
    const std::string path = home.path(name);
    EXPECT_TRUE(WriteWholeFile(path, text));
    return Q(path);
}
} // namespace

TEST(SettingsFile, RoundTripKeepsEveryValue) {
    TestHome home;
    SettingsFile s;
    // Every value differs from the defaults checked in MissingFileSectionsAndKeysReadAsDefaults,
    // so a key that is not read back shows up; the zeros check that 0 survives rather than turning
    // into a default.
    s.VideoQuality = 150;
    s.AudioQuality = 9;
    s.AudioFrequency = 0;
    s.AudioBitrate = 0;
    s.AudioChannels = 101;
    s.Brightness = 3;
    s.Saturation = 70;
    s.Contrast = 60;
    s.Sound = 360;
    s.Device = "Archos AV500/Gmini500 series";
    s.Orientation = "Gauche";
    s.ArchosScreen = 2;
    // All booleans are set except VHQ, whose default is true, so each one differs from its
    // default.
    s.TwoPass = s.Deinterlace = s.DirectAudioStreamCopy = s.DirectVideoStreamCopy = true;
    s.NoAudio = s.Framerate = s.IVTC = s.BFrames = s.XviD = s.volnorm = s.live = true;
    s.VHQ = false;
    s.FPS = "23.976";
    const QString file = Q(home.path("a.mvrx"));
    // Status converts to bool, true on success.
    ASSERT_TRUE(WriteSettingsFile(file, s));
    const SettingsFile r = ReadSettingsFile(file);
    EXPECT_EQ(r.VideoQuality, 150);
    EXPECT_EQ(r.AudioQuality, 9);
    EXPECT_EQ(r.AudioFrequency, 0);
    EXPECT_EQ(r.AudioBitrate, 0);
    EXPECT_EQ(r.AudioChannels, 101);
    EXPECT_EQ(r.Brightness, 3);
    EXPECT_EQ(r.Saturation, 70);
    EXPECT_EQ(r.Contrast, 60);
    EXPECT_EQ(r.Sound, 360);
    EXPECT_EQ(r.Device, s.Device);
    EXPECT_EQ(r.Orientation, "Gauche");
    EXPECT_EQ(r.ArchosScreen, 2);
    EXPECT_TRUE(r.TwoPass && r.Deinterlace && r.DirectAudioStreamCopy && r.DirectVideoStreamCopy);
    EXPECT_TRUE(r.NoAudio && r.Framerate && r.IVTC && r.BFrames && r.XviD && r.volnorm && r.live);
    EXPECT_FALSE(r.VHQ);
    EXPECT_EQ(r.FPS, "23.976");

    // Options first, AdvancedOptions second, booleans as 1 and 0, CR LF lines.
    const std::string text = ReadWholeFile(S(file)).value_or("");
    // find returns npos when a section is absent, so a missing [Options] fails this check.
    EXPECT_LT(text.find("[Options]"), text.find("[AdvancedOptions]"));
    // Keys end in CR LF; a false and a true value are checked.
    EXPECT_NE(text.find("VHQ=0\r\n"), std::string::npos);
    EXPECT_NE(text.find("XviD=1\r\n"), std::string::npos);
}

TEST(SettingsFile, ExistingFileKeepsOtherKeysAndIsReplacedInPlace) {
    TestHome home;
    // The file starts with a comment, and it holds a key the settings do not know plus a whole
    // unknown section.
    const QString file = Write(home, "b.mvrx",
                               "; my presets\r\n[AdvancedOptions]\r\nDevice=PC\r\nMine=kept\r\n"
                               "[Extra]\r\nNote=hello\r\n");
    SettingsFile s;
    s.Device = "HomeCinema";
    // Apart from Device, s holds defaults.
    ASSERT_TRUE(WriteSettingsFile(file, s));
    const std::string text = ReadWholeFile(S(file)).value_or("");
    // rfind from position 0 only matches at the start, so this checks that the comment still heads
    // the file.
    EXPECT_EQ(text.rfind("; my presets\r\n", 0), 0u);
    // Device is rewritten on its own line with the unknown key still right after it, so the value
    // is replaced where it stood and not appended.
    EXPECT_NE(text.find("Device=HomeCinema\r\nMine=kept\r\n"), std::string::npos);
    EXPECT_EQ(text.find("Device=PC"), std::string::npos);
    EXPECT_NE(text.find("[Extra]\r\nNote=hello\r\n"), std::string::npos);
}

TEST(SettingsFile, MissingFileSectionsAndKeysReadAsDefaults) {
    TestHome home;
    // A file that does not exist reads as all defaults.
    const SettingsFile none = ReadSettingsFile(Q(home.path("missing.mvrx")));
    EXPECT_EQ(none.Device, "PDA");
    EXPECT_EQ(none.VideoQuality, 12);
    EXPECT_TRUE(none.VHQ);

    // Only the device: every box but VHQ unticked, the sliders at the defaults.
    const SettingsFile pc =
        ReadSettingsFile(Write(home, "pc.mvrx", "[AdvancedOptions]\nDevice=PC\n"));
    EXPECT_EQ(pc.Device, "PC");
    EXPECT_EQ(pc.Orientation, "Normal");
    EXPECT_EQ(pc.ArchosScreen, 0);
    EXPECT_TRUE(pc.VHQ);
    EXPECT_FALSE(pc.TwoPass || pc.Deinterlace || pc.DirectAudioStreamCopy ||
                 pc.DirectVideoStreamCopy || pc.NoAudio || pc.Framerate || pc.IVTC || pc.BFrames ||
                 pc.XviD || pc.volnorm || pc.live);
    EXPECT_EQ(pc.VideoQuality, 12);
    EXPECT_EQ(pc.AudioQuality, 1);
    EXPECT_EQ(pc.AudioFrequency, 5);
    EXPECT_EQ(pc.AudioBitrate, 58);
    EXPECT_EQ(pc.AudioChannels, 100);
    EXPECT_EQ(pc.Brightness, 16);
    EXPECT_EQ(pc.Saturation, 42);
    EXPECT_EQ(pc.FPS, "25.000");

    // Any integer but 0 is true; what does not parse is the default.
    const SettingsFile odd =
        ReadSettingsFile(Write(home, "odd.mvrx",
                               "[options]\r\nvideoquality=lots\r\nAudioQuality=3\r\n"
                               "[ADVANCEDOPTIONS]\r\nVHQ=0\r\nXviD=-1\r\n2pass=yes\r\nIVTC=7\r\n"));
    EXPECT_EQ(odd.VideoQuality, 12);
    EXPECT_EQ(odd.AudioQuality, 3);
    EXPECT_FALSE(odd.VHQ);
    EXPECT_TRUE(odd.XviD);
    EXPECT_FALSE(odd.TwoPass);
    EXPECT_TRUE(odd.IVTC);
}

TEST(SettingsFile, UnwritableFileIsReported) {
    TestHome home;
    // A path under folders that do not exist cannot be written; the Status is false and carries a
    // message.
    const Status written = WriteSettingsFile(Q(home.path("no/such/folder/x.mvrx")), SettingsFile{});
    EXPECT_FALSE(written);
    EXPECT_FALSE(written.error().empty());
}

TEST(SettingsFile, NameGetsTheExtension) {
    // The extension is added once, a dot in a folder name does not count as one, and an empty name
    // stays empty.
    EXPECT_EQ(SettingsFileName("/home/u/presets"), "/home/u/presets.mvrx");
    EXPECT_EQ(SettingsFileName("/home/u/presets.mvrx"), "/home/u/presets.mvrx");
    EXPECT_EQ(SettingsFileName("/home/u.d/presets"), "/home/u.d/presets.mvrx");
    EXPECT_EQ(SettingsFileName(""), "");
}

TEST(SettingsKey, SaveConfigWritesEveryValue) {
    TestHome home;
    // Integers are stored as DWORD values and booleans as the strings "yes" and "no"; OGMAVI reads
    // "AVI" although no field here sets it.
    ConfigValues v;
    v.Device = "iRiver PMP100";
    v.Orientation = "Droite";
    v.ArchosScreen = 1;
    v.Brightness = 4;
    v.Volume = 200;
    v.Colors = 36;
    v.videoQuality = 80;
    v.audioQuality = 7;
    v.twoPass = true;
    v.vhq = true;
    WriteConfig(v);
    Registry reg;
    const RegRoot cu = RegRoot::HKCU;
    EXPECT_EQ(reg.getString(cu, kSettingsKey, "Device"), "iRiver PMP100");
    EXPECT_EQ(reg.getString(cu, kSettingsKey, "Orientation"), "Droite");
    EXPECT_EQ(reg.valueType(cu, kSettingsKey, "ArchosScreen"), REG_DWORD);
    EXPECT_EQ(reg.getDword(cu, kSettingsKey, "ArchosScreen"), 1);
    EXPECT_EQ(reg.getDword(cu, kSettingsKey, "Volume"), 200);
    EXPECT_EQ(reg.getDword(cu, kSettingsKey, "QualVid"), 80);
    EXPECT_EQ(reg.getString(cu, kSettingsKey, "OGMAVI"), "AVI");
    EXPECT_EQ(reg.getString(cu, kSettingsKey, "2pass"), "yes");
    EXPECT_EQ(reg.getString(cu, kSettingsKey, "noaudio"), "no");
    EXPECT_EQ(reg.getString(cu, kSettingsKey, "vhq"), "yes");
    EXPECT_EQ(reg.getString(cu, kSettingsKey, "xvid"), "no");
    // Exactly 16 values sit in the key, so nothing is missing or extra.
    EXPECT_EQ(reg.valueNames(cu, kSettingsKey).size(), 16u);
}

TEST(SettingsKey, DeviceChoiceReadsOnlyWhatIsPresent) {
    TestHome home;
    // In a fresh home the key is absent, so opened is false.
    EXPECT_FALSE(ReadDeviceChoice().opened);
    WriteDevice("Tungsten T3");
    // After WriteDevice only Device is present; Orientation and ArchosScreen are optional-like and
    // test false when absent.
    DeviceChoice c = ReadDeviceChoice();
    EXPECT_TRUE(c.opened);
    EXPECT_EQ(c.Device, "Tungsten T3");
    EXPECT_FALSE(c.Orientation);
    EXPECT_FALSE(c.ArchosScreen);

    Registry reg;
    // A value written straight into the store is picked up too.
    EXPECT_TRUE(reg.setDword(RegRoot::HKCU, kSettingsKey, "ArchosScreen", 5));
    EXPECT_EQ(ReadDeviceChoice().ArchosScreen, 5);

    // Exists reports presence and Set reports the meaning: value 2 exists but does not count as
    // set, and writing false removes the value.
    EXPECT_FALSE(SeenDeviceWarningExists());
    WriteSeenDeviceWarning(true);
    EXPECT_TRUE(SeenDeviceWarningExists());
    EXPECT_TRUE(SeenDeviceWarningSet());
    EXPECT_TRUE(reg.setDword(RegRoot::HKCU, kSettingsKey, "SeenDeviceWarning", 2));
    EXPECT_TRUE(SeenDeviceWarningExists());
    EXPECT_FALSE(SeenDeviceWarningSet());
    WriteSeenDeviceWarning(false);
    EXPECT_FALSE(SeenDeviceWarningExists());
}
