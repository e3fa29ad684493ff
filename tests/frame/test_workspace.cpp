// The workspace: where it is, what start-up writes into it, what exit
// removes and what it keeps.
#include "app/frame/instance.h"
#include "app/frame/workspace.h"
#include "common/fileio.h"
#include "platform/registry.h"
#include "platform/system.h"
#include "tests/support/testenv.h"

#include <QDir>
#include <QString>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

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
            EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "TempRep", c.stored));
        const std::string privateDir = PrivateTempDir();
        const std::string expected = *c.workspace ? c.workspace : privateDir;
        const std::string expectedStored = *c.storedAfter ? c.storedAfter : privateDir;
        SCOPED_TRACE(c.stored ? c.stored : "(absent)");
        EXPECT_EQ(WorkspaceFolder(registry).toStdString(), expected);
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
        EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "FontFile2", "/fonts/x.ttf"));
        EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "SubSize", "4"));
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
    ASSERT_TRUE(UnpackTools(workspace, workspace));
    EXPECT_EQ(QDir::currentPath() + "/", workspace);

    // Every carried file, by hand: the languages, the tools, the pictures,
    // the font and the help (the Windows libraries have no counterpart here).
    std::vector<std::string> files;
    for (const char* code : {"cz", "ja", "he", "de", "en", "es", "fr", "hu", "ko", "du", "it", "sr",
                             "pt", "pt_br", "ru", "th", "tr"})
        files.push_back(std::string(code) + ".ini");
    for (const char* name :
         {"Fond_AV300", "Fond_AV400", "Fond_AV500", "Fond_AV700", "Fond_404", "Fond_504_604",
          "Fond_Gmini400", "Fond_PC", "Fond_HomeCinema", "Fond_iRiver", "Fond_PDA_VGA",
          "Fond_PocketPC", "Fond_Smartphone", "Fond_Tungsten", "Form1_glassy", "EcranPDA"})
        files.push_back(std::string(name) + ".jpg");
    for (const char* name :
         {"PDA_normal", "VGA",        "Smartphone", "Archos", "Palm",     "Screen",
          "HomeCinema", "PDA_gauche", "PDA_droite", "AV300",  "AV400",    "AV500",
          "AV700",      "A404",       "A504",       "A604",   "Gmini400", "HighDefinitionTV",
          "PMP",        "ArchosTV",   "Projo"})
        files.push_back(std::string(name) + ".bmp");
    for (const char* name : {"gohome", "mvr", "puce1", "puce2", "puce3", "puce4", "puce5", "smiley",
                             "astuce", "attention", "deinterlace"})
        files.push_back(std::string(name) + ".gif");
    for (const char* name : {"Changelog.txt", "Vera.ttf", "MVR.txt", "MVRen.txt"})
        files.push_back(name);
    const std::vector<std::string> programs = {"vstrip", "Stagor",     "mencoder",
                                               "cat",    "mencodersh", "mplayer"};
    ASSERT_EQ(files.size() + programs.size(), 75u);
    // ...and the program carries each of them.
    for (const CarriedFile& carried : CarriedFiles())
        EXPECT_TRUE(HasCarriedResource(QString::fromStdString(carried.resource)))
            << "not carried: " << carried.file;
    for (const auto& [list, mode] : {std::pair{files, 0644u}, std::pair{programs, 0755u}}) {
        for (const std::string& name : list) {
            const std::string path = ws + name;
            struct stat st;
            ASSERT_EQ(::stat(path.c_str(), &st), 0) << name << " was not written";
            EXPECT_GT(st.st_size, 0) << name;
            EXPECT_EQ(st.st_mode & 0777, mode) << name;
        }
    }
    // One engine program under two names; the stale launcher is gone.
    EXPECT_EQ(ReadWholeFile(ws + "mencoder"), ReadWholeFile(ws + "mplayer"));
    EXPECT_NE(ReadWholeFile(ws + "Stagor"), std::optional<std::string>("old"));
    // The language files are the ones the program reads its texts from.
    EXPECT_NE(ReadWholeFile(ws + "fr.ini").value_or("").find("[Form1]"), std::string::npos);

    // A folder that does not exist is the caller's error.
    EXPECT_FALSE(UnpackTools(workspace + "missing/", workspace));
}

