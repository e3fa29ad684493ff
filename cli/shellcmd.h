// movarin-cli's face of the desktop integration and the language files.
#pragma once

#include <QStringList>

// desktop install|shortcut|uninstall: the right-click entries, the desktop
// launcher, or removing them with the settings (as the help window does).
int CmdDesktop(const QStringList& words);

// lang-check [FILE.ini...]: each file (default: every carried language
// file) against the carried en.ini. 1 when a file has a problem.
int CmdLangCheck(const QStringList& files);
