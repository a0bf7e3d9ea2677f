#pragma once
// The node data page on TabSheetData: the master grid, the detail pages,
// the memo and input-help grid, the tool combos and quick filters, grid
// appearance, grid events, grid tools, and the node settings dialogs.
//
// The controller is owned by the main window (MainFrame::DataPage) and created by
// the composition root's table of subsystems; the layers below reach it
// through DataPageService (core/frame_services.h).
#include "core/frame_services.h"
#include "dataview/data_view_state.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QWidget;
class QHBoxLayout;
class TColumnEh;
class TDBGridEh;
class TDBNavigator;
struct TDrawColumnCellInfo;
class MainFrame;

class DataPageController : public QObject, public DataPageService {
    Q_OBJECT

public:
    explicit DataPageController(MainFrame& frame);
    ~DataPageController() override;

    // The frame this controller works in.
    MainFrame& frame_;

    // ---- Input windows, reports and charts of a node ----
    void ShowFormSaveAs() override;           // TFormSaveAs with SystemInfo.SaveAsKind set (dataview/main_window_node_settings.cpp)

    // ---- Node data page ----
    void UpdateDocTable() override;
    void ReadCV() override;
    void ReadInputHlp() override;
    void ReadDBGridPro() override;
    void ReadSelItems() override;
    void RefreshDetailTable() override;
    void ShowAllDetaliTables();
    void ShowDetaliTable(const QString& T);
    void AddSheet(const QString& T);
    void DelSheet(const QString& T);
    void DelteDetaliTable(const QString& T);
    void DeleteAllDetaliTables() override;
    QString GetControlName(const QString& ClassName, QObject* Owner) const;
    void SetProcAndEvent(TDBGridEh* Grid);
    void GropuShowCheck() override;
    // The grid and navigator of a detail page, found by the detail table's name.
    TDBGridEh* GetCurDetailTablesDBGrid(const QString& T) const;
    TDBNavigator* GetCurDetailTablesDBNavigator(const QString& T) const;
    // Grid appearance.
    void DBGridReset() override;
    void DBGridDefSet(TDBGridEh* Grid);
    void SetDBGridProList() override;
    void SetDBGridPro(const QString& T);
    void DBGridFooterSet(TDBGridEh* Grid, const QString& T, const QString& F);
    // The view name of the grid styles: the field filter's text or "Default".
    QString GridViewName() const override;
    // The current node's ID (the filtered TableTemplate row), 0 when none.
    int CurrentNodeId() const override;
    // Whether the master grid may be edited by the node's settings and rights.
    bool MasterGridReadOnly() const;
    // Shows an address in the web pane (Panel7 hidden).
    void ShowWebAddress(const QString& address) override;
    // Removes the detail pages of the previous node (virtual for tests).
    void DeleteExistDetailTable() override;
    // The data view subsystem's own state (dataview/data_view_state.h).
    std::unique_ptr<DataViewState> dataViewState;

    // ---- Sorting, filters and field calculators ----
    void ComboBoxRecordFiltDropDown();
    void ComboBoxRecordFiltClick();
    void ComboBoxFieldFiltDropDown();
    void ComboBoxFieldFiltClick();
    void ComboBoxFieldFiltChange();
    void ComboBoxFieldsoOptionDropDown();
    void ComboBoxFieldsoOptionClick();
    // Sorting by a title click: the master grid on Tabledoc, a detail grid on
    // SystemInfo.CurDataSet.
    void DBGridDocsTitleClick(class TColumnEh* Column);
    void DetailGridDocsTitleClick(class TColumnEh* Column);
    void BitBtnSortCancelClick();
    void BitBtnFiltCancelClick();
    void ComboBoxFieldDropDown();
    void ComboBoxFieldChange();
    void ComboBoxVariableDropDown();
    void ComboBoxVariableKeyDown(int& Key);
    void ButtonExeFiltClick();
    // Builds the quick filter bar on Panel10 and wires the tool combos and the
    // master grid's title clicks (part of building the node data page).
    void buildFilterTools(class QHBoxLayout* bar);

    // ---- Record grouping ----
    void MenuItemRecordGroupClick();

