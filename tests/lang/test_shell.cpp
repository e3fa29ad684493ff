// Shell integration: the right-click entries (store keys and desktop
// entries), the desktop launcher, and uninstall leaving things as they were.
#include "common/fileio.h"
#include "platform/desktop.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/frame/frame_support.h"
#include "tests/support/testenv.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

const char* const kEncode = "Encode with Movarin";
const char* const kPlay = "Play with Movarin";
// Two sizes of an icon; the content only has to arrive whole.
const std::vector<IconPicture> kIcons = {{48, std::string("png48\0\n", 7)}, {256, "png256"}};

// Every file under a folder with its content (not its time: the database
// tools rewrite their caches with the same content).
std::string Contents(const std::string& folder) {
    std::string text;
    std::error_code ec;
    std::vector<std::string> lines;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        std::string line = it->path().string().substr(folder.size());
        if (it->is_regular_file(ec))
            line += " " + std::to_string(std::hash<std::string>()(
                              ReadWholeFile(it->path().string()).value_or("")));
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// A home with a desktop folder set up, and a stand-in for the program (its
// name full of characters that mean something to a shell) that records the
// arguments it gets.
struct ShellHome {
    TestHome home;
    std::string desktop = home.path("Bureau");
    // (A "%" in the program's own path is written as the desktop entry rules
    // say, but GLib looks the program up before reading "%%" as "%".)
    std::string program = home.path("my apps/Movarin \"q\" $x `z`; it's");
    ShellHome() {
        std::filesystem::create_directories(desktop);
        std::filesystem::create_directories(home.path(".config"));
        WriteWholeFile(home.path(".config/user-dirs.dirs"), "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
        std::filesystem::create_directories(home.path("my apps"));
        WriteWholeFile(program, "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]' \"$a\"; done > "
                                "\"$HOME/args\"\n");
        ::chmod(program.c_str(), 0755);
    }
    // Starts a desktop entry on a file as a file manager does.
    std::string Launch(const std::string& entry, const std::string& file = "") {
        std::filesystem::remove(home.path("args"));
        std::string err;
        std::vector<std::string> args = {"launch", entry};
        if (!file.empty())
            args.push_back(file);
        EXPECT_EQ(RunCapture("gio", args, nullptr, &err), 0) << err;
        for (int i = 0; i < 100 && !FileExists(home.path("args")); ++i)
            ::usleep(20000);
        ::usleep(20000);
        return ReadWholeFile(home.path("args")).value_or("(not started)");
    }
};

std::optional<std::string> Default(RegRoot root, const std::string& key) {
    Registry registry;
    return registry.getString(root, key, "");
}

} // namespace

TEST(Shell, EntriesStartTheProgramWithTheFileWhole) {
    ShellHome s;
    Registry registry;
    ASSERT_TRUE(InstallVideoVerbs(registry, s.program, kIcons, kEncode, kPlay));

    // The store holds the verbs as the right-click menu names them.
    const std::string encode = "\"" + s.program + "\" \"%1\"";
    const std::string play = "\"" + s.program + "\" -play \"%1\"";
    EXPECT_EQ(Default(RegRoot::HKLM, "SOFTWARE\\CLASSES\\.avi"), "avifile");
    EXPECT_EQ(
        Default(RegRoot::HKLM, "SOFTWARE\\CLASSES\\avifile\\Shell\\Encode with Movarin\\command"),
        encode);
    EXPECT_EQ(
        Default(RegRoot::HKLM, "SOFTWARE\\CLASSES\\avifile\\Shell\\Play with Movarin\\command"),
        play);
    EXPECT_EQ(Default(RegRoot::HKCR, ".ty"), "avifile");
    EXPECT_EQ(Default(RegRoot::HKCR, "avifile\\Shell\\Encode with Movarin\\command"), encode);

    for (const std::string& entry : {EncodeEntryPath(), PlayEntryPath()})
        EXPECT_EQ(RunCapture("desktop-file-validate", {entry}), 0) << *ReadWholeFile(entry);
    const std::string entry = *ReadWholeFile(EncodeEntryPath());
    EXPECT_NE(entry.find("Name=Encode with Movarin\n"), std::string::npos);
    EXPECT_NE(entry.find("video/x-msvideo;"), std::string::npos);
    EXPECT_NE(entry.find("video/x-tivo;"), std::string::npos);

    // Every entry names the icon, which is in the user's theme.
    for (const IconPicture& icon : kIcons)
        EXPECT_EQ(ReadWholeFile(IconPath(icon.side)), icon.png);
    EXPECT_EQ(IconPath(48), DataHome() + "/icons/hicolor/48x48/apps/movarin.png");

    const std::string video = s.home.path("clip \"1\" 100% $HOME `id`; it's.avi");
    WriteWholeFile(video, "x");
    EXPECT_EQ(s.Launch(EncodeEntryPath(), video), "[" + video + "]");
    EXPECT_EQ(s.Launch(PlayEntryPath(), video), "[-play][" + video + "]");

    // The launcher starts the program without arguments.
    ASSERT_TRUE(CreateDesktopLauncher(s.program, kIcons));
    const std::string launcher = s.desktop + "/Movarin.desktop";
    EXPECT_EQ(RunCapture("desktop-file-validate", {launcher}), 0);
    struct stat st;
    ASSERT_EQ(::stat(launcher.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0111, 0111u);
    EXPECT_EQ(s.Launch(launcher), "");

    ASSERT_TRUE(InstallFileTypes(s.program, kIcons));
    for (const std::string& path :
         {EncodeEntryPath(), PlayEntryPath(), launcher, DesktopEntryPath()})
        EXPECT_NE(ReadWholeFile(path)->find("\nIcon=movarin\n"), std::string::npos) << path;
}

// Without the file types (as "desktop install" from the command line leaves
// them) uninstall takes the icon away too, and the folders it made.
TEST(Shell, UninstallWithoutTheFileTypesRemovesTheIcon) {
    ShellHome s;
    Registry registry;
    ASSERT_TRUE(InstallVideoVerbs(registry, s.program, kIcons, kEncode, kPlay));
    EXPECT_TRUE(FileExists(IconPath(256)));
    UninstallMovarin(registry, kEncode, kPlay);
    EXPECT_FALSE(std::filesystem::exists(DataHome() + "/icons"));
}

TEST(Shell, UninstallLeavesTheFoldersAndTheStoreAsBefore) {
    ShellHome s;
    // As at every start: the file types and the settings key.
    ASSERT_TRUE(InstallFileTypes(s.program, kIcons));
    Registry registry;
    EXPECT_TRUE(registry.setString(RegRoot::HKLM, "SOFTWARE\\CLASSES\\.mvr", "", "mvrx_auto_file"));
    EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "Path", "/opt/"));
    // A type with a class of its own, and one with an empty class.
    EXPECT_TRUE(registry.setString(RegRoot::HKLM, "SOFTWARE\\CLASSES\\.mkv", "", "mkvfile"));
    EXPECT_TRUE(
        registry.setString(RegRoot::HKLM, "SOFTWARE\\CLASSES\\mkvfile", "", "Matroska video"));
    EXPECT_TRUE(registry.setString(RegRoot::HKCR, ".mov", "", ""));
    // A file of the user's that bears the launcher's old name.
    WriteWholeFile(s.desktop + "/Movarin", "mine");

    EXPECT_TRUE(registry.deleteKey(RegRoot::HKCU, kSettingsKey));
    const std::string storeBefore = StoreListing(Registry::DefaultPath());
    EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "Path", "/opt/"));
    const std::string dataBefore = Contents(DataHome() + "/");
    const std::string desktopBefore = Contents(s.desktop + "/");

    ASSERT_TRUE(InstallVideoVerbs(registry, s.program, kIcons, kEncode, kPlay));
    ASSERT_TRUE(CreateDesktopLauncher(s.program, kIcons));
    EXPECT_EQ(Default(RegRoot::HKLM, "SOFTWARE\\CLASSES\\mkvfile\\Shell\\Encode with "
                                     "Movarin\\command"),
              "\"" + s.program + "\" \"%1\"");
    EXPECT_FALSE(registry.keyExists(RegRoot::HKCR, "\\Shell"));
    EXPECT_NE(Contents(DataHome() + "/"), dataBefore);

    UninstallMovarin(registry, kEncode, kPlay);
    EXPECT_EQ(StoreListing(Registry::DefaultPath()), storeBefore);
    EXPECT_EQ(Contents(DataHome() + "/"), dataBefore);
    EXPECT_EQ(Contents(s.desktop + "/"), desktopBefore);
    EXPECT_EQ(ReadWholeFile(s.desktop + "/Movarin"), std::optional<std::string>("mine"));

    // A second run finds nothing and changes nothing.
    UninstallMovarin(registry, kEncode, kPlay);
    EXPECT_EQ(StoreListing(Registry::DefaultPath()), storeBefore);
}

