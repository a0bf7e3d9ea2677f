#pragma once
// Reading an Access database file (".mdb", Jet 3 and Jet 4): its user
// tables, their columns with their Access types, and their rows as typed
// values. The file is only read. Built on mdbtools' library, in a module
// loaded with the first file opened (module/access_reader.h); nothing of it
// shows through this header.
#include <QList>
#include <QString>
#include <QStringList>
#include <QDateTime>
#include <QVariant>
#include <functional>
#include <memory>

// Access column types.
enum class AccessType {
    Boolean,     // yes/no
    Byte,        // 0..255
    Integer,     // 16 bits
    LongInteger, // 32 bits (also the auto-number)
    Money,       // currency, 4 decimals
    Single,
    Double,
    DateTime,
    Binary,      // short binary
    Text,        // up to 255 characters
    Ole,         // OLE object / long binary
    Memo,        // long text
    ReplicationId,
    Numeric,     // decimal with precision and scale
    Other,
};

struct AccessColumn {
    QString name;
    AccessType type = AccessType::Other;
    int size = 0;           // characters of a text column, bytes of a binary one
    int precision = 0;      // numeric columns
    int scale = 0;
    bool autoNumber = false;
    bool required = false;  // the column must have a value (NOT NULL)
};

// An index of a table: its primary key, or a unique or plain index.
struct AccessIndex {
    QString name;
    bool primaryKey = false;
    bool unique = false;
    QStringList columns;  // in key order
};

struct AccessTable {
    QString name;
    QList<AccessColumn> columns;
    QList<AccessIndex> indexes;  // relationships' foreign-key entries left out
};

// A stored date-time value (days since 1899-12-30, the fraction the time of
// day; before that day the whole days count backwards while the fraction
// still counts forward from midnight, so -1.25 is 1899-12-29 06:00), to the
// whole second. Invalid for a value no calendar holds.
QDateTime AccessDateTime(double days);

class AccessFile {
public:
    // Opens the file read-only; throws EDatabaseError naming it when it is
    // missing or no Access database.
    explicit AccessFile(const QString& path);
    ~AccessFile();
    AccessFile(const AccessFile&) = delete;
    AccessFile& operator=(const AccessFile&) = delete;

    // The user tables in the order the file lists them (system tables,
    // queries and linked tables left out).
    QStringList TableNames() const;
    // A table's columns in table order; throws EDatabaseError when there is
    // no such table.
    AccessTable Table(const QString& name) const;
    // Calls `row` once per row with the values in column order: an invalid
    // QVariant for NULL, bool, int, qlonglong, double, QString (money and
    // numeric as exact decimal text), QDateTime (also before 1900), QByteArray. Stops with the
    // exception `row` throws.
    void ReadRows(const QString& table, const std::function<void(const QVariantList& values)>& row) const;
    // Rows of a table as the file counts them.
    int RowCount(const QString& table) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
