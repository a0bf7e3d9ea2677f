// The node data page of the main window: building the page, opening the
// node's data (UpdateDocTable), the node-settings readers and the detail pages.
#include "platform/exception_path.h"
#include "core/current_node.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_memo.h"
#include "platform/db_controls/db_navigator.h"
#include "dataview/drop_down_combo.h"
#include "core/node_staging.h"
#include "dataview/node_statement.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/web/web_browser.h"
#include "platform/when_shown.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTextEdit>
#include <QStatusBar>
#include <QTabWidget>
#include <QVBoxLayout>
#include <memory>

namespace {
const QString kDateTimeMask = QStringLiteral("!9999/99/00;1; ");

bool templateBool(const QString& column)
{
    const QVariant v = CurrentTemplateValue(column);
    return v.isValid() && v.toBool();
}

// Splits a memo into lines.
QStringList memoLines(const QString& text)
{
    if (text.isEmpty())
        return {};
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = t.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Items of a SemicolonItemList: the pieces before each ";".
QStringList semicolonItems(const QString& text)
{
    QStringList items = text.split(QLatin1Char(';'));
    items.removeLast();
    return items;
}

// Applies the date-time mask and the width limit to every column of a grid;
// true when a memo column is shown.
bool limitColumns(TDBGridEh* grid, TDataSet* ds)
{
    bool memo = false;
    TGridOptions options = grid->Options();
    grid->SetOptions(options & ~TGridOptions(dgAlwaysShowEditor));
    for (int i = 0; i < grid->Columns.Count(); ++i) {
        TColumnEh* c = grid->Columns[i];
        if (c->Width() > 200)
            c->SetWidth(200);
        TField* f = ds ? ds->FindField(c->FieldName()) : nullptr;
        if (!f)
            continue;
        if (f->DataType() == ftDateTime)
            c->SetEditMask(kDateTimeMask);
        if (f->DataType() == ftMemo || f->DataType() == ftWideMemo)
            memo = true;
    }
    grid->SetOptions(grid->Options() | TGridOptions(dgAlwaysShowEditor));
    return memo;
}

// The status bar's record count follows posted inserts and deletes (opening
// and filtering show it themselves); other notes stay while it is unchanged.
// While a large node is still being read, the rows read so far count (the
// data module shows the final number at the end of the read).
void followRecordCount(TDataSet& doc)
{
    if (doc.property("qelorRecordCountFollowed").toBool())
        return;
    doc.setProperty("qelorRecordCountFollowed", true);
    auto shown = std::make_shared<int>(-1);
    auto show = [&doc, shown] {
        if (!doc.Active() || !DataMdl || !DataMdl->OnStatusText || doc.fetchedRecordCount() == *shown)
            return;
        *shown = doc.fetchedRecordCount();
        DataMdl->OnStatusText(QStringLiteral("当前记录数 ") + QString::number(*shown));
    };
    QObject::connect(&doc, &TDataSet::layoutReset, &doc, [&doc, shown] { *shown = doc.Active() ? doc.fetchedRecordCount() : -1; });
    QObject::connect(&doc, &TDataSet::stateChanged, &doc, show);
    QObject::connect(&doc, &TDataSet::rowRemoved, &doc, show);
}
}  // namespace

// ---------------------------------------------------------------------------
// Building the page
// ---------------------------------------------------------------------------
void DataPageController::buildNodeDataPage(QWidget* page)
{
    frame_.Panel7 = new QWidget(page);
    frame_.Panel7->setObjectName(QStringLiteral("Panel7"));
    auto* layout = new QVBoxLayout(frame_.Panel7);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);