    // ---- Grid events and input help ----
    // Handlers of DBGridDocs and of the detail grids (the detail twins work
    // on the grid passed, SystemInfo.CurDataSet and SystemInfo.CurDetailTable),
    // the memo panel DBMemo and the input-help list DBGridSel.
    void DBGridDocsEnter();
    void DetailGridEnter(TDBGridEh* Grid);
    void DBGridDocsColEnter();
    void DetailDBGridDocsColEnter(TDBGridEh* Grid);
    void DBGridDocsColExit();
    void DBGridDocsColHelpSet();
    void DetailDBGridDocsColHelpSet(TDBGridEh* Grid);
    // Keys are Qt key codes; a key-down handler setting Key to 0 swallows it.
    void DBGridDocsKeyDown(int& Key, Qt::KeyboardModifiers Shift);
    void DetailGridDocsKeyDown(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers Shift);
    void DBGridDocsKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    void DetailGridKeyUp(TDBGridEh* Grid, int& Key, Qt::KeyboardModifiers Shift);
    void DBGridDocsDblClick();
    void DetailGridDocsDblClick(TDBGridEh* Grid);
    void DBGridDocsMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void DetailGridDocsMouseUp(TDBGridEh* Grid, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y);
    void DBGridDrawColumnCell(TDrawColumnCellInfo& Info);
    void DBMemoExit();
    void DBGridSelFilt(const QString& Text);
    void DetailGridSelFilt(const QString& Text);
    void GridSelDataChange();
    void DetailGridSelDataChange();
    void CurEditControlExit();
    void DetailCurEditControlExit();
    void DBGridSelCellClick();
    void DBGridSelKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    void DetailGridSelCellClick();
    void DetailGridSelKeyUp(int& Key, Qt::KeyboardModifiers Shift);
    // Opens the node's current input window (MenuModeInputClick) after a
    // double click in a grid, when it has a design and may be opened.
    void OpenInputWindowFromGrid();
    // Attaches the master grid's handlers (once, when the page is built).
    void WireGridEvents();
    // Attaches DBGridSel's handlers (once, when it is built on first use).
    void WireInputHelpGrid(TDBGridEh* Grid);
    // A detail grid got the focus: DetailGridEnter unless the focus only came
    // back with its window.
    void DetailGridEnterByFocus(TDBGridEh* Grid);
    // Attaches a detail grid's handlers (SetProcAndEvent; once per grid).
    void AttachDetailGridEvents(TDBGridEh* Grid);
    // Node opening: with input help the master grid's mouse-up is hooked,
    // without it its typing help is detached as well.
    void HookMasterGridInputHelp(bool hasHelp) override;

    // ---- Node settings dialogs ----
    void ChangeTableClick();
    void MenuItemChangeDataSourceClick();
    void PopMenuParaFormClick();
    void PopMenuParaFormDeleteClick();
    void ToolButtonFiltFormClick();
    void MenuDetailTableClick();
    void ToolButtonGridSetClick();
    void BitBtnInputHelpClick();
    void MenuCurNodeInfoClick();
    void PopMainMenuSaveParaToClick();
    // Shows the current node's hint (Template.CurNodeInfo) in PanelCurNodeInfo.
    void ShowCurNodeInfo() override;
    // Clears the current node's parameter window (Template.ParaForm) after
    // the question; true when it was cleared.
    bool ClearCurrentParaForm();

    // ---- Grid tools and library tools ----
    void MenuInfoTableSequenceClick();
    void MenuPopItemGridColSelectClick();
    // The opening of PopupMenuDBGrid on `Grid` (kept as the grid the menu's commands act on).
    void PopupMenuDBGridPopup(TDBGridEh* Grid = nullptr);
    void MenuPopItemGridPrintClick();
    void ToolButtonGridToPrintClick() override;
    void MenuDBGridEhExportClick();
    // The grid print preview: fit to the page width, in colour, the title above.
    void PrintDBGridEh(TDBGridEh* Grid, const QString& Title);
    // Gives a grid of the node page PopupMenuDBGrid as its context menu.
    void AttachGridPopupMenu(TDBGridEh* Grid);
    // The library tools of the tools menu.
    void MenuExeSQLClick();
    void MenuTablesEditClick();
    void MenuConversionMDBClick();

    // ---- Editors of rules, procedures, filters and field calculators ----
    void MenuInfoTableFiltClick();      // TFormRecFilt
    void MenuInfoTableFieldFieltClick();  // TFormFieldFilt
    void MenuInfoTableFieldOptionClick(); // TFormFieldOption
    void ToolButtonExeTempFiltClick();  // TFormRecFiltTemp
    void ToolButtonCVClick();           // TFormCV
    void buildNodeDataPage(QWidget* page);
};

// The controller of `frame`.
DataPageController& DataPageOf(MainFrame& frame);
