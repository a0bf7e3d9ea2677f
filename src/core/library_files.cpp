/*
 * Runs a library compaction on a worker thread while a local event loop in the calling thread
 * keeps the progress window alive. The worker leaves its outcome in locals captured by reference,
 * which are read only after the thread has ended and are then turned into the return value and the
 * report.
 */
#include "core/library_files.h"

#include "core/frame_access.h"
#include "core/progress_window.h"
#include "platform/errors.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <optional>

bool CompactLibraryFile(const QString& libraryPath, CompactionReport* report)
{
    CompactionReport local;
    CompactionReport& r = report ? *report : local;
    // Clears whatever an earlier call left in a reused report.
    r = CompactionReport();

    struct WaitCursor {
        WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
        ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    } cursor;
    ProgressWindow window(MainFormWidget(), QStringLiteral("压缩信息库"),
                          QStringLiteral("正在压缩信息库“%1”（%2），请稍候……")
                              .arg(QDir::toNativeSeparators(libraryPath), FileSizeText(QFileInfo(libraryPath).size())));
    window.showNow();

    // The compaction runs beside the event loop, so the window keeps painting.
    std::optional<CompactionResult> result;
    QList<LibraryUser> users;
    QString error;
    QThread* worker = QThread::create([&] {
        // An exception leaving the thread function would terminate the program, so failures travel
        // back as text with `result` left empty.
        try {
            result = CompactSqliteLibrary(libraryPath, &users);
        } catch (const Exception& e) {
            error = e.message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
    });
    QEventLoop loop;
    // Connected before the start: a worker finishing earlier would otherwise leave exec() waiting
    // forever.
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    loop.exec();
    // finished is emitted just before the thread really ends, and deleting a running QThread is
    // fatal.
    worker->wait();
    delete worker;
    window.hide();

    if (!result) {
        r.error = error;
        return false;
    }
    if (*result == CompactionResult::InUse) {
        r.inUse = true;
        r.otherUsers = users;
        return false;
    }
    return true;
}
