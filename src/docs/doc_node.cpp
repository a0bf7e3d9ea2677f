/*
 * Reads one Template row and the data that hangs on it into plain members, from which document
 * text can be built later. Read makes the node and runs readRow, then readFields, then readObjects
 * unless only fields are wanted. That order is needed because the later steps take table names,
 * connection strings and keys from the row and the detail tree that readRow fills. Master and
 * detail data go through openReadOnly, on connections that the session hands out and keeps, so the
 * session must outlive any data set still in use.
 */
#include "docs/doc_node.h"

#include "dataview/node_statement.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/rtf/rtf.h"
#include "core/sql_proc_list.h"
#include "core/sql_text.h"
#include "core/sql_store.h"

#include <QRegularExpression>

namespace {

// The holder owns the tree and the returned pointer is only borrowed, so it is valid as long as
// the holder keeps the component. The cast relies on the class name passed to CreateComponent.
TTreeView* makeTree(std::unique_ptr<TComponent>& holder)
{
    holder.reset(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    return static_cast<TTreeView*>(holder.get());
}

// Every marker the statement still holds bound as NULL: only the shape of
// the result matters.
void bindMarkersAsNull(BoundSql& statement)
{
    // index counts the markers to step over, not the rounds. After a successful bind the same
    // position is searched again, and only a result of 0 moves on to the next marker. The limit of
    // 1000 rounds ends the loop even if markers keep turning up.
    for (int rounds = 0, index = 0; rounds < 1000; ++rounds) {
        const QString name = FindParam(statement.sql, index);
        if (name.isEmpty())
            break;
        if (bindMarker(statement, name, QVariant()) == 0)
            ++index;  // a marker that cannot be filled where it stands is passed over
    }
}

// The last query of a statement list, none when it holds only commands.
// Script blocks and the other statements are not run.
std::optional<QString> lastQueryOf(const QString& list)
{
    // Each query found overwrites the one before, so a list of an UPDATE, SELECT a and SELECT b
    // gives SELECT b.
    std::optional<QString> last;
    RunSQLProcList(
        list,
        [&last](const QString& statement) {
            if (IsQueryStatement(statement))
                last = statement;
        },
        [](const QString&) { return true; });
    return last;
}

// A detail table named by a command rather than a table or a query gives no data.
bool namesACommand(const QString& text)
{
    // The word must stand first and end at a word boundary: "update T set x=1" matches, while a
    // table called UpdateLog does not. The expression is static, so it is built once.
    static const QRegularExpression command(
        QStringLiteral("^\\s*(EXEC|EXECUTE|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|CALL|PRAGMA)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return command.match(text).hasMatch();
}

// Opens a statement read-only with at most `maxRecords` rows, all read into
// memory inside a transaction that is rolled back.
std::unique_ptr<TADOQuery> openReadOnly(TADOConnection& connection, const BoundSql& statement, int maxRecords)
{
    auto q = std::make_unique<TADOQuery>();
    q->setConnection(&connection);
    q->setLockType(ltReadOnly);
    q->MaxRecords = maxRecords;
    ApplyBoundSql(*q, statement);
    // The guard's transaction ends when this function returns, so fetchAll has to run before that.
    // The caller then works on rows already in memory.
    TransactionGuard readOnly(connection);
    q->Open();
    q->fetchAll();
    return q;
}

// The texts of every row of an open data set (a null value as an empty text).
QList<QStringList> rowTexts(TDataSet& ds)
{
    QList<QStringList> rows;
    for (ds.First(); !ds.Eof(); ds.Next()) {
        QStringList row;
        for (int i = 0; i < ds.FieldCount(); ++i)
            row << (ds.Fields[i]->IsNull() ? QString() : ds.Fields[i]->AsString());
        rows << row;
    }
    // Leaves the cursor on the first row again, since the loop has run it to the end.
    ds.First();
    return rows;
}

// The values of the first row of an open data set (none when it is empty).
QVariantList firstRowValues(TDataSet& ds)
{
    // Value i belongs to field i, the same order in which DocFieldsOf lists the fields;
    // bindMarkersFrom relies on that match. A NULL becomes an invalid QVariant and keeps its
    // place.
    QVariantList values;
    ds.First();
    if (ds.Eof())
        return values;
    for (int i = 0; i < ds.FieldCount(); ++i)
        values << (ds.Fields[i]->IsNull() ? QVariant() : ds.Fields[i]->AsVariant());
    return values;
}

// A statement's markers bound from the values of a row (by field name,
// without regard to case), the others as NULL.
void bindMarkersFrom(BoundSql& statement, const QList<DocField>& fields, const QVariantList& row)
{
    // Steps through the markers as bindMarkersAsNull does, but looks up a value first. A marker
    // OrderID with a field ORDERID holding 7 is bound to 7; a name that no field has keeps the
    // invalid value and is bound as NULL. If two fields share a name, the later one wins.
    for (int rounds = 0, index = 0; rounds < 1000; ++rounds) {
        const QString name = FindParam(statement.sql, index);
        if (name.isEmpty())
            break;
        QVariant value;
        for (int i = 0; i < fields.size() && i < row.size(); ++i)
            if (fields[i].name.compare(name, Qt::CaseInsensitive) == 0)
                value = row[i];
        if (bindMarker(statement, name, value) == 0)
            ++index;
    }
}

// A missing column and a NULL both give an invalid QVariant, which hasDesign and hasGrid take as
// no blob.
QVariant blobOf(const TField* f)
{
    if (!f || f->IsNull())
        return QVariant();
    return QVariant(f->AsBytes());
}

// FindField is used so that a column absent from the table reads as empty text, just like a NULL.
QString textOf(const TDataSet& ds, const char* column)
{
    const TField* f = ds.FindField(QLatin1String(column));
    return f && !f->IsNull() ? f->AsString() : QString();
}

}  // namespace

// Uses only the field definitions, so it needs no row and works on an empty data set.
QList<DocField> DocFieldsOf(const TDataSet& dataSet)
{
    QList<DocField> out;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField* f = dataSet.Fields[i];
        out.append({f->FieldName(), f->DataType(), f->Size()});
    }
    return out;
}

// ---------------------------------------------------------------- session

DocReadSession::DocReadSession(TADOConnection& library, QString userName)
    : library_(library), userName_(std::move(userName))
{
}

// Defined here because the map's unique_ptr needs the complete TADOConnection type to delete it,
// and the header only declares the class.
DocReadSession::~DocReadSession() = default;

// The match with the library's string is exact apart from outer spaces, so the same database
// written differently gets a connection of its own. The returned reference stays valid until the
// session ends, as the map holds pointers and nothing is removed from it.
TADOConnection& DocReadSession::connectionFor(const QString& connectionString)
{
    const QString text = connectionString.trimmed();
    if (text.isEmpty() || text == library_.ConnectionString())
        return library_;
    auto it = others_.find(text);
    if (it == others_.end()) {
        auto c = std::make_unique<TADOConnection>();
        c->setConnectionString(text);
        // Opened before it is stored: if Open raises, the map has no entry and a later call tries
        // again.
        c->Open();
        it = others_.emplace(text, std::move(c)).first;
    }
    return *it->second;
}

// ---------------------------------------------------------------- node

DocNode::DocNode()
{
    // Both trees exist from construction on, so details and gridInputHelp can dereference them
    // even when no row was read.
    detailTree_ = makeTree(detailHolder_);
    inputHelp_ = makeTree(inputHelpHolder_);
}

DocNode::~DocNode() = default;

QString DocNode::value(const QString& column) const
{
    const QVariant v = rawValue(column);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

// Empty text returns early and is not handed to the rich text converter.
QString DocNode::hintText() const
{
    const QString stored = value(QStringLiteral("CurNodeInfo"));
    return stored.isEmpty() ? QString() : RichTextToPlainText(stored);
}

DetailTableTree DocNode::details() const { return DetailTableTree(*detailTree_, sql_); }

std::unique_ptr<DocNode> DocNode::Read(DocReadSession& session, int id, const QString& text, Parts parts)
{
    auto node = std::make_unique<DocNode>();
    node->id = id;
    node->text = text;
    // Set before the reading steps, because details passes sql_ on to the detail table wrapper and
    // nodeSql gives empty text while library is null.
    node->sql_.library = &session.library();
    node->sql_.userName = session.userName();
    node->readRow(session);
    // Only WithSamples asks for four rows. With 0, readFields still opens the data for its field
    // definitions but keeps no row texts.
    node->readFields(session, parts == WithSamples ? 4 : 0);
    if (parts != FieldsOnly)
        node->readObjects(session);
    return node;
}

// When no row has this id, row_ stays empty: hasTable is then false, readFields does nothing, and
// readObjects finds no keys and looks only for SQL rules.
void DocNode::readRow(DocReadSession& session)
{
    TADOQuery q;
    q.setConnection(&session.library());
    q.setLockType(ltReadOnly);
    q.SQL.setText(QStringLiteral("SELECT * FROM [Template] WHERE [ID]=:ID"));
    q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(id);
    q.Open();
    if (q.IsEmpty())
        return;
    for (int i = 0; i < q.FieldCount(); ++i) {
        const TField* f = q.Fields[i];
        // Keys are upper-cased here and in rawValue, which makes column lookup independent of
        // case. A NULL is stored as an invalid value, so it looks the same as a missing column.
        row_.insert(f->FieldName().toUpper(), f->IsNull() ? QVariant() : f->AsVariant());
    }
    // A settings stream that cannot be read leaves what could be read.
    LoadPropertyTree(q, QStringLiteral("DetailTable"), *detailTree_, false, nullptr);
    LoadPropertyTree(q, QStringLiteral("InputHlp"), *inputHelp_, false, nullptr);
}

// ReType selects the source: 0 takes TableName as a table, 1 as a statement list, and other values
// give no data. A NULL ReType converts to 0 and so counts as a table.
std::optional<BoundSql> DocNode::masterStatement(const DocReadSession& session) const
{
    if (!hasTable())
        return std::nullopt;
    const QString tableName = value(QStringLiteral("TableName"));
    const int reType = rawValue(QStringLiteral("ReType")).toInt();
    if (reType == 0)
        return BoundSql(TableNodeStatement(tableName));
    if (reType != 1)
        return std::nullopt;
    const std::optional<QString> query = lastQueryOf(tableName);
    if (!query)
        return std::nullopt;
    BoundSql statement(*query);
    UpdateSQLConstValue(statement, session.userName());
    // Comes last because it takes every marker still left in the text, including any that an
    // earlier step was meant to fill.
    bindMarkersAsNull(statement);
    return statement;
}

// Builds and runs the statement afresh on each call, independent of the samples that readFields
// kept. The caller owns the result, which was opened on a connection belonging to the session.
std::unique_ptr<TDataSet> DocNode::OpenMasterData(DocReadSession& session, int maxRecords) const
{
    const std::optional<BoundSql> statement = masterStatement(session);
    if (!statement)
        return nullptr;
    return openReadOnly(session.connectionFor(value(QStringLiteral("Connection"))), *statement, maxRecords);
}

// Without a master statement masterFields stays nullopt and no detail table is opened. Otherwise
// the master is read first, as its fields and first row supply the values that link the detail
// tables.
void DocNode::readFields(DocReadSession& session, int sampleRows)
{
    const std::optional<BoundSql> statement = masterStatement(session);
    if (!statement)
        return;
    QVariantList firstRow;
    {
        // The limit is never 0, which ADO takes as no limit: a sampleRows of 0 becomes 1, and 4
        // stays 4. The inner block releases the master query before the detail tables are opened;
        // firstRow is declared outside to survive it.
        auto q = openReadOnly(session.connectionFor(value(QStringLiteral("Connection"))), *statement,
                              qMax(1, sampleRows));
        masterFields = DocFieldsOf(*q);
        if (sampleRows > 0) {
            firstRow = firstRowValues(*q);
            masterRows = rowTexts(*q);
        }
    }
    // Detail tables open only beside a master data set, as on the node's
    // page; their sample rows are those of the first master row.
    const DetailTableTree d = details();
    for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
        const QString name = d.GetCurDetailTablesName(i);
        // Results are stored by name, so a name that comes up twice is opened only once.
        if (name.trimmed().isEmpty() || namesACommand(name) || detailFields.contains(name))
            continue;
        TADOConnection& c = session.connectionFor(d.GetCurDetailTablesConnectionString(name));
        BoundSql detail;
        // A detail that is itself a query gets its link values through its markers; a plain table
        // needs the WHERE clause built in the other branch.
        if (IsQueryStatement(name)) {
            detail = BoundSql(name);
            UpdateSQLConstValue(detail, session.userName());
            // Must precede bindMarkersAsNull, which would otherwise use up the markers meant for
            // values of the first master row.
            if (sampleRows > 0)
                bindMarkersFrom(detail, *masterFields, firstRow);
            bindMarkersAsNull(detail);
        } else {
            QString sql = TableNodeStatement(name.trimmed());
            // Linked by its index fields to the master fields of the first master row.
            const QStringList index = d.GetCurDetailTablesIndexFieldNames(name).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            const QStringList master = d.GetCurDetailTablesMasterFields(name).split(QLatin1Char(';'), Qt::SkipEmptyParts);
            // where and values grow together, so entry k of values belongs to the marker Link
            // followed by k. A closing bracket in a field name is doubled to keep the name inside
            // its brackets.
            QStringList where;
            QList<QVariant> values;
            // Fields pair up by position, so both lists need the same length. Index fields
            // "OrderID;LineNo" with master fields "ID;No" give [OrderID]=:Link0 AND
            // [LineNo]=:Link1, filled from ID and No of the first master row.
            if (sampleRows > 0 && !index.isEmpty() && index.size() == master.size())
                for (int k = 0; k < index.size(); ++k) {
                    where << QStringLiteral("[%1]=:Link%2").arg(QString(index[k].trimmed()).replace(QLatin1String("]"), QLatin1String("]]"))).arg(k);
                    // Stays invalid if the master has no such field or no row. The marker is then
                    // bound as NULL, and an equals test against NULL matches no row.
                    QVariant v;
                    for (int f = 0; f < masterFields->size() && f < firstRow.size(); ++f)
                        if ((*masterFields)[f].name.compare(master[k].trimmed(), Qt::CaseInsensitive) == 0)
                            v = firstRow[f];
                    values << v;
                }
            if (!where.isEmpty())
                sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
            detail = BoundSql(sql);
            for (int k = 0; k < values.size(); ++k)
                bindMarker(detail, QStringLiteral("Link%1").arg(k), values[k]);
        }
        auto q = openReadOnly(c, detail, qMax(1, sampleRows));
        detailFields.insert(name, DocFieldsOf(*q));
        if (sampleRows > 0)
            detailRows.insert(name, rowTexts(*q));
    }
}

// SQL rules are found by the node's own id, whereas input windows, reports and charts are found
// through key columns of the Template row.
void DocNode::readObjects(DocReadSession& session)
{
    TADOConnection& library = session.library();
    {
        TADOQuery q;
        q.setConnection(&library);
        q.setLockType(ltReadOnly);
        q.SQL.setText(QStringLiteral("SELECT * FROM [RecSQLListCV] WHERE [ID]=:ID ORDER BY [ExeSort]"));
        q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(id);
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            DocSqlRule r;
            r.CVName = textOf(q, "CVName");
            r.CVType = textOf(q, "CVType");
            r.UsedForTable = textOf(q, "UsedForTable");
            r.TouchTable = textOf(q, "TouchTable");
            r.ExeTache = textOf(q, "ExeTache");
            r.SQLList = textOf(q, "SQLList");
            r.CSQLRepFieldList = textOf(q, "CSQLRepFieldList");
            r.VHintText = textOf(q, "VHintText");
            const TField* hint = q.FindField(QStringLiteral("VRecEmptyHint"));
            // -1 keeps a NULL apart from a stored 0, which is itself a valid choice of hint.
            r.VRecEmptyHint = hint && !hint->IsNull() ? hint->AsInteger() : -1;
            sqlRules.append(r);
        }
    }
    struct Objects {
        const char* table;
        const char* key;  // the Template column linking the node to its rows
        const char* name;
        const char* design;
        const char* grid;
        QList<DocObjectRow>* rows;
    };
    // One loop serves the three tables, each entry naming its columns and the member list to fill.
    // The table name is placed in the SQL text directly, so it has to be a constant from here; the
    // id goes in as a parameter.
    const Objects kinds[] = {
        {"InputType", "InputTypeID", "InputTypeName", "InputType", nullptr, &inputWindows},
        {"QuickRep", "QuickRepID", "QRName", "QRep", nullptr, &reports},
        {"Decision", "DecisionID", "DecisionName", "DecisionChart", "DecisionGrid", &charts},
    };
    for (const Objects& k : kinds) {
        const QVariant key = rawValue(QLatin1String(k.key));
        // No key means the node has no objects of this kind, and the query is not run.
        if (!key.isValid() || key.isNull())
            continue;
        TADOQuery q;
        q.setConnection(&library);
        q.setLockType(ltReadOnly);
        q.SQL.setText(QStringLiteral("SELECT * FROM [%1] WHERE [ID]=:ID ORDER BY [AutoID]").arg(QLatin1String(k.table)));
        q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(key.toInt());
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            DocObjectRow r;
            // FieldByName suits this column, as the query already sorts by AutoID and could not
            // have opened without it.
            r.autoId = q.FieldByName(QStringLiteral("AutoID"))->AsInteger();
            r.name = textOf(q, k.name);
            r.design = blobOf(q.FindField(QLatin1String(k.design)));
            // Only Decision names a grid column; for the other kinds grid stays invalid and
            // hasGrid is false.
            if (k.grid)
                r.grid = blobOf(q.FindField(QLatin1String(k.grid)));
            k.rows->append(r);
        }
    }
}
