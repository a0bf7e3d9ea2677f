#include "reports/report_designer_entry.h"

#include "core/data_module.h"
#include "core/frame_access.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"
#include "reports/report_designer.h"

#include <QPointer>
#include <memory>

namespace {

TDataSet* reportTable() { return DataMdl ? DataMdl->TableQRep : nullptr; }

bool rowHasStoredReport()
{
    TDataSet* table = reportTable();
    if (!table || !table->Active() || (table->State() != dsInsert && table->IsEmpty()))
        return false;
    return !table->FieldByName(QStringLiteral("QRep"))->IsNull();
}

}  // namespace

void DeleteUnstoredReportRow()
{
    TDataSet* table = reportTable();
    if (!table || !table->Active())
        return;
    if (table->State() == dsInsert) {
        // The appended row was never posted: discarding it is its deletion.
        // (After the cancel another row is current; it is not touched.)
        if (table->FieldByName(QStringLiteral("QRep"))->IsNull())
            table->Cancel();
        return;
    }
    if (table->State() == dsEdit)
        table->Cancel();
    if (!table->IsEmpty() && table->FieldByName(QStringLiteral("QRep"))->IsNull())
        table->Delete();
}

bool ShowReportDesigner(TControl* report, TReportDesignerUse use, QWidget* owner)
{
    if (!owner)
        owner = MainFormWidget();
    if (use == TReportDesignerUse::SaveOnly) {
        // A fresh hidden designer: the one the user may have open keeps its design.
        TFormQRDesign* open = FormQRDesign;
        const std::unique_ptr<TFormQRDesign> hidden(new TFormQRDesign(owner));
        if (report)
            hidden->TakeReport(report);
        hidden->ButtonQRSaveClick();
        FormQRDesign = open;
        return rowHasStoredReport();
    }
    if (!FormQRDesign)
        new TFormQRDesign(owner);
    QPointer<TFormQRDesign> window = FormQRDesign;
    try {
        window->FormShow();
        if (report)
            window->TakeReport(report);
        // A closing whose save was refused keeps the designer open.
        do
            Dialogs().showModal(*window);
        while (window && !window->ConfirmClose());
        if (window)
            window->FormClose();
    } catch (...) {
        delete window.data();
        throw;
    }
    delete window.data();
    return rowHasStoredReport();
}
