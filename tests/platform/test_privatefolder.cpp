// Private folders: made, repaired or refused, never followed.
#include "common/fileio.h"
#include "platform/privatefolder.h"
#include "tests/support/testenv.h"

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

TEST(PrivateFolder, MadeRepairedOrRefused) {
    struct Case {
        const char* what;
        std::function<void(const std::string&, const std::string&)> make;
        FolderProblem expected;
        bool repaired;
        bool needsRoot;
    } cases[] = {
        {"missing, with missing parents", [](const std::string&, const std::string&) {},
         FolderProblem::None, false, false},
        {"own 0700", [](const std::string& p, const std::string&) { ::mkdir(p.c_str(), 0700); },
         FolderProblem::None, false, false},
        {"own 0777",
         [](const std::string& p, const std::string&) {
             ::mkdir(p.c_str(), 0700);
             ::chmod(p.c_str(), 0777);
         },
         FolderProblem::None, true, false},
        {"link to a folder",
         [](const std::string& p, const std::string& h) {
             ::mkdir((h + "target").c_str(), 0755);
             ::symlink((h + "target").c_str(), p.c_str());
         },
         FolderProblem::Symlink, false, false},
        {"dangling link",
         [](const std::string& p, const std::string& h) {
             ::symlink((h + "nowhere").c_str(), p.c_str());
         },
         FolderProblem::Symlink, false, false},
        {"a file", [](const std::string& p, const std::string&) { WriteWholeFile(p, "x"); },
         FolderProblem::NotFolder, false, false},
        {"under a file",
         [](const std::string& p, const std::string&) {
             const std::string parent = p.substr(0, p.rfind('/'));
             ::rmdir(parent.c_str());
             WriteWholeFile(parent, "x");
         },
         FolderProblem::CannotCreate, false, false},
        {"another user's",
         [](const std::string& p, const std::string&) {
             ::mkdir(p.c_str(), 0777);
             ::chmod(p.c_str(), 0777);
             EXPECT_EQ(::chown(p.c_str(), 4321, 4321), 0);
         },
         FolderProblem::NotOwned, false, true},
        // Ours as root, but shared by design like /var/tmp: never closed.
        {"sticky and open to all",
         [](const std::string& p, const std::string&) {
             ::mkdir(p.c_str(), 0700);
             ::chmod(p.c_str(), 01777);
         },
         FolderProblem::OpenToOthers, false, false},
    };
    for (const Case& c : cases) {
        if (c.needsRoot && !RunningAsRoot(c.what))
            continue;
        TestHome home;
        const std::string path = home.path(std::string(c.what[0] == 'm' ? "a/b/" : "p/") + "ws");
        ::mkdir(home.path("p").c_str(), 0700);
        c.make(path, home.root());
        struct stat before {};
        const bool hadTarget = ::stat(home.path("target").c_str(), &before) == 0;
        const FolderCheck check = MakePrivateFolder(path + "/", "workspace");
        EXPECT_EQ(check.problem, c.expected) << c.what << ": " << check.message;
        EXPECT_EQ(check.repaired, c.repaired) << c.what;
        if (check.ok()) {
            struct stat st {};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what;
        } else {
            EXPECT_NE(check.message.find("The workspace " + path), std::string::npos)
                << check.message;
        }
        if (hadTarget) {
            struct stat after {};
            ::stat(home.path("target").c_str(), &after);
            EXPECT_EQ(after.st_mode, before.st_mode) << c.what << ": the link was followed";
        }
        if (c.expected == FolderProblem::OpenToOthers) {
            struct stat st {};
            ::stat(path.c_str(), &st);
            EXPECT_EQ(st.st_mode & 07777, 01777u);
        }
    }
}
