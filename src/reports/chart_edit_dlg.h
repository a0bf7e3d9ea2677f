#pragma once
// TChartEditDlg ("图形编辑"): the chart designer. It has no chart of its own:
// every control acts at once on the chart window's live chart and on its
// series definition tree; the chart window's save stores both. This file
// holds the frame, the series list, the data page and the export; the
// property pages of the chart and of the series are built beside it.
#include <QDialog>
#include <QPointer>

class DropDownComboBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTabWidget;
class ChartPageBinder;
class QTreeWidget;
class QTreeWidgetItem;
class TChartRadioGroup;
class TChartSeries;
class TDataSet;
class TDBChart;
class TDBGridEh;
class TFormChart;
class TPersistent;
class TTreeNodes;

// Which fields a field list of the data page offers.
enum class ChartFieldFilter { All, XValues, YValues };
// The fields of a grid's data set that have a grid column, in column order,
// of the kinds the filter lets through (X: integer, floating point, BCD and
// date-time fields; Y: integer, floating point and BCD fields).
QStringList ChartGridFields(TDBGridEh* grid, ChartFieldFilter filter);
// A file name with the export's extension added when it has none.
QString ChartExportFileName(const QString& chosen, const QString& extension);

class TChartEditDlg : public QDialog {
    Q_OBJECT
public:
    explicit TChartEditDlg(QWidget* owner = nullptr);
    ~TChartEditDlg() override;

    // Frame.
    QTabWidget* PageControlChart = nullptr;       // "图形", "数列"
    QTabWidget* PageControlChartPages = nullptr;  // the pages of "图形"
    QTabWidget* PageControlSeries = nullptr;      // the pages of "数列"
    QWidget* TabSheetChartSeries = nullptr;       // "数列" (the series list)
    QWidget* TabSheetGeneral = nullptr;           // "全局"
    QWidget* TabSheetAxis = nullptr;              // "坐标系"
    QWidget* TabSheetTitles = nullptr;            // "标题"
    QWidget* TabSheetLegend = nullptr;            // "图例"
    QWidget* TabSheetPanel = nullptr;             // "面板"
    QWidget* TabSheetPaging = nullptr;            // "分页"
    QWidget* TabSheetWalls = nullptr;             // "墙面"
    QWidget* TabSheet3D = nullptr;                // "立体"
    QWidget* TabSheetFormatLine = nullptr;        // "折线格式"
    QWidget* TabSheetFormatBar = nullptr;         // "柱图格式"
    QWidget* TabSheetFormatPie = nullptr;         // "饼图格式"
    QWidget* TabSheetPointLine = nullptr;         // "点"
    QWidget* TabSheetGeneralLineBar = nullptr;    // "折线柱图全局"
    QWidget* TabSheetGeneralPie = nullptr;        // "饼图全局"
    QWidget* TabSheetMarks = nullptr;             // "标志"
    QWidget* TabSheetData = nullptr;              // "数据"
    QLabel* StaticTextCurSeries = nullptr;        // "当前数列:..."
    QPushButton* OKBtn = nullptr;                 // "关闭"

    // Series list.
    QTreeWidget* ListViewSeries = nullptr;        // "标题", "内部名称", "Data"
    QComboBox* ComboBoxSeries = nullptr;          // "曲线图形", "柱状图形", "饼状图形"
    QCheckBox* CheckBox3D = nullptr;              // "立体图形"
    QPushButton* ButtonAddSeriers = nullptr;      // "增加数列图形"
    QPushButton* ButtonDeleteSeries = nullptr;    // "删除数列图形"

    // Data page.
    QComboBox* ComboBoxDataSet = nullptr;
    TChartRadioGroup* RadioGroupDataVorH = nullptr;  // "纵向选取数据", "横向选取数据"
    QGroupBox* GroupBoxHValue = nullptr;
    DropDownComboBox* ComboBoxLabelField = nullptr;
    DropDownComboBox* ComboBoxXField = nullptr;
    DropDownComboBox* ComboBoxYField = nullptr;
    QGroupBox* GroupBoxDataH = nullptr;
    QListWidget* ListBoxFieldsWillSelect = nullptr;
    QListWidget* ListBoxFieldsHasSelect = nullptr;
    QPushButton* ButtonAddItem = nullptr;
    QPushButton* ButtonRemoveItem = nullptr;
    QSpinBox* SpinEditRecNo = nullptr;
    QPushButton* ButtonShowData = nullptr;        // "应用数据到图形"

    // Export and printing ("全局").
    TChartRadioGroup* RadioGroupExportType = nullptr;  // BMP, SVG, PDF
    QPushButton* ButtonToClipBoard = nullptr;
    QPushButton* ButtonTOFile = nullptr;
    QPushButton* BitBtnPrintSetup = nullptr;

    // The controls of the chart and series property pages.
    ChartPageBinder* Pages = nullptr;

    // The chart window, its chart and its definition tree.
    TFormChart* ChartWindow() const { return window_; }
    TDBChart* Chart() const;
    TTreeNodes* Definitions() const;
    // The axis, title and wall the pages edit.
    TPersistent* CurAxis = nullptr;
    TPersistent* CurTitle = nullptr;
    TPersistent* CurWall = nullptr;

    void FormCreate() {}
    void FormShow();
    void FormClose();
    void OKBtnClick();
    void PageControlChartChanging();
    void TabSheetChartSeriesShow();
    void BitBtnPrintSetupClick();

    void ButtonAddSeriersClick();
    void ButtonDeleteSeriesClick();
    void ListViewSeriesSelectItem(QTreeWidgetItem* Item);
    void ListViewSeriesEdited(QTreeWidgetItem* Item, const QString& S);

    void ComboBoxDataSetChange();
    void ComboBoxLabelFieldDropDown();
    void ComboBoxXFieldDropDown();
    void ComboBoxYFieldDropDown();
    void ButtonAddItemClick();
    void ButtonRemoveItemClick();
    void ListBoxFieldsWillSelectDblClick() { ButtonAddItemClick(); }
    void ListBoxFieldsHasSelectDblClick() { ButtonRemoveItemClick(); }
    void RadioGroupDataVorHClick();
    void ButtonShowDataClick();

    void UpdateTreeViewChartData(int Mode);
    void ReadSeriesDataInfo();

    void ButtonToClipBoardClick();
    void ButtonTOFileClick();

    // Loads the page shown of either tab (a series page after a series was chosen).
    void LoadShownPages();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void buildSeriesListPage();
    void buildDataPage();
    void buildGeneralPage();
    void setFormatPagesFor(const TChartSeries* series);
    void setStatus(const QString& caption);
    QTreeWidgetItem* addSeriesRow(TChartSeries* series, int stateImage);
    // The grid of the data page's chosen data set (nullptr when none).
    TDBGridEh* chosenGrid() const;
    TDataSet* chosenDataSet() const;
    TFormChart* window_ = nullptr;
    bool filling_ = false;
    bool closed_ = false;
};

extern TChartEditDlg* ChartEditDlg;
