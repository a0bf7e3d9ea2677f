#pragma once
// TFormInput ("录入窗口", global FormInput): the run-time data-entry window of
// an information node. Each showing rebuilds it from the design of the
// current InputType row and binds every control to the node's master data
// set (DocSource over Tabledoc) or to a run-time detail data set; it owns no
// data sets. Saving is the data sets' own post; the window adds "增加", the
// navigator handlers, the date pickers, the rule check on leaving an edit and
// the closing sequence.
#include "inputdesign/design_blob.h"
#include "core/sql_text.h"

#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <memory>

class QAction;
class QGroupBox;
class QMenu;
class QPushButton;
class QPixmap;
class QScrollArea;
class QTabWidget;
class QToolButton;
class TDataSet;
class TDataSource;
class TDBGridEh;
class TDBNavigator;
class TStatusBar;
class TWebBrowser;
class TColumnEh;
class TTreeNode;
class TWebBrowser;
class DataSetGridModel;
class TField;
struct GridInputHelp;

// What an input window works on: the name and design stream of one of the
// node's input windows and the data sources its bindings resolve to.
struct InputWindowContent {
    bool found = false;           // false: there was no input window row
    QString name;                 // InputTypeName
    QByteArray design;            // InputType (empty: no design yet)
    DesignBindingContext sources;
};
// The node's current input window row (DataMdl->TableInputType) and the
// data module's data sources of the open node.
InputWindowContent CurrentInputWindowContent();

class TFormInput : public QDialog {
    Q_OBJECT
public:
    explicit TFormInput(QWidget* owner = nullptr);
    ~TFormInput() override;

    // ------------------------------------------------------------------
    // Fixed controls
    // ------------------------------------------------------------------
    QTabWidget* PageControl = nullptr;
    QWidget* TabSheetInput = nullptr;  // "信息操作"
    QWidget* TabSheetHelp = nullptr;   // "使用指南"
    QScrollArea* ScrollBoxModeInput = nullptr;
    QWidget* PanelView = nullptr;  // the view of PanelInputDesign inside the scroll box
    QGroupBox* PanelDBGridSel = nullptr;  // "辅助录入(&H)"
    TDBGridEh* DBGridSel = nullptr;
    QWidget* PanelInput = nullptr;  // the bottom bar
    TDBNavigator* DBNavigator2 = nullptr;
    QPushButton* ButtonSaveAndAdd = nullptr;  // "增加"
    QToolButton* SpeedButtonPrintRpt = nullptr;   // "打印预览(Ctrl+Q)"
    QToolButton* SpeedButtonPrint = nullptr;     // "开始打印(Ctrl+P)"
    QMenu* PopupMenuPrintRpt = nullptr;          // reports to preview
    QMenu* PopupMenuPrint = nullptr;             // reports to print, print all
    QToolButton* SpeedButtonFiltSet = nullptr;     // "查询状态(Ctrl+F)"
    QToolButton* SpeedButtonExeFilt = nullptr;  // "执行查询(Ctrl+E)"
    QToolButton* SpeedButtonFiltForm = nullptr;   // "刷新/重新查询(Ctrl+R)"
    QAction* ActionSaveAndAdd = nullptr;         // Ctrl+A
    QAction* ActionQ = nullptr;                  // Ctrl+Q
    QAction* ActionP = nullptr;                  // Ctrl+P
    // The picture menu of data-bound picture boxes ("导入图像", "导出图像",
    // "清空图像", "图像处理") and the help list's menu ("选定内容以增加记录方式填充").
    QMenu* PopupMenuPic = nullptr;
    QAction* ImPortPic = nullptr;
    QAction* ExPortPic = nullptr;
    QAction* ClearPic = nullptr;
    QAction* PopMenuItemImageOption = nullptr;
    QMenu* PopupMenuHelpInputAddRec = nullptr;
    // The control the picture menu was opened on, or the picture box last double-clicked.
    QPointer<TControl> PopupComponent;

    // The design's components: the window's members the design is read into.
    InputDesignParts Parts;
    TControl* PanelInputDesign = nullptr;
    TControl* InputBackGround = nullptr;
    TDBCtrlGrid* DBCtrlGridDocTable = nullptr;
    TControl* ImageDocTable = nullptr;
    TTreeView* TreeInputHelp = nullptr;
    TControl* PageControlInput = nullptr;

