// The Access module (libqelor_access.so): reads Access files through
// mdbtools' library, which with GLib is loaded only by a session that
// imports an Access file.
#include "platform/access/module/access_reader.h"

#include <QFile>
#include <QFileInfo>
#include <memory>
#include <vector>

extern "C" {
#include <mdbtools.h>
}

namespace {

// A failure of a read, turned into the caller's message at the interface.
struct ReadFailure {
    QString message;
};

// A column type without a case here comes back as Other, so a table holding one can still be
// described instead of failing as a whole.
AccessType typeOf(int mdbType)
{
    switch (mdbType) {
    case MDB_BOOL: return AccessType::Boolean;
    case MDB_BYTE: return AccessType::Byte;
    case MDB_INT: return AccessType::Integer;
    case MDB_LONGINT: return AccessType::LongInteger;
    case MDB_MONEY: return AccessType::Money;
    case MDB_FLOAT: return AccessType::Single;
    case MDB_DOUBLE: return AccessType::Double;
    case MDB_DATETIME: return AccessType::DateTime;
    case MDB_BINARY: return AccessType::Binary;
    case MDB_TEXT: return AccessType::Text;
    case MDB_OLE: return AccessType::Ole;
    case MDB_MEMO: return AccessType::Memo;
    case MDB_REPID: return AccessType::ReplicationId;
    case MDB_NUMERIC: return AccessType::Numeric;
    default: return AccessType::Other;
    }
}

// A text mdbtools allocated, taken over and freed.
QString takeText(char* text)
{
    // A null text becomes a null QString and there is nothing to free.
    if (!text)
        return {};
    // fromUtf8 copies the bytes, so the buffer can be freed straight after; g_free is the
    // counterpart of GLib's allocation.
    QString s = QString::fromUtf8(text);
    g_free(text);
    return s;
}

// Frees a table definition at the end of the scope, also when a row callback throws out of the
// read. It is handed on by reference, because a copy would free the same definition a second time.
struct TableHandle {
    MdbTableDef* table = nullptr;
    ~TableHandle()
    {
        if (table)
            mdb_free_tabledef(table);
    }
};

// The entries in `tables` are borrowed from the catalog of `mdb` and are never freed here; they
// are usable only as long as that handle is open.
class Reader final : public AccessReader {
public:
    QString path;
    MdbHandle* mdb = nullptr;
    QList<MdbCatalogEntry*> tables;

    // Compares the full name, case-sensitively. Since `tables` holds user tables only, the name of
    // a system table also ends in the failure. It throws, so callers have to run inside guarded().
    MdbCatalogEntry* entry(const QString& name) const
    {
        for (MdbCatalogEntry* e : tables)
            if (QString::fromUtf8(e->object_name) == name)
                return e;
        throw ReadFailure{QStringLiteral("Access数据库%1中没有表%2。").arg(QFileInfo(path).fileName(), name)};
    }

    // Reads a table's definition; with `indexes` also its indexes, which the
    // engine reads from the definition right after the columns.
    void open(TableHandle& h, const QString& name, bool indexes = false) const
    {
        // When entry() throws, h.table is still null and the handle has nothing to free.
        h.table = mdb_read_table(entry(name));
        if (!h.table)
            throw ReadFailure{QStringLiteral("无法读取Access数据库%1中的表%2。").arg(QFileInfo(path).fileName(), name)};
        mdb_read_columns(h.table);
        if (indexes)
            mdb_read_indices(h.table);
        // Puts the read position before the first row, where readRows() has to start.
        mdb_rewind_table(h.table);
    }

    // Gives the length of a Text column in characters: a col_size of 100 means 50 characters, but
    // in a Jet 3 file it means 100.
    int textSize(const MdbColumn* c) const
    {
        // Jet 4 keeps text in two bytes per character.
        return mdb->f->jet_version == MDB_VER_JET3 ? c->col_size : c->col_size / 2;
    }

    ~Reader() override
    {
        // The handle is null when the file could not be opened; a reader given up after a failed
        // catalog read closes its file here.
        if (mdb)
            mdb_close(mdb);
    }

    QStringList TableNames() const override
    {
        QStringList names;
        for (MdbCatalogEntry* e : tables)
            names << QString::fromUtf8(e->object_name);
        return names;
    }

