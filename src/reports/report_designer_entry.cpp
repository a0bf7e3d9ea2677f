#include "reports/report_designer_entry.h"

#include "core/data_module.h"
#include "core/frame_access.h"
#include "platform/db/dataset.h"
#include "reports/report_blob.h"

#include <QStatusBar>

namespace {

TDataSet* reportTable() { return DataMdl ? DataMdl->TableQRep : nullptr; }

bool rowHasStoredReport()
{
    TDataSet* table = reportTable();
    if (!table || !table->Active() || (table->State() != dsInsert && table->IsEmpty()))
        return false;
    return !table->FieldByName(QStringLiteral("QRep"))->IsNull();
}

void statusNote(const QString& text)
{
    if (MainFormWidget() && MainFormStatusBar())
        MainFormStatusBar()->showMessage(text);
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
    (void)owner;  // the designer window's owner, once there is a window
    if (!report) {
        statusNote(QStringLiteral("报表设计在此版本中不可用。"));
        return rowHasStoredReport();
    }
    TDataSet* table = reportTable();
    const QString name = table && table->Active() ? table->FieldByName(QStringLiteral("QRName"))->AsString() : QString();
    // The designer's save, run on the report as the caller built it.
    const bool stored = SaveReportToCurrentRow(report);
    if (use == TReportDesignerUse::SaveOnly)
        return stored;
    DeleteUnstoredReportRow();
    if (stored)
        statusNote(QStringLiteral("报表设计在此版本中不可用，报表“%1”已按生成的内容保存。").arg(name));
    return stored;
}