    // The current input-help control; cleared by every build.
    TControl* CurEditControl = nullptr;
    // Grid sums must be recomputed: set when a grid is entered and by the
    // data module's record events (a post, a delete) while the window is open.
    bool SumsStale = false;

    // ------------------------------------------------------------------
    // Building
    // ------------------------------------------------------------------
    void FormCreate();
    // Builds the window from `content`; without an argument from the node's
    // current input window row.
    void FormShow(const InputWindowContent& content);
    void FormShow();
    // What the window was last built from.
    const InputWindowContent& Content() const { return content_; }
    void FormActivate();
    // The closing sequence; false when a post was refused and the window stays open.
    bool FormClose();
    void SyncReadOnly();
    void ScrollBoxModeInputResize();
    void FormResize() {}
    void ControlBarResize() {}
    // "D" + class name + the smallest free number among the three containers.
    QString GetContolName(const QString& ClassName) const;
    TDataSource* HintToDataSource(const QString& Hint) const;
    QString HintToFieldName(const QString& Hint) const;
    // The view of a design control (nullptr when it has none).
    QWidget* ViewOf(const TControl* control) const;

    // ------------------------------------------------------------------
    // Editing and closing
    // ------------------------------------------------------------------
    void ButtonSaveAndAddClick();
    void DBNavigator2BeforeAction(int Button);
    void DBNavigator2Click(int Button);
    void DesignNavigatorClick(TControl* Sender, int Button);
    void DateTimePickerCloseUp(TControl* Sender);
    void DateTimePickerDropDown(TControl* Sender);
    void DBEditEnter(TControl* Sender);
    void DBEditExit(TControl* Sender);
    void DBLookupComboBoxEnter(TControl* Sender);
    void MenuItemSelecedAddRecClick();
    void PanelInputDesignEnter();

    // ------------------------------------------------------------------
    // Reports of the node (inputwindow/form_input_print.cpp)
    // ------------------------------------------------------------------
    // "打印预览" (Ctrl+Q): the current report in the preview, through the
    // main window's report command (which checks the right and the design).
    void SpeedButtonPrintRptClick();
    // "开始打印" (Ctrl+P): with the node's report right, the current report
    // printed directly between its scripts; refused while the master record
    // is being edited or when the report has no stored design.
    void SpeedButtonPrintClick();
    // The report lists of the two buttons, filled on their first opening:
    // one item per report of the node ("QRptName"/"QRptPrintName" and the
    // row), the print list closing with "依次打印所有..." when it holds more
    // than one report.
    void PopupMenuPrintRptPopup();
    void PopupMenuPrintPopup();
    // Item Row previews or prints that report; the print-all item prints
    // every report in turn, each between its own scripts.
    void PopupMenuItemClick(int Row);
    void PopupMenuItemPrintClick(int Row);
    void PrintAllReports();

    // ------------------------------------------------------------------
    // Buttons, links and file fields (inputwindow/form_input_links.cpp)
    // ------------------------------------------------------------------
    // A button's script (its HelpKeyword) runs through the script engine.
    void ScriptButtonClick(TControl* Sender);
    // A button's command link (its Hint, upper-cased and trimmed): "@O" runs
    // now, "@T" and "@P" (its "PARA(" field names filled from the record)
    // are queued for the main window and the window closes.
    void ButtonExeClick(TControl* Sender);
    // A label whose caption begins "HTTP://" opens it (relative markers
    // resolved against the library's folder).
    void LabelClick(TControl* Sender);
    // The "▲" of a file field: a chosen file is copied into the library's
    // "Files" folder and the field takes its bare name.
    void SubmitFileClick(TControl* Sender);
    // A data text's value as a link: an address, an "@O:" link (asked
    // first, the record wrote it) or a mail address.
    void DBTextClick(TControl* Sender);
    void DBTextMouseMove(TControl* Sender);
    // A file field's data text opens its file in "Files".
    void FileTextClick(TControl* Sender);
    // Command links in the design's web page run instead of being followed.
    void WebBrowserBeforeNavigate2(TWebBrowser* Sender, const QString& URL, bool& Cancel);
    // The name of the Index-th (from 0) placeholder of a link's "PARA(" part;
    // empty when there is none.
    static QString FindParamD(const QString& Text, int Index);

