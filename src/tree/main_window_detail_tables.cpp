// The node settings trees of the main window: their hidden tree views, loading
// and saving them to the current Template row, the SQL store over their nodes,
// and the detail-table accessors (forwarding to tree/detail_table_tree).
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "platform/components/persistent_types.h"
#include "platform/dialogs/dialog_service.h"
#include "tree/detail_table_tree.h"
#include "tree/property_tree.h"
#include "tree/tree_state.h"

namespace {

// The holder owns the component and the returned pointer is only an alias, valid until the holder
// is reset. Calling this again with the same holder destroys the earlier tree. The static_cast has
// no runtime check and relies on the class name passed to CreateComponent yielding a TTreeView.
TTreeView* makeTree(std::unique_ptr<TComponent>& holder, const char* name)
{
    holder.reset(CreateComponent(QStringLiteral("TTreeView"), nullptr));
    holder->SetName(QString::fromLatin1(name));
    return static_cast<TTreeView*>(holder.get());
}

}  // namespace

// Needs treeState to exist already, since the holders and the stage live there. The form members
// receive plain pointers and must not be deleted through them.
void TMainForm::createNodeSettingsTrees()
{
    TreeViewDetailTable = makeTree(treeState->detail, "TreeViewDetailTable");
    TreeDBGridPro = makeTree(treeState->grid, "TreeDBGridPro");
    TreeInputHelp = makeTree(treeState->inputHelp, "TreeInputHelp");
    // The braced list copies the pointer values when the loop starts, so all three members must be
    // assigned before it. One stage watches the items of all three trees, which is why staged SQL
    // is shared between them.
    for (TTreeView* tree : {TreeViewDetailTable, TreeDBGridPro, TreeInputHelp})
        treeState->stage.watch(tree->Items());
}

// The form pointers are nulled before the holders destroy the trees, so no member refers to a dead
// tree while destruction runs. Afterwards detailTableSettings must not be called until the trees
// are created again, because it dereferences TreeViewDetailTable.
void TMainForm::freeNodeSettingsTrees()
{
    TreeViewDetailTable = TreeDBGridPro = TreeInputHelp = nullptr;
    treeState->detail.reset();
    treeState->grid.reset();
    treeState->inputHelp.reset();
    // The set is keyed by tree address. A mark left behind could match a new tree allocated at the
    // same address and block its saving.
    treeState->unreadable.clear();
}

namespace {

// Matches by pointer identity, not by component name, and the column names differ from the tree
// names: TreeInputHelp maps to InputHlp, for example. A tree that matches none of the three
// throws, so settings can't land in the wrong column.
QString columnOf(const TMainForm& form, const TTreeView* tree)
{
    if (tree == form.TreeViewDetailTable)
        return QStringLiteral("DetailTable");
    if (tree == form.TreeDBGridPro)
        return QStringLiteral("TreeDBGridPro");
    if (tree == form.TreeInputHelp)
        return QStringLiteral("InputHlp");
    throw EDatabaseError(QStringLiteral("not a node settings tree"));
}

// Returns the data set itself, not a copy of a row, so reads and writes through it act on
// whichever record is current at that time. DataMdl is tested first because the second condition
// dereferences it.
TDataSet& templateRow()
{
    if (!DataMdl || !DataMdl->TableTemplate->Active())
        throw EDatabaseError(QStringLiteral("no node is open"));
    return *DataMdl->TableTemplate;
}

}  // namespace

// Resolving the column comes first, so a foreign tree throws before any mark or staged text is
// touched. The old unreadable mark is then dropped, and this load alone decides whether the tree
// may be saved later.
void TMainForm::LoadNodeSettingsTree(TTreeView* tree)
{
    const QString column = columnOf(*this, tree);
    treeState->unreadable.remove(tree);
    // The stage is shared, so only the detail tree's load resets it. Reloading the grid or input
    // help tree on its own leaves staged SQL texts in place.
    if (tree == TreeViewDetailTable)
        treeState->stage.discard();
    // Passed as an out parameter rather than a return value, so the result is still known when
    // LoadPropertyTree throws.
    bool failed = false;
    try {
        LoadPropertyTree(templateRow(), column, *tree, tree == TreeViewDetailTable, &failed);
    } catch (...) {
        // The mark is set before rethrowing, so a caller that handles the exception still can't
        // overwrite the stored settings. If templateRow throws because no node is open, failed is
        // still false and the tree stays unmarked.
        if (failed)
            treeState->unreadable.insert(tree);
        throw;
    }
    // A load can also return normally and report failure, and that case needs the same mark.
    if (failed)
        treeState->unreadable.insert(tree);
}

