#pragma once
// TDlgQRSet ("报表设置", global DlgQRSet): the settings of the report
// designer's live report, shown beside the designer without waiting. Every
// control shows or sets a property of the report at once: paper, page size,
// orientation, columns, margins, the report's frame and font, the first-page
// header and last-page footer, the bands with their height and frame, the
// areas' background pictures, the data set and the two print scripts. It
// also holds the field import and the batch move and copy of objects.
#include <QDialog>
#include <QHash>
#include <QPointer>
#include <functional>

class DropDownComboBox;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;
class QSpinBox;
class TControl;
class TFormQRDesign;

class TDlgQRSet : public QDialog {
    Q_OBJECT
public:
    explicit TDlgQRSet(TFormQRDesign* designer);  // the owner
    ~TDlgQRSet() override;

    // ------------------------------------------------------------------ page
    QComboBox* ComboBoxPageSize = nullptr;
    QLineEdit* MaskEditQRPageWidth = nullptr;        // "宽:"
    QLineEdit* MaskEditQRPageHeight = nullptr;       // "高:"
    QComboBox* ComboBoxPO = nullptr;                 // "纸张竖放", "纸张横放"
    QLineEdit* MaskEditQRPageColums = nullptr;       // "列数:"
    QLineEdit* MaskEditQRPageColumsWidth = nullptr;  // "列宽:"
    QLineEdit* MaskEditQRPageTopMargin = nullptr;
    QLineEdit* MaskEditQRPageBottomMargin = nullptr;
    QLineEdit* MaskEditQRPageLeftMargin = nullptr;
    QLineEdit* MaskEditQRPageRightMargin = nullptr;
    QCheckBox* CheckBoxDrawTop = nullptr;
    QCheckBox* CheckBoxDrawBottom = nullptr;
    QCheckBox* CheckBoxDrawLeft = nullptr;
    QCheckBox* CheckBoxDrawRight = nullptr;
    QLineEdit* MaskEditFrameWidth = nullptr;  // "边框宽度" of the report
    QPushButton* ButtonFrameColor = nullptr;  // "颜色"
    QPushButton* ButtonQRFont = nullptr;      // "报表缺省字体"
    QCheckBox* CheckBoxFirstPagePrintHead = nullptr;
    QCheckBox* CheckBoxLastPagePrintfoot = nullptr;

    // ------------------------------------------------------------------ bands
    QListWidget* CheckListBoxBandsSelect = nullptr;
    QGroupBox* GroupBoxBand = nullptr;  // "当前带区属性设置"
    QLineEdit* MaskEditBandHeight = nullptr;
    QLineEdit* MaskEditBandFrameWidth = nullptr;
    QCheckBox* CheckBoxBandDrawTop = nullptr;
    QCheckBox* CheckBoxBandDrawBottom = nullptr;
    QCheckBox* CheckBoxBandDrawLeft = nullptr;
    QCheckBox* CheckBoxBandDrawRight = nullptr;

    // ------------------------------------------------------------------ pictures
    QGroupBox* RadioGroupSelectBand = nullptr;  // "当前图形操作带区："
    QButtonGroup* RadioGroupSelectBandItems = nullptr;
    QPushButton* ButtonLoadPic = nullptr;  // "导入背景图形"
    QCheckBox* CheckBoxImageAutoSize = nullptr;  // "自动大小"
    QCheckBox* CheckBoxAutoStrenth = nullptr;    // "自动缩放"

    // ------------------------------------------------------------------ data set and scripts
    DropDownComboBox* ComboBoxDataSet = nullptr;  // "数据源:"
    QPushButton* ButtonBefPrinExe = nullptr;  // "打印前执行脚本"
    QPushButton* ButtonAftPrinExe = nullptr;  // "打印后执行脚本"

    // ------------------------------------------------------------------ fields import
    QListWidget* CheckListBoxFieldsSelect = nullptr;  // "待选字段列表:"
    QCheckBox* CheckBoxHasLabel = nullptr;  // "字段标签"
    QCheckBox* CheckBoxHasShape = nullptr;  // "表格环绕"
    QCheckBox* CheckBoxFromGrid = nullptr;  // "表格顺序"
    DropDownComboBox* ComboBoxImportType = nullptr;  // "导入位置"
    QLineEdit* MaskEditControlTop = nullptr;   // "上距"
    QLineEdit* MaskEditControlLeft = nullptr;  // "左距"
    QLineEdit* MaskEditControlCol = nullptr;   // "列距"
    QLineEdit* MaskEditControlRow = nullptr;   // "行距"
    QPushButton* ButtonFieldsImport = nullptr;  // "开始导入"

