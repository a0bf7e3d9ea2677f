// The main window's names of the open node's settings, each forwarding to the
// data module's current node (core/current_node.h).
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/main_window.h"

// Lets code that holds the main window reach the node's settings without keeping a copy here: the
// reading calls go to free functions of the same names, where the leading :: prevents endless
// recursion.
TTreeView* TMainForm::TreeViewDetailTable() const { return ::TreeViewDetailTable(); }
TTreeView* TMainForm::TreeDBGridPro() const { return ::TreeDBGridPro(); }
TTreeView* TMainForm::TreeInputHelp() const { return ::TreeInputHelp(); }
QStringList TMainForm::CalcRuleLines() const { return ::CalcRuleLines(); }
QStringList TMainForm::ValidRuleLines() const { return ::ValidRuleLines(); }

// Node() is asked anew on each call, so no node is remembered here; DataMdl must already exist.
void TMainForm::LoadNodeSettingsTree(TTreeView* tree) { DataMdl->Node().LoadNodeSettingsTree(tree); }
void TMainForm::LoadNodeSettingsTrees() { DataMdl->Node().LoadNodeSettingsTrees(); }
void TMainForm::BeginNodeSettingsEdit() { DataMdl->Node().BeginNodeSettingsEdit(); }
bool TMainForm::SaveNodeSettingsTree(TTreeView* tree) { return DataMdl->Node().SaveNodeSettingsTree(tree); }
void TMainForm::CancelNodeSettingsEdit() { DataMdl->Node().CancelNodeSettingsEdit(); }
