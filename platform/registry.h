// The per-user registry: keys and REG_SZ / REG_DWORD values in one SQLite
// file, ${XDG_CONFIG_HOME:-$HOME/.config}/movarin/registry.db. Each set or
// delete is one statement, so concurrent processes never see half a value.
#pragma once

#include "common/result.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct sqlite3;

enum class RegRoot { HKCU, HKLM, HKCR };

// Why the store cannot be used.
enum class StoreProblem { None, Folder, Damaged, Locked, Full, ReadOnly, Other };

// Why the store cannot be used, in words and by kind (movarin-cli's exit
// status tells a full or read-only store from the others).
struct StoreFailure {
    StoreProblem problem = StoreProblem::None;
    std::string reason;
};
using StoreStatus = Result<void, StoreFailure>;

// Below this much free space a store would fail on its next writes.
constexpr long long kMinStoreFreeMb = 1;

constexpr int REG_SZ = 1;
constexpr int REG_DWORD = 4;

class Registry {
public:
    // Opens the store at its default place (creating folder and schema).
    Registry();
    // Opens the store at an explicit file (tests, tools).
    explicit Registry(const std::string& dbPath);
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    static std::string DefaultPath();

    bool isOpen() const { return db_ != nullptr; }
    // How the store stands: fails with the reason it could not be opened, or
    // with what the failed checkWritable found (which closes it).
    [[nodiscard]] const StoreStatus& opened() const { return opened_; }

    // Start-up check: succeeds when a write could start within timeoutMs.
    // Otherwise the store is held by another program (named), its disk is
    // full (under kMinStoreFreeMb), it is read-only, or it cannot be used;
    // the failure says which, and the store is closed.
    [[nodiscard]] StoreStatus checkWritable(int timeoutMs = 1000);

    bool keyExists(RegRoot root, const std::string& path);
    [[nodiscard]] Status createKey(RegRoot root, const std::string& path);
    // Removes the key with its subkeys and all their values.
    [[nodiscard]] Status deleteKey(RegRoot root, const std::string& path);

    bool valueExists(RegRoot root, const std::string& path, const std::string& name);
    // Writing a value creates its key (and the keys above it).
    [[nodiscard]] Status setString(RegRoot root, const std::string& path, const std::string& name,
                                   const std::string& value);
    [[nodiscard]] Status setDword(RegRoot root, const std::string& path, const std::string& name,
                                  std::int32_t value);
    // Several DWORD values of one key, written together (a reader sees all
    // of them or none).
    [[nodiscard]] Status setDwords(RegRoot root, const std::string& path,
                                   const std::vector<std::pair<std::string, std::int32_t>>& values);
    // A DWORD read as a string gives its decimal text.
    std::optional<std::string> getString(RegRoot root, const std::string& path,
                                         const std::string& name);
    // A string read as a DWORD is parsed when it is a decimal number.
    std::optional<std::int32_t> getDword(RegRoot root, const std::string& path,
                                         const std::string& name);
    std::optional<int> valueType(RegRoot root, const std::string& path, const std::string& name);
    // True when the value was there and is gone, false when there was none.
    [[nodiscard]] Result<bool> deleteValue(RegRoot root, const std::string& path,
                                           const std::string& name);
    std::vector<std::string> valueNames(RegRoot root, const std::string& path);
    bool hasSubKeys(RegRoot root, const std::string& path);

private:
    void open(const std::string& dbPath, bool privateFolder);
    void fail(StoreProblem problem, const std::string& message);
    // Fails with a message naming a read-only or full store (code is the
    // failed statement's SQLite code, or SQLITE_OK); false when it is neither.
    bool failIfFullOrReadOnly(int code);
    Status exec(const char* sql);
    // The failure of the statement that just failed, or of a closed store.
    Failure writeFailure() const;
    bool ensureKeys(RegRoot root, const std::string& path);
    Status setValue(RegRoot root, const std::string& path, const std::string& name, int type,
                    const std::string* text, std::int64_t number);
    // The INSERT of one value, inside a transaction that holds its key.
    bool insertValue(RegRoot root, const std::string& path, const std::string& name, int type,
                     const std::string* text, std::int64_t number);

    sqlite3* db_ = nullptr;
    std::string path_;
    StoreStatus opened_;
};

// The settings key of Movarin under HKEY_CURRENT_USER.
inline constexpr const char* kSettingsKey = "Software\\Zazadodi\\Movarin";

// Where one job's progress values live. A job that runs alone uses the
// historic places (engine values at the root, stage values in the settings
// key) and the workspace itself; jobs running side by side each have a key
// "Jobs\<name>" under the settings key and a folder "jobs/<name>/" in the
// workspace, so that nothing of one job's is shared with another's.
struct JobChannel {
    std::string name;      // "" for the job that runs alone
    std::string engineKey; // MencoderPos, MencoderSize, MencoderTrem, MencoderSpeed
    std::string stageKey;  // Etat, NumEtape, EtapeEnCours
    std::string folder;    // relative to the workspace, with a trailing "/"; "" alone
};

// The channel of the named job; "" (or a name that is not 1 to 3 digits)
// gives the lone job's.
JobChannel JobChannelNamed(const std::string& name);
// The environment value the launcher sets for a job's programs.
inline constexpr const char* kJobEnvironment = "MOVARIN_JOB";
// The channel of the job this process works for (from kJobEnvironment).
JobChannel CurrentJobChannel();
