#include "exchange/exchange_controller.h"

#include "core/main_frame.h"
#include "core/modal_form.h"
#include "exchange/db_grid_export.h"
#include "exchange/form_data_exchange.h"
#include "exchange/form_data_exchange_for_client.h"
#include "exchange/form_grid_and_excel.h"
#include "exchange/transfer_windows.h"
#include "platform/grid/db_grid_eh.h"

// Each area replaces its notes below with a call into its own window or
// runner as it is built.

// Transfer packages and whole-table copies.
void ExchangeController::ShowFormExport() { ShowTransferWindow<TFormExport>(FormExport, form_); }
void ExchangeController::ShowFormImport() { ShowTransferWindow<TFormImport>(FormImport, form_); }
void ExchangeController::ShowFormImportTable() { ShowReleasedModal(FormImportTable, &form_); }

// Backup, restore and upsizing.
void ExchangeController::ShowFormBakAndRes() { ShowBackupWindow(form_, false); }
void ExchangeController::OfferBackupAtClose() { ShowBackupWindow(form_, true); }
void ExchangeController::ShowUpdateDatabaseWindow() { ShowReleasedModal(FormUpdateDatabase, &form_); }

// Excel and CSV files.
void ExchangeController::ShowFormGridAndExcel() { ShowReleasedModal(FormGridAndExcel, &form_); }
void ExchangeController::ExportGridToWorkbook(TDBGridEh& grid, const QString& path)
{
    TDBGridExport exporter;
    exporter.DB_Grid = &grid;
    exporter.WriteWorkbook(path);
}

// Local and remote exchanges.
void ExchangeController::ShowFormDataExchange()
{
    ShowReleasedModal(FormDataExchange, &form_);
    // The group menu shows the groups as the window left them.
    form_.AppendAutoExchMenu();
}
void ExchangeController::ShowFormDataExchangeForClient()
{
    ShowReleasedModal(FormDataExchangeForClient, &form_);
    // The remote group menu shows the groups as the window left them.
    form_.AppendAutoExchMenu();
}
void ExchangeController::RunExchangeGroup(const QString& group, bool remote)
{
    if (remote)
        RunRemoteExchangeGroupInStrip(&form_, group);
    else
        RunExchangeGroupInStrip(&form_, group);
}

void SetupExchangeCommands(MainFrame& form) { form.Exchange = std::make_unique<ExchangeController>(form); }
