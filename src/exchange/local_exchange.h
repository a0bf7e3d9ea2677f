#pragma once
// Local data exchange: named exchanges, stored one per row of the system
// table DataExchange and grouped by its ExchangeGroup column. An exchange
// copies the rows of a source into a target; each side is a table or a
// statement, read through the library's own connection or through the
// connection string of another database. It either appends every source row
// to the target (append mode) or matches source and target rows on key
// fields, updating the matches and appending the rest (key mode).
//
// This header holds the logic, with no widget in it: the table and its rows
// (ExchangeStore), the field map, opening one side, and running one exchange
// (RunExchangeRows). The windows sit beside it: form_data_exchange.h
// (TFormDataExchange "数据交换", which is also the progress strip that runs a
// group for the menus, command links, auto tasks and command panels) and
// dlg_sel_data.h (TDlgSelData, the choice of one side).
#include "dataview/node_statement.h"
#include "platform/db/sql_params.h"
#include "platform/errors.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

class TADOConnection;
class TADODataSet;
class TCustomADODataSet;
class TDataSet;

// ---------------------------------------------------------------------------
// The table DataExchange
// ---------------------------------------------------------------------------

// One side of an exchange: where its rows live and what they are.
struct ExchangeSide {
    QString Connection;  // connection string; empty: the library itself
    QString Data;        // table name (ReType 0) or statement (ReType 1); empty: no side
    QVariant ReType;     // 0 table, 1 statement; null when there is no side

    bool IsEmpty() const { return Data.trimmed().isEmpty(); }
    bool IsStatement() const { return !ReType.isNull() && ReType.toInt() == 1; }
    bool operator==(const ExchangeSide& other) const;
};

// One row of DataExchange.
struct ExchangeRow {
    int ID = 0;
    QString Caption;
    QString ExchangeGroup;
    ExchangeSide Source;
    ExchangeSide Target;
    // The stored field map: line lists (see StoredFieldMap).
    QString SourceFields;
    QString TargetFields;
    QString ReplaceSourceFileds;
    QString ReplaceTargetFileds;
    bool Append = true;      // "直接追加"; a row that holds no value reads as append mode
    bool ServerSide = false; // "实表访问"
    bool SameSkip = false;   // "比对相同时直接跳过"
};

// True when the library has the table (its name compared without regard to case).
bool HasDataExchangeTable(TADOConnection& library);
bool HasLibraryTable(TADOConnection& library, const QString& table);
// Creates DataExchange when the library has none and adds the columns
// ExchangeGroup, ServerSide and SameSkip where they are missing, in the
// system's DDL (translated for the library's database).
void CreateOrUpgradeDataExchange(TADOConnection& library);

// What both exchange tables (DataExchange, and DataExchangeForClient of the
// remote exchanges) do alike: groups and exchange names, on the library's
// connection, every value bound. A group named "" stands for the rows that
// carry no group (exchanges made before groups existed).
class ExchangeGroupTable {
public:
    ExchangeGroupTable(TADOConnection& library, QString table) : library_(library), table_(std::move(table)) {}
    virtual ~ExchangeGroupTable() = default;
    TADOConnection& library() const { return library_; }
    const QString& tableName() const { return table_; }

    // The distinct group names, each once, in name order.
    QStringList Groups();
    bool GroupExists(const QString& group);
    bool ExchangeExists(const QString& group, const QString& caption);
    void DeleteGroup(const QString& group);
    void DeleteExchange(const QString& group, const QString& caption);

protected:
    // Calls `take` on each row of a group, in table order.
    void forEachRow(const QString& group, const std::function<void(TDataSet&)>& take);
    // Appends an exchange in append mode and calls `take` on the new row.
    void appendRow(const QString& group, const QString& caption, const std::function<void(TDataSet&)>& take);
    // Writes `assignments` ("[Column]=:Name,...", the values bound by name)
    // into the row `id`; a row no longer there is refused.
    void update(int id, const QString& assignments, const QList<QPair<QString, QVariant>>& values);

private:
    int count(const QString& where, const SqlParams& params);
    TADOConnection& library_;
    QString table_;
};

// Reading and writing the rows of DataExchange.
class ExchangeStore : public ExchangeGroupTable {
public:
    explicit ExchangeStore(TADOConnection& library) : ExchangeGroupTable(library, QStringLiteral("DataExchange")) {}

    // The rows of a group in table order.
    QList<ExchangeRow> Rows(const QString& group);
    // Appends an exchange in append mode and returns its row.
    ExchangeRow AddExchange(const QString& group, const QString& caption);
    // Writes the map columns and the three switches of a row.
    void SaveMap(const ExchangeRow& row);
    // Writes one side's three columns and clears the map when the side
    // changed (a map made for other fields would copy into the wrong ones).
    // Returns true when the side changed.
    bool SaveSide(ExchangeRow& row, bool source, const ExchangeSide& side);
};