TEST(Shell, TheLauncherNeverReplacesAFileOfTheUsers) {
    ShellHome s;
    WriteWholeFile(s.desktop + "/Movarin.desktop", "[Desktop Entry]\nName=Mine\n");
    const Status refused = CreateDesktopLauncher(s.program, kIcons);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.error().find("Movarin.desktop"), std::string::npos);
    RemoveDesktopLauncher();
    EXPECT_EQ(ReadWholeFile(s.desktop + "/Movarin.desktop"),
              std::optional<std::string>("[Desktop Entry]\nName=Mine\n"));

    // Without a desktop folder there is nothing to do.
    WriteWholeFile(s.home.path(".config/user-dirs.dirs"), "");
    EXPECT_EQ(DesktopFolder(), "");
    EXPECT_FALSE(CreateDesktopLauncher(s.program, kIcons));
}

TEST(Shell, VerbNamesStayKeyNames) {
    EXPECT_EQ(VerbKeyName("  Encoder avec Movarin ", "x"), "Encoder avec Movarin");
    EXPECT_EQ(VerbKeyName("..\\..\\Evil", "Encode with Movarin"), "Encode with Movarin");
    EXPECT_EQ(VerbKeyName("Two\nlines", "Encode with Movarin"), "Encode with Movarin");
    EXPECT_EQ(VerbKeyName("", "Play with Movarin"), "Play with Movarin");
}
