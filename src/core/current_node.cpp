// The open node's settings: the hidden tree views of its settings, loading
// and saving them to the current Template row, the SQL store over their nodes,
// and the detail-table accessors (forwarding to core/detail_table_tree).
#include "core/data_module.h"
#include "core/current_node.h"
#include "core/system_info.h"
#include "platform/components/persistent_types.h"
#include "platform/dialogs/dialog_service.h"
#include "core/detail_table_tree.h"
#include "core/property_tree.h"

// Making the wrapper only records its owner and name; the tree itself waits for get(). The owner
// is still under construction when its member initialisers pass "this" here, so it must not be
// used yet. The name is kept as a bare pointer, so it has to outlive the object, as the string
// literals in CurrentNode do.
NodeSettingsTree::NodeSettingsTree(CurrentNode* owner, const char* name) : owner_(owner), name_(name) {}
// Defined here rather than in the header because the header only forward-declares TComponent, and
// unique_ptr needs the complete type to delete it.
NodeSettingsTree::~NodeSettingsTree() = default;

// Makes the tree on the first call and returns the same one afterwards. The pointer-like operators
// all come through here, so even comparing a NodeSettingsTree with a TTreeView* can create the
// tree.
TTreeView* NodeSettingsTree::get() const
{
    // Tested before tree_, so that once the owner is cleared even a tree that still exists reads
    // as null, and no new one is made during teardown.
    if (!owner_)
        return nullptr;
    if (!tree_) {
        // The class name given here is what makes the static_cast in built() valid; change the two
        // together.
        tree_.reset(CreateComponent(QStringLiteral("TTreeView"), nullptr));
        tree_->SetName(QString::fromLatin1(name_));
        // The stage must watch the node collection from the start, before a node is added, so that
        // later deletions are reported to it. stage_ is declared after the trees in CurrentNode,
        // so get() may not run until the owner's members are all constructed.
        owner_->stage_.watch(built()->Items());
    }
    return built();
}

// Never creates anything: null means that get() has not yet made the tree. It does not look at
// owner_, unlike get().
TTreeView* NodeSettingsTree::built() const
{
    return static_cast<TTreeView*>(tree_.get());
}

CurrentNode::CurrentNode() = default;

// Members are destroyed in reverse order of declaration, which would end stage_ before the trees
// it watches. The trees are therefore released by hand in the body, while all members are still
// alive.
CurrentNode::~CurrentNode()
{
    // The trees go while the stage they report deletions to is still here,
    // and none reads as a tree any more from the first one's going.
    const std::initializer_list<NodeSettingsTree*> trees = {&TreeViewDetailTable, &TreeDBGridPro, &TreeInputHelp};
    // All owners are cleared before the first tree is deleted. With a single loop, code running
    // during that deletion could reach the other trees, or have get() build a fresh one, because
    // reset() empties the pointer before it deletes.
    for (NodeSettingsTree* t : trees)
        t->owner_ = nullptr;
    for (NodeSettingsTree* t : trees)
        t->tree_.reset();
}

namespace {

// Maps a tree to its Template column by address. It compares against built(), so the lookup does
// not create the other trees. For example, passing TreeInputHelp converts it through get(), which
// makes the tree, and the third test then yields "InputHlp".
QString columnOf(const CurrentNode& node, const TTreeView* tree)
{
    if (tree == node.TreeViewDetailTable.built())
        return QStringLiteral("DetailTable");
    if (tree == node.TreeDBGridPro.built())
        return QStringLiteral("TreeDBGridPro");
    if (tree == node.TreeInputHelp.built())
        return QStringLiteral("InputHlp");
    // Load and save both ask for the column first, so a foreign tree is refused before the stage,
    // the failure marks or the database are touched.
    throw EDatabaseError(QStringLiteral("not a node settings tree"));
}

// Returns the live Template data set, positioned on whichever record is current, not a copy of the
// row. The caller relies on that record being the open node's.
TDataSet& templateRow()
{
    if (!DataMdl || !DataMdl->TableTemplate->Active())
        throw EDatabaseError(QStringLiteral("no node is open"));
    return *DataMdl->TableTemplate;
}

}  // namespace