// The value an empty text is stored as: NULL.
QVariant ExchangeNullable(const QString& text);
// The lines of a stored list, a final line break ending the last line.
QStringList ExchangeLines(const QString& text);
// A column of an exchange row: its text; a flag (1 is set, NULL reads as
// `whenNull`); a number (NULL when empty). A column the row lacks reads empty.
QString ExchangeColumnText(TDataSet& ds, const char* field);
bool ExchangeColumnFlag(TDataSet& ds, const char* field, bool whenNull);
QVariant ExchangeColumnInt(TDataSet& ds, const char* field);
// Adds the column to the table when it does not have it yet.
void AddExchangeColumnIfMissing(TADOConnection& library, const QString& table, const QString& column,
                                const QString& type);

// ---------------------------------------------------------------------------
// The field map
// ---------------------------------------------------------------------------

// One line of the map: the target field, the source field copied into it
// (empty: the field is not filled) and whether the pair is a key.
struct FieldMapRow {
    QString Target;
    QString Source;
    bool Key = false;
    bool operator==(const FieldMapRow&) const = default;
};
using ExchangeFieldMap = QList<FieldMapRow>;

// Field names compare as the data layer compares them: without regard to
// case (PostgreSQL reports unquoted names in lower case).
bool SameFieldName(const QString& a, const QString& b);

// The map of a loaded exchange: one line per current target field, in the
// target's field order. The stored source names are read by the target
// name stored beside them; only when no target names are stored (a map
// saved by an older version) are they read by position. With no stored map
// at all, each target field takes the source field of the same name. Key
// markers come from the stored pairs, by name, in key mode only.
ExchangeFieldMap BuildFieldMap(const QStringList& targetFields, const QStringList& sourceFields,
                               const ExchangeRow& row);

// The four map columns as a save writes them: one line per map line in
// TargetFields and SourceFields; in key mode one line per marked line in
// ReplaceSourceFileds and ReplaceTargetFileds.
struct StoredFieldMap {
    QString SourceFields;
    QString TargetFields;
    QString ReplaceSourceFileds;
    QString ReplaceTargetFileds;
};
StoredFieldMap StoreFieldMap(const ExchangeFieldMap& map, bool keyMode);

// ---------------------------------------------------------------------------
// Opening one side
// ---------------------------------------------------------------------------

// Opens the side's table or statement on `connection` (given the side's
// connection string, or `libraryConnection` when it has none). The
// statement's ":name" markers are asked first through `ask`, and each answer
// is bound as a text value at every place the name occurs. Returns false
// when a prompt was cancelled: the data set then stays closed.
bool OpenExchangeSide(TADODataSet& dataSet, TADOConnection& connection, const ExchangeSide& side,
                      const QString& libraryConnection, const AskParameterFn& ask);

// ---------------------------------------------------------------------------
// Running one exchange
// ---------------------------------------------------------------------------

struct ExchangeRunOptions {
    bool Append = true;    // append every row; else match on the map's key lines
    bool SameSkip = false; // key mode: leave matched target rows as they are
};

struct ExchangeRunResult {
    int SourceRows = 0;
    int Appended = 0;
    int Updated = 0;   // target rows written over
    int Skipped = 0;   // source rows left out because they had matches (SameSkip)
};

// A source row that could not be written. On a target with a database
// connection the exchange's writes were rolled back (the target is as it was
// before the run); on a target that writes each row at once (a server's
// table) the rows before it stay written.
class EExchangeRowError : public EDatabaseError {
public:
    EExchangeRowError(int row, QString reason, bool rolledBack, int written);
    int Row;          // 1-based number of the source row
    QString Reason;   // the database's, the server's or the conversion's message
    bool RolledBack;  // nothing of the run stayed in the target
    int Written;      // target rows written by the run that stay
};

// Called after each source row with the rows done and the rows in all.
using ExchangeProgressFn = std::function<void(int done, int total)>;

// Copies the source rows into the target through the map, typed: every value
// keeps its type (a NULL stays NULL, a blob is copied byte for byte), and an
// auto-number target field is never written. The target is read anew first.
// On a target with a database connection all writes go into one transaction,
// so a failing row leaves the target as it was (EExchangeRowError); any other
// target (a server's table) writes each row as it is posted.
//
// Append mode appends one target row per source row. Key mode looks up, for
// each source row, the target rows whose key fields hold the source row's key
// values (text compared without regard to case; a NULL key matches nothing):
// matches get the non-key fields written (or are left alone with SameSkip),
// a row without match is appended with every mapped field. Key mode without
// a key line is refused before anything is written, as is a map line that
// names a field the source does not have.
ExchangeRunResult RunExchangeRows(TDataSet& source, TDataSet& target, const ExchangeFieldMap& map,
                                  const ExchangeRunOptions& options, const ExchangeProgressFn& progress = {});

// The refusal of key mode without a key line.
QString NoKeyFieldMessage();

// The message of any error a load or a run raises.
QString ExchangeErrorText(const std::exception& error);

// ---------------------------------------------------------------------------
// Groups run from outside
// ---------------------------------------------------------------------------

// The entry of `groups` a caller's group name means: the first equal one,
// else the first equal after trimming and without regard to case; nothing
// when none matches.
std::optional<QString> FindExchangeGroup(const QStringList& groups, const QString& wanted);
