// The grid tools of the main window: the sequence fill, the column choice,
// the grid context menu, the grid print preview and the export of a grid.
#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "dataview/data_page_controller.h"
#include "core/modal_form.h"
#include "core/node_power.h"
#include "core/subsystem_services.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "dataview/grid_export.h"
#include "dataview/grid_tool_windows.h"
#include "dataview/library_tools.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/print/printing.h"

#include <QAction>
#include <QDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPagedPaintDevice>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

namespace {
// DataMdl is tested first because the connection is reached through it. Commands that need an open
// library return silently when this is false.
bool libraryOpen()
{
    return DataMdl && DataMdl->ADOConnection->Connected();
}

// Gives an empty string when there is no tree or no current item; ToolButtonGridToPrintClick takes
// that as "no title".
QString selectedNodeText(const MainFrame& form)
{
    QTreeWidgetItem* node = form.TreeTemplate ? form.TreeTemplate->currentItem() : nullptr;
    return node ? node->text(0) : QString();
}
}  // namespace

// Checks the design mode itself and does not rely on the menu entry being hidden.
void DataPageController::MenuInfoTableSequenceClick()
{
    // It writes rows: a design command, as its menu is.
    if (!libraryOpen() || !HasDesignMode())
        return;
    ShowReleasedModal(FormSequence, &frame_);
    // Set once the window has closed, however it was closed: no result is looked at.
    SystemInfo.LibModified = true;
}

// Serves both the grid's context menu and the main menu. It needs an open library but no design
// mode, and does not mark the library as modified.
void DataPageController::MenuPopItemGridColSelectClick()
{
    if (!libraryOpen())
        return;
    ShowReleasedModal(FormGridColSelect, &frame_);
}

// Must run before the menu opens: it records the grid that the menu's handlers read back when
// clicked. Without a grid, SystemInfo.CurGrid still decides which entries are enabled, but
// PopupMenuGrid stays null and the handlers that need it do nothing.
void DataPageController::PopupMenuDBGridPopup(TDBGridEh* Grid)
{
    dataViewState->PopupMenuGrid = Grid;
    QWidget* current = Grid ? Grid : SystemInfo.CurGrid;
    const bool master = current && current == frame_.DBGridDocs;
    // Filter, refresh and sort entries are offered for the master grid alone, so they are greyed
    // out on a detail grid.
    for (QAction* a : {frame_.PopMenuTempFilt, frame_.PopMenuFiltCancel, frame_.PopMenuRefresh, frame_.PopMenuSortCancel})
        a->setEnabled(master);
}

void DataPageController::MenuPopItemGridPrintClick()
{
    // The cast gives null both for no grid and for a widget of another type, so one test covers
    // the two.
    auto* grid = qobject_cast<TDBGridEh*>(dataViewState->PopupMenuGrid.data());
    if (!grid)
        return;
    dataViewState->PrintTitle.clear();
    PrintDBGridEh(grid, QString());
}

// A node with detail tables has several grids to print, so a window opens for the choice;
// otherwise the master grid goes straight to the preview.
void DataPageController::ToolButtonGridToPrintClick()
{
    if (!libraryOpen())
        return;
    // Cleared ahead of the branch so that the window does not start with the title of an earlier
    // print.
    dataViewState->PrintTitle.clear();
    if (DataMdl->Node().GetCurDetailTablesCount() > 0) {
        ShowReleasedModal(OKRightDlgGridPrint, &frame_);
        return;
    }
    const QString node = selectedNodeText(frame_);
    // A selected node "A" gives the title "A(主表)". With no node text the title stays empty and the
    // preview uses its general caption.
    PrintDBGridEh(frame_.DBGridDocs, node.isEmpty() ? QString() : node + QStringLiteral("(主表)"));
}