void CurrentNode::LoadNodeSettingsTree(TTreeView* tree)
{
    const QString column = columnOf(*this, tree);
    // A failure mark belongs to one load only. It is dropped here and set again below if this load
    // fails too, so a good reload makes the tree savable again.
    unreadable_.remove(tree);
    // Only reloading the detail-table tree drops the staged SQLList changes; reloading either of
    // the other two leaves them pending.
    if (tree == TreeViewDetailTable)
        stage_.discard();
    // Declared outside the try so that the handler can still read it after the exception.
    bool failed = false;
    try {
        // The fourth argument is true only for the detail-table tree, whose read failure is to
        // reach the caller. The flag reports a failure in either case.
        LoadPropertyTree(templateRow(), column, *tree, tree == TreeViewDetailTable, &failed);
    } catch (...) {
        // An exception alone does not mark the tree. If templateRow() throws because no node is
        // open, nothing was read and the flag is still false.
        if (failed)
            unreadable_.insert(tree);
        throw;
    }
    // Reached when the load returned normally but incompletely, as the grid and input-help trees
    // may. What was read stays usable, yet saving it would lose the rest, so the tree is marked.
    if (failed)
        unreadable_.insert(tree);
}

void CurrentNode::LoadNodeSettingsTrees()
{
    // The detail-table tree goes last because its read failure is thrown on; by then the other two
    // have been loaded.
    LoadNodeSettingsTree(TreeDBGridPro);
    LoadNodeSettingsTree(TreeInputHelp);
    LoadNodeSettingsTree(TreeViewDetailTable);
}

// Call this before the dialog changes any SQL text. The edit ends with a successful
// SaveNodeSettingsTree or with CancelNodeSettingsEdit, both of which discard the stage.
void CurrentNode::BeginNodeSettingsEdit()
{
    stage_.begin();
}

