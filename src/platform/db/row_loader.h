#pragma once
// Internal: reads the rows of a provider's result into the column store,
// all at once or some at a time. Templates, so a driver's own result class
// is read without virtual calls.
#include "platform/db/db_driver.h"
#include "platform/db/row_store.h"

#include <QDateTime>
#include <algorithm>
#include <climits>

namespace qdb {

// One value of a result as the provider gave it.
template <class R>
QVariant nativeValueOf(R& r, int c)
{
    switch (r.kind(c)) {
    case NativeKind::Null: return QVariant();
    case NativeKind::Int: return QVariant(qlonglong(r.int64(c)));
    case NativeKind::Float: return r.float64(c);
    case NativeKind::Text: {
        const auto t = r.text(c);
        return QString::fromUtf8(t.data(), qsizetype(t.size()));
    }
    case NativeKind::Blob: {
        const auto b = r.blob(c);
        return QByteArray(b.data(), qsizetype(b.size()));
    }
    }
    return {};
}

// Decides the type of an expression column from its first value.
inline TFieldType typeOfFirstValue(NativeKind k, qint64 n)
{
    switch (k) {
    case NativeKind::Int: return (n < INT_MIN || n > INT_MAX) ? ftLargeint : ftInteger;
    case NativeKind::Float: return ftFloat;
    case NativeKind::Text: return ftWideString;
    case NativeKind::Blob: return ftBlob;
    default: return ftUnknown;
    }
}

// Sets up the store's columns for the rows of `r` (meta from the result).
template <class R>
void beginRows(R& r, RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& p, int maxRecords, qint64 expectedRows)
{
    meta = r.columns();
    const int nc = int(meta.size());
    store.cols.resize(size_t(nc));
    p = LoadProgress();
    p.undecided.assign(size_t(nc), 0);
    for (int c = 0; c < nc; ++c) {
        store.cols[size_t(c)].init(meta[size_t(c)].type);
        if (meta[size_t(c)].type == ftUnknown) {
            p.undecided[size_t(c)] = 1;
            p.anyUndecided = true;
        }
    }
    if (r.rowCountHint() > expectedRows)
        expectedRows = r.rowCountHint();
    if (maxRecords > 0 && expectedRows > maxRecords)
        expectedRows = maxRecords;
    p.maxRecords = maxRecords;
    p.expectedRows = expectedRows;
    if (expectedRows > 0)
        for (auto& col : store.cols)
            col.reserve(size_t(expectedRows));
}

// Reads up to `limit` more rows into the store; sets p.done after the last.
// Returns the rows read.
template <class R>
size_t readRows(R& r, RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& p, size_t limit)
{
    const int nc = int(meta.size());
    size_t read = 0;
    while (read < limit && (p.maxRecords <= 0 || p.rows < size_t(p.maxRecords))) {
        bool more = false;
        try {
            more = r.next();
        } catch (...) {
            // The rows read before the failure stay whole rows of the store.
            store.status.resize(store.status.size() + read, usUnmodified);
            throw;
        }
        if (!more) {
            p.done = true;
            break;
        }
        if (p.rows == 1024 && p.expectedRows > 2048) {
            // Text pools sized by the average length of the first rows.
            for (auto& col : store.cols)
                if (col.storage == Storage::Text || col.storage == Storage::Bytes)
                    col.pool.reserve(size_t(double(col.pool.size()) / 1024.0 * double(p.expectedRows) * 1.05) + 64);
        }
        for (int c = 0; c < nc; ++c) {
            Column& col = store.cols[size_t(c)];
            const NativeKind k = r.kind(c);
            if (k == NativeKind::Null) {
                col.appendNull();
                continue;
            }
            if (p.anyUndecided && p.undecided[size_t(c)]) {
                const TFieldType t = typeOfFirstValue(k, k == NativeKind::Int ? r.int64(c) : 0);
                meta[size_t(c)].type = t;
                if (t == ftWideString)
                    meta[size_t(c)].size = 255;
                const size_t nulls = col.size();
                col.init(t);
                for (size_t i = 0; i < nulls; ++i)
                    col.appendNull();
                p.undecided[size_t(c)] = 0;
                p.anyUndecided = std::find(p.undecided.begin(), p.undecided.end(), 1) != p.undecided.end();
            }
            switch (col.storage) {
            case Storage::Int:
                if (k == NativeKind::Int) {
                    col.appendInt(r.int64(c));
                    continue;
                }
                break;
            case Storage::Float:
                if (k == NativeKind::Float || k == NativeKind::Int) {
                    col.appendFloat(k == NativeKind::Float ? r.float64(c) : double(r.int64(c)));
                    continue;
                }
                break;
            case Storage::Text:
                if (k == NativeKind::Text) {
                    col.appendBytes(r.text(c));
                    continue;
                }
                break;
            case Storage::Bytes:
                if (k == NativeKind::Blob || k == NativeKind::Text) {
                    col.appendBytes(k == NativeKind::Blob ? r.blob(c) : r.text(c));
                    continue;
                }
                break;
            case Storage::DateTime:
                if (k == NativeKind::Text) {
                    bool ok = false;
                    const QDateTime dt = parseDateTimeText(r.text(c), &ok);
                    if (ok) {
                        col.appendInt(dateTimeToMs(dt));
                        continue;
                    }
                }
                break;
            case Storage::Variant:
                col.appendVariant(nativeValueOf(r, c));
                continue;
            }
            // A value of another kind than the column's: convert it when it
            // fits, else keep the column as variants.
            const QVariant v = nativeValueOf(r, c);
            bool ok = false;
            const QVariant cv = coerceToFieldType(v, col.type, &ok);
            if (ok) {
                col.appendVariant(cv);
            } else {
                col.toVariantStorage();
                col.appendVariant(v);
            }
        }
        ++p.rows;
        ++read;
    }
    if (p.maxRecords > 0 && p.rows >= size_t(p.maxRecords))
        p.done = true;
    store.status.resize(store.status.size() + read, usUnmodified);
    if (p.done)
        finishRows(store, meta, p);
    return read;
}

}  // namespace qdb
