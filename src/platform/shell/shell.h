#pragma once
// Opening documents and addresses with the desktop's handler, and starting
// programs. Programs always start from a program name and an argument list,
// never through a shell.
#include <QString>
#include <QStringList>

class QUrl;

// Opens a file (path) or an address (URL with a scheme) with the desktop's
// handler. Returns false when nothing could open it.
bool ShellOpen(const QString& documentOrUrl);
// Opens an address built by the caller (QUrl) with the desktop's handler.
bool ShellOpenUrl(const QUrl& url);

// Splits a command line into program and arguments: blanks separate; text
// between double quotes or between single quotes is one piece (the quotes
// are dropped; pieces join when written together, as in a"b c"d). Inside
// double quotes and outside quotes a backslash keeps a following quote
// character literal (\" \'); any other backslash is an ordinary character, so
// Windows-style paths such as c:\a.txt stay as they are. An unclosed quote
// runs to the end of the line.
QStringList SplitCommandLine(const QString& command);

// Starts a program detached from the system. `command` is split by
// SplitCommandLine; the first piece is the program. Returns false for an
// empty command or when the program could not be started.
bool StartProgram(const QString& command, const QString& workingFolder = QString());
bool StartProgramWithArguments(const QString& program, const QStringList& arguments, const QString& workingFolder = QString());

// Whether opening the file with the desktop's handler may run it rather than
// show it: a program or script (by its executable bit or its extension) or
// a desktop entry.
bool IsRunnableFile(const QString& path);
