/*
 * Keeps data exchanges as rows of a library table, turns their stored line lists into a field map
 * and back, and opens the table or statement one side names. ExchangeGroupTable builds the SQL for
 * any table of grouped exchanges; ExchangeStore adds the column layout of DataExchange and reads
 * each row through readRow. On loading, the texts in an ExchangeRow go to BuildFieldMap together
 * with the current field names; on saving, StoreFieldMap produces the texts that SaveMap writes.
 * The table must have its later columns before rows are added or saved, which
 * CreateOrUpgradeDataExchange sees to. Values are bound as parameters, while table and column
 * names are put into the SQL text itself.
 */
#include "exchange/local_exchange.h"

#include "platform/db/ado.h"
#include "core/sql_text.h"

namespace {
const QString kTable = QStringLiteral("DataExchange");

QStringList lines(const QString& text) { return ExchangeLines(text); }

// The stored form of a line list: each line followed by a line break.
QString joinLines(const QStringList& list)
{
    // The break after the last line too keeps trailing empty lines: "X" and "" become "X\r\n\r\n",
    // which ExchangeLines reads back as two lines. With breaks only between lines, the empty one
    // would be lost.
    QString out;
    for (const QString& line : list)
        out += line + QStringLiteral("\r\n");
    return out;
}

QVariant nullable(const QString& text) { return ExchangeNullable(text); }

QString text(TDataSet& ds, const char* field) { return ExchangeColumnText(ds, field); }

ExchangeRow readRow(TDataSet& ds)
{
    // Only ID is fetched by FieldByName. The other columns go through the helpers that accept a
    // missing column, so a table without ExchangeGroup, ServerSide or SameSkip still gives a
    // complete row with the defaults.
    ExchangeRow r;
    r.ID = ds.FieldByName(QStringLiteral("ID"))->AsInteger();
    r.Caption = text(ds, "Caption");
    r.ExchangeGroup = text(ds, "ExchangeGroup");
    r.Source = {text(ds, "SourceConnection"), text(ds, "SourceData"), ExchangeColumnInt(ds, "SourceReType")};
    r.Target = {text(ds, "TargetConnection"), text(ds, "TargetData"), ExchangeColumnInt(ds, "TargetReType")};
    r.SourceFields = text(ds, "SourceFields");
    r.TargetFields = text(ds, "TargetFields");
    r.ReplaceSourceFileds = text(ds, "ReplaceSourceFileds");
    r.ReplaceTargetFileds = text(ds, "ReplaceTargetFileds");
    r.Append = ExchangeColumnFlag(ds, "Append", true);
    r.ServerSide = ExchangeColumnFlag(ds, "ServerSide", false);
    r.SameSkip = ExchangeColumnFlag(ds, "SameSkip", false);
    return r;
}

// The condition that picks a group's rows, with its value bound.
QString groupCondition(const QString& group, SqlParams& params)
{
    // Rows without a group may hold NULL or an empty text, and both count as the group "". The
    // parentheses are needed because callers add " AND [Caption]=:C", which would otherwise bind
    // to the second half of the OR alone.
    if (group.isEmpty())
        return QStringLiteral("([ExchangeGroup] IS NULL OR [ExchangeGroup]='')");
    // The name G is taken here, so a caller that adds its own parameters to the same list must use
    // other names, as C for the caption.
    params.append({QStringLiteral("G"), group});
    return QStringLiteral("[ExchangeGroup]=:G");
}

void bind(TADOQuery& q, const SqlParams& params)
{
    for (const SqlParam& p : params)
        q.Parameters.ParamByName(p.name)->setValue(p.value);
}
}  // namespace

bool ExchangeSide::operator==(const ExchangeSide& other) const
{
    // Null is compared before the number because a null ReType converts to 0, the value of a
    // table, and a side that is not set would then equal a table side. The texts compare exactly,
    // so a change of case or spacing alone counts as a changed side.
    return Connection == other.Connection && Data == other.Data && ReType.isNull() == other.ReType.isNull() &&
           (ReType.isNull() || ReType.toInt() == other.ReType.toInt());
}

