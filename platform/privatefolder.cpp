#include "privatefolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

FailureOf<FolderFault> Refused(FolderProblem problem, const std::string& text) {
    return FailWith(FolderFault{problem, text});
}

std::string Octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Why another user could replace what lies below the folder p, or empty:
// the rule OpenSSH applies to the folders above a key file.
std::string Unsafe(const std::string& p) {
    struct stat st {};
    if (::stat(p.c_str(), &st) != 0)
        return "cannot be examined: " + std::string(std::strerror(errno));
    if (st.st_uid != 0 && st.st_uid != ::geteuid())
        return "belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    if ((st.st_mode & 022) != 0 && (st.st_mode & S_ISVTX) == 0)
        return "others may write in (mode " + Octal(st.st_mode) + ", not sticky)";
    return std::string();
}

// The first folder above path, as written and as the links resolve, that
// is not safe, with the reason; empty when every one is.
std::string FolderAboveProblem(const std::string& path) {
    std::string written = path;
    if (written.front() != '/') {
        char* cwd = ::getcwd(nullptr, 0);
        written = std::string(cwd ? cwd : "") + "/" + written;
        std::free(cwd);
    }
    char* real = ::realpath(path.c_str(), nullptr);
    const std::string resolved = real ? real : written;
    std::free(real);
    for (const std::string& chain : {written, resolved}) {
        for (std::size_t i = 0; i < chain.size(); i = chain.find('/', i + 1)) {
            const std::string above = i == 0 ? std::string("/") : chain.substr(0, i);
            if (std::string why = Unsafe(above); !why.empty())
                return "the folder " + above + " above it " + why;
            if (chain.find('/', i + 1) == std::string::npos)
                break;
        }
    }
    return std::string();
}

} // namespace

FolderCheck MakePrivateFolder(const std::string& given, const std::string& what) {
    std::string path = given;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    const std::string named = "The " + what + " " + path;
    if (path.empty())
        return Refused(FolderProblem::CannotCreate, named + " has no name.");

    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno != ENOENT && errno != ENOTDIR)
            return Refused(FolderProblem::CannotCreate,
                           named + " cannot be examined: " + std::strerror(errno));
        // The parents are made private too when we make them: nobody else
        // has any business in them.
        for (std::size_t i = 1; i < path.size(); ++i)
            if (path[i] == '/')
                ::mkdir(path.substr(0, i).c_str(), 0700);
        if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
            return Refused(FolderProblem::CannotCreate,
                           named + " cannot be created: " + std::strerror(errno));
    }

    // Everything below works on the opened folder, so that nothing can be
    // swapped in between the test and the repair.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        const int err = errno;
        if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode))
            return Refused(FolderProblem::Symlink,
                           named + " is a symbolic link. Movarin only works in a private folder "
                                   "of its own; remove the link or choose another folder.");
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            return Refused(FolderProblem::NotFolder,
                           named + " is a file, not a folder. Move the file away or choose "
                                   "another folder.");
        return Refused(FolderProblem::CannotCreate,
                       named + " cannot be opened: " + std::strerror(err));
    }
    FolderCheck check = PrivateFolder{};
    if (::fstat(fd, &st) != 0) {
        check = Refused(FolderProblem::CannotCreate,
                        named + " cannot be examined: " + std::strerror(errno));
    } else if (st.st_uid != ::geteuid()) {
        check = Refused(FolderProblem::NotOwned,
                        named + " belongs to another user (uid " + std::to_string(st.st_uid) +
                            "). Movarin only runs programs from a folder of your own.");
    } else if (const std::string above = FolderAboveProblem(path); !above.empty()) {
        check = Refused(FolderProblem::OpenAbove,
                        named + " cannot be private: " + above +
                            ". Movarin only runs programs from a folder whose whole path is "
                            "yours alone; choose another folder.");
    } else if ((st.st_mode & S_ISVTX) != 0 && (st.st_mode & 002) != 0) {
        // A sticky folder open to all (/var/tmp) is shared by design, even
        // when it is ours (as root): never close it to the others.
        check = Refused(FolderProblem::OpenToOthers,
                        named + " is a folder shared with every user; choose a folder of your "
                                "own.");
    } else if ((st.st_mode & 077) != 0) {
        if (::fchmod(fd, 0700) == 0)
            check = PrivateFolder{true};
        else
            check = Refused(FolderProblem::OpenToOthers,
                            named + " is open to other users and cannot be made private: " +
                                std::strerror(errno));
    }
    ::close(fd);
    return check;
}
