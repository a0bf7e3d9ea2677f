// TMainForm's forwarders: the names tests and the program reach on the main
// window, each forwarding to its subsystem's controller. The frame's own files
// never call them; the layers call the controllers.
#include "core/main_window.h"

#include "tree/tree_controller.h"
#include "tree/node_objects_controller.h"
#include "rules/rules_controller.h"
#include "dataview/data_page_controller.h"
#include "inputwindow/input_windows_controller.h"
#include "params/panels_controller.h"
#include "params/web_panes_controller.h"
#include "reports/reports_controller.h"

// TreeController
void TMainForm::FindNode(int ID) { TreeOf(const_cast<TMainForm&>(*this)).FindNode(ID); }
// The controller is looked up from the window on each call and nothing is kept here. In a method
// that is not const, as here, the cast changes nothing, since *this is already a plain TMainForm&;
// it matters in the const methods further down. There is no check that the controller is there, so
// it must exist before the first call.
void TMainForm::MainMenuSaveSortIDClick() { TreeOf(const_cast<TMainForm&>(*this)).MainMenuSaveSortIDClick(); }
void TMainForm::MenuDelInfoChdDocClick() { TreeOf(const_cast<TMainForm&>(*this)).MenuDelInfoChdDocClick(); }
void TMainForm::MenuInfoRenameClick() { TreeOf(const_cast<TMainForm&>(*this)).MenuInfoRenameClick(); }
void TMainForm::MenuInsertInfoChdDocClick() { TreeOf(const_cast<TMainForm&>(*this)).MenuInsertInfoChdDocClick(); }
void TMainForm::MenuInsertInfoChdTypeClick() { TreeOf(const_cast<TMainForm&>(*this)).MenuInsertInfoChdTypeClick(); }
void TMainForm::MenuInsertInfoDocClick() { TreeOf(const_cast<TMainForm&>(*this)).MenuInsertInfoDocClick(); }
void TMainForm::MenuInsertInfoTypeClick() { TreeOf(const_cast<TMainForm&>(*this)).MenuInsertInfoTypeClick(); }
// Sender goes on as a bare QObject*, with no cast or null test, so working out which item was
// clicked is left to the controller.
void TMainForm::MenuItemClick(QObject* Sender) { TreeOf(const_cast<TMainForm&>(*this)).MenuItemClick(Sender); }
void TMainForm::PopMenuDelInfoDocClick() { TreeOf(const_cast<TMainForm&>(*this)).PopMenuDelInfoDocClick(); }
void TMainForm::PopupMenuTreeTemplatePopup() { TreeOf(const_cast<TMainForm&>(*this)).PopupMenuTreeTemplatePopup(); }
void TMainForm::ReadTemplate() { TreeOf(const_cast<TMainForm&>(*this)).ReadTemplate(); }
// Node is passed on untested. A Qt tree reports a null current item when it has none, so a null
// coming from there would reach the controller as it is.
void TMainForm::TreeTemplateChange(QTreeWidgetItem* Node) { TreeOf(const_cast<TMainForm&>(*this)).TreeTemplateChange(Node); }
void TMainForm::TreeTemplateDblClick() { TreeOf(const_cast<TMainForm&>(*this)).TreeTemplateDblClick(); }
// Only the target is passed, not the source that TreeTemplateDragOver gets. A rule that depends on
// Source has to be settled in that earlier question, or from state the controller can reach by
// itself.
void TMainForm::TreeTemplateDragDrop(QTreeWidgetItem* Target) { TreeOf(const_cast<TMainForm&>(*this)).TreeTemplateDragDrop(Target); }
// Here *this is const and the cast really removes it, so the const on this method does not stop
// the controller from changing the window. The TMainForm itself must not be declared const,
// because writing to such an object through the cast is undefined behaviour.
bool TMainForm::TreeTemplateDragOver(QObject* Source, QTreeWidgetItem* Target) const { return TreeOf(const_cast<TMainForm&>(*this)).TreeTemplateDragOver(Source, Target); }
// Nothing comes back, so a caller cannot learn from this call whether the new text was accepted.
void TMainForm::TreeTemplateEdited(QTreeWidgetItem* Node, const QString& S) { TreeOf(const_cast<TMainForm&>(*this)).TreeTemplateEdited(Node, S); }

