#include "dataview/record_grouping.h"
#include "core/node_memo.h"

#include "core/schema.h"
#include "dataview/node_filters.h"
#include "platform/db/sql_params.h"

#include <QDateTime>
#include <QRegularExpression>

// ---------------------------------------------------------------------------
// The stored definition
// ---------------------------------------------------------------------------
bool IsGroupingStatement(const QString& groupShow)
{
    const QString t = groupShow.trimmed();
    return t.size() > 6 && t.startsWith(QLatin1String("SELECT"), Qt::CaseInsensitive) && t.at(6).isSpace();
}

QStringList GroupingFieldList(const QString& groupShow)
{
    QStringList fields;
    for (const QString& line : NodeMemoLines(groupShow))
        if (!line.trimmed().isEmpty())
            fields << line;
    return fields;
}

QString GroupingFieldListText(const QStringList& fields)
{
    QString text;
    for (const QString& f : fields)
        text += f + QStringLiteral("\r\n");
    return text;
}

// ---------------------------------------------------------------------------
// The grouping statement
// ---------------------------------------------------------------------------

QString GroupingStatement(const QString& statement, const QStringList& fields)
{
    const QString inner = WithoutStatementSemicolons(statement);
    QStringList names;
    for (const QString& f : fields)
        names << BracketName(f);
    const QString list = names.join(QLatin1Char(','));
    return QStringLiteral("Select ") + list + QStringLiteral(" From (") + inner.trimmed() + QStringLiteral("\n) A  Group by ") +
           list + QStringLiteral(" Order by ") + list;
}

// ---------------------------------------------------------------------------
// The group tree
// ---------------------------------------------------------------------------
GroupNode MakeGroupNode(const GroupCell& cell)
{
    GroupNode n;
    n.isNull = cell.isNull;
    n.text = cell.isNull ? kGroupNullText : cell.text;
    n.value = cell.isNull ? QVariant() : cell.value;
    return n;
}

bool GroupNodeMatches(const GroupNode& node, const GroupCell& cell)
{
    if (node.isNull || cell.isNull)
        return node.isNull && cell.isNull;
    // Equal texts of different values (date-times apart by milliseconds,
    // floats beyond the shown digits) are different groups.
    return node.text == cell.text && node.value == cell.value;
}

namespace {
// Appends to `siblings` a node for column `level` of the row with a chain
// for the remaining columns below it.
void addChain(std::vector<GroupNode>& siblings, const GroupRow& row, size_t level)
{
    std::vector<GroupNode>* list = &siblings;
    for (size_t k = level; k < row.size(); ++k) {
        list->push_back(MakeGroupNode(row[k]));
        list = &list->back().children;
    }
}
}  // namespace

void AddGroupRow(std::vector<GroupNode>& roots, const GroupRow& row)
{
    if (row.empty())
        return;
    if (roots.empty()) {
        addChain(roots, row, 0);
        return;
    }
    std::vector<GroupNode>* siblings = &roots;
    size_t level = 0;
    // Down the last branch while the node matches and has children.
    while (level + 1 < row.size()) {
        GroupNode& node = siblings->back();
        if (!GroupNodeMatches(node, row[level]) || node.children.empty())
            break;
        siblings = &node.children;
        ++level;
    }
    // A node that does not match gets a new sibling for this column; a
    // matched leaf (the whole branch matched) gets one for the last column.
    addChain(*siblings, row, level);
}

std::vector<GroupNode> BuildGroupTree(const std::vector<GroupRow>& rows)
{
    std::vector<GroupNode> roots;
    for (const GroupRow& row : rows)
        AddGroupRow(roots, row);
    return roots;
}

// ---------------------------------------------------------------------------
// The filter of a branch
// ---------------------------------------------------------------------------
namespace {
bool isDateTimeValue(const QVariant& v)
{
    const int id = v.typeId();
    return id == QMetaType::QDateTime || id == QMetaType::QDate || id == QMetaType::QTime;
}

// A date-time value in the form the filter's conversion reads back exactly.
QString dateTimeFilterText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return QStringLiteral("1899-12-30 ") + v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QDateTime: return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    default: return v.toString();  // text as the engine stores it
    }
}

// A number in a form that reads back to the same value.
QString numberFilterText(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 17);
    case QMetaType::Float: return QString::number(double(v.toFloat()), 'g', 9);
    default: return v.toString();
    }
}

QString conditionText(const GroupCondition& c)
{
    if (c.isNull || !c.value.isValid() || c.value.isNull())
        return FilterFieldText(c.field) + QStringLiteral(" = null");
    QuickFilterCondition q;
    q.field = c.field;
    q.op = QStringLiteral("=");
    const TFieldType t = c.fieldType;
    if (IsTextFieldType(t) || IsMemoFieldType(t)) {
        q.value = c.value.toString();
        q.fieldType = ftWideString;  // always quoted
    } else if (IsDateTimeFieldType(t) || isDateTimeValue(c.value)) {
        q.value = dateTimeFilterText(c.value);
        q.fieldType = ftWideString;
    } else if (t == ftBoolean || c.value.typeId() == QMetaType::Bool) {
        q.value = c.value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        q.fieldType = ftWideString;
    } else {
        // Numbers bare; anything the filter would not read as one number quoted.
        q.value = numberFilterText(c.value);
        q.fieldType = t == ftUnknown && c.value.typeId() == QMetaType::QString ? ftWideString : t;
    }
    return QuickFilterText(q);
}
}  // namespace

QString GroupBranchFilter(const std::vector<GroupCondition>& branch)
{
    QStringList parts;
    for (const GroupCondition& c : branch)
        parts << conditionText(c);
    return parts.join(QStringLiteral(" and "));
}