TEST(Workspace, ExitRemovesWorkingFilesAndKeepsTheUsers) {
    TestHome home;
    const std::string ws = PrivateTempDir();
    const QString workspace = QString::fromStdString(ws);
    ASSERT_TRUE(UnpackTools(workspace, workspace));
    for (const char* name : {"1.txt", "2.txt", "temp.bat", "Temp.txt", "00000001.jpg",
                             "00000123.jpg", "movarinTaches.txt", "frame.jpg", "readme.txt",
                             "my video.avi", "PDA_gauche_over.bmp", "Help.htm"})
        EXPECT_TRUE(WriteWholeFile(ws + name, "x"));
    // Job folders a crash left: a job's own files go, anything else stays.
    std::filesystem::create_directories(ws + "jobs/1");
    std::filesystem::create_directories(ws + "jobs/12");
    std::filesystem::create_directories(ws + "jobs/other");
    for (const char* name :
         {"jobs/1/1.txt", "jobs/1/2.txt", "jobs/1/temp.bat", "jobs/1/jobstatus.txt",
          "jobs/1/divx2pass.log", "jobs/12/temp.bat", "jobs/12/my video.avi"})
        EXPECT_TRUE(WriteWholeFile(ws + name, "x"));
    ASSERT_TRUE(ClearWorkspace(workspace));
    RemoveWorkspacePictures(workspace);
    EXPECT_FALSE(std::filesystem::exists(ws + "jobs/1"));
    EXPECT_FALSE(FileExists(ws + "jobs/12/temp.bat"));
    EXPECT_TRUE(FileExists(ws + "jobs/12/my video.avi"));
    EXPECT_TRUE(std::filesystem::exists(ws + "jobs/other"));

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
    EXPECT_FALSE(ClearWorkspace(workspace));
    // Deleted before the folder, kept after it.
    EXPECT_FALSE(FileExists(ws + "Template.ini"));
    EXPECT_FALSE(FileExists(ws + "mplayer/config"));
    EXPECT_TRUE(FileExists(ws + "1.txt"));
    EXPECT_TRUE(FileExists(ws + "en.ini"));

    // An empty leftover folder goes, and the rest with it.
    ::unlink((ws + "mplayer/input.conf").c_str());
    EXPECT_TRUE(ClearWorkspace(workspace));
    EXPECT_FALSE(DirectoryExists(ws + "mplayer"));
    EXPECT_FALSE(FileExists(ws + "1.txt"));
}

