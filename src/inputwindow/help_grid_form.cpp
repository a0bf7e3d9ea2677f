/*
 * Provides the floating window that hosts the help grid and clears the global pointer to it on
 * destruction.
 */
#include "inputwindow/help_grid_form.h"

#include "platform/grid/db_grid_eh.h"

#include <QVBoxLayout>

THelpGridForm* HelpGridForm = nullptr;

THelpGridForm::THelpGridForm(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("HelpGridForm"));
    setWindowTitle(QStringLiteral("辅助信息(请使用↓选择):"));
    // Shown while the user types: the typing stays in the edit.
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    hide();
}

THelpGridForm::~THelpGridForm()
{
    if (HelpGridForm == this)
        HelpGridForm = nullptr;
}

// Reparenting makes this window the grid's owner and hides the grid, so it must be shown again
// after joining the layout.
void THelpGridForm::TakeGrid(TDBGridEh* grid)
{
    grid->setParent(this);
    layout()->addWidget(grid);
    grid->show();
}
