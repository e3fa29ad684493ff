// The interface texts: every text the user sees comes from the loaded
// language file, with the English text as fallback.
#pragma once

#include <QString>

// The text of key (section "Language" unless given otherwise), or fallback
// when the key is missing.
QString LangText(const QString& key, const QString& fallback);
