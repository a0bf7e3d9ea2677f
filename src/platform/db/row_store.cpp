/*
 * Holds query results column by column and converts values between the provider's kinds, the
 * column's storage and QVariant. A load runs beginLoad, then loadRows until progress.done is set,
 * when finishRows settles the columns; loadAll does it all in one go. Each append adds one entry
 * to a column's nulls and one to the value vectors of its storage, so one row number indexes them
 * all. Appending and setting expect canonical values, as coerceToFieldType returns them. The pod
 * functions supply the memory of the typed arrays.
 */
#include "platform/db/row_store.h"
#include "platform/db/db_driver.h"
#include "platform/db/row_loader.h"

#include <QDateTime>
#include <cmath>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace qdb {

namespace {
// Blocks from this size up are mapped from the system.
constexpr size_t kMappedBlock = size_t(1) << 17;

// Rounds up to whole pages: with 4096-byte pages, 131073 bytes become 33 pages, or 135168 bytes.
size_t pageRounded(size_t bytes)
{
    static const size_t page = size_t(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}
}  // namespace

// The caller must remember `bytes`: nothing in the block tells a mapped one from a malloc one, so
// release and reallocation decide by that size.
void* podAllocate(size_t bytes)
{
    if (bytes >= kMappedBlock) {
        void* p = mmap(nullptr, pageRounded(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
    void* p = std::malloc(bytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

// `bytes` must be the size last allocated for the block, since it selects munmap or free. Null is
// accepted because an empty PodArray owns no block.
void podRelease(void* block, size_t bytes)
{
    if (!block)
        return;
    if (bytes >= kMappedBlock)
        munmap(block, pageRounded(bytes));
    else
        std::free(block);
}

// Stays within one allocator where it can; only a block that crosses kMappedBlock, such as one
// growing from 65536 to 131072 bytes, is copied by hand. The block may move, so pointers into it
// do not outlive the call.
void* podReallocate(void* block, size_t oldBytes, size_t newBytes, size_t usedBytes)
{
    if (!block)
        return podAllocate(newBytes);
    const bool wasMapped = oldBytes >= kMappedBlock, mapped = newBytes >= kMappedBlock;
    if (wasMapped && mapped) {
        void* p = mremap(block, pageRounded(oldBytes), pageRounded(newBytes), MREMAP_MAYMOVE);
        if (p == MAP_FAILED)
            throw std::bad_alloc();
        return p;
    }
    if (!wasMapped && !mapped) {
        void* p = std::realloc(block, newBytes);
        if (!p)
            throw std::bad_alloc();
        return p;
    }
    // The new block is obtained before the old one is released, so a failed allocation leaves the
    // old data intact.
    void* p = podAllocate(newBytes);
    // Copies only the bytes in use; the smaller count also keeps a shrinking block within its new
    // size.
    std::memcpy(p, block, std::min(usedBytes, newBytes));
    podRelease(block, oldBytes);
    return p;
}

// Resets `progress` and sets up the columns, so it must run before the first loadRows.
void Result::beginLoad(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, int maxRecords,
                       qint64 expectedRows)
{
    beginRows(*this, store, meta, progress, maxRecords, expectedRows);
}

// Carries on from the result's current position and needs the `progress` that beginLoad filled.
// The call that meets the last row or maxRecords also runs finishRows.
size_t Result::loadRows(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, size_t limit)
{
    return readRows(*this, store, meta, progress, limit);
}

void Result::loadAll(RowStore& store, std::vector<ColumnMeta>& meta, int maxRecords, qint64 expectedRows)
{
    LoadProgress progress;
    beginLoad(store, meta, progress, maxRecords, expectedRows);
    // With SIZE_MAX as the limit, only the end of the result, maxRecords or an exception stops the
    // reading, so one call is enough.
    loadRows(store, meta, progress, SIZE_MAX);
}

// A column still undecided here has met no value but null, so it becomes a text column of size
// 255.
void finishRows(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress)
{
    for (size_t c = 0; c < meta.size(); ++c) {
        if (c < progress.undecided.size() && progress.undecided[c]) {
            meta[c].type = ftWideString;
            meta[c].size = 255;
            // Counted before init() empties the column; the same number of nulls is then put back
            // to keep it level with the other columns.
            const size_t n = store.cols[c].size();
            store.cols[c].init(ftWideString);
            for (size_t i = 0; i < n; ++i)
                store.cols[c].appendNull();
            progress.undecided[c] = 0;
        }
        // get() chooses the type it returns by the column's type, so that must agree with the meta
        // data.
        store.cols[c].type = meta[c].type;
    }
    progress.anyUndecided = false;
    store.status.shrink_to_fit();
}

// The order of the tests counts: a type that passes both the memo and the blob test is stored as
// text. A type that passes none is kept as variants.
Storage storageFor(TFieldType t)
{
    if (IsIntegerFieldType(t) || t == ftBoolean)
        return Storage::Int;
    if (IsFloatFieldType(t))
        return Storage::Float;
    if (IsTextFieldType(t) || IsMemoFieldType(t))
        return Storage::Text;
    if (IsBlobFieldType(t))
        return Storage::Bytes;
    if (IsDateTimeFieldType(t))
        return Storage::DateTime;
    return Storage::Variant;
}

// Uses the date and clock time as they stand. 1970-01-01 00:00:01 is Julian day 2440588, giving
// 210866803200000 + 1000.
qint64 dateTimeToMs(const QDateTime& dt)
{
    return dt.date().toJulianDay() * qint64(86400000) + dt.time().msecsSinceStartOfDay();
}

// A date, time or date-time value as milliseconds: a date at midnight, a
// time on the day zero of the date-time fields (1899-12-30).
static qint64 variantToMs(const QVariant& c)
{
    QDateTime dt;
    if (c.typeId() == QMetaType::QDate)
        dt = QDateTime(c.toDate(), QTime(0, 0));
    else if (c.typeId() == QMetaType::QTime)
        dt = QDateTime(QDate(1899, 12, 30), c.toTime());
    else
        dt = c.toDateTime();
    return dateTimeToMs(dt);
}

QDateTime msToDateTime(qint64 ms)
{
    qint64 day = ms / 86400000;
    qint64 rest = ms % 86400000;
    // Division truncates toward zero, so a negative remainder is moved into the day before: -1
    // gives day -1 and 86399999 ms, which is 23:59:59.999.
    if (rest < 0) {
        rest += 86400000;
        --day;
    }
    return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(rest)));
}

namespace {

// Knows a few words first and then takes numbers, so "2" is true and "0.0" false. Empty text is
// false and still counts as converted; other text clears *ok.
bool textToBool(const QString& s, bool* ok)
{
    const QString t = s.trimmed();
    *ok = true;
    if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("yes"), Qt::CaseInsensitive) == 0 ||
        t == QStringLiteral("是"))
        return true;
    if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0 || t.compare(QLatin1String("no"), Qt::CaseInsensitive) == 0 ||
        t == QStringLiteral("否") || t.isEmpty())
        return false;
    bool nok = false;
    const double d = t.toDouble(&nok);
    if (nok)
        return d != 0;
    *ok = false;
    return false;
}

QDateTime textToDateTime(const QString& s, bool* ok)
{
    // Kept in a variable because the string_view passed to the parser points into it.
    const QByteArray u = s.trimmed().toUtf8();
    QDateTime dt = parseDateTimeText(std::string_view(u.constData(), size_t(u.size())), ok);
    if (!*ok) {
        // A few everyday forms: "2024/1/2", "2024/1/2 10:30".
        for (const char* f : {"yyyy/M/d H:mm:ss", "yyyy/M/d H:mm", "yyyy/M/d", "yyyy-M-d H:mm:ss", "yyyy-M-d", "yyyy.M.d"}) {
            // The whole text must match a form: "2024/1/2 10:30" fails the first for want of
            // seconds and matches the second.
            dt = QDateTime::fromString(s.trimmed(), QString::fromLatin1(f));
            if (dt.isValid()) {
                *ok = true;
                break;
            }
        }
    }
    return dt;
}

}  // namespace

// A failure returns an invalid variant with *ok false, while a null input returns one with *ok
// true, so callers must look at *ok to tell them apart. readRows answers a failure by turning the
// column into variants.
QVariant coerceToFieldType(const QVariant& v, TFieldType t, bool* ok)
{
    *ok = true;
    if (!v.isValid() || v.isNull())
        return QVariant();
    const int id = v.typeId();
    // Byte arrays count as text, so digits that arrive as a blob can still become a number.
    const bool isText = id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QChar;
    switch (storageFor(t)) {
    case Storage::Int: {
        if (t == ftBoolean) {
            if (id == QMetaType::Bool)
                return v;
            if (isText)
                return textToBool(v.toString(), ok);
            bool nok = false;
            const double d = v.toDouble(&nok);
            if (!nok) {
                *ok = false;
                return {};
            }
            return d != 0;
        }
        qint64 n = 0;
        if (isText) {
            const QString s = v.toString().trimmed();
            bool iok = false;
            // Tried before the double so that long integers keep all their digits:
            // 9007199254740993 would come back from a double as 9007199254740992.
            n = s.toLongLong(&iok);
            if (!iok) {
                const double d = s.toDouble(&iok);
                // The bound lies just below 2^63 (about 9.223e18), so llround cannot overflow.
                // Text such as "12.7" is accepted and becomes 13.
                if (!iok || std::isnan(d) || std::fabs(d) > 9.2e18) {
                    *ok = false;
                    return {};
                }
                n = qint64(std::llround(d));
            }
        } else if (id == QMetaType::Double || id == QMetaType::Float) {
            const double d = v.toDouble();
            if (std::isnan(d) || std::fabs(d) > 9.2e18) {
                *ok = false;
                return {};
            }
            // Halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
            n = qint64(std::llround(d));
        } else if (id == QMetaType::Bool) {
            n = v.toBool() ? 1 : 0;
        } else {
            bool iok = false;
            n = v.toLongLong(&iok);
            if (!iok) {
                *ok = false;
                return {};
            }
        }
        if (t == ftLargeint)
            return QVariant(qlonglong(n));
        if (t == ftSmallint && (n < -32768 || n > 32767)) {
            *ok = false;
            return {};
        }
        if (t == ftWord && (n < 0 || n > 65535)) {
            *ok = false;
            return {};
        }
        // The remaining integer types widen instead of failing: 3000000000 is returned as a
        // qlonglong, and get() reads it back the same way.
        if (n < INT_MIN || n > INT_MAX)
            return QVariant(qlonglong(n));
        return QVariant(int(n));
    }
    case Storage::Float: {
        if (isText) {
            bool dok = false;
            const double d = v.toString().trimmed().toDouble(&dok);
            if (!dok) {
                *ok = false;
                return {};
            }
            return d;
        }
        if (id == QMetaType::Bool)
            return v.toBool() ? 1.0 : 0.0;
        bool dok = false;
        const double d = v.toDouble(&dok);
        if (!dok) {
            *ok = false;
            return {};
        }
        return d;
    }
    case Storage::Text:
        if (id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime)
            return dateTimeText(v);
        if (id == QMetaType::Bool)
            return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        // Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written as 0.3.
        if (id == QMetaType::Double || id == QMetaType::Float)
            return QString::number(v.toDouble(), 'g', 15);
        if (id == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        return v.toString();
    case Storage::Bytes:
        if (id == QMetaType::QByteArray)
            return v;
        return v.toString().toUtf8();
    case Storage::DateTime: {
        QDateTime dt;
        if (id == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (id == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else if (id == QMetaType::QTime)
            dt = QDateTime(QDate(1899, 12, 30), v.toTime());
        else if (isText)
            dt = textToDateTime(v.toString(), ok);
        else {
            bool dok = false;
            const double days = v.toDouble(&dok);  // day number counted from 1899-12-30
            if (!dok) {
                *ok = false;
                return {};
            }
            // Rounds to whole milliseconds before adding the base day: 1.5 is 129600000 ms, giving
            // 1899-12-31 12:00.
            dt = msToDateTime(QDate(1899, 12, 30).toJulianDay() * qint64(86400000) + qint64(std::llround(days * 86400000.0)));
        }
        // Catches both unreadable text and a date-time value that was invalid from the start.
        if (!*ok || !dt.isValid()) {
            *ok = false;
            return {};
        }
        if (t == ftDate)
            return dt.date();
        if (t == ftTime)
            return dt.time();
        return dt;
    }
    case Storage::Variant:
        return v;
    }
    return v;
}

// Empties all the vectors, not just those of the new storage, because a column can change storage
// here. Its rows are lost, so a caller that needs them must save or count them first.
void Column::init(TFieldType t)
{
    type = t;
    storage = storageFor(t);
    nulls.clear();
    ints.clear();
    floats.clear();
    offs.clear();
    lens.clear();
    pool.clear();
    vars.clear();
}

// The byte pool is left out because the row count says nothing of text lengths; readRows sizes it
// after 1024 rows.
void Column::reserve(size_t n)
{
    nulls.reserve(n);
    switch (storage) {
    case Storage::Int: case Storage::DateTime: ints.reserve(n); break;
    case Storage::Float: floats.reserve(n); break;
    case Storage::Text: case Storage::Bytes: offs.reserve(n); lens.reserve(n); break;
    case Storage::Variant: vars.reserve(n); break;
    }
}

// Adds a placeholder value beside the flag, so that row r stays at index r in the value vectors.
void Column::appendNull()
{
    nulls.push_back(1);
    switch (storage) {
    case Storage::Int: case Storage::DateTime: ints.push_back(0); break;
    case Storage::Float: floats.push_back(0); break;
    case Storage::Text: case Storage::Bytes: offs.push_back(pool.size()); lens.push_back(0); break;
    case Storage::Variant: vars.emplace_back(); break;
    }
}

void Column::appendBytes(std::string_view v)
{
    nulls.push_back(0);
    // The offset is taken before the pool grows: with 5 bytes in the pool, "abc" gets offset 5 and
    // length 3.
    offs.push_back(pool.size());
    lens.push_back(uint32_t(v.size()));
    pool.append(v.data(), v.size());
}

// Does not report a failed conversion: the text "abc" would enter an integer column as 0. Values
// must have passed through coerceToFieldType or come from get().
void Column::appendVariant(const QVariant& c)
{
    if (!c.isValid() || c.isNull()) {
        appendNull();
        return;
    }
    switch (storage) {
    case Storage::Int: appendInt(c.typeId() == QMetaType::Bool ? (c.toBool() ? 1 : 0) : c.toLongLong()); break;
    case Storage::Float: appendFloat(c.toDouble()); break;
    case Storage::Text: {
        const QByteArray u = c.toString().toUtf8();
        appendBytes(std::string_view(u.constData(), size_t(u.size())));
        break;
    }
    case Storage::Bytes: {
        const QByteArray b = c.toByteArray();
        appendBytes(std::string_view(b.constData(), size_t(b.size())));
        break;
    }
    case Storage::DateTime: {
        appendInt(variantToMs(c));
        break;
    }
    case Storage::Variant: nulls.push_back(0); vars.push_back(c); break;
    }
}

// `r` must be below size(); the arrays do not check it.
QVariant Column::get(size_t r) const
{
    if (nulls[r])
        return QVariant();
    switch (storage) {
    case Storage::Int:
        if (type == ftBoolean)
            return ints[r] != 0;
        if (type == ftLargeint || ints[r] < INT_MIN || ints[r] > INT_MAX)
            return QVariant(qlonglong(ints[r]));
        return QVariant(int(ints[r]));
    case Storage::Float: return floats[r];
    case Storage::Text: {
        const auto v = bytesView(r);
        return QString::fromUtf8(v.data(), qsizetype(v.size()));
    }
    case Storage::Bytes: {
        const auto v = bytesView(r);
        return QByteArray(v.data(), qsizetype(v.size()));
    }
    case Storage::DateTime: {
        const QDateTime dt = msToDateTime(ints[r]);
        if (type == ftDate)
            return dt.date();
        if (type == ftTime)
            return dt.time();
        return dt;
    }
    case Storage::Variant: return vars[r];
    }
    return {};
}

void Column::set(size_t r, const QVariant& c)
{
    if (!c.isValid() || c.isNull()) {
        // The old value stays behind the flag, where get() does not look. For text and bytes its
        // slice also remains available to a later value.
        nulls[r] = 1;
        if (storage == Storage::Variant)
            vars[r] = QVariant();
        return;
    }
    nulls[r] = 0;
    switch (storage) {
    case Storage::Int: ints[r] = c.typeId() == QMetaType::Bool ? (c.toBool() ? 1 : 0) : c.toLongLong(); break;
    case Storage::Float: floats[r] = c.toDouble(); break;
    case Storage::Text: case Storage::Bytes: {
        const QByteArray b = storage == Storage::Text ? c.toString().toUtf8() : c.toByteArray();
        // A value that fits overwrites its old slice; a longer one goes to the end of the pool and
        // the old bytes stay unused. After "hello" becomes "hi" the length is 2, so "hey" then
        // takes a new slice.
        if (size_t(b.size()) <= lens[r]) {
            // An empty pool has no storage to copy into; an empty value needs none.
            if (!b.isEmpty())
                std::memcpy(pool.data() + offs[r], b.constData(), size_t(b.size()));
        } else {
            offs[r] = pool.size();
            pool.append(b.constData(), size_t(b.size()));
        }
        lens[r] = uint32_t(b.size());
        break;
    }
    case Storage::DateTime: {
        ints[r] = variantToMs(c);
        break;
    }
    case Storage::Variant: vars[r] = c; break;
    }
}

// The field type is kept and only the storage changes, so the column can hold values its type does
// not fit.
void Column::toVariantStorage()
{
    if (storage == Storage::Variant)
        return;
    std::vector<QVariant> v;
    v.reserve(nulls.size());
    // get() depends on the present storage, so all values are read before it is switched.
    for (size_t r = 0; r < nulls.size(); ++r)
        v.push_back(get(r));
    // Moved out first because init() clears the flags. init() also sets the storage that belongs
    // to the type, so Variant is assigned after it.
    const auto n = std::move(nulls);
    init(type);
    storage = Storage::Variant;
    nulls = n;
    vars = std::move(v);
}

// Counts reserved capacity, not just rows in use. Data that variants hold outside their own object
// is not included.
size_t Column::memoryBytes() const
{
    return nulls.capacity() + ints.capacity() * 8 + floats.capacity() * 8 + offs.capacity() * 8 + lens.capacity() * 4 +
           pool.capacity() + vars.capacity() * sizeof(QVariant);
}

// Columns beyond the end of `canonical` receive null, so each column grows by one entry. Returns
// the new row's index.
uint32_t RowStore::appendRow(const std::vector<QVariant>& canonical)
{
    for (size_t c = 0; c < cols.size(); ++c)
        cols[c].appendVariant(c < canonical.size() ? canonical[c] : QVariant());
    status.push_back(usUnmodified);
    return uint32_t(status.size() - 1);
}

std::vector<QVariant> RowStore::rowValues(uint32_t r) const
{
    std::vector<QVariant> v;
    v.reserve(cols.size());
    for (const Column& c : cols)
        v.push_back(c.get(r));
    return v;
}

// `canonical` needs a value for each column, as nothing is filled in here. The row's status and
// originals are left to the caller.
void RowStore::setRow(uint32_t r, const std::vector<QVariant>& canonical)
{
    for (size_t c = 0; c < cols.size(); ++c)
        cols[c].set(r, canonical[c]);
}

// Removes the columns themselves, not just their rows, so they must be set up again before a row
// is stored.
void RowStore::clear()
{
    cols.clear();
    status.clear();
    originals.clear();
}

// Adds up the status bytes and the columns; the kept original values are not part of the sum.
size_t RowStore::memoryBytes() const
{
    size_t n = status.capacity();
    for (const Column& c : cols)
        n += c.memoryBytes();
    return n;
}

}  // namespace qdb
