#pragma once
// One information node as the generated documents describe it, read without
// opening the node: its Template row, its settings trees (detail tables and
// the master grid's input help), the field definitions of its master data and
// of each detail table, its SQL rules and every row of its input windows,
// reports and charts.
//
// Reading is describe-only: no parameter window, open or close procedure,
// script or save question runs, the node selected in the main window stays
// as it is, and nothing is written. Field definitions come from the node's
// statement opened read-only for at most one row (markers bound as NULL, a
// statement list read for its last query without running the others).
#include "platform/db/db_types.h"
#include "core/sql_text.h"
#include "core/detail_table_tree.h"
#include "core/property_tree.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <map>
#include <memory>
#include <optional>

class TADOConnection;
class TDataSet;
class TComponent;
class TTreeNode;
class TTreeView;

// A field definition of an open data set.
struct DocField {
    QString name;
    TFieldType type = ftUnknown;
    int size = 0;
};

// A row of RecSQLListCV.
struct DocSqlRule {
    QString CVName, CVType, UsedForTable, TouchTable, ExeTache, SQLList, CSQLRepFieldList, VHintText;
    int VRecEmptyHint = -1;  // -1 for NULL
};

// A row of InputType, QuickRep or Decision: its name and its stored blobs
// (null when the column is NULL).
struct DocObjectRow {
    int autoId = 0;
    QString name;
    QVariant design;  // InputType.InputType, QuickRep.QRep, Decision.DecisionChart
    QVariant grid;    // Decision.DecisionGrid
    bool hasDesign() const { return design.isValid() && !design.isNull(); }
    bool hasGrid() const { return grid.isValid() && !grid.isNull(); }
};

// The connections a walk reads node data through: the library's own, and one
// private connection per other connection string, opened on first use and
// closed with the session.
class DocReadSession {
public:
    DocReadSession(TADOConnection& library, QString userName);
    ~DocReadSession();
    TADOConnection& library() const { return library_; }
    const QString& userName() const { return userName_; }
    // The connection of a stored connection string (the library's when empty).
    TADOConnection& connectionFor(const QString& connectionString);

private:
    TADOConnection& library_;
    QString userName_;
    std::map<QString, std::unique_ptr<TADOConnection>> others_;
};

class DocNode {
public:
    // What to read besides the row, the detail tables and the field definitions.
    enum Parts { FieldsOnly = 0, Everything = 1, WithSamples = 2 };

    DocNode();
    ~DocNode();
    DocNode(const DocNode&) = delete;
    DocNode& operator=(const DocNode&) = delete;

    int id = 0;
    QString text;  // the node's text in the information tree

    // A column of the node's Template row; empty text for NULL or a missing column.
    QString value(const QString& column) const;
    QVariant rawValue(const QString& column) const { return row_.value(column.toUpper()); }
    // The node shows data (its TableName, trimmed, is not empty).
    bool hasTable() const { return !value(QStringLiteral("TableName")).trimmed().isEmpty(); }
    // The node's hint text (CurNodeInfo as plain text).
    QString hintText() const;

    // The detail-table settings and the master grid's input-help tree.
    DetailTableTree details() const;
    const TTreeView& gridInputHelp() const { return *inputHelp_; }
    // The SQL text of a ":SQL" node of one of the node's trees.
    QString nodeSql(const TTreeNode* node) const { return sql_.library ? sql_.GetNodeSQL(node) : QString(); }
    const NodeSqlAccess& sqlAccess() const { return sql_; }

    // Field definitions of the master data set; nullopt when it does not open
    // (no table, a web node, a statement list without a query).
    std::optional<QList<DocField>> masterFields;
    // Field definitions of each detail table's data set, by its name; a
    // detail table whose data set does not open is absent.
    QHash<QString, QList<DocField>> detailFields;
    // With samples: the texts of the first four rows of the master data and,
    // for each detail table, of its rows that belong to the first master row.
    QList<QStringList> masterRows;
    QHash<QString, QList<QStringList>> detailRows;

    QList<DocSqlRule> sqlRules;       // in ExeSort order
    QList<DocObjectRow> inputWindows;  // in AutoID order
    QList<DocObjectRow> reports;
    QList<DocObjectRow> charts;

    // Reads node `id` (its tree text `text`). A data source that cannot be
    // opened raises its error.
    static std::unique_ptr<DocNode> Read(DocReadSession& session, int id, const QString& text, Parts parts);

    // The node's master data opened read-only with at most `maxRecords`
    // rows read into memory; nullptr when the node shows no data.
    std::unique_ptr<TDataSet> OpenMasterData(DocReadSession& session, int maxRecords) const;

private:
    void readRow(DocReadSession& session);
    void readFields(DocReadSession& session, int sampleRows);
    std::optional<BoundSql> masterStatement(const DocReadSession& session) const;
    void readObjects(DocReadSession& session);

    QHash<QString, QVariant> row_;  // by upper-cased column name
    std::unique_ptr<TComponent> detailHolder_;
    std::unique_ptr<TComponent> inputHelpHolder_;
    TTreeView* detailTree_ = nullptr;
    TTreeView* inputHelp_ = nullptr;
    NodeSqlAccess sql_;
};

// The field definitions of an open data set.
QList<DocField> DocFieldsOf(const TDataSet& dataSet);