    bool Table(const QString& name, AccessTable* table, QString* error) const override
    {
        // The assignment comes after readTable() has returned, so a failure leaves the caller's
        // table as it was.
        return guarded(error, [&] { *table = readTable(name); });
    }

    bool RowCount(const QString& name, int* count, QString* error) const override
    {
        // The count is the one kept in the table's definition; no row is read for it.
        return guarded(error, [&] {
            TableHandle h;
            open(h, name);
            *count = int(h.table->num_rows);
        });
    }

    bool ReadRows(const QString& name, const std::function<void(const QVariantList& values)>& row,
                  QString* error) const override
    {
        return guarded(error, [&] { readRows(name, row); });
    }

private:
    // Runs `fn` and turns a ReadFailure into false with its message. Other exceptions pass
    // through, and on success `error` is left untouched.
    template <class Fn>
    static bool guarded(QString* error, Fn&& fn)
    {
        try {
            fn();
            return true;
        } catch (const ReadFailure& f) {
            *error = f.message;
            return false;
        }
    }

    AccessTable readTable(const QString& name) const
    {
        TableHandle h;
        open(h, name, true);
        AccessTable t;
        t.name = name;
        for (unsigned i = 0; i < h.table->num_cols; ++i) {
            auto* c = static_cast<MdbColumn*>(g_ptr_array_index(h.table->columns, i));
            AccessColumn col;
            col.name = QString::fromUtf8(c->name);
            col.type = typeOf(c->col_type);
            // Only Text is converted to characters; the other types keep the size as the
            // definition gives it.
            col.size = col.type == AccessType::Text ? textSize(c) : c->col_size;
            col.precision = c->col_prec;
            col.scale = c->col_scale;
            col.autoNumber = c->is_long_auto != 0;
            // The property comes as text or as null. Only a text starting with y or Y makes the
            // column required, so a column without the property is optional.
            const char* required = mdb_col_get_prop(c, "Required");
            col.required = required && (required[0] == 'y' || required[0] == 'Y');
            t.columns << col;
        }
        if (GPtrArray* indexes = h.table->indices) {
            for (unsigned i = 0; i < indexes->len; ++i) {
                auto* idx = static_cast<MdbIndex*>(g_ptr_array_index(indexes, i));
                // Type 2 is the far end of a relationship, no index of this table.
                if (idx->index_type == 2)
                    continue;
                AccessIndex index;
                index.name = QString::fromUtf8(idx->name);
                // Type 1 is the primary key, which counts as unique even if its flags do not say
                // so.
                index.primaryKey = idx->index_type == 1;
                index.unique = index.primaryKey || (idx->flags & MDB_IDX_UNIQUE);
                // Key columns are numbered from 1, so key number 3 means t.columns[2]. The loop
                // also stops at MDB_MAX_IDX_COLS, the size of the library's key array, and numbers
                // outside the column list are skipped.
                for (unsigned k = 0; k < idx->num_keys && k < MDB_MAX_IDX_COLS; ++k) {
                    const int col = idx->key_col_num[k] - 1;
                    if (col >= 0 && col < t.columns.size())
                        index.columns << t.columns[col].name;
                }
                // An index left without a single known column is dropped.
                if (!index.columns.isEmpty())
                    t.indexes << index;
            }
        }
        return t;
    }

