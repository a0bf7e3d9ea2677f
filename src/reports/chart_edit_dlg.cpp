/*
 * Builds and runs the designer dialog for the chart of a chart window: a series list, format
 * pages, a data page and export. FormShow fills the table and series lists, then picks the first
 * series; from there CurSeries decides which format pages are visible and which stored definition
 * is read into the data page. Applying the data page goes the other way: the controls are written
 * to the window's definition tree, then the series is bound to a data set or plotted from one
 * record. Rows and series are matched by the internal name in the list's second column, never by
 * title. While code changes the list itself, filling_ keeps the list's signals from being taken
 * for user actions.
 */
#include "reports/chart_edit_dlg.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "dataview/data_page_controller.h"
#include "platform/grid/dataset_grid_model.h"
#include "dataview/drop_down_combo.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_print.h"
#include "platform/chart/chart_pictures.h"
#include "platform/components/persistent_types.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"
#include "reports/chart_edit_controls.h"
#include "reports/chart_edit_pages.h"
#include "reports/charts.h"
#include "reports/form_chart.h"
#include "reports/report_designer_rules.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

TChartEditDlg* ChartEditDlg = nullptr;

namespace {

// Indexed by the position chosen in ComboBoxSeries, so the order must match the types added in
// buildSeriesListPage and the cases of seriesIcon.
const char* const kSeriesClasses[] = {"TLineSeries", "TBarSeries", "TPieSeries"};

// The pictures of the three series types (line, bar, pie).
QIcon seriesIcon(int type)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (type) {
    case 0:
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawPolyline(QPolygon({QPoint(1, 13), QPoint(5, 6), QPoint(10, 10), QPoint(15, 2)}));
        break;
    case 1:
        p.setPen(Qt::black);
        p.setBrush(QColor(0, 0, 200));
        p.drawRect(1, 8, 3, 7);
        p.drawRect(6, 3, 3, 12);
        p.drawRect(11, 6, 3, 9);
        break;
    default:
        p.setPen(Qt::black);
        p.setBrush(QColor(0, 160, 0));
        // Qt counts pie angles in sixteenths of a degree, counter-clockwise from three o'clock:
        // the first slice covers 270 degrees, and the second starts there and fills the remaining
        // 90.
        p.drawPie(QRect(1, 1, 14, 14), 0, 270 * 16);
        p.setBrush(QColor(230, 200, 0));
        p.drawPie(QRect(1, 1, 14, 14), 270 * 16, 90 * 16);
        break;
    }
    return QIcon(pixmap);
}

// Null when there is no grid or when its model is not a DataSetGridModel; callers rely on this to
// tell that a table has no usable data.
TDataSet* gridDataSet(TDBGridEh* grid)
{
    auto* model = grid ? qobject_cast<DataSetGridModel*>(grid->model()) : nullptr;
    return model ? model->dataSet() : nullptr;
}

bool isDateTime(TFieldType t) { return t == ftDate || t == ftTime || t == ftDateTime || t == ftTimeStamp; }

QStringList listItems(const QListWidget* list) { return ListItems(list); }

}  // namespace

// Walks the grid's columns in order and lists the fields behind them that fit the filter. A date
// field passes XValues but not YValues, while a text field passes only All. Without a grid or data
// set the list is empty.
QStringList ChartGridFields(TDBGridEh* grid, ChartFieldFilter filter)
{
    QStringList out;
    TDataSet* ds = gridDataSet(grid);
    if (!grid || !ds)
        return out;
    for (int i = 0; i < grid->Columns.Count(); ++i) {
        const QString name = grid->Columns.Items(i)->FieldName();
        const TField* field = ds->FindField(name);
        // Columns without a field in the data set are skipped. Comparing the field's own name, not
        // the column's, gives one entry when two columns show the same field.
        if (!field || out.contains(field->FieldName()))
            continue;
        const TFieldType t = field->DataType();
        if (filter == ChartFieldFilter::YValues && !IsNumericFieldType(t))
            continue;
        if (filter == ChartFieldFilter::XValues && !IsNumericFieldType(t) && !isDateTime(t))
            continue;
        out << field->FieldName();
    }
    return out;
}

// Appends the extension unless the name already ends in it, ignoring case. With ".bmp",
// "sales.BMP" stays as it is, "sales" becomes "sales.bmp" and "sales.v2" becomes "sales.v2.bmp".
// The extension must come with its dot, which mid(1) drops for the comparison.
QString ChartExportFileName(const QString& chosen, const QString& extension)
{
    return QFileInfo(chosen).suffix().compare(extension.mid(1), Qt::CaseInsensitive) == 0 ? chosen : chosen + extension;
}

// ---------------------------------------------------------------- frame