// NodeObjectsController
void TMainForm::CommandPanelRule(bool releasePanelButton) { NodeObjectsOf(const_cast<TMainForm&>(*this)).CommandPanelRule(releasePanelButton); }
// The "class" in the parameter lets the type be named without its full definition, which is enough
// for handing on a pointer. The title click of the DBGridDocs grid has the same signature but goes
// to the data page controller, so a change to one does not reach the other.
void TMainForm::DBGridChartTitleClick(class TColumnEh* Column) { NodeObjectsOf(const_cast<TMainForm&>(*this)).DBGridChartTitleClick(Column); }
void TMainForm::MenuCurInfoDecClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuCurInfoDecClick(); }
void TMainForm::MenuInfoEditClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuInfoEditClick(); }
void TMainForm::MenuItemChartRenameClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuItemChartRenameClick(); }
void TMainForm::MenuItemDeleteChartClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuItemDeleteChartClick(); }
void TMainForm::MenuItemDeleteInputClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuItemDeleteInputClick(); }
void TMainForm::MenuItemDeleteReportClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuItemDeleteReportClick(); }
void TMainForm::MenuItemInputRenameClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuItemInputRenameClick(); }
void TMainForm::MenuItemNewChartClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuItemNewChartClick(); }
void TMainForm::MenuItemNewInputClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuItemNewInputClick(); }
void TMainForm::MenuItemNewReportClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuItemNewReportClick(); }
void TMainForm::MenuItemReportRenameClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuItemReportRenameClick(); }
void TMainForm::MenuNewChartClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuNewChartClick(); }
void TMainForm::MenuSaveChartToClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuSaveChartToClick(); }
void TMainForm::MenuSaveInputToClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuSaveInputToClick(); }
void TMainForm::MenuSaveQrepToClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).MenuSaveQrepToClick(); }
void TMainForm::NodeUserPower() { NodeObjectsOf(const_cast<TMainForm&>(*this)).NodeUserPower(); }
// No size is passed, so a controller that needs one has to read it from the window at the time of
// the call.
void TMainForm::Panel9Resize() { NodeObjectsOf(const_cast<TMainForm&>(*this)).Panel9Resize(); }
// Sender is typed as QAction here, unlike the QObject* of MenuItemClick, so a caller holding only
// a QObject* must convert it first.
void TMainForm::PopupMenuItemInputFormClick(QAction* Sender) { NodeObjectsOf(const_cast<TMainForm&>(*this)).PopupMenuItemInputFormClick(Sender); }
void TMainForm::PopupMenuPrintRptPopup() { NodeObjectsOf(const_cast<TMainForm&>(*this)).PopupMenuPrintRptPopup(); }
void TMainForm::PopupMenuReportPopup() { NodeObjectsOf(const_cast<TMainForm&>(*this)).PopupMenuReportPopup(); }
void TMainForm::SpeedButtonInputDesignClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).SpeedButtonInputDesignClick(); }
// Goes to the node objects controller, whereas MenuModeInputClick goes to the input windows
// controller and also takes a sender. The two are separate paths, so a change in behaviour may be
// needed in both.
void TMainForm::SpeedButtonModeInputClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).SpeedButtonModeInputClick(); }
void TMainForm::SpeedButtonQRepDispClick() { NodeObjectsOf(const_cast<TMainForm&>(*this)).SpeedButtonQRepDispClick(); }
// QSplitter's splitterMoved signal carries a position and an index, and Qt lets such a signal
// drive a slot that takes fewer arguments. Neither value gets past this point.
void TMainForm::Splitter7Moved() { NodeObjectsOf(const_cast<TMainForm&>(*this)).Splitter7Moved(); }

