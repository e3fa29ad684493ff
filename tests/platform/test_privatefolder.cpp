// Private folders: made, repaired or refused, never followed.
#include "common/fileio.h"
#include "platform/privatefolder.h"
#include "tests/support/testenv.h"

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Turns a check into one problem value, None on success, so both outcomes compare with EXPECT_EQ
// and a child process can exit with it.
FolderProblem ProblemOf(const FolderCheck& check) {
    return check ? FolderProblem::None : check.error().problem;
}
} // namespace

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
             // parent is the "p" folder, still empty at this point; removing it and writing a file
             // in its place leaves the workspace path under a file.
             const std::string parent = p.substr(0, p.rfind('/'));
             ::rmdir(parent.c_str());
             WriteWholeFile(parent, "x");
         },
         FolderProblem::CannotCreate, false, false},
        {"another user's",
         [](const std::string& p, const std::string&) {
             ::mkdir(p.c_str(), 0777);
             ::chmod(p.c_str(), 0777);
             // Giving a folder to another uid needs root, hence needsRoot.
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
        // Cases that need root are skipped when not running as root; RunningAsRoot takes a label.
        if (c.needsRoot && !RunningAsRoot(c.what))
            continue;
        TestHome home;
        // Only the first case starts with 'm'; it uses a/b/ to test missing parents, and every
        // other case goes under p/, made 0700 on the next line.
        const std::string path = home.path(std::string(c.what[0] == 'm' ? "a/b/" : "p/") + "ws");
        ::mkdir(home.path("p").c_str(), 0700);
        c.make(path, home.root());
        // The target's mode is recorded before the check, to prove afterwards that the check did
        // not change it through the link.
        struct stat before {};
        const bool hadTarget = ::stat(home.path("target").c_str(), &before) == 0;
        // The path is passed with a trailing slash; the label "workspace" appears in messages.
        const FolderCheck check = MakePrivateFolder(path + "/", "workspace");
        EXPECT_EQ(ProblemOf(check), c.expected) << c.what << ": " << check.error().message;
        // repaired counts only on success; the 0777 case comes back 0700 with repaired set.
        EXPECT_EQ(check.ok() && check->repaired, c.repaired) << c.what;
        if (check.ok()) {
            struct stat st {};
            ASSERT_EQ(::lstat(path.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            // Every success leaves a real folder, not a link, with mode exactly 0700.
            EXPECT_EQ(st.st_mode & 07777, 0700u) << c.what;
        } else {
            EXPECT_NE(check.error().message.find("The workspace " + path), std::string::npos)
                << check.error().message;
        }
        if (hadTarget) {
            struct stat after {};
            ::stat(home.path("target").c_str(), &after);
            EXPECT_EQ(after.st_mode, before.st_mode) << c.what << ": the link was followed";
        }
        // A sticky folder open to all is refused and left at 01777, not closed.
        if (c.expected == FolderProblem::OpenToOthers) {
            struct stat st {};
            ::stat(path.c_str(), &st);
            EXPECT_EQ(st.st_mode & 07777, 01777u);
        }
    }
}

// Every folder above the workspace: root's or the user's, and not open to
// others' writing unless sticky. Needs root to hand folders to other uids.
TEST(PrivateFolder, FoldersAboveMustBeRootsOrTheUsers) {
    if (!RunningAsRoot("folders above owned by another uid"))
        return;
    struct Case {
        const char* what;
        mode_t mode; // of the folder p above the workspace
        uid_t owner; // of p
        FolderProblem expected;
    } cases[] = {
        {"root's 0755", 0755, 0, FolderProblem::None},
        {"root's 1777 (sticky)", 01777, 0, FolderProblem::None},
        {"root's 0777", 0777, 0, FolderProblem::OpenAbove},
        {"root's 0775", 0775, 0, FolderProblem::OpenAbove},
        {"root's 0757", 0757, 0, FolderProblem::OpenAbove},
        {"uid 65534's 0755", 0755, 65534, FolderProblem::OpenAbove},
        {"uid 65534's 1777", 01777, 65534, FolderProblem::OpenAbove},
    };
    for (const Case& c : cases) {
        TestHome home;
        const std::string p = home.path("p");
        ::mkdir(p.c_str(), 0700);
        ASSERT_EQ(::chmod(p.c_str(), c.mode), 0);
        // The group is set to root's, group 0.
        ASSERT_EQ(::chown(p.c_str(), c.owner, 0), 0);
        // The deeper folder is ours: only the one above it is at fault.
        const std::string ws = p + "/mine/ws";
        ::mkdir((p + "/mine").c_str(), 0700);
        const FolderCheck check = MakePrivateFolder(ws, "workspace");
        EXPECT_EQ(ProblemOf(check), c.expected) << c.what << ": " << check.error().message;
        if (c.expected == FolderProblem::OpenAbove) {
            EXPECT_NE(check.error().message.find("the folder " + p + " above it"),
                      std::string::npos)
                << check.error().message;
        }
    }

    // A link of the user's whose target lies in a folder open to all.
    TestHome home;
    // The link's target lies in a 0777 non-sticky folder; the check blames that folder, while the
    // message names the path as it was given.
    const std::string open = home.path("open");
    ::mkdir(open.c_str(), 0700);
    ::chmod(open.c_str(), 0777);
    ::mkdir((open + "/target").c_str(), 0700);
    ASSERT_EQ(::symlink((open + "/target").c_str(), home.path("link").c_str()), 0);
    const FolderCheck linked = MakePrivateFolder(home.path("link/ws"), "settings folder");
    const std::string& message = linked.error().message;
    EXPECT_EQ(ProblemOf(linked), FolderProblem::OpenAbove) << message;
    EXPECT_NE(message.find("The settings folder " + home.path("link/ws")), std::string::npos)
        << message;
    EXPECT_NE(message.find("the folder " + open + " above it"), std::string::npos) << message;
}

// Run as a second, unprivileged uid: its own folder above is fine, another
// user's (not root) is not.
TEST(PrivateFolder, ASecondUidOwnsItsPathOrIsRefused) {
    if (!RunningAsRoot("a second uid"))
        return;
    TestHome home;
    // The home root is opened to 0755 so uid 65534 can pass through it.
    ASSERT_EQ(::chmod(home.root().c_str(), 0755), 0);
    struct Case {
        const char* folder;
        uid_t owner;
        FolderProblem expected;
    } cases[] = {
        {"own", 65534, FolderProblem::None},
        {"other", 4321, FolderProblem::OpenAbove},
    };
    for (const Case& c : cases) {
        const std::string p = home.path(c.folder);
        ::mkdir(p.c_str(), 0755);
        ASSERT_EQ(::chown(p.c_str(), c.owner, c.owner), 0);
        const std::string ws = p + "/ws";
        // The workspace itself is the second uid's either way.
        ::mkdir(ws.c_str(), 0700);
        ASSERT_EQ(::chown(ws.c_str(), 65534, 65534), 0);
        // Only the child drops privileges, so the parent stays root for the next case.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The group is changed before the uid, since an unprivileged process cannot change its
            // group afterwards; exit 100 reports that dropping failed.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(100);
            ::_exit(static_cast<int>(ProblemOf(MakePrivateFolder(ws, "workspace"))));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // The folder owned by 65534 itself passes, while the one owned by 4321 gives OpenAbove.
        EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(c.expected)) << c.folder;
    }
}