TChartEditDlg::TChartEditDlg(QWidget* owner) : QDialog(owner)
{
    // The owner is used when it is a chart window, otherwise the global FormChart. Either may
    // leave window_ null, so Chart() and Definitions() can return null and their callers check for
    // it.
    window_ = qobject_cast<TFormChart*>(owner);
    if (!window_)
        window_ = FormChart;
    setObjectName(QStringLiteral("ChartEditDlg"));
    setWindowTitle(QStringLiteral("图形编辑"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    resize(501, 332);

    PageControlChart = Named(new QTabWidget(this), "PageControlChart");
    PageControlChartPages = Named(new QTabWidget, "PageControlChartPages");
    PageControlSeries = Named(new QTabWidget, "PageControlSeries");
    PageControlChart->addTab(PageControlChartPages, QStringLiteral("图形"));
    PageControlChart->addTab(PageControlSeries, QStringLiteral("数列"));
    // Adds an empty page under an object name. The name is more than a label: the tab handlers
    // pass it to LoadPage to say which page to fill.
    auto page = [](QTabWidget* tabs, const char* name, const char* caption) {
        auto* w = Named(new QWidget, name);
        tabs->addTab(w, QString::fromUtf8(caption));
        return w;
    };
    TabSheetChartSeries = page(PageControlChartPages, "TabSheetChartSeries", "数列");
    TabSheetGeneral = page(PageControlChartPages, "TabSheetGeneral", "全局");
    TabSheetAxis = page(PageControlChartPages, "TabSheetAxis", "坐标系");
    TabSheetTitles = page(PageControlChartPages, "TabSheetTitles", "标题");
    TabSheetLegend = page(PageControlChartPages, "TabSheetLegend", "图例");
    TabSheetPanel = page(PageControlChartPages, "TabSheetPanel", "面板");
    TabSheetPaging = page(PageControlChartPages, "TabSheetPaging", "分页");
    TabSheetWalls = page(PageControlChartPages, "TabSheetWalls", "墙面");
    TabSheet3D = page(PageControlChartPages, "TabSheet3D", "立体");
    TabSheetFormatLine = page(PageControlSeries, "TabSheetFormatLine", "折线格式");
    TabSheetFormatBar = page(PageControlSeries, "TabSheetFormatBar", "柱图格式");
    TabSheetFormatPie = page(PageControlSeries, "TabSheetFormatPie", "饼图格式");
    TabSheetPointLine = page(PageControlSeries, "TabSheetPointLine", "点");
    TabSheetGeneralLineBar = page(PageControlSeries, "TabSheetGeneralLineBar", "折线柱图全局");
    TabSheetGeneralPie = page(PageControlSeries, "TabSheetGeneralPie", "饼图全局");
    TabSheetMarks = page(PageControlSeries, "TabSheetMarks", "标志");
    TabSheetData = page(PageControlSeries, "TabSheetData", "数据");

    StaticTextCurSeries = Named(new QLabel(QStringLiteral("当前数列："), this), "StaticTextCurSeries");
    StaticTextCurSeries->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    OKBtn = Named(new QPushButton(QStringLiteral("关闭"), this), "OKBtn");
    OKBtn->setDefault(true);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(StaticTextCurSeries, 1);
    bottom->addWidget(OKBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControlChart, 1);
    layout->addLayout(bottom);

    buildSeriesListPage();
    buildDataPage();
    buildGeneralPage();
    // Created after the tab pages exist and before the signals are connected, because the tab
    // handlers below call through Pages.
    Pages = new ChartPageBinder(*this);
    Pages->Build();

    OnClick(OKBtn, this, &TChartEditDlg::OKBtnClick);
    connect(PageControlChart, &QTabWidget::currentChanged, this,
            [this] { GuardedCall([this] { PageControlChartChanging(); }); });
    connect(PageControlChartPages, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* page = PageControlChartPages->widget(index);
        if (page == TabSheetChartSeries)
            GuardedCall([this] { TabSheetChartSeriesShow(); });
        else
            GuardedCall([this, page] { Pages->LoadPage(page->objectName()); });
    });
    // Hiding tabs in setFormatPagesFor can also move the current tab, so this runs without a
    // user's click. The page is null when no tab is current, and the data page is left out because
    // ReadSeriesDataInfo fills it.
    connect(PageControlSeries, &QTabWidget::currentChanged, this, [this](int index) {
        QWidget* page = PageControlSeries->widget(index);
        if (page && page != TabSheetData)
            GuardedCall([this, page] { Pages->LoadPage(page->objectName()); });
    });
    PageControlChart->setCurrentIndex(0);
    PageControlChartPages->setCurrentWidget(TabSheetChartSeries);
    // This does emit currentChanged, since the first tab was current until now, but the handler
    // ignores the data page, so nothing is loaded before a series is chosen.
    PageControlSeries->setCurrentWidget(TabSheetData);
    FormCreate();
}

// Clears the global pointer only if it still refers to this dialog, so destroying one instance
// does not drop another that has taken its place.
TChartEditDlg::~TChartEditDlg()
{
    if (ChartEditDlg == this)
        ChartEditDlg = nullptr;
}

TDBChart* TChartEditDlg::Chart() const { return window_ ? window_->DBChart() : nullptr; }

TTreeNodes* TChartEditDlg::Definitions() const
{
    return window_ ? window_->TreeViewChartData()->Items() : nullptr;
}

void TChartEditDlg::buildSeriesListPage()
{
    ListViewSeries = Named(new QTreeWidget, "ListViewSeries");
    ListViewSeries->setColumnCount(3);
    ListViewSeries->setHeaderLabels({QStringLiteral("标题"), QStringLiteral("内部名称"), QStringLiteral("Data")});
    ListViewSeries->setRootIsDecorated(false);
    ListViewSeries->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Editing is started by the double-click handler alone, which opens column 0. The items are
    // editable in all columns, so other triggers would let the user change the internal name that
    // rows are matched by.
    ListViewSeries->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListViewSeries->header()->setSectionsClickable(false);
    ListViewSeries->setColumnWidth(0, 244);
    ListViewSeries->setColumnWidth(1, 81);
    ListViewSeries->setColumnWidth(2, 41);
    ComboBoxSeries = Named(new QComboBox, "ComboBoxSeries");
    const QStringList types = {QStringLiteral("曲线图形"), QStringLiteral("柱状图形"), QStringLiteral("饼状图形")};
    for (int i = 0; i < types.size(); ++i)
        ComboBoxSeries->addItem(seriesIcon(i), types[i]);
    // No type is preselected; ButtonAddSeriersClick does nothing until the user picks one.
    ComboBoxSeries->setCurrentIndex(-1);
    CheckBox3D = Named(new QCheckBox(QStringLiteral("立体图形")), "CheckBox3D");
    ButtonAddSeriers = Named(new QPushButton(QStringLiteral("增加数列图形")), "ButtonAddSeriers");
    ButtonDeleteSeries = Named(new QPushButton(QStringLiteral("删除数列图形")), "ButtonDeleteSeries");

    auto* side = new QVBoxLayout;
    side->addWidget(new QLabel(QStringLiteral("指定数列图形类型：")));
    side->addWidget(ComboBoxSeries);
    side->addWidget(CheckBox3D);
    side->addWidget(ButtonAddSeriers);
    side->addWidget(ButtonDeleteSeries);
    side->addStretch();
    auto* layout = new QHBoxLayout(TabSheetChartSeries);
    layout->addWidget(ListViewSeries, 1);
    layout->addLayout(side);

    OnClick(ButtonAddSeriers, this, &TChartEditDlg::ButtonAddSeriersClick);
    OnClick(ButtonDeleteSeries, this, &TChartEditDlg::ButtonDeleteSeriesClick);
    // Selecting a row is what makes a series current. The null check covers the list losing its
    // current row, as when it is cleared or when ButtonDeleteSeriesClick resets it.
    connect(ListViewSeries, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!filling_ && item)
            GuardedCall([this, item] { ListViewSeriesSelectItem(item); });
    });
    connect(ListViewSeries, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            ListViewSeries->editItem(item, 0);
    });
    // itemChanged also fires when code sets a row's flags or icon, so addSeriesRow has to be
    // called with filling_ set; otherwise building a row would count as renaming it.
    connect(ListViewSeries, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (!filling_ && column == 0)
            GuardedCall([this, item] { ListViewSeriesEdited(item, item->text(0)); });
    });
}

