// The input window's input help as plain logic: the tree readers, the bound
// help statements, the narrowing filter and the "=" formulas.
#include "inputwindow/input_help.h"

#include "inputwindow/query_by_form.h"

#include "platform/components/persistent_types.h"
#include "platform/db/dataset.h"
#include "platform/expr/parser.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace {

// A node with this text stands for a statement stored elsewhere, which a NodeSqlReader fetches.
const QString kSqlNode = QStringLiteral(":SQL");
// Upper limit on the markers handled in one statement, so that binding ends whatever the text
// holds.
const int kMaxRounds = 1000;

// Returns the first child with exactly this text, case included. A null parent gives null, so
// calls can be nested along a path without checking each step.
TTreeNode* childNamed(TTreeNode* parent, const QString& text)
{
    if (!parent)
        return nullptr;
    for (int i = 0; i < parent->Count(); ++i)
        if (parent->Item(i)->Text == text)
            return parent->Item(i);
    return nullptr;
}

// A null parent or an index outside the children, negative ones included, gives an empty text.
QString childText(TTreeNode* parent, int index)
{
    return parent && index >= 0 && index < parent->Count() ? parent->Item(index)->Text : QString();
}

// Without a reader, a ":SQL" node yields its own text, the marker itself.
QString nodeText(TTreeNode* node, const NodeSqlReader& nodeSql)
{
    if (!node)
        return QString();
    return node->Text == kSqlNode && nodeSql ? nodeSql(node) : node->Text;
}

// The value a field of a data set gives a parameter: null when the data set
// shows no record.
QVariant currentValue(const TField* f)
{
    const TDataSet* ds = f->DataSet();
    // An empty data set still has a current record while one is being inserted, so its values
    // count in that state.
    if ((ds->IsEmpty() && ds->State() != dsInsert) || f->IsNull())
        return QVariant();
    return f->AsVariant();
}

// A null of the edit's own record: 0 for a number, an empty text for a text.
QVariant ownNull(const TField* f)
{
    if (IsHelpTextFieldType(f->DataType()))
        return QVariant(QString());
    // Applies to every type outside the help text kinds, not only to numeric fields.
    return QVariant(qlonglong(0));
}

// Fills the statement's parameters from `lookup` (own data set first); the
// first parameter no data set has ends the walk with its name.
BoundHelpStatement bindFrom(const QString& text, TDataSet* own, const QList<TDataSet*>& others, bool othersToo)
{
    BoundHelpStatement result;
    result.statement = BoundSql(text);
    BoundSql& b = result.statement;
    int index = 0;
    int rounds = 0;
    // Each round searches b.sql again, because bindMarker works on that statement. For "a = :A and
    // b = :B", the first round binds A and the next one finds B.
    for (QString name = FindParam(b.sql, index); !name.isEmpty() && rounds < kMaxRounds;
         name = FindParam(b.sql, index), ++rounds) {
        // The edit's own record has priority; a null or closed data set is treated as lacking the
        // field.
        TField* found = own && own->Active() ? own->FindField(name) : nullptr;
        QVariant value;
        if (found) {
            value = currentValue(found);
            // Only nulls of the own record are replaced. A null number there binds 0, while the
            // same null found in one of the others stays null.
            if (value.isNull())
                value = ownNull(found);
        } else if (othersToo) {
            // The first open data set that has the field wins, even when its value is null; later
            // ones are not asked for a better value.
            for (TDataSet* ds : others)
                if (ds && ds->Active() && (found = ds->FindField(name)))
                    break;
            if (found)
                value = currentValue(found);
        }
        // The statement returned here may be bound only in part, so callers must check missingName
        // before running it.
        if (!found) {
            result.missingName = name;
            return result;
        }
        // A marker that cannot be filled where it stands (a script block) is
        // passed over, so the walk always ends.
        if (bindMarker(b, name, value) == 0)
            ++index;
    }
    return result;
}

}  // namespace

TTreeNode* FindEditHelpRoot(const TTreeNodes& items, const QString& name)
{
    for (int i = 0; i < items.TopCount(); ++i)
        if (items.TopItem(i)->Text == name)
            return items.TopItem(i);
    return nullptr;
}

