/*
 * Stores operation trees as FieldOption rows and turns a node's stored text into statements that
 * can run. Reading builds a forest from one ordered query; editing goes through transactions that
 * remove the dependent SQLParams and FieldValueMove rows along with their node. A node's text is
 * cut into batches, each filled from its parameter sources, while a value move pairs a SELECT on
 * the source connection with a bound UPDATE on the target. FirstValueOf serves ID allocation,
 * parameter filling and value moves, so its null result steers all three.
 */
#include "rules/operation_tree.h"

#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "core/sql_proc_list.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>

namespace {
QString textOf(const TDataSet& q, const char* column)
{
    const TField* f = q.FindField(QString::fromLatin1(column));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// Rows of a query with bound values, one callback per row.
void forEachRow(TADOConnection& c, const QString& sql, const SqlParams& params,
                const std::function<void(const TADOQuery&)>& row)
{
    TADOQuery q;
    q.setConnection(&c);
    q.SQL.setText(sql);
    for (const SqlParam& p : params)
        q.Parameters.ParamByName(p.name)->setValue(p.value);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        row(q);
    q.Close();
}

// Deletes the FieldOption rows (and their parameter sources and value moves)
// of a condition on FieldOption, inside the caller's transaction.
void deleteRowsWhere(TADOConnection& library, const QString& condition, const SqlParams& params)
{
    // The dependent rows go first: both subqueries find them through FieldOption, and once those
    // rows were gone nothing would match. The same parameters are bound for all three statements.
    library.Execute(QStringLiteral("DELETE FROM [SQLParams] WHERE [FieldOptionID] IN "
                                   "(SELECT [ID] FROM [FieldOption] WHERE %1)").arg(condition), params);
    library.Execute(QStringLiteral("DELETE FROM [FieldValueMove] WHERE [ParentID] IN "
                                   "(SELECT [ID] FROM [FieldOption] WHERE %1)").arg(condition), params);
    library.Execute(QStringLiteral("DELETE FROM [FieldOption] WHERE %1").arg(condition), params);
}

bool isBareName(const QString& s)
{
    if (s.isEmpty() || !(s.at(0).isLetter() || s.at(0) == QLatin1Char('_')))
        return false;
    for (const QChar c : s)
        if (!(c.isLetterOrNumber() || c == QLatin1Char('_')))
            return false;
    return true;
}
}  // namespace

QStringList ReadOptionGroups(TADOConnection& library)
{
    QStringList groups;
    forEachRow(library, QStringLiteral("SELECT [OptionGroup] FROM [FieldOption] GROUP BY [OptionGroup]"), {},
               [&](const TADOQuery& q) {
                   if (!q.Fields[0]->IsNull())
                       groups << q.Fields[0]->AsString();
               });
    return groups;
}

std::vector<OptionNode> ReadOptionGroupTree(TADOConnection& library, const QString& group)
{
    // Rows are grouped under their parent's ID before any linking, so a child may have a smaller
    // ID than its parent. A NULL ParentID is filed under 0 and makes a root.
    QHash<int, QList<OptionNode>> byParent;
    forEachRow(library,
               QStringLiteral("SELECT [ID],[ParentID],[OptionName],[OptionType] FROM [FieldOption] "
                              "WHERE [OptionGroup]=:G ORDER BY [ID]"),
               {{"G", group}}, [&](const TADOQuery& q) {
                   if (q.Fields[0]->IsNull())
                       return;
                   OptionNode n;
                   n.ID = q.Fields[0]->AsInteger();
                   n.ParentID = q.Fields[1]->IsNull() ? 0 : q.Fields[1]->AsInteger();
                   n.OptionName = textOf(q, "OptionName");
                   n.OptionType = textOf(q, "OptionType");
                   byParent[n.ParentID].append(n);
               });
    QSet<int> placed;
    // Links depth-first from a node down. placed admits each ID once, which ends the recursion on
    // looping rows. The child is pushed before its own children are added, because push_back
    // copies it and later changes to the local one would not reach the tree.
    std::function<void(OptionNode&)> addChildren = [&](OptionNode& node) {
        for (const OptionNode& child : byParent.value(node.ID)) {
            if (placed.contains(child.ID))
                continue;
            placed.insert(child.ID);
            node.Children.push_back(child);
            addChildren(node.Children.back());
        }
    };
    std::vector<OptionNode> roots;
    // With rows 1 (parent 0), 2 (parent 1) and 5 (parent 9), this gives root 1 holding 2; 5 stays
    // in byParent[9], which no walk asks for.
    for (const OptionNode& root : byParent.value(0)) {
        if (placed.contains(root.ID))
            continue;
        placed.insert(root.ID);
        roots.push_back(root);
        addChildren(roots.back());
    }
    return roots;
}

int CountOptionNodes(const std::vector<OptionNode>& forest)
{
    int n = 0;
    for (const OptionNode& node : forest)
        n += 1 + CountOptionNodes(node.Children);
    return n;
}

int InsertOptionNode(TADOConnection& library, int parentId, const QString& group, const QString& name,
                     const QString& type)
{
    TransactionGuard tx(library);
    const QVariant max = FirstValueOf(library, QStringLiteral("SELECT MAX([ID]) FROM [FieldOption]"));
    // MAX over an empty table yields one row holding NULL, which arrives here as a null variant. A
    // largest ID of 41 gives 42; a deleted top ID is handed out again, so its dependent rows must
    // be gone by then.
    const int id = max.isNull() ? 1 : max.toInt() + 1;
    library.Execute(QStringLiteral("INSERT INTO [FieldOption] ([ID],[ParentID],[OptionGroup],[OptionName],[OptionType]) "
                                   "VALUES (:ID,:P,:G,:N,:T)"),
                    {{"ID", id}, {"P", parentId}, {"G", group}, {"N", name}, {"T", type}});
    tx.commit();
    return id;
}

QList<int> OptionDescendantIds(TADOConnection& library, int id)
{
    QList<int> out;
    QSet<int> seen{id};
    QList<int> level{id};
    while (!level.isEmpty()) {
        QList<int> next;
        // One query per parent of the level. Children are gathered in next, so a level is finished
        // before the one below starts: 1 with children 2 and 3, and 4 under 2, gives 2, 3, 4.
        for (int parent : level)
            forEachRow(library, QStringLiteral("SELECT [ID] FROM [FieldOption] WHERE [ParentID]=:P ORDER BY [ID]"),
                       {{"P", parent}}, [&](const TADOQuery& q) {
                           if (q.Fields[0]->IsNull())
                               return;
                           const int child = q.Fields[0]->AsInteger();
                           if (seen.contains(child))
                               return;
                           seen.insert(child);
                           out << child;
                           next << child;
                       });
        level = next;
    }
    return out;
}

void DeleteOptionNodes(TADOConnection& library, const QList<int>& ids)
{
    if (ids.isEmpty())
        return;
    TransactionGuard tx(library);
    // Only the listed nodes go; children are not looked up. To remove a subtree, pass the node's
    // own ID together with the result of OptionDescendantIds, which leaves it out.
    for (int id : ids)
        deleteRowsWhere(library, QStringLiteral("[ID]=:ID"), {{"ID", id}});
    tx.commit();
}

void DeleteOptionGroup(TADOConnection& library, const QString& group)
{
    TransactionGuard tx(library);
    deleteRowsWhere(library, QStringLiteral("[OptionGroup]=:G"), {{"G", group}});
    tx.commit();
}

QStringList SplitOperationBatches(const QString& sql)
{
    QStringList batches;
    QStringList batch;
    auto flush = [&] {
        const QString text = batch.join(QLatin1Char('\n'));
        if (!text.trimmed().isEmpty())
            batches << text;
        batch.clear();
    };
    // The two-character line end stands first in the pattern so that it is one break, not two. "GO
    // 5" and a statement followed by a trailing comment are not separators and stay in the batch.
    for (const QString& line : sql.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        const QString u = line.trimmed().toUpper();
        if (u == QLatin1String("GO") || u.startsWith(QLatin1String("--")))
            flush();
        else
            batch << line;
    }
    flush();
    return batches;
}

QString OperationSqlName(const QString& text)
{
    const QString t = text.trimmed();
    if (!isBareName(t))
        return t;
    QString inner = t;
    inner.replace(QLatin1Char(']'), QLatin1String("]]"));
    return QLatin1Char('[') + inner + QLatin1Char(']');
}

QString OperationSelectText(const QString& field, const QString& table, const QString& condition)
{
    // The three-argument arg fills all places in one pass, so a %1 or %2 inside a stored
    // condition, as in LIKE '%1', is left alone.
    return QStringLiteral("SELECT %1 FROM %2 WHERE %3")
        .arg(OperationSqlName(field), OperationSqlName(table), condition);
}

BoundSql OperationUpdate(const QString& table, const QString& field, const QString& condition, const QVariant& value)
{
    const QString head = QStringLiteral("UPDATE %1 SET %2").arg(OperationSqlName(table), OperationSqlName(field));
    BoundSql b(head + QStringLiteral(" = NULL WHERE ") + condition);
    // A number 0 has the text "0" and a single blank has " ", so both are written as values.
    if (value.isNull() || value.toString().isEmpty())
        return b;
    // The condition is the developer's SQL: the placeholder's number is one
    // that no colon-and-digits text written there uses.
    const QString name = PlaceholderNumbers(b).take();
    // Plain concatenation keeps percent signs in the condition out of arg's reach.
    b.sql = head + QStringLiteral(" = :") + name + QStringLiteral(" WHERE ") + condition;
    b.params.append(SqlParam{name, value});
    return b;
}

QList<OperationParamSource> ReadOperationParamSources(TADOConnection& library, int nodeId)
{
    QList<OperationParamSource> out;
    forEachRow(library, QStringLiteral("SELECT * FROM [SQLParams] WHERE [FieldOptionID]=:ID"), {{"ID", nodeId}},
               [&](const TADOQuery& q) {
                   // The strings fill OperationParamSource by position, so this order must match
                   // the struct's declaration; all are QString and a swap would still compile.
                   out.append({textOf(q, "Param"), textOf(q, "TableName"), textOf(q, "FieldName"), textOf(q, "Filt")});
               });
    return out;
}

QList<OperationValueMove> ReadOperationValueMoves(TADOConnection& library, int nodeId)
{
    QList<OperationValueMove> out;
    forEachRow(library, QStringLiteral("SELECT * FROM [FieldValueMove] WHERE [ParentID]=:ID"), {{"ID", nodeId}},
               [&](const TADOQuery& q) {
                   out.append({textOf(q, "STable"), textOf(q, "SField"), textOf(q, "SFilt"), textOf(q, "DTable"),
                               textOf(q, "DField"), textOf(q, "DFilt")});
               });
    return out;
}

QVariant FirstValueOf(TADOConnection& connection, const QString& sql)
{
    TADOQuery q;
    q.setConnection(&connection);
    // Stored SQL may contain colons, for instance in '12:30'; without this they would be parsed as
    // parameters.
    q.ParamCheck = false;
    q.SQL.setText(sql);
    q.Open();
    // No row, no column and a NULL field all give a null variant. The emptiness tests come before
    // Fields[0] is touched, and the value is taken before Close.
    const QVariant v = q.IsEmpty() || q.FieldCount() == 0 || q.Fields[0]->IsNull() ? QVariant() : q.Fields[0]->AsVariant();
    q.Close();
    return v;
}

bool FillOperationBatch(BoundSql& batch, const QList<OperationParamSource>& sources, TADOConnection& library)
{
    for (const OperationParamSource& s : sources) {
        const QVariant value = FirstValueOf(library, OperationSelectText(s.FieldName, s.TableName, s.Filt));
        if (value.isNull()) {
            MessageBox(QStringLiteral("参数值不存在！"), QStringLiteral("参数错误"), MB_OK);
            // The marker stays in the batch, so the prompt below asks the user for it.
            continue;
        }
        bindMarker(batch, s.Param.trimmed(), value);
    }
    return PromptSQLParams(batch, QStringLiteral(":    "));
}

bool RunOperationValueMove(const OperationValueMove& move, TADOConnection& source, TADOConnection& target)
{
    const QVariant value = FirstValueOf(source, OperationSelectText(move.SField, move.STable, move.SFilt));
    // Null stops here before the target is touched, whereas a non-null value with empty text goes
    // on and sets the target column to NULL.
    if (value.isNull())
        return false;
    const BoundSql update = OperationUpdate(move.DTable, move.DField, move.DFilt, value);
    TADOCommand command;
    command.setConnection(&target);
    command.ParamCheck = false;
    ApplyBoundSql(command, update);
    command.Execute();
    return true;
}

QString UnmaskConnectionString(const QString& edited, const QString& original)
{
    if (!edited.contains(QLatin1String("***")))
        return edited;
    ConnectionString e(edited);
    const ConnectionString o(original);
    const auto items = e.items();
    // Only a value that is exactly "***" is restored, so a retyped one is kept. A key absent from
    // the original keeps its mask.
    for (const auto& item : items)
        if (item.second == QLatin1String("***") && o.contains(item.first))
            e.setValue(item.first, o.value(item.first));
    return e.text();
}
