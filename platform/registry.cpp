/*
 * Keeps registry-style keys and typed values in an SQLite file, in two tables keyed by root and by
 * case-insensitive path (and, for values, name). The constructors call open, which prepares the
 * folder, opens the database in WAL mode and creates the schema. Any failure goes through fail,
 * which records a StoreFailure in opened_ and closes the handle. After that, every method finds
 * db_ null and either returns nothing or reports writeFailure. Writes that touch several rows wrap
 * ensureKeys and insertValue in one BEGIN IMMEDIATE transaction, which is rolled back when a step
 * fails.
 */
#include "registry.h"

#include "privatefolder.h"
#include "processes.h"
#include "system.h"

#include <cerrno>
#include <cstdlib>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace {

// Gives the text stored in the root column. A value outside the three enumerators falls back to
// "HKCU".
const char* RootName(RegRoot root) {
    switch (root) {
    case RegRoot::HKCU:
        return "HKCU";
    case RegRoot::HKLM:
        return "HKLM";
    case RegRoot::HKCR:
        return "HKCR";
    }
    return "HKCU";
}

// Creates every folder of path (mode 0700 for the ones it makes).
void MakeFolders(const std::string& path) {
    // Calls mkdir for each prefix that ends before a "/" and for the full path, so "/a/b" tries
    // "/a" and then "/a/b". Failures, such as a folder that already exists, are ignored, and the
    // later open reports any real problem.
    for (std::size_t i = 1; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0700);
}

