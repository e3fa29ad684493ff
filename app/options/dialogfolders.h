// Where the file dialogs start: each kind of file remembers the folder it
// was last chosen from, in the settings key.
#pragma once

#include <QString>

class Registry;

enum class DialogKind { Video, Subtitle, TaskList, Settings, Font };

// The settings value that keeps the kind's folder.
const char* DialogFolderValue(DialogKind kind);

// An existing folder outside the workspace: the user's files never land
// among the carried tools, which are deleted at exit.
bool UsableDialogFolder(const QString& folder, const QString& workspace);

// The folder a dialog of this kind starts in: the folder last used for it,
// else the user's videos folder (xdg-user-dir VIDEOS), else home. Never the
// workspace or a folder inside it, never a folder that is gone.
QString DialogStartFolder(Registry& registry, DialogKind kind, const QString& workspace);

// Keeps the folder of a chosen file for the next dialog of its kind.
void RememberDialogFolder(Registry& registry, DialogKind kind, const QString& chosenFile);
