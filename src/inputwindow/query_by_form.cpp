// Query by form: the entries' conditions and the master condition of a detail.
#include "inputwindow/query_by_form.h"

#include "platform/db/dataset.h"
#include "platform/errors.h"

#include <QDateTime>
#include <QLocale>

namespace {

// Types accepted here become a Like condition in QueryEntryCondition; other types go on to its
// parsing branches.
bool isTextKind(TFieldType t)
{
    return t == ftString || t == ftWideString || t == ftFixedWideChar || t == ftFixedChar;
}

[[noreturn]] void badValue(const QueryEntry& e)
{
    throw EConvertError(QStringLiteral("'%1' 不是字段 %2 的有效值").arg(e.text, e.field));
}

// Brackets a column name for SQL text. A closing bracket inside the name is doubled, so "a]b"
// becomes "[a]]b]" and cannot end the quoting early.
QString fieldName(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char(']'), QStringLiteral("]]"));
    return QLatin1Char('[') + n + QLatin1Char(']');
}

}  // namespace

// Tries the formats in order and returns the first match. "2024/3/5 9:07" fails the slash format
// with seconds and matches "yyyy/M/d H:mm"; "3/4/2024" fits "M/d/yyyy" and so means 4 March. A
// date without a time gets midnight.
std::optional<QDateTime> ParseTypedDateTime(const QString& text)
{
    const QString t = text.trimmed();
    static const char* const formats[] = {"yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd", "yyyy/M/d HH:mm:ss",
                                          "yyyy/M/d H:mm",       "yyyy/M/d",         "M/d/yyyy",   "yyyy-M-d",
                                          "yyyy.M.d"};
    for (const char* f : formats) {
        const QDateTime dt = QDateTime::fromString(t, QLatin1String(f));
        if (dt.isValid())
            return dt;
        const QDate d = QDate::fromString(t, QLatin1String(f));
        if (d.isValid())
            return QDateTime(d, QTime(0, 0));
    }
    return std::nullopt;
}

std::optional<FilterNode> QueryEntryCondition(const QueryEntry& e)
{
    // Text goes in untrimmed, because leading and trailing blanks are part of the pattern. The
    // other types work on the trimmed text.
    if (isTextKind(e.type))
        return FilterNode::cond(e.field, FilterOp::Like, e.text);
    // The C locale keeps the decimal point a "." whatever the regional settings of the machine
    // are.
    const QLocale c = QLocale::c();
    const QString t = e.text.trimmed();
    bool ok = false;
    if (IsIntegerFieldType(e.type) || e.type == ftAutoInc) {
        const qlonglong v = c.toLongLong(t, &ok);
        if (!ok)
            badValue(e);
        return FilterNode::cond(e.field, FilterOp::Eq, v);
    }
    if (IsFloatFieldType(e.type) || e.type == ftBCD || e.type == ftFMTBcd) {
        const double v = c.toDouble(t, &ok);
        // The parser also accepts words such as "inf" and "nan", which are no usable comparison
        // values, so finiteness is tested separately.
        if (!ok || !qIsFinite(v))
            badValue(e);
        return FilterNode::cond(e.field, FilterOp::Eq, v);
    }
    if (e.type == ftBoolean) {
        const QString l = t.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("1") || l == QLatin1String("-1") || l == QStringLiteral("是"))
            return FilterNode::cond(e.field, FilterOp::Eq, true);
        if (l == QLatin1String("false") || l == QLatin1String("0") || l == QStringLiteral("否"))
            return FilterNode::cond(e.field, FilterOp::Eq, false);
        // badValue does not return, so an unknown word cannot fall through to the date branch.
        badValue(e);
    }
    if (IsDateTimeFieldType(e.type)) {
        const auto dt = ParseTypedDateTime(t);
        if (!dt)
            badValue(e);
        return FilterNode::cond(e.field, FilterOp::Eq, *dt);
    }
    return std::nullopt;
}

// One entry with an invalid value throws out of the loop, so the caller gets no partial filter. A
// single condition is returned bare, without an AND node around it.
FilterNode BuildQueryFilter(const QList<QueryEntry>& entries)
{
    std::vector<FilterNode> conds;
    for (const QueryEntry& e : entries)
        if (auto c = QueryEntryCondition(e))
            conds.push_back(std::move(*c));
    if (conds.empty())
        return FilterNode();
    if (conds.size() == 1)
        return conds.front();
    return FilterNode::allOf(std::move(conds));
}

BoundSql MasterCondition(const TDataSet& detail)
{
    BoundSql out;
    TDataSource* source = detail.MasterSource();
    TDataSet* master = source ? source->DataSet() : nullptr;
    if (!master)
        return out;
    const QString indexText = detail.IndexFieldNames(), masterText = detail.MasterFields();
    const QStringList index = indexText.isEmpty() ? QStringList() : indexText.split(QLatin1Char(';'));
    const QStringList masters = masterText.isEmpty() ? QStringList() : masterText.split(QLatin1Char(';'));
    QStringList parts;
    // With index fields "A;B" and master fields "X;Y;Z", A is paired with "X" and B with the
    // single name "Y;Z".
    for (int i = 0; i < index.size(); ++i) {
        // The last index field takes the whole rest of the master list.
        const QString masterField =
            i + 1 < index.size() ? masters.value(i) : masters.mid(i).join(QLatin1Char(';'));
        TField* f = master->FieldByName(masterField.trimmed());
        PlaceholderNumbers numbers(out);
        const QString name = numbers.take();
        // An empty master has no row to read, so a null value is bound; during an insert the new
        // row is read instead.
        const bool empty = master->IsEmpty() && master->State() != dsInsert;
        out.params.append({name, empty || f->IsNull() ? QVariant() : f->AsVariant()});
        parts << fieldName(index[i].trimmed()) + QStringLiteral("=:") + name;
        // The text is refreshed in each pass because the next PlaceholderNumbers is built from
        // out, which must already hold the markers in use.
        out.sql = parts.join(QStringLiteral(" And "));
    }
    // Without index fields the condition is one that holds for every row, so the detail is not
    // restricted.
    if (parts.isEmpty())
        out.sql = QStringLiteral("1+1=2");
    return out;
}
