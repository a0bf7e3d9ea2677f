// The main window's side of the record grouping window: the command that
// shows it and the check after every node opening that refreshes, creates or
// closes it.
#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "dataview/form_tree_group.h"
#include "platform/db/ado.h"

#include <QCheckBox>
#include <QListWidget>
#include <QPointer>
#include <QTreeWidget>

namespace {
// The grouping definition of the current node.
QString currentGroupShow()
{
    if (!DataMdl || !DataMdl->TableTemplate->Active() || DataMdl->TableTemplate->IsEmpty())
        return {};
    TField* f = DataMdl->TableTemplate->FindField(QStringLiteral("GroupShow"));
    return f && !f->IsNull() ? f->AsString() : QString();
}

// The window's place: its right edge 22 pixels inside the main window's
// right edge, its top 72 pixels below the main window's top (frames
// included, as the desktop places windows).
void placeBeside(const MainFrame& main, TFormTreeGroup& window)
{
    const QRect frame = main.frameGeometry();
    window.move(frame.x() + (frame.width() - window.frameGeometry().width()) - 22, frame.y() + 72);
}
}  // namespace

void DataPageController::MenuItemRecordGroupClick()
{
    if (!FormTreeGroup)
        FormTreeGroup = new TFormTreeGroup(&frame_);
    placeBeside(frame_, *FormTreeGroup);
    FormTreeGroup->show();
    FormTreeGroup->raise();
}

void DataPageController::GropuShowCheck()
{
    TDataMdl* dm = DataMdl;
    const bool grouping = dm && dm->Tabledoc->Active() && !currentGroupShow().trimmed().isEmpty();
    if (!grouping) {
        if (FormTreeGroup)
            FormTreeGroup->close();
        return;
    }
    if (QPointer<TFormTreeGroup> window = FormTreeGroup) {
        window->ListBoxFields1->clear();
        window->ListBoxFields2->clear();
        window->TreeGroupTypeChangeAttached = false;
        // The groups of the node that was left do not belong to this one.
        window->TreeGroupType->clear();
        GuardedCall([window] { window->FormShow(); });
        if (window)
            window->TreeGroupTypeChangeAttached = true;
        dm->Tabledoc->setFilter(QString());
        return;
    }
    auto* window = new TFormTreeGroup(&frame_);
    FormTreeGroup = window;
    placeBeside(frame_, *window);
    window->CheckBoxShowSetup->setChecked(false);
    window->CheckBoxShowSetupClick();
    window->show();
    dm->Tabledoc->setFilter(QString());
}
