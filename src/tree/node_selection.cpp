// Selecting a node of TreeTemplate: TreeTemplateChanging settles the data of
// the node being left, TreeTemplateChange makes the new node current (the
// filtered row of TableTemplate) and builds its page.
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "tree/tree_controller.h"
#include "tree/node_objects_controller.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "platform/db_controls/db_memo.h"
#include "platform/db_controls/db_navigator.h"
#include "core/node_staging.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/text/text.h"
#include "core/sql_text.h"
#include "core/parameter_table.h"
#include "tree/main_window_tree.h"
#include "tree/node_objects.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>

namespace {
bool editing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// "..\" and ".\" at the start of an address are taken from the library's folder.
QString resolveAddress(const QString& address)
{
    const QString folder = QFileInfo(SystemInfo.LibPath).absolutePath();
    QString a = address;
    if (a.startsWith(QLatin1String("..\\")) || a.startsWith(QLatin1String("../")))
        return QDir::cleanPath(folder + QStringLiteral("/../") + a.mid(3).replace(QLatin1Char('\\'), QLatin1Char('/')));
    if (a.startsWith(QLatin1String(".\\")) || a.startsWith(QLatin1String("./")))
        return QDir::cleanPath(folder + QLatin1Char('/') + a.mid(2).replace(QLatin1Char('\\'), QLatin1Char('/')));
    return a;
}
}  // namespace

void TreeController::TreeTemplateChanging(QTreeWidgetItem* Node, bool& AllowChange)
{
    Q_UNUSED(Node);
    AllowChange = false;
    if (!DataMdl)
        return;
    TDataMdl& dm = *DataMdl;
    // The node data page shows.
    frame_.Panel7->show();
    // Are the master or a detail record still being edited?
    QList<TDataSet*> details;
    bool unsaved = editing(dm.Tabledoc);
    for (TDataSet* ds : DetailDataSets()) {
        details << ds;
        unsaved = unsaved || editing(ds);
    }
    // The user saves or drops the edits. A failed save refuses the change: the
    // user stays on the node with the edit.
    if (unsaved) {
        if (MessageBox(QStringLiteral("尚有数据还未保存，是否保存？"), QStringLiteral("保存数据提示"),
                       MB_YESNO | MB_ICONQUESTION) == IDYES) {
            if (editing(dm.Tabledoc))
                dm.Tabledoc->Post();
            for (TDataSet* ds : details)
                if (editing(ds))
                    ds->Post();
        } else {
            for (TDataSet* ds : details)
                if (editing(ds))
                    ds->Cancel();
            if (editing(dm.Tabledoc))
                dm.Tabledoc->Cancel();
        }
    }
    // Paths are resolved explicitly; the current folder is not changed.
    // The old node's data set closes without filters or frozen columns.
    if (editing(dm.Tabledoc))
        dm.Tabledoc->Post();
    frame_.DBGridDocs->SetFrozenCols(0);
    dm.Tabledoc->setFilter(QString());
    dm.Tabledoc->setFiltered(false);
    dm.Tabledoc->Close();
    // The next node builds its own parameter window.
    frame_.Panels->FreeParaInputForm();
    AllowChange = true;
}

