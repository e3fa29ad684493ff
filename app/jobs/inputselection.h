// What the user chose to encode next, before it becomes tasks: the inputs
// the analysis accepted, the output name of each, and whether the input is
// a DVD title on disk. The main window shows it; the session keeps it.
#pragma once

#include <QStringList>

struct InputSelection {
    QStringList inputs;
    QStringList outputs; // one a input, in the same order
    bool dvd = false;    // the input is a DVD title in several parts

    // The files go; the DVD flag stays until the next analysis says.
    void clearFiles() {
        inputs.clear();
        outputs.clear();
    }
    // The output of the first input, or fallback when none was named.
    QString firstOutput(const QString& fallback) const {
        return outputs.isEmpty() ? fallback : outputs.first();
    }
};
