/*
 * Keeps the settings of detail tables as a tree: a top-level entry per table, found by its name or
 * SELECT statement, with fixed keys below it whose children hold the values. The public methods
 * mostly pass a path of key texts to a few shared helpers, which walk down from the entry and read
 * or change the children there. AddDetailTables has to come first, since setters change existing
 * keys and, apart from MasterTable and AutoMDO, do not create them. Long names and statements live
 * in the SQL store behind a ":SQL" node.
 */
#include "core/detail_table_tree.h"

#include "platform/components/persistent_types.h"
#include "platform/errors.h"
#include "core/sql_store.h"

namespace {

const QString kSql = QStringLiteral(":SQL");
const QString kGridFields = QStringLiteral("GridFields");
const QString kRC = QStringLiteral("DetailTableC");
const QString kRV = QStringLiteral("DetailTableV");
const QString kGridInputHelp = QStringLiteral("GridInputHelp");
const QString kSelectHelp = QStringLiteral("SelectHelp");
const QString kInputHelp = QStringLiteral("InputHelp");
const QString kMasterTable = QStringLiteral("MasterTable");
constexpr int kMaxNodeText = kMaxNodeTextChars;

// Looks at the first seven characters as they stand: "select * from A" matches in any letter case,
// while a leading blank or a line break after the word does not.
bool beginsWithSelectUntrimmed(const QString& t)
{
    return t.left(7).toUpper() == QLatin1String("SELECT ");
}

// Used by the methods that change or delete by index. Those that read by index answer a bad one
// with an empty text instead.
[[noreturn]] void listIndexError(int index)
{
    throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
}

}  // namespace

const QStringList& DetailNavigatorButtons()
{
    // These texts are also the node names below DBNavigator / Buttons, so a changed name would no
    // longer find its node in trees stored earlier.
    static const QStringList buttons{
        QStringLiteral("nbFirst"),  QStringLiteral("nbPrior"),  QStringLiteral("nbNext"), QStringLiteral("nbLast"),
        QStringLiteral("nbInsert"), QStringLiteral("nbDelete"), QStringLiteral("nbEdit"), QStringLiteral("nbPost"),
        QStringLiteral("nbCancel"), QStringLiteral("nbRefresh")};
    return buttons;
}

TTreeNodes& DetailTableTree::items() const
{
    return *tree_.Items();
}

// Finds the entry of a table by its name or by its statement. Both sides are compared in
// normalised form, the first match wins, and null means that the table is unknown. Nearly all
// other methods reach their entry through here.
TTreeNode* DetailTableTree::GetNodeOfTableORSQL(const QString& T) const
{
    const QString wanted = sql_.normalised(T);
    TTreeNodes& it = items();
    for (int i = 0; i < it.TopCount(); ++i) {
        TTreeNode* node = it.TopItem(i);
        if (sql_.normalised(node->Text) == wanted)
            return node;
        // The store is asked only for entries marked ":SQL"; the others have been compared by
        // their text already.
        if (node->Text == kSql && sql_.normalised(sql_.GetNodeSQL(node)) == wanted)
            return node;
    }
    return nullptr;
}

