// Conversions between Qt texts and the byte strings (UTF-8) of the shared
// helpers, so that the main program calls those helpers rather than
// repeating them.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

// UTF-8 both ways. File names are bytes and need not be UTF-8: a byte
// that is not part of a UTF-8 character becomes the lone surrogate
// U+DC80..U+DCFF and turns back into the same byte, so that any name the
// file system holds goes through a QString unchanged.
std::string S(const QString& text);
QString Q(const std::string& text);

std::vector<std::string> ToStdLines(const QStringList& lines);
QStringList ToQtLines(const std::vector<std::string>& lines);
