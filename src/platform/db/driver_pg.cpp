// PostgreSQL driver over libpq. Values travel as text parameters with types
// left to the server (bytea as binary); results come as text and are read
// into the column types the catalogue gives.
#include "platform/db/db_driver.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <cmath>
#include <atomic>
#include <cstdlib>
#include <poll.h>
#include <functional>
#include <memory>
#include "platform/db/pq_client.h"
#include "platform/db/row_loader.h"

namespace qdb {

namespace {

// Type OIDs of the built-in types the layer reads.
enum : Oid {
    // PostgreSQL gives its built-in types these fixed numbers, so a result's types can be told
    // apart without a catalogue query.
    kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kOid = 26, kFloat4 = 700,
    kFloat8 = 701, kMoney = 790, kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTime = 1083,
    kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700, kUuid = 2950
};

// Either source may be empty: with no result, or a result without a text, the connection's last
// message is used. The result is not freed here.
QString pgMessage(const PGresult* r, PGconn* c)
{
    QString m = QString::fromUtf8(r ? pq().PQresultErrorMessage(r) : pq().PQerrorMessage(c)).trimmed();
    if (m.isEmpty())
        m = QString::fromUtf8(pq().PQerrorMessage(c)).trimmed();
    return m;
}

// A failed statement: the message names what the server refused (its primary
// message and detail, without the quoted statement lines); the full server
// text and the statement go to the diagnostic log.
[[noreturn]] void failStatement(PGresult* r, PGconn* c, const QString& sql)
{
    // Takes over `r`: every text is copied out before PQclear, and the caller must not touch the
    // result afterwards. A field the server did not send is a null pointer and reads as an empty
    // string, in which case the first line of the full text stands in. A detail is added in
    // parentheses after the primary message.
    const QString full = pgMessage(r, c);
    QString primary = r ? QString::fromUtf8(pq().PQresultErrorField(r, PG_DIAG_MESSAGE_PRIMARY)).trimmed() : QString();
    const QString detail = r ? QString::fromUtf8(pq().PQresultErrorField(r, PG_DIAG_MESSAGE_DETAIL)).trimmed() : QString();
    if (primary.isEmpty())
        primary = full.section(QLatin1Char('\n'), 0, 0);
    const QString message = QStringLiteral("PostgreSQL: %1").arg(detail.isEmpty() ? primary : primary + QStringLiteral(" (") + detail + QLatin1Char(')'));
    pq().PQclear(r);
    logFailedStatement(message + QStringLiteral("\n  server: ") + full, sql);
    throw EDatabaseError(message);
}

struct TableInfo {
    QString name;
    struct Col {
        QString name;
        QString typeName;
        QString formatted;
        bool autoInc = false;
        bool primaryKey = false;
        bool notNull = false;
    };
    // Keyed by the catalogue's column number, which is what libpq reports for a result column.
    // Dropped columns leave gaps in these numbers, so they are no positions in a list.
    QHash<int, Col> byAttnum;
};

// The values of one row of a result, as the layer reads them.
struct PgRow {
    // Owns nothing: the result, the types and the cache belong to the result object around it,
    // which frees or clears them.
    PGresult* r = nullptr;
    int row = 0;
    const std::vector<Oid>* types = nullptr;
    std::vector<std::string>* blobCache = nullptr;

