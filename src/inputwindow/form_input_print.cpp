// The input window's report commands: previewing and printing the node's
// reports through the report subsystem's entry points, with a list to choose
// from when the node has more than one report.
#include "inputwindow/form_input.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/node_power.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "tree/node_objects.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

constexpr int kReportImage = 5;
constexpr int kPrintAllImage = 47;

// Prints the current report row directly through the reports' controller;
// false when there is no main window or the stored report is damaged.
bool printCurrentReport()
{
    MainFrame* frame = MainFormFrame();
    return frame && frame->Reports && frame->Reports->PrintCurrentReport();
}

TDataSet* reports()
{
    TDataSet* ds = DataMdl ? DataMdl->TableQRep : nullptr;
    return ds && ds->Active() ? ds : nullptr;
}

bool severalReports()
{
    TDataSet* ds = reports();
    return ds && ds->RecordCount() > 1;
}

// Makes report row Row current (first row, then forward); false when the
// node has no such row.
bool moveToReport(int Row)
{
    TDataSet* ds = reports();
    if (!ds || Row < 0 || Row >= ds->RecordCount())
        return false;
    ds->First();
    for (int i = 0; i < Row; ++i)
        ds->Next();
    return true;
}

// The node's report right, and a master record that is not being edited
// (else the user is told to save it first).
bool readyToPrint()
{
    if (!MainFormFrame() || !DataMdl)
        return false;
    // The shortcut and the list work while the button is disabled: the right is checked here too.
    if (!NodePower(NodeRight::Replort, DataPageOf(*MainFormFrame()).CurrentNodeId())) {
        MessageBox(RefusedActionMessage(NodeAction::OpenReport), QStringLiteral("权限限制"), MB_OK | MB_ICONWARNING);
        return false;
    }
    const TDataSet* master = DataMdl->Tabledoc;
    if (master && (master->State() == dsEdit || master->State() == dsInsert)) {
        MessageBox(QStringLiteral("请先保存数据，然后再打印"), QStringLiteral("打印提示"), MB_OK);
        return false;
    }
    return true;
}

// True (after telling the user) when the current report has no stored design.
bool designMissing()
{
    if (!NodeObjectDesignMissing(NodeObjectKind::Report))
        return false;
    MessageBox(QStringLiteral("当前报表没有设置完毕！请选择表格界面。"), QStringLiteral("打开报表"),
               MB_OK | MB_ICONINFORMATION);
    return true;
}

// One item per report row, named Prefix and the row; nothing when the list
// was filled before.
int fillReportMenu(TFormInput& form, QMenu* menu, const char* prefix, void (TFormInput::*click)(int))
{
    if (!menu->isEmpty())
        return 0;
    TDataSet* ds = reports();
    TField* name = ds ? ds->FindField(QStringLiteral("QRName")) : nullptr;
    if (!name)
        return 0;
    ds->fetchAll();
    const int rows = ds->rowCount();
    for (int row = 0; row < rows; ++row) {
        QAction* a = menu->addAction(ds->textAt(row, name->Index()));
        a->setObjectName(QLatin1String(prefix) + QString::number(row));
        a->setProperty("ImageIndex", kReportImage);
        QObject::connect(a, &QAction::triggered, &form, [&form, click, row] {
            GuardedCall([&] { (form.*click)(row); });
        });
    }
    return rows;
}

void popUnder(QToolButton* button, QMenu* menu)
{
    menu->popup(button->mapToGlobal(QPoint(button->width(), button->height())));
}

// Disables the print button (and leaves the main window enabled) for the
// time of a print, also when it aborts.
struct PrintingScope {
    explicit PrintingScope(QToolButton* b) : button(b) { button->setEnabled(false); }
    ~PrintingScope()
    {
        button->setEnabled(true);
        if (MainFormFrame())
            MainFormWidget()->setEnabled(true);
    }
    PrintingScope(const PrintingScope&) = delete;
    PrintingScope& operator=(const PrintingScope&) = delete;
    QToolButton* button;
};

}  // namespace

void TFormInput::SpeedButtonPrintRptClick()
{
    if (severalReports()) {
        popUnder(SpeedButtonPrintRpt, PopupMenuPrintRpt);
        return;
    }
    if (MainFormFrame())
        MainFormFrame()->Reports->MenuInfoDocShowClick();
}

void TFormInput::PopupMenuPrintRptPopup()
{
    fillReportMenu(*this, PopupMenuPrintRpt, "QRptName", &TFormInput::PopupMenuItemClick);
}

void TFormInput::PopupMenuItemClick(int Row)
{
    if (moveToReport(Row) && MainFormFrame())
        MainFormFrame()->Reports->MenuInfoDocShowClick();
}

void TFormInput::SpeedButtonPrintClick()
{
    if (!readyToPrint())
        return;
    if (severalReports()) {
        popUnder(SpeedButtonPrint, PopupMenuPrint);
        return;
    }
    if (designMissing())
        return;
    // The hidden preview window and the report are freed by the printing
    // itself, also when a script aborts it.
    PrintingScope scope(SpeedButtonPrint);
    printCurrentReport();
}

void TFormInput::PopupMenuPrintPopup()
{
    if (fillReportMenu(*this, PopupMenuPrint, "QRptPrintName", &TFormInput::PopupMenuItemPrintClick) > 1) {
        QAction* all = PopupMenuPrint->addAction(QStringLiteral("依次打印所有..."));
        all->setObjectName(QStringLiteral("QRptPrintAll"));
        all->setProperty("ImageIndex", kPrintAllImage);
        connect(all, &QAction::triggered, this, [this] { GuardedCall([this] { PrintAllReports(); }); });
    }
}

void TFormInput::PopupMenuItemPrintClick(int Row)
{
    // The list stays open across record changes: the right and the master
    // record's state are checked again for every print.
    if (!readyToPrint())
        return;
    if (!moveToReport(Row))
        return;
    if (designMissing())
        return;
    PrintingScope scope(SpeedButtonPrint);
    printCurrentReport();
}

void TFormInput::PrintAllReports()
{
    if (!readyToPrint())
        return;
    TDataSet* ds = reports();
    if (!ds)
        return;
    PrintingScope scope(SpeedButtonPrint);
    // Each report prints between its own before-print and after-print
    // scripts, as a single print does; a report without a stored design is
    // passed over. A script that does not compile (its messages shown) or
    // aborts ends the printing of its own report only.
    const int rows = ds->RecordCount();
    for (int row = 0; row < rows; ++row) {
        if (!moveToReport(row))
            break;
        if (NodeObjectDesignMissing(NodeObjectKind::Report))
            continue;
        try {
            printCurrentReport();
        } catch (const EAbort&) {
        }
    }
}
