// The frame's hooks forward to the subsystem's controller.
#include "core/main_frame.h"

#include "platform/grid/db_grid_eh.h"

#include <QComboBox>

MainFrame::MainFrame(QWidget* parent) : QMainWindow(parent) {}
MainFrame::~MainFrame() = default;

void MainFrame::ToolButtonShowPanelClick()
{
    // The controller pointer is empty until its subsystem is installed; the hook then does
    // nothing, as do the other forwarders below.
    if (Panels)
        Panels->ToolButtonShowPanelClick();
}

bool MainFrame::CommandPanelExists() const
{
    // Without a controller the answer is bool(), that is false.
    return Panels ? Panels->CommandPanelExists() : bool();
}

void MainFrame::FreeToolWindowsAtClose()
{
    if (Reports)
        Reports->FreeToolWindowsAtClose();
}

void MainFrame::TerminateAutoHintThread()
{
    if (Rules)
        Rules->TerminateAutoHintThread();
}

void MainFrame::FreeAutoHintThread()
{
    if (Rules)
        Rules->FreeAutoHintThread();
}

void MainFrame::ExpandReportList()
{
    if (NodeObjects)
        NodeObjects->ExpandReportList();
}

void MainFrame::ToolButtonTreeTranMenuClick()
{
    if (Tree)
        Tree->ToolButtonTreeTranMenuClick();
}

void MainFrame::AppendAutoExchMenu()
{
    if (Tree)
        Tree->AppendAutoExchMenu();
}

void MainFrame::DeleteExistDetailTable()
{
    if (DataPage)
        DataPage->DeleteExistDetailTable();
}

void MainFrame::ShowStartParaForm(QWidget* owner)
{
    if (Panels)
        Panels->ShowStartParaForm(owner);
}

TDBGridEh* MainFrame::DBGridSel()
{
    return dbGridSel_.get();
}

QTextEdit* MainFrame::DBMemoCurNodeInfo()
{
    return dbMemoCurNodeInfo_.get();
}

void MainFrame::SetDBGridSelVisible(bool visible)
{
    // Showing goes through DBGridSel(), which builds the grid on first use. Hiding asks built()
    // instead, so a hide before any show finds null and creates nothing.
    if (visible)
        DBGridSel()->show();
    else if (TDBGridEh* grid = dbGridSel_.built())
        grid->hide();
}

QToolBar* MainFrame::ToolBarWeb()
{
    if (fillToolBarWeb_) {
        // Taken first: filling the bar may ask for the bar again.
        const std::function<void()> fill = std::move(fillToolBarWeb_);
        // A moved-from std::function has an unspecified state, so it is emptied explicitly. A
        // nested call during fill() then skips this block and gets the bar as filled so far.
        fillToolBarWeb_ = nullptr;
        fill();
    }
    return toolBarWeb_;
}

QComboBox* MainFrame::ComboBoxURL()
{
    // The callback returns nothing and hands the box over through comboBoxURL_. It stays set, so
    // it runs again on each call until that member is non-null.
    if (!comboBoxURL_ && prepareComboBoxURL_)
        prepareComboBoxURL_();
    return comboBoxURL_;
}