// Appends the entry of T with all its keys and default values. It does not look for an entry that
// is already there, so a second call with the same T adds a second one.
void DetailTableTree::AddDetailTables(const QString& T)
{
    TTreeNodes& it = items();
    it.BeginUpdate();
    TTreeNode* table = nullptr;
    if (beginsWithSelectUntrimmed(T)) {
        // The node starts without a text because the statement goes to the SQL store.
        table = it.Add(nullptr, QString());
        sql_.SetNodeSQL(table, T);
    } else if (T.size() > kMaxNodeText) {
        // A long name that is no SELECT (a crosstab statement): the stream
        // would cut the node text, so it lives in the SQL store.
        table = it.Add(nullptr, QString());
        sql_.SetNodeSQL(table, T);
    } else {
        table = it.Add(nullptr, T);
    }
    // These keys start without a child, which stands for a value not set yet.
    for (const char* key : {"ConnectionString", "IndexFieldNames", "MasterFields", "MasterTable"})
        it.AddChild(table, QString::fromLatin1(key));
    it.AddChild(it.AddChild(table, QStringLiteral("PageCaption")), T);
    for (const QString& key : {kGridFields, kRC, kRV})
        it.AddChild(table, key);
    // The Booleans need their child from the start: setBool changes only a key that has exactly
    // one.
    it.AddChild(it.AddChild(table, QStringLiteral("ReadOnly")), BoolText(false));
    it.AddChild(it.AddChild(table, QStringLiteral("Visible")), BoolText(true));
    it.AddChild(it.AddChild(table, QStringLiteral("AutoMDO")), BoolText(false));
    TTreeNode* help = it.AddChild(table, kGridInputHelp);
    it.AddChild(help, kSelectHelp);
    it.AddChild(help, kInputHelp);
    TTreeNode* nav = it.AddChild(table, QStringLiteral("DBNavigator"));
    it.AddChild(it.AddChild(nav, QStringLiteral("Have")), BoolText(true));
    TTreeNode* buttons = it.AddChild(nav, QStringLiteral("Buttons"));
    for (const QString& b : DetailNavigatorButtons())
        it.AddChild(it.AddChild(buttons, b), BoolText(true));
    it.EndUpdate();
}

// The one way in which this class deletes nodes. The stage must forget the node first, as it would
// otherwise refer to one that is gone.
void DetailTableTree::deleteNode(TTreeNode* node)
{
    if (sql_.stage)
        sql_.stage->forgetNode(node);
    items().Delete(node);
}

void DetailTableTree::DeleteDetailTables(const QString& T)
{
    TTreeNodes& it = items();
    for (int i = 0; i < it.TopCount(); ++i) {
        TTreeNode* node = it.TopItem(i);
        const bool stored = node->Text == kSql;
        // The comparison is exact, unlike the normalised one of GetNodeOfTableORSQL: a name in
        // another letter case deletes nothing. Only the first match is removed.
        if (node->Text == T || (stored && sql_.GetNodeSQL(node) == T)) {
            // The stored text goes first, while the node that leads to it still exists.
            if (stored)
                sql_.DelNodeSQL(node);
            deleteNode(node);
            return;
        }
    }
}

int DetailTableTree::GetCurDetailTablesCount() const
{
    return items().TopCount();
}

// Gives the statement itself for an entry kept in the SQL store, so the result can be passed back
// as T to the other methods. An index out of range gives an empty text.
QString DetailTableTree::GetCurDetailTablesName(int Index) const
{
    if (Index < 0 || Index >= items().TopCount())
        return QString();
    TTreeNode* node = items().TopItem(Index);
    return node->Text == kSql ? sql_.GetNodeSQL(node) : node->Text;
}

void DetailTableTree::SetCurDetailTablesName(int Index, const QString& Name)
{
    if (Index < 0 || Index >= items().TopCount())
        return;
    TTreeNode* node = items().TopItem(Index);
    const QString trimmed = Name.trimmed();
    // The test ignores leading blanks here, other than in AddDetailTables.
    if (trimmed.toUpper().startsWith(QLatin1String("SELECT "))) {
        sql_.SetNodeSQL(node, Name);
    } else if (trimmed.size() > kMaxNodeText) {
        // As when such a table is added: the stream would cut the text.
        sql_.SetNodeSQL(node, trimmed);
    } else {
        node->Text = trimmed;
        // Writing a node's text directly has to be followed by this call; setBool and listSet do
        // the same.
        items().NodesChanged();
    }
}

// ---------------------------------------------------------------------------
// Family helpers
// ---------------------------------------------------------------------------
TTreeNode* DetailTableTree::nodeAt(const QString& T, const QStringList& path) const
{
    TTreeNode* node = GetNodeOfTableORSQL(T);
    for (const QString& step : path) {
        if (!node)
            return nullptr;
        node = FindChildNode(items(), node, step);
    }
    return node;
}

