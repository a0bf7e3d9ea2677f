/*
 * Pairs the fields of a target data set with those of an external source and runs the copy, or
 * sends a grid's content out to a file. Choosing a table sets target_ and fills the left column of
 * the field map; opening a sheet or CSV file fills the right column through offerSourceFields.
 * Both import buttons meet in runImport, which reads the map back from the grid and passes it to
 * ImportRecords. FormShow has to run before an import, because it makes the first choice of
 * target. While an import runs, importing_ and stopRequested_ link the close handlers to its
 * progress callback.
 */
#include "exchange/form_grid_and_excel.h"

#include "core/app_paths.h"
#include "core/app_startup.h"
#include "core/data_module.h"
#include "core/form_helpers.h"
#include "core/current_node.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "exchange/csv_dataset.h"
#include "exchange/db_grid_export.h"
#include "exchange/exchange_progress.h"
#include "exchange/workbook_reader.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

TFormGridAndExcel* FormGridAndExcel = nullptr;

namespace {

// Serves both as the displayed entry and as the key that selects the master data set or main grid,
// so the combo box, ComboBoxGridNameChange and gridToExport must all use this constant.
const QString kMasterTable = QStringLiteral("(主表)");

// A path with ".csv" added when its file name has no ".".
QString withCsvExtension(const QString& path)
{
    // Only the file name is tested, so a dot in a folder does not count: "D:/v1.2/data" becomes
    // "D:/v1.2/data.csv", while "list.txt" stays as it is.
    return QFileInfo(path).fileName().contains(QLatin1Char('.')) ? path : path + QStringLiteral(".csv");
}

}  // namespace