    // ------------------------------------------------------------------ batch move and copy
    QRadioButton* RadioButtonMove = nullptr;  // "移动"
    QRadioButton* RadioButtonCopy = nullptr;  // "复制"
    QComboBox* ComboBoxSource = nullptr;  // "原 带 区:"
    QComboBox* ComboBoxTag = nullptr;     // "目标带区:"
    QSpinBox* SpinEditX = nullptr;  // "X方向位移"
    QSpinBox* SpinEditY = nullptr;  // "Y方向位移"
    QPushButton* ButtonOptionBegin = nullptr;  // "确定"

    QPushButton* OKBtn = nullptr;  // "关  闭"

    // ------------------------------------------------------------------ handlers
    void FormCreate();
    void FormShow();
    void FormActivate();
    void FormHide();
    void FormClose();
    void OKBtnClick();
    void ComboBoxPageSizeChange();
    void ComboBoxPOChange();
    void MaskEditQRPageWidthExit();
    void MaskEditQRPageHeightExit();
    void MaskEditQRPageTopMarginExit();
    void MaskEditQRPageBottomMarginExit();
    void MaskEditQRPageLeftMarginExit();
    void MaskEditQRPageRightMarginExit();
    void MaskEditQRPageColumsExit();
    void MaskEditQRPageColumsWidthExit();
    void MaskEdiBandtFrameWidth();  // leaving the report's frame width
    void MaskEditBandHeightExit();
    void MaskEditBandFrameWidthExit();
    // Enter in one of the ten page and band edits runs its leave handler.
    void MaskEditKeyDown(QLineEdit* edit, int key);
    void CheckBoxDrawTopClick();
    void CheckBoxDrawBottomClick();
    void CheckBoxDrawLeftClick();
    void CheckBoxDrawRightClick();
    void ButtonFrameColorClick();
    void ButtonQRFontClick();
    void CheckBoxFirstPagePrintHeadClick();
    void CheckBoxLastPagePrintfootClick();
    void CheckListBoxBandsSelectClick();
    // After the user toggled item `index` of the band list.
    void CheckListBoxBandsSelectClickCheck(int index);
    void CheckBoxBandDrawTopClick();
    void CheckBoxBandDrawBottomClick();
    void CheckBoxBandDrawLeftClick();
    void CheckBoxBandDrawRightClick();
    void RadioGroupSelectBandClick();
    void ButtonLoadPicClick();
    void CheckBoxImageAutoSizeClick();
    void CheckBoxAutoStrenthClick();
    void ComboBoxDataSetEnter();
    void ComboBoxDataSetChange();
    void ButtonBefPrinExeClick();
    void ButtonAftPrinExeClick();
    void CheckBoxFromGridClick();
    void ComboBoxImportTypeDropDown();
    void ButtonFieldsImportClick();
    void RadioButtonMoveClick();
    void RadioButtonCopyClick();
    void ButtonOptionBeginClick();

    // The chosen picture area (its index in the area list).
    int PictureArea() const;
    void SetPictureArea(int area);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc ends the dialog as closing it does.
    void done(int result) override;
    void hideEvent(QHideEvent* event) override;

private:
    void buildPage();
    QWidget* buildPageGroup();
    QWidget* buildBandGroup();
    QWidget* buildImportGroup();
    QWidget* buildBatchGroup();
    TControl* report() const;
    // The band of the item chosen in the band list; none when the report
    // does not have it.
    TControl* selectedBand() const;
    // The band list's checks follow the bands the report has.
    void checkBandsOfReport();
    void afterChange();  // the report is changed: marked, bands laid out again
    void showPageExtent();
    // A number edit's leave: acts only when its text was changed; a text
    // that is no number shows the property's value again and raises.
    void numberExit(QLineEdit* edit, TControl* target, const char* property, bool whole);
    void setReportFrameLine(const char* line, QCheckBox* box);
    void setBandFrameLine(const char* line, QCheckBox* box);
    void editScript(const char* property);
    void setDesignerEnabled(bool enabled);

    QPointer<TFormQRDesign> designer_;
    bool loading_ = false;  // controls are being filled from the report
    bool closed_ = false;
    // The leave handler of each number edit.
    QHash<QObject*, std::function<void()>> exitHandlers_;
};

// The open settings dialog, nullptr when none is open.
extern TDlgQRSet* DlgQRSet;
