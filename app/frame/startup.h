// Start-up and shutdown decisions that need no window: the interface
// language, the subtitle encoding, what the first argument asks for, the
// file types in the store, and the progress values removed at exit.
#pragma once

#include "common/result.h"

#include <QString>
#include <string>

class Registry;

// The interface language: the stored Locale when both Locale and Version
// exist in the settings key, else the code of the POSIX locale.
QString ChooseLanguage(Registry& registry, const std::string& posixLocale);

// The engine's subtitle encoding for the locale: "utf8" when its character
// set is UTF-8, else the engine's name for its language's ANSI code page.
QString EncodingForLocale(const std::string& posixLocale);

// What the first argument asks for. The tests are case-sensitive substring
// tests, and the settings test comes first.
enum class ArgumentKind { None, Play, Settings, TaskList, Video };
ArgumentKind KindOfArgument(const QString& firstArgument);

// A settings file named ".mvrx" (not ".mv~") keeps the device prompt away.
bool SuppressesDevicePrompt(const QString& firstArgument);

// The "_Archos.avi" ending replaced by "_Archos_.avi", ignoring case.
QString ArchosVariant(const QString& path);

// The list of an interrupted run without its first task when that task's
// job finished after the list was written (its output, or the Archos
// variant, is newer than the list): the job went on after Movarin ended.
// False when no task is left, the list file then removed.
bool DropFinishedTask(const std::string& listFile);

// The four keys that bind ".mvrx" and ".mvr" to the program. A key that
// cannot be written is skipped.
void WriteAssociations(Registry& registry, const std::string& programPath);

// Removes the four keys again (for uninstall).
void RemoveAssociations(Registry& registry);

// Deletes the stage values of the settings key and the engine values of
// the root. Fails when the store cannot be used or a value stays.
[[nodiscard]] Status ClearChannelValues(Registry& registry);

// Fails with why the settings store cannot be used (a refused folder, a
// damaged file, another program holding it), found at once rather than
// after every write has waited.
[[nodiscard]] Status CheckSettingsStore();
[[nodiscard]] Status CheckSettingsStore(Registry& registry);

// Fails with the message naming the missing Debian engine packages.
[[nodiscard]] Status CheckEngine();