    // ------------------------------------------------------------------
    // Handlers of the window's other commands (input help, detail grids,
    // queries). Pictures, OLE objects and rich text:
    // form_input_pictures.cpp and form_input_rich_text.cpp.
    // ------------------------------------------------------------------
    void DetailGridEnter(TControl* Sender);
    void DBRichEditDblClick(TControl* Sender);
    void DBComboBoxEnter(TControl* Sender);
    void DBComboBoxExit(TControl* Sender);
    void CurEditControlEnter(TControl* Sender);
    void CurEditControlChange(TControl* Sender);
    void CurEditControlKeyDown(TControl* Sender, int& Key);
    void ExpTran(TControl* Sender);
    void DBImageDblClick(TControl* Sender);
    void DBImageExDblClick(TControl* Sender);
    void DBEditImageDblClick(TControl* Sender);
    void ImPortPicClick();
    void ExPortPicClick();
    void ClearPicClick();
    void PopMenuItemImageOptionClick();
    // Pictures (form_input_pictures.cpp): the menu's enabling, import and
    // export of a picture box, and the picture window over the pop-up component.
    void PopupMenuPicPopup();
    void DBImageLoad(TControl* Control);
    void DBImageSaveAs(TControl* Control);
    void showPictureWindow(bool viewOnly);
    // Rich-text boxes (form_input_rich_text.cpp): typing puts the record into edit.
    void DBRichEditKeyUp(TControl* Sender);
    // OLE containers: the object loaded from the bound field (none: emptied),
    // closed when the container is left, and the container's mouse handling.
    void OleContainerRead(TControl* Container, const QString& Field);
    void OleContainerDeactivate(TControl* Sender);
    void OleContainerMouseDown(TControl* Sender);

    // ------------------------------------------------------------------
    // Sums status bars (form_input_sums.cpp)
    // ------------------------------------------------------------------
    // The sums bar of a designed grid (one under each grid of the panel and
    // the pages that has integer, float or BCD columns), or nullptr.
    TStatusBar* SumsStatusBar(TControl* Grid) const;
    // Recomputes the grid's sums by the database over the grid's rows: the
    // master's statement with its filter, or a detail's statement with the
    // condition of the master's current row. A statement the database
    // refuses leaves the panels blank. Clears SumsStale.
    void RefreshStatusbar(TControl* Grid);
    // Keeps the bar's panels under the grid's columns as a cell is drawn.
    void DBGridDocDrawColumnCell(TControl* Grid, const QRect& Rect, TColumnEh* Column);

    // ------------------------------------------------------------------
    // Help page "使用指南" (form_input_help_page.cpp)
    // ------------------------------------------------------------------
    TWebBrowser* WebBrowserHelp = nullptr;
    QScrollArea* ScrollBoxHelp = nullptr;
    // Builds the help page on the first showing of its tab.
    void TabSheetHelpShow();
    // One entry of the picture strip: a caption, or a framed picture with
    // its caption beside it.
    void AddHelpItem(const QPixmap* Picture, const QString& Text, bool Bold, int Left);
    // The page's sections: the window in general (when the node's data is
    // open and the window is designed), and the input help of the edits and
    // grids.
    QString InputWindowHelpHtml() const;
    QString InputHelpNotesHtml() const;
    // The grid entries of the input-help notes, numbered on from Number.
    QString GridsHelpNotesHtml(int& Number) const;
    QString GridHelpNotesHtml(const QString& GridKey) const;

    // ------------------------------------------------------------------
    // Query by form (form_input_query.cpp)
    // ------------------------------------------------------------------
    QAction* ActionF = nullptr;  // Ctrl+F
    QAction* ActionE = nullptr;  // Ctrl+E
    QAction* ActionR = nullptr;  // Ctrl+R
    void SpeedButtonFiltSetClick();
    void SpeedButtonExeFiltClick();
    void SpeedButtonFiltFormClick();
    // The rows of a detail data set that belong to the master's current row.
    BoundSql GetMasterFiltStr(const TDataSet* DataSet) const;

