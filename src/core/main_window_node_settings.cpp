// The main window's names of the open node's settings, each forwarding to the
// data module's current node (core/current_node.h).
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/main_window.h"

TTreeView* TMainForm::TreeViewDetailTable() const { return ::TreeViewDetailTable(); }
TTreeView* TMainForm::TreeDBGridPro() const { return ::TreeDBGridPro(); }
TTreeView* TMainForm::TreeInputHelp() const { return ::TreeInputHelp(); }
QStringList TMainForm::CalcRuleLines() const { return ::CalcRuleLines(); }
QStringList TMainForm::ValidRuleLines() const { return ::ValidRuleLines(); }

void TMainForm::LoadNodeSettingsTree(TTreeView* tree) { DataMdl->Node().LoadNodeSettingsTree(tree); }
void TMainForm::LoadNodeSettingsTrees() { DataMdl->Node().LoadNodeSettingsTrees(); }
void TMainForm::BeginNodeSettingsEdit() { DataMdl->Node().BeginNodeSettingsEdit(); }
bool TMainForm::SaveNodeSettingsTree(TTreeView* tree) { return DataMdl->Node().SaveNodeSettingsTree(tree); }
void TMainForm::CancelNodeSettingsEdit() { DataMdl->Node().CancelNodeSettingsEdit(); }
void TMainForm::SetNodeSQL(TTreeNode* Node, const QString& SQL) { DataMdl->Node().SetNodeSQL(Node, SQL); }
QString TMainForm::GetNodeSQL(TTreeNode* Node) { return DataMdl->Node().GetNodeSQL(Node); }
void TMainForm::DelNodeSQL(TTreeNode* Node) { DataMdl->Node().DelNodeSQL(Node); }
TTreeNode* TMainForm::GetNodeOfTableORSQL(const QString& T) { return DataMdl->Node().GetNodeOfTableORSQL(T); }
void TMainForm::AddDetailTables(const QString& T) { DataMdl->Node().AddDetailTables(T); }
void TMainForm::DeleteDetailTables(const QString& T) { DataMdl->Node().DeleteDetailTables(T); }
int TMainForm::GetCurDetailTablesCount() { return DataMdl->Node().GetCurDetailTablesCount(); }
QString TMainForm::GetCurDetailTablesName(int Index) { return DataMdl->Node().GetCurDetailTablesName(Index); }
void TMainForm::SetCurDetailTablesName(int Index, const QString& Name) { DataMdl->Node().SetCurDetailTablesName(Index, Name); }
QString TMainForm::GetCurDetailTablesFieldName(const QString& T, int Index) { return DataMdl->Node().GetCurDetailTablesFieldName(T, Index); }
void TMainForm::AddCurDetailTablesFieldName(const QString& T, const QString& Field) { DataMdl->Node().AddCurDetailTablesFieldName(T, Field); }
void TMainForm::DelCurDetailTablesFieldName(const QString& T, const QString& Field) { DataMdl->Node().DelCurDetailTablesFieldName(T, Field); }
int TMainForm::GetCurDetailTablesFieldsCount(const QString& T) { return DataMdl->Node().GetCurDetailTablesFieldsCount(T); }
QString TMainForm::GetCurDetailTablesConnectionString(const QString& T) { return DataMdl->Node().GetCurDetailTablesConnectionString(T); }
void TMainForm::SetCurDetailTablesConnectionString(const QString& T, const QString& Value) { DataMdl->Node().SetCurDetailTablesConnectionString(T, Value); }
QString TMainForm::GetCurDetailTablesIndexFieldNames(const QString& T) { return DataMdl->Node().GetCurDetailTablesIndexFieldNames(T); }
void TMainForm::SetCurDetailTablesIndexFieldNames(const QString& T, const QString& Value) { DataMdl->Node().SetCurDetailTablesIndexFieldNames(T, Value); }
QString TMainForm::GetCurDetailTablesMasterFields(const QString& T) { return DataMdl->Node().GetCurDetailTablesMasterFields(T); }
void TMainForm::SetCurDetailTablesMasterFields(const QString& T, const QString& Value) { DataMdl->Node().SetCurDetailTablesMasterFields(T, Value); }
QString TMainForm::GetCurDetailTablesMasterTable(const QString& T) { return DataMdl->Node().GetCurDetailTablesMasterTable(T); }
void TMainForm::SetCurDetailTablesMasterTable(const QString& T, const QString& Value) { DataMdl->Node().SetCurDetailTablesMasterTable(T, Value); }
QString TMainForm::GetCurDetailTablesPageCaption(const QString& T) { return DataMdl->Node().GetCurDetailTablesPageCaption(T); }
void TMainForm::SetCurDetailTablesPageCaption(const QString& T, const QString& Caption) { DataMdl->Node().SetCurDetailTablesPageCaption(T, Caption); }
int TMainForm::GetCurDetailTablesRCCount(const QString& T) { return DataMdl->Node().GetCurDetailTablesRCCount(T); }
int TMainForm::GetCurDetailTablesRVCount(const QString& T) { return DataMdl->Node().GetCurDetailTablesRVCount(T); }
QString TMainForm::GetCurDetailTablesRCString(const QString& T, int Index) { return DataMdl->Node().GetCurDetailTablesRCString(T, Index); }
QString TMainForm::GetCurDetailTablesRVString(const QString& T, int Index) { return DataMdl->Node().GetCurDetailTablesRVString(T, Index); }
void TMainForm::AddCurDetailTablesRCString(const QString& T, const QString& Text) { DataMdl->Node().AddCurDetailTablesRCString(T, Text); }
void TMainForm::AddCurDetailTablesRVString(const QString& T, const QString& Text) { DataMdl->Node().AddCurDetailTablesRVString(T, Text); }
void TMainForm::SetCurDetailTablesRCString(const QString& T, const QString& Text, int Index) { DataMdl->Node().SetCurDetailTablesRCString(T, Text, Index); }
void TMainForm::SetCurDetailTablesRVString(const QString& T, const QString& Text, int Index) { DataMdl->Node().SetCurDetailTablesRVString(T, Text, Index); }
void TMainForm::DelCurDetailTablesRCString(const QString& T, int Index) { DataMdl->Node().DelCurDetailTablesRCString(T, Index); }
void TMainForm::DelCurDetailTablesRVString(const QString& T, int Index) { DataMdl->Node().DelCurDetailTablesRVString(T, Index); }
bool TMainForm::GetCurDetailTablesReadOnly(const QString& T) { return DataMdl->Node().GetCurDetailTablesReadOnly(T); }
void TMainForm::SetCurDetailTablesReadOnly(const QString& T, bool Value) { DataMdl->Node().SetCurDetailTablesReadOnly(T, Value); }
bool TMainForm::GetCurDetailTablesVisible(const QString& T) { return DataMdl->Node().GetCurDetailTablesVisible(T); }
void TMainForm::SetCurDetailTablesVisible(const QString& T, bool Value) { DataMdl->Node().SetCurDetailTablesVisible(T, Value); }
bool TMainForm::GetCurDetailTablesAutoMDO(const QString& T) { return DataMdl->Node().GetCurDetailTablesAutoMDO(T); }
void TMainForm::SetCurDetailTablesAutoMDO(const QString& T, bool Value) { DataMdl->Node().SetCurDetailTablesAutoMDO(T, Value); }
int TMainForm::GetCurDetailTablesSelectHelpFieldsCount(const QString& T) { return DataMdl->Node().GetCurDetailTablesSelectHelpFieldsCount(T); }
QString TMainForm::GetCurDetailTablesSelectHelpFieldName(const QString& T, int Index) { return DataMdl->Node().GetCurDetailTablesSelectHelpFieldName(T, Index); }
void TMainForm::AddCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field) { DataMdl->Node().AddCurDetailTablesSelectHelpFieldName(T, Field); }
void TMainForm::DelCurDetailTablesSelectHelpFieldName(const QString& T, const QString& Field) { DataMdl->Node().DelCurDetailTablesSelectHelpFieldName(T, Field); }
int TMainForm::GetCurDetailTablesSelectHelpFieldSelectItemsCount(const QString& T, const QString& Field) { return DataMdl->Node().GetCurDetailTablesSelectHelpFieldSelectItemsCount(T, Field); }
QString TMainForm::GetCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, int Index) { return DataMdl->Node().GetCurDetailTablesSelectHelpFieldSelectItem(T, Field, Index); }
void TMainForm::AddCurDetailTablesSelectHelpFieldSelectItem(const QString& T, const QString& Field, const QString& Item) { DataMdl->Node().AddCurDetailTablesSelectHelpFieldSelectItem(T, Field, Item); }
int TMainForm::GetCurDetailTablesInputHelpFieldsCount(const QString& T) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldsCount(T); }
QString TMainForm::GetCurDetailTablesInputHelpFieldName(const QString& T, int Index) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldName(T, Index); }
void TMainForm::AddCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field) { DataMdl->Node().AddCurDetailTablesInputHelpFieldName(T, Field); }
void TMainForm::DelCurDetailTablesInputHelpFieldName(const QString& T, const QString& Field) { DataMdl->Node().DelCurDetailTablesInputHelpFieldName(T, Field); }
QString TMainForm::GetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldHelpTableName(T, Field); }
void TMainForm::SetCurDetailTablesInputHelpFieldHelpTableName(const QString& T, const QString& Field, const QString& Source) { DataMdl->Node().SetCurDetailTablesInputHelpFieldHelpTableName(T, Field, Source); }
QString TMainForm::GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldHelpFieldName(T, Field); }
void TMainForm::SetCurDetailTablesInputHelpFieldHelpFieldName(const QString& T, const QString& Field, const QString& HelpField) { DataMdl->Node().SetCurDetailTablesInputHelpFieldHelpFieldName(T, Field, HelpField); }
int TMainForm::GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& T, const QString& Field) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(T, Field); }
QString TMainForm::GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, int Index) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(T, Field, Index); }
void TMainForm::AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& T, const QString& Field, const QString& Name) { DataMdl->Node().AddCurDetailTablesInputHelpFieldShowHelpTableFieldName(T, Field, Name); }
int TMainForm::GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& T, const QString& Field) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceFieldsCount(T, Field); }
QString TMainForm::GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, int Index) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceFieldName(T, Field, Index); }
void TMainForm::AddCurDetailTablesInputHelpFieldReplaceFieldName(const QString& T, const QString& Field, const QString& Name) { DataMdl->Node().AddCurDetailTablesInputHelpFieldReplaceFieldName(T, Field, Name); }
QString TMainForm::GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField) { return DataMdl->Node().GetCurDetailTablesInputHelpFieldReplaceByFieldName(T, Field, ReplaceField); }
void TMainForm::AddCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& T, const QString& Field, const QString& ReplaceField, const QString& ByField) { DataMdl->Node().AddCurDetailTablesInputHelpFieldReplaceByFieldName(T, Field, ReplaceField, ByField); }
bool TMainForm::GetCurDetailTablesDBNavigatorHave(const QString& T) { return DataMdl->Node().GetCurDetailTablesDBNavigatorHave(T); }
void TMainForm::SetCurDetailTablesDBNavigatorHave(const QString& T, bool Value) { DataMdl->Node().SetCurDetailTablesDBNavigatorHave(T, Value); }
bool TMainForm::GetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button) { return DataMdl->Node().GetCurDetailTablesDBNavigatorButtonsVisible(T, Button); }
void TMainForm::SetCurDetailTablesDBNavigatorButtonsVisible(const QString& T, const QString& Button, bool Value) { DataMdl->Node().SetCurDetailTablesDBNavigatorButtonsVisible(T, Button, Value); }
void TMainForm::SetCurDetailTablesBeforePostProc(const QString& T, const QString& SQL, const QString& Fields,
                                          const QStringList& RefreshList) { DataMdl->Node().SetCurDetailTablesBeforePostProc(T, SQL, Fields, RefreshList); }
