#pragma once
// How the exchange controller shows the windows of transfer packages,
// whole-table copies, backups and upsizing.
#include "core/modal_form.h"
#include "exchange/form_bak_and_res.h"
#include "exchange/form_export.h"
#include "exchange/form_import.h"
#include "exchange/form_import_table.h"
#include "exchange/form_update_database.h"

class MainFrame;

// A modeless package window: created on first use (owner the main window),
// brought to the front; it releases itself when closed.
template <class Form>
void ShowTransferWindow(Form*& global, MainFrame& owner)
{
    if (!global)
        new Form(&owner);
    global->show();
    global->raise();
    global->activateWindow();
}

// The backup window, modal; at exit without its restore buttons.
void ShowBackupWindow(MainFrame& owner, bool atExit);