// Reads the grid into a snapshot, sets up a printer and shows a modal preview that paints from the
// snapshot. The declaration order matters: the preview refers to the printer and the content, so
// it comes last and is destroyed first.
void DataPageController::PrintDBGridEh(TDBGridEh* Grid, const QString& Title)
{
    if (!Grid)
        return;
    dataViewState->PrintTitle = Title;
    // Read once, so repainting a page in the preview does not go back to the grid.
    const GridContent content = ReadGridContent(*Grid);
    const std::unique_ptr<SystemPrinter> printer = CreateSystemPrinter();
    printer->setColor(true);
    printer->device().setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // Seven or more columns turn the page to landscape; with six the printer's own orientation
    // stays.
    if (content.widths.size() > 6)
        printer->device().setPageOrientation(QPageLayout::Landscape);
    // The callback holds content by reference, which is valid because showModal returns only after
    // the preview has closed. Painting is wrapped in GuardedCall because Qt does not support
    // exceptions passing through its event handling.
    const std::unique_ptr<QDialog> preview = CreatePrintPreviewDialog(
        *printer, &frame_,
        [&content, Title](QPagedPaintDevice& p) { GuardedCall([&] { PaintGridPages(p, content, Title); }); });
    preview->setObjectName(QStringLiteral("PrintPreviewGrid"));
    // At least 900 by 700, taken per dimension: a main window of 800 by 1000 gives 900 by 1000.
    preview->resize(frame_.size().expandedTo(QSize(900, 700)));
    preview->setWindowTitle(Title.isEmpty() ? QStringLiteral("表格打印预览") : Title);
    Dialogs().showModal(*preview);
}

// Saves the grid the context menu was opened on. The user's choice of filter sets the format, the
// format sets the extension and the writer; leaving the dialog or an unknown format ends the
// command with nothing written.
void DataPageController::MenuDBGridEhExportClick()
{
    auto* grid = qobject_cast<TDBGridEh*>(dataViewState->PopupMenuGrid.data());
    if (!grid)
        return;
    // The user names the file and picks its format.
    FileDialogRequest request;
    request.title = QStringLiteral("当前表格信息另存为");
    request.initialDir = FileDialogFolder();
    request.filter = GridExportFilter();
    request.fileName = QStringLiteral("未命名文件");
    // The request carries the answer as well: the file name and filter index read from here on are
    // those left by the dialog.
    if (!Dialogs().saveFile(request) || request.fileName.isEmpty())
        return;
    // The chosen format decides the file's extension.
    const GridExportFormat format = GridExportFormatOfFilter(request.filterIndex);
    if (format == GridExportFormat::None)
        return;
    // The folder is settled first, with the executable's folder as the base, and the extension
    // afterwards.
    const QString path = GridExportFileName(ResolveAgainst(ExecutableFolder(), request.fileName), format);
    // The grid's content as it is shown, written in that format; a workbook
    // by the exchange subsystem's workbook writer.
    if (format == GridExportFormat::Excel) {
        // Without the exchange subsystem the user is told and the command ends here, so the
        // "saved" message below does not appear.
        if (!frame_.Exchange) {
            NoteWindowUnavailable(frame_, QStringLiteral("Excel文件导出"));
            return;
        }
        frame_.Exchange->ExportGridToWorkbook(*grid, path);
    } else {
        // Uses the same snapshot reader as the print preview, so both work from the same content.
        ExportGridContent(ReadGridContent(*grid), format, path);
    }
    if (frame_.StatusBar)
        frame_.StatusBar->showMessage(QStringLiteral("表格信息已保存到 ") + path);
}

