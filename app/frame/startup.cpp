/*
 * Start-up and shutdown choices that need no window, made from the settings store, the POSIX
 * locale and the first command-line argument. Most functions take a Registry from the caller, and
 * CheckSettingsStore() makes its own for its one check. DropFinishedTask reads and rewrites a
 * saved task list by comparing file times. The association functions write and delete program keys
 * under HKLM and ignore failures, while ClearChannelValues reports the first one.
 */
#include "startup.h"

#include "app/analysis/inputsel.h"
#include "app/frame/qtstrings.h"
#include "app/jobs/taskrecord.h"
#include "common/fileio.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QFileInfo>

#include <sys/stat.h>

QString ChooseLanguage(Registry& registry, const std::string& posixLocale) {
    QString langue = Q(LanguageCodeForLocale(posixLocale));
    // The locale-derived code stays unless the settings key exists, Locale reads back and Version
    // is present.
    if (registry.keyExists(RegRoot::HKCU, kSettingsKey)) {
        const auto locale = registry.getString(RegRoot::HKCU, kSettingsKey, "Locale");
        if (locale && registry.valueExists(RegRoot::HKCU, kSettingsKey, "Version"))
            langue = Q(*locale);
    }
    return langue;
}

QString EncodingForLocale(const std::string& posixLocale) {
    if (IsUtf8Locale(posixLocale))
        return QStringLiteral("utf8");
    return Q(EncodingForCodePage(AnsiCodePageForLocale(posixLocale)));
}

ArgumentKind KindOfArgument(const QString& firstArgument) {
    if (firstArgument == "-play")
        return ArgumentKind::Play;
    // The settings test must come first because ".mvrx" contains ".mvr": "a.mvrx" would otherwise
    // be taken as a task list.
    if (firstArgument.contains(".mvrx") || firstArgument.contains(".mv~"))
        return ArgumentKind::Settings;
    if (firstArgument.contains(".mvr"))
        return ArgumentKind::TaskList;
    // The comparison with "-play" is exact, so "-PLAY" falls through to here as a video.
    if (!firstArgument.isEmpty())
        return ArgumentKind::Video;
    return ArgumentKind::None;
}

bool SuppressesDevicePrompt(const QString& firstArgument) {
    return firstArgument.contains(".mvrx");
}

QString ArchosVariant(const QString& path) {
    QString variant = path;
    const QString plain = "_Archos.avi";
    // Only the first match is replaced, and it takes the replacement's case: "x_ARCHOS.avi"
    // becomes "x_Archos_.avi".
    const qsizetype at = variant.indexOf(plain, 0, Qt::CaseInsensitive);
    if (at >= 0)
        variant.replace(at, plain.size(), "_Archos_.avi");
    return variant;
}

// True means the list file still exists to be offered; false means it was removed.
bool DropFinishedTask(const std::string& listFile) {
    const auto tasks = LoadTaskList(listFile);
    if (!tasks)
        return true; // unreadable: the reload names the problem
    if (tasks->empty()) {
        DeleteFileIfExists(listFile);
        return false;
    }
    struct stat list {};
    // Without the list's own time nothing can be compared, so the list is kept whole.
    if (::stat(listFile.c_str(), &list) != 0)
        return true;
    // Field 2 of the first record holds the escaped output path of that task.
    const QString output = Q(UnescapePath(RecordField(tasks->front(), 2)));
    bool finished = false;
    for (const QString& written : {output, ArchosVariant(output)}) {
        struct stat st {};
        const std::string path = ResolveCase(S(written));
        // Times are compared in nanoseconds. An output at least as new as the list and not empty
        // counts as finished, so equal times count.
        if (!written.trimmed().isEmpty() && ::stat(path.c_str(), &st) == 0 && st.st_size > 0 &&
            st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec >=
                list.st_mtim.tv_sec * 1000000000LL + list.st_mtim.tv_nsec)
            finished = true;
    }
    if (!finished)
        return true;
    const std::vector<std::string> rest(tasks->begin() + 1, tasks->end());
    // With a single task that finished, nothing remains and the file goes.
    if (rest.empty()) {
        DeleteFileIfExists(listFile);
        return false;
    }
    // A list that cannot be rewritten is offered whole rather than lost.
    static_cast<void>(SaveTaskList(listFile, rest));
    return true;
}

namespace {
const char* const kClassKeys[] = {"SOFTWARE\\CLASSES\\.mvrx", "SOFTWARE\\CLASSES\\.mvr",
                                  "SOFTWARE\\CLASSES\\mvrx_auto_file"};
}

void WriteAssociations(Registry& registry, const std::string& programPath) {
    // They are written at every start: one skipped now comes at the next.
    const auto write = [&registry](const std::string& key, const std::string& value) {
        // The empty value name sets the key's default value.
        static_cast<void>(registry.setString(RegRoot::HKLM, key, "", value));
    };
    write(kClassKeys[0], "mvrx_auto_file");
    write(kClassKeys[1], "mvrx_auto_file");
    // The program path is quoted so that a path with spaces stays one word.
    write("SOFTWARE\\CLASSES\\mvrx_auto_file\\Shell\\open\\command",
          "\"" + programPath + "\" \"%1\"");
    write("SOFTWARE\\CLASSES\\mvrx_auto_file\\DefaultIcon", programPath + ",0");
}

void RemoveAssociations(Registry& registry) {
    // Removing goes as far as it can; a key the store keeps does no harm.
    for (const char* key : kClassKeys)
        static_cast<void>(registry.deleteKey(RegRoot::HKLM, key));
}

Status ClearChannelValues(Registry& registry) {
    if (const StoreStatus opened = registry.opened(); !opened)
        return Fail(opened.error().reason);
    // Every value is tried; the first failure is the one reported.
    Status cleared;
    const auto note = [&cleared](const std::string& failure) {
        // Only the first non-empty failure text is kept, and later deletions still run.
        if (cleared && !failure.empty())
            cleared = Fail(failure);
    };
    for (const char* name : {"Etat", "NumEtape", "Stopper"})
        if (registry.valueExists(RegRoot::HKCU, kSettingsKey, name))
            note(registry.deleteValue(RegRoot::HKCU, kSettingsKey, name).error());
    // Engine values live at the root of HKCU, not under the settings key.
    for (const char* name : {"MencoderPos", "MencoderSize", "MencoderTrem", "MencoderSpeed"})
        if (registry.valueExists(RegRoot::HKCU, "", name))
            note(registry.deleteValue(RegRoot::HKCU, "", name).error());
    // The channels of tasks that ran side by side.
    const std::string jobs = std::string(kSettingsKey) + "\\Jobs";
    // The whole Jobs key is deleted, with whatever it holds.
    if (registry.keyExists(RegRoot::HKCU, jobs))
        note(registry.deleteKey(RegRoot::HKCU, jobs).error());
    return cleared;
}

Status CheckSettingsStore() {
    // A Registry made just for this check.
    Registry registry;
    return CheckSettingsStore(registry);
}

Status CheckSettingsStore(Registry& registry) {
    if (const StoreStatus writable = registry.checkWritable(); !writable)
        return Fail(writable.error().reason);
    return {};
}

Status CheckEngine() {
    const std::vector<std::string> missing = MissingEnginePackages();
    // An empty list means every engine package is present.
    if (missing.empty())
        return {};
    return Fail(EngineMissingMessage(missing));
}