void TChartEditDlg::buildDataPage()
{
    ComboBoxDataSet = Named(new QComboBox, "ComboBoxDataSet");
    RadioGroupDataVorH = new TChartRadioGroup(QStringLiteral("数据取向"),
                                              {QStringLiteral("纵向选取数据"), QStringLiteral("横向选取数据")}, 2);
    RadioGroupDataVorH->setObjectName(QStringLiteral("RadioGroupDataVorH"));
    RadioGroupDataVorH->SetItemIndex(0);

    GroupBoxHValue = Named(new QGroupBox(QStringLiteral("纵向赋值")), "GroupBoxHValue");
    auto combo = [](const char* name) {
        auto* c = Named(new DropDownComboBox, name);
        c->setEditable(true);
        return c;
    };
    ComboBoxLabelField = combo("ComboBoxLabelField");
    ComboBoxXField = combo("ComboBoxXField");
    ComboBoxYField = combo("ComboBoxYField");
    auto* h = new QGridLayout(GroupBoxHValue);
    h->addWidget(new QLabel(QStringLiteral("标志：")), 0, 0);
    h->addWidget(ComboBoxLabelField, 0, 1);
    h->addWidget(new QLabel(QStringLiteral("X坐标值:")), 1, 0);
    h->addWidget(ComboBoxXField, 1, 1);
    h->addWidget(new QLabel(QStringLiteral("Y坐标值:")), 2, 0);
    h->addWidget(ComboBoxYField, 2, 1);

    GroupBoxDataH = Named(new QGroupBox(QStringLiteral("横向选取数据")), "GroupBoxDataH");
    ListBoxFieldsWillSelect = Named(new QListWidget, "ListBoxFieldsWillSelect");
    ListBoxFieldsHasSelect = Named(new QListWidget, "ListBoxFieldsHasSelect");
    ButtonAddItem = Named(new QPushButton(QStringLiteral("增加")), "ButtonAddItem");
    ButtonRemoveItem = Named(new QPushButton(QStringLiteral("移去")), "ButtonRemoveItem");
    SpinEditRecNo = Named(new QSpinBox, "SpinEditRecNo");
    // A spin box runs from 0 to 99 by default, which would turn a stored record number of 250 into
    // 99.
    SpinEditRecNo->setRange(INT_MIN, INT_MAX);
    auto* v = new QGridLayout(GroupBoxDataH);
    v->addWidget(new QLabel(QStringLiteral("待选字段:")), 0, 0);
    v->addWidget(new QLabel(QStringLiteral("显示字段:")), 0, 2);
    v->addWidget(ListBoxFieldsWillSelect, 1, 0, 3, 1);
    v->addWidget(ButtonAddItem, 1, 1);
    v->addWidget(ButtonRemoveItem, 2, 1);
    v->addWidget(ListBoxFieldsHasSelect, 1, 2, 3, 1);
    auto* rec = new QHBoxLayout;
    rec->addWidget(new QLabel(QStringLiteral("选定的记录号数:")));
    rec->addWidget(SpinEditRecNo);
    rec->addWidget(new QLabel(QStringLiteral("(0为当前记录)")));
    v->addLayout(rec, 4, 0, 1, 3);
    // Matches item 0 of RadioGroupDataVorH, set above. The two boxes share the place, and
    // RadioGroupDataVorHClick swaps them.
    GroupBoxDataH->setVisible(false);

    ButtonShowData = Named(new QPushButton(QStringLiteral("应用数据到图形")), "ButtonShowData");
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("表格：")));
    top->addWidget(ComboBoxDataSet, 1);
    auto* layout = new QVBoxLayout(TabSheetData);
    layout->addLayout(top);
    layout->addWidget(RadioGroupDataVorH);
    layout->addWidget(GroupBoxHValue);
    layout->addWidget(GroupBoxDataH);
    layout->addWidget(ButtonShowData);
    layout->addStretch();

    // activated reports only a choice made by the user. Code that calls setCurrentIndex must call
    // ComboBoxDataSetChange itself when it wants the field lists refilled, as FormShow does.
    connect(ComboBoxDataSet, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxDataSetChange(); }); });
    // The field lists are filled when a box is opened, so they follow the table chosen at that
    // moment.
    ComboBoxLabelField->OnDropDown = [this] { ComboBoxLabelFieldDropDown(); };
    ComboBoxXField->OnDropDown = [this] { ComboBoxXFieldDropDown(); };
    ComboBoxYField->OnDropDown = [this] { ComboBoxYFieldDropDown(); };
    OnClick(ButtonAddItem, this, &TChartEditDlg::ButtonAddItemClick);
    OnClick(ButtonRemoveItem, this, &TChartEditDlg::ButtonRemoveItemClick);
    connect(ListBoxFieldsWillSelect, &QListWidget::itemDoubleClicked, this,
            [this] { GuardedCall([this] { ListBoxFieldsWillSelectDblClick(); }); });
    connect(ListBoxFieldsHasSelect, &QListWidget::itemDoubleClicked, this,
            [this] { GuardedCall([this] { ListBoxFieldsHasSelectDblClick(); }); });
    RadioGroupDataVorH->OnClick = [this] { RadioGroupDataVorHClick(); };
    OnClick(ButtonShowData, this, &TChartEditDlg::ButtonShowDataClick);
}

