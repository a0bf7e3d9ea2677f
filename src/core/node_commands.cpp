#include "core/node_commands.h"

#include "core/data_module.h"
#include "core/main_window.h"
#include "core/node_power.h"

#include <QAction>

QAction* NewMainFormCommand(TMainForm& form, const char* name, const QString& caption, void (TMainForm::*handler)())
{
    auto* a = new QAction(caption, &form);
    a->setObjectName(QString::fromLatin1(name));
    TMainForm* f = &form;
    form.ConnectCommand(a, [f, handler] { (f->*handler)(); });
    return a;
}

bool MayEditNodeSettings(const TMainForm& form)
{
    return DataMdl && DataMdl->ADOConnection->Connected() && HasDesignMode() && form.CurrentNodeId() != 0;
}