// Builds the controls and connections only; the table list and the map stay empty until FormShow
// fills them.
TFormGridAndExcel::TFormGridAndExcel(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormGridAndExcel"));
    setWindowTitle(QStringLiteral("与Excel文件交换数据"));
    lastFolder_ = ExecutableFolder();
    auto* layout = new QVBoxLayout(this);

    auto* choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("选定进行数据交换的表格："), this));
    ComboBoxGridName = Named(new QComboBox(this), "ComboBoxGridName");
    ComboBoxGridName->setMinimumWidth(200);
    choice->addWidget(ComboBoxGridName, 1);
    layout->addLayout(choice);

    // Import: the field map and the two sources.
    auto* import = new QGroupBox(QStringLiteral("导入数据到表格界面"), this);
    auto* importLayout = new QHBoxLayout(import);
    auto* mapLayout = new QVBoxLayout;
    mapLayout->addWidget(new QLabel(QStringLiteral("字段对应关系："), import));
    StringGridFieldsRep = Named(new QTableWidget(0, 2, import), "StringGridFieldsRep");
    StringGridFieldsRep->setHorizontalHeaderLabels({QStringLiteral("表格界面项目"), QStringLiteral("外部对应项目")});
    StringGridFieldsRep->horizontalHeader()->setStretchLastSection(true);
    StringGridFieldsRep->setSelectionMode(QAbstractItemView::SingleSelection);
    // Cells cannot be typed into. The source column changes only through the combo box laid over
    // it or through offerSourceFields.
    StringGridFieldsRep->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StringGridFieldsRep->setMinimumSize(320, 240);
    mapLayout->addWidget(StringGridFieldsRep, 1);
    importLayout->addLayout(mapLayout, 1);
    // The box is a child of the viewport, not of the table, so the rectangle from visualItemRect
    // can be used as its geometry without conversion.
    ComboBoxFieldsRep = Named(new QComboBox(StringGridFieldsRep->viewport()), "ComboBoxFieldsRep");
    ComboBoxFieldsRep->hide();

    auto* sources = new QVBoxLayout;
    auto* excel = new QGroupBox(QStringLiteral("Excel文件(Xls)导入"), import);
    auto* excelLayout = new QGridLayout(excel);
    Editdestination = Named(new QLineEdit(excel), "Editdestination");
    Editdestination->setReadOnly(true);
    ButtonSelectLib = Named(new QPushButton(QStringLiteral("..."), excel), "ButtonSelectLib");
    ButtonSelectLib->setFixedWidth(32);
    ComboBoxTableName = Named(new QComboBox(excel), "ComboBoxTableName");
    ButtonExcelToGrid = Named(new QPushButton(QStringLiteral("开始导入"), excel), "ButtonExcelToGrid");
    excelLayout->addWidget(new QLabel(QStringLiteral("Excel文件："), excel), 0, 0);
    excelLayout->addWidget(Editdestination, 0, 1);
    excelLayout->addWidget(ButtonSelectLib, 0, 2);
    excelLayout->addWidget(new QLabel(QStringLiteral("工作表："), excel), 1, 0);
    excelLayout->addWidget(ComboBoxTableName, 1, 1, 1, 2);
    excelLayout->addWidget(ButtonExcelToGrid, 2, 1, 1, 2, Qt::AlignRight);
    sources->addWidget(excel);
    auto* csv = new QGroupBox(QStringLiteral("Csv文件导入"), import);
    auto* csvLayout = new QGridLayout(csv);
    EditCsvPath = Named(new QLineEdit(csv), "EditCsvPath");
    EditCsvPath->setReadOnly(true);
    ButtonCsvInPath = Named(new QPushButton(QStringLiteral("..."), csv), "ButtonCsvInPath");
    ButtonCsvInPath->setFixedWidth(32);
    ButtonCsvIn = Named(new QPushButton(QStringLiteral("开始导入"), csv), "ButtonCsvIn");
    // Stays disabled until ButtonCsvInPathClick has a path.
    ButtonCsvIn->setEnabled(false);
    csvLayout->addWidget(new QLabel(QStringLiteral("Csv文件："), csv), 0, 0);
    csvLayout->addWidget(EditCsvPath, 0, 1);
    csvLayout->addWidget(ButtonCsvInPath, 0, 2);
    csvLayout->addWidget(ButtonCsvIn, 1, 1, 1, 2, Qt::AlignRight);
    sources->addWidget(csv);
    sources->addStretch(1);
    importLayout->addLayout(sources, 1);
    layout->addWidget(import, 1);

    // Export: to a workbook and to a CSV file.
    auto* exportGroup = new QGroupBox(QStringLiteral("从表格界面导出数据到外部文件"), this);
    auto* exportLayout = new QHBoxLayout(exportGroup);
    auto* toExcel = new QGroupBox(QStringLiteral("表格界面数据到EXCEL文件"), exportGroup);
    auto* toExcelLayout = new QHBoxLayout(toExcel);
    EditExporTableName = Named(new QLineEdit(QStringLiteral("来自表格的数据"), toExcel), "EditExporTableName");
    ButtonGridToExcel = Named(new QPushButton(QStringLiteral("开始导出"), toExcel), "ButtonGridToExcel");
    toExcelLayout->addWidget(new QLabel(QStringLiteral("工作表名："), toExcel));
    toExcelLayout->addWidget(EditExporTableName, 1);
    toExcelLayout->addWidget(ButtonGridToExcel);
    exportLayout->addWidget(toExcel, 2);
    auto* toCsv = new QGroupBox(QStringLiteral("表格界面数据到CSV文件"), exportGroup);
    auto* toCsvLayout = new QHBoxLayout(toCsv);
    ButtonCsvOut = Named(new QPushButton(QStringLiteral("开始导出"), toCsv), "ButtonCsvOut");
    toCsvLayout->addStretch(1);
    toCsvLayout->addWidget(ButtonCsvOut);
    exportLayout->addWidget(toCsv, 1);
    layout->addWidget(exportGroup);

    ProgressBar = Named(new QProgressBar(this), "ProgressBar");
    ProgressBar->hide();
    layout->addWidget(ProgressBar);

    // The form owns the data set as a Qt child, so it is deleted in the base destructor, after the
    // members, among them the workbook it reads from.
    ADOQueryOther = new TSheetDataSet(this);
    ADOQueryOther->setObjectName(QStringLiteral("ADOQueryOther"));

    // The activated signal comes only from a user's choice. Code that sets the index itself, such
    // as FormShow, has to call the handler.
    connect(ComboBoxGridName, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxGridNameChange(); }); });
    connect(StringGridFieldsRep, &QTableWidget::currentCellChanged, this, [this](int row, int column) {
        // Qt reports -1 when no cell is current, for example after rows are removed; such calls
        // are dropped. Rows are remembered from 1, so the first row's source cell arrives as row
        // 0, column 1 and is stored as column 1, row 1.
        if (row >= 0 && column >= 0)
            StringGridFieldsRepSelectCell(column, row + 1);
    });
    // The source box follows its cell when the map scrolls or its columns change.
    auto follow = [this] { StringGridFieldsRepDrawCell(); };
    connect(StringGridFieldsRep->verticalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(StringGridFieldsRep->horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(StringGridFieldsRep->horizontalHeader(), &QHeaderView::sectionResized, this, follow);
    // This signal fires only on a user's choice, so when StringGridFieldsRepDrawCell sets the
    // index to match a cell, nothing is written back into the map.
    connect(ComboBoxFieldsRep, &QComboBox::textActivated, this, [this] { ComboBoxFieldsRepChange(); });
    OnClick(ButtonSelectLib, this, &TFormGridAndExcel::ButtonSelectLibClick);
    connect(ComboBoxTableName, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxTableNameChange(); }); });
    OnClick(ButtonExcelToGrid, this, &TFormGridAndExcel::ButtonExcelToGridClick);
    OnClick(ButtonCsvInPath, this, &TFormGridAndExcel::ButtonCsvInPathClick);
    OnClick(ButtonCsvIn, this, &TFormGridAndExcel::ButtonCsvInClick);
    OnClick(ButtonGridToExcel, this, &TFormGridAndExcel::ButtonGridToExcelClick);
    OnClick(ButtonCsvOut, this, &TFormGridAndExcel::ButtonCsvOutClick);
    resize(760, 520);
}

