/*
 * Per-test environment helpers: a temporary home that redirects HOME and the XDG folders and later
 * restores them, and the location of the built tools. They also run a program with its output
 * captured through temporary files, check for root, and mount a tmpfs for disk-full cases.
 */
#include "testenv.h"

#include "common/fileio.h"
#include "platform/processes.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Same order as the values built in the TestHome constructor and as the saved_ and had_ slots, so
// index i names the same variable in each.
const char* kVars[5] = {"HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME",
                        "XDG_RUNTIME_DIR"};
}

TestHome::TestHome() {
    char tmpl[] = "/tmp/movarin-test-XXXXXX";
    // mkdtemp replaces the Xs in tmpl in place with a unique suffix; root_ ends in "/" either way.
    const char* made = ::mkdtemp(tmpl);
    root_ = std::string(made ? made : "/tmp/movarin-test") + "/";
    const std::string values[5] = {root_, root_ + ".config", root_ + ".cache",
                                   root_ + ".local/share", root_ + ".run"};
    for (int i = 0; i < 5; ++i) {
        if (const char* v = std::getenv(kVars[i])) {
            had_[i] = true;
            saved_[i] = v;
        }
        // Each folder is created and restricted to its owner before the variable points at it; the
        // XDG base directory rules expect XDG_RUNTIME_DIR to be mode 0700.
        std::filesystem::create_directories(values[i]);
        ::chmod(values[i].c_str(), 0700);
        ::setenv(kVars[i], values[i].c_str(), 1);
    }
}

TestHome::~TestHome() {
    for (int i = 0; i < 5; ++i) {
        // A variable that was set before gets its old value back; one that was not is removed.
        if (had_[i])
            ::setenv(kVars[i], saved_[i].c_str(), 1);
        else
            ::unsetenv(kVars[i]);
    }
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
}

bool InContinuousIntegration() {
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

std::string ToolsDir() {
    const char* dir = std::getenv("MOVARIN_TOOLS_DIR");
    // A set MOVARIN_TOOLS_DIR gets a trailing slash, so a program name can be appended directly.
    return dir ? std::string(dir) + "/" : ProgramDirectory();
}

int RunCapture(const std::string& program, const std::vector<std::string>& args, std::string* out,
               std::string* err, const std::string& workingDirectory) {
    // Output goes to files in a fresh temporary folder; they are read after the child ends, and
    // then the folder is removed.
    char tmpl[] = "/tmp/movarin-run-XXXXXX";
    const char* made = ::mkdtemp(tmpl);
    const std::string dir = made ? made : "/tmp";
    SpawnOptions opts;
    opts.workingDirectory = workingDirectory;
    opts.stdoutFile = dir + "/out";
    opts.stderrFile = dir + "/err";
    // A program that cannot be started or waited for gives -1.
    const int status = RunAndWait(program, args, opts).valueOr(-1);
    if (out)
        *out = ReadWholeFile(dir + "/out").value_or("");
    if (err)
        *err = ReadWholeFile(dir + "/err").value_or("");
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    return status;
}

bool RunningAsRoot(const std::string& what) {
    if (::geteuid() == 0)
        return true;
    // Outside CI the skip is only printed; the caller must still return on false.
    if (const char* ci = std::getenv("CI"); ci && std::string(ci) == "true")
        ADD_FAILURE() << what << ": needs root, and CI runs every case";
    else
        std::cout << "skipped (needs root): " << what << "\n";
    return false;
}

SmallTmpfs::SmallTmpfs(const std::string& folder, const std::string& size, bool noexec)
    : folder_(folder) {
    std::filesystem::create_directories(folder);
    if (::geteuid() != 0) {
        reason_ = "mounting a small tmpfs needs root; this test runs as another user";
        return;
    }
    std::string err;
    // Size "1M" with noexec gives size=1M,noexec,mode=0755.
    const std::string options = "size=" + size + (noexec ? ",noexec" : "") + ",mode=0755";
    if (RunCapture("mount", {"-t", "tmpfs", "-o", options, "tmpfs", folder}, nullptr, &err) != 0) {
        reason_ = "cannot mount a tmpfs here (" + err + ")";
        return;
    }
    mounted_ = true;
}

SmallTmpfs::~SmallTmpfs() {
    // umount -l detaches the mount even while files on it are still open.
    if (mounted_)
        RunCapture("umount", {"-l", folder_});
}