    NativeKind kind(int col) const
    {
        // Null is tested first, because libpq gives an empty string for it and the readers below
        // would take that for a value. Types not listed, dates and uuid among them, are read as
        // text.
        if (pq().PQgetisnull(r, row, col))
            return NativeKind::Null;
        switch ((*types)[size_t(col)]) {
        case kInt2: case kInt4: case kInt8: case kOid: case kBool: return NativeKind::Int;
        case kFloat4: case kFloat8: case kNumeric: case kMoney: return NativeKind::Float;
        case kBytea: return NativeKind::Blob;
        default: return NativeKind::Text;
        }
    }
    qint64 int64(int col) const
    {
        const char* v = pq().PQgetvalue(r, row, col);
        // A boolean arrives as the letter t or f, which strtoll would read as 0 either way.
        if ((*types)[size_t(col)] == kBool)
            return (v[0] == 't' || v[0] == '1') ? 1 : 0;
        return std::strtoll(v, nullptr, 10);
    }
    double float64(int col) const
    {
        const char* v = pq().PQgetvalue(r, row, col);
        if ((*types)[size_t(col)] == kMoney) {
            // A locale-formatted amount: keep digits, sign and the point.
            std::string s;
            // "$1,234.50" becomes "1234.50", since the currency sign and the grouping comma would
            // stop strtod.
            for (const char* p = v; *p; ++p)
                if ((*p >= '0' && *p <= '9') || *p == '.' || *p == '-')
                    s += *p;
            return std::strtod(s.c_str(), nullptr);
        }
        if (std::strcmp(v, "NaN") == 0)
            return std::nan("");
        return std::strtod(v, nullptr);
    }
    std::string_view text(int col) const
    {
        return std::string_view(pq().PQgetvalue(r, row, col), size_t(pq().PQgetlength(r, row, col)));
    }
    std::string_view blob(int col) const
    {
        // The column arrives as escaped text. The decoded bytes are copied into the cache so that
        // libpq's buffer can be freed here while the view still has memory behind it; the next row
        // clears the cache, so the view lasts no longer than its row. A failed decode gives an
        // empty view.
        size_t len = 0;
        unsigned char* raw = pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(pq().PQgetvalue(r, row, col)), &len);
        if (!raw)
            return {};
        blobCache->emplace_back(reinterpret_cast<const char*>(raw), len);
        pq().PQfreemem(raw);
        return blobCache->back();
    }
};

// A result that arrived whole.
class PgResult : public Result {
public:
    PgResult(PGresult* r, std::vector<ColumnMeta> cols, std::vector<Oid> types)
        : cols_(std::move(cols)), types_(std::move(types)), rows_(pq().PQntuples(r))
    {
        // Takes over the result, which the destructor clears. `cur_` points at members of this
        // same object, so the object must stay at its address. Row -1 stands before the first row,
        // and next() has to be called before any value is read.
        cur_.r = r;
        cur_.row = -1;
        cur_.types = &types_;
        cur_.blobCache = &blobCache_;
    }
    ~PgResult() override { pq().PQclear(cur_.r); }
    const std::vector<ColumnMeta>& columns() const override { return cols_; }
    qint64 rowCountHint() const override { return rows_; }
    bool next() override
    {
        // Parked behind the last row, so further calls keep answering false.
        if (cur_.row + 1 >= rows_) {
            cur_.row = rows_;
            return false;
        }
        ++cur_.row;
        blobCache_.clear();
        return true;
    }
    NativeKind kind(int col) override { return cur_.kind(col); }
    qint64 int64(int col) override { return cur_.int64(col); }
    double float64(int col) override { return cur_.float64(col); }
    std::string_view text(int col) override { return cur_.text(col); }
    std::string_view blob(int col) override { return cur_.blob(col); }
    void beginLoad(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, int maxRecords,
                   qint64 expectedRows) override
    {
        beginRows(*this, store, meta, progress, maxRecords, expectedRows);
    }
    size_t loadRows(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, size_t limit) override
    {
        return readRows(*this, store, meta, progress, limit);
    }

private:
    PgRow cur_;
    std::vector<ColumnMeta> cols_;
    std::vector<Oid> types_;
    int rows_;
    std::vector<std::string> blobCache_;
};

// Connections of their own on which large results are read a row at a time
// while the driver's connection goes on with other statements. A reader is
// taken for one result and given back when its last row is read.
struct PgReaders {
    // Shared by the driver and its streamed results, so a result may outlive the driver and still
    // give its connection back; the spares are closed when the last holder goes.
    std::vector<PGconn*> spare;
    ~PgReaders()
    {
        for (PGconn* c : spare)
            pq().PQfinish(c);
    }
    void giveBack(PGconn* c)
    {
        // Only a healthy connection with no transaction or unread result is worth keeping, and
        // only while fewer than four are spare. Otherwise it is closed.
        if (pq().PQstatus(c) == CONNECTION_OK && pq().PQtransactionStatus(c) == PQTRANS_IDLE && spare.size() < 4)
            spare.push_back(c);
        else
            pq().PQfinish(c);
    }
};

// A result whose rows arrive one at a time (the server sends them as it finds
// them), so the first rows show before the last is sent and the whole result
// is never held on this side beside the rows read from it.
class PgStreamResult : public Result {
public:
    PgStreamResult(PGconn* c, std::shared_ptr<PgReaders> readers, PGresult* first, std::vector<ColumnMeta> cols,
                   std::vector<Oid> types, QString sql)
        : c_(c), readers_(std::move(readers)), cols_(std::move(cols)), types_(std::move(types)), sql_(std::move(sql))
    {
        cur_.r = first;
        cur_.types = &types_;
        cur_.blobCache = &blobCache_;
        // In single-row mode the first answer is either a row, which waits here for the first
        // next(), or the closing status of an empty result, in which case the reader goes back at
        // once.
        pendingFirst_ = pq().PQresultStatus(first) == PGRES_SINGLE_TUPLE;
        if (!pendingFirst_)
            finish();
    }
    ~PgStreamResult() override
    {
        if (cur_.r)
            pq().PQclear(cur_.r);
        // A null c_ means that finish() has already given the reader back; what follows concerns a
        // result dropped before its last row.
        if (!c_)
            return;
        // Rows nobody will read: the server is told to stop sending them.
        if (PGcancel* cancel = pq().PQgetCancel(c_)) {
            char err[256];
            pq().PQcancel(cancel, err, int(sizeof err));
            pq().PQfreeCancel(cancel);
        }
        // After the cancel libpq still has to be read until it gives null. Only then is the
        // connection idle, and giveBack would close it otherwise.
        while (PGresult* r = pq().PQgetResult(c_))
            pq().PQclear(r);
        readers_->giveBack(c_);
    }
    const std::vector<ColumnMeta>& columns() const override { return cols_; }
    bool next() override
    {
        blobCache_.clear();
        // The constructor already holds the first row, so the first call only drops the flag.
        // Fetching here would lose that row.
        if (pendingFirst_) {
            pendingFirst_ = false;
            return true;
        }
        if (!c_)
            return false;
        // Each row is a result of its own, so only one is held at a time, and views into the
        // previous row end here.
        pq().PQclear(cur_.r);
        cur_.r = pq().PQgetResult(c_);
        const ExecStatusType st = cur_.r ? pq().PQresultStatus(cur_.r) : PGRES_TUPLES_OK;
        // A row carries the single-tuple status. After the last one comes a result without rows
        // and with status TUPLES_OK, and a null is treated as the same end.
        if (st == PGRES_SINGLE_TUPLE)
            return true;
        if (st != PGRES_TUPLES_OK) {
            // The server can fail after rows were already handed out. The message is built first,
            // because finish() gives the connection away and sets c_ to null.
            const QString message = QStringLiteral("PostgreSQL: cannot read the rows: %1")
                                        .arg(pgMessage(cur_.r, c_).section(QLatin1Char('\n'), 0, 0));
            pq().PQclear(cur_.r);
            cur_.r = nullptr;
            finish();
            logFailedStatement(message, sql_);
            throw EDatabaseError(message);
        }
        finish();
        return false;
    }
    NativeKind kind(int col) override { return cur_.kind(col); }
    qint64 int64(int col) override { return cur_.int64(col); }
    double float64(int col) override { return cur_.float64(col); }
    std::string_view text(int col) override { return cur_.text(col); }
    std::string_view blob(int col) override { return cur_.blob(col); }
    void beginLoad(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, int maxRecords,
                   qint64 expectedRows) override
    {
        beginRows(*this, store, meta, progress, maxRecords, expectedRows);
    }
    size_t loadRows(RowStore& store, std::vector<ColumnMeta>& meta, LoadProgress& progress, size_t limit) override
    {
        return readRows(*this, store, meta, progress, limit);
    }

private:
    // The last row is read: the reader goes back for the next result.
    void finish()
    {
        // May be called again without harm, as c_ is null from the first time on. Afterwards
        // cur_.r is null too, so values may be read only after next() returned true.
        if (!c_)
            return;
        if (cur_.r) {
            pq().PQclear(cur_.r);
            cur_.r = nullptr;
        }
        // A connection takes no new statement until all results of the last one are fetched.
        while (PGresult* r = pq().PQgetResult(c_))
            pq().PQclear(r);
        readers_->giveBack(c_);
        c_ = nullptr;
    }