void TChartEditDlg::buildGeneralPage()
{
    // Both export handlers switch on this item index, so the order BMP, SVG, PDF must stay in step
    // with their cases and with the filter and extension arrays in ButtonTOFileClick.
    RadioGroupExportType = new TChartRadioGroup(
        QStringLiteral("导出格式"),
        {QStringLiteral("位图文件(BMP)"), QStringLiteral("矢量图文件(SVG)"), QStringLiteral("PDF文件(PDF)")}, 1);
    RadioGroupExportType->setObjectName(QStringLiteral("RadioGroupExportType"));
    RadioGroupExportType->SetItemIndex(0);
    ButtonToClipBoard = Named(new QPushButton(QStringLiteral("导出到剪贴板")), "ButtonToClipBoard");
    ButtonTOFile = Named(new QPushButton(QStringLiteral("导出到文件")), "ButtonTOFile");
    BitBtnPrintSetup = Named(new QPushButton(QStringLiteral("打印设置")), "BitBtnPrintSetup");
    auto* exportGroup = new QGroupBox(QStringLiteral("导出"));
    auto* e = new QVBoxLayout(exportGroup);
    e->addWidget(RadioGroupExportType);
    e->addWidget(ButtonToClipBoard);
    e->addWidget(ButtonTOFile);
    auto* printGroup = new QGroupBox(QStringLiteral("打印"));
    auto* p = new QVBoxLayout(printGroup);
    p->addWidget(BitBtnPrintSetup);
    p->addStretch();
    auto* layout = new QGridLayout(TabSheetGeneral);
    layout->addWidget(printGroup, 0, 1);
    layout->addWidget(exportGroup, 1, 1);
    layout->setColumnStretch(0, 1);
    OnClick(ButtonToClipBoard, this, &TChartEditDlg::ButtonToClipBoardClick);
    OnClick(ButtonTOFile, this, &TChartEditDlg::ButtonTOFileClick);
    OnClick(BitBtnPrintSetup, this, &TChartEditDlg::BitBtnPrintSetupClick);
}