// The detail tree is loaded last, so the stage is discarded after the other two loads. An
// exception from one load ends the sequence, and the trees after it keep their previous content
// and marks.
void TMainForm::LoadNodeSettingsTrees()
{
    LoadNodeSettingsTree(TreeDBGridPro);
    LoadNodeSettingsTree(TreeInputHelp);
    LoadNodeSettingsTree(TreeViewDetailTable);
}

// Opens the stage for an edit. A successful SaveNodeSettingsTree or a CancelNodeSettingsEdit ends
// it by discarding what was staged.
void TMainForm::BeginNodeSettingsEdit()
{
    treeState->stage.begin();
}

// Has three outcomes: true once the data is committed, false when the save is refused for an
// unreadable tree, and an exception when the column, the row or the database fails. Callers must
// check the result, since a refusal does not throw.
bool TMainForm::SaveNodeSettingsTree(TTreeView* tree)
{
    const QString column = columnOf(*this, tree);
    // The tree in memory does not reflect what the column holds after a failed load, so storing it
    // would replace settings nobody could read. The refusal leaves the staged texts alone, and the
    // mark stays until a later load of this tree succeeds or the trees are freed.
    if (treeState->unreadable.contains(tree)) {
        MessageBox(QStringLiteral("当前节点保存的设置无法读取，为避免覆盖原有设置，本次修改没有保存。"),
                   QStringLiteral("保存设置"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // templateRow throws when DataMdl is null, which makes the dereference on the next line valid.
    // Keep this order.
    TDataSet& row = templateRow();
    TADOConnection& library = *DataMdl->ADOConnection;
    SqlStoreStage& stage = treeState->stage;
    // The guard lives inside the try block, so on an exception it is destroyed before the handler
    // runs. The database transaction has therefore ended by the time the stage is rolled back.
    try {
        TransactionGuard guard(library);
        // Staged SQL texts and the tree column go into one transaction, so neither is stored
        // without the other. The tree is written after apply and so is saved in the state apply
        // leaves it in. apply takes no tree argument: saving one tree also writes texts staged for
        // nodes of the others.
        stage.apply(library);
        StorePropertyTree(row, column, *tree);
        guard.commit();
    } catch (...) {
        // Nothing was written: the tree keeps its staged texts for another try.
        stage.rollback();
        throw;
    }
    // Reached only after a commit. Discarding earlier would lose the staged texts that a retry
    // needs when the save fails.
    stage.discard();
    return true;
}

// Drops the staged texts only. No tree is reloaded here and unreadable marks stay, so a caller
// that wants the stored settings back has to load the trees again.
void TMainForm::CancelNodeSettingsEdit()
{
    treeState->stage.discard();
}

// Assembled anew on each call, so it picks up the current connection and user name. The connection
// and stage are borrowed pointers, so the result should be used at once and not kept beyond the
// data module or treeState.
NodeSqlAccess TMainForm::nodeSqlAccess() const
{
    NodeSqlAccess a;
    // Without a data module or tree state these pointers are null instead of the call failing
    // here, so building the access object works even before both exist.
    a.library = DataMdl ? DataMdl->ADOConnection : nullptr;
    a.userName = SystemInfo.UserName;
    a.stage = treeState ? &treeState->stage : nullptr;
    return a;
}

// The const applies to the form only: the returned view works on the live tree and can edit it.
// TreeViewDetailTable must not be null.
DetailTableTree TMainForm::detailTableSettings() const
{
    return DetailTableTree(*TreeViewDetailTable, nodeSqlAccess());
}

// The node alone identifies the target, so this works for nodes of any of the three trees. The
// access object carries the stage, which is how an edit can be held back until
// SaveNodeSettingsTree applies it.
void TMainForm::SetNodeSQL(TTreeNode* Node, const QString& SQL)
{
    nodeSqlAccess().SetNodeSQL(Node, SQL);
}

QString TMainForm::GetNodeSQL(TTreeNode* Node)
{
    return nodeSqlAccess().GetNodeSQL(Node);
}

void TMainForm::DelNodeSQL(TTreeNode* Node)
{
    nodeSqlAccess().DelNodeSQL(Node);
}

// ---------------------------------------------------------------------------
// Detail-table accessors
// ---------------------------------------------------------------------------
TTreeNode* TMainForm::GetNodeOfTableORSQL(const QString& T)
{
    // As in the other detail accessors, a temporary view does the work and is gone when the call
    // returns, so state lasts only in the tree and the stage. The returned node must not be used
    // after the trees are freed.
    return detailTableSettings().GetNodeOfTableORSQL(T);
}

// Changes the tree in memory, not the Template row. They reach the DetailTable column only through
// SaveNodeSettingsTree with TreeViewDetailTable.
void TMainForm::AddDetailTables(const QString& T)
{
    detailTableSettings().AddDetailTables(T);
}

void TMainForm::DeleteDetailTables(const QString& T)
{
    detailTableSettings().DeleteDetailTables(T);
}

// Gives the bound for the index taken by GetCurDetailTablesName and SetCurDetailTablesName.
// Neither checks the index here; it is passed on as given.
int TMainForm::GetCurDetailTablesCount()
{
    return detailTableSettings().GetCurDetailTablesCount();
}

QString TMainForm::GetCurDetailTablesName(int Index)
{
    return detailTableSettings().GetCurDetailTablesName(Index);
}

// Addresses the table by position, unlike most accessors, which find it through T.
void TMainForm::SetCurDetailTablesName(int Index, const QString& Name)
{
    detailTableSettings().SetCurDetailTablesName(Index, Name);
}

QString TMainForm::GetCurDetailTablesFieldName(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesFieldName(T, Index);
}

void TMainForm::AddCurDetailTablesFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().AddCurDetailTablesFieldName(T, Field);
}

// Fields are removed by name but read by index, so fetch the count again after a removal instead
// of reusing old positions.
void TMainForm::DelCurDetailTablesFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().DelCurDetailTablesFieldName(T, Field);
}

int TMainForm::GetCurDetailTablesFieldsCount(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesFieldsCount(T);
}

QString TMainForm::GetCurDetailTablesConnectionString(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesConnectionString(T);
}

void TMainForm::SetCurDetailTablesConnectionString(const QString& T, const QString& Value)
{
    detailTableSettings().SetCurDetailTablesConnectionString(T, Value);
}

QString TMainForm::GetCurDetailTablesIndexFieldNames(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesIndexFieldNames(T);
}

void TMainForm::SetCurDetailTablesIndexFieldNames(const QString& T, const QString& Value)
{
    detailTableSettings().SetCurDetailTablesIndexFieldNames(T, Value);
}

QString TMainForm::GetCurDetailTablesMasterFields(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesMasterFields(T);
}

void TMainForm::SetCurDetailTablesMasterFields(const QString& T, const QString& Value)
{
    detailTableSettings().SetCurDetailTablesMasterFields(T, Value);
}

QString TMainForm::GetCurDetailTablesMasterTable(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesMasterTable(T);
}

void TMainForm::SetCurDetailTablesMasterTable(const QString& T, const QString& Value)
{
    detailTableSettings().SetCurDetailTablesMasterTable(T, Value);
}

QString TMainForm::GetCurDetailTablesPageCaption(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesPageCaption(T);
}

void TMainForm::SetCurDetailTablesPageCaption(const QString& T, const QString& Caption)
{
    detailTableSettings().SetCurDetailTablesPageCaption(T, Caption);
}

// RC and RV strings are counted, added, set and deleted by separate calls. Nothing here keeps the
// two lists equally long, so a caller that pairs them by index must change both.
int TMainForm::GetCurDetailTablesRCCount(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesRCCount(T);
}

int TMainForm::GetCurDetailTablesRVCount(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesRVCount(T);
}

QString TMainForm::GetCurDetailTablesRCString(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesRCString(T, Index);
}

QString TMainForm::GetCurDetailTablesRVString(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesRVString(T, Index);
}

void TMainForm::AddCurDetailTablesRCString(const QString& T, const QString& Text)
{
    detailTableSettings().AddCurDetailTablesRCString(T, Text);
}

void TMainForm::AddCurDetailTablesRVString(const QString& T, const QString& Text)
{
    detailTableSettings().AddCurDetailTablesRVString(T, Text);
}

// The text comes before the index, while the getter takes the index right after the table.
void TMainForm::SetCurDetailTablesRCString(const QString& T, const QString& Text, int Index)
{
    detailTableSettings().SetCurDetailTablesRCString(T, Text, Index);
}

void TMainForm::SetCurDetailTablesRVString(const QString& T, const QString& Text, int Index)
{
    detailTableSettings().SetCurDetailTablesRVString(T, Text, Index);
}

// Removes by position, so when deleting several entries, work from the highest index down to keep
// the remaining positions valid.
void TMainForm::DelCurDetailTablesRCString(const QString& T, int Index)
{
    detailTableSettings().DelCurDetailTablesRCString(T, Index);
}

void TMainForm::DelCurDetailTablesRVString(const QString& T, int Index)
{
    detailTableSettings().DelCurDetailTablesRVString(T, Index);
}

bool TMainForm::GetCurDetailTablesReadOnly(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesReadOnly(T);
}

void TMainForm::SetCurDetailTablesReadOnly(const QString& T, bool Value)
{
    detailTableSettings().SetCurDetailTablesReadOnly(T, Value);
}

bool TMainForm::GetCurDetailTablesVisible(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesVisible(T);
}

void TMainForm::SetCurDetailTablesVisible(const QString& T, bool Value)
{
    detailTableSettings().SetCurDetailTablesVisible(T, Value);
}

bool TMainForm::GetCurDetailTablesAutoMDO(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesAutoMDO(T);
}

void TMainForm::SetCurDetailTablesAutoMDO(const QString& T, bool Value)
{
    detailTableSettings().SetCurDetailTablesAutoMDO(T, Value);
}

int TMainForm::GetCurDetailTablesSelectHelpFieldsCount(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesSelectHelpFieldsCount(T);
}

QString TMainForm::GetCurDetailTablesSelectHelpFieldName(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesSelectHelpFieldName(T, Index);
}

void TMainForm::AddCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().AddCurDetailTablesSelectHelpFieldName(T, Field);
}

