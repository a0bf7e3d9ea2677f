/*
 * Prepares statements for running: asks for missing marker values, builds the query of a table
 * node and reads back what a data set currently holds. Asking takes two passes, one over the
 * original text and one over the text after binding, and both share one record of asked names so
 * that no name is asked twice.
 */
#include "dataview/node_statement.h"

#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"

#include <QSet>

namespace {
// A value counts whether it is a bound parameter or was recorded as a literal part.
bool hasValue(const BoundSql& s, const QString& name)
{
    if (s.param(name))
        return true;
    for (const SqlParam& p : s.literalParts)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
}  // namespace

bool AskStatementParameters(BoundSql& statement, const AskParameterFn& ask)
{
    QSet<QString> asked;
    // Returns false only on a cancelled answer; an empty, already asked or already valued name is
    // simply passed over.
    auto askOne = [&](const QString& name) {
        const QString key = name.toUpper();
        if (name.isEmpty() || asked.contains(key) || hasValue(statement, name))
            return true;
        asked.insert(key);
        const std::optional<QString> value = ask(name);
        // Values bound before a cancelled answer stay in the statement.
        if (!value)
            return false;
        bindMarker(statement, name, *value);
        return true;
    };
    // The names in the order of the original text; binding rewrites the text,
    // so they are collected first.
    const QString text = statement.sql;
    // Block positions refer to this copy of the text, so the scan below must use the same copy.
    const SqlScriptBlocks scripts(text);
    QStringList names;
    int colons = 0;
    for (int at = text.indexOf(QLatin1Char(':')); at >= 0; at = text.indexOf(QLatin1Char(':'), at + 1)) {
        // Colons inside script blocks count towards the limit too, because counting comes before
        // the block check.
        if (++colons >= 5000)
            break;
        if (scripts.contains(at))
            continue;
        const SqlMarker m = SqlMarkerAt(text, at);
        if (m.isMarker())
            names << m.name(text).toString();
    }
    for (const QString& name : names)
        if (!askOne(name))
            return false;
    // What the provider still finds in the statement, outside script blocks.
    for (const QString& name : SqlMarkerNames(statement.sql, SqlScripts::AreBlocks)) {
        if (!askOne(name))
            return false;
    }
    return true;
}

// Confirming an empty input gives an empty string, which is a value; only cancelling gives
// nullopt.
std::optional<QString> PromptParameterValue(const QString& name)
{
    QString value;
    if (!InputQuery(QStringLiteral("请输入下面的值"), name + QStringLiteral(":　　"), value))
        return std::nullopt;
    return value;
}

// Blanks around the name are dropped and a closing bracket is doubled: " a]b " gives SELECT * FROM
// [a]]b].
QString TableNodeStatement(const QString& tableName)
{
    const QString t = tableName.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return QStringLiteral("SELECT * FROM ") + t;
    QString quoted = t;
    quoted.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QStringLiteral("SELECT * FROM [") + quoted + QLatin1Char(']');
}

BoundSql CurrentStatement(TCustomADODataSet& ds)
{
    auto* query = qobject_cast<TADOQuery*>(&ds);
    // A TADOQuery keeps its text in SQL, other data sets in CommandText.
    BoundSql b((query ? query->SQL.Text() : ds.CommandText()).trimmed());
    for (int i = 0; i < ds.Parameters.Count(); ++i) {
        const TParameter* p = ds.Parameters[i];
        if (p->Assigned())
            b.params.append({p->Name, p->Value()});
    }
    return b;
}

