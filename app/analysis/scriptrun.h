// Running a one-line job script through the workspace's command interpreter,
// with a time limit so that a tool that hangs never blocks the window for long.
#pragma once

#include <QString>
#include <QStringList>

enum class ScriptRun { Finished, TimedOut, NotStarted };

// Writes lines as "temp.bat" in the workspace (every "%" doubled), runs
// "mencodersh /C temp.bat" there and waits at most timeoutMs. On time-out the
// interpreter and everything it started are killed.
ScriptRun RunWorkspaceScript(const QString& workspace, const QStringList& lines, int timeoutMs);

// Runs a workspace program directly (for an argument that no script line can
// carry), its standard output to a workspace file, with the same limit.
ScriptRun RunWorkspaceProgram(const QString& workspace, const QString& program,
                              const QStringList& args, const QString& stdoutName, int timeoutMs);

// True when a script line cannot carry this argument (a line break in it).
bool NeedsDirectRun(const QString& argument);
