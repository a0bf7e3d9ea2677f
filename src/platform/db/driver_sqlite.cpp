// SQLite driver over the sqlite3 C API: the store of Jet-provider libraries.
#include "platform/db/db_driver.h"
#include "platform/db/library_file.h"
#include "platform/db/row_loader.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <QHash>
#include <algorithm>
#include <cstring>
#include <future>
#include <optional>
#include <memory>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace qdb {

QString Dialect::quote(const QString& name) const
{
    if (kind == PostgreSQL || kind == ODBC)
        return QLatin1Char('"') + QString(name).replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    return QLatin1Char('[') + QString(name).replace(QLatin1String("]"), QLatin1String("]]")) + QLatin1Char(']');
}

QString dateTimeText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: {
        const QTime t = v.toTime();
        return t.toString(t.msec() ? QStringLiteral("HH:mm:ss.zzz") : QStringLiteral("HH:mm:ss"));
    }
    default: {
        const QDateTime dt = v.toDateTime();
        return dt.toString(dt.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    }
}

QDateTime parseDateTimeText(std::string_view text, bool* ok)
{
    // Fast path for "yyyy-MM-dd[ HH:mm[:ss[.zzz]]]" and "yyyy-MM-ddTHH..."
    auto digits = [&](size_t pos, size_t count, int& out) {
        if (pos + count > text.size())
            return false;
        int v = 0;
        for (size_t i = 0; i < count; ++i) {
            const char c = text[pos + i];
            if (c < '0' || c > '9')
                return false;
            v = v * 10 + (c - '0');
        }
        out = v;
        return true;
    };
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, ms = 0;
    if (digits(0, 4, y) && text.size() >= 10 && text[4] == '-' && digits(5, 2, mo) && text[7] == '-' && digits(8, 2, d)) {
        size_t p = 10;
        if (p < text.size() && (text[p] == ' ' || text[p] == 'T')) {
            if (!digits(p + 1, 2, h) || p + 3 >= text.size() || text[p + 3] != ':' || !digits(p + 4, 2, mi)) {
                *ok = false;
                return {};
            }
            p += 6;
            if (p < text.size() && text[p] == ':') {
                if (!digits(p + 1, 2, s)) {
                    *ok = false;
                    return {};
                }
                p += 3;
                if (p < text.size() && text[p] == '.') {
                    int frac = 0, n = 0;
                    ++p;
                    while (p < text.size() && text[p] >= '0' && text[p] <= '9') {
                        if (n < 3) {
                            frac = frac * 10 + (text[p] - '0');
                            ++n;
                        }
                        ++p;
                    }
                    while (n < 3) {
                        frac *= 10;
                        ++n;
                    }
                    ms = frac;
                }
            }
        }
        const QDate date(y, mo, d);
        const QTime time(h, mi, s, ms);
        *ok = date.isValid() && time.isValid();
        return QDateTime(date, time);
    }
    // A time alone.
    if (digits(0, 2, h) && text.size() >= 5 && text[2] == ':' && digits(3, 2, mi)) {
        if (text.size() >= 8 && text[5] == ':')
            digits(6, 2, s);
        const QTime t(h, mi, s);
        *ok = t.isValid();
        return QDateTime(QDate(1899, 12, 30), t);
    }
    const QString str = QString::fromUtf8(text.data(), qsizetype(text.size())).trimmed();
    QDateTime dt = QDateTime::fromString(str, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(str, Qt::ISODate);
    *ok = dt.isValid();
    return dt;
}

namespace {

// The error of a statement that failed on `db`: a read-only library and a
// library held by another user's change get messages of their own; the
// statement goes to the diagnostic log, not into the message.
[[noreturn]] void fail(sqlite3* db, const QString& what, const QString& sql = QString())
{
    const int code = db ? (sqlite3_extended_errcode(db) & 0xff) : SQLITE_NOMEM;
    const QString reason = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
    if (code == SQLITE_READONLY) {
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        const QString message = ReadOnlyLibraryMessage(QString::fromUtf8(file ? file : ""));
        logFailedStatement(message, sql);
        throw EDatabaseError(message);
    }
    const QString message = QStringLiteral("SQLite: %1: %2").arg(what, reason);
    if (!sql.isEmpty())
        logFailedStatement(message, sql);
    if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
        throw EDatabaseBusy(message);
    throw EDatabaseError(message);
}

void bindAll(sqlite3* db, sqlite3_stmt* st, const QVariantList& params, const QString& sql)
{
    const int expected = sqlite3_bind_parameter_count(st);
    if (expected != params.size()) {
        const QString message = QStringLiteral("SQLite: the statement expects %1 parameter value(s), %2 given")
                                    .arg(expected).arg(params.size());
        logFailedStatement(message, sql);
        throw EDatabaseError(message);
    }
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params[i];
        int rc = SQLITE_OK;
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(st, i + 1);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(st, i + 1, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::Short:
            case QMetaType::UShort: case QMetaType::Char: case QMetaType::SChar: case QMetaType::UChar:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
                break;
            case QMetaType::ULongLong: case QMetaType::ULong:
                rc = sqlite3_bind_int64(st, i + 1, qint64(v.toULongLong()));
                break;
            case QMetaType::Double: case QMetaType::Float:
                rc = sqlite3_bind_double(st, i + 1, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                rc = sqlite3_bind_blob64(st, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime: {
                const QByteArray t = dateTimeText(v).toUtf8();
                rc = sqlite3_bind_text64(st, i + 1, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text64(st, i + 1, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
                break;
            }
            }
        }
        if (rc != SQLITE_OK)
            fail(db, QStringLiteral("cannot bind parameter %1").arg(i + 1), sql);
    }
}

// A statement prepared once on a connection and run again and again (the
// statements a snapshot read begins and ends with). What such a statement
// does happens when it runs, so running it again does it again.
struct RepeatedStatement {
    sqlite3_stmt* st = nullptr;
    // Runs the statement; false when it fails.
    bool run(sqlite3* db, const char* sql)
    {
        if (!st && sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            return false;
        }
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        sqlite3_reset(st);
        return rc == SQLITE_DONE;
    }
    void finalize()
    {
        sqlite3_finalize(st);
        st = nullptr;
    }
};

// A read-only connection for snapshot reads, with the statements every read
// on it begins and ends with.
struct ReaderConnection {
    sqlite3* db = nullptr;
    RepeatedStatement begin, schemaCheck, commit;
    void close()
    {
        begin.finalize();
        schemaCheck.finalize();
        commit.finalize();
        sqlite3_close_v2(db);
        db = nullptr;
    }
};

// A read-only connection of its own for a read that goes on beside the
// main connection's work (WAL mode: it reads the snapshot of its start and
// blocks no writer). It reads the file through a memory map (no system call
// per page); the map goes with the read, so that a spare reader holds none
// of the file's pages. When its result is done it goes back to the
// driver's spare readers, or is closed when the driver is gone.
struct Reader {
    ReaderConnection conn;
    std::weak_ptr<std::vector<ReaderConnection>> spares;
    bool mapped = false;  // the read goes through a memory map
    ~Reader()
    {
        if (!conn.db)
            return;
        // The read transaction of the snapshot ends with its result.
        const bool ended = sqlite3_get_autocommit(conn.db) || conn.commit.run(conn.db, "COMMIT");
        if (mapped)
            sqlite3_exec(conn.db, "PRAGMA mmap_size=0", nullptr, nullptr, nullptr);
        const auto list = spares.lock();
        if (ended && list && list->size() < 2)
            list->push_back(conn);
        else
            conn.close();
    }
};

class SqliteResult final : public Result {
public:
    SqliteResult(sqlite3* db, sqlite3_stmt* st, QString sql, bool flagsReadFalse, std::shared_ptr<Reader> reader = nullptr)
        : db_(db), st_(st), sql_(std::move(sql)), reader_(std::move(reader))
    {
        const int n = sqlite3_column_count(st_);
        cols_.resize(size_t(n));
        // The columns of one table share its name, most share their name
        // with their origin, and a few declared types serve many columns:
        // each such text is made once.
        const char* lastTable = nullptr;
        QString lastTableName;
        std::vector<std::pair<const char*, QString>> declTypes;
        for (int i = 0; i < n; ++i) {
            ColumnMeta& c = cols_[size_t(i)];
            const char* name = sqlite3_column_name(st_, i);
            c.name = QString::fromUtf8(name);
            if (const char* d = sqlite3_column_decltype(st_, i)) {
                auto known = std::find_if(declTypes.begin(), declTypes.end(),
                                          [d](const auto& e) { return std::strcmp(e.first, d) == 0; });
                if (known == declTypes.end())
                    known = declTypes.insert(declTypes.end(), {d, QString::fromUtf8(d)});
                c.declType = known->second;
            }
            const char* table = sqlite3_column_table_name(st_, i);
            if (table) {
                if (!lastTable || std::strcmp(lastTable, table) != 0) {
                    lastTable = table;
                    lastTableName = QString::fromUtf8(table);
                }
                c.table = lastTableName;
            }
            const char* origin = sqlite3_column_origin_name(st_, i);
            if (origin)
                c.origin = name && std::strcmp(origin, name) == 0 ? c.name : QString::fromUtf8(origin);
            if (table && *table && origin && *origin) {
                const char* dt = nullptr;
                const char* coll = nullptr;
                int notNull = 0, pk = 0, autoinc = 0;
                const char* dbName = sqlite3_column_database_name(st_, i);
                if (sqlite3_table_column_metadata(db_, dbName, table, origin, &dt, &coll, &notNull, &pk, &autoinc) ==
                    SQLITE_OK) {
                    c.notNull = notNull != 0;
                    c.primaryKey = pk != 0;
                    c.autoInc = autoinc != 0;
                }
            }
            const DeclaredType d = FieldTypeOfDeclared(c.declType);
            c.type = c.autoInc ? ftAutoInc : d.type;
            flagColumns_.push_back(flagsReadFalse && c.type == ftBoolean);
            c.size = d.size;
            c.precision = d.precision;
            c.scale = d.scale;
        }
    }
    ~SqliteResult() override { sqlite3_finalize(st_); }
    const std::vector<ColumnMeta>& columns() const override { return cols_; }
    bool next() override
    {
        if (done_)
            return false;
        valueCol_ = -1;
        const int rc = sqlite3_step(st_);
        if (rc == SQLITE_ROW)
            return true;
        done_ = true;
        if (rc != SQLITE_DONE)
            fail(db_, QStringLiteral("cannot read the rows"), sql_);
        return false;
    }
    // The value of a column of the current row, taken once for the calls
    // that ask for its kind and then its content (the connection is used by
    // one thread at a time, as reading such a value needs).
    sqlite3_value* value(int col)
    {
        if (col != valueCol_) {
            value_ = sqlite3_column_value(st_, col);
            valueCol_ = col;
        }
        return value_;
    }
    NativeKind kind(int col) override
    {
        switch (sqlite3_value_type(value(col))) {
        case SQLITE_INTEGER: return NativeKind::Int;
        case SQLITE_FLOAT: return NativeKind::Float;
        case SQLITE_TEXT: return NativeKind::Text;
        case SQLITE_BLOB: return NativeKind::Blob;
        default:
            // A yes/no column's null reads as false (int64() gives 0 for a null).
            return flagColumns_[size_t(col)] ? NativeKind::Int : NativeKind::Null;
        }
    }
    qint64 int64(int col) override { return sqlite3_value_int64(value(col)); }
    double float64(int col) override { return sqlite3_value_double(value(col)); }
    std::string_view text(int col) override
    {
        sqlite3_value* v = value(col);
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
        return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
    }
    std::string_view blob(int col) override
    {
        sqlite3_value* v = value(col);
        const auto* p = static_cast<const char*>(sqlite3_value_blob(v));
        return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
    }
    void beginLoad(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, int maxRecords,
                   qint64 expectedRows) override
    {
        beginRows(*this, store, meta, progress, maxRecords, expectedRows);
    }
    size_t loadRows(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, size_t limit) override
    {
        return readRows(*this, store, meta, progress, limit);
    }
    // A snapshot's reader connection is this result's alone.
    bool readableOnAnotherThread() const override { return reader_ != nullptr; }

private:
    sqlite3* db_;
    sqlite3_stmt* st_;
    QString sql_;
    std::shared_ptr<Reader> reader_;  // released after the statement is finalized
    std::vector<ColumnMeta> cols_;
    std::vector<bool> flagColumns_;  // per column: a yes/no column
    bool done_ = false;
    int valueCol_ = -1;
    sqlite3_value* value_ = nullptr;
};

class SqliteDriver : public Driver {
public:
    SqliteDriver(sqlite3* db, QString path) : db_(db), path_(std::move(path))
    {
        dialect_.kind = Dialect::SQLite;
        dialect_.name = QStringLiteral("SQLite");
        dialect_.numberedPlaceholders = false;
        dialect_.supportsReturning = true;
        dialect_.bracketsNative = true;
        dialect_.nullFlagsReadFalse = true;
    }
    void keepNullFlags() override { dialect_.nullFlagsReadFalse = false; }
    ~SqliteDriver() override
    {
        if (earlyReader_.valid())
            if (sqlite3* r = earlyReader_.get())
                sqlite3_close_v2(r);
        for (ReaderConnection& r : *spareReaders_)
            r.close();
        spareReaders_->clear();
        spareReaders_.reset();
        journalMode_.finalize();
        sqlite3_finalize(dataVersion_);
        sqlite3_finalize(mainVersion_);
        sqlite3_finalize(tempVersion_);
        sqlite3_close_v2(db_);
    }
    const Dialect& dialect() const override { return dialect_; }

    sqlite3_stmt* prepareOn(sqlite3* db, const QString& sql, const QVariantList& params)
    {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &st, &tail) != SQLITE_OK)
            fail(db, QStringLiteral("cannot run the statement"), sql);
        if (!st)
            throw EDatabaseError(QStringLiteral("SQLite: the statement is empty"));
        try {
            bindAll(db, st, params, sql);
        } catch (...) {
            sqlite3_finalize(st);
            throw;
        }
        return st;
    }
    sqlite3_stmt* prepare(const QString& sql, const QVariantList& params) { return prepareOn(db_, sql, params); }

    std::unique_ptr<Result> query(const QString& sql, const QVariantList& params) override
    {
        forgetColumnsOnRollback(sql);
        sqlite3_stmt* st = prepare(sql, params);
        return std::make_unique<SqliteResult>(db_, st, sql, dialect_.nullFlagsReadFalse);
    }

    // A read-only library is read on this connection (nothing here writes).
    // Otherwise the read needs WAL mode and a connection of its own; within
    // this connection's transaction the rows must show its own uncommitted
    // changes, so they are read at once.
    std::unique_ptr<Result> snapshotQuery(const QString& sql, const QVariantList& params) override
    {
        if (readOnly())
            return query(sql, params);
        if (inTransaction() || !readsOnlyTheFile(sql) || !walMode())
            return nullptr;
        auto reader = std::make_shared<Reader>();
        reader->spares = spareReaders_;
        if (spareReaders_->empty() && earlyReader_.valid())
            if (sqlite3* early = earlyReader_.get())
                spareReaders_->push_back(ReaderConnection{early, {}, {}, {}});
        if (!spareReaders_->empty()) {
            reader->conn = spareReaders_->back();
            spareReaders_->pop_back();
        } else {
            const QByteArray p = path_.toUtf8();
            sqlite3* db = nullptr;
            if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
                sqlite3_close_v2(db);
                reader->spares.reset();
                return nullptr;
            }
            sqlite3_extended_result_codes(db, 0);
            sqlite3_busy_timeout(db, busy_.limitMs);
            reader->conn.db = db;
        }
        // The snapshot begins now, with the schema as it is now (a table this
        // connection has just changed is read as changed).
        ReaderConnection& rc = reader->conn;
        reader->mapped = worthMapping();
        if ((reader->mapped && sqlite3_exec(rc.db, "PRAGMA mmap_size=1073741824", nullptr, nullptr, nullptr) != SQLITE_OK) ||
            !rc.begin.run(rc.db, "BEGIN") || !rc.schemaCheck.run(rc.db, "SELECT count(*) FROM sqlite_master"))
            return nullptr;
        // A statement the reader cannot run (a temporary table of this
        // connection) or one that writes runs here instead.
        sqlite3_stmt* st = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_prepare_v2(rc.db, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK || !st ||
            !sqlite3_stmt_readonly(st)) {
            sqlite3_finalize(st);
            return nullptr;
        }
        try {
            bindAll(rc.db, st, params, sql);
        } catch (...) {
            sqlite3_finalize(st);
            throw;
        }
        sqlite3* db = rc.db;
        return std::make_unique<SqliteResult>(db, st, sql, dialect_.nullFlagsReadFalse, std::move(reader));
    }

    // A file the reader's page cache (about 2 MB) holds whole is read
    // without a map: the pages it has read serve its next reads as long as
    // the file is unchanged, where a map is made and its pages faulted in
    // again for every read.
    bool worthMapping() const
    {
        constexpr qint64 kMapFrom = 4 * 1024 * 1024;
        struct stat st;
        return ::stat(QFile::encodeName(path_).constData(), &st) != 0 || qint64(st.st_size) >= kMapFrom;
    }

    // A query whose rows depend on nothing but the file: a SELECT (or WITH)
    // that reads no state of this connection (its settings, temporary
    // tables, the last row it inserted, its change counts).
    static bool readsOnlyTheFile(const QString& sql)
    {
        qsizetype i = 0;
        while (i < sql.size() && (sql[i].isSpace() || sql[i] == QLatin1Char('(')))
            ++i;
        const QStringView rest = QStringView(sql).mid(i);
        if (!rest.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
            !rest.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive))
            return false;
        // The names are plain ASCII: one pass over the text, folding only
        // its ASCII letters, finds them in any letter case.
        static const char* const states[] = {"last_insert_rowid", "changes(", "temp.", "sqlite_temp"};
        const auto fold = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + (u'a' - u'A')) : c; };
        const QStringView text(sql);
        for (qsizetype at = 0; at < text.size(); ++at) {
            const char16_t first = fold(text[at].unicode());
            for (const char* state : states) {
                if (first != char16_t(state[0]))
                    continue;
                qsizetype k = 1;
                while (state[k] && at + k < text.size() && fold(text[at + k].unicode()) == char16_t(state[k]))
                    ++k;
                if (!state[k])
                    return false;
            }
        }
        return true;
    }

    // The journal mode is asked with a statement kept for it: the mode is
    // read when the statement runs.
    bool walMode()
    {
        if (!journalMode_.st && sqlite3_prepare_v2(db_, "PRAGMA journal_mode", -1, &journalMode_.st, nullptr) != SQLITE_OK) {
            journalMode_.finalize();
            return false;
        }
        bool wal = false;
        if (sqlite3_step(journalMode_.st) == SQLITE_ROW) {
            const auto* mode = reinterpret_cast<const char*>(sqlite3_column_text(journalMode_.st, 0));
            wal = mode && qstricmp(mode, "wal") == 0;
        }
        sqlite3_reset(journalMode_.st);
        return wal;
    }

    qint64 exec(const QString& sql, const QVariantList& params) override
    {
        forgetColumnsOnRollback(sql);
        sqlite3_stmt* st = prepare(sql, params);
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        const bool readOnly = sqlite3_stmt_readonly(st) != 0;
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            fail(db_, QStringLiteral("cannot run the statement"), sql);
        return readOnly ? -1 : qint64(sqlite3_changes64(db_));
    }

    QStringList statementParameters(const QString& sql) override
    {
        const QByteArray utf8 = sql.toUtf8();
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, utf8.constData(), int(utf8.size()), &st, nullptr) != SQLITE_OK)
            fail(db_, QStringLiteral("cannot read the statement's parameters"), sql);
        QStringList names;
        const int n = st ? sqlite3_bind_parameter_count(st) : 0;
        for (int i = 1; i <= n; ++i) {
            const char* name = sqlite3_bind_parameter_name(st, i);
            names << (name ? QString::fromUtf8(name) : QStringLiteral("?%1").arg(i));
        }
        sqlite3_finalize(st);
        return names;
    }

    void execScript(const QString& sql) override
    {
        forgetColumnsOnRollback(sql);
        char* err = nullptr;
        const QByteArray utf8 = sql.toUtf8();
        if (sqlite3_exec(db_, utf8.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            sqlite3_free(err);
            fail(db_, QStringLiteral("cannot run the statements"), sql);
        }
    }

    // The list is read once for each version of the schema, like a table's
    // columns: a table made or dropped, by any connection, gives a new one.
    QStringList tableNames(bool systemTables) override
    {
        const Catalogue& c = catalogue();
        return systemTables ? c.allNames : c.userNames;
    }

    // A table's columns are read once for each version of the schema: every
    // change of a table, by this connection or another, or of a temporary
    // table, gives the schema a new version number.
    std::vector<TableColumn> tableColumns(const QString& table) override
    {
        const std::optional<SchemaVersion> version = schemaVersion();
        if (version && *version == columnsVersion_) {
            if (auto it = columnsCache_.constFind(table); it != columnsCache_.constEnd())
                return it.value();
        } else {
            columnsCache_.clear();
        }
        std::vector<TableColumn> cols = readTableColumns(table);
        if (version) {
            columnsVersion_ = *version;
            columnsCache_.insert(table, cols);
        }
        return cols;
    }

    // The schema versions of the file and of the temporary tables.
    using SchemaVersion = std::pair<qint64, qint64>;

    // A table's columns from its table_info pragma, run directly: the
    // pragma's table-valued form prepares the same pragma once more inside.
    // The name is not qualified: a temporary table of the same name is the
    // one a later query reaches.
    std::vector<TableColumn> readTableColumns(const QString& table)
    {
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
        std::vector<TableColumn> cols;
        {
            auto r = query(QStringLiteral("PRAGMA table_info(\"%1\")").arg(quoted), {});
            while (r->next()) {
                const auto s = [&r](int i) {
                    const std::string_view t = r->text(i);
                    return QString::fromUtf8(t.data(), qsizetype(t.size()));
                };
                TableColumn c;
                c.name = s(1);
                c.declType = s(2);
                c.notNull = r->int64(3) != 0;
                c.defaultValue = s(4);
                c.primaryKey = r->int64(5) != 0;
                cols.push_back(c);
            }
        }
        // AUTOINCREMENT shows only in the table's own statement (a temporary
        // table has none in the file's catalogue).
        if (!cols.empty()) {
            const QString statement = tableStatement(table);
            if (!statement.isEmpty())
                MarkSqliteNumberingKey(cols, statement);
        }
        return cols;
    }

    // SQLite compares table names without regard to ASCII case only.
    static QString nameKey(const QString& name)
    {
        QString key = name;
        for (QChar& ch : key)
            if (ch.unicode() >= 'A' && ch.unicode() <= 'Z')
                ch = QChar(ch.unicode() + ('a' - 'A'));
        return key;
    }

    // The file's tables, read in one query for each version of the schema:
    // their names (with and without the engine's own) and statements.
    struct Catalogue {
        SchemaVersion version{-1, -1};
        QStringList allNames, userNames;     // in the engine's order of names
        QHash<QString, QString> statements;  // CREATE statements by nameKey()
    };
    const Catalogue& catalogue()
    {
        const std::optional<SchemaVersion> version = schemaVersion();
        if (version && catalogue_.version == *version)
            return catalogue_;
        Catalogue c;
        auto r = query(QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'table' ORDER BY name"), {});
        while (r->next()) {
            const std::string_view name = r->text(0);
            const std::string_view sql = r->text(1);
            const QString table = QString::fromUtf8(name.data(), qsizetype(name.size()));
            const QString key = nameKey(table);
            c.allNames << table;
            if (!key.startsWith(QLatin1String("sqlite_")))
                c.userNames << table;
            c.statements.insert(key, QString::fromUtf8(sql.data(), qsizetype(sql.size())));
        }
        c.version = version.value_or(SchemaVersion{-1, -1});
        catalogue_ = std::move(c);
        return catalogue_;
    }

    // The CREATE statement of a table of the file; empty for none.
    QString tableStatement(const QString& table) { return catalogue().statements.value(nameKey(table)); }

    // The number a one-value pragma gives, through a statement prepared on
    // the first call and kept in `st`.
    std::optional<qint64> pragmaNumber(sqlite3_stmt*& st, const char* sql)
    {
        if (!st && sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK) {
            sqlite3_finalize(st);
            st = nullptr;
            return std::nullopt;
        }
        std::optional<qint64> v;
        if (sqlite3_step(st) == SQLITE_ROW)
            v = sqlite3_column_int64(st, 0);
        sqlite3_reset(st);
        return v;
    }

    std::optional<SchemaVersion> schemaVersion()
    {
        const std::optional<qint64> main = pragmaNumber(mainVersion_, "PRAGMA main.schema_version");
        const std::optional<qint64> temp = pragmaNumber(tempVersion_, "PRAGMA temp.schema_version");
        if (!main || !temp)
            return std::nullopt;
        return SchemaVersion{*main, *temp};
    }

    // Changes by other connections show in the data version, the rows this
    // connection changed in its change count, tables in the schema versions.
    std::optional<ChangeStamp> changeStamp() override
    {
        const std::optional<SchemaVersion> version = schemaVersion();
        if (!version)
            return std::nullopt;
        const std::optional<qint64> data = pragmaNumber(dataVersion_, "PRAGMA data_version");
        if (!data)
            return std::nullopt;
        return ChangeStamp{*data, qint64(sqlite3_total_changes64(db_)), version->first, version->second};
    }

    void begin() override { execScript(QStringLiteral("BEGIN IMMEDIATE")); }
    void beginWaiting(int waitMs, const std::function<void(int)>& waiting) override
    {
        const int usual = busy_.limitMs;
        busy_.limitMs = waitMs;
        busy_.waiting = &waiting;
        const auto restore = [&] {
            busy_.limitMs = usual;
            busy_.waiting = nullptr;
        };
        try {
            begin();
        } catch (...) {
            restore();
            throw;
        }
        restore();
    }
    void commit() override { execScript(QStringLiteral("COMMIT")); }
    void rollback() override
    {
        if (!sqlite3_get_autocommit(db_))
            execScript(QStringLiteral("ROLLBACK"));
    }
    // A rollback takes the schema back to an earlier version number, which a
    // later change may give again to other columns: what was read is read again.
    void forgetColumnsOnRollback(const QString& sql)
    {
        if (sql.contains(QLatin1String("ROLLBACK"), Qt::CaseInsensitive)) {
            columnsCache_.clear();
            catalogue_ = {};
        }
    }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    void savepoint(const QString& name) override { execScript(QStringLiteral("SAVEPOINT ") + name); }
    void releaseSavepoint(const QString& name) override { execScript(QStringLiteral("RELEASE SAVEPOINT ") + name); }
    void rollbackToSavepoint(const QString& name) override
    {
        execScript(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name + QStringLiteral("; RELEASE SAVEPOINT ") + name);
    }
    QString location() const override { return path_; }
    bool readOnly() const override { return sqlite3_db_readonly(db_, "main") == 1; }
    void setBusyTimeout(int ms)
    {
        busy_.limitMs = ms;
        sqlite3_busy_handler(db_, onBusy, &busy_);
    }
    // Opens the first reader connection now, on a thread of its own, so that
    // the first large read does not wait for a connection to be made and
    // its schema read.
    void openReaderEarly()
    {
        earlyReader_ = std::async(std::launch::async, [path = path_, busyMs = busy_.limitMs]() -> sqlite3* {
            sqlite3* db = nullptr;
            const QByteArray p = path.toUtf8();
            if (sqlite3_open_v2(p.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
                sqlite3_close_v2(db);
                return nullptr;
            }
            sqlite3_extended_result_codes(db, 0);
            sqlite3_busy_timeout(db, busyMs);
            if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr) != SQLITE_OK) {
                sqlite3_close_v2(db);
                return nullptr;
            }
            return db;
        });
    }

private:
    // While another connection's change holds the file, a statement retries
    // in short steps (another user's transactions may follow each other
    // closely, and the gaps between them are brief) until the limit.
    struct BusyWait {
        QElapsedTimer timer;
        int limitMs = 0;
        const std::function<void(int)>* waiting = nullptr;  // told how long it has waited
    };
    static int onBusy(void* p, int count)
    {
        auto* w = static_cast<BusyWait*>(p);
        if (count == 0)
            w->timer.start();
        const qint64 elapsed = w->timer.elapsed();
        if (elapsed >= w->limitMs)
            return 0;
        if (w->waiting && *w->waiting)
            (*w->waiting)(int(elapsed));
        sqlite3_sleep(2);
        return 1;
    }

    sqlite3* db_;
    QString path_;
    Dialect dialect_;
    BusyWait busy_;
    std::shared_ptr<std::vector<ReaderConnection>> spareReaders_ = std::make_shared<std::vector<ReaderConnection>>();
    RepeatedStatement journalMode_;
    std::future<sqlite3*> earlyReader_;  // the first spare reader, being opened
    // The columns read at the schema version `columnsVersion_`, by table.
    sqlite3_stmt* mainVersion_ = nullptr;
    sqlite3_stmt* tempVersion_ = nullptr;
    sqlite3_stmt* dataVersion_ = nullptr;
    SchemaVersion columnsVersion_{-1, -1};
    QHash<QString, std::vector<TableColumn>> columnsCache_;
    Catalogue catalogue_;
};