TFormGridAndExcel::~TFormGridAndExcel()
{
    // The workbook member is destroyed right after this body, before the data set itself, so the
    // data set must stop reading from it here.
    ADOQueryOther->Close();
    if (FormGridAndExcel == this)
        FormGridAndExcel = nullptr;
}

// The pointer is a QPointer, so this turns null by itself if the data set is destroyed elsewhere.
TDataSet* TFormGridAndExcel::ExchangeTarget() const { return target_.data(); }

// Rebuilds the table list from the current node and selects the master table. Detail tables are
// added only when both the main window and the data module exist.
void TFormGridAndExcel::FormShow()
{
    ComboBoxGridName->clear();
    ComboBoxGridName->addItem(kMasterTable);
    if (MainFormFrame() && DataMdl)
        for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
            ComboBoxGridName->addItem(DataMdl->Node().GetCurDetailTablesName(i));
    ComboBoxGridName->setCurrentIndex(0);
    // Setting the index from code does not trigger the handler, and without this call target_
    // would not be set for the first entry.
    ComboBoxGridNameChange();
    StringGridFieldsRep->setHorizontalHeaderLabels({QStringLiteral("表格界面项目"), QStringLiteral("外部对应项目")});
}

void TFormGridAndExcel::FormClose()
{
    // The order matters: the data set closes, then drops its reference to the sheet, and only then
    // is the workbook destroyed.
    ADOQueryOther->Close();
    ADOQueryOther->setSheet(nullptr, QString());
    ADOConnectionOther.reset();
}

void TFormGridAndExcel::ComboBoxGridNameChange()
{
    const QString name = ComboBoxGridName->currentText();
    // The casts give both branches the common type TDataSet*, which the conditional expression
    // needs. Without a data module, or when no detail data set has the name, the target is null
    // and imports are refused.
    target_ = !DataMdl ? nullptr : name == kMasterTable ? static_cast<TDataSet*>(DataMdl->Tabledoc)
                                                        : static_cast<TDataSet*>(DataMdl->FindDetailAdoTable(name));
    if (!target_)
        return;
    // Puts the source box back on the first row's source cell, since the remembered row may not
    // exist for the new table.
    selCol_ = 1;
    selRow_ = 1;
    // A closed target offers no fields, so the map becomes empty.
    const QStringList fields = target_->Active() ? target_->FieldNames() : QStringList();
    // Column 0 lists the target's fields; column 1 keeps what it held.
    StringGridFieldsRep->setRowCount(int(fields.size()));
    // Sources are kept by row position. Going from five fields to three and back to five keeps the
    // first three sources, while rows four and five were removed and start blank.
    for (int r = 0; r < int(fields.size()); ++r) {
        auto* item = new QTableWidgetItem(fields[r]);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        StringGridFieldsRep->setItem(r, 0, item);
        // Only rows new to the grid lack this item. Creating it for each of them gives the source
        // box a cell to cover and to write into.
        if (!StringGridFieldsRep->item(r, 1)) {
            auto* source = new QTableWidgetItem;
            source->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            StringGridFieldsRep->setItem(r, 1, source);
        }
    }
    StringGridFieldsRepDrawCell();
}

