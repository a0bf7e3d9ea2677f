#pragma once
// Compaction of a Jet-provider (SQLite) library file in place, with the
// progress window the user sees meanwhile.
#include "platform/db/library_file.h"

#include <QString>

struct CompactionReport {
    bool inUse = false;             // another user had the library open: nothing was done
    QList<LibraryUser> otherUsers;  // who, as far as the lock file tells
    QString error;                  // why a compaction failed
};

// Compacts the library file in place (see CompactSqliteLibrary): true when
// it was compacted. False when another user has it open (`inUse`) or the
// compaction failed (`error`; the file is then as it was). A progress window
// naming the library and its size shows while it runs, and the mouse cursor
// is the hourglass.
bool CompactLibraryFile(const QString& libraryPath, CompactionReport* report = nullptr);
