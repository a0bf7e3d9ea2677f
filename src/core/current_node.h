#pragma once
// The open node's settings: its calculation and validation rule lines and the
// node settings trees (detail tables, grid styles, input help) read from its
// Template row, with the SQL texts their nodes keep in SQLList. The data
// module owns the one object (TDataMdl::Node()); the record events read it,
// so a record save runs the node's rules with or without a main window. The
// node page fills it when a node opens; the settings dialogs edit it. The main
// window's methods of the same names forward to it.
#include "core/detail_table_tree.h"
#include "core/grid_style_tree.h"
#include "core/sql_store.h"

#include <QSet>
#include <QString>
#include <QStringList>
#include <memory>

class CurrentNode;
class TComponent;
class TTreeNode;
class TTreeView;

// One of the node's settings trees, made when it is first used: no node's
// settings are read before a node opens, and describing the tree view's class
// is most of the cost of making one. It reads like a pointer to the tree.
class NodeSettingsTree {
public:
    NodeSettingsTree(CurrentNode* owner, const char* name);
    ~NodeSettingsTree();
    NodeSettingsTree(const NodeSettingsTree&) = delete;
    NodeSettingsTree& operator=(const NodeSettingsTree&) = delete;

    // Making the tree does not change what it reads as (an empty tree), so
    // reading it from a const node makes it too.
    TTreeView* get() const;
    // The tree only if it has been made.
    TTreeView* built() const;
    TTreeView* operator->() const { return get(); }
    TTreeView& operator*() const { return *get(); }
    operator TTreeView*() const { return get(); }

private:
    friend class CurrentNode;
    CurrentNode* owner_;  // null once the owner is going away
    const char* name_;
    mutable std::unique_ptr<TComponent> tree_;
};

class CurrentNode {
public:
    CurrentNode();
    ~CurrentNode();
    CurrentNode(const CurrentNode&) = delete;
    CurrentNode& operator=(const CurrentNode&) = delete;

    // Hidden tree views of the component model holding the open node's
    // settings; stored in the Template columns DetailTable, TreeDBGridPro and
    // InputHlp of the current node (DataMdl->TableTemplate).
    NodeSettingsTree TreeViewDetailTable{this, "TreeViewDetailTable"};
    NodeSettingsTree TreeDBGridPro{this, "TreeDBGridPro"};
    NodeSettingsTree TreeInputHelp{this, "TreeInputHelp"};
    // The open node's calculation and validation rule lines.
    QStringList CalcRuleLines;
    QStringList ValidRuleLines;

    // Loads a tree from its column of the current Template row (clears it
    // first; a NULL column leaves it empty). The detail-table tree lets a read
    // failure reach the caller; the other two keep what could be read. A tree
    // that could not be read is never saved over its column.
    void LoadNodeSettingsTree(TTreeView* tree);
    void LoadNodeSettingsTrees();
    // A settings dialog starts editing: SQLList changes are staged from now on.
    void BeginNodeSettingsEdit();
    // The dialog's OK: writes the staged SQLList changes and the whole tree
    // into its column in one transaction. Returns false (after a warning, with
    // nothing written) when the tree could not be read when it was loaded.
    bool SaveNodeSettingsTree(TTreeView* tree);
    // The dialog's Cancel: the staged SQLList changes are dropped.
    void CancelNodeSettingsEdit();
    // The SQL store over tree nodes.
    void SetNodeSQL(TTreeNode* Node, const QString& SQL);
    QString GetNodeSQL(TTreeNode* Node);
    void DelNodeSQL(TTreeNode* Node);
    // Views over the trees (valid while the object lives).
    NodeSqlAccess nodeSqlAccess() const;
    // The SQL store of the library as the logged-in user, staged in `stage`
    // (a designer's own stage; nullptr writes at once).
    static NodeSqlAccess LibrarySqlAccess(SqlStoreStage* stage);
    DetailTableTree detailTableSettings() const;