    // Null once the reader has been given back, which next() and the destructor read as "nothing
    // more to come".
    PGconn* c_;
    std::shared_ptr<PgReaders> readers_;
    PgRow cur_;
    bool pendingFirst_ = false;
    std::vector<ColumnMeta> cols_;
    std::vector<Oid> types_;
    QString sql_;
    std::vector<std::string> blobCache_;
};

// Parameters in libpq's form: text values (bytea as binary), NULL for null.
struct PgParams {
    // `values` points into these buffers. The vector gets its full size at the start and never
    // grows, so the pointers hold as long as this object, which must live until the statement is
    // sent.
    std::vector<QByteArray> store;
    std::vector<const char*> values;
    std::vector<int> lengths;
    std::vector<int> formats;

    PgParams(const QVariantList& params, const QString& sql)
        : store(size_t(params.size())), values(size_t(params.size()), nullptr), lengths(size_t(params.size()), 0),
          formats(size_t(params.size()), 0)
    {
        for (int i = 0; i < params.size(); ++i) {
            const QVariant& v = params[i];
            // The pointer stays null, which is libpq's form of SQL NULL. An empty text has a
            // pointer that is not null and so remains an empty text.
            if (!v.isValid() || v.isNull())
                continue;
            QByteArray& b = store[size_t(i)];
            switch (v.typeId()) {
            case QMetaType::Bool: b = v.toBool() ? "1" : "0"; break;
            case QMetaType::Double: case QMetaType::Float: {
                const double d = v.toDouble();
                if (std::isnan(d))
                    b = "NaN";
                else if (std::isinf(d))
                    b = d > 0 ? "Infinity" : "-Infinity";
                else
                    b = QByteArray::number(d, 'g', 17);
                break;
            }
            case QMetaType::QByteArray:
                b = v.toByteArray();
                // Format 1 is binary: the bytes go unescaped and libpq takes their count from
                // `lengths`, so zero bytes inside survive. For text parameters the length is
                // ignored.
                formats[size_t(i)] = 1;
                break;
            case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
                b = dateTimeText(v).toUtf8();
                break;
            default:
                b = v.toString().toUtf8();
                // libpq reads a text parameter up to its first NUL and the
                // server cannot store U+0000 in text: the value would arrive
                // cut short, so the statement is not sent.
                if (b.contains('\0')) {
                    const QString message = QStringLiteral("PostgreSQL: parameter $%1 is a text holding the character U+0000, "
                                                           "which PostgreSQL cannot store; nothing was sent")
                                                .arg(i + 1);
                    logFailedStatement(message, sql);
                    throw EDatabaseError(message);
                }
                break;
            }
            values[size_t(i)] = b.constData();
            lengths[size_t(i)] = int(b.size());
        }
    }
    int count() const { return int(values.size()); }
};

// Counts the statements of this process that may have changed a table's
// layout; what a driver remembers of the catalogue holds while it is unchanged.
std::atomic<quint64>& schemaGeneration()
{
    // One counter for all drivers of the process: a layout change through one connection makes
    // each other driver drop its cache at its next look-up. It is atomic because drivers may run
    // on different threads.
    static std::atomic<quint64> generation{0};
    return generation;
}

class PgDriver : public Driver {
public:
    // `connectAgain` makes a new connection on the same database at once,
    // `startConnecting` begins one without waiting for it.
    PgDriver(PGconn* c, QString where, std::function<PGconn*()> connectAgain, std::function<PGconn*()> startConnecting)
        : c_(c), where_(std::move(where)), connectAgain_(std::move(connectAgain)),
          startConnecting_(std::move(startConnecting)), readers_(std::make_shared<PgReaders>())
    {
        dialect_.kind = Dialect::PostgreSQL;
        dialect_.name = QStringLiteral("PostgreSQL");
        dialect_.numberedPlaceholders = true;
        dialect_.supportsReturning = true;
        dialect_.bracketsNative = false;
    }
    // The spare readers are not closed here; they go with PgReaders once no streamed result holds
    // it. A reader still being connected belongs to the driver alone.
    ~PgDriver() override
    {
        if (pending_)
            pq().PQfinish(pending_);
        pq().PQfinish(c_);
    }
    const Dialect& dialect() const override { return dialect_; }

