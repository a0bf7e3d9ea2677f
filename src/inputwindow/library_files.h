#pragma once
// The library's folder as the input window's links and file fields use it:
// relative markers in link texts, the "Files" folder that file fields keep
// their files in, and copying a submitted file into it.
#include <QString>

// The folder of the open library file, with a trailing "/"; empty when no
// library is open.
QString LibraryFolder(const QString& libPath);

// The link text with its relative markers resolved in one pass over the text
// as written: every "..\" becomes `folder` followed by "..\", every other
// ".\" becomes `folder`. The address part (what follows `prefixLength`
// characters) may also begin with "../" or "./"; elsewhere a "/" marker is
// part of an ordinary address and stays.
QString ExpandLibraryRelativePaths(const QString& text, const QString& folder, int prefixLength);

// The library's "Files" folder (no trailing separator); empty when no library
// is open.
QString LibraryFilesFolder(const QString& libPath);

// The path of the file a file field names, inside `filesFolder`: the value
// must be a bare file name (no separator, not "." or "..") and the file, once
// its links are followed, must still lie inside the folder. Empty otherwise.
QString FileInsideFolder(const QString& filesFolder, const QString& name);

// Copies `source` to `target` through a new file in the target's folder that
// is renamed over the target, so a failed copy leaves what was there. A
// link at the target is replaced, never written through. Returns the reason
// of a failure, empty on success.
QString CopyFileOver(const QString& source, const QString& target);
