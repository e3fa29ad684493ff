/*
 * Builds a private workspace for the console tests. A folder whose name has a space is made under
 * a TestHome, the console programs are copied into it, and the registry's TempRep value points at
 * it. A SQLite trigger then copies every row inserted into reg_value into write_log. writes()
 * reads that log in order, and clearWrites() empties it, so a test calls clearWrites before the
 * run it wants to observe.
 */
#include "consoleenv.h"

#include "common/fileio.h"
#include "common/words.h"
#include "platform/registry.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace fs = std::filesystem;

namespace {

// Opens the registry database directly. The 5 s busy timeout lets it wait while a program under
// test holds the file. A failed open makes the ASSERT return from this function only.
void Exec(const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(Registry::DefaultPath().c_str(), &db), SQLITE_OK);
    sqlite3_busy_timeout(db, 5000);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

} // namespace

ConsoleWorkspace::ConsoleWorkspace() {
    // The space in the folder name makes every command line built from this path need quoting.
    dir_ = home_.root() + "work space/";
    fs::create_directories(dir_);
    const std::string tools = ToolsDir();
    // The one engine front, mplayenc, is copied under both the encoder and the player names.
    const std::pair<const char*, const char*> copies[] = {
        {"Stagor", "Stagor"}, {"cat", "cat"},           {"mencodersh", "mencodersh"},
        {"vstrip", "vstrip"}, {"mplayenc", "mencoder"}, {"mplayenc", "mplayer"}};
    for (const auto& [from, to] : copies)
        fs::copy_file(tools + from, dir_ + to, fs::copy_options::overwrite_existing);

    Registry registry;
    // This write happens before the trigger is created, so on a fresh database it does not appear
    // in the log.
    EXPECT_TRUE(registry.setString(RegRoot::HKCU, kSettingsKey, "TempRep", dir_));
    // The trigger fires only on INSERT, so a value changed by an UPDATE would not be logged.
    Exec("CREATE TABLE IF NOT EXISTS write_log(seq INTEGER PRIMARY KEY AUTOINCREMENT,"
         " name TEXT, data);"
         "CREATE TRIGGER IF NOT EXISTS log_writes AFTER INSERT ON reg_value BEGIN"
         " INSERT INTO write_log(name, data) VALUES(NEW.name, NEW.data); END;");
}

std::vector<std::string> ConsoleWorkspace::writes(const std::string& name) const {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open(Registry::DefaultPath().c_str(), &db) != SQLITE_OK)
        return out;
    sqlite3_busy_timeout(db, 5000);
    sqlite3_stmt* st = nullptr;
    // If prepare fails, st stays null and the loop is skipped, giving an empty result.
    sqlite3_prepare_v2(db, "SELECT name, data FROM write_log ORDER BY seq", -1, &st, nullptr);
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        const std::string n = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        const char* d = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
        // A NULL data column is reported as "".
        const std::string data = d ? d : "";
        if (name.empty())
            out.push_back(n + "=" + data);
        else if (n == name)
            out.push_back(data);
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return out;
}

void ConsoleWorkspace::clearWrites() const {
    // Removes the logged writes for all names, not one.
    Exec("DELETE FROM write_log;");
}

int ConsoleWorkspace::runScript(const std::vector<std::string>& lines) const {
    EXPECT_TRUE(SaveToOEMFile(lines, dir_ + "temp.bat"));
    // Runs the script with the workspace as working directory, so relative names such as temp.bat
    // resolve there. Its output is discarded.
    return RunCapture(dir_ + "mencodersh", {"/C", "temp.bat"}, nullptr, nullptr, dir_);
}

int ConsoleWorkspace::run(const std::string& name, const std::vector<std::string>& args,
                          std::string* out, std::string* err) const {
    return RunCapture(dir_ + name, args, out, err, dir_);
}

std::string FileText(const std::string& path) {
    // A file that cannot be read gives "", so a comparison fails instead of throwing.
    return ReadWholeFile(path).value_or("");
}

void WriteText(const std::string& path, const std::string& text) {
    // ASSERT stops only this helper, so the calling test goes on after a failed write.
    ASSERT_TRUE(WriteWholeFile(path, text));
}