// RulesController
void TMainForm::FreeAutoExes() { RulesOf(const_cast<TMainForm&>(*this)).FreeAutoExes(); }
// Nothing here pairs this call with FreeAutoExes or stops it from running twice; the order is up
// to the callers and the rules controller.
void TMainForm::IniAutoExes() { RulesOf(const_cast<TMainForm&>(*this)).IniAutoExes(); }
void TMainForm::RestartAutoTasks() { RulesOf(const_cast<TMainForm&>(*this)).RestartAutoTasks(); }
// Both parameters are strings, so swapping them still compiles: the group comes first, the log
// text second.
void TMainForm::RunOperationTreeGroup(const QString& Group, const QString& LogDetail) { RulesOf(const_cast<TMainForm&>(*this)).RunOperationTreeGroup(Group, LogDetail); }
// Shift is a set of flags and can hold several modifiers at once, for example Ctrl and Shift
// together, so test it flag by flag rather than for equality with one value. Button holds the
// single button of the event.
void TMainForm::StatusBarMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) { RulesOf(const_cast<TMainForm&>(*this)).StatusBarMouseDown(Button, Shift, X, Y); }
// No forwarder catches anything, so an exception from a controller passes straight through. When
// the call came out of Qt's event delivery, QelorApplication::notify in main.cpp catches it,
// reports it and lets the program go on; a direct caller, such as a test, receives it itself.
void TMainForm::TimerTimer() { RulesOf(const_cast<TMainForm&>(*this)).TimerTimer(); }