// A prepared statement that finalises itself.
class Statement {
public:
    // A failed prepare leaves stmt_ null. ok() then reports it, and step() returns SQLITE_ERROR,
    // so callers see a failed step.
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int i, const std::string& s) {
        // SQLITE_TRANSIENT makes SQLite copy the text at once. This matters because bind often
        // receives a temporary string, such as one built from RootName.
        sqlite3_bind_text(stmt_, i, s.c_str(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& bind(int i, std::int64_t v) {
        sqlite3_bind_int64(stmt_, i, v);
        return *this;
    }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace

std::string Registry::DefaultPath() {
    return ConfigHome() + "/movarin/registry.db";
}

// The default store has its folder made private through MakePrivateFolder. An explicit path only
// has its folders created.
Registry::Registry() {
    open(DefaultPath(), true);
}

Registry::Registry(const std::string& dbPath) {
    open(dbPath, false);
}

Registry::~Registry() {
    if (db_)
        sqlite3_close(db_);
}

// Leaves db_ null and the failure in opened_, which every other method tests before it touches the
// database. A later call replaces an earlier failure.
void Registry::fail(StoreProblem problem, const std::string& message) {
    opened_ = FailWith(StoreFailure{problem, message});
    if (db_)
        sqlite3_close(db_);
    db_ = nullptr;
}

void Registry::open(const std::string& dbPath, bool privateFolder) {
    path_ = dbPath;
    const std::size_t slash = dbPath.rfind('/');
    // slash > 0 skips the folder step for a bare file name and for a file directly under "/".
    if (slash != std::string::npos && slash > 0) {
        // The user's own store lives in a folder nobody else may enter.
        if (privateFolder) {
            const FolderCheck folder =
                MakePrivateFolder(dbPath.substr(0, slash), "settings folder");
            if (!folder.ok()) {
                fail(StoreProblem::Folder, folder.error().message);
                return;
            }
        } else {
            MakeFolders(dbPath.substr(0, slash));
        }
    }
    const std::string named = "The settings store " + dbPath;
    // SQLITE_OPEN_NOFOLLOW refuses a database path that is a symbolic link. db_ may be set even
    // when the open fails, so the message reads sqlite3_errmsg from it and fail closes it.
    if (sqlite3_open_v2(dbPath.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                        nullptr) != SQLITE_OK) {
        fail(StoreProblem::Other,
             named + " cannot be opened: " + (db_ ? sqlite3_errmsg(db_) : "out of memory"));
        return;
    }
    // For up to 5 s, a statement waits for another connection's lock before it returns
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    // Without these the store still works, only slower; a store that cannot
    // take them fails on the schema below.
    static_cast<void>(exec("PRAGMA journal_mode=WAL"));
    static_cast<void>(exec("PRAGMA synchronous=NORMAL"));
    // No checkpoint when the last connection closes: it cost every command
    // three syncs on the way out and two more when the next one restarted
    // the emptied log. The log stays consistent on its own; the automatic
    // checkpoint moves it into the main file every thousand pages.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Paths and value names compare with NOCASE, so "Software\A" and "software\a" are one key.
    // NOCASE folds ASCII letters only.
    Status schema = exec("CREATE TABLE IF NOT EXISTS reg_key("
                         " root TEXT NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
                         " PRIMARY KEY(root, path))");
    if (schema)
        schema = exec("CREATE TABLE IF NOT EXISTS reg_value("
                      " root TEXT NOT NULL, path TEXT NOT NULL COLLATE NOCASE,"
                      " name TEXT NOT NULL COLLATE NOCASE,"
                      " type INTEGER NOT NULL,"
                      " data,"
                      " PRIMARY KEY(root, path, name))");
    if (!schema) {
        // Masks an extended result code down to its primary code, for example SQLITE_BUSY_SNAPSHOT
        // to SQLITE_BUSY.
        const int code = sqlite3_errcode(db_) & 0xff;
        // The checks run in this order: damaged, locked, full or read-only through
        // failIfFullOrReadOnly, then other. The first one that matches sets the failure.
        if (code == SQLITE_NOTADB || code == SQLITE_CORRUPT)
            fail(StoreProblem::Damaged,
                 named + " is damaged (" + schema.error() +
                     "). Move it away and start again: a fresh store is then made with the "
                     "default settings.");
        else if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            fail(StoreProblem::Locked, named + " is locked by another program.");
        else if (!failIfFullOrReadOnly(code))
            fail(StoreProblem::Other, named + " cannot be used: " + schema.error());
    }
}

// Checks the folder rather than the file: "/x.db" gives "/" and "x.db" gives ".". Read-only is
// tested before full. Returns true only when it called fail, so callers then skip their own
// failure.
bool Registry::failIfFullOrReadOnly(int code) {
    const std::size_t slash = path_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : path_.substr(0, slash);
    struct statvfs vfs {};
    // A failed statvfs counts as a writable disk.
    const bool readOnlyDisk = ::statvfs(folder.c_str(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    if (code == SQLITE_READONLY || readOnlyDisk || (db_ && sqlite3_db_readonly(db_, "main") == 1)) {
        fail(StoreProblem::ReadOnly,
             "The settings store " + path_ + " is read-only" +
                 (readOnlyDisk ? " (its disk is mounted read-only)" : "") +
                 ": Movarin cannot keep its settings or follow its jobs. Make it writable "
                 "or set XDG_CONFIG_HOME to a writable folder.");
        return true;
    }
    // This also runs for SQLITE_OK from checkWritable, so too little free space fails the store
    // before any write does.
    const long long free = FreeSpaceMiB(folder);
    if (code == SQLITE_FULL || free < kMinStoreFreeMb) {
        fail(StoreProblem::Full, "No space left for the settings store in " + folder + " (" +
                                     std::to_string(free) + " MB free). Make room on that disk.");
        return true;
    }
    return false;
}

// Tries to take the write lock for up to timeoutMs, then restores the 5 s default. A store that
// has already failed gets its earlier failure back unchanged.
StoreStatus Registry::checkWritable(int timeoutMs) {
    if (!db_ || failIfFullOrReadOnly(SQLITE_OK))
        return opened_;
    sqlite3_busy_timeout(db_, timeoutMs);
    // BEGIN IMMEDIATE takes the write lock without writing anything, which shows whether another
    // connection holds it.
    const Status free = exec("BEGIN IMMEDIATE");
    // The code is read before ROLLBACK can replace it.
    const int code = sqlite3_errcode(db_) & 0xff;
    if (free) // nothing was written: a failed rollback loses nothing
        static_cast<void>(exec("ROLLBACK"));
    sqlite3_busy_timeout(db_, 5000);
    if (free)
        return {};
    // Any result other than busy or locked is classed as full, read-only, damaged or other.
    if (code != SQLITE_BUSY && code != SQLITE_LOCKED) {
        if (!failIfFullOrReadOnly(code))
            fail(code == SQLITE_CORRUPT || code == SQLITE_NOTADB ? StoreProblem::Damaged
                                                                 : StoreProblem::Other,
                 "The settings store " + path_ + " cannot be written: " + free.error());
        return opened_;
    }
    std::string holders;
    // Names this user's programs that hold the file open, for example "editor (pid 412), tool (pid
    // 97)".
    for (const ProcessInfo& p : ProcessesHoldingFile(path_))
        holders += (holders.empty() ? "" : ", ") + p.name + " (pid " + std::to_string(p.pid) + ")";
    fail(StoreProblem::Locked, "The settings store " + path_ + " is locked by another program" +
                                   (holders.empty() ? std::string() : ": " + holders) +
                                   ". Close it and start again.");
    return opened_;
}

// sqlite3_exec fills msg only on failure. It is copied and then freed.
Status Registry::exec(const char* sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &msg) != SQLITE_OK) {
        const std::string why = msg ? msg : "registry statement failed";
        sqlite3_free(msg);
        return Fail(why);
    }
    return {};
}

// With no handle, the reason already stored in opened_ is reused. Otherwise the last SQLite error
// message is added.
Failure Registry::writeFailure() const {
    if (!db_)
        return Fail(opened_.error().reason);
    return Fail("The settings store " + path_ + " cannot be written: " + sqlite3_errmsg(db_));
}

bool Registry::keyExists(RegRoot root, const std::string& path) {
    if (!db_)
        return false;
    Statement st(db_, "SELECT 1 FROM reg_key WHERE root=?1 AND path=?2");
    st.bind(1, RootName(root)).bind(2, path);
    return st.step() == SQLITE_ROW;
}

// For example, "A\B\C" inserts (root,"A"), (root,"A\B") and (root,"A\B\C") through "VALUES
// (?1,?2),(?1,?3),(?1,?4)". An empty path gives a single row with "". INSERT OR IGNORE leaves keys
// that already exist alone. It uses db_ unchecked and runs inside the caller's transaction, if
// there is one.
bool Registry::ensureKeys(RegRoot root, const std::string& path) {
    // One statement inserts the key and every key above it.
    std::string values;
    std::vector<std::string> paths;
    for (std::size_t i = 0; i <= path.size(); ++i)
        if (i == path.size() || path[i] == '\\')
            paths.push_back(path.substr(0, i));
    std::string sql = "INSERT OR IGNORE INTO reg_key(root, path) VALUES ";
    for (std::size_t i = 0; i < paths.size(); ++i)
        sql += (i ? ",(?1,?" : "(?1,?") + std::to_string(i + 2) + ")";
    Statement st(db_, sql.c_str());
    st.bind(1, RootName(root));
    for (std::size_t i = 0; i < paths.size(); ++i)
        st.bind(static_cast<int>(i + 2), paths[i]);
    return st.step() == SQLITE_DONE;
}

Status Registry::createKey(RegRoot root, const std::string& path) {
    if (db_ && ensureKeys(root, path))
        return {};
    return writeFailure();
}

// Values and keys go in one transaction: both deletions commit, or the rollback keeps both.
Status Registry::deleteKey(RegRoot root, const std::string& path) {
    if (!db_)
        return writeFailure();
    // Subkeys are the paths below path + "\"; LIKE is avoided so that "%" and
    // "_" in key names mean nothing.
    const std::string prefix = path + "\\";
    // Compares the leading characters of each path with the prefix, using lower() on both sides to
    // match the NOCASE columns. Deleting "A" removes "A", "a\B" and "A\b\c" but not "AB".
    Statement values(db_, "DELETE FROM reg_value WHERE root=?1 AND (path=?2 OR "
                          "(lower(substr(path,1,length(?3)))=lower(?3)))");
    values.bind(1, RootName(root)).bind(2, path).bind(3, prefix);
    Statement keys(db_, "DELETE FROM reg_key WHERE root=?1 AND (path=?2 OR "
                        "(lower(substr(path,1,length(?3)))=lower(?3)))");
    keys.bind(1, RootName(root)).bind(2, path).bind(3, prefix);
    // A failed BEGIN opens no transaction, so there is nothing to roll back.
    if (Status begun = exec("BEGIN IMMEDIATE"); !begun)
        return writeFailure();
    if (values.step() == SQLITE_DONE && keys.step() == SQLITE_DONE && exec("COMMIT"))
        return {};
    const Failure failure = writeFailure();
    // A failed rollback leaves the transaction to SQLite, which undoes it.
    static_cast<void>(exec("ROLLBACK"));
    return failure;
}

bool Registry::valueExists(RegRoot root, const std::string& path, const std::string& name) {
    return valueType(root, path, name).has_value();
}

// The type as stored. Nothing is returned when the value or the handle is missing.
std::optional<int> Registry::valueType(RegRoot root, const std::string& path,
                                       const std::string& name) {
    if (!db_)
        return std::nullopt;
    Statement st(db_, "SELECT type FROM reg_value WHERE root=?1 AND path=?2 AND name=?3");
    st.bind(1, RootName(root)).bind(2, path).bind(3, name);
    if (st.step() != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int(st.get(), 0);
}

Status Registry::setValue(RegRoot root, const std::string& path, const std::string& name, int type,
                          const std::string* text, std::int64_t number) {
    if (!db_)
        return writeFailure();
    // The key rows and the value go in one transaction: one commit per set.
    if (Status begun = exec("BEGIN IMMEDIATE"); !begun)
        return writeFailure();
    // ensureKeys runs first, so every value has its key rows. A failed step skips COMMIT and
    // reaches the ROLLBACK.
    if (ensureKeys(root, path) && insertValue(root, path, name, type, text, number) &&
        exec("COMMIT"))
        return {};
    const Failure failure = writeFailure();
    // A failed rollback leaves the transaction to SQLite, which undoes it.
    static_cast<void>(exec("ROLLBACK"));
    return failure;
}

// INSERT OR REPLACE overwrites a value with the same root, path and name, its type included. The
// data column has no declared type, so text is kept as TEXT and a number as INTEGER.
bool Registry::insertValue(RegRoot root, const std::string& path, const std::string& name, int type,
                           const std::string* text, std::int64_t number) {
    Statement st(db_, "INSERT OR REPLACE INTO reg_value(root, path, name, type, data) "
                      "VALUES(?1, ?2, ?3, ?4, ?5)");
    st.bind(1, RootName(root)).bind(2, path).bind(3, name).bind(4, std::int64_t{type});
    if (text)
        st.bind(5, *text);
    else
        st.bind(5, number);
    return st.step() == SQLITE_DONE;
}

Status Registry::setDwords(RegRoot root, const std::string& path,
                           const std::vector<std::pair<std::string, std::int32_t>>& values) {
    if (!db_)
        return writeFailure();
    // One commit for all: the engine values are written together several
    // times a second, and each commit adds its pages to the log.
    if (Status begun = exec("BEGIN IMMEDIATE"); !begun)
        return writeFailure();
    // Once done is false, && skips the remaining inserts.
    bool done = ensureKeys(root, path);
    for (const auto& [name, value] : values)
        done = done && insertValue(root, path, name, REG_DWORD, nullptr, value);
    if (done && exec("COMMIT"))
        return {};
    const Failure failure = writeFailure();
    // As in setValue.
    static_cast<void>(exec("ROLLBACK"));
    return failure;
}

Status Registry::setString(RegRoot root, const std::string& path, const std::string& name,
                           const std::string& value) {
    return setValue(root, path, name, REG_SZ, &value, 0);
}

Status Registry::setDword(RegRoot root, const std::string& path, const std::string& name,
                          std::int32_t value) {
    return setValue(root, path, name, REG_DWORD, nullptr, value);
}

std::optional<std::string> Registry::getString(RegRoot root, const std::string& path,
                                               const std::string& name) {
    if (!db_)
        return std::nullopt;
    Statement st(db_, "SELECT data FROM reg_value WHERE root=?1 AND path=?2 AND name=?3");
    st.bind(1, RootName(root)).bind(2, path).bind(3, name);
    if (st.step() != SQLITE_ROW)
        return std::nullopt;
    // sqlite3_column_text returns integer data as decimal text, so a DWORD reads as, say, "42". A
    // NULL datum gives "".
    const unsigned char* text = sqlite3_column_text(st.get(), 0);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::optional<std::int32_t> Registry::getDword(RegRoot root, const std::string& path,
                                               const std::string& name) {
    // Reads through getString, so a REG_SZ "7" also gives 7. An empty string, "12x" or a number
    // beyond the range of long long gives nothing.
    const auto text = getString(root, path, name);
    if (!text || text->empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long long v = std::strtoll(text->c_str(), &end, 10);
    if (*end != '\0' || errno != 0)
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// True when a row was removed and false when none matched. It runs as a single statement, with no
// explicit transaction.
Result<bool> Registry::deleteValue(RegRoot root, const std::string& path, const std::string& name) {
    if (!db_)
        return writeFailure();
    Statement st(db_, "DELETE FROM reg_value WHERE root=?1 AND path=?2 AND name=?3");
    st.bind(1, RootName(root)).bind(2, path).bind(3, name);
    if (st.step() != SQLITE_DONE)
        return writeFailure();
    // sqlite3_changes counts the rows changed by the most recent statement on this connection.
    return sqlite3_changes(db_) > 0;
}

std::vector<std::string> Registry::valueNames(RegRoot root, const std::string& path) {
    std::vector<std::string> names;
    if (!db_)
        return names;
    Statement st(db_, "SELECT name FROM reg_value WHERE root=?1 AND path=?2 ORDER BY name");
    st.bind(1, RootName(root)).bind(2, path);
    // Names come sorted by the column's NOCASE collation.
    while (st.step() == SQLITE_ROW)
        names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return names;
}

bool Registry::hasSubKeys(RegRoot root, const std::string& path) {
    if (!db_)
        return false;
    // An empty path makes the prefix "", which every key matches, so the root has subkeys when any
    // key other than "" exists. A non-empty path such as "A" matches "A\B" but not "AB".
    const std::string prefix = path.empty() ? std::string() : path + "\\";
    Statement st(db_, "SELECT 1 FROM reg_key WHERE root=?1 AND path<>?2 AND "
                      "lower(substr(path,1,length(?3)))=lower(?3) LIMIT 1");
    st.bind(1, RootName(root)).bind(2, path).bind(3, prefix);
    return st.step() == SQLITE_ROW;
}

// Any other name yields the unnamed channel: an empty name, engineKey and folder, with stageKey
// set to the settings key.
JobChannel JobChannelNamed(const std::string& name) {
    JobChannel channel;
    channel.engineKey = "";
    channel.stageKey = kSettingsKey;
    // Only a short number names a job: nothing else reaches a key or a path.
    if (name.empty() || name.size() > 3 ||
        name.find_first_not_of("0123456789") != std::string::npos)
        return channel;
    // For example, "12" gives kSettingsKey + "\Jobs\12" as both engineKey and stageKey, and
    // "jobs/12/" as the folder, the form that IsWorkspaceProcess accepts.
    channel.name = name;
    channel.engineKey = std::string(kSettingsKey) + "\\Jobs\\" + name;
    channel.stageKey = channel.engineKey;
    channel.folder = "jobs/" + name + "/";
    return channel;
}

JobChannel CurrentJobChannel() {
    // An unset variable counts as "", which gives the unnamed channel.
    const char* name = std::getenv(kJobEnvironment);
    return JobChannelNamed(name ? name : "");
}
