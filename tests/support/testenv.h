// A private home for one test: a fresh temporary folder set as HOME,
// XDG_CONFIG_HOME, XDG_CACHE_HOME, XDG_DATA_HOME and XDG_RUNTIME_DIR (so that
// programs started by parallel tests never share a lock), removed afterwards.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    // The folder, with a trailing "/".
    const std::string& root() const { return root_; }
    std::string path(const std::string& name) const { return root_ + name; }

private:
    std::string root_;
    std::string saved_[5];
    bool had_[5] = {};
};

// True when the tests run in continuous integration (CI=true), where the
// machine was set up by scripts/install-deps and nothing may be missing.
bool InContinuousIntegration();

// Skips a test whose tool, program or display is missing, except in CI,
// where the missing piece is a broken set-up and fails the test.
#define SKIP_UNLESS_CI(message)                                                                    \
    do {                                                                                           \
        if (InContinuousIntegration())                                                             \
            FAIL() << "missing in CI: " << message;                                                \
        else                                                                                       \
            GTEST_SKIP() << message;                                                               \
    } while (0)

// The folder holding the built programs (Stagor, cat, mencodersh...).
std::string ToolsDir();

// Runs a program with arguments (no shell) and returns its exit status;
// standard output and error are captured into the given strings.
int RunCapture(const std::string& program, const std::vector<std::string>& args,
               std::string* out = nullptr, std::string* err = nullptr,
               const std::string& workingDirectory = "");

// True when the test runs as root (it can give a folder another owner,
// mount a small file system). Otherwise it says what it skips, and under
// CI=true, where every case must run, it fails the test.
bool RunningAsRoot(const std::string& what);

// A small tmpfs mounted for one test (a full disk on demand), unmounted
// afterwards. Mounting needs root: without it, skipReason() says why, and
// the test skips (or fails when CI=true, where it must run).
class SmallTmpfs {
public:
    SmallTmpfs(const std::string& folder, const std::string& size, bool noexec = false);
    ~SmallTmpfs();
    bool mounted() const { return mounted_; }
    const std::string& skipReason() const { return reason_; }

private:
    std::string folder_;
    std::string reason_;
    bool mounted_ = false;
};

// Skips the test (or fails it under CI=true) when the tmpfs is missing.
#define REQUIRE_TMPFS(fs)                                                                          \
    do {                                                                                           \
        if (!(fs).mounted()) {                                                                     \
            if (std::getenv("CI") && std::string(std::getenv("CI")) == "true")                     \
                FAIL() << (fs).skipReason();                                                       \
            GTEST_SKIP() << (fs).skipReason();                                                     \
        }                                                                                          \
    } while (0)