// Fills the dialog from the current node and chart. CurSeries is reset and the series pages are
// hidden first; the closing TabSheetChartSeriesShow then selects the first row, whose signal makes
// that series current and loads its data. With no series the pages stay hidden.
void TChartEditDlg::FormShow()
{
    ComboBoxDataSet->clear();
    // The master table must come first: chosenGrid takes index 0 for the main grid and looks the
    // other entries up by their text.
    ComboBoxDataSet->addItem(kMasterTableName);
    if (MainFormFrame())
        for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
            ComboBoxDataSet->addItem(DataMdl->Node().GetCurDetailTablesName(i));
    ComboBoxDataSet->setCurrentIndex(0);
    ComboBoxDataSetChange();
    // The designer is modal; the chart window's own controls are disabled
    // while it is open (disabling the window would disable the designer,
    // which it owns, too).
    if (window_)
        window_->SetDesigning(true);
    filling_ = true;
    ListViewSeries->clear();
    if (TDBChart* chart = Chart())
        for (TChartSeries* s : chart->SeriesList())
            addSeriesRow(s, -1);
    // Has to be off again before TabSheetChartSeriesShow below, or selecting the first row would
    // be ignored and no series would become current.
    filling_ = false;
    CurAxis = Chart() ? Chart()->Part(QStringLiteral("LeftAxis")) : nullptr;
    CurTitle = Chart() ? Chart()->Part(QStringLiteral("Title")) : nullptr;
    CurWall = Chart() ? Chart()->Part(QStringLiteral("LeftWall")) : nullptr;
    CurSeries = nullptr;
    PageControlChartChanging();
    TabSheetChartSeriesShow();
}

// Gives the chart window its controls back, undoing SetDesigning(true) from FormShow. The flag
// makes repeated calls harmless.
void TChartEditDlg::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    if (window_)
        window_->SetDesigning(false);
}

void TChartEditDlg::OKBtnClick() { accept(); }

void TChartEditDlg::closeEvent(QCloseEvent* event) { QDialog::closeEvent(event); }

// Shows every series page, then hides those that do not fit the kind of series, so a page added to
// the list appears for all kinds until a case hides it. A bar series keeps TabSheetFormatBar,
// TabSheetGeneralLineBar, TabSheetMarks and TabSheetData. With no series all of them are hidden.
void TChartEditDlg::setFormatPagesFor(const TChartSeries* series)
{
    const QList<QWidget*> pages = {TabSheetFormatLine,     TabSheetFormatBar,  TabSheetFormatPie, TabSheetPointLine,
                                   TabSheetGeneralLineBar, TabSheetGeneralPie, TabSheetMarks,     TabSheetData};
    auto show = [this](QWidget* page, bool visible) {
        PageControlSeries->setTabVisible(PageControlSeries->indexOf(page), visible);
    };
    for (QWidget* p : pages)
        show(p, series != nullptr);
    if (!series)
        return;
    switch (series->SeriesKind()) {
    case TChartSeries::Kind::Line:
        for (QWidget* p : {TabSheetFormatBar, TabSheetFormatPie, TabSheetGeneralPie})
            show(p, false);
        break;
    case TChartSeries::Kind::Bar:
        for (QWidget* p : {TabSheetFormatLine, TabSheetFormatPie, TabSheetPointLine, TabSheetGeneralPie})
            show(p, false);
        break;
    case TChartSeries::Kind::Pie:
        for (QWidget* p : {TabSheetFormatLine, TabSheetFormatBar, TabSheetPointLine, TabSheetGeneralLineBar})
            show(p, false);
        break;
    }
}

void TChartEditDlg::PageControlChartChanging()
{
    setFormatPagesFor(CurSeries);
    LoadShownPages();
}

// Reloads the current page of both tab sets, because a change of series alters what they show
// without any tab being switched. The series list and the data page are skipped; they are filled
// by their own code.
void TChartEditDlg::LoadShownPages()
{
    if (!Pages)
        return;
    if (QWidget* page = PageControlChartPages->currentWidget(); page && page != TabSheetChartSeries)
        Pages->LoadPage(page->objectName());
    if (QWidget* page = PageControlSeries->currentWidget(); page && page != TabSheetData)
        Pages->LoadPage(page->objectName());
}

// An existing selection is kept. Otherwise making the first row current fires currentItemChanged,
// which runs ListViewSeriesSelectItem.
void TChartEditDlg::TabSheetChartSeriesShow()
{
    if (ListViewSeries->selectedItems().isEmpty() && ListViewSeries->topLevelItemCount() > 0)
        ListViewSeries->setCurrentItem(ListViewSeries->topLevelItem(0));
}

void TChartEditDlg::BitBtnPrintSetupClick() { RunChartPrinterSetup(ChartPrintSettings()); }

// ---------------------------------------------------------------- series list

void TChartEditDlg::setStatus(const QString& caption)
{
    StaticTextCurSeries->setText(QStringLiteral("当前数列:") + caption + QLatin1Char('.'));
}

// Column 1 holds the internal name, the key by which the other methods find the series of a row. A
// negative stateImage means no picture, which FormShow uses for series already in the chart.
QTreeWidgetItem* TChartEditDlg::addSeriesRow(TChartSeries* series, int stateImage)
{
    auto* item = new QTreeWidgetItem(ListViewSeries, {series->Title(), series->Name(), QString()});
    item->setFlags(item->flags() | Qt::ItemIsEditable);
    if (stateImage >= 0)
        item->setIcon(0, seriesIcon(stateImage));
    return item;
}