    // The node-information pane above the rest of the page, resizable
    // through Splitter3; it shows the node's hint or a procedure's error.
    frame_.Splitter3 = new QSplitter(Qt::Vertical, frame_.Panel7);
    frame_.Splitter3->setObjectName(QStringLiteral("Splitter3"));
    frame_.Splitter3->setChildrenCollapsible(false);
    frame_.PanelCurNodeInfo = new QWidget(frame_.Splitter3);
    frame_.PanelCurNodeInfo->setObjectName(QStringLiteral("PanelCurNodeInfo"));
    auto* infoLayout = new QVBoxLayout(frame_.PanelCurNodeInfo);
    infoLayout->setContentsMargins(0, 0, 0, 0);
    frame_.PanelCurNodeInfo->hide();
    // The pane's text box is made when a hint or an error first needs it, or
    // when the pane first shows.
    frame_.dbMemoCurNodeInfo_.setBuilder([this, infoLayout] {
        QWidget* pane = frame_.PanelCurNodeInfo;
        auto* memo = new QTextEdit(pane);
        memo->setObjectName(QStringLiteral("DBMemoCurNodeInfo"));
        memo->setReadOnly(true);
        infoLayout->addWidget(memo);
        if (pane->isVisible())
            memo->show();
        return memo;
    });
    WhenFirstShown(frame_.PanelCurNodeInfo, [this] { frame_.DBMemoCurNodeInfo(); });
    auto* pageRest = new QWidget(frame_.Splitter3);
    pageRest->setObjectName(QStringLiteral("PanelPageRest"));
    auto* restLayout = new QVBoxLayout(pageRest);
    restLayout->setContentsMargins(0, 0, 0, 0);
    restLayout->setSpacing(2);
    frame_.Splitter3->setStretchFactor(0, 0);
    frame_.Splitter3->setStretchFactor(1, 1);
    layout->addWidget(frame_.Splitter3, 1);
    layout = restLayout;

    frame_.Panel10 = new QWidget(frame_.Panel7);
    frame_.Panel10->setObjectName(QStringLiteral("Panel10"));
    // The row of filter controls clips at the right when the window is narrow, instead of
    // holding the whole window at its own width.
    frame_.Panel10->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* bar = new QHBoxLayout(frame_.Panel10);
    bar->setContentsMargins(0, 0, 0, 0);
    frame_.DBNavigatorDoc = new TDBNavigator(frame_.Panel10);
    frame_.DBNavigatorDoc->setObjectName(QStringLiteral("DBNavigatorDoc"));
    bar->addWidget(frame_.DBNavigatorDoc);
    auto combo = [this, bar](const char* name) {
        auto* c = new DropDownComboBox(frame_.Panel10);
        c->setObjectName(QString::fromLatin1(name));
        c->hide();
        bar->addWidget(c);
        return c;
    };
    frame_.ComboBoxRecordFilt = combo("ComboBoxRecordFilt");
    frame_.ComboBoxFieldFilt = combo("ComboBoxFieldFilt");
    frame_.ComboBoxFieldsoOption = combo("ComboBoxFieldsoOption");
    layout->addWidget(frame_.Panel10);

    frame_.Splitter2 = new QSplitter(Qt::Vertical, frame_.Panel7);
    frame_.Splitter2->setObjectName(QStringLiteral("Splitter2"));
    frame_.Splitter1 = new QSplitter(Qt::Vertical, frame_.Splitter2);
    frame_.Splitter1->setObjectName(QStringLiteral("Splitter1"));
    frame_.Splitter8 = new QSplitter(Qt::Horizontal, frame_.Splitter1);
    frame_.Splitter8->setObjectName(QStringLiteral("Splitter8"));
    frame_.DBGridDocs = new TDBGridEh(frame_.Splitter8);
    frame_.DBGridDocs->setObjectName(QStringLiteral("DBGridDocs"));
    // The model outlives the grid (it belongs to the window, created after the page).
    dataViewState->DocGridModel = new DataSetGridModel(&frame_);
    frame_.DBGridDocs->setModel(dataViewState->DocGridModel);
    // The memo panel beside the grid is made when a memo column first needs it.
    frame_.DBMemo.setBuilder([this] {
        auto* memo = new TDBMemo(frame_.Splitter8);
        memo->setObjectName(QStringLiteral("DBMemo"));
        memo->hide();
        memo->OnExit = [this] { GuardedCall([this] { DBMemoExit(); }); };
        return memo;
    });
    // The input-help grid below the grid area is made when a node first
    // needs it.
    frame_.dbGridSel_.setBuilder([this] {
        auto* grid = new TDBGridEh(frame_.Splitter1);
        grid->setObjectName(QStringLiteral("DBGridSel"));
        grid->hide();
        WireInputHelpGrid(grid);
        return grid;
    });
    frame_.PageControlDetailTable.setBuilder([this] {
        auto* pages = new QTabWidget(frame_.Splitter2);
        pages->setObjectName(QStringLiteral("PageControlDetailTable"));
        pages->hide();
        return pages;
    });
    layout->addWidget(frame_.Splitter2, 1);
    page->layout()->addWidget(frame_.Panel7);

    frame_.WebBrowser = new TWebBrowser(page);
    frame_.WebBrowser->setObjectName(QStringLiteral("WebBrowser"));
    frame_.WebBrowser->hide();
    page->layout()->addWidget(frame_.WebBrowser);

