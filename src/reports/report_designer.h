#pragma once
// TFormQRDesign ("报表设计", global FormQRDesign): the designer of one stored
// report, the current row of DataMdl->TableQRep, edited live on the report
// component QuickRep. A rubber band drawn in a band places the palette's
// printable into the band under the pointer; a press selects an object and
// dragging moves it; eight handles resize it; the tool bar copies, deletes,
// stacks, clears, saves, reloads and previews; the property pane on the right
// edits the selected object, opening the expression builder and the rich-text
// editor. The fourth variant of the one designer window.
#include "inputdesign/designer_window.h"
#include "reports/report_designer_rules.h"

#include <QPoint>
#include <QPointer>
#include <array>

class QComboBox;
class QFrame;
class QGraphicsProxyWidget;
class QGraphicsView;
class QLineEdit;
class QMouseEvent;
class QPushButton;
class TDataSet;

class TFormQRDesign : public DesignerWindow {
    Q_OBJECT
public:
    explicit TFormQRDesign(QWidget* owner = nullptr);
    ~TFormQRDesign() override;

    // ------------------------------------------------------------------ window
    QScrollArea* ScrollBox1 = nullptr;  // the design area (the shell's)
    std::array<QToolButton*, QRToolCount> ToolButtons{};
    QToolButton* ToolButton(QRTool tool) const { return ToolButtons[size_t(tool)]; }
    QToolButton* SpeedButtonObjectCopy = nullptr;  // "复制当前对象"
    QToolButton* BitBtnCurControlDel = nullptr;    // "删除"
    QToolButton* ButtonDlgQRSet = nullptr;         // "报表设置"
    QToolButton* ButtonQRSave = nullptr;           // "以当前文档名保存报表"
    QToolButton* BitBtnLoadQRRep = nullptr;        // "打开报表"
    QToolButton* BitBtnClear = nullptr;            // "清空报表"
    QToolButton* BitBtnFront = nullptr;            // "前面"
    QToolButton* BitBtnBack = nullptr;             // "后面"
    QToolButton* BitBtnQRShow = nullptr;           // "预览报表"
    QComboBox* ComboBoxQRZoom = nullptr;           // "显示比例"

    TControl* QuickRep = nullptr;  // the report being designed
    QPointer<QFrame> AddBox;       // the rubber band drawn while placing

    // ------------------------------------------------------------------ property pane
    QLineEdit* MaskEditCaption = nullptr;
    QLineEdit* MaskEditLeft = nullptr;
    QLineEdit* MaskEditTop = nullptr;
    QLineEdit* MaskEditWidth = nullptr;
    QLineEdit* MaskEditHeight = nullptr;
    QComboBox* ComboBoxAlignment = nullptr;
    QComboBox* ComboBoxAutoSIze = nullptr;
    QComboBox* ComboBoxAutoStretch = nullptr;
    QComboBox* ComboBoxEnabled = nullptr;
    QPushButton* ButtonFont = nullptr;
    QPushButton* ButtonFrameColor = nullptr;
    QComboBox* ComboBoxFrameDrawTop = nullptr;
    QComboBox* ComboBoxFrameDrawBottom = nullptr;
    QComboBox* ComboBoxFrameDrawLeft = nullptr;
    QComboBox* ComboBoxFrameDrawRight = nullptr;
    QComboBox* ComboBoxFrameStyle = nullptr;
    QLineEdit* MaskEditFrameWidth = nullptr;
    QComboBox* ComboBoxTransparent = nullptr;
    QComboBox* ComboBoxWordWrap = nullptr;
    DropDownComboBox* ComboBoxDataSet = nullptr;
    DropDownComboBox* ComboBoxDataField = nullptr;
    QLineEdit* MaskEditMask = nullptr;
    QPushButton* ButtonExpression = nullptr;
    QComboBox* ComboBoxResetAfterPrint = nullptr;
    QComboBox* ComboBoxRemoveBlankLines = nullptr;
    QPushButton* ButtonBrushColor = nullptr;
    QComboBox* ComboBoxBrushStyle = nullptr;
    QPushButton* ButtonPenColor = nullptr;
    QComboBox* ComboBoxPenMode = nullptr;
    QComboBox* ComboBoxPenStyle = nullptr;
    QLineEdit* MaskEditPenWidth = nullptr;
    DropDownComboBox* ComboBoxShape = nullptr;
    QComboBox* ComboBoxSysDataType = nullptr;
    QComboBox* ComboBoxStretch = nullptr;
    QComboBox* ComboBoxCenter = nullptr;
    QWidget* RowEditor(QRPropRow row) const { return ScrollBoxPropTable->Editor(int(row)); }

    // ------------------------------------------------------------------ state
    QRTool CurrentTool() const { return QRTool(PaletteTool()); }
    QPoint PressPoint() const { return press_; }

    // ------------------------------------------------------------------ life cycle
    void FormCreate() {}
    void FormShow();
    void FormActivate() override;

