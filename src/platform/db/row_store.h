#pragma once
// Internal: column-wise row storage of client data sets. Each column keeps
// its values in one typed vector (integers, floats, date-times as
// milliseconds, texts and blobs as slices of one byte pool), so a million
// rows take little more room than the database file and load at the speed of
// the provider's cursor. Values that do not fit a column's type (SQLite is
// dynamically typed) turn that column into a column of variants.
#include "platform/db/db_types.h"

#include <QVariant>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qdb {

enum class Storage : uint8_t { Int, Float, Text, Bytes, DateTime, Variant };
Storage storageFor(TFieldType t);

// Milliseconds of a date-time counted from the start of the Julian day 0,
// without time zones.
qint64 dateTimeToMs(const QDateTime& dt);
QDateTime msToDateTime(qint64 ms);

// The value of `v` converted to the canonical type of a field of type `t`
// (int/qlonglong/bool/double/QString/QByteArray/QDate/QTime/QDateTime). A null
// or invalid variant stays null. Sets *ok to false when `v` cannot be
// converted (text "abc" into an integer field).
QVariant coerceToFieldType(const QVariant& v, TFieldType t, bool* ok);

class Column {
public:
    Storage storage = Storage::Variant;
    TFieldType type = ftUnknown;
    std::vector<uint8_t> nulls;
    std::vector<qint64> ints;
    std::vector<double> floats;
    std::vector<uint64_t> offs;
    std::vector<uint32_t> lens;
    std::string pool;
    std::vector<QVariant> vars;

    void init(TFieldType t);
    void reserve(size_t n);
    size_t size() const { return nulls.size(); }

    void appendNull();
    void appendInt(qint64 v) { nulls.push_back(0); ints.push_back(v); }
    void appendFloat(double v) { nulls.push_back(0); floats.push_back(v); }
    void appendBytes(std::string_view v);
    void appendVariant(const QVariant& canonical);  // any storage; value already canonical

    bool isNull(size_t r) const { return nulls[r] != 0; }
    std::string_view bytesView(size_t r) const { return std::string_view(pool.data() + offs[r], lens[r]); }
    QVariant get(size_t r) const;
    void set(size_t r, const QVariant& canonical);
    // Converts the column to variants, keeping its values.
    void toVariantStorage();
    size_t memoryBytes() const;
};

struct RowStore {
    std::vector<Column> cols;
    std::vector<uint8_t> status;  // TUpdateStatus per stored row
    // Values of a row as read from the database, kept for rows changed but
    // not yet written (batch updates) and for write-back by original values.
    std::unordered_map<uint32_t, std::vector<QVariant>> originals;

    uint32_t rowCount() const { return uint32_t(status.size()); }
    uint32_t appendRow(const std::vector<QVariant>& canonical);
    std::vector<QVariant> rowValues(uint32_t r) const;
    void setRow(uint32_t r, const std::vector<QVariant>& canonical);
    void clear();
    size_t memoryBytes() const;
};

}  // namespace qdb