void TreeController::TreeTemplateChange(QTreeWidgetItem* Node)
{
    if (!Node || !DataMdl)
        return;
    TDataMdl& dm = *DataMdl;
    const int image = Node->data(0, TreeItemImageRole).toInt();
    // The data page shows, captioned with the node's name.
    frame_.PageControlPaD->setCurrentWidget(frame_.TabSheetData);
    frame_.PageControlPaD->setTabText(frame_.PageControlPaD->indexOf(frame_.TabSheetData),
                               QStringLiteral("信息操作-【") + Node->text(0) + QStringLiteral("】"));
    if (SystemInfo.NodeOption && image < 8 && !Node->text(0).isEmpty())
        dm.AppendLog(QStringLiteral("信息访问"), QStringLiteral("[") + Node->text(0) + QStringLiteral("]节点"), QString());
    // Everything of the node being left goes first.
    frame_.Panel7->hide();
    dm.ADODataSetother->Close();
    frame_.DeleteExistDetailTable();
    frame_.DataPage->DeleteAllDetaliTables();
    frame_.DataPage->DBGridReset();
    dm.Tabledoc->Close();
    TreeViewDetailTable()->Items()->Clear();
    frame_.ComboBoxRecordFilt->clear();
    frame_.ComboBoxFieldFilt->clear();
    frame_.ComboBoxFieldsoOption->clear();
    frame_.DataPage->ShowWebAddress(QString());
    dm.DocSource->AutoEdit = SystemInfo.AutoEdit != 0;
    // The current node: a child object's node is its parent's.
    int id = Node->data(0, TreeItemIdRole).toInt();
    if (image >= 8 && image <= 10 && Node->parent())
        id = Node->parent()->data(0, TreeItemIdRole).toInt();
    dm.TableTemplate->setFilter(QStringLiteral("ID=") + QString::number(id));
    dm.TableTemplate->setFiltered(true);
    // The node hint.
    frame_.DataPage->ShowCurNodeInfo();
    // The object lists under the tree follow the node.
    LayOutNodeObjectLists(frame_);
    const int reType = CurrentTemplateValue(QStringLiteral("ReType")).toInt();
    const QString tableName = CurrentTemplateText(QStringLiteral("TableName"));
    // A web address or command link; a cancelled parameter window ends the opening.
    if (reType == 2) {
        if (CurrentTemplateValue(QStringLiteral("ParaForm")).isValid()) {
            SystemInfo.ParaFormCancelled = false;
            frame_.Panels->ShowParaInputForm();
            if (SystemInfo.ParaFormCancelled)
                return;
        }
        frame_.WebPanes->ToolBarShow();
        frame_.Panel7->hide();
        const QString address = resolveAddress(tableName.trimmed());
        if (!address.startsWith(QLatin1Char('@')))
            frame_.DataPage->ShowWebAddress(RepSQLParaUrl(ParameterTable, QStringLiteral("(主表)"), address));
        else
            frame_.WebPanes->URLOptions(address);
        NodeObjectsOf(frame_).NodeUserPower();
        NodeObjectsOf(frame_).CommandPanelRule(false);
        return;
    }
    // A node without table shows the library's page when there is one: the
    // library's own page or "background.htm(l)", both in the library's folder.
    if (tableName.trimmed().isEmpty()) {
        QString page = SystemInfo.BackgroundURL;
        for (const QString& candidate : LibraryPageFiles(SystemInfo.LibPath))
            if (page.isEmpty() && QFileInfo::exists(candidate))
                page = candidate;
        if (!page.isEmpty()) {
            frame_.WebPanes->ToolBarShow();
            frame_.Panel7->hide();
            frame_.DataPage->ShowWebAddress(resolveAddress(page));
            NodeObjectsOf(frame_).NodeUserPower();
            NodeObjectsOf(frame_).CommandPanelRule(false);
            frame_.DataPage->GropuShowCheck();
            return;
        }
    }
    // The node's data with its rules, input help, grid look and pick lists.
    if (!tableName.trimmed().isEmpty())
        frame_.DataPage->UpdateDocTable();
    if (!tableName.trimmed().isEmpty()) {
        frame_.DataPage->ReadCV();
        frame_.DataPage->ReadInputHlp();
        frame_.DataPage->ReadDBGridPro();
        frame_.DataPage->ReadSelItems();
        const bool help = TreeInputHelp()->Items()->Count() > 0;
        frame_.SetDBGridSelVisible(help);
        frame_.DataPage->HookMasterGridInputHelp(help);
        frame_.DBGridDocs->show();
    } else {
        frame_.DBGridDocs->hide();
        if (TDBMemo* memo = frame_.DBMemo.built())
            memo->hide();
        frame_.SetDBGridSelVisible(false);
    }
    // A command panel shown in the page control gives way to the data.
    NodeObjectsOf(frame_).CommandPanelRule(false);
    // Detail tables.
    if (dm.Tabledoc->Active() || tableName.trimmed().isEmpty())
        frame_.DataPage->RefreshDetailTable();
    // The skin reaches the new controls; the stored grid look is applied.
    frame_.ReapplySkin();
    frame_.DataPage->SetDBGridProList();
    if (TDBMemo* memo = frame_.DBMemo.built(); memo && frame_.DBGridDocs->isHidden())
        memo->hide();
    frame_.WebPanes->ToolBarShow();
    NodeObjectsOf(frame_).NodeUserPower();
    const bool gridVisible = CanDo(NodeAction::ShowGrid, id);
    // Layout: the detail pages take the room below the grid when there are any.
    bool anyTab = false;
    if (QTabWidget* pages = frame_.PageControlDetailTable.built()) {
        for (int i = 0; i < pages->count(); ++i)
            anyTab = anyTab || pages->isTabVisible(i);
        pages->setVisible(anyTab);
    }
    if (anyTab) {
        const int height = CurrentTemplateValue(QStringLiteral("TableHeight")).toInt();
        const int top = height > 0 ? height : 100;
        frame_.Splitter2->setSizes({top, qMax(50, frame_.Splitter2->height() - top)});
    }
    // The page shows for a table the user may see, and never without data.
    if (!tableName.trimmed().isEmpty() && gridVisible && frame_.Panel7->isHidden())
        frame_.Panel7->show();
    if (!dm.Tabledoc->Active())
        frame_.Panel7->hide();
    if (!gridVisible)
        frame_.Panel7->hide();
    // A child-object node opens its object, which becomes the current row;
    // one that is not found opens nothing, one without design only says so.
    NodeObjectKind kind;
    if (NodeObjectKindOfImage(image, kind) && LocateNodeObject(kind, Node->data(0, TreeItemIdRole).toInt())) {
        const NodeObjectTraits& t = NodeObjectTraitsOf(kind);
        if (NodeObjectDesignMissing(kind)) {
            MessageBox(QString::fromUtf8(t.noDesignOpenText), QString::fromUtf8(t.noDesignOpenCaption),
                       MB_OK | MB_ICONINFORMATION);
            return;
        }
        if (kind == NodeObjectKind::InputWindow) {
            frame_.InputWindows->MenuModeInputClick();
        } else if (kind == NodeObjectKind::Report) {
            frame_.Reports->MenuInfoDocShowClick();
        } else {
            NodeObjectsOf(frame_).MenuCurInfoDecClick();
        }
    }
    frame_.DataPage->GropuShowCheck();
}
