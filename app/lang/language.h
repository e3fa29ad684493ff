// The interface texts: every text the user sees comes from the loaded
// language file, with the English text as fallback.
#pragma once

#include <QString>

// The text of key (section "Language" unless given otherwise), or fallback
// when the key is missing.
QString LangText(const QString& key, const QString& fallback);

// Loads the language file named code + ".ini" from the workspace and applies
// its texts to every window.
void Apply_Language(const QString& code);