std::optional<EditInputHelp> ReadEditInputHelp(const TTreeNodes& items, const QString& name,
                                               const NodeSqlReader& nodeSql)
{
    TTreeNode* root = FindEditHelpRoot(items, name);
    if (!root)
        return std::nullopt;
    EditInputHelp help;
    // A formula root needs no children, so this test comes before the one that rejects a root
    // without any. Children it does have are ignored.
    if (root->ImageIndex == 1) {
        help.formula = true;
        return help;
    }
    if (root->Count() == 0)
        return std::nullopt;
    help.source = nodeText(root->Item(0), nodeSql);
    // Kept apart from the name because a second child can exist with an empty text, which keyField
    // alone could not tell from a missing child.
    help.hasKeyField = root->Count() > 1;
    help.keyField = childText(root, 1);
    // The children are read by position, so a root with two children has a source and a key field
    // but no shown or replaced fields.
    if (root->Count() > 2)
        for (int i = 0; i < root->Item(2)->Count(); ++i)
            help.showFields << root->Item(2)->Item(i)->Text;
    if (root->Count() > 3)
        for (int i = 0; i < root->Item(3)->Count(); ++i) {
            TTreeNode* target = root->Item(3)->Item(i);
            const QString source = childText(target, 0);
            // Trimming serves only the blank test; the name is stored as written.
            if (!source.trimmed().isEmpty())
                help.replaceFields.append({target->Text, source});
        }
    return help;
}

// Only a first line consisting of the tag alone, in any case, marks a script. For example,
// "<script>", "A" and "</script>" on three lines give script = true and the text "A".
HelpSource SplitHelpSource(const QString& source)
{
    HelpSource out;
    const QString trimmed = source.trimmed();
    // "\r\n" stands first in the pattern so that it counts as one break instead of leaving an
    // empty line between two.
    const QStringList lines = trimmed.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    if (!lines.isEmpty() && lines.first().trimmed().toUpper() == QLatin1String("<SCRIPT>")) {
        out.script = true;
        QStringList body;
        // Closing tag lines are dropped wherever they stand, and a missing one is accepted. The
        // remaining lines are joined with "\n", whatever breaks they had.
        for (int i = 1; i < lines.size(); ++i)
            if (lines[i].trimmed().toUpper() != QLatin1String("</SCRIPT>"))
                body << lines[i];
        out.text = body.join(QLatin1Char('\n')).trimmed();
        return out;
    }
    out.text = trimmed;
    return out;
}

BoundHelpStatement BindEditHelpStatement(const QString& text, TDataSet* own, const QList<TDataSet*>& others)
{
    return bindFrom(text, own, others, true);
}

// With no other data sets to ask, a name the own data set lacks ends the binding at once and is
// reported in missingName.
BoundHelpStatement BindComboStatement(const QString& text, TDataSet* own)
{
    return bindFrom(text, own, {}, false);
}

QString ComboParameterMessage(const QString& name)
{
    return QStringLiteral("参数:\"%1\"没有对应值").arg(name);
}

QString ComboParameterCaption()
{
    return QStringLiteral("参数错误!");
}

// A space must follow the word directly: "select a" passes with its 8 characters, but SELECT
// followed by a line break does not. The word alone is too short.
bool IsComboItemStatement(const QString& text)
{
    const QString t = text.trimmed();
    return t.size() > 7 && t.toUpper().startsWith(QLatin1String("SELECT "));
}

// Unchanged, Off and Set are different answers: keep the present filter, remove it, or use node.
// An empty key field gives Unchanged, and node has a meaning only with Set.
EditHelpFilter BuildEditHelpFilter(const QString& keyField, TFieldType editFieldType, const QString& typed)
{
    EditHelpFilter out;
    if (keyField.isEmpty())
        return out;
    if (IsDateTimeFieldType(editFieldType)) {
        const QString t = typed.trimmed();
        // A lone wildcard leaves the list as it is, while an empty text removes the filter. Text
        // that does not parse as a date also leaves it unchanged, so the list stays put while a
        // date is half typed.
        if (t == QLatin1String("%") || t == QLatin1String("*"))
            return out;
        if (t.isEmpty()) {
            out.kind = EditHelpFilter::Off;
            return out;
        }
        if (const auto dt = ParseTypedDateTime(t)) {
            out.kind = EditHelpFilter::Set;
            out.node = FilterNode::cond(keyField, FilterOp::Eq, *dt);
        }
        return out;
    }
    // Text kinds begin-with, other kinds equal to the number: the node-grid
    // rule, parsed back into conditions.
    const HelpFilter f = BuildHelpFilter(keyField, IsHelpTextFieldType(editFieldType) ? ftString : editFieldType, typed);
    out.kind = f.kind == HelpFilter::Set ? EditHelpFilter::Set
                                         : (f.kind == HelpFilter::Off ? EditHelpFilter::Off : EditHelpFilter::Unchanged);
    // f.text is parsed only for Set, the one case in which it is used as a filter.
    if (out.kind == EditHelpFilter::Set)
        out.node = ParseFilter(f.text);
    return out;
}

// "=1+2" gives "3". Fifteen significant digits hide binary rounding, so "=0.1+0.2" gives "0.3";
// from 1e15 upwards the result is written with an exponent. QString::number ignores the user's
// locale, which keeps the decimal point a ".".
std::optional<QString> EvaluateFormulaEntry(const QString& text)
{
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('=')))
        return std::nullopt;
    TParser parser;
    parser.setExpression(t.mid(1));
    const double v = parser.Value();
    return QString::number(v, 'g', 15);
}