// DataPageController
void TMainForm::BitBtnFiltCancelClick() { DataPageOf(const_cast<TMainForm&>(*this)).BitBtnFiltCancelClick(); }
void TMainForm::BitBtnInputHelpClick() { DataPageOf(const_cast<TMainForm&>(*this)).BitBtnInputHelpClick(); }
void TMainForm::BitBtnSortCancelClick() { DataPageOf(const_cast<TMainForm&>(*this)).BitBtnSortCancelClick(); }
void TMainForm::ButtonExeFiltClick() { DataPageOf(const_cast<TMainForm&>(*this)).ButtonExeFiltClick(); }
void TMainForm::ChangeTableClick() { DataPageOf(const_cast<TMainForm&>(*this)).ChangeTableClick(); }
void TMainForm::ComboBoxFieldChange() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxFieldChange(); }
void TMainForm::ComboBoxFieldDropDown() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxFieldDropDown(); }
// Change, Click and DropDown of this box reach three separate controller methods, and none of them
// carries the text or index. The controller has to read the box's state as it stands when the call
// arrives.
void TMainForm::ComboBoxFieldFiltChange() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxFieldFiltChange(); }
void TMainForm::ComboBoxFieldFiltClick() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxFieldFiltClick(); }
void TMainForm::ComboBoxFieldFiltDropDown() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxFieldFiltDropDown(); }
void TMainForm::ComboBoxFieldsoOptionClick() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxFieldsoOptionClick(); }
void TMainForm::ComboBoxFieldsoOptionDropDown() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxFieldsoOptionDropDown(); }
void TMainForm::ComboBoxRecordFiltClick() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxRecordFiltClick(); }
void TMainForm::ComboBoxRecordFiltDropDown() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxRecordFiltDropDown(); }
void TMainForm::ComboBoxVariableDropDown() { DataPageOf(const_cast<TMainForm&>(*this)).ComboBoxVariableDropDown(); }
// Answered by the data page controller, although FindNode goes to the tree controller. A change to
// how the current node is tracked therefore has to be checked in both.
int TMainForm::CurrentNodeId() const { return DataPageOf(const_cast<TMainForm&>(*this)).CurrentNodeId(); }
void TMainForm::DBGridDocsDblClick() { DataPageOf(const_cast<TMainForm&>(*this)).DBGridDocsDblClick(); }
void TMainForm::DBGridDocsEnter() { DataPageOf(const_cast<TMainForm&>(*this)).DBGridDocsEnter(); }
void TMainForm::DBGridDocsTitleClick(class TColumnEh* Column) { DataPageOf(const_cast<TMainForm&>(*this)).DBGridDocsTitleClick(Column); }
void TMainForm::DBGridSelCellClick() { DataPageOf(const_cast<TMainForm&>(*this)).DBGridSelCellClick(); }
// The sheet is chosen by text, not by index, and no result comes back, so the caller is not told
// whether one matched T.
void TMainForm::DelSheet(const QString& T) { DataPageOf(const_cast<TMainForm&>(*this)).DelSheet(T); }
// Key is a reference all the way through, so a value the controller writes lands in the caller's
// own variable: if Key comes in as Qt::Key_Delete and the controller sets it to 0, the caller sees
// 0 after the call. Taking it by value here would lose that. Callers need a variable, since a
// literal does not bind to int&.
void TMainForm::DetailGridDocsKeyDown(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers Shift) { DataPageOf(const_cast<TMainForm&>(*this)).DetailGridDocsKeyDown(Grid, Key, Shift); }
// Grid comes first, then the same four arguments in the same order as StatusBarMouseDown. X and Y
// are both int, so the compiler does not notice a swap.
void TMainForm::DetailGridDocsMouseUp(TDBGridEh* Grid, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y) { DataPageOf(const_cast<TMainForm&>(*this)).DetailGridDocsMouseUp(Grid, Button, Shift, X, Y); }
// The grid is passed in because one handler can serve several detail grids; DBGridDocsEnter takes
// none.
void TMainForm::DetailGridEnter(TDBGridEh* Grid) { DataPageOf(const_cast<TMainForm&>(*this)).DetailGridEnter(Grid); }
// Key is passed by reference here as well, so the controller can change the caller's value just as
// in DetailGridDocsKeyDown.
void TMainForm::DetailGridKeyUp(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers Shift) { DataPageOf(const_cast<TMainForm&>(*this)).DetailGridKeyUp(Grid, Key, Shift); }
void TMainForm::DetailGridSelCellClick() { DataPageOf(const_cast<TMainForm&>(*this)).DetailGridSelCellClick(); }
void TMainForm::DetailGridSelDataChange() { DataPageOf(const_cast<TMainForm&>(*this)).DetailGridSelDataChange(); }
void TMainForm::DetailGridSelFilt(const QString& Text) { DataPageOf(const_cast<TMainForm&>(*this)).DetailGridSelFilt(Text); }
// The pointer is returned just as the controller gives it, with no null test. It is a pointer to a
// grid that can be changed, even though the method is const.
TDBGridEh* TMainForm::GetCurDetailTablesDBGrid(const QString& T) const { return DataPageOf(const_cast<TMainForm&>(*this)).GetCurDetailTablesDBGrid(T); }
QString TMainForm::GridViewName() const { return DataPageOf(const_cast<TMainForm&>(*this)).GridViewName(); }
void TMainForm::MenuCurNodeInfoClick() { DataPageOf(const_cast<TMainForm&>(*this)).MenuCurNodeInfoClick(); }
void TMainForm::MenuDBGridEhExportClick() { DataPageOf(const_cast<TMainForm&>(*this)).MenuDBGridEhExportClick(); }
void TMainForm::MenuDetailTableClick() { DataPageOf(const_cast<TMainForm&>(*this)).MenuDetailTableClick(); }
void TMainForm::MenuExeSQLClick() { DataPageOf(const_cast<TMainForm&>(*this)).MenuExeSQLClick(); }
void TMainForm::MenuItemChangeDataSourceClick() { DataPageOf(const_cast<TMainForm&>(*this)).MenuItemChangeDataSourceClick(); }
void TMainForm::PopMainMenuSaveParaToClick() { DataPageOf(const_cast<TMainForm&>(*this)).PopMainMenuSaveParaToClick(); }
void TMainForm::PopMenuParaFormClick() { DataPageOf(const_cast<TMainForm&>(*this)).PopMenuParaFormClick(); }
void TMainForm::PopMenuParaFormDeleteClick() { DataPageOf(const_cast<TMainForm&>(*this)).PopMenuParaFormDeleteClick(); }
void TMainForm::PopupMenuDBGridPopup(TDBGridEh* Grid) { DataPageOf(const_cast<TMainForm&>(*this)).PopupMenuDBGridPopup(Grid); }
void TMainForm::SetDBGridProList() { DataPageOf(const_cast<TMainForm&>(*this)).SetDBGridProList(); }
// Works on the one grid it is given, while SetDBGridProList takes no grid and leaves the choice to
// the controller.
void TMainForm::SetProcAndEvent(TDBGridEh* Grid) { DataPageOf(const_cast<TMainForm&>(*this)).SetProcAndEvent(Grid); }
void TMainForm::ToolButtonFiltFormClick() { DataPageOf(const_cast<TMainForm&>(*this)).ToolButtonFiltFormClick(); }
void TMainForm::ToolButtonGridSetClick() { DataPageOf(const_cast<TMainForm&>(*this)).ToolButtonGridSetClick(); }
// Handled by the data page controller; the similarly named ToolButtonGridToRepClick goes to the
// reports controller.
void TMainForm::ToolButtonGridToPrintClick() { DataPageOf(const_cast<TMainForm&>(*this)).ToolButtonGridToPrintClick(); }
void TMainForm::UpdateDocTable() { DataPageOf(const_cast<TMainForm&>(*this)).UpdateDocTable(); }