QString DetailTableTree::value(const QString& T, const QStringList& path) const
{
    // KeyValue receives null when the path does not exist.
    return KeyValue(nodeAt(T, path));
}

// Does nothing when the table or a key on the path is missing; no key is created.
void DetailTableTree::setValue(const QString& T, const QStringList& path, const QString& v)
{
    if (TTreeNode* key = nodeAt(T, path))
        SetKeyValue(items(), key, v);
}

bool DetailTableTree::boolValue(const QString& T, const QStringList& path) const
{
    TTreeNode* key = nodeAt(T, path);
    // Only a single child reading exactly "True" counts. A missing key, an empty key and the text
    // "true" all read as false.
    return key && key->Count() == 1 && key->Item(0)->Text == QLatin1String("True");
}

void DetailTableTree::setBool(const QString& T, const QStringList& path, bool v)
{
    TTreeNode* key = nodeAt(T, path);
    // A key without a child, or with several, is left as it is, so a Boolean that was never
    // created cannot be switched on here.
    if (!key || key->Count() != 1)
        return;
    key->Item(0)->Text = BoolText(v);
    items().NodesChanged();
}

// Zero for an unknown table or key, so a loop over the list simply does not run.
int DetailTableTree::listCount(const QString& T, const QStringList& path) const
{
    TTreeNode* key = nodeAt(T, path);
    return key ? key->Count() : 0;
}

QString DetailTableTree::listItem(const QString& T, const QStringList& path, int index) const
{
    TTreeNode* key = nodeAt(T, path);
    // A missing list and an index out of range give the same empty text, so the caller cannot tell
    // them from an empty member.
    if (!key || index < 0 || index >= key->Count())
        return QString();
    return key->Item(index)->Text;
}

// Members are not checked for duplicates; adding a text twice gives two nodes.
void DetailTableTree::listAdd(const QString& T, const QStringList& path, const QString& text)
{
    if (TTreeNode* key = nodeAt(T, path))
        items().AddChild(key, text);
}

// Deletes the one member that FindChildNode returns for the text, with whatever hangs below it,
// and ignores a text that is not in the list.
void DetailTableTree::listDelByName(const QString& T, const QStringList& path, const QString& text)
{
    if (TTreeNode* key = nodeAt(T, path))
        if (TTreeNode* member = FindChildNode(items(), key, text))
            deleteNode(member);
}

// A missing table or key is ignored, but a bad index in an existing list raises EListError.
void DetailTableTree::listSet(const QString& T, const QStringList& path, int index, const QString& text)
{
    TTreeNode* key = nodeAt(T, path);
    if (!key)
        return;
    if (index < 0 || index >= key->Count())
        listIndexError(index);
    key->Item(index)->Text = text;
    items().NodesChanged();
}

// The members behind the deleted one move up: after deleting index 0 the former index 1 is index
// 0. Several deletions by index therefore have to run from the highest to the lowest.
void DetailTableTree::listDel(const QString& T, const QStringList& path, int index)
{
    TTreeNode* key = nodeAt(T, path);
    if (!key)
        return;
    if (index < 0 || index >= key->Count())
        listIndexError(index);
    deleteNode(key->Item(index));
}

// ---------------------------------------------------------------------------
// Grid fields, values, rules, Booleans
// ---------------------------------------------------------------------------
QString DetailTableTree::GetCurDetailTablesFieldName(const QString& T, int Index) const
{
    return listItem(T, {kGridFields}, Index);
}
void DetailTableTree::AddCurDetailTablesFieldName(const QString& T, const QString& Field)
{
    listAdd(T, {kGridFields}, Field);
}
void DetailTableTree::DelCurDetailTablesFieldName(const QString& T, const QString& Field)
{
    listDelByName(T, {kGridFields}, Field);
}
int DetailTableTree::GetCurDetailTablesFieldsCount(const QString& T) const
{
    return listCount(T, {kGridFields});
}