    buildFilterTools(bar);  // the quick filter bar after the combos
    bar->addStretch(1);

    frame_.SpeedButtonTablesEdit = new QAction(QStringLiteral("信息表编辑器"), &frame_);
    frame_.SpeedButtonTablesEdit->setObjectName(QStringLiteral("SpeedButtonTablesEdit"));
    frame_.SpeedButtonTablesEdit->setEnabled(false);

    WireGridEvents();
}

void DataPageController::ShowWebAddress(const QString& address)
{
    dataViewState->WebBrowserAddress = address;
    frame_.WebBrowser->Navigate(address);
    frame_.WebBrowser->setVisible(!address.isEmpty());
}

int DataPageController::CurrentNodeId() const
{
    return CurrentTemplateValue(QStringLiteral("ID")).toInt();
}

bool DataPageController::MasterGridReadOnly() const
{
    const int id = CurrentNodeId();
    if (CurrentUserNodePowers().has(id))
        return CurrentUserNodePowers().value(id)[NodeRight::GridReadOnly];
    return templateBool(QStringLiteral("ReadOnly")) || templateBool(QStringLiteral("GridReadOnly"));
}

QString DataPageController::GridViewName() const
{
    const QString f = frame_.ComboBoxFieldFilt ? frame_.ComboBoxFieldFilt->currentText() : QString();
    return f.isEmpty() ? QStringLiteral("Default") : f;
}