void TFormGridAndExcel::StringGridFieldsRepSelectCell(int ACol, int ARow)
{
    selCol_ = ACol;
    selRow_ = ARow;
    StringGridFieldsRepDrawCell();
}

void TFormGridAndExcel::StringGridFieldsRepDrawCell()
{
    // The remembered row counts from 1 and the table's from 0, so column 1, row 3 means item(2,
    // 1). Column 0 yields no cell, which hides the box and keeps the target names from being
    // changed.
    QTableWidgetItem* cell = selCol_ >= 1 && selRow_ >= 1 ? StringGridFieldsRep->item(selRow_ - 1, selCol_) : nullptr;
    if (!cell) {
        ComboBoxFieldsRep->hide();
        return;
    }
    ComboBoxFieldsRep->setGeometry(StringGridFieldsRep->visualItemRect(cell));
    // When the cell's text is not among the offered names, findText returns -1 and the box shows
    // no selection; the cell keeps its text.
    ComboBoxFieldsRep->setCurrentIndex(ComboBoxFieldsRep->findText(cell->text(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    ComboBoxFieldsRep->show();
}

void TFormGridAndExcel::ComboBoxFieldsRepChange()
{
    // The same test as for drawing the box, so the text goes to the cell that the box covers.
    if (QTableWidgetItem* cell = selCol_ >= 1 && selRow_ >= 1 ? StringGridFieldsRep->item(selRow_ - 1, selCol_) : nullptr)
        cell->setText(ComboBoxFieldsRep->currentText());
}

// Returns one entry per row in row order, including rows without a source, whose Source is empty.
// offerSourceFields relies on this when it writes entry r back to row r.
FieldMap TFormGridAndExcel::FieldsMap() const
{
    FieldMap map;
    for (int r = 0; r < StringGridFieldsRep->rowCount(); ++r) {
        const QTableWidgetItem* target = StringGridFieldsRep->item(r, 0);
        const QTableWidgetItem* source = StringGridFieldsRep->item(r, 1);
        map.append({target ? target->text() : QString(), source ? source->text() : QString(), false});
    }
    return map;
}

// Called after a source has been opened, to replace the names on offer and let MapEqualNames
// propose pairs. The current map goes in and the result is written back to the source column.
void TFormGridAndExcel::offerSourceFields(const QStringList& names)
{
    ComboBoxFieldsRep->clear();
    ComboBoxFieldsRep->addItems(names);
    FieldMap map = FieldsMap();
    MapEqualNames(map, names);
    for (int r = 0; r < int(map.size()); ++r)
        if (QTableWidgetItem* source = StringGridFieldsRep->item(r, 1))
            source->setText(map[r].Source);
    // Filling an empty combo box makes its first entry current, so the box must be matched to its
    // cell again, or it would show a source the map does not hold.
    StringGridFieldsRepDrawCell();
}

void TFormGridAndExcel::ButtonSelectLibClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("选择Excel文件");
    request.initialDir = lastFolder_;
    request.filter = QStringLiteral("Excel(*.xls;*.xlsx)|*.xls;*.xlsx|所有文件(*.*)|*.*");
    if (!Dialogs().openFile(request) || request.fileName.isEmpty()) {
        Editdestination->clear();
        return;
    }
    const QString path = ResolveAgainst(lastFolder_, request.fileName);
    // The folder is shared by the Excel and CSV open dialogs, so each starts where the last file
    // was chosen.
    lastFolder_ = QFileInfo(path).absolutePath();
    Editdestination->setText(path);
    // The sheet and the workbook chosen before are let go first.
    ADOQueryOther->Close();
    ADOQueryOther->setSheet(nullptr, QString());
    ADOConnectionOther.reset();
    ComboBoxTableName->clear();
    try {
        // If the constructor throws, the assignment does not happen and the pointer stays null,
        // which ComboBoxTableNameChange checks before using it.
        ADOConnectionOther = std::make_unique<WorkbookFile>(path);
    } catch (const Exception& e) {
        MessageBox(QStringLiteral("系统未找到合适的数据访问驱动程序\n") + e.Message, QStringLiteral("系统异常"), MB_OK | MB_ICONERROR);
        Editdestination->clear();
        return;
    }
    ComboBoxTableName->addItems(ADOConnectionOther->SheetNames());
    // Adding the names would leave the first sheet current although it is not open. With no
    // selection, the user has to pick a sheet, and that pick opens it.
    ComboBoxTableName->setCurrentIndex(-1);
}

void TFormGridAndExcel::ComboBoxTableNameChange()
{
    if (ComboBoxTableName->currentIndex() < 0 || !ADOConnectionOther)
        return;
    // The data set is closed before it changes sheets. The field names are read only after Open
    // and then fill the map.
    ADOQueryOther->Close();
    ADOQueryOther->setSheet(ADOConnectionOther.get(), ComboBoxTableName->currentText());
    ADOQueryOther->Open();
    offerSourceFields(ADOQueryOther->FieldNames());
}

void TFormGridAndExcel::ButtonExcelToGridClick()
{
    // The data set becomes active only through a successful sheet choice, so this covers both a
    // missing workbook and a missing sheet.
    if (!ADOQueryOther->Active())
        throw EDatabaseError(QStringLiteral("请先选择Excel文件和工作表。"));
    runImport(*ADOQueryOther);
}

void TFormGridAndExcel::ButtonCsvInPathClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("选择CSV文件");
    request.initialDir = lastFolder_;
    request.filter = QStringLiteral("CSV(*.csv)|*.csv|所有文件(*.*)|*.*");
    const bool chosen = Dialogs().openFile(request) && !request.fileName.isEmpty();
    const QString path = chosen ? ResolveAgainst(lastFolder_, request.fileName) : QString();
    EditCsvPath->setText(path);
    // Cancelling the dialog empties the path and therefore disables the import button again.
    ButtonCsvIn->setEnabled(!path.isEmpty());
    if (path.isEmpty())
        return;
    lastFolder_ = QFileInfo(path).absolutePath();
    // The file is opened here only to learn its field names; ButtonCsvInClick opens it again for
    // the import itself.
    TCSVDataSet csv;
    csv.setFileName(path);
    csv.Open();
    offerSourceFields(csv.FieldNames());
    csv.Close();
}

void TFormGridAndExcel::ButtonCsvInClick()
{
    // The data set is local, so it is destroyed even when runImport throws and the Close below is
    // skipped.
    TCSVDataSet csv;
    csv.setFileName(withCsvExtension(EditCsvPath->text()));
    csv.Open();
    runImport(csv);
    csv.Close();
}

// Imports the open source into target_ by the current map, for both sheets and CSV files. It
// returns early, with a message, when there is no target or ImportRefusal gives a reason, before
// any progress is shown.
void TFormGridAndExcel::runImport(TDataSet& source)
{
    if (!target_) {
        MessageBox(QStringLiteral("请选定表格"), QStringLiteral("Excel数据到表格界面"), MB_OK);
        return;
    }
    const QString refusal = ImportRefusal(*target_, ComboBoxGridName->currentText());
    if (!refusal.isEmpty()) {
        MessageBox(refusal, QStringLiteral("权限限制"), MB_OK | MB_ICONWARNING);
        return;
    }
    ExchangeProgressWindow progress(this, QStringLiteral("正在导入数据，请稍候……"), true, true);
    // Its destructor runs on every way out, including the return and the throw in the handlers
    // below. If importing_ stayed true, the window would refuse to close.
    struct Running {
        TFormGridAndExcel* form;
        ~Running()
        {
            form->importing_ = false;
            form->ProgressBar->hide();
        }
    } running{this};
    importing_ = true;
    stopRequested_ = false;
    const int count = source.RecordCount();
    // A range of 0 to 0 would make the bar show a busy animation, so an empty source gets 0 to 1.
    ProgressBar->setRange(0, qMax(count, 1));
    ProgressBar->setValue(0);
    ProgressBar->show();
    progress.setMaximum(count);
    progress.showNow();
    int at = 0;  // the record being imported
    ImportResult result;
    try {
        // The callback notes the position before anything else, so the handlers below can name the
        // record that failed. Returning false asks for a stop, either from the progress window or
        // from an attempt to close this one.
        result = ImportRecords(source, *target_, FieldsMap(), [&](int position, int) {
            at = position;
            ProgressBar->setValue(position);
            progress.setPosition(position);
            return !progress.Cancelled() && !stopRequested_;
        });
    } catch (const EAbort&) {
        // A rule of the node refused the record and said why.
        progress.hide();
        // The record at this position was not imported, so the count is one less: a stop at 5
        // reports 4 imported. A stop before the first callback has position 0, and qMax keeps the
        // count at 0 instead of -1.
        MessageBox(QStringLiteral("导入在第%1条记录处停止，已导入%2条记录。").arg(at).arg(qMax(at - 1, 0)),
                   QStringLiteral("信息导入"), MB_OK);
        return;
    } catch (const Exception& e) {
        // The error is thrown on with the record's position added; the Running guard has reset the
        // form by the time it reaches the caller.
        throw EDatabaseError(QStringLiteral("第%1条记录没有能够导入，已导入%2条记录：\n%3").arg(at).arg(qMax(at - 1, 0)).arg(e.Message));
    }
    progress.hide();
    // A cancelled import keeps what was already written, so the message gives the count that
    // ImportRecords returned, not one derived from the position.
    if (result.cancelled)
        MessageBox(QStringLiteral("导入已取消，已导入%1条记录。").arg(result.imported), QStringLiteral("信息导入"), MB_OK);
    else
        MessageBox(QStringLiteral("导入成功！"), QStringLiteral("信息导入"), MB_OK);
}

// Works from the name in the combo box, not from target_, because an export needs the grid rather
// than the data set. Callers must stop on null.
TDBGridEh* TFormGridAndExcel::gridToExport() const
{
    if (ComboBoxGridName->currentIndex() < 0) {
        MessageBox(QStringLiteral("请选择表格界面"), QStringLiteral("表格界面数据到Excel文件"), MB_OK);
        return nullptr;
    }
    MainFrame* frame = MainFormFrame();
    if (!frame)
        return nullptr;
    const QString name = ComboBoxGridName->currentText();
    if (name == kMasterTable)
        return frame->DBGridDocs;
    return DataPageOf(*frame).GetCurDetailTablesDBGrid(name);
}

void TFormGridAndExcel::ButtonGridToExcelClick()
{
    TDBGridEh* grid = gridToExport();
    if (!grid)
        return;
    TDBGridExport exporter;
    exporter.DB_Grid = grid;
    exporter.Show_Progress = true;
    exporter.setSpaceMark(csTab);
    const QString sheet = EditExporTableName->text();
    // An emptied name box falls back to the same text it starts with.
    exporter.SheetName = sheet.isEmpty() ? QStringLiteral("来自表格的数据") : sheet;
    exporter.Export();
    MessageBox(QStringLiteral("数据导出成功！"), QStringLiteral("表格数据到Excel文件"), MB_OK);
}

void TFormGridAndExcel::ButtonCsvOutClick()
{
    FileDialogRequest request;
    request.title = QStringLiteral("导出数据到CSV文件");
    request.initialDir = ExecutableFolder();
    request.filter = QStringLiteral("csv文件(*.csv)|*.csv|所有文件(*.*)|*.*");
    request.fileName = QStringLiteral("NewCsv");
    if (!Dialogs().saveFile(request) || request.fileName.isEmpty())
        return;
    // The suggested "NewCsv" becomes "NewCsv.csv" here.
    const QString path = withCsvExtension(ResolveAgainst(ExecutableFolder(), request.fileName));
    TDBGridEh* grid = gridToExport();
    if (!grid)
        return;
    ExchangeProgressWindow progress(this, QStringLiteral("正在导出数据到CSV文件，请稍候……"), true, true);
    progress.showNow();
    ExportGridToCsv(*grid, path, [&](int position, int count) {
        // The row count is known only inside the callback, so the maximum is set on the first row.
        // Returning false asks the export to stop.
        if (position == 1)
            progress.setMaximum(count);
        progress.setPosition(position);
        return !progress.Cancelled();
    });
    progress.hide();
    MessageBox(QStringLiteral("数据导出成功！"), QStringLiteral("表格数据到Excel文件"), MB_OK);
}

void TFormGridAndExcel::closeEvent(QCloseEvent* event)
{
    // The window is not closed later on its own: the flag ends the import at its next callback,
    // and the user then has to close again.
    if (importing_) {
        stopRequested_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

// Pressing Esc in a dialog calls reject directly without a close event, so the same refusal is
// needed here as in closeEvent.
void TFormGridAndExcel::reject()
{
    if (importing_) {
        stopRequested_ = true;
        return;
    }
    QDialog::reject();
}
