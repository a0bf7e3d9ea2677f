#pragma once
// Library files on disk: compaction of a Jet-provider (SQLite) library in
// place, and the work file it uses.
#include <QString>

// "AccessTemp.qel" in the library's folder.
QString CompactionWorkFile(const QString& libraryPath);

// Compacts the library file in place: VACUUM INTO the work file, which is
// checked and then renamed over the library. Returns false on any failure
// (the library file is then untouched) and gives the reason in `error`. The
// mouse cursor shows the hourglass meanwhile.
bool CompactLibraryFile(const QString& libraryPath, QString* error = nullptr);
