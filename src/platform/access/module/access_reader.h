#pragma once
// What the Access module (libqelor_access.so, over mdbtools' library)
// exports: a reader of one Access file behind this interface. It throws
// nothing of its own: a failure comes back as false with its message (a
// `row` callback's exception passes through).
#include "platform/access/access_file.h"

#include <QDate>
#include <QTime>
#include <cmath>

class AccessReader {
public:
    virtual ~AccessReader() = default;
    virtual QStringList TableNames() const = 0;
    virtual bool Table(const QString& name, AccessTable* table, QString* error) const = 0;
    virtual bool RowCount(const QString& name, int* count, QString* error) const = 0;
    virtual bool ReadRows(const QString& name, const std::function<void(const QVariantList& values)>& row,
                          QString* error) const = 0;
};

extern "C" {
// Opens the file read-only; nullptr with `error` set when it is missing or no
// Access database.
using QelorOpenAccessFile = AccessReader* (*)(const QString* path, QString* error);
}

// The stored date-time value `days` (AccessDateTime), for both sides.
inline QDateTime AccessDaysToDateTime(double days)
{
    if (!std::isfinite(days) || std::fabs(days) > 3.0e6)
        return {};
    const double whole = std::trunc(days);
    qint64 seconds = qint64(std::llround(std::fabs(days - whole) * 86400.0));
    qint64 day = qint64(whole);
    // The engine shows whole seconds; a fraction that rounds up to midnight
    // is the next day's start.
    if (seconds >= 86400) {
        seconds -= 86400;
        day += days < 0 ? -1 : 1;
    }
    return QDateTime(QDate(1899, 12, 30).addDays(day), QTime(0, 0).addSecs(int(seconds)));
}
