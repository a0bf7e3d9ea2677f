#pragma once
// TFormGraph "系统流程图": the window in which the flow charts are generated,
// looked at, edited like a drawing, saved, opened, printed and exported. One
// shown graph control (SimpleGraph) and three kept charts: the table chart
// (Tag 1), the node-flow chart (Tag 2) and an outside chart opened from a
// file or made new (Tag 3); the pages switch the shown graph between them.
#include "docs/flow_chart.h"

#include <QMainWindow>
#include <QPointF>
#include <functional>
#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;
class TSimpleGraph;

class TFormGraph : public QMainWindow {
    Q_OBJECT
public:
    explicit TFormGraph(QWidget* owner = nullptr);
    ~TFormGraph() override;

    // ---- Components ----
    TSimpleGraph* SimpleGraph = nullptr;
    TSimpleGraphDoc* SimpleGraphTables = nullptr;  // Tag 1
    TSimpleGraphDoc* SimpleGraphTree = nullptr;    // Tag 2
    TSimpleGraphDoc* SimpleGraphLoad = nullptr;    // Tag 3
    // The chart the shown graph holds now (1, 2 or 3).
    int SimpleGraphTag = 1;
    QTabWidget* PageControl = nullptr;
    QWidget* TabSheetTables = nullptr;  // "信息表间数据流程图"
    QWidget* TabSheetTree = nullptr;    // "管理树节点间数据流程图"
    QWidget* TabSheetLoad = nullptr;    // "外部流程图"
    QCheckBox* MastDet = nullptr;
    QCheckBox* SQL = nullptr;
    QCheckBox* SQLFiledRep = nullptr;
    QCheckBox* HelpInput = nullptr;
    QCheckBox* DBComboBoxHelp = nullptr;
    QCheckBox* CheckBoxMidTable = nullptr;
    QPushButton* ButtonTablePL = nullptr;  // "重排流程图"
    QPushButton* ButtonTreeLCT = nullptr;  // "刷新节点流程图"
    QComboBox* FontName = nullptr;
    QComboBox* FontSize = nullptr;
    int FontSizeTag = 8;  // the font size in use
    QLabel* StatusPanels[8] = {};
    QMenu* ObjectsPopup = nullptr;
    QMenu* DesignerPopup = nullptr;

    // ---- Commands ----
    QAction *MenuItemLCT = nullptr, *MenuItemCurNodeLCT = nullptr;
    QAction *FileNew = nullptr, *FileOpen = nullptr, *FileMerge = nullptr, *FileSave = nullptr,
            *FileSaveAs = nullptr, *ExportMetafile = nullptr, *ExportBitmap = nullptr, *FilePrint = nullptr,
            *FileExit = nullptr;
    QAction *EditCut = nullptr, *EditCopy = nullptr, *EditPaste = nullptr, *EditDelete = nullptr,
            *EditSelectAll = nullptr, *EditInvertSelection = nullptr, *EditMakeAllSelectable = nullptr,
            *EditBringToFront = nullptr, *EditSendToBack = nullptr, *EditAlign = nullptr, *EditSize = nullptr,
            *EditLockNodes = nullptr, *EditLockLinks = nullptr, *EditProperties = nullptr;
    QAction *FormatBold = nullptr, *FormatItalic = nullptr, *FormatUnderline = nullptr, *FormatAlignLeft = nullptr,
            *FormatCenter = nullptr, *FormatAlignRight = nullptr, *FormatAlignTop = nullptr,
            *FormatVCenter = nullptr, *FormatAlignBottom = nullptr;
    QAction* ObjectsNone = nullptr;
    QAction* ObjectsShapes[7] = {};  // ObjectsRectangle ... ObjectsHexagon
    QAction* ObjectsLink = nullptr;
    QAction *ViewZoomIn = nullptr, *ViewZoomOut = nullptr, *ViewActualSize = nullptr, *ViewWholeGraph = nullptr,
            *ViewGrid = nullptr, *ViewFixScrolls = nullptr, *ViewTransparent = nullptr, *ViewPan = nullptr;
    QAction *LinkAddPoint = nullptr, *LinkRemovePoint = nullptr, *LinkGrow = nullptr, *LinkShrink = nullptr,
            *LinkRotateCW = nullptr, *LinkRotateCCW = nullptr, *LinkReverse = nullptr;
    QAction *OptionsConfirmDeletion = nullptr, *OptionsConfirmHookLink = nullptr;
    QAction *ClipboardNative = nullptr, *ClipboardBitmap = nullptr, *ClipboardMetafile = nullptr;
    QAction *PMenuItemDataIn = nullptr, *PMenuItemDataOut = nullptr, *PMenuItemDataInSelect = nullptr,
            *PMenuItemDataOutSelect = nullptr;

