/*
 * Picks and remembers the folder that each kind of file dialog starts in. DialogStartFolder reads
 * the kind's stored value from the settings key. If that is not usable, it falls back to the
 * user's videos folder, then to home, and it takes a candidate only when UsableDialogFolder
 * accepts it. RememberDialogFolder writes the chosen file's folder under the same value name that
 * DialogFolderValue gives, so the two calls pair up per kind.
 */
#include "dialogfolders.h"

#include "app/frame/qtstrings.h"
#include "platform/registry.h"
#include "platform/system.h"

#include <QDir>
#include <QFileInfo>

bool UsableDialogFolder(const QString& folder, const QString& workspace) {
    if (folder.isEmpty())
        return false;
    const QFileInfo info(folder);
    if (!info.isDir())
        return false;
    const QString canonical = info.canonicalFilePath();
    const QString ws = QFileInfo(workspace).canonicalFilePath();
    // Canonical paths make links and ".." resolve before comparing, and the added "/" keeps a
    // workspace /tmp/ws from rejecting /tmp/wsx. A workspace that does not exist gives an empty
    // ws, and then any existing folder passes.
    return ws.isEmpty() || (canonical != ws && !canonical.startsWith(ws + "/"));
}

const char* DialogFolderValue(DialogKind kind) {
    switch (kind) {
    case DialogKind::Video:
        return "LastFolderVideo";
    case DialogKind::Subtitle:
        return "LastFolderSubtitle";
    case DialogKind::TaskList:
        return "LastFolderList";
    case DialogKind::Settings:
        return "LastFolderSettings";
    case DialogKind::Font:
        return "LastFolderFont";
    }
    return "LastFolderVideo";
}

QString DialogStartFolder(Registry& registry, DialogKind kind, const QString& workspace) {
    const QString stored =
        Q(registry.getString(RegRoot::HKCU, kSettingsKey, DialogFolderValue(kind)).value_or(""));
    if (UsableDialogFolder(stored, workspace))
        return stored;
    const QString videos = Q(XdgUserDir("VIDEOS"));
    if (UsableDialogFolder(videos, workspace))
        return videos;
    // Home is the last resort and is returned without the existence or workspace check.
    return Q(HomeDir());
}

void RememberDialogFolder(Registry& registry, DialogKind kind, const QString& chosenFile) {
    const QString folder = QFileInfo(chosenFile).absolutePath();
    // A folder not remembered only makes the next dialog open elsewhere.
    if (!chosenFile.isEmpty() && !folder.isEmpty())
        static_cast<void>(
            registry.setString(RegRoot::HKCU, kSettingsKey, DialogFolderValue(kind), S(folder)));
}
