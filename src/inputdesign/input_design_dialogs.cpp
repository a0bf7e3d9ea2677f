// Entry points of the windows the designer opens whose own pieces are not
// built yet: each leaves a note in the main window's status bar.
#include "inputdesign/input_design_dialogs.h"

#include "core/main_window.h"

#include <QStatusBar>

namespace {
void noteUnavailable(const char* what)
{
    if (MainForm && MainForm->StatusBar)
        MainForm->StatusBar->showMessage(QString::fromUtf8(what) + QStringLiteral("在此版本中不可用。"));
}
}  // namespace

void ShowFormEditControSetup(TFormInputDesign*)
{
    noteUnavailable("录入面板设置");
}

void ShowFormInputHlpSet(TFormInputDesign*)
{
    noteUnavailable("辅助录入设置");
}

void ShowFormGridStyleSetForInput(TFormInputDesign*)
{
    noteUnavailable("当前表格界面设置");
}

void ShowFormGridEHStyleSetForInput(TFormInputDesign*)
{
    noteUnavailable("当前表格界面设置");
}

void ShowDesignOleObject(TFormInputDesign*, TControl*, const QByteArray&)
{
    noteUnavailable("Ole文档的显示");
}