    // ------------------------------------------------------------------
    // Input help of edit boxes and combo boxes (form_input_help.cpp)
    // ------------------------------------------------------------------
    void CurEditControlExit(TControl* Sender);
    void GridSelDataChange();
    void DBGridSelCellClick();
    void DBGridSelKeyUp();
    void DBGridSelKeyDown(int& Key);
    void DBGridSelEnter();
    void DBGridSelColEnter();
    void DBGridSelDrawColumnCell(const QRect& Rect, TColumnEh* Column, const QString& Text);
    void ShowHelpGrid();
    void PlaceHelpGrid(const QPoint& ScreenPoint, int ControlHeight);
    // The per-column help of the design's grids (by grid key and field).
    TTreeNode* GetNodeOfTableORSQL(const QString& Key) const;
    int GetCurDetailTablesInputHelpFieldsCount(const QString& Key) const;
    QString GetCurDetailTablesInputHelpFieldName(const QString& Key, int Index) const;
    QString GetCurDetailTablesInputHelpFieldHelpTableName(const QString& Key, const QString& Field) const;
    QString GetCurDetailTablesInputHelpFieldHelpFieldName(const QString& Key, const QString& Field) const;
    int GetCurDetailTablesInputHelpFieldShowHelpTableFieldsCount(const QString& Key, const QString& Field) const;
    QString GetCurDetailTablesInputHelpFieldShowHelpTableFieldName(const QString& Key, const QString& Field,
                                                                   int Index) const;
    int GetCurDetailTablesInputHelpFieldReplaceFieldsCount(const QString& Key, const QString& Field) const;
    QString GetCurDetailTablesInputHelpFieldReplaceFieldName(const QString& Key, const QString& Field,
                                                             int Index) const;
    QString GetCurDetailTablesInputHelpFieldReplaceByFieldName(const QString& Key, const QString& Field,
                                                               const QString& ReplaceField) const;
    bool GetCurDetailTablesShowHorizontal(const QString& Key) const;
    // ------------------------------------------------------------------
    // Detail grids (form_input_grids.cpp)
    // ------------------------------------------------------------------
    void SetProcAndEvent(TControl* Grid);
    void DetailDBGridDocsColEnter(TControl* Grid);
    void DetailDBGridDocsColHelpSet(TControl* Grid);
    void DetailGridDocsKeyDown(TControl* Grid, int& Key);
    void DetailGridKeyUp(TControl* Grid, int& Key);
    void DetailGridDocsMouseUp(TControl* Grid);
    void DetailGridSelFilt(const QString& Text);
    void DetailGridSelDataChange();
    void DetailCurEditControlExit();
    // The grid key of a data set: "(主表)" for the master, else its detail-table key.
    QString GridKeyOf(const TDataSet* DataSet) const;
    // What a pick in the help list and a key released in it do: the edit
    // boxes' handlers, or a detail grid's while one is entered.
    std::function<void()> HelpListCellClick;
    std::function<void()> HelpListKeyUp;

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Container { Panel, Grid, Pages };
    void clearDesign();
    void buildWebPage();
    void bindAndHook(TComponent* container, Container kind);
    void hookHelpTree(bool pagesToo);
    void addDatePicker(TControl* edit, TComponent* container, Container kind, bool narrowEdit = true);
    void hookOleContainer(TControl* container, bool reload);
    void hookPictureMenu(TControl* picture);
    void addSubmitButton(TControl* edit, TComponent* container);
    void addSumFooter(TControl* grid);
    void addSumsStatusBar(TControl* grid);
    void setupHelpPage();
    void applyStatementList(TControl* combo);
    void setupHelpList();
    QWidget* helpFocusView() const;
    bool ownsFocus(const QWidget* view) const;
    // Binds and opens a help statement (the parameter message when one is
    // missing: false); the list's columns are cleared.
    bool openHelpList(const QString& command, TDataSet* own);
    void addHelpColumns(const QStringList& fields);
    // The help of the current grid's selected column, with a help row to copy from.
    std::optional<GridInputHelp> currentColumnHelp(TField*& field) const;
    void refreshStaleSums(TControl* grid);
    bool gridHasProcedures(const TDataSet* ds) const;
    bool mayAppendTo(const TDataSet* ds) const;
    // "增加" is offered only where the user may add a master record, the
    // report buttons only with the node's report right.
    void syncRightsButtons();
    DataSetGridModel* helpModel_ = nullptr;
    TControl* firstFocusControl() const;
    void focusFirstControl();
    void postPending(bool cancelInstead);
    void logWindow(const QString& action);
    QString GetContolNameIn(const QString& ClassName) const;
    std::unique_ptr<TComponent> root_;
    InputWindowContent content_;
    bool closing_ = false;
    bool released_ = false;
};

// The open input window, nullptr when none is open.
extern TFormInput* FormInput;

// Opens the current InputType row in the input window (the rights, the null
// design, the modal showing and the queued command link after it).
void OpenInputWindow();