void TMainForm::SetCurDetailTablesAfterPostProc(const QString& T, const QString& SQL, const QString& Fields,
                                         const QStringList& RefreshList) { DataMdl->Node().SetCurDetailTablesAfterPostProc(T, SQL, Fields, RefreshList); }
void TMainForm::SetCurDetailTablesBeforeDeleteProc(const QString& T, const QString& SQL, const QStringList& RefreshList) { DataMdl->Node().SetCurDetailTablesBeforeDeleteProc(T, SQL, RefreshList); }
void TMainForm::SetCurDetailTablesBeforeOpenProc(const QString& T, const QString& SQL) { DataMdl->Node().SetCurDetailTablesBeforeOpenProc(T, SQL); }
void TMainForm::SetCurDetailTablesAfterCloseProc(const QString& T, const QString& SQL) { DataMdl->Node().SetCurDetailTablesAfterCloseProc(T, SQL); }
QString TMainForm::GetCurDetailTablesBeforePostProc(const QString& T) { return DataMdl->Node().GetCurDetailTablesBeforePostProc(T); }
QString TMainForm::GetCurDetailTablesAfterPostProc(const QString& T) { return DataMdl->Node().GetCurDetailTablesAfterPostProc(T); }
QString TMainForm::GetCurDetailTablesBeforeDeleteProc(const QString& T) { return DataMdl->Node().GetCurDetailTablesBeforeDeleteProc(T); }
QString TMainForm::GetCurDetailTablesBeforeOpenProc(const QString& T) { return DataMdl->Node().GetCurDetailTablesBeforeOpenProc(T); }
QString TMainForm::GetCurDetailTablesAfterCloseProc(const QString& T) { return DataMdl->Node().GetCurDetailTablesAfterCloseProc(T); }
QString TMainForm::GetCurDetailTablesBeforePostFields(const QString& T) { return DataMdl->Node().GetCurDetailTablesBeforePostFields(T); }
QString TMainForm::GetCurDetailTablesAfterPostFields(const QString& T) { return DataMdl->Node().GetCurDetailTablesAfterPostFields(T); }
QString TMainForm::GetCurDetailTablesBeforePostRefrshData(const QString& T) { return DataMdl->Node().GetCurDetailTablesBeforePostRefrshData(T); }
QString TMainForm::GetCurDetailTablesAfterPostRefrshData(const QString& T) { return DataMdl->Node().GetCurDetailTablesAfterPostRefrshData(T); }
QString TMainForm::GetCurDetailTablesBeforeDeleteRefrshData(const QString& T) { return DataMdl->Node().GetCurDetailTablesBeforeDeleteRefrshData(T); }
void TMainForm::DelCurDetailTablesBeforePostProc(const QString& T) { DataMdl->Node().DelCurDetailTablesBeforePostProc(T); }
void TMainForm::DelCurDetailTablesAfterPostProc(const QString& T) { DataMdl->Node().DelCurDetailTablesAfterPostProc(T); }
void TMainForm::DelCurDetailTablesBeforeDeleteProc(const QString& T) { DataMdl->Node().DelCurDetailTablesBeforeDeleteProc(T); }
void TMainForm::DelCurDetailTablesBeforeOpenProc(const QString& T) { DataMdl->Node().DelCurDetailTablesBeforeOpenProc(T); }
void TMainForm::DelCurDetailTablesAfterCloseProc(const QString& T) { DataMdl->Node().DelCurDetailTablesAfterCloseProc(T); }
TTreeNode* TMainForm::GetMainDBGridProNodeForUpdate(const QString& T, const QString& GridViewName, const QString& PropName) { return DataMdl->Node().GetMainDBGridProNodeForUpdate(T, GridViewName, PropName); }
TTreeNode* TMainForm::GetMainDBGridProNodeForRead(const QString& T, const QString& GridViewName, const QString& PropName) const { return DataMdl->Node().GetMainDBGridProNodeForRead(T, GridViewName, PropName); }
TTreeNode* TMainForm::GetMainDBGridColsProNodeForUpdate(const QString& T, const QString& GridViewName,
                                                 const QString& FieldName, const QString& PropName) { return DataMdl->Node().GetMainDBGridColsProNodeForUpdate(T, GridViewName, FieldName, PropName); }
