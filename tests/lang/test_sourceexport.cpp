// The source export: the carried files and the program's sources into a
// folder of the home, never through a symlink, never over a file there.
#include "app/frame/workspace.h"
#include "app/lang/sourceexport.h"
#include "common/fileio.h"
#include "tests/support/testenv.h"

#include <QString>
#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

TEST(SourceExport, WritesCarriedFilesAndSourcesAndKeepsWhatIsThere) {
    TestHome home;
    EXPECT_EQ(SourcesFolder().toStdString(), home.path("Sources_Movarin/"));
    const std::string folder = home.path("Sources_Movarin/");
    const std::string outside = home.path("outside/");
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(outside);
    // A file of the user's under a carried name, and a symlink where the
    // sources have a folder.
    WriteWholeFile(folder + "Changelog.txt", "mine");
    ASSERT_EQ(::symlink(outside.c_str(), (folder + "engine").c_str()), 0);

    ExportResult result;
    QString error;
    ASSERT_TRUE(ExportSources(QString::fromStdString(folder), &result, &error))
        << error.toStdString();
    EXPECT_EQ(ReadWholeFile(folder + "Changelog.txt"), std::optional<std::string>("mine"));
    EXPECT_TRUE(FileExists(folder + "PDA_gauche.bmp"));
    EXPECT_TRUE(FileExists(folder + "app/lang/sourceexport.cpp"));
    EXPECT_TRUE(FileExists(folder + "CMakeLists.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(outside));
    EXPECT_GE(result.kept, 1);
    EXPECT_GT(result.written, 100);
    // No temporary file is left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".movarin-export"), std::string::npos);

    // A second export replaces nothing.
    ExportResult again;
    ASSERT_TRUE(ExportSources(QString::fromStdString(folder), &again, &error));
    EXPECT_EQ(again.written, 0);

    // A folder that is a symlink is refused.
    const std::string link = home.path("linked");
    ASSERT_EQ(::symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_FALSE(ExportSources(QString::fromStdString(link), nullptr, &error));
    EXPECT_TRUE(std::filesystem::is_empty(outside));
}
