#pragma once
// The program's file associations: ".Qel" libraries and ".Dcn" connection
// files open with this executable. They are a freedesktop MIME package
// ("mime/packages/qelor.xml") and a desktop entry ("applications/qelor.desktop")
// in the user's data folder.
#include <QString>

enum class FileAssociationOutcome {
    Unchanged,         // already there and pointing at this executable
    Written,           // written for the first time
    Rewritten,         // the program has moved; the entry now points here
    NoRightToCreate,   // missing and the data folder cannot be written
    NoRightToRewrite,  // pointing elsewhere and the data folder cannot be written
};

// Writes or repairs the associations below `dataFolder` for `executablePath`.
// With refreshDatabases the desktop's MIME and desktop-entry caches are
// refreshed afterwards (when their tools are installed).
FileAssociationOutcome UpdateFileAssociations(const QString& dataFolder, const QString& executablePath,
                                              bool refreshDatabases = true);

// Whether the refresh of UpdateFileAssociations runs at all (on by default).
// The desktop's tools run detached; test programs switch them off, since a
// refresh started for a temporary data folder would outlive the folder.
void SetFileAssociationRefreshEnabled(bool enabled);

// The user's data folder for associations (e.g. ~/.local/share); tests point it elsewhere.
QString FileAssociationDataFolder();
void SetFileAssociationDataFolder(const QString& folder);
// The Exec line the desktop entry holds for an executable.
QString DesktopExecLine(const QString& executablePath);

// The two information messages and their caption.
extern const char* const kAssociationCaption;         // "设定与信息库文件关联"
extern const char* const kAssociationNoRightMessage;  // first start without rights
extern const char* const kAssociationMovedMessage;    // moved program without rights