// Adds a series with sample values and stores a Random definition for it. Nothing is changed when
// no type is chosen, the name prompt is cancelled or the name is empty.
void TChartEditDlg::ButtonAddSeriersClick()
{
    TDBChart* chart = Chart();
    const int type = ComboBoxSeries->currentIndex();
    if (!chart || type < 0 || type > 2)
        return;
    QString name = QStringLiteral("新数列");
    if (!InputQuery(QStringLiteral("输入新数列名称"), QStringLiteral("请为该数列指定一个名称：    "), name) || name.isEmpty())
        return;
    // The smallest free internal name; when every one up to Series1000 is
    // taken the duplicate-name error is raised before anything is added.
    int n = 0;
    // With Series0 and Series2 present, n stops at 1. If Series0 to Series999 are all taken the
    // loop ends at 1000, and that name is checked once more below.
    while (n < 1000 && chart->FindComponent(QStringLiteral("Series%1").arg(n)))
        ++n;
    const QString internalName = QStringLiteral("Series%1").arg(n);
    if (chart->FindComponent(internalName))
        throw EPropertyError(QStringLiteral("A component named %1 already exists").arg(internalName));
    // A property of the whole chart, so the check box also changes how the series already there
    // are drawn.
    SetPropValue(chart, QStringLiteral("View3D"), CheckBox3D->isChecked());
    TChartSeries* series = chart->AddSeries(QString::fromLatin1(kSeriesClasses[type]));
    series->SetName(internalName);
    series->SetTitle(name);
    series->FillSampleValues(10);
    filling_ = true;
    QTreeWidgetItem* item = addSeriesRow(series, type);
    filling_ = false;
    // Must be set before UpdateTreeViewChartData, which writes the definition of CurSeries and
    // returns without writing when there is none.
    CurSeries = series;
    setStatus(name);
    series->SetDataSource(MainFormFrame() ? CurrentNodeChartAccess(*MainFormFrame()).master : nullptr);
    series->FillSampleValues(10);
    UpdateTreeViewChartData(int(TChartDataMode::Random));
    filling_ = true;
    ListViewSeries->setCurrentItem(item);
    filling_ = false;
    setFormatPagesFor(series);
    // Finds the Random definition just written and so empties the field boxes, which may still
    // hold the choices made for the series selected before.
    ReadSeriesDataInfo();
}

// Removes the chosen series together with its stored definition and its row, then moves on to the
// first series left. The row goes even when no series carries its name.
void TChartEditDlg::ButtonDeleteSeriesClick()
{
    QTreeWidgetItem* item = ListViewSeries->currentItem();
    TDBChart* chart = Chart();
    if (!item || !chart)
        return;
    TChartSeries* series = nullptr;
    for (TChartSeries* s : chart->SeriesList())
        if (s->Name() == item->text(1))
            series = s;
    if (series) {
        // The definition is looked up by the series' name, so this has to happen while the series
        // still exists.
        if (TTreeNodes* items = Definitions())
            if (TTreeNode* key = FindFirstNodeWithText(*items, series->Name()))
                items->Delete(key);
        delete series;
    }
    // Deleting the current row makes the list choose another one and signal it. The signal is held
    // back so that selection starts only once CurSeries no longer points to the deleted series.
    filling_ = true;
    delete item;
    filling_ = false;
    CurSeries = nullptr;
    setFormatPagesFor(nullptr);
    StaticTextCurSeries->setText(QStringLiteral("当前数列："));
    if (ListViewSeries->topLevelItemCount() > 0) {
        // The list may have made the first row current by itself during the delete, and setting it
        // again would then emit nothing. Going through null makes sure the handler runs for it.
        ListViewSeries->setCurrentItem(nullptr);
        ListViewSeries->setCurrentItem(ListViewSeries->topLevelItem(0));
    }
}

// Makes the row's series current and brings the status line, the visible pages and the data page
// in line with it. If no series has the row's internal name, CurSeries becomes null and the series
// pages are hidden.
void TChartEditDlg::ListViewSeriesSelectItem(QTreeWidgetItem* Item)
{
    TDBChart* chart = Chart();
    if (!Item || !chart)
        return;
    TChartSeries* series = nullptr;
    for (TChartSeries* s : chart->SeriesList())
        if (s->Name() == Item->text(1))
            series = s;
    CurSeries = series;
    setStatus(Item->text(0));
    setFormatPagesFor(series);
    ReadSeriesDataInfo();
    LoadShownPages();
}

// Renames the title only. The internal name stays, so the stored definition, which is filed under
// it, is still found.
void TChartEditDlg::ListViewSeriesEdited(QTreeWidgetItem* Item, const QString& S)
{
    TDBChart* chart = Chart();
    if (!Item || !chart)
        return;
    for (TChartSeries* s : chart->SeriesList())
        if (s->Name() == Item->text(1)) {
            s->SetTitle(S);
            if (s == CurSeries)
                setStatus(S);
        }
}

// ---------------------------------------------------------------- data page

TDBGridEh* TChartEditDlg::chosenGrid() const
{
    const int index = ComboBoxDataSet->currentIndex();
    if (index < 0 || !MainFormFrame())
        return nullptr;
    return index == 0 ? MainFormFrame()->DBGridDocs : DataPageOf(*MainFormFrame()).GetCurDetailTablesDBGrid(ComboBoxDataSet->currentText());
}

TDataSet* TChartEditDlg::chosenDataSet() const { return gridDataSet(chosenGrid()); }