    void readRows(const QString& name, const std::function<void(const QVariantList&)>& row) const
    {
        TableHandle h;
        open(h, name);
        const unsigned n = h.table->num_cols;
        // Every column is bound: the reader of OLE values starts from the bound
        // value. The values themselves are taken from the row (a bound text is
        // cut at the bind size).
        const size_t bindSize = mdb->bind_size ? mdb->bind_size : MDB_BIND_SIZE;
        // The buffers are sized once and never resized afterwards, because the library keeps the
        // pointers bound below and writes through them on each fetch.
        std::vector<std::vector<char>> bound(n, std::vector<char>(bindSize + 1));
        std::vector<int> boundLen(n);
        // The library numbers bound columns from 1, while its column array starts at 0.
        for (unsigned i = 0; i < n; ++i)
            mdb_bind_column(h.table, int(i) + 1, bound[i].data(), &boundLen[i]);
        // One list serves all rows; a callback that wants to keep a row has to copy it.
        QVariantList values;
        while (mdb_fetch_row(h.table)) {
            values.clear();
            for (unsigned i = 0; i < n; ++i) {
                auto* c = static_cast<MdbColumn*>(g_ptr_array_index(h.table->columns, i));
                // The start is an offset into the page buffer that the fetch has just filled.
                const int start = c->cur_value_start;
                const int len = c->cur_value_len;
                // A yes/no value lives in the row's null mask; the bound text tells it.
                if (c->col_type == MDB_BOOL) {
                    // This test has to stay ahead of the length test, which would otherwise turn a
                    // yes/no value without bytes into a null. The comparison with "1" relies on
                    // mdb_set_boolean_fmt_numbers(), called when the file is opened.
                    values << QVariant(qstrcmp(bound[i].data(), "1") == 0);
                    continue;
                }
                // A value without bytes becomes an invalid QVariant, whatever the column's type.
                if (len == 0) {
                    values << QVariant();
                    continue;
                }
                unsigned char* buf = mdb->pg_buf;
                switch (c->col_type) {
                case MDB_BYTE: values << QVariant(int(mdb_get_byte(buf, start))); break;
                // The cast restores the sign: the stored bits 0xFFFF are -1, not 65535.
                case MDB_INT: values << QVariant(int(qint16(mdb_get_int16(buf, start)))); break;
                case MDB_LONGINT: values << QVariant(qlonglong(qint32(mdb_get_int32(buf, start)))); break;
                case MDB_FLOAT: values << QVariant(double(mdb_get_single(buf, start))); break;
                case MDB_DOUBLE: values << QVariant(mdb_get_double(buf, start)); break;
                case MDB_DATETIME: values << QVariant(AccessDaysToDateTime(mdb_get_double(buf, start))); break;
                // Money and Numeric are passed on as text, which keeps their decimal digits free
                // of a double's rounding.
                case MDB_MONEY: values << QVariant(takeText(mdb_money_to_string(mdb, start))); break;
                case MDB_NUMERIC: values << QVariant(takeText(mdb_numeric_to_string(mdb, start, c->col_scale, c->col_prec))); break;
                // The QByteArray takes a copy, since the page buffer is reused by later reads.
                case MDB_BINARY: values << QVariant(QByteArray(reinterpret_cast<const char*>(buf + start), len)); break;
                case MDB_OLE: {
                    size_t size = 0;
                    void* data = mdb_ole_read_full(mdb, c, &size);
                    values << (data ? QVariant(QByteArray(static_cast<const char*>(data), qsizetype(size))) : QVariant());
                    // The bytes have been copied by now; free() also accepts the null of a value
                    // that could not be read.
                    free(data);
                    break;
                }
                default: values << QVariant(takeText(mdb_col_to_string(mdb, buf, start, c->col_type, len))); break;
                }
            }
            row(values);
        }
    }
};

}  // namespace

// The caller owns the reader it gets. Until release() the unique_ptr holds it, so each early
// return destroys it.
extern "C" Q_DECL_EXPORT AccessReader* qelorOpenAccessFile(const QString* path, QString* error)
{
    auto reader = std::make_unique<Reader>();
    reader->path = *path;
    reader->mdb = mdb_open(QFile::encodeName(*path).constData(), MDB_NOFLAGS);
    if (!reader->mdb) {
        *error = QStringLiteral("%1不是可以读取的Access数据库文件。").arg(*path);
        return nullptr;
    }
    // Makes yes/no values come out as "1" and "0", which readRows() compares against.
    mdb_set_boolean_fmt_numbers(reader->mdb);
    if (!mdb_read_catalog(reader->mdb, MDB_TABLE)) {
        *error = QStringLiteral("无法读取Access数据库文件%1的目录。").arg(*path);
        return nullptr;  // the reader closes the file
    }
    for (unsigned i = 0; i < reader->mdb->num_catalog; ++i) {
        auto* e = static_cast<MdbCatalogEntry*>(g_ptr_array_index(reader->mdb->catalog, i));
        // System tables are left out here, which hides them from all methods of the reader.
        if (e->object_type == MDB_TABLE && mdb_is_user_table(e))
            reader->tables << e;
    }
    return reader.release();
}