    // ---- State ----
    bool IsReadOnly = false;
    QString SaveFileName = QStringLiteral("Untitled");
    QPointF PopupPos;
    int RemovePointIndex = -1;  // the point the remove-point command removes

    // Where the charts are read from (nullptr while no library is open) and
    // the information node selected in the main window (0: none); set by
    // the documentation controller.
    std::function<std::unique_ptr<FlowChartSource>()> SourceFactory;
    std::function<int()> SelectedNodeId;

    // ---- Generation and the flow pages ----
    void MenuItemLCTClick();
    void MenuItemCurNodeLCTClick();
    void MastDetClick();
    void SQLClick();
    void SQLFiledRepClick();
    void HelpInputClick();
    void DBComboBoxHelpClick();
    void CheckBoxMidTableClick();
    void ButtonTablePLClick();
    void ButtonTreeLCTClick();
    void PMenuItemDataInClick();
    void PMenuItemDataOutClick();
    void PMenuItemDataInSelectClick();
    void PMenuItemDataOutSelectClick();
    void TabSheetTablesShow();
    void TabSheetTreeShow();
    void TabSheetLoadShow();

    // ---- File commands ----
    void FileNewExecute();
    void FileOpenExecute();
    void FileMergeExecute();
    void FileSaveExecute();
    void FileSaveAsExecute();
    void ExportMetafileExecute();
    void ExportBitmapExecute();
    void FilePrintExecute();
    // Asks whether to save a changed graph; false when the user cancelled.
    bool AskToSave();

    // ---- Edit, format, objects, view and link commands ----
    void EditCutExecute();
    void EditCopyExecute();
    void EditPasteExecute();
    void EditDeleteExecute();
    void EditSelectAllExecute();
    void EditInvertSelectionExecute();
    void EditMakeAllSelectableExecute();
    void EditBringToFrontExecute();
    void EditSendToBackExecute();
    void EditAlignExecute();
    void EditSizeExecute();
    void EditPropertiesExecute();
    // Bold (0), italic (1), underline (2) on or off for each selected object.
    void FormatFontStyle(int style, bool on);
    void FormatAlignment(TAlignment alignment);
    void FormatLayout(TTextLayout layout);
    void FontNameChange();
    void FontSizeChange();
    void ObjectsNoneExecute();
    void ObjectsShapeExecute(int shape);
    void ObjectsLinkExecute();
    void LinkAddPointExecute();
    void LinkRemovePointExecute();
    void ObjectsPopupPopup();

    // The enabled and checked states of the commands (run on every change).
    void UpdateActions();

    // ---- Events of the shown graph ----
    void GraphCommandModeChange();
    void GraphZoomChange();
    void GraphChange();
    void GraphObjectSelect();
    void GraphObjectChange(TGraphObject* object);
    void GraphNodeMoveResize(TGraphNode* node);
    void GraphObjectInsert(TGraphObject* object);
    void GraphMouseMove(const QPointF& pos);
    bool GraphCanHookLink(TGraphLink* link, int pointIndex, TGraphObject* target);
    bool GraphCanLinkObjects(TGraphObject* source, TGraphObject* target);
    bool GraphCanRemoveObject(TGraphObject* object);

    // Makes a page the active one and runs its show handler.
    void ShowPage(QWidget* page);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QAction* action(const char* name, const QString& caption, const QKeySequence& key,
                    const std::function<void()>& handler, bool checkable = false);
    void buildActions();
    void buildMenus();
    void buildPages();
    void showPage(TSimpleGraphDoc* kept, int tag);
    void saveTo(const QString& fileName);
    bool askSaveFileName();
    void generate(int onlyNode);
    void styleSelected(const std::function<void(TGraphObject*)>& f);
    TGraphNode* singleSelectedNode() const;
    TSimpleGraphDoc* keptGraph(int tag) const;
    bool kindVisible(TPenStyle style) const;
    bool switching_ = false;
};

// The window's one instance.
extern TFormGraph* FormGraph;
// "系统流程图": creates the window on first use with `owner` (`setup` then
// gives it its source of charts), shows it maximised, not modal, on top.
void ShowFormGraphWindow(QWidget* owner, const std::function<void(TFormGraph&)>& setup = {});
