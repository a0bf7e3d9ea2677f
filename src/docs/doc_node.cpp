#include "docs/doc_node.h"

#include "dataview/node_statement.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/rtf/rtf.h"
#include "rules/sql_proc_list.h"
#include "rules/sql_text.h"
#include "tree/sql_store.h"

#include <QRegularExpression>

namespace {

TTreeView* makeTree(std::unique_ptr<TComponent>& holder)
{
    holder.reset(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    return static_cast<TTreeView*>(holder.get());
}

// Every marker the statement still holds bound as NULL: only the shape of
// the result matters.
void bindMarkersAsNull(BoundSql& statement)
{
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
    static const QRegularExpression command(
        QStringLiteral("^\\s*(EXEC|EXECUTE|INSERT|UPDATE|DELETE|CREATE|DROP|ALTER|CALL|PRAGMA)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    return command.match(text).hasMatch();
}

// Opens a statement read-only for one row and returns its fields. The
// statement runs in a transaction that is rolled back.
QList<DocField> fieldsOfStatement(TADOConnection& connection, const BoundSql& statement)
{
    TADOQuery q;
    q.setConnection(&connection);
    q.setLockType(ltReadOnly);
    q.MaxRecords = 1;
    ApplyBoundSql(q, statement);
    TransactionGuard readOnly(connection);
    q.Open();
    QList<DocField> fields = DocFieldsOf(q);
    q.Close();
    return fields;
}

QVariant blobOf(const TField* f)
{
    if (!f || f->IsNull())
        return QVariant();
    return QVariant(f->AsBytes());
}

QString textOf(const TDataSet& ds, const char* column)
{
    const TField* f = ds.FindField(QLatin1String(column));
    return f && !f->IsNull() ? f->AsString() : QString();
}

}  // namespace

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

DocReadSession::~DocReadSession() = default;

TADOConnection& DocReadSession::connectionFor(const QString& connectionString)
{
    const QString text = connectionString.trimmed();
    if (text.isEmpty() || text == library_.ConnectionString())
        return library_;
    auto it = others_.find(text);
    if (it == others_.end()) {
        auto c = std::make_unique<TADOConnection>();
        c->setConnectionString(text);
        c->Open();
        it = others_.emplace(text, std::move(c)).first;
    }
    return *it->second;
}

// ---------------------------------------------------------------- node

DocNode::DocNode()
{
    detailTree_ = makeTree(detailHolder_);
    inputHelp_ = makeTree(inputHelpHolder_);
}

DocNode::~DocNode() = default;

QString DocNode::value(const QString& column) const
{
    const QVariant v = rawValue(column);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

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
    node->sql_.library = &session.library();
    node->sql_.userName = session.userName();
    node->readRow(session);
    node->readFields(session);
    if (parts == Everything)
        node->readObjects(session);
    return node;
}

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
        row_.insert(f->FieldName().toUpper(), f->IsNull() ? QVariant() : f->AsVariant());
    }
    // A settings stream that cannot be read leaves what could be read.
    LoadPropertyTree(q, QStringLiteral("DetailTable"), *detailTree_, false, nullptr);
    LoadPropertyTree(q, QStringLiteral("InputHlp"), *inputHelp_, false, nullptr);
}

void DocNode::readFields(DocReadSession& session)
{
    if (!hasTable())
        return;
    const QString tableName = value(QStringLiteral("TableName"));
    const int reType = rawValue(QStringLiteral("ReType")).toInt();
    TADOConnection& own = session.connectionFor(value(QStringLiteral("Connection")));
    if (reType == 0) {
        masterFields = fieldsOfStatement(own, BoundSql(TableNodeStatement(tableName)));
    } else if (reType == 1) {
        if (const std::optional<QString> query = lastQueryOf(tableName)) {
            BoundSql statement(*query);
            UpdateSQLConstValue(statement, session.userName());
            bindMarkersAsNull(statement);
            masterFields = fieldsOfStatement(own, statement);
        }
    }
    // Detail tables open only beside a master data set, as on the node's page.
    if (!masterFields)
        return;
    const DetailTableTree d = details();
    for (int i = 0; i < d.GetCurDetailTablesCount(); ++i) {
        const QString name = d.GetCurDetailTablesName(i);
        if (name.trimmed().isEmpty() || namesACommand(name) || detailFields.contains(name))
            continue;
        TADOConnection& c = session.connectionFor(d.GetCurDetailTablesConnectionString(name));
        BoundSql statement;
        if (IsQueryStatement(name)) {
            statement = BoundSql(name);
            UpdateSQLConstValue(statement, session.userName());
            bindMarkersAsNull(statement);
        } else {
            statement = BoundSql(TableNodeStatement(name.trimmed()));
        }
        detailFields.insert(name, fieldsOfStatement(c, statement));
    }
}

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
    const Objects kinds[] = {
        {"InputType", "InputTypeID", "InputTypeName", "InputType", nullptr, &inputWindows},
        {"QuickRep", "QuickRepID", "QRName", "QRep", nullptr, &reports},
        {"Decision", "DecisionID", "DecisionName", "DecisionChart", "DecisionGrid", &charts},
    };
    for (const Objects& k : kinds) {
        const QVariant key = rawValue(QLatin1String(k.key));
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
            r.autoId = q.FieldByName(QStringLiteral("AutoID"))->AsInteger();
            r.name = textOf(q, k.name);
            r.design = blobOf(q.FindField(QLatin1String(k.design)));
            if (k.grid)
                r.grid = blobOf(q.FindField(QLatin1String(k.grid)));
            k.rows->append(r);
        }
    }
}