// A second unpack leaves the carried files that are already right where
// they are (same inode, same time), and replaces a damaged, altered, loose
// or linked one.
TEST(Workspace, UnpackingAgainRewritesOnlyWhatDiffers) {
    TestHome home;
    const std::string ws = PrivateTempDir();
    const QString workspace = QString::fromStdString(ws);
    ASSERT_TRUE(UnpackTools(workspace, workspace));
    const std::optional<std::string> changelog = ReadWholeFile(ws + "Changelog.txt");
    const std::optional<std::string> font = ReadWholeFile(ws + "Vera.ttf");
    ASSERT_TRUE(changelog && font && changelog->size() > 10);

    auto inodeOf = [&](const std::string& name) {
        struct stat st {};
        ::lstat((ws + name).c_str(), &st);
        return st.st_ino;
    };
    const ino_t keptInode = inodeOf("Vera.ttf");

    // Same size, one byte changed.
    std::string altered = *changelog;
    altered[5] = altered[5] == 'x' ? 'y' : 'x';
    ASSERT_TRUE(WriteWholeFile(ws + "Changelog.txt", altered));
    // Cut short.
    ASSERT_TRUE(WriteWholeFile(ws + "en.ini", "[Form1]\r\n"));
    // A program that lost its execute bit.
    ASSERT_EQ(::chmod((ws + "Stagor").c_str(), 0644), 0);
    // A link in place of a picture, pointing at a file of the user's.
    const std::string users = home.path("mine.txt");
    ASSERT_TRUE(WriteWholeFile(users, "mine"));
    ::unlink((ws + "Form1_glassy.jpg").c_str());
    ASSERT_EQ(::symlink(users.c_str(), (ws + "Form1_glassy.jpg").c_str()), 0);

    ASSERT_TRUE(UnpackTools(workspace, workspace));
    EXPECT_EQ(inodeOf("Vera.ttf"), keptInode);
    EXPECT_EQ(ReadWholeFile(ws + "Changelog.txt"), changelog);
    EXPECT_NE(ReadWholeFile(ws + "en.ini"), std::optional<std::string>("[Form1]\r\n"));
    struct stat st {};
    ASSERT_EQ(::lstat((ws + "Stagor").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0755u);
    ASSERT_EQ(::lstat((ws + "Form1_glassy.jpg").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(ReadWholeFile(users), std::optional<std::string>("mine"));
}

// Once a carried file has been found right and left alone for a while, the
// next unpack goes by its noted size, times and inode instead of reading
// it; a change made in place, keeping the size, is still found and mended.
TEST(Workspace, NotedFilesChangedInPlaceAreStillReplaced) {
    TestHome home;
    const std::string ws = PrivateTempDir();
    const QString workspace = QString::fromStdString(ws);
    ASSERT_TRUE(UnpackTools(workspace, workspace));
    const std::optional<std::string> changelog = ReadWholeFile(ws + "Changelog.txt");
    ASSERT_TRUE(changelog && changelog->size() > 10);
    // Files changed within the last two seconds are never noted.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    ASSERT_TRUE(UnpackTools(workspace, workspace));
    ASSERT_TRUE(FileExists(ws + ".carried-stamps"));

    const int fd = ::open((ws + "Changelog.txt").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    const char other = (*changelog)[5] == 'x' ? 'y' : 'x';
    ASSERT_EQ(::pwrite(fd, &other, 1, 5), 1);
    ::close(fd);
    ASSERT_TRUE(UnpackTools(workspace, workspace));
    EXPECT_EQ(ReadWholeFile(ws + "Changelog.txt"), changelog);

    // The notes go with the other working files.
    ASSERT_TRUE(ClearWorkspace(workspace));
    EXPECT_FALSE(FileExists(ws + ".carried-stamps"));
}

// The lock names every job of its holder, in order, whatever bytes their
// outputs' names hold; a program starting after a crash reads them back.
TEST(WorkspaceLockJobs, EveryJobIsNamedAndReadBack) {
    TestHome home;
    const std::string workspace = home.path("ws/");
    std::filesystem::create_directories(workspace);
    WorkspaceLock lock(workspace);
    ASSERT_EQ(lock.tryLock("movarin-cli"), WorkspaceLock::State::Taken);
    const std::vector<HeldJob> jobs = {{"/v/a\nb\\n; $x.avi", 101, 1000, "1"},
                                       {"/v/second.avi", 102, 1001, "2"}};
    lock.describeJobs(jobs);
    const WorkspaceLock::Holder h = lock.holder();
    ASSERT_EQ(h.jobs.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(h.jobs[k].output, jobs[k].output) << k;
        EXPECT_EQ(h.jobs[k].launcher, jobs[k].launcher) << k;
        EXPECT_EQ(h.jobs[k].start, jobs[k].start) << k;
        EXPECT_EQ(h.jobs[k].name, jobs[k].name) << k;
    }
    // Those refused are told of the first.
    EXPECT_EQ(h.jobOutput, jobs[0].output);
    EXPECT_EQ(h.launcher, 101);
    lock.clearJob();
    EXPECT_TRUE(lock.holder().jobs.empty());
    EXPECT_TRUE(lock.holder().jobOutput.empty());
}