QString DetailTableTree::GetCurDetailTablesConnectionString(const QString& T) const
{
    return value(T, {QStringLiteral("ConnectionString")});
}
void DetailTableTree::SetCurDetailTablesConnectionString(const QString& T, const QString& Value)
{
    setValue(T, {QStringLiteral("ConnectionString")}, Value);
}
QString DetailTableTree::GetCurDetailTablesIndexFieldNames(const QString& T) const
{
    return value(T, {QStringLiteral("IndexFieldNames")});
}
void DetailTableTree::SetCurDetailTablesIndexFieldNames(const QString& T, const QString& Value)
{
    setValue(T, {QStringLiteral("IndexFieldNames")}, Value);
}
QString DetailTableTree::GetCurDetailTablesMasterFields(const QString& T) const
{
    return value(T, {QStringLiteral("MasterFields")});
}
void DetailTableTree::SetCurDetailTablesMasterFields(const QString& T, const QString& Value)
{
    setValue(T, {QStringLiteral("MasterFields")}, Value);
}

// Reads the child itself instead of using value(), because the master can be a statement kept in
// the SQL store. Without exactly one child the master counts as not set.
QString DetailTableTree::GetCurDetailTablesMasterTable(const QString& T) const
{
    TTreeNode* key = nodeAt(T, {kMasterTable});
    if (!key || key->Count() != 1)
        return QString();
    TTreeNode* v = key->Item(0);
    return v->Text == kSql ? sql_.GetNodeSQL(v) : v->Text;
}

void DetailTableTree::SetCurDetailTablesMasterTable(const QString& T, const QString& Value)
{
    TTreeNode* table = GetNodeOfTableORSQL(T);
    if (!table)
        return;
    TTreeNode* key = FindChildNode(items(), table, kMasterTable);
    if (!key) {
        // A missing key is added only if the entry's text is exactly T, that is for a plain table
        // name. An entry found through its stored statement or in another spelling stays
        // unchanged.
        if (table->Text != T)
            return;
        key = items().AddChild(table, kMasterTable);
    }
    // An empty key first gets a child that can carry the value.
    if (key->Count() != 1)
        items().AddChild(key, QString());
    // Plain names take this way too, so the getter has to be ready for a ":SQL" child.
    sql_.SetNodeSQL(key->Item(0), Value);
}

QString DetailTableTree::GetCurDetailTablesPageCaption(const QString& T) const
{
    // The master table has no entry in this tree and serves as its own caption.
    if (T == kMasterTableName)
        return kMasterTableName;
    return value(T, {QStringLiteral("PageCaption")});
}
void DetailTableTree::SetCurDetailTablesPageCaption(const QString& T, const QString& Caption)
{
    setValue(T, {QStringLiteral("PageCaption")}, Caption);
}

int DetailTableTree::GetCurDetailTablesRCCount(const QString& T) const { return listCount(T, {kRC}); }
int DetailTableTree::GetCurDetailTablesRVCount(const QString& T) const { return listCount(T, {kRV}); }
QString DetailTableTree::GetCurDetailTablesRCString(const QString& T, int Index) const { return listItem(T, {kRC}, Index); }
QString DetailTableTree::GetCurDetailTablesRVString(const QString& T, int Index) const { return listItem(T, {kRV}, Index); }
void DetailTableTree::AddCurDetailTablesRCString(const QString& T, const QString& Text) { listAdd(T, {kRC}, Text); }
void DetailTableTree::AddCurDetailTablesRVString(const QString& T, const QString& Text) { listAdd(T, {kRV}, Text); }
void DetailTableTree::SetCurDetailTablesRCString(const QString& T, const QString& Text, int Index)
{
    listSet(T, {kRC}, Index, Text);
}
void DetailTableTree::SetCurDetailTablesRVString(const QString& T, const QString& Text, int Index)
{
    listSet(T, {kRV}, Index, Text);
}
void DetailTableTree::DelCurDetailTablesRCString(const QString& T, int Index) { listDel(T, {kRC}, Index); }
void DetailTableTree::DelCurDetailTablesRVString(const QString& T, int Index) { listDel(T, {kRV}, Index); }