bool CurrentNode::SaveNodeSettingsTree(TTreeView* tree)
{
    const QString column = columnOf(*this, tree);
    // Refuses before any transaction starts, and tells the user that the edit was not saved so as
    // to keep the stored settings. The stage is not discarded on this path, so the staged changes
    // remain until a cancel or a reload of the detail-table tree.
    if (unreadable_.contains(tree)) {
        MessageBox(QStringLiteral("当前节点保存的设置无法读取，为避免覆盖原有设置，本次修改没有保存。"),
                   QStringLiteral("保存设置"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Fetched before the try: with no node open this throws while there is still nothing to roll
    // back.
    TDataSet& row = templateRow();
    TADOConnection& library = *DataMdl->ADOConnection;
    SqlStoreStage& stage = stage_;
    try {
        // The guard lives inside the try block, so on an exception it is destroyed, uncommitted,
        // before the handler calls stage.rollback().
        TransactionGuard guard(library);
        // The SQL texts and the tree that refers to them are written between the same guard and
        // commit, so a failure in either step skips the commit for both.
        stage.apply(library);
        StorePropertyTree(row, column, *tree);
        guard.commit();
    } catch (...) {
        // Nothing was written: the tree keeps its staged texts for another try.
        stage.rollback();
        throw;
    }
    // Discarded only after the commit succeeded; doing it earlier would lose the texts needed for
    // another try.
    stage.discard();
    return true;
}

// Undoes only the staged SQL texts. Changes already made to the nodes of a tree stay in it until
// LoadNodeSettingsTree reads the column again.
void CurrentNode::CancelNodeSettingsEdit()
{
    stage_.discard();
}

NodeSqlAccess CurrentNode::nodeSqlAccess() const
{
    // The cast lets const readers obtain an access object, but that object can still change the
    // stage. It holds a pointer to stage_, so it must not outlive this CurrentNode.
    return LibrarySqlAccess(const_cast<SqlStoreStage*>(&stage_));
}

// Connection and user name are read afresh at each call, so an object kept for long may hold
// outdated ones. Without a data module the library is null.
NodeSqlAccess CurrentNode::LibrarySqlAccess(SqlStoreStage* stage)
{
    NodeSqlAccess a;
    a.library = DataMdl ? DataMdl->ADOConnection : nullptr;
    a.userName = SystemInfo.UserName;
    a.stage = stage;
    return a;
}

DetailTableTree CurrentNode::detailTableSettings() const
{
    // Builds a new view for each call over the one shared tree, so successive accessor calls see
    // each other's changes. Dereferencing the wrapper makes the tree if it does not exist yet.
    return DetailTableTree(*TreeViewDetailTable, nodeSqlAccess());
}

void CurrentNode::SetNodeSQL(TTreeNode* Node, const QString& SQL)
{
    // Passes the node's own stage, so during a settings edit the text is held there and reaches
    // SQLList when SaveNodeSettingsTree applies it.
    nodeSqlAccess().SetNodeSQL(Node, SQL);
}

QString CurrentNode::GetNodeSQL(TTreeNode* Node)
{
    return nodeSqlAccess().GetNodeSQL(Node);
}

void CurrentNode::DelNodeSQL(TTreeNode* Node)
{
    nodeSqlAccess().DelNodeSQL(Node);
}

// ---------------------------------------------------------------------------
// Detail-table accessors
// ---------------------------------------------------------------------------
TTreeNode* CurrentNode::GetNodeOfTableORSQL(const QString& T)
{
    // Like the accessors below, this passes its arguments on unchecked to a temporary view.
    // Setters reached this way alter the tree in memory; within this class only
    // SaveNodeSettingsTree stores it in the Template row.
    return detailTableSettings().GetNodeOfTableORSQL(T);
}

void CurrentNode::AddDetailTables(const QString& T)
{
    detailTableSettings().AddDetailTables(T);
}

void CurrentNode::DeleteDetailTables(const QString& T)
{
    // Nodes deleted from this tree are reported to the stage, because get() set the stage to watch
    // them.
    detailTableSettings().DeleteDetailTables(T);
}

int CurrentNode::GetCurDetailTablesCount()
{
    return detailTableSettings().GetCurDetailTablesCount();
}

QString CurrentNode::GetCurDetailTablesName(int Index)
{
    // Index is not checked here; take it from a loop bounded by GetCurDetailTablesCount(), and
    // count again after adding or deleting tables.
    return detailTableSettings().GetCurDetailTablesName(Index);
}

void CurrentNode::SetCurDetailTablesName(int Index, const QString& Name)
{
    detailTableSettings().SetCurDetailTablesName(Index, Name);
}

QString CurrentNode::GetCurDetailTablesFieldName(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesFieldName(T, Index);
}

void CurrentNode::AddCurDetailTablesFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().AddCurDetailTablesFieldName(T, Field);
}

void CurrentNode::DelCurDetailTablesFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().DelCurDetailTablesFieldName(T, Field);
}

int CurrentNode::GetCurDetailTablesFieldsCount(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesFieldsCount(T);
}

QString CurrentNode::GetCurDetailTablesConnectionString(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesConnectionString(T);
}

void CurrentNode::SetCurDetailTablesConnectionString(const QString& T, const QString& Value)
{
    detailTableSettings().SetCurDetailTablesConnectionString(T, Value);
}

QString CurrentNode::GetCurDetailTablesIndexFieldNames(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesIndexFieldNames(T);
}

void CurrentNode::SetCurDetailTablesIndexFieldNames(const QString& T, const QString& Value)
{
    detailTableSettings().SetCurDetailTablesIndexFieldNames(T, Value);
}

QString CurrentNode::GetCurDetailTablesMasterFields(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesMasterFields(T);
}

void CurrentNode::SetCurDetailTablesMasterFields(const QString& T, const QString& Value)
{
    detailTableSettings().SetCurDetailTablesMasterFields(T, Value);
}

QString CurrentNode::GetCurDetailTablesMasterTable(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesMasterTable(T);
}

void CurrentNode::SetCurDetailTablesMasterTable(const QString& T, const QString& Value)
{
    detailTableSettings().SetCurDetailTablesMasterTable(T, Value);
}

QString CurrentNode::GetCurDetailTablesPageCaption(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesPageCaption(T);
}

void CurrentNode::SetCurDetailTablesPageCaption(const QString& T, const QString& Caption)
{
    detailTableSettings().SetCurDetailTablesPageCaption(T, Caption);
}

int CurrentNode::GetCurDetailTablesRCCount(const QString& T)
{
    // The RC and RV strings are counted separately, so an index valid for one list need not be
    // valid for the other.
    return detailTableSettings().GetCurDetailTablesRCCount(T);
}

int CurrentNode::GetCurDetailTablesRVCount(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesRVCount(T);
}

QString CurrentNode::GetCurDetailTablesRCString(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesRCString(T, Index);
}

QString CurrentNode::GetCurDetailTablesRVString(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesRVString(T, Index);
}

void CurrentNode::AddCurDetailTablesRCString(const QString& T, const QString& Text)
{
    detailTableSettings().AddCurDetailTablesRCString(T, Text);
}

void CurrentNode::AddCurDetailTablesRVString(const QString& T, const QString& Text)
{
    detailTableSettings().AddCurDetailTablesRVString(T, Text);
}

void CurrentNode::SetCurDetailTablesRCString(const QString& T, const QString& Text, int Index)
{
    // Text comes before Index here, whereas SetCurDetailTablesName takes the index first.
    detailTableSettings().SetCurDetailTablesRCString(T, Text, Index);
}

void CurrentNode::SetCurDetailTablesRVString(const QString& T, const QString& Text, int Index)
{
    detailTableSettings().SetCurDetailTablesRVString(T, Text, Index);
}

void CurrentNode::DelCurDetailTablesRCString(const QString& T, int Index)
{
    detailTableSettings().DelCurDetailTablesRCString(T, Index);
}

void CurrentNode::DelCurDetailTablesRVString(const QString& T, int Index)
{
    detailTableSettings().DelCurDetailTablesRVString(T, Index);
}

bool CurrentNode::GetCurDetailTablesReadOnly(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesReadOnly(T);
}

void CurrentNode::SetCurDetailTablesReadOnly(const QString& T, bool Value)
{
    detailTableSettings().SetCurDetailTablesReadOnly(T, Value);
}

bool CurrentNode::GetCurDetailTablesVisible(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesVisible(T);
}

void CurrentNode::SetCurDetailTablesVisible(const QString& T, bool Value)
{
    detailTableSettings().SetCurDetailTablesVisible(T, Value);
}

bool CurrentNode::GetCurDetailTablesAutoMDO(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesAutoMDO(T);
}

void CurrentNode::SetCurDetailTablesAutoMDO(const QString& T, bool Value)
{
    detailTableSettings().SetCurDetailTablesAutoMDO(T, Value);
}

int CurrentNode::GetCurDetailTablesSelectHelpFieldsCount(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesSelectHelpFieldsCount(T);
}

QString CurrentNode::GetCurDetailTablesSelectHelpFieldName(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesSelectHelpFieldName(T, Index);
}

void CurrentNode::AddCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().AddCurDetailTablesSelectHelpFieldName(T, Field);
}

