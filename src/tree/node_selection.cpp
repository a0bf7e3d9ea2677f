// Selecting a node of TreeTemplate: TreeTemplateChanging settles the data of
// the node being left, TreeTemplateChange makes the new node current (the
// filtered row of TableTemplate) and builds its page.
#include "core/data_module.h"
#include "core/main_window.h"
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

void TMainForm::TreeTemplateChanging(QTreeWidgetItem* Node, bool& AllowChange)
{
    Q_UNUSED(Node);
    AllowChange = false;
    if (!DataMdl)
        return;
    TDataMdl& dm = *DataMdl;
    // The node data page shows.
    Panel7->show();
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
    DBGridDocs->SetFrozenCols(0);
    dm.Tabledoc->setFilter(QString());
    dm.Tabledoc->setFiltered(false);
    dm.Tabledoc->Close();
    // The next node builds its own parameter window.
    FreeParaInputForm();
    AllowChange = true;
}

void TMainForm::TreeTemplateChange(QTreeWidgetItem* Node)
{
    if (!Node || !DataMdl)
        return;
    TDataMdl& dm = *DataMdl;
    const int image = Node->data(0, TreeItemImageRole).toInt();
    // The data page shows, captioned with the node's name.
    PageControlPaD->setCurrentWidget(TabSheetData);
    PageControlPaD->setTabText(PageControlPaD->indexOf(TabSheetData),
                               QStringLiteral("信息操作-【") + Node->text(0) + QStringLiteral("】"));
    if (SystemInfo.NodeOption && image < 8 && !Node->text(0).isEmpty())
        dm.AppendLog(QStringLiteral("信息访问"), QStringLiteral("[") + Node->text(0) + QStringLiteral("]节点"), QString());
    // Everything of the node being left goes first.
    Panel7->hide();
    dm.ADODataSetother->Close();
    DeleteExistDetailTable();
    DeleteAllDetaliTables();
    DBGridReset();
    dm.Tabledoc->Close();
    TreeViewDetailTable()->Items()->Clear();
    ComboBoxRecordFilt->clear();
    ComboBoxFieldFilt->clear();
    ComboBoxFieldsoOption->clear();
    ShowWebAddress(QString());
    dm.DocSource->AutoEdit = SystemInfo.AutoEdit != 0;
    // The current node: a child object's node is its parent's.
    int id = Node->data(0, TreeItemIdRole).toInt();
    if (image >= 8 && image <= 10 && Node->parent())
        id = Node->parent()->data(0, TreeItemIdRole).toInt();
    dm.TableTemplate->setFilter(QStringLiteral("ID=") + QString::number(id));
    dm.TableTemplate->setFiltered(true);
    // The node hint.
    ShowCurNodeInfo();
    // The object lists under the tree follow the node.
    LayOutNodeObjectLists(*this);
    const int reType = CurrentTemplateValue(QStringLiteral("ReType")).toInt();
    const QString tableName = CurrentTemplateText(QStringLiteral("TableName"));
    // A web address or command link; a cancelled parameter window ends the opening.
    if (reType == 2) {
        if (CurrentTemplateValue(QStringLiteral("ParaForm")).isValid()) {
            SystemInfo.ParaFormCancelled = false;
            ShowParaInputForm();
            if (SystemInfo.ParaFormCancelled)
                return;
        }
        ToolBarShow();
        Panel7->hide();
        const QString address = resolveAddress(tableName.trimmed());
        if (!address.startsWith(QLatin1Char('@')))
            ShowWebAddress(RepSQLParaUrl(ParameterTable, QStringLiteral("(主表)"), address));
        else
            URLOptions(address);
        NodeUserPower();
        CommandPanelRule(false);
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
            ToolBarShow();
            Panel7->hide();
            ShowWebAddress(resolveAddress(page));
            NodeUserPower();
            CommandPanelRule(false);
            GropuShowCheck();
            return;
        }
    }
    // The node's data with its rules, input help, grid look and pick lists.
    if (!tableName.trimmed().isEmpty())
        UpdateDocTable();
    if (!tableName.trimmed().isEmpty()) {
        ReadCV();
        ReadInputHlp();
        ReadDBGridPro();
        ReadSelItems();
        const bool help = TreeInputHelp()->Items()->Count() > 0;
        DBGridSel->setVisible(help);
        HookMasterGridInputHelp(help);
        DBGridDocs->show();
    } else {
        DBGridDocs->hide();
        DBMemo->hide();
        DBGridSel->hide();
    }
    // A command panel shown in the page control gives way to the data.
    CommandPanelRule(false);
    // Detail tables.
    if (dm.Tabledoc->Active() || tableName.trimmed().isEmpty())
        RefreshDetailTable();
    // The skin reaches the new controls; the stored grid look is applied.
    ReapplySkin();
    SetDBGridProList();
    if (DBGridDocs->isHidden())
        DBMemo->hide();
    ToolBarShow();
    NodeUserPower();
    const bool gridVisible = CanDo(NodeAction::ShowGrid, id);
    // Layout: the detail pages take the room below the grid when there are any.
    bool anyTab = false;
    for (int i = 0; i < PageControlDetailTable->count(); ++i)
        anyTab = anyTab || PageControlDetailTable->isTabVisible(i);
    PageControlDetailTable->setVisible(anyTab);
    if (anyTab) {
        const int height = CurrentTemplateValue(QStringLiteral("TableHeight")).toInt();
        const int top = height > 0 ? height : 100;
        Splitter2->setSizes({top, qMax(50, Splitter2->height() - top)});
    }
    // The page shows for a table the user may see, and never without data.
    if (!tableName.trimmed().isEmpty() && gridVisible && Panel7->isHidden())
        Panel7->show();
    if (!dm.Tabledoc->Active())
        Panel7->hide();
    if (!gridVisible)
        Panel7->hide();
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
            MenuModeInputClick();
        } else if (kind == NodeObjectKind::Report) {
            MenuInfoDocShowClick();
        } else {
            MenuCurInfoDecClick();
        }
    }
    GropuShowCheck();
}