    // Detail tables.
    TTreeNode* GetNodeOfTableORSQL(const QString& T);
    void AddDetailTables(const QString& T);
    void DeleteDetailTables(const QString& T);
    int GetCurDetailTablesCount();
    QString GetCurDetailTablesName(int Index);
    void SetCurDetailTablesName(int Index, const QString& Name);
    QString GetCurDetailTablesFieldName(const QString& T, int Index);
    void AddCurDetailTablesFieldName(const QString& T, const QString& Field);
    void DelCurDetailTablesFieldName(const QString& T, const QString& Field);
    int GetCurDetailTablesFieldsCount(const QString& T);
    QString GetCurDetailTablesConnectionString(const QString& T);
    void SetCurDetailTablesConnectionString(const QString& T, const QString& Value);
    QString GetCurDetailTablesIndexFieldNames(const QString& T);
    void SetCurDetailTablesIndexFieldNames(const QString& T, const QString& Value);
    QString GetCurDetailTablesMasterFields(const QString& T);
    void SetCurDetailTablesMasterFields(const QString& T, const QString& Value);
    QString GetCurDetailTablesMasterTable(const QString& T);
    void SetCurDetailTablesMasterTable(const QString& T, const QString& Value);
    QString GetCurDetailTablesPageCaption(const QString& T);
    void SetCurDetailTablesPageCaption(const QString& T, const QString& Caption);
    int GetCurDetailTablesRCCount(const QString& T);
    int GetCurDetailTablesRVCount(const QString& T);
    QString GetCurDetailTablesRCString(const QString& T, int Index);
    QString GetCurDetailTablesRVString(const QString& T, int Index);
    void AddCurDetailTablesRCString(const QString& T, const QString& Text);
    void AddCurDetailTablesRVString(const QString& T, const QString& Text);
    void SetCurDetailTablesRCString(const QString& T, const QString& Text, int Index);
    void SetCurDetailTablesRVString(const QString& T, const QString& Text, int Index);
    void DelCurDetailTablesRCString(const QString& T, int Index);
    void DelCurDetailTablesRVString(const QString& T, int Index);
    bool GetCurDetailTablesReadOnly(const QString& T);
    void SetCurDetailTablesReadOnly(const QString& T, bool Value);
    bool GetCurDetailTablesVisible(const QString& T);
    void SetCurDetailTablesVisible(const QString& T, bool Value);
    bool GetCurDetailTablesAutoMDO(const QString& T);
    void SetCurDetailTablesAutoMDO(const QString& T, bool Value);
    int GetCurDetailTablesSelectHelpFieldsCount(const QString& T);
    QString GetCurDetailTablesSelectHelpFieldName(const QString& T, int Index);
    void AddCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field);
    void DelCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field);
    int GetCurDetailTablesSelectHelpFieldSelectItemsCount(const QString& T, const QString& Field);
    QString GetCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, int Index);
    void AddCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, const QString& Item);
    int GetCurDetailTablesInputHelpFieldsCount(const QString& T);
    QString GetCurDetailTablesInputHelpFieldName(const QString& T, int Index);
    void AddCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field);
    void DelCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field);
    void SetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field, const QString& Source);
    QString GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field);
    void SetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field, const QString& HelpField);
    int GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& T, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, int Index);
    void AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, const QString& Name);
    int GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& T, const QString& Field);
    QString GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, int Index);
    void AddCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, const QString& Name);
    QString GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField);
    void AddCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField, const QString& ByField);
    bool GetCurDetailTablesDBNavigatorHave(const QString& T);
    void SetCurDetailTablesDBNavigatorHave(const QString& T, bool Value);
    bool GetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button);
    void SetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button, bool Value);

    // Data-set procedures of detail tables.
    void SetCurDetailTablesBeforePostProc(const QString& T, const QString& SQL, const QString& Fields,
                                          const QStringList& RefreshList);
    void SetCurDetailTablesAfterPostProc(const QString& T, const QString& SQL, const QString& Fields,
                                         const QStringList& RefreshList);
    void SetCurDetailTablesBeforeDeleteProc(const QString& T, const QString& SQL, const QStringList& RefreshList);
    void SetCurDetailTablesBeforeOpenProc(const QString& T, const QString& SQL);
    void SetCurDetailTablesAfterCloseProc(const QString& T, const QString& SQL);
    QString GetCurDetailTablesBeforePostProc(const QString& T);
    QString GetCurDetailTablesAfterPostProc(const QString& T);
    QString GetCurDetailTablesBeforeDeleteProc(const QString& T);
    QString GetCurDetailTablesBeforeOpenProc(const QString& T);
    QString GetCurDetailTablesAfterCloseProc(const QString& T);
    QString GetCurDetailTablesBeforePostFields(const QString& T);
    QString GetCurDetailTablesAfterPostFields(const QString& T);
    QString GetCurDetailTablesBeforePostRefrshData(const QString& T);
    QString GetCurDetailTablesAfterPostRefrshData(const QString& T);
    QString GetCurDetailTablesBeforeDeleteRefrshData(const QString& T);
    void DelCurDetailTablesBeforePostProc(const QString& T);
    void DelCurDetailTablesAfterPostProc(const QString& T);
    void DelCurDetailTablesBeforeDeleteProc(const QString& T);
    void DelCurDetailTablesBeforeOpenProc(const QString& T);
    void DelCurDetailTablesAfterCloseProc(const QString& T);

    // Grid styles: the finders and one Set/Get pair per setting of
    // core/grid_style_keys.h (SetMainDBGridColor, GetMainDBGridColsWidth,
    // GetMainDBGridColsFootersValueType, ...).
    TTreeNode* GetMainDBGridProNodeForUpdate(const QString& T, const QString& GridViewName, const QString& PropName);
    TTreeNode* GetMainDBGridProNodeForRead(const QString& T, const QString& GridViewName, const QString& PropName) const;
    TTreeNode* GetMainDBGridColsProNodeForUpdate(const QString& T, const QString& GridViewName,
                                                 const QString& FieldName, const QString& PropName);
    TTreeNode* GetMainDBGridColsProNodeForRead(const QString& T, const QString& GridViewName,
                                               const QString& FieldName, const QString& PropName) const;
    QELOR_GRID_SETTINGS(QELOR_GRID_DECLARE)
    QELOR_GRID_COL_SETTINGS(QELOR_GRID_COL_DECLARE)
    QELOR_GRID_FOOTER_SETTINGS(QELOR_GRID_FOOTER_DECLARE)

private:
    friend class NodeSettingsTree;
    // The trees report deletions to the stage; the destructor lets them go
    // first.
    SqlStoreStage stage_;
    // Trees whose column could not be read when they were loaded.
    QSet<const TTreeView*> unreadable_;
};

// The data module's current node's settings trees and rule lines; nullptr and
// empty while there is no data module.
TTreeView* TreeViewDetailTable();
TTreeView* TreeDBGridPro();
TTreeView* TreeInputHelp();
QStringList CalcRuleLines();
QStringList ValidRuleLines();