void CurrentNode::DelCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().DelCurDetailTablesSelectHelpFieldName(T, Field);
}

int CurrentNode::GetCurDetailTablesSelectHelpFieldSelectItemsCount(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesSelectHelpFieldSelectItemsCount(T, Field);
}

QString CurrentNode::GetCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, int Index)
{
    // Index counts within the items of one field of one table, so its bound comes from the count
    // method called with the same T and Field.
    return detailTableSettings().GetCurDetailTablesSelectHelpFieldSelectItem(T, Field, Index);
}

void CurrentNode::AddCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, const QString& Item)
{
    detailTableSettings().AddCurDetailTablesSelectHelpFieldSelectItem(T, Field, Item);
}

int CurrentNode::GetCurDetailTablesInputHelpFieldsCount(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldsCount(T);
}

QString CurrentNode::GetCurDetailTablesInputHelpFieldName(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldName(T, Index);
}

void CurrentNode::AddCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().AddCurDetailTablesInputHelpFieldName(T, Field);
}

void CurrentNode::DelCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().DelCurDetailTablesInputHelpFieldName(T, Field);
}

QString CurrentNode::GetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldHelpTableName(T, Field);
}

void CurrentNode::SetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field, const QString& Source)
{
    detailTableSettings().SetCurDetailTablesInputHelpFieldHelpTableName(T, Field, Source);
}