    // The returned result belongs to the caller, who must clear it; on failure fail() frees it and
    // throws. The parameters are converted before anything is sent, so a value that cannot be
    // stored stops the statement there. Each statement also moves a pending reader on by what is
    // ready, without waiting.
    PGresult* run(const QString& sql, const QVariantList& params)
    {
        ensureLive();
        advancePendingReader(0);
        const QByteArray text = sql.toUtf8();
        const PgParams p(params, sql);
        PGresult* r = pq().PQexecParams(c_, text.constData(), p.count(), nullptr, p.values.data(), p.lengths.data(),
                                        p.formats.data(), 0);
        // A null result, as after running out of memory, has the status of a fatal error and so
        // ends in fail() as well.
        const ExecStatusType st = pq().PQresultStatus(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            fail(r, sql);
        return r;
    }

    // A statement failed: a lost connection is said as such (once: the next
    // statement connects again), anything else in the server's words.
    [[noreturn]] void fail(PGresult* r, const QString& sql)
    {
        // txOpen_ is left as it is, so after a loss inside a transaction ensureLive refuses
        // further statements until rollback or commit has cleared it. The server's text is copied
        // before the result is freed.
        if (pq().PQstatus(c_) == CONNECTION_BAD) {
            const QString server = pgMessage(r, c_).section(QLatin1Char('\n'), 0, 0);
            pq().PQclear(r);
            const QString message =
                txOpen_ ? QStringLiteral("PostgreSQL: the connection to %1 was lost (%2) before the change under way "
                                         "was confirmed; the next action connects again")
                              .arg(where_, server)
                        : QStringLiteral("PostgreSQL: the connection to %1 was lost (%2); the next action connects again")
                              .arg(where_, server);
            logFailedStatement(message, sql);
            throw EDatabaseError(message);
        }
        failStatement(r, c_, sql);
    }

    // Before a statement: a connection the server dropped (a restart, a
    // network break) is made again, unless a transaction was open on it, whose
    // end the caller must see first (its changes are gone with the old one).
    void ensureLive()
    {
        // libpq answers from what it last saw, without asking the server, so a dropped connection
        // is noticed here only after a statement has failed on it.
        if (pq().PQstatus(c_) != CONNECTION_BAD)
            return;
        if (txOpen_)
            throw EDatabaseError(QStringLiteral("PostgreSQL: the connection to %1 was lost; the change under way was not "
                                                "completed")
                                     .arg(where_));
        // Connects again with the parameters of the first connection, and waits for it.
        pq().PQreset(c_);
        if (pq().PQstatus(c_) != CONNECTION_OK)
            throw EDatabaseError(QStringLiteral("PostgreSQL: the connection to %1 was lost and cannot be made again: %2")
                                     .arg(where_, QString::fromUtf8(pq().PQerrorMessage(c_)).trimmed()));
        tables_.clear();
    }

    const TableInfo* tableInfo(Oid table)
    {
        if (table == InvalidOid)
            return nullptr;
        // Must come before the look-up, or an entry from before a layout change would be returned.
        checkCatalogueCache();
        auto it = tables_.find(table);
        if (it != tables_.end())
            return &it.value();
        TableInfo info;
        // Goes through run() and not query(), which would describe this result's columns and lead
        // back here.
        PGresult* r = run(QStringLiteral(
            "SELECT c.relname, a.attnum, a.attname, t.typname, format_type(a.atttypid, a.atttypmod), a.attidentity, "
            "pg_get_expr(d.adbin, d.adrelid), a.attnotnull, "
            "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary AND a.attnum = ANY(i.indkey)) "
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid JOIN pg_type t ON t.oid = a.atttypid "
            "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
            "WHERE c.oid = $1 AND a.attnum > 0 AND NOT a.attisdropped"),
            {QVariant(qlonglong(table))});
        for (int i = 0; i < pq().PQntuples(r); ++i) {
            info.name = QString::fromUtf8(pq().PQgetvalue(r, i, 0));
            TableInfo::Col col;
            col.name = QString::fromUtf8(pq().PQgetvalue(r, i, 2));
            col.typeName = QString::fromUtf8(pq().PQgetvalue(r, i, 3));
            col.formatted = QString::fromUtf8(pq().PQgetvalue(r, i, 4));
            const QString ident = QString::fromUtf8(pq().PQgetvalue(r, i, 5));
            const QString def = QString::fromUtf8(pq().PQgetvalue(r, i, 6));
            // An identity column is marked "a" (always) or "d" (by default); a serial column has
            // no mark but a default that starts with nextval(.
            col.autoInc = ident == QLatin1String("a") || ident == QLatin1String("d") || def.startsWith(QLatin1String("nextval("));
            col.notNull = pq().PQgetvalue(r, i, 7)[0] == 't';
            col.primaryKey = pq().PQgetvalue(r, i, 8)[0] == 't';
            info.byAttnum.insert(std::atoi(pq().PQgetvalue(r, i, 1)), col);
        }
        pq().PQclear(r);
        // The pointer leads into the hash and holds only until the next insert or clear, so it has
        // to be used before another table is asked for. A table without rows in the answer is
        // remembered too, with an empty name and no columns.
        return &tables_.insert(table, info).value();
    }

    // The columns of a result: names, types, and for columns of a table what
    // the catalogue says of them (key, auto-number, declared type).
    void describeColumns(PGresult* r, std::vector<ColumnMeta>& cols, std::vector<Oid>& types)
    {
        // Works in two steps for each column: a first type from the type number alone, then
        // corrections from the catalogue if the column comes straight from a table. The catalogue
        // is read on the driver's own connection, which is free even while `r` comes from a
        // reader.
        const int n = pq().PQnfields(r);
        cols.assign(static_cast<size_t>(n), ColumnMeta());
        types.assign(static_cast<size_t>(n), Oid(0));
        for (int i = 0; i < n; ++i) {
            ColumnMeta& c = cols[size_t(i)];
            c.name = QString::fromUtf8(pq().PQfname(r, i));
            const Oid t = pq().PQftype(r, i);
            types[size_t(i)] = t;
            const int mod = pq().PQfmod(r, i);
            switch (t) {
            case kBool: c.type = ftBoolean; c.declType = QStringLiteral("boolean"); break;
            case kInt2: c.type = ftSmallint; c.declType = QStringLiteral("smallint"); break;
            case kInt4: case kOid: c.type = ftInteger; c.declType = QStringLiteral("integer"); break;
            case kInt8: c.type = ftLargeint; c.declType = QStringLiteral("bigint"); break;
            case kFloat4: case kFloat8: c.type = ftFloat; c.declType = QStringLiteral("double precision"); break;
            case kNumeric:
                c.type = ftBCD;
                c.declType = QStringLiteral("numeric");
                // The modifier packs precision and scale and adds 4: numeric(10,4) has 10 * 65536
                // + 4 + 4 = 655368, from which 10 and 4 come back. A plain numeric has -1 and is
                // given precision 18.
                if (mod >= 4) {
                    c.precision = ((mod - 4) >> 16) & 0xffff;
                    c.scale = (mod - 4) & 0xffff;
                } else {
                    c.precision = 18;
                }
                c.size = c.scale;
                break;
            case kMoney: c.type = ftBCD; c.precision = 19; c.scale = 2; c.size = 2; c.declType = QStringLiteral("money"); break;
            case kText: c.type = ftMemo; c.declType = QStringLiteral("text"); break;
            case kVarchar: case kBpchar:
                c.type = ftWideString;
                // The modifier of a text column is its length plus 4: varchar(50) has 54. Without
                // a declared length 255 is taken.
                c.size = mod >= 4 ? mod - 4 : 255;
                c.declType = QStringLiteral("varchar(%1)").arg(c.size);
                break;
            case kBytea: c.type = ftBlob; c.declType = QStringLiteral("bytea"); break;
            case kDate: c.type = ftDate; c.declType = QStringLiteral("date"); break;
            case kTime: c.type = ftTime; c.declType = QStringLiteral("time"); break;
            case kTimestamp: case kTimestampTz: c.type = ftDateTime; c.declType = QStringLiteral("timestamp"); break;
            case kUuid: c.type = ftGuid; c.size = 38; c.declType = QStringLiteral("uuid"); break;
            default: c.type = ftUnknown; break;
            }
            const Oid table = pq().PQftable(r, i);
            // An expression or a function result has no source table and keeps what its type
            // number gave.
            if (table != InvalidOid) {
                const TableInfo* info = tableInfo(table);
                const int attnum = pq().PQftablecol(r, i);
                if (info && info->byAttnum.contains(attnum)) {
                    const auto& col = info->byAttnum[attnum];
                    c.table = info->name;
                    c.origin = col.name;
                    c.autoInc = col.autoInc;
                    c.primaryKey = col.primaryKey;
                    c.notNull = col.notNull;
                    c.declType = col.formatted;
                    // The server reports a domain's base type in a result, so such a column
                    // arrived above as a smallint. Only the catalogue's type name shows that it is
                    // a boolean.
                    if (col.typeName == QLatin1String("qelor_bit"))
                        c.type = ftBoolean;
                    // Comes after the domain test, since it depends on the final type.
                    if (c.autoInc && IsIntegerFieldType(c.type))
                        c.type = ftAutoInc;
                }
            }
            // The number was not in the list. declType may meanwhile hold the catalogue's wording,
            // which gets a second chance here; if that says nothing either, the column is read as
            // text of 255 characters.
            if (c.type == ftUnknown) {
                const DeclaredType d = FieldTypeOfDeclared(c.declType);
                c.type = d.type == ftUnknown ? ftWideString : d.type;
                if (c.type == ftWideString && c.size == 0)
                    c.size = 255;
            }
        }
    }

    // Rows of a plain read (outside a transaction, where the rows must show
    // this connection's own uncommitted changes) come on a reader connection
    // of their own, a row at a time as the server sends them.
    std::unique_ptr<Result> snapshotQuery(const QString& sql, const QVariantList& params) override
    {
        // A null answer means that no rows were taken here. Inside a transaction another
        // connection would miss the caller's uncommitted changes, so such reads are turned away
        // before a reader is taken.
        if (inTransaction() || !readsCommittedRowsOnly(sql))
            return nullptr;
        noteStatement(sql);
        const QByteArray text = sql.toUtf8();
        const PgParams p(params, sql);
        PGconn* reader = nullptr;
        PGresult* first = nullptr;
        for (int attempt = 0; attempt < 2; ++attempt) {
            const bool spare = !readers_->spare.empty();
            reader = takeReader();
            if (!reader)
                return nullptr;
            // Single-row mode can be set only between sending the statement and fetching its first
            // result; later libpq refuses it and would collect all the rows.
            if (!pq().PQsendQueryParams(reader, text.constData(), p.count(), nullptr, p.values.data(), p.lengths.data(),
                                        p.formats.data(), 0) ||
                !pq().PQsetSingleRowMode(reader)) {
                pq().PQfinish(reader);
                if (spare)
                    continue;
                return nullptr;
            }
            first = pq().PQgetResult(reader);
            // A spare the server dropped meanwhile answers with an error (or
            // nothing): the read is tried once more on a new connection.
            const ExecStatusType answer = first ? pq().PQresultStatus(first) : PGRES_FATAL_ERROR;
            if (!spare || answer == PGRES_SINGLE_TUPLE || answer == PGRES_TUPLES_OK)
                break;
            pq().PQclear(first);
            first = nullptr;
            while (PGresult* more = pq().PQgetResult(reader))
                pq().PQclear(more);
            pq().PQfinish(reader);
            reader = nullptr;
        }
        if (!reader)
            return nullptr;
        const ExecStatusType st = first ? pq().PQresultStatus(first) : PGRES_FATAL_ERROR;
        if (st != PGRES_SINGLE_TUPLE && st != PGRES_TUPLES_OK) {
            // The statement itself failed: said as on the driver's own
            // connection, and the reader goes back.
            while (PGresult* more = pq().PQgetResult(reader))
                pq().PQclear(more);
            // failStatement reads its texts from the reader and frees `first`, so the reader can
            // go back only after it has thrown. fail() would not do here, as it judges the state
            // of the driver's own connection.
            try {
                failStatement(first, reader, sql);
            } catch (...) {
                readers_->giveBack(reader);
                throw;
            }
        }
        std::vector<ColumnMeta> cols;
        std::vector<Oid> types;
        // Describing may run catalogue queries and throw while result and reader still belong to
        // this method. The reader has unread rows, so it is closed and not returned to the spares.
        try {
            describeColumns(first, cols, types);
        } catch (...) {
            pq().PQclear(first);
            pq().PQfinish(reader);
            throw;
        }
        return std::make_unique<PgStreamResult>(reader, readers_, first, std::move(cols), std::move(types), sql);
    }

    std::unique_ptr<Result> query(const QString& sql, const QVariantList& params) override
    {
        noteStatement(sql);
        // Only this path starts the background connection, so a driver that never comes through
        // here does not open one on its account.
        startReader();
        PGresult* r = run(sql, params);
        std::vector<ColumnMeta> cols;
        std::vector<Oid> types;
        // PgResult is not built yet, so nothing else would free the result if the description
        // fails.
        try {
            describeColumns(r, cols, types);
        } catch (...) {
            pq().PQclear(r);
            throw;
        }
        return std::make_unique<PgResult>(r, std::move(cols), std::move(types));
    }

    qint64 exec(const QString& sql, const QVariantList& params) override
    {
        noteStatement(sql);
        PGresult* r = run(sql, params);
        const char* n = pq().PQcmdTuples(r);
        // The count is an empty string for statements that touch no rows, such as CREATE TABLE,
        // and becomes -1, "unknown". An update of three rows gives 3.
        const qint64 rows = (n && *n) ? std::strtoll(n, nullptr, 10) : -1;
        pq().PQclear(r);
        return rows;
    }

    // Prepares the statement as the unnamed statement and asks for its
    // description: the server counts the parameters without running it.
    QStringList statementParameters(const QString& sql) override
    {
        noteStatement(sql);
        ensureLive();
        advancePendingReader(0);
        const QByteArray text = sql.toUtf8();
        PGresult* r = pq().PQprepare(c_, "", text.constData(), 0, nullptr);
        if (pq().PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(r, sql);
        pq().PQclear(r);
        r = pq().PQdescribePrepared(c_, "");
        if (pq().PQresultStatus(r) != PGRES_COMMAND_OK)
            fail(r, sql);
        QStringList names;
        const int n = pq().PQnparams(r);
        // The server knows its parameters by number only, so the names are made up from the count:
        // three parameters give $1, $2, $3.
        for (int i = 1; i <= n; ++i)
            names << QStringLiteral("$%1").arg(i);
        pq().PQclear(r);
        return names;
    }

    void execScript(const QString& sql) override
    {
        noteStatement(sql);
        ensureLive();
        const QByteArray text = sql.toUtf8();
        // Unlike PQexecParams, PQexec accepts several statements in one text, which
        // rollbackToSavepoint relies on. It takes no parameters and returns the last result only.
        PGresult* r = pq().PQexec(c_, text.constData());
        const ExecStatusType st = pq().PQresultStatus(r);
        // A script that is empty or holds only comments is no failure.
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK && st != PGRES_EMPTY_QUERY)
            fail(r, sql);
        pq().PQclear(r);
    }

    QStringList tableNames(bool systemTables) override
    {
        // current_schemas(false) leaves out the schemas PostgreSQL searches implicitly, such as
        // pg_catalog, so only tables on the search path remain.
        auto r = query(systemTables ? QStringLiteral("SELECT tablename FROM pg_tables ORDER BY tablename")
                                    : QStringLiteral("SELECT tablename FROM pg_tables WHERE schemaname = ANY (current_schemas(false)) "
                                                     "ORDER BY tablename"),
                       {});
        QStringList out;
        while (r->next()) {
            const auto t = r->text(0);
            out << QString::fromUtf8(t.data(), qsizetype(t.size()));
        }
        return out;
    }

    std::vector<TableColumn> tableColumns(const QString& table) override
    {
        checkCatalogueCache();
        // Filed under the name as asked, so Orders and orders each get an entry for the same
        // table.
        if (const auto known = columns_.constFind(table); known != columns_.constEnd())
            return known.value();
        std::vector<TableColumn> cols;
        // The exact name comes first, then the lower-case one, which is how PostgreSQL stores
        // names written without quotes: Orders finds a table orders unless one spelled Orders
        // exists. A name already in lower case is asked for once.
        for (const QString& name : {table, table.toLower()}) {
            PGresult* r = run(QStringLiteral(
                "SELECT a.attname, format_type(a.atttypid, a.atttypmod), t.typname, a.attnotnull, a.attidentity, "
                "pg_get_expr(d.adbin, d.adrelid), "
                "EXISTS (SELECT 1 FROM pg_index i WHERE i.indrelid = c.oid AND i.indisprimary AND a.attnum = ANY(i.indkey)) "
                "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid JOIN pg_type t ON t.oid = a.atttypid "
                "LEFT JOIN pg_attrdef d ON d.adrelid = c.oid AND d.adnum = a.attnum "
                "WHERE c.relname = $1 AND c.relkind IN ('r','v','p','m') AND pg_table_is_visible(c.oid) "
                "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY a.attnum"),
                {name});
            for (int i = 0; i < pq().PQntuples(r); ++i) {
                TableColumn c;
                c.name = QString::fromUtf8(pq().PQgetvalue(r, i, 0));
                // The domain is reported by the system's own word, so the declared type reads the
                // same as in the statement that created the column.
                c.declType = QString::fromUtf8(pq().PQgetvalue(r, i, 2)) == QLatin1String("qelor_bit")
                                 ? QStringLiteral("bit")
                                 : QString::fromUtf8(pq().PQgetvalue(r, i, 1));
                c.notNull = pq().PQgetvalue(r, i, 3)[0] == 't';
                const QString ident = QString::fromUtf8(pq().PQgetvalue(r, i, 4));
                c.defaultValue = QString::fromUtf8(pq().PQgetvalue(r, i, 5));
                c.autoInc = ident == QLatin1String("a") || ident == QLatin1String("d") ||
                            c.defaultValue.startsWith(QLatin1String("nextval("));
                c.primaryKey = pq().PQgetvalue(r, i, 6)[0] == 't';
                cols.push_back(c);
            }
            pq().PQclear(r);
            if (!cols.empty() || name == table.toLower())
                break;
        }
        // A table that was not found is not remembered, so it is seen as soon as it exists.
        if (!cols.empty())
            columns_.insert(table, cols);
        return cols;
    }

    void begin() override
    {
        execScript(QStringLiteral("BEGIN"));
        // Set only once BEGIN has succeeded; a failed one leaves no transaction to end.
        txOpen_ = true;
    }
    void commit() override
    {
        // Whatever the answer, the transaction is over.
        struct Ended {
            // Cleared by a destructor so that it happens on a throw too, yet only after COMMIT has
            // run: until then fail() needs the flag to say that the change was not confirmed.
            bool& open;
            ~Ended() { open = false; }
        } ended{txOpen_};
        execScript(QStringLiteral("COMMIT"));
    }
    void rollback() override
    {
        const bool open = txOpen_;
        // Cleared before anything can throw, so after a lost connection the next statement may
        // connect again. The old value is kept in `open` for the test below.
        txOpen_ = false;
        // On a lost connection the server has rolled back already.
        if (pq().PQstatus(c_) == CONNECTION_BAD)
            return;
        // inTransaction() also finds a transaction that was begun by a statement's own text and
        // not through begin().
        if (open || inTransaction())
            execScript(QStringLiteral("ROLLBACK"));
    }
    bool inTransaction() const override
    {
        // Stays true after the connection is lost, when libpq can no longer tell. Below, a
        // transaction the server has marked as failed counts as open, because it still needs its
        // ROLLBACK.
        if (txOpen_)
            return true;
        const PGTransactionStatusType s = pq().PQtransactionStatus(c_);
        return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
    }
    // The name goes into the statement without quotes, here and in the two methods below, so it
    // must be a plain identifier.
    void savepoint(const QString& name) override { execScript(QStringLiteral("SAVEPOINT ") + name); }
    void releaseSavepoint(const QString& name) override { execScript(QStringLiteral("RELEASE SAVEPOINT ") + name); }
    void rollbackToSavepoint(const QString& name) override
    {
        // ROLLBACK TO undoes the changes but keeps the savepoint, so it is released as well and
        // the name is free for the next use.
        execScript(QStringLiteral("ROLLBACK TO SAVEPOINT ") + name + QStringLiteral("; RELEASE SAVEPOINT ") + name);
    }
    QString location() const override { return where_; }
    bool connectionLost() const override { return pq().PQstatus(c_) == CONNECTION_BAD; }

private:
    // Table layouts may change with a statement that is not a plain read or write.
    void noteStatement(const QString& sql)
    {
        // Eight characters are enough to tell the words apart, which is why SAVEPOINT is compared
        // without its last letter. Any word not listed counts as a possible layout change; a wrong
        // guess that way costs only another catalogue query.
        const QString head = sql.trimmed().left(8).toUpper();
        if (!(head.startsWith(QLatin1String("SELECT")) || head.startsWith(QLatin1String("INSERT")) ||
              head.startsWith(QLatin1String("UPDATE")) || head.startsWith(QLatin1String("DELETE")) ||
              head.startsWith(QLatin1String("BEGIN")) || head.startsWith(QLatin1String("COMMIT")) ||
              head.startsWith(QLatin1String("SAVEPOIN")) || head.startsWith(QLatin1String("RELEASE")) ||
              head.startsWith(QLatin1String("ROLLBACK"))))
            ++schemaGeneration();
    }

    // Forgets what was read of the catalogue when a layout may have changed.
    void checkCatalogueCache()
    {
        const quint64 now = schemaGeneration().load();
        if (now != cacheGeneration_) {
            tables_.clear();
            columns_.clear();
            // Records which state of the counter the entries added from now on belong to.
            cacheGeneration_ = now;
        }
    }

    // A reader connection for one result: a spare one, or a new one on the
    // same database (nullptr when none can be made: the rows come at once).
    PGconn* takeReader()
    {
        // A reader already being connected is waited for, up to 15 seconds, before a new one is
        // begun, as it has a head start. If it does not arrive, a fresh connection is made while
        // the caller waits.
        if (readers_->spare.empty() && pending_)
            advancePendingReader(15000);
        if (!readers_->spare.empty()) {
            PGconn* c = readers_->spare.back();
            readers_->spare.pop_back();
            return c;
        }
        return connectAgain_ ? connectAgain_() : nullptr;
    }

    // A connection that reads tables will soon need a reader for a large
    // result: it connects meanwhile (while the library opens, say), so the
    // first such result shows without waiting for it.
    void startReader()
    {
        if (readerStarted_ || !startConnecting_)
            return;
        // Set before the attempt, so it is made once for each driver even if it fails; takeReader
        // then connects when a reader is needed.
        readerStarted_ = true;
        pending_ = startConnecting_();
        if (pending_ && pq().PQstatus(pending_) == CONNECTION_BAD) {
            pq().PQfinish(pending_);
            pending_ = nullptr;
        }
    }

    // Takes the connection being made a step further whenever its socket is
    // ready, waiting at most `waitMs` for it; once made it is a spare reader.
    void advancePendingReader(int waitMs)
    {
        QElapsedTimer waited;
        waited.start();
        // Goes on as long as the socket is ready. With `waitMs` 0 it takes the steps possible at
        // this moment and returns, leaving the rest to the next call.
        while (pending_) {
            const int fd = pq().PQsocket(pending_);
            // libpq says after each step whether it waits to read or to write. Before the first
            // step it counts as writing, which is the field's starting value.
            pollfd p{fd, short(pendingPoll_ == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
            const int left = waitMs - int(waited.elapsed());
            if (fd < 0 || ::poll(&p, 1, qMax(0, left)) <= 0) {
                // The wait ended early, by a signal for instance, and time is left, so it is tried
                // again. When the time is up the connection stays pending; without a socket it
                // cannot go on and is closed.
                if (fd >= 0 && left > 0)
                    continue;
                if (fd < 0) {
                    pq().PQfinish(pending_);
                    pending_ = nullptr;
                }
                return;
            }
            pendingPoll_ = pq().PQconnectPoll(pending_);
            if (pendingPoll_ == PGRES_POLLING_OK) {
                // libpq prints server notices to standard error by default; this handler drops
                // them, as on the connections made at once.
                pq().PQsetNoticeProcessor(pending_, [](void*, const char*) {}, nullptr);
                readers_->spare.push_back(pending_);
                pending_ = nullptr;
            } else if (pendingPoll_ == PGRES_POLLING_FAILED) {
                pq().PQfinish(pending_);
                pending_ = nullptr;
            }
        }
    }

    // A plain read whose rows do not depend on this connection's own state
    // (its temporary tables, its sequences' last values, its settings), so
    // another connection of the same user reads the same rows.
    static bool readsCommittedRowsOnly(const QString& sql)
    {
        qsizetype i = 0;
        // Opening parentheses are skipped so that "(SELECT ...) UNION (SELECT ...)" is taken as a
        // read.
        while (i < sql.size() && (sql[i].isSpace() || sql[i] == QLatin1Char('(')))
            ++i;
        const QStringView rest = QStringView(sql).mid(i);
        if (!rest.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) &&
            !rest.startsWith(QLatin1String("WITH"), Qt::CaseInsensitive))
            return false;
        // A plain search through the whole text, so a word inside a literal or a longer name also
        // says no. That costs only the separate reader: the statement is then left to the driver's
        // own connection.
        for (const char* state : {"pg_temp", "currval", "lastval", "pg_backend_pid", "current_setting", "set_config",
                                  "txid_", "pg_current_xact", "nextval", "setval", " for update", " for share",
                                  " into "})
            if (sql.contains(QLatin1String(state), Qt::CaseInsensitive))
                return false;
        return true;
    }

    PGconn* c_;
    QString where_;
    std::function<PGconn*()> connectAgain_;
    std::function<PGconn*()> startConnecting_;
    std::shared_ptr<PgReaders> readers_;
    bool readerStarted_ = false;
    PGconn* pending_ = nullptr;  // a reader being connected
    PostgresPollingStatusType pendingPoll_ = PGRES_POLLING_WRITING;
    Dialect dialect_;
    bool txOpen_ = false;  // a transaction this driver began has not ended
    QHash<Oid, TableInfo> tables_;
    QHash<QString, std::vector<TableColumn>> columns_;  // tableColumns by the name asked
    // The value of schemaGeneration() that tables_ and columns_ were read under.
    quint64 cacheGeneration_ = 0;
};

}  // namespace

std::unique_ptr<Driver> openPostgres(const QString& host, int port, const QString& database, const QString& user,
                                     const QString& password, int connectTimeout)
{
    const QString where = QStringLiteral("database '%1' on %2:%3").arg(database, host.isEmpty() ? QStringLiteral("localhost") : host).arg(port);
    if (database.isEmpty())
        throw EDatabaseError(QStringLiteral("PostgreSQL: no database given in the connection string"));
    // The parameters stay with the driver, which opens reader connections
    // with them later.
    struct Params {
        // These buffers own the texts that the key and value arrays below point into. Both lambdas
        // given to the driver share one copy, so it lives as long as the driver can still open
        // readers.
        QByteArray h, p, d, u, pw, t;
        PGconn* connect() const { return open(false); }
        PGconn* start() const { return open(true); }
        PGconn* open(bool withoutWaiting) const
        {
            // Keys and values are matched by position and both end with a null, so they must grow
            // together. Encoding and date style are fixed here because the driver decodes every
            // text as UTF-8 and should meet dates in one form; the float setting makes the server
            // send enough digits to restore the exact value.
            std::vector<const char*> keys{"port", "dbname", "connect_timeout", "client_encoding", "options", "application_name"};
            std::vector<const char*> values{p.constData(), d.constData(), t.constData(), "UTF8",
                                            "-c DateStyle=ISO,YMD -c IntervalStyle=postgres -c extra_float_digits=3", "qelor"};
            // Host, user and password are passed only when given; otherwise libpq applies its own
            // defaults, such as its environment variables.
            if (!h.isEmpty()) {
                keys.push_back("host");
                values.push_back(h.constData());
            }
            if (!u.isEmpty()) {
                keys.push_back("user");
                values.push_back(u.constData());
            }
            if (!pw.isEmpty()) {
                keys.push_back("password");
                values.push_back(pw.constData());
            }
            keys.push_back(nullptr);
            values.push_back(nullptr);
            // This connection is only begun: advancePendingReader completes it and sets its notice
            // handler then.
            if (withoutWaiting)
                return pq().PQconnectStartParams(keys.data(), values.data(), 0);
            PGconn* c = pq().PQconnectdbParams(keys.data(), values.data(), 0);
            if (c && pq().PQstatus(c) == CONNECTION_OK)
                pq().PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
            return c;
        }
    };
    // A timeout of zero or less becomes 15 seconds.
    auto params = std::make_shared<Params>(Params{host.toUtf8(), QByteArray::number(port), database.toUtf8(), user.toUtf8(),
                                                  password.toUtf8(), QByteArray::number(connectTimeout > 0 ? connectTimeout : 15)});
    PGconn* c = params->connect();
    if (!c || pq().PQstatus(c) != CONNECTION_OK) {
        // The server's own words, unchanged; the message around them names the
        // place only, never the user name or the password.
        const QString msg = c ? QString::fromUtf8(pq().PQerrorMessage(c)).trimmed() : QStringLiteral("out of memory");
        // libpq wants even a failed connection finished, and a null is accepted. The message was
        // copied out before, as it lives in the connection.
        pq().PQfinish(c);
        throw EDatabaseError(QStringLiteral("PostgreSQL: cannot connect to %1: %2").arg(where, msg));
    }
    // A connection that failed is closed and given as null, so takeReader hands out either a
    // usable reader or none.
    auto again = [params]() -> PGconn* {
        PGconn* r = params->connect();
        if (r && pq().PQstatus(r) != CONNECTION_OK) {
            pq().PQfinish(r);
            return nullptr;
        }
        return r;
    };
    return std::make_unique<PgDriver>(c, where, again, [params] { return params->start(); });
}

}  // namespace qdb