// ---------------------------------------------------------------------------
// UpdateDocTable
// ---------------------------------------------------------------------------
void DataPageController::UpdateDocTable()
{
    TDataMdl& dm = *DataMdl;
    TADOQuery* doc = dm.Tabledoc;
    const int id = CurrentNodeId();
    const bool powerRow = CurrentUserNodePowers().has(id);
    if (dataViewState->DocGridModel->dataSet() != doc)
        dataViewState->DocGridModel->setDataSource(dm.DocSource);
    if (frame_.DBNavigatorDoc->DataSource() != dm.DocSource)
        frame_.DBNavigatorDoc->SetDataSource(dm.DocSource);
    // The memo leaves its field and the node's data set closes.
    if (TDBMemo* memo = frame_.DBMemo.built())
        memo->SetDataField(QString());
    doc->Close();
    // Cursor and lock type, from the node's settings and the user's rights.
    doc->CursorLocation = templateBool(QStringLiteral("ServerSide")) ? clUseServer : clUseClient;
    bool lockReadOnly = templateBool(QStringLiteral("ReadOnly"));
    if (!lockReadOnly)
        lockReadOnly = powerRow ? CurrentUserNodePowers().value(id)[NodeRight::GridReadOnly]
                                : templateBool(QStringLiteral("GridReadOnly"));
    doc->setLockType(lockReadOnly ? ltReadOnly : ltOptimistic);
    // The grid's read-only state; the model refuses edits as well, and the
    // data set checks the right before every change (keyboard, navigator, script).
    const bool gridReadOnly = MasterGridReadOnly();
    frame_.DBGridDocs->SetReadOnly(gridReadOnly);
    dataViewState->DocGridModel->setReadOnly(gridReadOnly);
    frame_.DBNavigatorDoc->SetReadOnly(gridReadOnly || lockReadOnly);
    InstallNodeRightGuards();  // once per data module
    followRecordCount(*doc);
    // Nodes that forbid deleting or adding records hide those buttons.
    if (templateBool(QStringLiteral("NoDelete")))
        frame_.DBNavigatorDoc->SetButtonVisible(TDBNavigator::nbDelete, false);
    if (templateBool(QStringLiteral("NoAppend")))
        frame_.DBNavigatorDoc->SetButtonVisible(TDBNavigator::nbInsert, false);
    // The node's connection, the library's when the node names none.
    const QString connection = CurrentTemplateText(QStringLiteral("Connection")).trimmed();
    dm.ADOConnectionOut->Close();
    dm.ADOConnectionOut->setConnectionString(connection.isEmpty() ? dm.ADOConnection->ConnectionString() : connection);
    dm.ADOConnectionOut->Open();
    // A node without a table shows no data.
    const QString tableName = CurrentTemplateText(QStringLiteral("TableName"));
    if (tableName.trimmed().isEmpty()) {
        doc->Close();
        return;
    }
    frame_.DBGridDocs->Columns.Clear();
    // The node's parameter window.
    if (CurrentTemplateValue(QStringLiteral("ParaForm")).isValid()) {
        SystemInfo.ParaFormCancelled = false;
        frame_.Panels->ShowParaInputForm();
        // A cancelled parameter window ends the opening: the node shows no data.
        if (SystemInfo.ParaFormCancelled) {
            doc->Close();
            return;
        }
    }
    // A table node selects its table; a statement node's statement gets its
    // constants and parameter values, and a cancelled question ends the opening.
    BoundSql statement;
    const int reType = CurrentTemplateValue(QStringLiteral("ReType")).toInt();
    if (reType == 0) {
        if (SystemInfo.UserName == QLatin1String("Admin"))
            frame_.SpeedButtonTablesEdit->setEnabled(true);
        doc->DesignerData = QStringLiteral("SELECT * FROM ") + tableName;
        statement = BoundSql(TableNodeStatement(tableName));
    } else {
        doc->DesignerData = tableName;
        statement = BoundSql(tableName);
        frame_.UpdateSQLConstValue(statement);
        frame_.RepSQLPara(QStringLiteral("(主表)"), statement);
        if (!AskStatementParameters(statement, PromptParameterValue)) {
            doc->Close();
            return;
        }
    }
    RunTabledocStatements(statement);
    // A statement list that only runs commands leaves no data to show.
    if (!doc->Active()) {
        MessageBox(QStringLiteral("处理完毕！"), QStringLiteral("处理操作"), MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The computed-field choice shows only when the node has computed fields.
    frame_.ComboBoxFieldsoOption->setVisible(!CurrentTemplateText(QStringLiteral("CompFieldExp")).trimmed().isEmpty());
    // The first field filter and the first record filter are applied.
    ComboBoxFieldFiltDropDown();
    if (frame_.ComboBoxFieldFilt->count() == 0) {
        frame_.ComboBoxFieldFilt->hide();
    } else {
        frame_.ComboBoxFieldFilt->setCurrentIndex(0);
        ComboBoxFieldFiltClick();
        frame_.ComboBoxFieldFilt->show();
    }
    ComboBoxRecordFiltDropDown();
    if (frame_.ComboBoxRecordFilt->count() == 0) {
        frame_.ComboBoxRecordFilt->hide();
    } else {
        frame_.ComboBoxRecordFilt->setCurrentIndex(0);
        ComboBoxRecordFiltClick();
        frame_.ComboBoxRecordFilt->show();
    }
    // Column masks and widths; the memo shows when the data has a memo column.
    const bool memo = limitColumns(frame_.DBGridDocs, doc);
    if (memo)
        frame_.DBMemo->show();
    else if (TDBMemo* built = frame_.DBMemo.built())
        built->hide();
}

// ---------------------------------------------------------------------------
// Node settings readers
// ---------------------------------------------------------------------------
void DataPageController::ReadCV()
{
    DataMdl->Node().CalcRuleLines = memoLines(CurrentTemplateText(QStringLiteral("RecC")));
    DataMdl->Node().ValidRuleLines = memoLines(CurrentTemplateText(QStringLiteral("RecV")));
}

void DataPageController::ReadInputHlp()
{
    // A stream that cannot be read leaves what was read; the node still opens.
    try {
        DataMdl->Node().LoadNodeSettingsTree(TreeInputHelp());
    } catch (const Exception&) {
    }
}

void DataPageController::ReadDBGridPro()
{
    try {
        DataMdl->Node().LoadNodeSettingsTree(TreeDBGridPro());
    } catch (const Exception&) {
    }
}

void DataPageController::ReadSelItems()
{
    QHash<QString, QStringList> lists;
    for (const QString& line : memoLines(CurrentTemplateText(QStringLiteral("SelHelp")))) {
        const int dash = line.indexOf(QLatin1Char('-'));
        if (dash < 0)
            continue;
        lists.insert(line.left(dash), semicolonItems(line.mid(dash + 1)));
    }
    for (int i = 0; i < frame_.DBGridDocs->Columns.Count(); ++i) {
        TColumnEh* c = frame_.DBGridDocs->Columns[i];
        auto it = lists.constFind(c->FieldName());
        if (it != lists.constEnd())
            c->SetPickList(*it);
    }
}

// ---------------------------------------------------------------------------
// Detail pages
// ---------------------------------------------------------------------------
QString DataPageController::GetControlName(const QString& ClassName, QObject* Owner) const
{
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("PageControl") + ClassName + QString::number(n);
        if (!Owner->findChild<QObject*>(name))
            return name;
    }
}

void DataPageController::RefreshDetailTable()
{
    frame_.DeleteExistDetailTable();
    TreeViewDetailTable()->Items()->Clear();
    if (!CurrentTemplateValue(QStringLiteral("DetailTable")).isValid())
        return;
    DataMdl->Node().LoadNodeSettingsTree(TreeViewDetailTable());
    ShowAllDetaliTables();
}

void DataPageController::ShowAllDetaliTables()
{
    const int count = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        ShowDetaliTable(DataMdl->Node().GetCurDetailTablesName(i));
    if (count > 0 && frame_.PageControlDetailTable->count() > 0) {
        frame_.PageControlDetailTable->setCurrentIndex(frame_.PageControlDetailTable->count() - 1);
        frame_.PageControlDetailTable->setCurrentIndex(0);
    }
}

void DataPageController::ShowDetaliTable(const QString& T)
{
    AddDetailDataSet(T, DataMdl->Node().GetCurDetailTablesConnectionString(T), DataMdl->Node().GetCurDetailTablesMasterFields(T),
                     DataMdl->Node().GetCurDetailTablesIndexFieldNames(T));
    AddSheet(T);
}

void DataPageController::AddSheet(const QString& T)
{
    TDataSet* ds = FindDetailDataSet(T);
    // The detail table's page, hidden when the detail table is set invisible.
    auto* page = new QWidget;
    page->setObjectName(GetControlName(QStringLiteral("TTabSheet"), frame_.PageControlDetailTable));
    page->setProperty("detailTable", T);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(1);
    const int index = frame_.PageControlDetailTable->addTab(page, DataMdl->Node().GetCurDetailTablesPageCaption(T));
    const bool visible = DataMdl->Node().GetCurDetailTablesVisible(T);
    frame_.PageControlDetailTable->setTabVisible(index, visible);
    // The grid, read-only when the master grid or the detail table is.
    // The model is freed before the grid (created first on the page).
    auto* model = new DataSetGridModel(page);
    auto* grid = new TDBGridEh(page);
    grid->setObjectName(GetControlName(QStringLiteral("TDBGridEh"), page));
    DBGridDefSet(grid);
    AttachGridPopupMenu(grid);
    model->setDataSource(DetailDataSourceOf(T));
    grid->setModel(model);
    const bool readOnly = MasterGridReadOnly() || DataMdl->Node().GetCurDetailTablesReadOnly(T);
    model->setReadOnly(readOnly);
    if (ds) {
        // Each detail data set is new, so it is guarded once.
        InstallNodeWriteGuard(*ds, [] { return MainFormFrame() ? DataPageOf(*MainFormFrame()).CurrentNodeId() : 0; });
    }
    layout->addWidget(grid, 1);
    // The stored columns of the detail table.
    grid->Columns.BeginUpdate();
    grid->Columns.Clear();
    const int fields = DataMdl->Node().GetCurDetailTablesFieldsCount(T);
    for (int i = 0; i < fields; ++i)
        grid->Columns.Add()->SetFieldName(DataMdl->Node().GetCurDetailTablesFieldName(T, i));
    grid->Columns.EndUpdate();
    // Columns with stored choices get them as a pick list.
    for (int i = 0; i < grid->Columns.Count(); ++i) {
        TColumnEh* c = grid->Columns[i];
        const int items = DataMdl->Node().GetCurDetailTablesSelectHelpFieldSelectItemsCount(T, c->FieldName());
        if (items > 0) {
            QStringList list;
            for (int j = 0; j < items; ++j)
                list << DataMdl->Node().GetCurDetailTablesSelectHelpFieldSelectItem(T, c->FieldName(), j);
            c->SetPickList(list);
        }
    }
    limitColumns(grid, ds);
    grid->OnEnter = [this, grid] { DetailGridEnterByFocus(grid); };
    grid->OnDrawColumnCell = [this](TDrawColumnCellInfo& info) { DBGridDrawColumnCell(info); };
    // The navigator with the buttons the detail table keeps visible.
    auto* nav = new TDBNavigator(page);
    nav->setObjectName(GetControlName(QStringLiteral("TDBNavigator"), page));
    nav->SetDataSource(DetailDataSourceOf(T));
    nav->SetReadOnly(readOnly);
    unsigned buttons = 0;
    for (int b = 0; b < TDBNavigator::ButtonCount; ++b)
        if (DataMdl->Node().GetCurDetailTablesDBNavigatorButtonsVisible(T, TDBNavigator::ButtonName(TDBNavigator::Button(b))))
            buttons |= 1u << b;
    nav->SetVisibleButtons(buttons);
    nav->setVisible(DataMdl->Node().GetCurDetailTablesDBNavigatorHave(T));
    layout->addWidget(nav);
}

TDBGridEh* DataPageController::GetCurDetailTablesDBGrid(const QString& T) const
{
    QTabWidget* pages = frame_.PageControlDetailTable.built();
    for (int i = 0; pages && i < pages->count(); ++i) {
        QWidget* page = pages->widget(i);
        auto* grid = page->findChild<TDBGridEh*>();
        auto* model = grid ? qobject_cast<DataSetGridModel*>(grid->model()) : nullptr;
        auto* ds = model ? qobject_cast<TCustomADODataSet*>(model->dataSet()) : nullptr;
        const QString name = ds ? ds->DesignerData : page->property("detailTable").toString();
        if (name.compare(T, Qt::CaseInsensitive) == 0)
            return grid;
    }
    return nullptr;
}

TDBNavigator* DataPageController::GetCurDetailTablesDBNavigator(const QString& T) const
{
    TDBGridEh* grid = GetCurDetailTablesDBGrid(T);
    return grid ? grid->parentWidget()->findChild<TDBNavigator*>() : nullptr;
}

void DataPageController::DelSheet(const QString& T)
{
    TDBGridEh* grid = GetCurDetailTablesDBGrid(T);
    if (!grid)
        return;
    QWidget* page = grid->parentWidget();
    frame_.PageControlDetailTable->removeTab(frame_.PageControlDetailTable->indexOf(page));
    if (SystemInfo.CurGrid == grid) {
        SystemInfo.CurGrid = frame_.DBGridDocs;
        SystemInfo.CurDataSet = DataMdl ? DataMdl->Tabledoc : nullptr;
        SystemInfo.CurDetailTable.clear();
    }
    delete page;
}

void DataPageController::DelteDetaliTable(const QString& T)
{
    DelSheet(T);
    DeleteDetailDataSet(T);
}

void DataPageController::DeleteAllDetaliTables()
{
    const int count = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        DelteDetaliTable(DataMdl->Node().GetCurDetailTablesName(i));
}

void DataPageController::DeleteExistDetailTable()
{
    QTabWidget* pages = frame_.PageControlDetailTable.built();
    for (int n = pages ? pages->count() : 0; n > 0; --n) {
        QWidget* page = pages->widget(0);
        if (!page)
            break;
        auto* grid = page->findChild<TDBGridEh*>();
        auto* model = grid ? qobject_cast<DataSetGridModel*>(grid->model()) : nullptr;
        auto* ds = model ? qobject_cast<TCustomADODataSet*>(model->dataSet()) : nullptr;
        const QString name = ds ? ds->DesignerData : QString();
        if (!name.isEmpty()) {
            DelteDetaliTable(name);
        }
        if (pages->count() == n) {  // a page without a detail data set
            pages->removeTab(0);
            delete page;
        }
    }
    for (TDataSet* ds : DetailDataSets())
        DeleteDetailDataSet(static_cast<TCustomADODataSet*>(ds)->DesignerData);
    SystemInfo.CurGrid = frame_.DBGridDocs;
    SystemInfo.CurDataSet = DataMdl ? DataMdl->Tabledoc : nullptr;
    SystemInfo.CurDetailTable.clear();
    if (DataMdl)
        DataMdl->PendingDetailPosts.clear();
}

void DataPageController::SetProcAndEvent(TDBGridEh* Grid)
{
    auto* model = qobject_cast<DataSetGridModel*>(Grid->model());
    TDataSet* ds = model ? model->dataSet() : nullptr;
    SystemInfo.CurGrid = Grid;
    SystemInfo.CurDataSet = ds;
    auto* ado = qobject_cast<TCustomADODataSet*>(ds);
    SystemInfo.CurDetailTable = ado ? ado->DesignerData : QString();
    // Title clicks sort the detail data set; the captions carry the marks.
    Grid->SetOptionsEh(Grid->OptionsEh() & ~TGridOptionsEh(dghAutoSortMarking));
    Grid->OnTitleClick = [this](TColumnEh* column) {
        GuardedCall([this, column] { DetailGridDocsTitleClick(column); });
    };
    AttachDetailGridEvents(Grid);
    const bool help = DataMdl->Node().GetCurDetailTablesInputHelpFieldsCount(SystemInfo.CurDetailTable) != 0;
    frame_.SetDBGridSelVisible(help);
}
