/*
 * Implements the command-line subcommands for desktop integration and for checking language files.
 * CmdDesktop accepts exactly one word and builds the two translated right-click verb names. It
 * passes them, with the sibling window program's path and the carried icons, to the install,
 * launcher or uninstall routine, and turns the Status into an exit code. CmdLangCheck reads the
 * carried English file first, then checks each given file, or every carried .ini resource when
 * none is given, against it.
 */
#include "shellcmd.h"

#include "app/frame/qtstrings.h"
#include "app/frame/workspace.h"
#include "app/lang/language.h"
#include "platform/desktop.h"
#include "platform/processes.h"
#include "platform/registry.h"

#include <QFile>
#include <iostream>

namespace {

// Exit statuses for the shell: wrong arguments give 2, which differs from 1 for a failed
// operation.
constexpr int kOk = 0, kFailed = 1, kBadUsage = 2;

// The window's program, which the entries start: next to this one.
std::string MovarinProgram() {
    return ProgramDirectory() + "Movarin";
}

std::string Verb(const char* key, const char* fallback) {
    return VerbKeyName(S(LangText(key, fallback)), fallback);
}

std::optional<QByteArray> Read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll();
}

} // namespace

int CmdDesktop(const QStringList& words) {
    const QString what = words.value(0);
    if (words.size() != 1 || (what != "install" && what != "shortcut" && what != "uninstall")) {
        std::cerr << "movarin-cli: desktop takes install, shortcut or uninstall\n";
        return kBadUsage;
    }
    // Both names are built for every choice because install and uninstall both take them.
    const std::string encode = Verb("EncodeWithMVRX", "Encode with Movarin");
    const std::string play = Verb("PlayWithMVRX", "Play with Movarin");
    Registry registry;
    Status done;
    if (what == "install")
        done = InstallVideoVerbs(registry, MovarinProgram(), CarriedIcons(), encode, play);
    if (what == "shortcut")
        done = CreateDesktopLauncher(MovarinProgram(), CarriedIcons());
    // For uninstall, done is still default-constructed and ok, so control always reaches the
    // removal below.
    if (!done) {
        std::cerr << "movarin-cli: " << done.error() << "\n";
        return kFailed;
    }
    if (what == "uninstall")
        UninstallMovarin(registry, encode, play);
    std::cout << S(LangText("OperationDoneSuccessfully", "Operation successfully done !")) << "\n";
    return kOk;
}

int CmdLangCheck(const QStringList& files) {
    const auto english = Read(":/EXEFILE/en");
    if (!english) {
        std::cerr << "movarin-cli: no English language file is carried\n";
        return kFailed;
    }
    QStringList paths = files;
    if (paths.isEmpty())
        for (const CarriedFile& carried : CarriedFiles())
            if (Q(carried.file).endsWith(".ini") && HasCarriedResource(Q(carried.resource)))
                paths << ":/EXEFILE/" + Q(carried.resource);
    int status = kOk;
    for (const QString& path : paths) {
        const auto bytes = Read(path);
        // An unreadable file counts as one problem, so it still prints a line and sets status 1,
        // and the later files are still checked.
        const QStringList problems =
            bytes ? LanguageFileProblems(*bytes, *english) : QStringList{"cannot be read"};
        for (const QString& problem : problems)
            std::cout << S(path) << ": " << S(problem) << "\n";
        if (!problems.isEmpty())
            status = kFailed;
    }
    return status;
}
