#include "exchange/exchange_controller.h"

#include "core/main_frame.h"
#include "core/modal_form.h"
#include "exchange/form_data_exchange.h"
#include "exchange/transfer_windows.h"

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
void ExchangeController::ShowFormGridAndExcel() { NoteWindowUnavailable(form_, QStringLiteral("与Excel文件交换数据")); }

// Local and remote exchanges.
void ExchangeController::ShowFormDataExchange()
{
    ShowReleasedModal(FormDataExchange, &form_);
    // The group menu shows the groups as the window left them.
    form_.AppendAutoExchMenu();
}
void ExchangeController::ShowFormDataExchangeForClient()
{
    NoteWindowUnavailable(form_, QStringLiteral("远程自动数据交换设置"));
}
void ExchangeController::RunExchangeGroup(const QString& group, bool remote)
{
    if (remote) {
        NoteWindowUnavailable(form_, QStringLiteral("远程交换 [%1] ").arg(group));
        return;
    }
    RunExchangeGroupInStrip(&form_, group);
}

void SetupExchangeCommands(MainFrame& form) { form.Exchange = std::make_unique<ExchangeController>(form); }
