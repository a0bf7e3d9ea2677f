#pragma once
// The exchange subsystem's controller: the frame's way into data exchange,
// transfer packages, whole-table copies, backup and restore, upsizing and the
// Excel and CSV window. Each command forwards to the window or runner of its
// area (local_exchange.h, remote_exchange.h, type_map.h, backup.h,
// csv_dataset.h with form_grid_and_excel.h and db_grid_export.h).
#include "core/subsystem_services.h"

class MainFrame;

class ExchangeController : public ExchangeService {
public:
    explicit ExchangeController(MainFrame& form) : form_(form) {}

    void ShowFormExport() override;
    void ShowFormImport() override;
    void ShowFormImportTable() override;
    void ShowFormBakAndRes() override;
    void OfferBackupAtClose() override;
    void ShowUpdateDatabaseWindow() override;
    void ShowFormGridAndExcel() override;
    void ExportGridToWorkbook(TDBGridEh& grid, const QString& path) override;
    void ShowFormDataExchange() override;
    void ShowFormDataExchangeForClient() override;
    void RunExchangeGroup(const QString& group, bool remote) override;

    MainFrame& form() const { return form_; }

private:
    MainFrame& form_;
};

// Installs the controller into the main window (a row of MainFormSetups).
void SetupExchangeCommands(MainFrame& form);
