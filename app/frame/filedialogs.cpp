/*
 * Turns the program's "Name|patterns" filters into Qt's filter syntax, starts a Qt file dialog in
 * a usable folder, and after an accepted run stores the chosen folder for the dialog's kind
 * through Registry, which PrepareFileDialog reads back on later calls.
 */
#include "filedialogs.h"

#include "app/frame/mainwindow.h"
#include "platform/registry.h"

#include <QDir>
#include <QFileDialog>

QString DialogFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList filters;
    // Entries are read as name and pattern pairs, and a trailing name without patterns is dropped:
    // "Video|*.avi;*.mp4" becomes "Video (*.avi *.mp4)".
    for (int i = 0; i + 1 < parts.size(); i += 2)
        filters << parts[i] + QStringLiteral(" (") +
                       QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) +
                       QStringLiteral(")");
    return filters.join(QStringLiteral(";;"));
}

void PrepareFileDialog(QFileDialog& dialog, DialogKind kind, const QString& filter,
                       const QString& startFolder) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (!filter.isEmpty())
        dialog.setNameFilter(DialogFilter(filter));
    // Without CaseSensitive, a pattern matches names in any case.
    dialog.setFilter(dialog.filter() & ~QDir::CaseSensitive);
    const QString workspace = mainWindow() ? mainWindow()->workspaceDir : QString();
    if (UsableDialogFolder(startFolder, workspace)) {
        dialog.setDirectory(startFolder);
    } else {
        Registry registry;
        dialog.setDirectory(DialogStartFolder(registry, kind, workspace));
    }
}

QStringList ExecFileDialog(QFileDialog& dialog, DialogKind kind) {
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    Registry registry;
    // The first selected file is what gets remembered as the kind's folder.
    RememberDialogFolder(registry, kind, dialog.selectedFiles().first());
    return dialog.selectedFiles();
}
