// The program's file dialogs: where they start, the filter they show and
// how it matches.
#pragma once

#include "app/options/dialogfolders.h"

#include <QString>
#include <QStringList>

class QFileDialog;

// A filter written "Name|*.a;*.b" (pairs may follow each other) as the
// dialog shows it: "Name (*.a *.b)".
QString DialogFilter(const QString& filter);

// Starts the dialog in startFolder when it is usable, else in the kind's
// folder, and sets
// the filter, which matches names without regard to case (X.MVRX is shown
// for *.mvrx). Qt's own dialog is used so that the match is the program's.
void PrepareFileDialog(QFileDialog& dialog, DialogKind kind, const QString& filter,
                       const QString& startFolder = QString());

// Runs a prepared dialog; on OK keeps the chosen folder for the kind and
// returns the chosen files, else an empty list.
QStringList ExecFileDialog(QFileDialog& dialog, DialogKind kind);
