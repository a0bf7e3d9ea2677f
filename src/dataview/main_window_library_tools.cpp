// The library tools of the main window: the SQL command window, the table
// manager and the Access conversion.
#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "tree/tree_controller.h"
#include "dataview/data_page_controller.h"
#include "core/modal_form.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "dataview/dlg_exe_sql.h"
#include "dataview/form_conversion_mdb.h"
#include "dataview/form_tables_edit.h"
#include "dataview/library_tools.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/components/persistent_types.h"

#include <QAction>
#include <QComboBox>
#include <QTabWidget>
#include <QToolBar>
#include <QTreeWidget>

void DataPageController::MenuExeSQLClick()
{
    // The menu shows it to the Admin only; so does the command.
    if (!DataMdl || !DataMdl->ADOConnection->Connected() || !IsAdminUser(SystemInfo.UserName))
        return;
    if (!DlgExeSQL)
        DlgExeSQL = new TDlgExeSQL(&frame_);
    DlgExeSQL->show();
    DlgExeSQL->raise();
    DlgExeSQL->activateWindow();
}

void DataPageController::MenuTablesEditClick()
{
    if (!DataMdl || !DataMdl->ADOConnection->Connected() || !HasDesignMode())
        return;
    // The editor may change the tables the node page shows: the page is
    // emptied first, whatever the editor then does.
    const bool nodeWasOpen = DataMdl->Tabledoc->Active();
    frame_.DeleteExistDetailTable();
    TreeViewDetailTable()->Items()->Clear();
    for (QComboBox* box : {frame_.ComboBoxRecordFilt, frame_.ComboBoxFieldFilt, frame_.ComboBoxFieldsoOption})
        box->clear();
    frame_.DBGridDocs->Columns.Clear();
    ShowReleasedModal(FormTablesEdit, &frame_);
    SystemInfo.LibModified = true;
    // The node that was open shows its data again, as the editor may have
    // changed its table (a click on the selected node would not reopen it).
    if (QTreeWidgetItem* node = frame_.TreeTemplate->currentItem(); node && nodeWasOpen)
        TreeOf(frame_).TreeTemplateChange(node);
}

void DataPageController::MenuConversionMDBClick()
{
    // A library-file command: not offered in the end-user mode.
    if (ExeFileExists(QStringLiteral("Splash.Jpg")) || ExeFileExists(QStringLiteral("Login.Jpg")))
        return;
    ShowReleasedModal(FormConversionMDB, &frame_);
}

void SetupLibraryToolCommands(MainFrame& form)
{
    MainFrame* f = &form;
    form.ConnectCommand(form.MenuExeSQL, [f] { DataPageOf(*f).MenuExeSQLClick(); });
    form.ConnectCommand(form.MenuTablesEdit, [f] { DataPageOf(*f).MenuTablesEditClick(); });
    form.ConnectCommand(form.MenuConversionMDB, [f] { DataPageOf(*f).MenuConversionMDBClick(); });
    // "信息设计" on the tool bar; enabled when a table node opens.
    form.SpeedButtonTablesEdit->setText(QStringLiteral("信息设计"));
    form.ToolBarMainForm->addAction(form.SpeedButtonTablesEdit);
    QObject::connect(form.SpeedButtonTablesEdit, &QAction::triggered, f,
                     [f] { GuardedCall([f] { DataPageOf(*f).MenuTablesEditClick(); }); });
}
