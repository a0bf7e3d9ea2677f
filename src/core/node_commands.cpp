/*
 * Builds actions that belong to the main window and tells whether the selected node's settings may
 * be changed.
 */
#include "core/node_commands.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/node_power.h"

#include <QAction>

QAction* NewMainFormCommand(MainFrame& form, const char* name, const QString& caption, std::function<void()> handler)
{
    auto* a = new QAction(caption, &form);
    a->setObjectName(QString::fromLatin1(name));
    form.ConnectCommand(a, std::move(handler));
    return a;
}

bool MayEditNodeSettings(const MainFrame& form)
{
    // DataMdl is tested first because the next test dereferences it; id 0 counts as no node.
    return DataMdl && DataMdl->ADOConnection->Connected() && HasDesignMode() && form.DataPage->CurrentNodeId() != 0;
}