// May be called repeatedly for a grid. The mark is a property on the grid itself, so a second call
// does nothing; a second connection would handle each right click twice.
void DataPageController::AttachGridPopupMenu(TDBGridEh* Grid)
{
    if (!Grid || Grid->property("gridPopupAttached").toBool())
        return;
    Grid->setProperty("gridPopupAttached", true);
    Grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // Becomes null when the grid is destroyed, so the handler can test it where a plain pointer
    // would dangle.
    QPointer<TDBGridEh> grid(Grid);
    connect(Grid, &QWidget::customContextMenuRequested, this, [this, grid](const QPoint& pos) {
        // Recording the grid comes before showing the menu; if that step fails, no menu appears
        // and no entry can act on an earlier grid.
        if (!grid || !GuardedCall([&] { PopupMenuDBGridPopup(grid); }))
            return;
        // For a scroll area Qt reports this position relative to the viewport; mapping from the
        // grid would shift the menu by the header's size.
        frame_.PopupMenuDBGrid->popup(grid->viewport()->mapToGlobal(pos));
    });
}

// Builds the context menu, its commands and the print buttons. Call it once per window, after the
// main menu, tool bar, panel and master grid exist: a second call would add a second menu and
// second buttons.
void SetupGridToolCommands(MainFrame& form)
{
    MainFrame* f = &form;
    // Looked up at each click, not now, which lets one menu serve all grids it is attached to.
    auto grid = [f]() { return qobject_cast<TDBGridEh*>(DataPageOf(*f).dataViewState->PopupMenuGrid.data()); };
    QMenu* menu = new QMenu(f);
    menu->setObjectName(QStringLiteral("PopupMenuDBGrid"));
    form.PopupMenuDBGrid = menu;
    // Creates, names and connects one entry. It captures locals by reference and so is usable only
    // during this call; the handlers it passes on live longer and therefore hold copies.
    auto item = [&](const char* name, const QString& caption, std::function<void()> handler) {
        QAction* a = menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        form.ConnectCommand(a, std::move(handler));
        return a;
    };
    // The edit actions on the grid the menu was opened on.
    item("PopMenuGridUndo", QStringLiteral("撤消"), [grid] {
        // Undo is the model's revert(), so it needs a model as well as a grid.
        if (TDBGridEh* g = grid(); g && g->model())
            g->model()->revert();
    });
    item("PopMenuGridCut", QStringLiteral("剪切"), [grid] { if (TDBGridEh* g = grid()) g->CutToClipboard(); });
    item("PopMenuGridCopy", QStringLiteral("复制"), [grid] { if (TDBGridEh* g = grid()) g->CopyToClipboard(); });
    item("PopMenuGridPaste", QStringLiteral("粘贴"), [grid] { if (TDBGridEh* g = grid()) g->PasteFromClipboard(); });
    item("PopMenuGridDelete", QStringLiteral("删除"), [grid] { if (TDBGridEh* g = grid()) g->DeleteSelection(); });
    item("PopMenuGridSelectAll", QStringLiteral("全选"), [grid] { if (TDBGridEh* g = grid()) g->SelectAllCells(); });
    menu->addSeparator();
    // These four are kept in the form because PopupMenuDBGridPopup enables or disables them each
    // time the menu opens.
    form.PopMenuTempFilt = item("PopMenuTempFilt", QStringLiteral("复合临时筛选"), [f] { DataPageOf(*f).ToolButtonExeTempFiltClick(); });
    form.PopMenuFiltCancel = item("PopMenuFiltCancel", QStringLiteral("取消筛选"), [f] { DataPageOf(*f).BitBtnFiltCancelClick(); });
    form.PopMenuRefresh = item("PopMenuRefresh", QStringLiteral("刷新显示"), [f] { DataPageOf(*f).ToolButtonFiltFormClick(); });
    form.PopMenuSortCancel = item("PopMenuSortCancel", QStringLiteral("取消排序"), [f] { DataPageOf(*f).BitBtnSortCancelClick(); });
    menu->addSeparator();
    form.MenuPopItemGridPrint = item("MenuPopItemGridPrint", QStringLiteral("表格信息打印预览"), [f] { DataPageOf(*f).MenuPopItemGridPrintClick(); });
    form.PopMenuGridAndExcel = item("PopMenuGridAndExcel", QStringLiteral("与Excel文件交换数据"), [f] { f->MenuGridAndExcelClick(); });
    form.MenuDBGridEhExport = item("MenuDBGridEhExport", QStringLiteral("表格信息另存为..."), [f] { DataPageOf(*f).MenuDBGridEhExportClick(); });
    menu->addSeparator();
    form.MenuPopItemGridColSelect =
        item("MenuPopItemGridColSelect", QStringLiteral("列显示临时设置"), [f] { DataPageOf(*f).MenuPopItemGridColSelectClick(); });
    form.PopMenuRecordGroup = item("PopMenuRecordGroup", QStringLiteral("记录分组查询设置"), [f] { DataPageOf(*f).MenuItemRecordGroupClick(); });
    // Only the master grid is attached here; a detail grid needs its own AttachGridPopupMenu call.
    DataPageOf(form).AttachGridPopupMenu(form.DBGridDocs);

    // The main menu's "序列填充" and "列显示临时设置" (after it).
    form.ConnectCommand(form.MenuInfoTableSequence, [f] { DataPageOf(*f).MenuInfoTableSequenceClick(); });
    auto* colSelect = new QAction(QStringLiteral("列显示临时设置"), f);
    colSelect->setObjectName(QStringLiteral("MenuItemGridColSelect"));
    const QList<QAction*> infoItems = form.MenuInfoMg->actions();
    const int at = int(infoItems.indexOf(form.MenuInfoTableSequence));
    // Inserts before the entry that follows the sequence fill: with the fill at 3 of 8, before
    // entry 4. If the fill is last or not found, the null pointer makes Qt append.
    form.MenuInfoMg->insertAction(at >= 0 && at + 1 < infoItems.size() ? infoItems[at + 1] : nullptr, colSelect);
    form.ConnectCommand(colSelect, [f] { DataPageOf(*f).MenuPopItemGridColSelectClick(); });
    // The node's context menu holds both through its "信息计算" and "表格界面"
    // submenus; the fill (it writes rows) shows only in the design mode, as
    // in the main menu.
    if (QMenu* nodeMenu = form.PopupMenuTreeTemplate)
        QObject::connect(nodeMenu, &QMenu::aboutToShow, f, [f] { f->MenuInfoTableSequence->setVisible(HasDesignMode()); });

    // "表格打印" of the grid tool bar (beside the navigator) and of the node tool bar.
    form.ToolButtonGridToPrint = new QAction(QStringLiteral("表格打印"), f);
    form.ToolButtonGridToPrint->setObjectName(QStringLiteral("ToolButtonGridToPrint"));
    form.ToolButtonGridToPrint->setToolTip(QStringLiteral("预览（打印）当前显示的信息记录"));
    form.ConnectCommand(form.ToolButtonGridToPrint, [f] { DataPageOf(*f).ToolButtonGridToPrintClick(); });
    auto* printButton = new QToolButton(form.Panel10);
    printButton->setObjectName(QStringLiteral("ToolButtonGridToPrintButton"));
    // The button takes its text, tool tip and click from the action, so nothing has to be
    // connected twice.
    printButton->setDefaultAction(form.ToolButtonGridToPrint);
    // Index 1 places the button second, right after the layout's first item.
    if (auto* bar = qobject_cast<QHBoxLayout*>(form.Panel10->layout()))
        bar->insertWidget(1, printButton);
    form.ToolButtonGridToRep = form.ToolBarMainForm->addAction(QStringLiteral("表格打印"));
    form.ToolButtonGridToRep->setObjectName(QStringLiteral("ToolButtonGridToRep"));
    form.ToolButtonGridToRep->setToolTip(QStringLiteral("根据当前表格生成报表"));
    // Reports is read at the click, so it need not exist yet when this function runs, only by the
    // time the button is used.
    form.ConnectCommand(form.ToolButtonGridToRep, [f] { f->Reports->ToolButtonGridToRepClick(); });
}
