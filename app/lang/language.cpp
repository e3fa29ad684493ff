#include "language.h"

QString LangText(const QString& key, const QString& fallback) {
    Q_UNUSED(key);
    return fallback;
}

void Apply_Language(const QString& code) { Q_UNUSED(code); }
