// Conversions between Qt texts and the byte strings (UTF-8) of the shared
// helpers, so that the main program calls those helpers rather than
// repeating them.
#pragma once

#include <QString>
#include <QStringList>
#include <string>
#include <vector>

inline std::string S(const QString& text) {
    return text.toStdString();
}
inline QString Q(const std::string& text) {
    return QString::fromStdString(text);
}

std::vector<std::string> ToStdLines(const QStringList& lines);
QStringList ToQtLines(const std::vector<std::string>& lines);
