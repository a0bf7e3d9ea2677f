#include "params/panel_designer_entry.h"

#include "core/main_window.h"

#include <QStatusBar>

void ShowPanelDesigner(QWidget* listWindow, TADOTable* panels)
{
    (void)listWindow;
    (void)panels;
    if (MainForm && MainForm->StatusBar)
        MainForm->StatusBar->showMessage(QStringLiteral("命令面板设计 将在以后的版本中提供。"), 5000);
}
