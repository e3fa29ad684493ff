// Stagor: the stage launcher. Three forms:
//   Stagor -e <weight> <folder> [<job>]  runs "mencodersh /C temp.bat" in the
//                                 workspace and waits; with <job>, in that
//                                 job's folder, its programs told the job
//                                 through MOVARIN_JOB; the interpreter's
//                                 failures and its exit status ("status N",
//                                 last line) go to jobstatus.txt of that folder
//   Stagor VDub <path> [<kept>]   deletes a file (quietly); with <kept>, only
//                                 when that file exists, is not empty and is
//                                 not older (the file that replaces it)
//   Stagor <state> <step> <caption>  writes the stage values Etat, NumEtape,
//                                 EtapeEnCours; at step 5 with the output's
//                                 absolute path it also removes the workspace's
//                                 temporary files
// The workspace is the settings value TempRep; a job running beside others
// works in its own folder there and reports on its own key.

#include "common/fileio.h"
#include "platform/processes.h"
#include "platform/registry.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// TempRep with its trailing "/", made the current folder; nothing when it is
// missing or names no folder (said on standard error unless quiet).
std::optional<std::string> Workspace(Registry& registry, bool quiet) {
    std::optional<std::string> dir = registry.getString(RegRoot::HKCU, kSettingsKey, "TempRep");
    if (!dir || dir->empty()) {
        if (!quiet)
            std::fputs("Stagor: the workspace (settings value TempRep) is not set\n", stderr);
        return std::nullopt;
    }
    if (dir->back() != '/')
        *dir += '/';
    if (!DirectoryExists(*dir) || ::chdir(dir->c_str()) != 0) {
        if (!quiet)
            std::fprintf(stderr, "Stagor: the workspace %s cannot be entered\n", dir->c_str());
        return std::nullopt;
    }
    return dir;
}

// The job's own folder: the workspace, or its job folder there.
std::optional<std::string> JobFolder(Registry& registry, const JobChannel& channel, bool quiet) {
    std::optional<std::string> dir = Workspace(registry, quiet);
    if (!dir || channel.folder.empty())
        return dir;
    const std::string folder = *dir + channel.folder;
    if (!DirectoryExists(folder) || ::chdir(folder.c_str()) != 0) {
        if (!quiet)
            std::fprintf(stderr, "Stagor: the job folder %s cannot be entered\n", folder.c_str());
        return std::nullopt;
    }
    return folder;
}

int RunScript(Registry& registry, int argc, char** argv) {
    const JobChannel channel = JobChannelNamed(argc > 4 ? argv[4] : "");
    if (argc > 4 && channel.name.empty()) {
        std::fprintf(stderr, "Stagor: %s names no job\n", argv[4]);
        return 2;
    }
    const std::optional<std::string> dir = Workspace(registry, false);
    if (!dir)
        return 1;
    const std::optional<std::string> folder = JobFolder(registry, channel, false);
    if (!folder)
        return 1;
    if (!channel.name.empty())
        ::setenv(kJobEnvironment, channel.name.c_str(), 1);
    // A missing interpreter or script just ends the call; the progress
    // window then waits at 0 % until the user stops the run.
    SpawnOptions options;
    options.workingDirectory = *folder;
    options.stderrFile = *folder + kJobStatusFile;
    // "status -1" is all the window needs to know of an interpreter that
    // cannot start.
    const int status = RunAndWait(*dir + "mencodersh", {"/C", "temp.bat"}, options).valueOr(-1);
    // The last line says the job ran to its end, and how: without it the
    // launcher itself was stopped.
    const std::string line = "status " + std::to_string(status) + "\n";
    const int fd = ::open((*folder + kJobStatusFile).c_str(),
                          O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
        WriteFully(fd, line.data(), line.size());
        ::close(fd);
    }
    return status == 0 ? 0 : 1;
}

// The file that replaces a deleted one: there, not empty, written since.
bool Replaces(const char* kept, const char* deleted) {
    struct stat k {
    }, d{};
    if (::stat(kept, &k) != 0 || !S_ISREG(k.st_mode) || k.st_size == 0)
        return false;
    return ::stat(deleted, &d) != 0 || k.st_mtim.tv_sec > d.st_mtim.tv_sec ||
           (k.st_mtim.tv_sec == d.st_mtim.tv_sec && k.st_mtim.tv_nsec >= d.st_mtim.tv_nsec);
}

int DeleteFile(Registry& registry, int argc, char** argv) {
    // A relative name resolves against the job's folder; without one,
    // against the current folder.
    JobFolder(registry, CurrentJobChannel(), true);
    if (argc > 3 && !Replaces(argv[3], argv[2]))
        return 0;
    if (argc > 2)
        ::unlink(argv[2]);
    return 0;
}

int StageCall(Registry& registry, int argc, char** argv) {
    // One value set per write, in this order: the reader may poll between
    // any two of them.
    // A value the store refuses only shows the stage late: the window also
    // sees the job end when the launcher exits.
    const JobChannel channel = CurrentJobChannel();
    const auto stage = [&](const char* name, const char* value) {
        static_cast<void>(registry.setString(RegRoot::HKCU, channel.stageKey, name, value));
    };
    stage("Etat", argv[1]);
    if (argc > 2)
        stage("NumEtape", argv[2]);
    if (argc > 3)
        stage("EtapeEnCours", argv[3]);

    // The end of a task, with the output's absolute path as caption.
    if (argc > 3 && std::string(argv[2]) == "5" && argv[3][0] == '/') {
        const std::optional<std::string> dir = JobFolder(registry, channel, true);
        if (!dir)
            return 0;
        std::vector<std::string> names = {"temppos.txt", "divx2pass.log"};
        for (int k = 1; k <= 9; ++k)
            names.push_back("Script_vts_" + std::to_string(k) + ".vcf");
        for (const std::string& name : names)
            ::unlink(ResolveCase(*dir + name).c_str());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs("Usage: Stagor -e | Stagor VDub FILE | Stagor STATE STEP CAPTION\n", stderr);
        return 2;
    }
    Registry registry;
    const std::string command = argv[1];
    if (command == "-e")
        return RunScript(registry, argc, argv);
    if (command == "VDub")
        return DeleteFile(registry, argc, argv);
    return StageCall(registry, argc, argv);
}