// ---------------------------------------------------------------- grid help

TTreeNode* GridHelpRoot(const TTreeNodes& items, const QString& key, const NodeSqlReader& nodeSql)
{
    for (int i = 0; i < items.TopCount(); ++i) {
        TTreeNode* n = items.TopItem(i);
        if (n->Text == key)
            return n;
        // The reader is called only for ":SQL" nodes whose own text did not match, so ordinary
        // roots cost no statement lookup.
        if (n->Text == kSqlNode && nodeSql && nodeSql(n) == key)
            return n;
    }
    return nullptr;
}

// Follows root, "GridInputHelp", "InputHelp" and field; a missing step turns the rest into null.
// The path is walked anew on each call, so changes to the tree show at once. The reader holds the
// tree by reference, so the tree must outlive it.
TTreeNode* GridHelpReader::fieldNode(const QString& key, const QString& field) const
{
    TTreeNode* inputHelp =
        childNamed(childNamed(GridHelpRoot(items_, key, nodeSql_), QStringLiteral("GridInputHelp")),
                   QStringLiteral("InputHelp"));
    return childNamed(inputHelp, field);
}

TTreeNode* GridHelpReader::keyed(const QString& key, const QString& field, const char* name) const
{
    return childNamed(fieldNode(key, field), QLatin1String(name));
}

// Gives the upper bound for the index of FieldName, which walks the same path.
int GridHelpReader::FieldsCount(const QString& key) const
{
    TTreeNode* inputHelp =
        childNamed(childNamed(GridHelpRoot(items_, key, nodeSql_), QStringLiteral("GridInputHelp")),
                   QStringLiteral("InputHelp"));
    return inputHelp ? inputHelp->Count() : 0;
}

QString GridHelpReader::FieldName(const QString& key, int index) const
{
    TTreeNode* inputHelp =
        childNamed(childNamed(GridHelpRoot(items_, key, nodeSql_), QStringLiteral("GridInputHelp")),
                   QStringLiteral("InputHelp"));
    return childText(inputHelp, index);
}

// The name is accepted only when the node has exactly one child; with none or several the result
// is empty, and Help then reports no help for the column.
QString GridHelpReader::HelpTableName(const QString& key, const QString& field) const
{
    TTreeNode* n = keyed(key, field, "HelpTableName");
    return n && n->Count() == 1 ? nodeText(n->Item(0), nodeSql_) : QString();
}

QString GridHelpReader::HelpFieldName(const QString& key, const QString& field) const
{
    TTreeNode* n = keyed(key, field, "HelpFieldName");
    return n && n->Count() == 1 ? n->Item(0)->Text : QString();
}

int GridHelpReader::ShowFieldsCount(const QString& key, const QString& field) const
{
    TTreeNode* n = keyed(key, field, "ShowHelpTableFields");
    return n ? n->Count() : 0;
}

QString GridHelpReader::ShowFieldName(const QString& key, const QString& field, int index) const
{
    return childText(keyed(key, field, "ShowHelpTableFields"), index);
}

int GridHelpReader::ReplaceFieldsCount(const QString& key, const QString& field) const
{
    TTreeNode* n = keyed(key, field, "ReplaceFields");
    return n ? n->Count() : 0;
}

QString GridHelpReader::ReplaceFieldName(const QString& key, const QString& field, int index) const
{
    return childText(keyed(key, field, "ReplaceFields"), index);
}

// Looks the target up by name instead of by index, so of two entries with the same name the first
// one answers.
QString GridHelpReader::ReplaceByFieldName(const QString& key, const QString& field, const QString& replaced) const
{
    return childText(childNamed(keyed(key, field, "ReplaceFields"), replaced), 0);
}

// The comparison is exact: "true" or a missing node gives false.
bool GridHelpReader::ShowHorizontal(const QString& key) const
{
    TTreeNode* n = childNamed(GridHelpRoot(items_, key, nodeSql_), QStringLiteral("GridShowHorizontal"));
    return childText(n, 0) == QLatin1String("True");
}

std::optional<GridInputHelp> GridHelpReader::Help(const QString& key, const QString& field) const
{
    GridInputHelp help;
    help.field = field;
    help.source = HelpTableName(key, field);
    // The source decides whether a column has help; without one the other entries are not read.
    if (help.source.trimmed().isEmpty())
        return std::nullopt;
    help.helpField = HelpFieldName(key, field);
    for (int i = 0, n = ShowFieldsCount(key, field); i < n; ++i)
        help.showFields << ShowFieldName(key, field, i);
    // Entries with an empty source field are kept here, whereas ReadEditInputHelp leaves blank
    // ones out, so users of this list must expect them.
    for (int i = 0, n = ReplaceFieldsCount(key, field); i < n; ++i) {
        const QString target = ReplaceFieldName(key, field, i);
        help.replaceFields.append({target, ReplaceByFieldName(key, field, target)});
    }
    return help;
}