void TMainForm::DelCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().DelCurDetailTablesSelectHelpFieldName(T, Field);
}

// Items belong to one field of one table, so both names are needed to reach them. The count bounds
// the index of GetCurDetailTablesSelectHelpFieldSelectItem.
int TMainForm::GetCurDetailTablesSelectHelpFieldSelectItemsCount(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesSelectHelpFieldSelectItemsCount(T, Field);
}

QString TMainForm::GetCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, int Index)
{
    return detailTableSettings().GetCurDetailTablesSelectHelpFieldSelectItem(T, Field, Index);
}

void TMainForm::AddCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, const QString& Item)
{
    detailTableSettings().AddCurDetailTablesSelectHelpFieldSelectItem(T, Field, Item);
}

int TMainForm::GetCurDetailTablesInputHelpFieldsCount(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldsCount(T);
}

QString TMainForm::GetCurDetailTablesInputHelpFieldName(const QString& T, int Index)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldName(T, Index);
}

void TMainForm::AddCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().AddCurDetailTablesInputHelpFieldName(T, Field);
}

void TMainForm::DelCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field)
{
    detailTableSettings().DelCurDetailTablesInputHelpFieldName(T, Field);
}

// The input help settings from here on are nested one level deeper: T selects the table and Field
// the entry within it.
QString TMainForm::GetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldHelpTableName(T, Field);
}