    // ------------------------------------------------------------------ placing, selecting, moving
    // The design area's mouse handling: sees the design's mouse events with
    // the control whose view was pressed; never consumes what it does not use.
    bool ApplicationEventsMessage(TControl* window, QMouseEvent* event);
    void QRBeginDrag(int x, int y);
    void QRDrawBox(int x, int y);
    void QRAddObj(TControl* container);
    void QRControlMove(int x, int y);
    void SelectBoxSetParent(TControl* object);
    void SelectBoxMove(TControl* object);
    void SelectBoxShow();
    void SelectBoxHide();
    // The prefix and the smallest number no object of the report bears (any case).
    QString GetQRContolName(const QString& prefix) const;
    void SelectObject(TControl* object);
    // No object is selected any more; the handles are hidden.
    void ClearSelectedObject() { ClearSelection(); }

    // ------------------------------------------------------------------ commands
    void ComboBoxSelectObjectDropDown();
    void ComboBoxSelectObjectClick();
    void BitBtnCurControlDelClick();
    void BitBtnFrontClick();
    void BitBtnBackClick();
    void ComboBoxQRZoomChange();
    void ButtonDlgQRSetClick();
    void Splitter5CanResize();
    void ButtonQRSaveClick();
    void BitBtnLoadQRRepClick();
    void BitBtnClearClick();
    void SpeedButtonObjectCopyClick();
    void BitBtnQRShowClick();
    void QuickRepInit();
    // A report built elsewhere becomes the design (an in-memory copy through
    // the component stream); the caller keeps its own.
    void TakeReport(const TControl* report);
    // Whether the current report row holds a stored report.
    bool CurrentRowStored() const;
    // The bands stacked as a page shows them, inside the margins (after
    // bands were switched on or off).
    void LayoutBands();
    // The scale the design is drawn at: the report's zoom (full size for a
    // zoom of none or less).
    double ZoomFactor() const;

    // ------------------------------------------------------------------ property pane
    void StringGridObjPropUpdate();
    void ScrollBoxPropTableResize();
    void ComboBoxDataSetEnter();
    void ComboBoxDataSetChange();
    void ComboBoxDataFieldDropDown();
    void ComboBoxDataFieldChange();
    void ComboBoxDataFieldEnter();
    void ComboBoxShapeDropDown();
    void MaskEditCaptionChange();
    void MaskEditLeftExit();
    void MaskEditTopExit();
    void MaskEditWidthExit();
    void MaskEditHeightExit();
    void MaskEditFrameWidthExit();
    void MaskEditMaskExit();
    void MaskEditPenWidthExit();
    // The lists: choosing an entry writes that row's property to the object it acts on.
    void ListRowChange(QRPropRow row);
    void ComboBoxSysDataTypeChange();
    void ButtonFontClick();
    void ButtonFrameColorClick();
    void ButtonBrushColorClick();
    void ButtonPenColorClick();
    void ButtonExpressionClick();

protected:
    void PaletteToolClicked(int tool) override;
    void RefreshPropertyPane() override { StringGridObjPropUpdate(); }
    QString CloseQuestion() const override { return QStringLiteral("是否将当前报表格式保存?"); }
    void SaveDesign() override { ButtonQRSaveClick(); }
    void AfterClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildToolBar();
    void buildPropertyPane();
    void setTool(QRTool tool);
    void markReportModified() { markModified(); }
    bool inDesignArea(const QPoint& global, int insideRightBottom = 0) const;
    // The rubber band, made again when the band it lay on was freed.
    QFrame* rubberBand();
    QRect globalRectOf(const TControl* control) const;
    // Screen positions of points of a design view and back, through the
    // zoom's scale when the page is drawn zoomed.
    QPoint toScreen(const QWidget* view, const QPoint& local) const;
    QPoint fromScreen(const QWidget* view, const QPoint& global) const;
    void positionRowExit(QRPropRow row, QLineEdit* edit);
    TControl* actingOn(QRPropRow row) const;
    void chooseColor(const char* property);
    // The data set of a data-set entry: the master for "(主表)", a detail
    // table by its name; none when the node has no such detail.
    TDataSet* dataSetOfEntry(const QString& entry) const;
    void showDataBinding(TControl* object);

    // Draws the design at the report's zoom: the page's view goes into a
    // scaled view of its own the first time the zoom is not 100.
    void drawZoomed();
    QPointer<QGraphicsView> zoomView_;
    QPointer<QGraphicsProxyWidget> zoomPage_;

    QPoint press_;        // where the last press was
    bool moved_ = false;  // the selected object moved since the last press
    bool settingsShown_ = false;
    // The stored report could be read only in part: what is on screen is not
    // the whole report, so saving it would overwrite the stored one with less.
    // A clear or a load that reads the whole report ends it.
    bool partlyRead_ = false;
};

// The open designer, nullptr when none is open.
extern TFormQRDesign* FormQRDesign;