// InputWindowsController
void TMainForm::MenuModeInputClick(QObject* Sender) { InputWindowsOf(const_cast<TMainForm&>(*this)).MenuModeInputClick(Sender); }

// PanelsController
void TMainForm::FreeCommandPanel() { PanelsOf(const_cast<TMainForm&>(*this)).FreeCommandPanel(); }
// FreeCommandPanel and this call go to the panels controller, but CommandPanelRule goes to the
// node objects controller, so work on the command panel touches both.
void TMainForm::MenuPanelDClick() { PanelsOf(const_cast<TMainForm&>(*this)).MenuPanelDClick(); }
void TMainForm::TabSheetPPShow() { PanelsOf(const_cast<TMainForm&>(*this)).TabSheetPPShow(); }

// WebPanesController
void TMainForm::AddPageAsNode(bool AsChild, const QString& URL, const QString& Title) { WebPanesOf(const_cast<TMainForm&>(*this)).AddPageAsNode(AsChild, URL, Title); }
// Band is not range-checked here. It goes to the same controller as in SetCoolBarBandVisible, so
// the reading and the setting call must agree on the numbering.
bool TMainForm::CoolBarBandVisible(int Band) const { return WebPanesOf(const_cast<TMainForm&>(*this)).CoolBarBandVisible(Band); }
void TMainForm::SetCoolBarBandVisible(int Band, bool Visible) { WebPanesOf(const_cast<TMainForm&>(*this)).SetCoolBarBandVisible(Band, Visible); }
void TMainForm::ToolBarShow() { WebPanesOf(const_cast<TMainForm&>(*this)).ToolBarShow(); }
void TMainForm::ToolButtonBackClick() { WebPanesOf(const_cast<TMainForm&>(*this)).ToolButtonBackClick(); }
void TMainForm::ToolButtonFavoritesClick() { WebPanesOf(const_cast<TMainForm&>(*this)).ToolButtonFavoritesClick(); }
void TMainForm::ToolButtonForwardClick() { WebPanesOf(const_cast<TMainForm&>(*this)).ToolButtonForwardClick(); }
void TMainForm::ToolButtonGoURLClick() { WebPanesOf(const_cast<TMainForm&>(*this)).ToolButtonGoURLClick(); }
void TMainForm::ToolButtonPrintClick() { WebPanesOf(const_cast<TMainForm&>(*this)).ToolButtonPrintClick(); }
void TMainForm::ToolButtonStopClick() { WebPanesOf(const_cast<TMainForm&>(*this)).ToolButtonStopClick(); }
// The odd spelling is part of the interface: the declaration, this definition, the controller's
// method and every caller must match it, so a rename has to be made in all of them together.
void TMainForm::ToolButtonreRreshClick() { WebPanesOf(const_cast<TMainForm&>(*this)).ToolButtonreRreshClick(); }
// The controller's number is returned unchanged. The method is not const, so unlike
// CoolBarBandVisible it cannot be called through a const window.
int TMainForm::URLOptions(const QString& Text) { return WebPanesOf(const_cast<TMainForm&>(*this)).URLOptions(Text); }
// URL comes before Title, as in AddPageAsNode. Both are strings, so a call with them reversed
// would still compile.
void TMainForm::UpdateNodeFromPage(const QString& URL, const QString& Title) { WebPanesOf(const_cast<TMainForm&>(*this)).UpdateNodeFromPage(URL, Title); }
// Sender tells the controller which browser the report came from; URL is passed separately and is
// not compared with that browser here.
void TMainForm::WebBrowserDocumentComplete(TWebBrowser* Sender, const QString& URL) { WebPanesOf(const_cast<TMainForm&>(*this)).WebBrowserDocumentComplete(Sender, URL); }

// ReportsController
void TMainForm::MenuInfoDocShowClick() { ReportsOf(const_cast<TMainForm&>(*this)).MenuInfoDocShowClick(); }
void TMainForm::MenuItemPrintAllClick() { ReportsOf(const_cast<TMainForm&>(*this)).MenuItemPrintAllClick(); }
void TMainForm::ToolButtonGridToRepClick() { ReportsOf(const_cast<TMainForm&>(*this)).ToolButtonGridToRepClick(); }