// True for the file systems SQLite's WAL mode does not work on (its shared
// memory index needs every user of the file on this machine).
bool onNetworkFileSystem(const QString& path)
{
    struct statfs fs;
    if (statfs(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), &fs) != 0)
        return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x73757245:  // Coda
    case 0x5346414F:  // AFS
    case 0x564C:      // NCP
    case 0x65735546:  // FUSE
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x01161970:  // GFS2
    case 0x7461636F:  // OCFS2
    case 0x0BD00BD0:  // Lustre
        return true;
    default:
        return false;
    }
}

// True when the file's header says WAL mode.
bool fileIsInWalMode(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray header = f.read(20);
    return header.size() == 20 && header.startsWith("SQLite format 3") && header[18] == 2;
}

}  // namespace

void MarkSqliteNumberingKey(std::vector<TableColumn>& columns, const QString& tableSql)
{
    const auto integerKey = [](const TableColumn& c) {
        return c.primaryKey && c.declType.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0;
    };
    // Only an INTEGER key column numbers the rows; without one the
    // statement need not be searched.
    if (std::none_of(columns.cbegin(), columns.cend(), integerKey))
        return;
    int keys = 0;
    for (const auto& c : columns)
        keys += c.primaryKey ? 1 : 0;
    const bool rowidAlias = keys == 1 && !tableSql.contains(QLatin1String("WITHOUT ROWID"), Qt::CaseInsensitive);
    const bool autoincrement = tableSql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive);
    if (!rowidAlias && !autoincrement)
        return;
    for (auto& c : columns)
        if (integerKey(c)) {
            c.autoInc = true;
            c.autoIncTakesValues = !autoincrement;
        }
}