QStringList ExchangeLines(const QString& text)
{
    // Splitting an empty text would give one empty line. BuildFieldMap needs no lines at all here
    // to tell that no map is stored.
    if (text.isEmpty())
        return {};
    QString t = text;
    // The pair is replaced first; replacing single carriage returns first would turn each "\r\n"
    // into two breaks and add empty lines between the entries.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out = t.split(QLatin1Char('\n'));
    // The final break ends the last line and starts no new one: "X\n\n" splits into "X", "" and
    // "", and dropping the last leaves "X" and "".
    if (t.endsWith(QLatin1Char('\n')))
        out.removeLast();
    return out;
}

QVariant ExchangeNullable(const QString& text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString ExchangeColumnText(TDataSet& ds, const char* field)
{
    TField* f = ds.FindField(QString::fromLatin1(field));
    return f ? f->AsString() : QString();
}

bool ExchangeColumnFlag(TDataSet& ds, const char* field, bool whenNull)
{
    TField* f = ds.FindField(QString::fromLatin1(field));
    if (!f || f->IsNull())
        return whenNull;
    // Any number other than 1 reads as not set, whatever `whenNull` says; that default covers just
    // a missing column or NULL.
    return f->AsVariant().toInt() == 1;
}

QVariant ExchangeColumnInt(TDataSet& ds, const char* field)
{
    TField* f = ds.FindField(QString::fromLatin1(field));
    if (!f || f->IsNull())
        return QVariant();
    return f->AsVariant().toInt();
}

// ---------------------------------------------------------------------------
// The table
// ---------------------------------------------------------------------------

bool HasLibraryTable(TADOConnection& library, const QString& table)
{
    for (const QString& t : library.TableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool HasDataExchangeTable(TADOConnection& library) { return HasLibraryTable(library, kTable); }

void AddExchangeColumnIfMissing(TADOConnection& library, const QString& table, const QString& column,
                                const QString& type)
{
    // The table is opened for one row at most, because only its field list is wanted; an empty
    // table answers as well. The name goes into the SQL without brackets, so it must be valid as
    // it stands.
    TADOQuery q;
    q.setConnection(&library);
    q.SQL.setText(QStringLiteral("Select * From %1").arg(table));
    q.MaxRecords = 1;
    q.Open();
    const bool present = q.FindField(column) != nullptr;
    // The query is closed before the ALTER TABLE, so that its own open result is not in the way of
    // the change.
    q.Close();
    if (!present)
        library.Execute(QStringLiteral("ALTER TABLE %1 ADD [%2]  %3").arg(table, column, type));
}

void CreateOrUpgradeDataExchange(TADOConnection& library)
{
    if (!HasDataExchangeTable(library))
        library.Execute(QStringLiteral("CREATE TABLE DataExchange ([ID] int IDENTITY(1,1) PRIMARY KEY CLUSTERED,"
                                       "[Caption] varchar(255),[SourceConnection] text,[SourceData] text,"
                                       "[SourceReType] integer,[SourceFields] text,") +
                        QStringLiteral("[TargetConnection] text,[TargetData] text,[TargetReType] integer,"
                                       "[TargetFields] text,[Append] int,[ReplaceSourceFileds] Text,"
                                       "[ReplaceTargetFileds] Text)"));
    // The CREATE TABLE above leaves these three out, so a new table and an existing one get them
    // by the same path. Running this again changes nothing once they are there.
    const std::pair<const char*, const char*> columns[] = {
        {"ExchangeGroup", "varchar(255)"}, {"ServerSide", "int"}, {"SameSkip", "int"}};
    for (const auto& [name, type] : columns)
        AddExchangeColumnIfMissing(library, kTable, QString::fromLatin1(name), QString::fromLatin1(type));
}

// ---------------------------------------------------------------------------
// The rows
// ---------------------------------------------------------------------------

QStringList ExchangeGroupTable::Groups()
{
    TADOQuery q;
    q.setConnection(&library_);
    q.SQL.setText(QStringLiteral("SELECT [ExchangeGroup] FROM [%1] GROUP BY [ExchangeGroup] "
                                 "ORDER BY [ExchangeGroup]").arg(table_));
    q.Open();
    QStringList out;
    for (q.First(); !q.Eof(); q.Next()) {
        // The database groups NULL and the empty text separately, yet both read as "" here. The
        // check keeps one entry: rows with NULL, '' and 'A' give "" and "A".
        const QString g = q.Fields[0]->AsString();
        if (!out.contains(g))
            out << g;
    }
    return out;
}

// `take` gets the live query, standing on the row, not a copy. It must read what it needs during
// the call and leave the position alone, as the loop moves on from there.
void ExchangeGroupTable::forEachRow(const QString& group, const std::function<void(TDataSet&)>& take)
{
    SqlParams params;
    const QString where = groupCondition(group, params);
    TADOQuery q;
    q.setConnection(&library_);
    q.SQL.setText(QStringLiteral("SELECT * FROM [%1] WHERE %2 ORDER BY [ID]").arg(table_, where));
    bind(q, params);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        take(q);
}

// `where` becomes part of the SQL text, so it may hold column names and parameter markers, while
// the values belong in `params`.
int ExchangeGroupTable::count(const QString& where, const SqlParams& params)
{
    TADOQuery q;
    q.setConnection(&library_);
    q.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM [%1] WHERE %2").arg(table_, where));
    bind(q, params);
    q.Open();
    return q.Fields[0]->AsInteger();
}

bool ExchangeGroupTable::GroupExists(const QString& group)
{
    SqlParams params;
    const QString where = groupCondition(group, params);
    return count(where, params) > 0;
}

bool ExchangeGroupTable::ExchangeExists(const QString& group, const QString& caption)
{
    SqlParams params;
    const QString where = groupCondition(group, params) + QStringLiteral(" AND [Caption]=:C");
    params.append({QStringLiteral("C"), caption});
    return count(where, params) > 0;
}

// The query that matches no row supplies the columns to insert into without loading existing rows.
// `take` runs after the Post because the database assigns the ID during the insert, and later
// saves find the row by that ID.
void ExchangeGroupTable::appendRow(const QString& group, const QString& caption,
                                   const std::function<void(TDataSet&)>& take)
{
    TADOQuery q;
    q.setConnection(&library_);
    q.SQL.setText(QStringLiteral("SELECT * FROM [%1] WHERE 1=0").arg(table_));
    q.Open();
    q.Append();
    q.FieldByName(QStringLiteral("Caption"))->setAsString(caption);
    // The group "" is stored as NULL, which groupCondition finds again.
    q.FieldByName(QStringLiteral("ExchangeGroup"))->setAsVariant(nullable(group));
    q.FieldByName(QStringLiteral("Append"))->setAsInteger(1);
    q.Post();
    take(q);
}

void ExchangeGroupTable::DeleteGroup(const QString& group)
{
    SqlParams params;
    const QString where = groupCondition(group, params);
    library_.Execute(QStringLiteral("DELETE FROM [%1] WHERE %2").arg(table_, where), params);
}

// Captions are not unique in the table, so every row of the group with this caption is deleted,
// not just one.
void ExchangeGroupTable::DeleteExchange(const QString& group, const QString& caption)
{
    SqlParams params;
    const QString where = groupCondition(group, params);
    params.append({QStringLiteral("C"), caption});
    library_.Execute(QStringLiteral("DELETE FROM [%1] WHERE %2 AND [Caption]=:C").arg(table_, where), params);
}

// Each marker in `assignments` needs an entry of the same name in `values`. The name ID is
// reserved for the row's key, which is added last.
void ExchangeGroupTable::update(int id, const QString& assignments, const QList<QPair<QString, QVariant>>& values)
{
    SqlParams params;
    for (const auto& [name, value] : values)
        params.append({name, value});
    params.append({QStringLiteral("ID"), id});
    // The number of rows changed shows whether the row still exists. Without this check, a save
    // after someone else deleted the exchange would appear to succeed.
    const int n =
        library_.Execute(QStringLiteral("UPDATE [%1] SET %2 WHERE [ID]=:ID").arg(table_, assignments), params);
    if (n == 0)
        throw EDatabaseError(QStringLiteral("数据交换记录(ID=%1)已经不存在，不能保存。").arg(id));
}

QList<ExchangeRow> ExchangeStore::Rows(const QString& group)
{
    QList<ExchangeRow> out;
    forEachRow(group, [&out](TDataSet& ds) { out << readRow(ds); });
    return out;
}

ExchangeRow ExchangeStore::AddExchange(const QString& group, const QString& caption)
{
    ExchangeRow row;
    appendRow(group, caption, [&row](TDataSet& ds) { row = readRow(ds); });
    return row;
}

void ExchangeStore::SaveMap(const ExchangeRow& row)
{
    // The caption, group and both sides are not written here. The switches are stored as an
    // explicit 0 or 1, which matters for Append: left NULL, it would read as append mode again.
    update(row.ID,
           QStringLiteral("[SourceFields]=:SF,[TargetFields]=:TF,[ReplaceSourceFileds]=:RS,[ReplaceTargetFileds]=:RT,"
                          "[Append]=:AP,[ServerSide]=:SS,[SameSkip]=:SK"),
           {{QStringLiteral("SF"), nullable(row.SourceFields)},
            {QStringLiteral("TF"), nullable(row.TargetFields)},
            {QStringLiteral("RS"), nullable(row.ReplaceSourceFileds)},
            {QStringLiteral("RT"), nullable(row.ReplaceTargetFileds)},
            {QStringLiteral("AP"), row.Append ? 1 : 0},
            {QStringLiteral("SS"), row.ServerSide ? 1 : 0},
            {QStringLiteral("SK"), row.SameSkip ? 1 : 0}});
}

bool ExchangeStore::SaveSide(ExchangeRow& row, bool source, const ExchangeSide& side)
{
    // `current` refers into `row`, so the comparison has to come before the assignment further
    // down, or no change would ever be seen.
    ExchangeSide& current = source ? row.Source : row.Target;
    const bool changed = !(current == side);
    const QString prefix = source ? QStringLiteral("Source") : QStringLiteral("Target");
    QString assignments = QStringLiteral("[%1Connection]=:C,[%1Data]=:D,[%1ReType]=:R").arg(prefix);
    QList<QPair<QString, QVariant>> values = {{QStringLiteral("C"), nullable(side.Connection)},
                                              {QStringLiteral("D"), nullable(side.Data)},
                                              {QStringLiteral("R"), side.ReType}};
    if (changed)
        assignments += QStringLiteral(",[SourceFields]=NULL,[TargetFields]=NULL,[ReplaceSourceFileds]=NULL,"
                                      "[ReplaceTargetFileds]=NULL");
    update(row.ID, assignments, values);
    // The row in memory follows only after the update went through. If update throws, `row` still
    // matches what was loaded.
    current = side;
    if (changed)
        row.SourceFields = row.TargetFields = row.ReplaceSourceFileds = row.ReplaceTargetFileds = QString();
    return changed;
}

// ---------------------------------------------------------------------------
// The field map
// ---------------------------------------------------------------------------

bool SameFieldName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

ExchangeFieldMap BuildFieldMap(const QStringList& targetFields, const QStringList& sourceFields,
                               const ExchangeRow& row)
{
    // The lines are created from the current target fields first, and the stored lists only fill
    // them in. The result therefore has one line per current field, even when the stored map knows
    // more or fewer.
    ExchangeFieldMap map;
    for (const QString& t : targetFields)
        map.append({t, QString(), false});
    const QStringList sources = lines(row.SourceFields);
    const QStringList targets = lines(row.TargetFields);
    // A null `source` matches on the target name alone. With a source given, both names must
    // match, so a stored key pair whose target is now mapped to another source marks nothing.
    auto findRow = [&map](const QString& target, const QString& source) -> FieldMapRow* {
        for (FieldMapRow& m : map)
            if (SameFieldName(m.Target, target) && (source.isNull() || SameFieldName(m.Source, source)))
                return &m;
        return nullptr;
    };
    // A map saved with every field unmapped is not empty: one such field is stored as "\r\n" and
    // read as one empty line. It takes a branch below and stays unmapped, instead of being filled
    // by equal names.
    if (sources.isEmpty()) {
        // No stored map: each target field takes the source field of its name
        // (the exact spelling first).
        for (FieldMapRow& m : map) {
            // With the target "Code" and the sources "code" and "Code", this pass picks "Code";
            // the pass without regard to case would stop at "code".
            for (const QString& s : sourceFields)
                if (s == m.Target)
                    m.Source = s;
            if (m.Source.isEmpty())
                for (const QString& s : sourceFields)
                    if (SameFieldName(s, m.Target)) {
                        m.Source = s;
                        break;
                    }
        }
    } else if (!targets.isEmpty()) {
        // Each stored source name goes to the target field stored beside it,
        // wherever that field now stands; a target field no longer there
        // takes nothing, a new one starts unmapped.
        for (int i = 0; i < targets.size() && i < sources.size(); ++i)
            if (FieldMapRow* m = findRow(targets[i], QString()))
                m->Source = sources[i];
    } else {
        // The loop ends with the shorter list: of three stored sources and two target fields, the
        // third source is dropped.
        for (int i = 0; i < sources.size() && i < map.size(); ++i)
            map[i].Source = sources[i];
    }
    // This must follow the filling of the sources, since findRow compares each key pair with the
    // source now in the map. In append mode the stored pairs are ignored.
    if (!row.Append) {
        const QStringList keySources = lines(row.ReplaceSourceFileds);
        const QStringList keyTargets = lines(row.ReplaceTargetFileds);
        for (int i = 0; i < keySources.size() && i < keyTargets.size(); ++i)
            if (FieldMapRow* m = findRow(keyTargets[i], keySources[i]))
                m->Key = true;
    }
    return map;
}

StoredFieldMap StoreFieldMap(const ExchangeFieldMap& map, bool keyMode)
{
    QStringList sources, targets, keySources, keyTargets;
    for (const FieldMapRow& m : map) {
        // An unmapped field still writes its empty source line, which keeps both lists in step: A
        // from X and B unmapped give targets "A\r\nB\r\n" and sources "X\r\n\r\n". Without
        // `keyMode` the marks are dropped and both key lists come out empty.
        targets << m.Target;
        sources << m.Source;
        if (keyMode && m.Key) {
            keySources << m.Source;
            keyTargets << m.Target;
        }
    }
    return {joinLines(sources), joinLines(targets), joinLines(keySources), joinLines(keyTargets)};
}

// ---------------------------------------------------------------------------
// Opening one side
// ---------------------------------------------------------------------------

bool OpenExchangeSide(TADODataSet& dataSet, TADOConnection& connection, const ExchangeSide& side,
                      const QString& libraryConnection, const AskParameterFn& ask)
{
    dataSet.Close();
    if (side.IsEmpty())
        throw EDatabaseError(QStringLiteral("没有设置数据源。"));
    BoundSql statement(side.Data);
    // Only an explicit 0 means a table; a null ReType is treated as a statement. A table name has
    // no markers to ask for, so no prompt appears for it.
    const bool table = !side.ReType.isNull() && side.ReType.toInt() == 0;
    // The questions come before the connection is touched. After a cancelled prompt the connection
    // keeps its string and state, and only the data set has been closed.
    if (!table && !AskStatementParameters(statement, ask))
        return false;
    const QString cs = side.Connection.trimmed().isEmpty() ? libraryConnection : side.Connection;
    // A connection that is already open on the same string is reused, so loading a side again does
    // not log in again.
    if (connection.ConnectionString() != cs || !connection.Connected()) {
        connection.Close();
        // One session with every other connection of the program to the same
        // database, so reading one side never waits for a lock another holds.
        connection.ShareSession = true;
        connection.setConnectionString(cs);
    }
    dataSet.setConnection(&connection);
    // Parameters of a statement opened earlier on this data set must not carry over to the next
    // one, least of all to a table.
    dataSet.Parameters.Clear();
    if (table) {
        dataSet.setCommandType(cmdTable);
        dataSet.setCommandText(side.Data.trimmed());
    } else {
        dataSet.setCommandType(cmdUnknown);
        dataSet.setCommandText(statement.sql);
        ApplyBoundValues(dataSet.Parameters, statement);
    }
    dataSet.Open();
    return true;
}

// ---------------------------------------------------------------------------
// Groups run from outside
// ---------------------------------------------------------------------------

std::optional<QString> FindExchangeGroup(const QStringList& groups, const QString& wanted)
{
    // Exact equality is tried on the whole list first: for "ab" and "AB", the wanted "AB" finds
    // the second, though the first would match without regard to case.
    for (const QString& g : groups)
        if (g == wanted)
            return g;
    // The result is the list's own spelling, which the queries by group need. A blank name can
    // match the group "", and the optional keeps that apart from finding nothing.
    const QString w = wanted.trimmed();
    for (const QString& g : groups)
        if (g.trimmed().compare(w, Qt::CaseInsensitive) == 0)
            return g;
    return std::nullopt;
}
