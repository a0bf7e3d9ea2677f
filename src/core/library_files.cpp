#include "core/library_files.h"

#include "core/app_startup.h"
#include "platform/db/library_file.h"
#include "platform/errors.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

QString CompactionWorkFile(const QString& libraryPath)
{
    return FolderPart(libraryPath) + QStringLiteral("AccessTemp.qel");
}

bool CompactLibraryFile(const QString& libraryPath, QString* error)
{
    struct WaitCursor {
        WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    const QString work = CompactionWorkFile(libraryPath);
    if (QFileInfo::exists(work) && !QFile::remove(work)) {
        if (error)
            *error = QStringLiteral("Cannot remove the work file '%1'").arg(work);
        return false;
    }
    try {
        // The copy replaces the library by a rename only once it is complete
        // and sound; until then the library is not touched.
        CompactSqliteLibrary(libraryPath, work);
    } catch (const Exception& e) {
        if (error)
            *error = e.message();
        return false;
    }
    return true;
}