// Both lists are emptied, since fields picked from the previous table need not exist in the new
// one. ReadSeriesDataInfo therefore has to fill the chosen fields after calling this.
void TChartEditDlg::ComboBoxDataSetChange()
{
    ListBoxFieldsWillSelect->clear();
    ListBoxFieldsHasSelect->clear();
    if (ComboBoxDataSet->currentIndex() >= 0)
        ListBoxFieldsWillSelect->addItems(ChartGridFields(chosenGrid(), ChartFieldFilter::All));
}

void TChartEditDlg::ComboBoxLabelFieldDropDown()
{
    // Clearing and refilling the box replaces its edit text, so what the user had chosen or typed
    // is saved and put back, even if it is not among the new items.
    const QString text = ComboBoxLabelField->currentText();
    ComboBoxLabelField->clear();
    ComboBoxLabelField->addItems(ChartGridFields(chosenGrid(), ChartFieldFilter::All));
    ComboBoxLabelField->setEditText(text);
}

void TChartEditDlg::ComboBoxXFieldDropDown()
{
    const QString text = ComboBoxXField->currentText();
    ComboBoxXField->clear();
    ComboBoxXField->addItems(ChartGridFields(chosenGrid(), ChartFieldFilter::XValues));
    ComboBoxXField->setEditText(text);
    // Opening the X list also empties the Y field, so Y has to be chosen after X.
    ComboBoxYField->clear();
    ComboBoxYField->setEditText(QString());
}

void TChartEditDlg::ComboBoxYFieldDropDown()
{
    const QString text = ComboBoxYField->currentText();
    ComboBoxYField->clear();
    ComboBoxYField->addItems(ChartGridFields(chosenGrid(), ChartFieldFilter::YValues));
    ComboBoxYField->setEditText(text);
}

// The field is copied and stays among the candidates, which is why ButtonRemoveItemClick has
// nothing to put back.
void TChartEditDlg::ButtonAddItemClick()
{
    if (QListWidgetItem* item = ListBoxFieldsWillSelect->currentItem())
        ListBoxFieldsHasSelect->addItem(item->text());
}

void TChartEditDlg::ButtonRemoveItemClick()
{
    // takeItem only detaches the item and hands it to the caller, who must delete it.
    if (QListWidgetItem* item = ListBoxFieldsHasSelect->currentItem())
        delete ListBoxFieldsHasSelect->takeItem(ListBoxFieldsHasSelect->row(item));
}

// Item 1 shows the field lists and the record number, item 0 the label, X and Y boxes. Setting the
// item in code does not run OnClick, so ReadSeriesDataInfo calls this itself.
void TChartEditDlg::RadioGroupDataVorHClick()
{
    const bool vertical = RadioGroupDataVorH->ItemIndex() == 1;
    GroupBoxHValue->setVisible(!vertical);
    GroupBoxDataH->setVisible(vertical);
}

// Collects the data page's controls into a definition and stores it under the current series'
// internal name. All fields are copied whatever the mode, and a mode outside 0 to 2 is clamped. It
// does nothing without a series, a definition tree or a main frame.
void TChartEditDlg::UpdateTreeViewChartData(int Mode)
{
    TTreeNodes* items = Definitions();
    if (!CurSeries || !items || !MainFormFrame())
        return;
    const ChartDataAccess access = CurrentNodeChartAccess(*MainFormFrame());
    SeriesDefinition definition;
    definition.mode = TChartDataMode(qBound(0, Mode, 2));
    definition.dataSet = ComboBoxDataSet->currentText();
    definition.labelField = ComboBoxLabelField->currentText();
    definition.xField = ComboBoxXField->currentText();
    definition.yField = ComboBoxYField->currentText();
    definition.recordNumber = SpinEditRecNo->value();
    definition.fields = listItems(ListBoxFieldsHasSelect);
    // Record number 0 stands for the current record, so the data set is moved for other numbers
    // only.
    if (definition.mode == TChartDataMode::Vertical && definition.recordNumber != 0)
        if (TDataSet* ds = chosenDataSet())
            MoveToRecordNumber(*ds, definition.recordNumber);
    WriteSeriesDefinition(access, *items, CurSeries->Name(), definition);
}