TTreeNode* TMainForm::GetMainDBGridColsProNodeForRead(const QString& T, const QString& GridViewName,
                                               const QString& FieldName, const QString& PropName) const { return DataMdl->Node().GetMainDBGridColsProNodeForRead(T, GridViewName, FieldName, PropName); }

#define QELOR_FRAME_GRID_FORWARD(kind, Name, Key, Def)                                                          \
    void TMainForm::SetMainDBGrid##Name(const QString& T, const QString& GridViewName, QELOR_GRID_TYPE_##kind Value) \
    {                                                                                                             \
        DataMdl->Node().SetMainDBGrid##Name(T, GridViewName, Value);                                              \
    }                                                                                                             \
    QELOR_GRID_RET_##kind TMainForm::GetMainDBGrid##Name(const QString& T, const QString& GridViewName) const     \
    {                                                                                                             \
        return DataMdl->Node().GetMainDBGrid##Name(T, GridViewName);                                              \
    }
#define QELOR_FRAME_GRID_COL_FORWARD(kind, Name, Key, Def)                                                      \
    void TMainForm::SetMainDBGridCols##Name(const QString& T, const QString& GridViewName, const QString& FieldName, \
                                            QELOR_GRID_TYPE_##kind Value)                                        \
    {                                                                                                             \
        DataMdl->Node().SetMainDBGridCols##Name(T, GridViewName, FieldName, Value);                               \
    }                                                                                                             \
    QELOR_GRID_RET_##kind TMainForm::GetMainDBGridCols##Name(const QString& T, const QString& GridViewName,      \
                                                             const QString& FieldName) const                     \
    {                                                                                                             \
        return DataMdl->Node().GetMainDBGridCols##Name(T, GridViewName, FieldName);                               \
    }
#define QELOR_FRAME_GRID_FOOTER_FORWARD(kind, Name, Key, Def)                                                   \
    void TMainForm::SetMainDBGridColsFooters##Name(const QString& T, const QString& GridViewName,               \
                                                   const QString& FieldName, int FooterIndex,                    \
                                                   QELOR_GRID_TYPE_##kind Value)                                 \
    {                                                                                                             \
        DataMdl->Node().SetMainDBGridColsFooters##Name(T, GridViewName, FieldName, FooterIndex, Value);           \
    }                                                                                                             \
    QELOR_GRID_RET_##kind TMainForm::GetMainDBGridColsFooters##Name(const QString& T, const QString& GridViewName, \
                                                                    const QString& FieldName, int FooterIndex) const \
    {                                                                                                             \
        return DataMdl->Node().GetMainDBGridColsFooters##Name(T, GridViewName, FieldName, FooterIndex);           \
    }

QELOR_GRID_SETTINGS(QELOR_FRAME_GRID_FORWARD)
QELOR_GRID_COL_SETTINGS(QELOR_FRAME_GRID_COL_FORWARD)
QELOR_GRID_FOOTER_SETTINGS(QELOR_FRAME_GRID_FOOTER_FORWARD)
