// The input window's report commands: previewing and printing the node's
// current report through the report subsystem's entry points.
#include "inputwindow/form_input.h"

#include "core/data_module.h"
#include "core/main_window.h"
#include "core/node_power.h"
#include "platform/db/dataset.h"
#include "platform/dialogs/dialog_service.h"
#include "reports/report_runner.h"
#include "tree/node_objects.h"

#include <QToolButton>

void TFormInput::SpeedButtonPrintRptClick()
{
    if (MainForm)
        MainForm->MenuInfoDocShowClick();
}

void TFormInput::SpeedButtonPrintClick()
{
    if (!MainForm || !DataMdl || !NodePower(NodeRight::Replort, MainForm->CurrentNodeId()))
        return;
    const TDataSet* master = DataMdl->Tabledoc;
    if (master && (master->State() == dsEdit || master->State() == dsInsert)) {
        MessageBox(QStringLiteral("请先保存数据，然后再打印"), QStringLiteral("打印提示"), MB_OK);
        return;
    }
    if (NodeObjectDesignMissing(NodeObjectKind::Report)) {
        MessageBox(QStringLiteral("当前报表没有设置完毕！请选择表格界面。"), QStringLiteral("打开报表"),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    // The button stays disabled while the report prints; the hidden preview
    // window and the report are freed by the printing itself, also when a
    // script aborts it.
    struct Restore {
        QToolButton* button;
        ~Restore()
        {
            button->setEnabled(true);
            if (MainForm)
                MainForm->setEnabled(true);
        }
    } restore{SpeedButtonPrint};
    SpeedButtonPrint->setEnabled(false);
    PrintCurrentReport();
}