// Stores the data page's choices and draws the series from them. Item 1 plots the chosen fields of
// a single record; item 0 binds the series to the data set through the label, X and Y fields. A
// table without a grid is reported before anything is stored or cleared.
void TChartEditDlg::ButtonShowDataClick()
{
    if (ComboBoxDataSet->currentIndex() < 0 || !CurSeries)
        return;
    TDBGridEh* grid = chosenGrid();
    TDataSet* ds = gridDataSet(grid);
    if (!ds) {
        MessageBox(QStringLiteral("当前节点没有显示数据表“%1”的表格，不能取得它的数据。").arg(ComboBoxDataSet->currentText()),
                   QStringLiteral("图形编辑"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    const bool vertical = RadioGroupDataVorH->ItemIndex() == 1;
    // Must come before the plotting: in Vertical mode it also moves the data set to the chosen
    // record, and PlotRecordFields is given no record number of its own.
    UpdateTreeViewChartData(int(vertical ? TChartDataMode::Vertical : TChartDataMode::Horizontal));
    CurSeries->Clear();
    if (vertical) {
        PlotRecordFields(*CurSeries, *ds, listItems(ListBoxFieldsHasSelect));
        return;
    }
    CurSeries->SetBinding(ds, ComboBoxLabelField->currentText(), ComboBoxXField->currentText(),
                          ComboBoxYField->currentText());
}

// Loads the stored definition of the current series into the data page and reconnects the series
// to its data set. If there is no definition, or it cannot be read, the controls keep what they
// show.
void TChartEditDlg::ReadSeriesDataInfo()
{
    TTreeNodes* items = Definitions();
    if (!CurSeries || !items || items->Count() == 0 || !MainFormFrame())
        return;
    TTreeNode* key = FindSeriesKeyNode(*items, CurSeries->Name());
    if (!key)
        return;
    const ChartDataAccess access = CurrentNodeChartAccess(*MainFormFrame());
    SeriesDefinition definition;
    if (!ReadSeriesDefinition(access, key, definition))
        return;
    auto clearFields = [this] {
        ComboBoxLabelField->setEditText(QString());
        ComboBoxXField->setEditText(QString());
        ComboBoxYField->setEditText(QString());
        ListBoxFieldsHasSelect->clear();
    };
    // Sample data has no table or fields behind it, so emptying the field controls is all there is
    // to do.
    if (definition.mode == TChartDataMode::Random) {
        clearFields();
        return;
    }
    // The chosen fields are appended further down, and the master table branch does not empty that
    // list, so without this the previous series' fields would remain in it.
    if (definition.mode == TChartDataMode::Vertical)
        clearFields();
    // The data set: "(主表)" keeps the candidate list, another one refills it.
    if (definition.dataSet == kMasterTableName) {
        ComboBoxDataSet->setCurrentIndex(0);
    } else {
        const int index = ComboBoxDataSet->findText(definition.dataSet, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // The index is -1 when the current node has no such table. The box then shows no choice
        // and ComboBoxDataSetChange leaves both field lists empty.
        ComboBoxDataSet->setCurrentIndex(index);
        ComboBoxDataSetChange();
    }
    TDataSet* ds = access.DataSetOf(definition.dataSet);
    if (definition.mode == TChartDataMode::Horizontal) {
        CurSeries->SetDataSource(ds);
        ComboBoxLabelField->setEditText(definition.labelField);
        ComboBoxXField->setEditText(definition.xField);
        ComboBoxYField->setEditText(definition.yField);
        ListBoxFieldsHasSelect->clear();
        RadioGroupDataVorH->SetItemIndex(0);
    } else {
        // The series is connected and plotted again only when its data set differs from the stored
        // one. If it is the same, the plotted values are left alone and just the record is moved.
        if (CurSeries->DataSet() != ds) {
            CurSeries->SetDataSource(ds);
            // A closed data set has no record to move to or read, so the series is connected but
            // nothing is plotted.
            if (ds && ds->Active()) {
                MoveToRecordNumber(*ds, definition.recordNumber);
                PlotRecordFields(*CurSeries, *ds, definition.fields);
            }
        } else if (ds && ds->Active()) {
            MoveToRecordNumber(*ds, definition.recordNumber);
        }
        SpinEditRecNo->setValue(definition.recordNumber);
        ListBoxFieldsHasSelect->addItems(definition.fields);
        RadioGroupDataVorH->SetItemIndex(1);
    }
    RadioGroupDataVorHClick();
}

// ---------------------------------------------------------------- export

void TChartEditDlg::ButtonToClipBoardClick()
{
    TDBChart* chart = Chart();
    if (!chart)
        return;
    auto* data = new QMimeData;
    switch (RadioGroupExportType->ItemIndex()) {
    case 1:
        data->setData(QStringLiteral("image/svg+xml"), ChartSvg(*chart));
        break;
    case 2:
        data->setData(QStringLiteral("application/pdf"), ChartPdf(*chart));
        break;
    default:
        data->setImageData(ChartBitmap(*chart));
        break;
    }
    // The clipboard takes ownership of the data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

// Asks for a file name, renders the chart in the chosen format and writes it. Cancelling the
// dialog ends it before anything is rendered.
void TChartEditDlg::ButtonTOFileClick()
{
    TDBChart* chart = Chart();
    if (!chart)
        return;
    static const char* const filters[] = {"位图文件(*.bmp)|*.bmp", "矢量图文件(*.svg)|*.svg", "PDF文件(*.pdf)|*.pdf"};
    static const char* const extensions[] = {".bmp", ".svg", ".pdf"};
    // With no format chosen ItemIndex is -1, which becomes 0, the bitmap, and keeps the array
    // lookups in range.
    const int type = qBound(0, RadioGroupExportType->ItemIndex(), 2);
    FileDialogRequest request;
    request.title = QStringLiteral("导出图形");
    request.filter = QString::fromUtf8(filters[type]);
    request.fileName.clear();
    if (!Dialogs().saveFile(request))
        return;
    const QString path = ChartExportFileName(request.fileName, QString::fromLatin1(extensions[type]));
    const QByteArray bytes = type == 1 ? ChartSvg(*chart) : type == 2 ? ChartPdf(*chart) : BmpBytes(ChartBitmap(*chart));
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // open or a short write leaves an existing file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        ShowError(QStringLiteral("无法写入文件“%1”：%2").arg(path, file.errorString()), QStringLiteral("导出图形"));
}
