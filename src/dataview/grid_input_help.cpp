// The input help of the node's grids: reading the settings, binding the help
// statement, building the narrowing filter.
#include "dataview/grid_input_help.h"

#include "platform/components/persistent_types.h"
#include "platform/db/dataset.h"

#include <QLocale>

namespace {
const QString kShowFields = QStringLiteral("ShowFields");
const QString kRepFields = QStringLiteral("RepFields");

// A text value of the filter syntax: between single quotes, a quote doubled.
QString filterLiteral(const QString& text)
{
    // Doubling keeps a quote inside the literal: O'Neil becomes 'O''Neil'.
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

QString filterField(const QString& name)
{
    return QLatin1Char('[') + name + QLatin1Char(']');
}

bool hasLikeWildcard(const QString& text)
{
    for (QChar c : text)
        if (c == QLatin1Char('%') || c == QLatin1Char('*') || c == QLatin1Char('_') || c == QLatin1Char('?'))
            return true;
    return false;
}
}  // namespace

// Only top nodes are compared; with duplicate names the first one wins.
TTreeNode* FindMasterInputHelpNode(const TTreeNodes& items, const QString& field)
{
    for (int i = 0; i < items.TopCount(); ++i)
        if (items.TopItem(i)->Text == field)
            return items.TopItem(i);
    return nullptr;
}

std::optional<GridInputHelp> ReadMasterInputHelp(const TTreeNodes& items, const QString& field,
                                                 const std::function<QString(TTreeNode*)>& nodeSql)
{
    TTreeNode* top = FindMasterInputHelpNode(items, field);
    if (!top || top->Count() == 0)
        return std::nullopt;
    GridInputHelp help;
    help.field = field;
    TTreeNode* source = top->Item(0);
    // Without a callable `nodeSql` the text ":SQL" itself stays as the source.
    help.source = source->Text == QLatin1String(":SQL") && nodeSql ? nodeSql(source) : source->Text;
    // Children after the source are optional. Each is tested by count before it is read, so a node
    // with a source alone still gives a help with empty lists.
    if (top->Count() > 1)
        help.helpField = top->Item(1)->Text;
    // Position and label must both match: a third child with another text is ignored, and
    // "ShowFields" at another position is not searched for.
    if (top->Count() > 2 && top->Item(2)->Text == kShowFields)
        for (int i = 0; i < top->Item(2)->Count(); ++i)
            help.showFields << top->Item(2)->Item(i)->Text;
    if (top->Count() > 3 && top->Item(3)->Text == kRepFields)
        for (int i = 0; i < top->Item(3)->Count(); ++i) {
            TTreeNode* target = top->Item(3)->Item(i);
            // A target without a child is kept with an empty source field.
            help.replaceFields.append({target->Text, target->Count() > 0 ? target->Item(0)->Text : QString()});
        }
    return help;
}

bool IsDetailInputHelpField(const DetailInputHelpSettings& s, const QString& T, const QString& field)
{
    const int n = s.fieldsCount(T);
    for (int i = 0; i < n; ++i)
        if (s.fieldName(T, i) == field)
            return true;
    return false;
}

std::optional<GridInputHelp> ReadDetailInputHelp(const DetailInputHelpSettings& s, const QString& T,
                                                 const QString& field)
{
    GridInputHelp help;
    help.field = field;
    help.source = s.helpTableName(T, field);
    // The source is trimmed only for this test; a source that is not blank is kept exactly as the
    // settings give it.
    if (help.source.trimmed().isEmpty())
        return std::nullopt;
    help.helpField = s.helpFieldName(T, field);
    const int shown = s.showFieldsCount(T, field);
    for (int i = 0; i < shown; ++i)
        help.showFields << s.showFieldName(T, field, i);
    const int replaced = s.replaceFieldsCount(T, field);
    for (int i = 0; i < replaced; ++i) {
        const QString target = s.replaceFieldName(T, field, i);
        // The source field is looked up by the target's name, not by the index, so two entries
        // with the same target get the same source.
        help.replaceFields.append({target, s.replaceByFieldName(T, field, target)});
    }
    return help;
}

BoundHelpStatement BindHelpStatement(const QString& text, const QList<TDataSet*>& lookup)
{
    BoundHelpStatement result;
    result.statement = BoundSql(text);
    BoundSql& b = result.statement;
    // Markers are taken first-remaining; a bound one becomes a placeholder
    // that is no marker any more. A marker that cannot be filled where it
    // stands (inside a script block) is passed over, so the walk always ends.
    int index = 0;
    // With parameters a and b, binding a leaves `index` at 0, because b is then the first marker.
    // If a cannot be filled, `index` becomes 1 and the next search goes on to b.
    for (QString name = FindParam(b.sql, index); !name.isEmpty(); name = FindParam(b.sql, index)) {
        TField* found = nullptr;
        // The order of `lookup` decides between data sets that share a field name; null and closed
        // ones are skipped.
        for (TDataSet* ds : lookup) {
            if (!ds || !ds->Active())
                continue;
            if ((found = ds->FindField(name)))
                break;
        }
        if (!found) {
            // The walk stops at the first missing name, so the returned statement may be partly
            // bound and must not be run while ok() is false.
            result.missingName = name;
            return result;
        }
        // An empty data set has no current record to read, so NULL is bound. A record being
        // inserted is the exception: it can hold values before the data set has any row.
        const QVariant value = found->DataSet()->IsEmpty() && found->DataSet()->State() != dsInsert
                                   ? QVariant()
                                   : (found->IsNull() ? QVariant() : found->AsVariant());
        if (bindMarker(b, name, value) == 0)
            ++index;
    }
    return result;
}

QString MissingHelpParameterMessage(const QString& name)
{
    return QStringLiteral("SQL语句错误:参数\"%1\"在当前打开的数据源字段中没有找到！").arg(name);
}

QString MissingHelpParameterCaption()
{
    return QStringLiteral("SQL语句参数错误");
}

bool IsHelpTextFieldType(TFieldType type)
{
    return type == ftString || type == ftWideString || type == ftFixedWideChar || type == ftFixedChar;
}

HelpFilter BuildHelpFilter(const QString& helpField, TFieldType type, const QString& typed)
{
    HelpFilter f;
    // Compared before trimming, so a "%" with a blank beside it does not end here.
    if (typed == QLatin1String("%") || typed == QLatin1String("*"))
        return f;
    const QString t = typed.trimmed();
    if (t.isEmpty()) {
        f.kind = HelpFilter::Off;
        return f;
    }
    const QString field = filterField(helpField);
    if (IsHelpTextFieldType(type)) {
        f.kind = HelpFilter::Set;
        // For a field F, typing ab gives [F] like 'ab%'. Typing a_b gives a range from 'a_b' up
        // to, but not including, 'a_b' followed by U+FFFF, in which the underscore is an ordinary
        // character.
        if (!hasLikeWildcard(t)) {
            f.text = field + QStringLiteral(" like ") + filterLiteral(t + QLatin1Char('%'));
        } else {
            // Wildcard characters typed by the user are text to match, not
            // patterns: the rows that begin with the text are those between
            // the text and the text followed by the highest character.
            f.text = QStringLiteral("(%1 >= %2 AND %1 < %3)")
                         .arg(field, filterLiteral(t), filterLiteral(t + QChar(0xFFFF)));
        }
        return f;
    }
    // Other fields compare with a number, written in the filter's own form.
    QLocale c = QLocale::c();
    // With group separators rejected, "1,234" is no number and leaves the filter unchanged;
    // otherwise it would be read as 1234.
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    // Whole numbers are tried first because a double holds integers exactly only up to 2^53:
    // 9007199254740993 would turn into 9007199254740992.
    const qlonglong whole = c.toLongLong(t, &ok);
    if (ok) {
        f.kind = HelpFilter::Set;
        f.text = field + QStringLiteral(" = ") + QString::number(whole);
        return f;
    }
    const double number = c.toDouble(t, &ok);
    // The conversion also accepts "inf" and "nan", which have no place in a comparison, so these
    // leave the filter unchanged. The shortest form writes 2.50 as 2.5.
    if (ok && qIsFinite(number)) {
        f.kind = HelpFilter::Set;
        f.text = field + QStringLiteral(" = ") + QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    return f;
}

bool IsNonNarrowingKey(int k)
{
    // The range 33 to 40 also takes in End, Home and the arrow keys. Backspace (8) and Delete (46)
    // are not listed, so erasing text does narrow the list anew.
    return k == 9 || k == 13 || (k >= 16 && k <= 18) || k == 20 || k == 27 || (k >= 33 && k <= 40) || k == 42 ||
           k == 44 || (k >= 91 && k <= 93) || (k >= 112 && k <= 123);
}

GridImeMode ImeModeForFieldType(TFieldType type)
{
    if (IsIntegerFieldType(type) || IsFloatFieldType(type) || IsDateTimeFieldType(type) || IsBlobFieldType(type) ||
        type == ftBoolean || type == ftAutoInc)
        return GridImeMode::Close;
    return GridImeMode::Open;
}