QString CurrentNode::GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldHelpFieldName(T, Field);
}

void CurrentNode::SetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field, const QString& HelpField)
{
    detailTableSettings().SetCurDetailTablesInputHelpFieldHelpFieldName(T, Field, HelpField);
}

int CurrentNode::GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(T, Field);
}

QString CurrentNode::GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, int Index)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(T, Field, Index);
}

void CurrentNode::AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, const QString& Name)
{
    detailTableSettings().AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(T, Field, Name);
}

int CurrentNode::GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldReplaceFieldsCount(T, Field);
}

QString CurrentNode::GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, int Index)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldReplaceFieldName(T, Field, Index);
}

void CurrentNode::AddCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, const QString& Name)
{
    detailTableSettings().AddCurDetailTablesInputHelpFieldReplaceFieldName(T, Field, Name);
}

QString CurrentNode::GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldReplaceByFieldName(T, Field, ReplaceField);
}

void CurrentNode::AddCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField, const QString& ByField)
{
    // Four strings in a row: the compiler cannot notice a swap. The replaced field comes before
    // the field that supplies its value, and the matching getter looks the pair up by
    // ReplaceField.
    detailTableSettings().AddCurDetailTablesInputHelpFieldReplaceByFieldName(T, Field, ReplaceField, ByField);
}

bool CurrentNode::GetCurDetailTablesDBNavigatorHave(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesDBNavigatorHave(T);
}

void CurrentNode::SetCurDetailTablesDBNavigatorHave(const QString& T, bool Value)
{
    detailTableSettings().SetCurDetailTablesDBNavigatorHave(T, Value);
}

bool CurrentNode::GetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button)
{
    return detailTableSettings().GetCurDetailTablesDBNavigatorButtonsVisible(T, Button);
}

void CurrentNode::SetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button, bool Value)
{
    detailTableSettings().SetCurDetailTablesDBNavigatorButtonsVisible(T, Button, Value);
}

// Inside CurrentNode the member of the same name hides this function. With a data module present
// the call goes through get(), so merely asking for the tree creates it; callers need to handle
// null only for the time without a data module.
TTreeView* TreeViewDetailTable() { return DataMdl ? DataMdl->Node().TreeViewDetailTable.get() : nullptr; }
TTreeView* TreeDBGridPro() { return DataMdl ? DataMdl->Node().TreeDBGridPro.get() : nullptr; }
TTreeView* TreeInputHelp() { return DataMdl ? DataMdl->Node().TreeInputHelp.get() : nullptr; }
// Returned by value: changing the result does not change the node's rules, and a list obtained
// earlier does not follow a later change of node.
QStringList CalcRuleLines() { return DataMdl ? DataMdl->Node().CalcRuleLines : QStringList(); }
QStringList ValidRuleLines() { return DataMdl ? DataMdl->Node().ValidRuleLines : QStringList(); }
