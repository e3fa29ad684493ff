// The source export: the carried files and this program's own sources
// (archived at build time and carried as "Sources_zip") written into a
// folder of the user's home.
#pragma once

#include <QString>

// ~/Sources_Movarin/
QString SourcesFolder();

struct ExportResult {
    int written = 0;
    int kept = 0; // files already there, left as they were
};

// Creates folder when missing and writes every carried file and every
// source file into it. Nothing is followed through a symlink and no file
// that is there is replaced. False (error filled) when the folder cannot
// be used.
bool ExportSources(const QString& folder, ExportResult* result, QString* error);