bool DetailTableTree::GetCurDetailTablesReadOnly(const QString& T) const
{
    return boolValue(T, {QStringLiteral("ReadOnly")});
}
void DetailTableTree::SetCurDetailTablesReadOnly(const QString& T, bool Value)
{
    setBool(T, {QStringLiteral("ReadOnly")}, Value);
}
bool DetailTableTree::GetCurDetailTablesVisible(const QString& T) const
{
    return boolValue(T, {QStringLiteral("Visible")});
}
void DetailTableTree::SetCurDetailTablesVisible(const QString& T, bool Value)
{
    setBool(T, {QStringLiteral("Visible")}, Value);
}
bool DetailTableTree::GetCurDetailTablesAutoMDO(const QString& T) const
{
    return boolValue(T, {QStringLiteral("AutoMDO")});
}
void DetailTableTree::SetCurDetailTablesAutoMDO(const QString& T, bool Value)
{
    TTreeNode* table = GetNodeOfTableORSQL(T);
    if (!table)
        return;
    const QString key = QStringLiteral("AutoMDO");
    // An entry may lack this key. It is created together with its "False" child, since setBool
    // needs exactly one child to write to.
    if (!FindChildNode(items(), table, key))
        items().AddChild(items().AddChild(table, key), BoolText(false));
    setBool(T, {key}, Value);
}

// ---------------------------------------------------------------------------
// Pick lists and input help
// ---------------------------------------------------------------------------
int DetailTableTree::GetCurDetailTablesSelectHelpFieldsCount(const QString& T) const
{
    // The children of SelectHelp are the fields that have a pick list, and the children of a field
    // are its items: GridInputHelp / SelectHelp / Status / Open.
    return listCount(T, {kGridInputHelp, kSelectHelp});
}
QString DetailTableTree::GetCurDetailTablesSelectHelpFieldName(const QString& T, int Index) const
{
    return listItem(T, {kGridInputHelp, kSelectHelp}, Index);
}
void DetailTableTree::AddCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field)
{
    listAdd(T, {kGridInputHelp, kSelectHelp}, Field);
}
void DetailTableTree::DelCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field)
{
    listDelByName(T, {kGridInputHelp, kSelectHelp}, Field);
}
int DetailTableTree::GetCurDetailTablesSelectHelpFieldSelectItemsCount(const QString& T, const QString& Field) const
{
    return listCount(T, {kGridInputHelp, kSelectHelp, Field});
}
QString DetailTableTree::GetCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field,
                                                                     int Index) const
{
    return listItem(T, {kGridInputHelp, kSelectHelp, Field}, Index);
}
void DetailTableTree::AddCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field,
                                                                  const QString& Item)
{
    // The field has to be in the SelectHelp list already; otherwise the item is dropped without a
    // message.
    listAdd(T, {kGridInputHelp, kSelectHelp, Field}, Item);
}

int DetailTableTree::GetCurDetailTablesInputHelpFieldsCount(const QString& T) const
{
    return listCount(T, {kGridInputHelp, kInputHelp});
}
QString DetailTableTree::GetCurDetailTablesInputHelpFieldName(const QString& T, int Index) const
{
    return listItem(T, {kGridInputHelp, kInputHelp}, Index);
}
void DetailTableTree::AddCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field)
{
    TTreeNode* list = nodeAt(T, {kGridInputHelp, kInputHelp});
    if (!list)
        return;
    // The field gets its four keys at once because the setters and adders below work only on keys
    // that exist.
    TTreeNode* f = items().AddChild(list, Field);
    for (const char* key : {"HelpTableName", "HelpFieldName", "ShowHelpTableFields", "ReplaceFields"})
        items().AddChild(f, QString::fromLatin1(key));
}
void DetailTableTree::DelCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field)
{
    listDelByName(T, {kGridInputHelp, kInputHelp}, Field);
}

QString DetailTableTree::GetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field) const
{
    TTreeNode* key = nodeAt(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("HelpTableName")});
    if (!key || key->Count() != 1)
        return QString();
    // The source can be a table name or a statement, so a ":SQL" child is resolved through the
    // store.
    TTreeNode* v = key->Item(0);
    return v->Text == kSql ? sql_.GetNodeSQL(v) : v->Text;
}