void TMainForm::SetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field, const QString& Source)
{
    detailTableSettings().SetCurDetailTablesInputHelpFieldHelpTableName(T, Field, Source);
}

QString TMainForm::GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldHelpFieldName(T, Field);
}

// Field selects the entry and HelpField is the value stored. Both are QString, so swapped
// arguments still compile.
void TMainForm::SetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field, const QString& HelpField)
{
    detailTableSettings().SetCurDetailTablesInputHelpFieldHelpFieldName(T, Field, HelpField);
}

int TMainForm::GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(T, Field);
}

QString TMainForm::GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, int Index)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(T, Field, Index);
}

void TMainForm::AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, const QString& Name)
{
    detailTableSettings().AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(T, Field, Name);
}

int TMainForm::GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& T, const QString& Field)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldReplaceFieldsCount(T, Field);
}

QString TMainForm::GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, int Index)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldReplaceFieldName(T, Field, Index);
}

void TMainForm::AddCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, const QString& Name)
{
    detailTableSettings().AddCurDetailTablesInputHelpFieldReplaceFieldName(T, Field, Name);
}

// Looks up by the replaced field's name, not by index. To walk the pairs, take the count, read a
// name with GetCurDetailTablesInputHelpFieldReplaceFieldName, for instance at index 0, and pass
// that name here as ReplaceField.
QString TMainForm::GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField)
{
    return detailTableSettings().GetCurDetailTablesInputHelpFieldReplaceByFieldName(T, Field, ReplaceField);
}

// Takes four strings in the order table, entry, replaced field, source field. The compiler can't
// catch a mix-up among them.
void TMainForm::AddCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField, const QString& ByField)
{
    detailTableSettings().AddCurDetailTablesInputHelpFieldReplaceByFieldName(T, Field, ReplaceField, ByField);
}

bool TMainForm::GetCurDetailTablesDBNavigatorHave(const QString& T)
{
    return detailTableSettings().GetCurDetailTablesDBNavigatorHave(T);
}

// Sets the navigator flag alone. Button visibility is a separate setting, and this call does not
// go through its setter.
void TMainForm::SetCurDetailTablesDBNavigatorHave(const QString& T, bool Value)
{
    detailTableSettings().SetCurDetailTablesDBNavigatorHave(T, Value);
}

bool TMainForm::GetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button)
{
    return detailTableSettings().GetCurDetailTablesDBNavigatorButtonsVisible(T, Button);
}

// The button is identified by a text name, so use the same spelling here as in the getter.
void TMainForm::SetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button, bool Value)
{
    detailTableSettings().SetCurDetailTablesDBNavigatorButtonsVisible(T, Button, Value);
}
