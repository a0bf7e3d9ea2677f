#include "exchange/exchange_controller.h"

#include "core/main_frame.h"
#include "core/modal_form.h"
#include "exchange/form_data_exchange.h"

// Each area replaces its notes below with a call into its own window or
// runner as it is built.

// Transfer packages and whole-table copies.
void ExchangeController::ShowFormExport() { NoteWindowUnavailable(form_, QStringLiteral("信息导出")); }
void ExchangeController::ShowFormImport() { NoteWindowUnavailable(form_, QStringLiteral("信息导入")); }
void ExchangeController::ShowFormImportTable() { NoteWindowUnavailable(form_, QStringLiteral("信息表交换")); }

// Backup, restore and upsizing.
void ExchangeController::ShowFormBakAndRes() { NoteWindowUnavailable(form_, QStringLiteral("数据备份和恢复")); }
void ExchangeController::OfferBackupAtClose() {}
void ExchangeController::ShowUpdateDatabaseWindow() { NoteWindowUnavailable(form_, QStringLiteral("转换到新的数据库")); }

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