void DetailTableTree::SetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field,
                                                                    const QString& Source)
{
    TTreeNode* key = nodeAt(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("HelpTableName")});
    if (!key)
        return;
    // A new child starts with Source as its text; the branches below then decide whether it stays
    // there or moves to the SQL store.
    TTreeNode* v = key->Count() == 1 ? key->Item(0) : items().AddChild(key, Source);
    // A statement is recognised and stored without the blanks around it, while a plain name is
    // kept as given.
    if (Source.trimmed().left(7).toUpper() == QLatin1String("SELECT ")) {
        sql_.SetNodeSQL(v, Source.trimmed());
    } else if (Source.size() > kMaxNodeText) {
        sql_.SetNodeSQL(v, Source);  // a long crosstab source would be cut in the node
    } else {
        v->Text = Source;
        items().NodesChanged();
    }
}

QString DetailTableTree::GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field) const
{
    return value(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("HelpFieldName")});
}
void DetailTableTree::SetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field,
                                                                    const QString& HelpField)
{
    setValue(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("HelpFieldName")}, HelpField);
}
int DetailTableTree::GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& T,
                                                                             const QString& Field) const
{
    // The remaining lists of an input-help field hang below its own node, so they are empty until
    // AddCurDetailTablesInputHelpFieldName has created that field.
    return listCount(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("ShowHelpTableFields")});
}
QString DetailTableTree::GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field,
                                                                             int Index) const
{
    return listItem(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("ShowHelpTableFields")}, Index);
}
void DetailTableTree::AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field,
                                                                          const QString& Name)
{
    listAdd(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("ShowHelpTableFields")}, Name);
}
int DetailTableTree::GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& T, const QString& Field) const
{
    return listCount(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("ReplaceFields")});
}
QString DetailTableTree::GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field,
                                                                       int Index) const
{
    return listItem(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("ReplaceFields")}, Index);
}
void DetailTableTree::AddCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field,
                                                                    const QString& Name)
{
    listAdd(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("ReplaceFields")}, Name);
}
QString DetailTableTree::GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field,
                                                                         const QString& ReplaceField) const
{
    // A member of ReplaceFields is a key of its own, and its first child names the field that
    // replaces it: ReplaceFields / Price / UnitPrice gives UnitPrice for Price. Without a child
    // the result is empty.
    TTreeNode* node = nodeAt(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("ReplaceFields"), ReplaceField});
    return node && node->Count() > 0 ? node->Item(0)->Text : QString();
}
void DetailTableTree::AddCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field,
                                                                      const QString& ReplaceField,
                                                                      const QString& ByField)
{
    // ReplaceField has to be added to the list first, as setValue ignores a path that does not
    // exist.
    setValue(T, {kGridInputHelp, kInputHelp, Field, QStringLiteral("ReplaceFields"), ReplaceField}, ByField);
}

// ---------------------------------------------------------------------------
// Navigator
// ---------------------------------------------------------------------------
bool DetailTableTree::GetCurDetailTablesDBNavigatorHave(const QString& T) const
{
    // Independent of the buttons: switching the navigator off leaves their own settings in the
    // tree.
    return boolValue(T, {QStringLiteral("DBNavigator"), QStringLiteral("Have")});
}
void DetailTableTree::SetCurDetailTablesDBNavigatorHave(const QString& T, bool Value)
{
    setBool(T, {QStringLiteral("DBNavigator"), QStringLiteral("Have")}, Value);
}
bool DetailTableTree::GetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button) const
{
    // Button is a node name from DetailNavigatorButtons, such as "nbPost"; a name without a node
    // reads as not visible.
    return boolValue(T, {QStringLiteral("DBNavigator"), QStringLiteral("Buttons"), Button});
}
void DetailTableTree::SetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button, bool Value)
{
    // A name without a node is ignored, so no further buttons can be added this way.
    setBool(T, {QStringLiteral("DBNavigator"), QStringLiteral("Buttons"), Button}, Value);
}