std::unique_ptr<Driver> openSqlite(const QString& path, bool create, int busyTimeoutMs)
{
    if (path.isEmpty())
        throw EDatabaseError(QStringLiteral("Microsoft.Jet.OLEDB: no data source (file) given"));
    if (!create && !QFileInfo::exists(path))
        throw EDatabaseError(QStringLiteral("Microsoft.Jet.OLEDB: could not find file '%1'").arg(path));
    const bool readOnly = !create && LibraryFileIsReadOnly(path);
    const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | (create ? SQLITE_OPEN_CREATE : 0) |
                      SQLITE_OPEN_NOMUTEX;
    // Opens the file and reads its schema (which checks that it is a
    // database at all); the reason of a failure in `why`.
    auto openAs = [&](const QByteArray& name, int openFlags, QString& why) -> sqlite3* {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(name.constData(), &db, openFlags, nullptr) != SQLITE_OK) {
            why = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_close_v2(db);
            return nullptr;
        }
        sqlite3_extended_result_codes(db, 0);
        sqlite3_busy_timeout(db, busyTimeoutMs);
        char* err = nullptr;
        if (sqlite3_exec(db, "PRAGMA synchronous=FULL; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, &err) != SQLITE_OK) {
            why = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
            sqlite3_free(err);
            sqlite3_close_v2(db);
            return nullptr;
        }
        return db;
    };
    QString why;
    sqlite3* db = openAs(path.toUtf8(), flags, why);
    // A library left in WAL mode that can only be read, in a folder where
    // the index file of that mode cannot be made: nobody can change it
    // there, so it is read as an unchanging file.
    if (!db && readOnly && fileIsInWalMode(path)) {
        QString again;
        db = openAs(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded).toUtf8() +
                        "?immutable=1",
                    flags | SQLITE_OPEN_URI, again);
    }
    if (!db)
        throw EDatabaseError(QStringLiteral("Microsoft.Jet.OLEDB: cannot open '%1': %2").arg(path, why));
    // WAL mode, so that reads going on in the background hold back no
    // write; not on network file systems, where it does not work.
    // The switch waits only briefly for another program that has the file
    // open in the other mode; the library then keeps its rollback journal.
    if (!readOnly && !create && !onNetworkFileSystem(path)) {
        // The read after it opens the log on this connection, so that this
        // one (and not a read-only reader) cleans it up when it closes last.
        sqlite3_busy_timeout(db, 50);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; SELECT count(*) FROM sqlite_master;", nullptr, nullptr, nullptr);
        sqlite3_busy_timeout(db, busyTimeoutMs);
    }
    auto driver = std::make_unique<SqliteDriver>(db, path);
    driver->setBusyTimeout(busyTimeoutMs);
    if (!readOnly && !create && driver->walMode())
        driver->openReaderEarly();
    return driver;
}

}  // namespace qdb
