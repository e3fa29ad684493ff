// The workspace: where it is, what start-up writes into it, what exit
// removes and what it keeps.
#include "app/frame/workspace.h"
#include "common/fileio.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QString>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

std::string Stored(Registry& registry, const char* name) {
    return registry.getString(RegRoot::HKCU, kSettingsKey, name).value_or("(absent)");
}

} // namespace

TEST(Workspace, TmpRepChoosesAndStoresTheFolder) {
    struct Case {
        const char* stored;      // nullptr: no value
        const char* workspace;   // "" : the private temporary folder
        const char* storedAfter; // "" : the private temporary folder
    } cases[] = {
        {nullptr, "", ""},
        {"", "", ""},
        {"/tmp", "", ""},
        {"/tmp/", "", ""},
        {"/srv/work", "/srv/work/", "/srv/work"},
        {"/srv/work/", "/srv/work/", "/srv/work/"},
    };
    for (const Case& c : cases) {
        TestHome home;
        Registry registry;
        if (c.stored)
            registry.setString(RegRoot::HKCU, kSettingsKey, "TempRep", c.stored);
        const std::string privateDir = PrivateTempDir();
        const std::string expected = *c.workspace ? c.workspace : privateDir;
        const std::string expectedStored = *c.storedAfter ? c.storedAfter : privateDir;
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        EXPECT_EQ(TmpRep(registry).toStdString(), expected);
        EXPECT_EQ(Stored(registry, "TempRep"), expectedStored);
    }
}

TEST(Workspace, FontFileAndSubtitleSize) {
    {
        // Nothing stored: the workspace's Vera.ttf, and that path is stored.
        TestHome home;
        Registry registry;
        const std::string ws = PrivateTempDir();
        EXPECT_TRUE(WriteWholeFile(ws + "Vera.ttf", "font"));
        QString subSize = "x";
        EXPECT_EQ(FntFile(registry, QString::fromStdString(ws), &subSize).toStdString(),
                  ws + "Vera.ttf");
        EXPECT_EQ(Stored(registry, "FontFile2"), ws + "Vera.ttf");
        EXPECT_EQ(subSize, "auto");
    }
    {
        // A stored font is used even when the file is gone; a stored size wins.
        TestHome home;
        Registry registry;
        registry.setString(RegRoot::HKCU, kSettingsKey, "FontFile2", "/fonts/x.ttf");
        registry.setString(RegRoot::HKCU, kSettingsKey, "SubSize", "4");
        QString subSize;
        EXPECT_EQ(FntFile(registry, QString::fromStdString(PrivateTempDir()), &subSize),
                  "/fonts/x.ttf");
        EXPECT_EQ(subSize, "4");
    }
    {
        // No Vera.ttf in the workspace: a system sans font, or empty; stored either way.
        TestHome home;
        Registry registry;
        const QString font = FntFile(registry, QString::fromStdString(PrivateTempDir()), nullptr);
        if (!font.isEmpty())
            EXPECT_TRUE(FileExists(font.toStdString()));
        EXPECT_EQ(Stored(registry, "FontFile2"), font.toStdString());
    }
}

TEST(Workspace, ExtractionWritesEveryCarriedFile) {
    TestHome home;
    const std::string ws = PrivateTempDir();
    // A stale tool from an older run is replaced, not kept.
    EXPECT_TRUE(WriteWholeFile(ws + "Stagor", "old"));
    const QString workspace = QString::fromStdString(ws);
    ASSERT_TRUE(extraireFichiers(workspace, workspace));
    EXPECT_EQ(QDir::currentPath() + "/", workspace);

    int written = 0;
    for (const CarriedFile& carried : CarriedFiles()) {
        if (!HasCarriedResource(QString::fromStdString(carried.resource)))
            continue;
        const std::string path = ws + carried.file;
        SCOPED_TRACE(path);
        struct stat st;
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_GT(st.st_size, 0);
        EXPECT_EQ(st.st_mode & 0777, carried.program ? 0755u : 0644u);
        ++written;
    }
    // These travel with every build.
    EXPECT_TRUE(FileExists(ws + "Changelog.txt"));
    EXPECT_TRUE(FileExists(ws + "Vera.ttf"));
    EXPECT_GE(written, 2);
    if (HasCarriedResource("mplayenc")) {
        EXPECT_EQ(ReadWholeFile(ws + "mencoder"), ReadWholeFile(ws + "mplayer"));
    }
    if (HasCarriedResource("Stagor_exe"))
        EXPECT_NE(ReadWholeFile(ws + "Stagor"), std::optional<std::string>("old"));

    // A folder that does not exist is the caller's error.
    EXPECT_FALSE(extraireFichiers(workspace + "missing/", workspace));
}

TEST(Workspace, ExitRemovesWorkingFilesAndKeepsTheUsers) {
    TestHome home;
    const std::string ws = PrivateTempDir();
    const QString workspace = QString::fromStdString(ws);
    ASSERT_TRUE(extraireFichiers(workspace, workspace));
    for (const char* name : {"1.txt", "2.txt", "temp.bat", "Temp.txt", "00000001.jpg",
                             "00000123.jpg", "movarinTaches.txt", "frame.jpg", "readme.txt",
                             "my video.avi", "PDA_gauche_over.bmp", "Help.htm"})
        EXPECT_TRUE(WriteWholeFile(ws + name, "x"));
    ASSERT_TRUE(effacerFichiers(workspace));
    NettoyerJPG(workspace);

    for (const CarriedFile& carried : CarriedFiles())
        EXPECT_FALSE(FileExists(ws + carried.file)) << carried.file;
    for (const char* gone : {"1.txt", "2.txt", "temp.bat", "Temp.txt", "00000001.jpg",
                             "00000123.jpg", "PDA_gauche_over.bmp", "Help.htm"})
        EXPECT_FALSE(FileExists(ws + gone)) << gone;
    for (const char* kept : {"movarinTaches.txt", "frame.jpg", "readme.txt", "my video.avi"})
        EXPECT_TRUE(FileExists(ws + kept)) << kept;
    EXPECT_TRUE(DirectoryExists(ws));
}

TEST(Workspace, LeftoverPlayerFolderStopsTheDeletions) {
    TestHome home;
    const std::string ws = PrivateTempDir();
    const QString workspace = QString::fromStdString(ws);
    std::filesystem::create_directories(ws + "mplayer");
    EXPECT_TRUE(WriteWholeFile(ws + "mplayer/config", "vo=null\n"));
    EXPECT_TRUE(WriteWholeFile(ws + "mplayer/input.conf", "x"));
    for (const char* name : {"Template.ini", "1.txt", "en.ini"})
        EXPECT_TRUE(WriteWholeFile(ws + name, "x"));
    EXPECT_FALSE(effacerFichiers(workspace));
    // Deleted before the folder, kept after it.
    EXPECT_FALSE(FileExists(ws + "Template.ini"));
    EXPECT_FALSE(FileExists(ws + "mplayer/config"));
    EXPECT_TRUE(FileExists(ws + "1.txt"));
    EXPECT_TRUE(FileExists(ws + "en.ini"));

    // An empty leftover folder goes, and the rest with it.
    ::unlink((ws + "mplayer/input.conf").c_str());
    EXPECT_TRUE(effacerFichiers(workspace));
    EXPECT_FALSE(DirectoryExists(ws + "mplayer"));
    EXPECT_FALSE(FileExists(ws + "1.txt"));
}
