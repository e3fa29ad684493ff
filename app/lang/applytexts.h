// Writes a language's texts into the windows that exist, by object names.
#pragma once

#include "language.h"

class QWidget;

// Sets every caption, hint and window caption the pack assigns on the
// top-level window of that name and its child of that name; names that no
// window or control bears are passed over. File dialog settings are read
// with LangSetting when a dialog opens, since dialogs live only while shown.
void ApplyLanguageTexts(const LanguagePack& pack);

// The top-level window of that object name, and its control of that name
// (compared without case, as in the language files); nullptr when none.
QWidget* TopLevelNamed(const QString& name);
QWidget* ChildNamed(QWidget* window, const QString& name);
