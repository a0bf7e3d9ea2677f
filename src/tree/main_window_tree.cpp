// The information tree TreeTemplate: ReadTemplate builds it from Template
// (class and information nodes by ParentID and SortID, the rows the user may
// see, the child objects of each node) and runs the start-up procedure.
#include "tree/main_window_tree.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "core/node_staging.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/ini_file/ini_file.h"
#include "core/app_paths.h"
#include "platform/exception_path.h"
#include "tree/node_objects.h"
#include "tree/tree_state.h"

#include <QAction>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QSet>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

TreeNodeImages TemplateNodeImages(bool isTemplate, const QString& connection, int reType, const QString& tableName,
                                  bool gridVisible)
{
    TreeNodeImages img;
    if (!isTemplate)
        img = {0, 1};
    else if (connection.trimmed().isEmpty())
        img = {2, 4};
    else
        img = {3, 4};
    if (!gridVisible)
        img.selected = 5;
    const QString t = tableName.trimmed();
    if (reType == 1 && !t.toUpper().startsWith(QLatin1String("SELECT ")))
        img.selected = 6;
    if (reType == 2)
        img.selected = t.startsWith(QLatin1Char('@')) ? 6 : 7;
    return img;
}

QStringList LibraryPageFiles(const QString& libPath)
{
    const QFileInfo lib(libPath);
    const QString folder = lib.absolutePath() + QLatin1Char('/');
    const QString base = folder + lib.fileName().section(QLatin1Char('.'), 0, 0);
    return {base + QStringLiteral(".htm"), base + QStringLiteral(".html"), folder + QStringLiteral("background.htm"),
            folder + QStringLiteral("background.html")};
}

QString GetListItem(const QString& S, int N)
{
    if (!S.contains(QLatin1Char(';')))
        return N == 1 ? S : QString();
    QString rest = S;
    for (int i = 1; i < N; ++i) {
        const int at = rest.indexOf(QLatin1Char(';'));
        if (at < 0)
            return QString();
        rest = rest.mid(at + 1);
    }
    const int at = rest.indexOf(QLatin1Char(';'));
    return at < 0 ? QString() : rest.left(at);
}

int SubStrCount(const QString& S, const QString& Sub)
{
    if (Sub.isEmpty())
        return 0;
    int n = 0;
    for (int at = S.indexOf(Sub); at >= 0; at = S.indexOf(Sub, at + Sub.size()))
        ++n;
    return n;
}

namespace {
// One Template row as the tree needs it.
struct TemplateRow {
    int id = 0;
    int parentId = 0;
    QString name;
    TreeNodeImages images;
    // The IDs of the node's input windows, reports and charts (-1: none).
    int inputTypeId = -1, quickRepId = -1, decisionId = -1;
};
// A child object (input window, report, chart) of a node.
struct ChildObject {
    int autoId = 0;
    QString name;
};

// A cell whose value does not fit its column (text in an integer column, a
// number beyond the integer range, a blob in a bit column).
struct BadCell {
    QString column;
};

// Rows the tree could not read, listed once each by table and ID (the ID as
// stored, which may itself be the bad cell) with the first bad column.
class BadRows {
public:
    void add(const QString& table, const QString& id, const QString& column)
    {
        const QString key = table + QLatin1Char('\n') + id;
        if (seen_.contains(key))
            return;
        seen_.insert(key);
        lines_ << QStringLiteral("%1 ID=%2（%3）").arg(table, id, column);
    }
    bool isEmpty() const { return lines_.isEmpty(); }
    QString message() const
    {
        return QStringLiteral("以下%1行数据不能读取，未显示在信息树中，数据未作改动：\n%2")
            .arg(lines_.size())
            .arg(lines_.join(QLatin1Char('\n')));
    }

private:
    QSet<QString> seen_;
    QStringList lines_;
};

template <class Read>
auto cellOf(const TDataSet& ds, const char* column, Read read)
{
    TField* f = ds.FieldByName(QString::fromLatin1(column));
    try {
        return read(*f);
    } catch (const EConvertError&) {
        throw BadCell{f->FieldName()};
    }
}

int intCell(const TDataSet& ds, const char* column)
{
    return cellOf(ds, column, [](const TField& f) { return f.AsInteger(); });
}

bool boolCell(const TDataSet& ds, const char* column)
{
    if (!ds.FindField(QString::fromLatin1(column)))
        return false;
    return cellOf(ds, column, [](const TField& f) { return !f.IsNull() && f.AsBoolean(); });
}

QString idText(const TDataSet& ds)
{
    return ds.FieldByName(QStringLiteral("ID"))->AsString();
}

QHash<int, QList<ChildObject>> readChildObjects(const QString& table, const QString& nameColumn, BadRows* bad)
{
    QHash<int, QList<ChildObject>> out;
    TADOQuery q;
    q.setConnection(DataMdl->ADOConnection);
    q.SQL.setText(QStringLiteral("SELECT [ID], [AutoID], [%1] FROM [%2] ORDER BY [AutoID]").arg(nameColumn, table));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        if (q.Fields[0]->IsNull() || q.Fields[1]->IsNull())
            continue;
        try {
            const int id = intCell(q, "ID");
            out[id].append({intCell(q, "AutoID"), q.Fields[2]->AsString()});
        } catch (const BadCell& c) {
            if (bad)
                bad->add(table, idText(q), c.column);
        }
    }
    return out;
}

QTreeWidgetItem* makeItem(const QString& text, int id, int image, int selected)
{
    auto* item = new QTreeWidgetItem(QStringList{text});
    item->setData(0, TreeItemIdRole, id);
    SetTreeNodeImages(item, image, selected);
    return item;
}

// The tree's state while it is built: the rows by parent, the child objects.
struct TreeBuild {
    QHash<int, QList<TemplateRow>> byParent;
    QHash<int, QList<ChildObject>> inputs, reports, charts;
};

bool rowVisible(int id)
{
    const UserNodePowers& p = CurrentUserNodePowers();
    return !p.has(id) || p.value(id)[NodeRight::NodeVisible];
}

// The objects a node points at through InputTypeID, QuickRepID and
// DecisionID. With a rights row of the user, a group shows only when the
// right is granted and the objects carry the node's own ID.
void addChildObjects(QTreeWidgetItem* node, const TemplateRow& r, const TreeBuild& b)
{
    if (SystemInfo.HideIRD)
        return;
    const UserNodePowers& p = CurrentUserNodePowers();
    const bool hasRow = p.has(r.id);
    auto group = [&](const QHash<int, QList<ChildObject>>& objects, int objectId, NodeRight right, int image) {
        if (hasRow && (!p.value(r.id)[right] || objectId != r.id))
            return;
        for (const ChildObject& o : objects.value(objectId))
            node->addChild(makeItem(o.name, o.autoId, image, image));
    };
    group(b.inputs, r.inputTypeId, NodeRight::Panel, 8);
    group(b.reports, r.quickRepId, NodeRight::Replort, 9);
    group(b.charts, r.decisionId, NodeRight::Chart, 10);
}

// Appends the visible rows under `parentId` to `parent` (top level when
// null), each with its child objects, then their sub-nodes; a node already
// on the path is not entered again.
void addLevel(QTreeWidget* tree, QTreeWidgetItem* parent, int parentId, const TreeBuild& b, QSet<int>& path)
{
    QList<QTreeWidgetItem*> added;
    for (const TemplateRow& r : b.byParent.value(parentId)) {
        if (!rowVisible(r.id))
            continue;
        QTreeWidgetItem* item = makeItem(r.name, r.id, r.images.image, r.images.selected);
        if (parent)
            parent->addChild(item);
        else
            tree->addTopLevelItem(item);
        addChildObjects(item, r, b);
        added << item;
    }
    for (QTreeWidgetItem* item : added) {
        const int id = item->data(0, TreeItemIdRole).toInt();
        if (path.contains(id))
            continue;
        path.insert(id);
        addLevel(tree, item, id, b, path);
        path.remove(id);
    }
}

// The current Template row as the tree needs it; throws BadCell when one of
// its cells cannot be read. A NULL or self-referencing ParentID reads as 0.
TemplateRow readRow(const TDataSet& t)
{
    TemplateRow r;
    r.id = intCell(t, "ID");
    r.parentId = intCell(t, "ParentID");
    if (r.parentId == r.id)
        r.parentId = 0;
    r.name = t.FieldByName(QStringLiteral("Name"))->AsString();
    auto pointer = [&t](const char* column) {
        const TField* f = t.FindField(QString::fromLatin1(column));
        return f && !f->IsNull() ? intCell(t, column) : -1;
    };
    r.inputTypeId = pointer("InputTypeID");
    r.quickRepId = pointer("QuickRepID");
    r.decisionId = pointer("DecisionID");
    const UserNodePowers& p = CurrentUserNodePowers();
    const bool gridVisible = p.has(r.id) ? p.value(r.id)[NodeRight::GridVisible] : boolCell(t, "GridVisible");
    r.images = TemplateNodeImages(boolCell(t, "IsTemplate"), t.FieldByName(QStringLiteral("Connection"))->AsString(),
                                  intCell(t, "ReType"), t.FieldByName(QStringLiteral("TableName"))->AsString(),
                                  gridVisible);
    return r;
}

// The rows that can be read build the tree; the others go to `bad`. With
// `repair`, a NULL or self-referencing ParentID of a row that can be read is
// written as 0 on the way (the row reads as a top node either way).
TreeBuild readTree(BadRows* bad = nullptr, bool repair = false)
{
    TreeBuild b;
    TADOTable* t = DataMdl->TableTemplate;
    // The walk moves the template's cursor over every row; its detail data
    // sets and grids follow only the final position, not each row.
    {
        const QuietControls quiet(*t);
        for (t->First(); !t->Eof(); t->Next()) {
            if (t->FieldByName(QStringLiteral("ID"))->IsNull())
                continue;
            try {
                const TemplateRow r = readRow(*t);
                if (repair) {
                    TField* parent = t->FieldByName(QStringLiteral("ParentID"));
                    if (parent->IsNull() || intCell(*t, "ParentID") == r.id) {
                        t->Edit();
                        parent->setAsInteger(0);
                        t->Post();
                    }
                }
                b.byParent[r.parentId].append(r);
            } catch (const BadCell& c) {
                if (bad)
                    bad->add(QStringLiteral("Template"), idText(*t), c.column);
            }
        }
    }
    if (!SystemInfo.HideIRD) {
        b.inputs = readChildObjects(QStringLiteral("InputType"), QStringLiteral("InputTypeName"), bad);
        b.reports = readChildObjects(QStringLiteral("QuickRep"), QStringLiteral("QRName"), bad);
        b.charts = readChildObjects(QStringLiteral("Decision"), QStringLiteral("DecisionName"), bad);
    }
    return b;
}

// Template unfiltered and sorted by SortID, on the first row. Rows that are
// still those of the library are not read again: only the view is rebuilt.
void reopenTemplate(TADOTable* t, TCursorLocation cursor)
{
    if (t->State() == dsBrowse && !t->HasPendingUpdates() && t->UnchangedSinceOpen()) {
        t->setFiltered(false);
        t->setFilter(QString());
        t->CursorLocation = cursor;
        t->setSort(QStringLiteral("SortID"));
        t->First();
        return;
    }
    t->Close();
    t->setFiltered(false);
    t->setFilter(QString());
    t->CursorLocation = cursor;
    t->setSort(QStringLiteral("SortID"));
    t->Open();
}
}  // namespace

void TreeController::ReadTemplate()
{
    TDataMdl& dm = *DataMdl;
    // The library's auto tasks start again, with their thread.
    frame_.Rules->RestartAutoTasks();
    // The library's options: the row read at opening serves while nothing
    // has changed since.
    const MainFrame::SysOptionsValues o = frame_.ReadSysOptionsRow(
        {QStringLiteral("HideIRD"), QStringLiteral("LoginOut"), QStringLiteral("NodeOption"), QStringLiteral("InfoEdit"),
         QStringLiteral("IRDOption"), QStringLiteral("SQLAccount"), QStringLiteral("SQLWnd"), QStringLiteral("PPType"),
         QStringLiteral("RootProc"), QStringLiteral("RootProcParaForm")});
    // A row without a column the tree needs is an error, as it is for a data
    // set asked for a field it does not have.
    auto need = [&](const QString& column) {
        if (o.hasRow && o.lacking.contains(column))
            throw EDatabaseError(QStringLiteral("%1: field '%2' not found").arg(dm.ADOQueryTemp->displayName(), column));
        return o.values.value(column);
    };
    auto option = [&o](const char* column) { return o.values.value(QLatin1String(column)).toBool(); };
    SystemInfo.HideIRD = option("HideIRD");
    SystemInfo.LoginOut = option("LoginOut");
    SystemInfo.NodeOption = option("NodeOption");
    SystemInfo.InfoEdit = option("InfoEdit");
    SystemInfo.IRDOption = option("IRDOption");
    SystemInfo.SQLAccount = option("SQLAccount");
    SystemInfo.SQLWnd = option("SQLWnd");
    SystemInfo.PPType = need(QStringLiteral("PPType")).toInt();
    // The library's start-up procedure runs; an error in it is shown and the
    // library still opens.
    if (o.hasRow) {
        const QString text = need(QStringLiteral("RootProc")).toString();
        if (!text.trimmed().isEmpty()) {
            BoundSql statement(text);
            const bool hasWindow = !need(QStringLiteral("RootProcParaForm")).isNull();
            try {
                // Only values this library's start-up window accepted are put
                // into the procedure; after Cancel (or without a window) the
                // procedure asks its parameters itself.
                if (hasWindow) {
                    SystemInfo.ParaFormCancelled = false;
                    frame_.ShowStartParaForm(&frame_);
                    if (!SystemInfo.ParaFormCancelled)
                        frame_.RepSQLPara(QStringLiteral("(主表)"), statement);
                }
                frame_.UpdateSQLConstValue(statement);
                RunLibraryStatements(statement);
            } catch (const EAbort&) {
            } catch (const Exception& e) {
                MessageBox(QStringLiteral("系统启动执行存储过程错误，请检查选项对话窗口:\r\n%1\r\n%2").arg(text, e.message()),
                           QStringLiteral("启动存储过程错误"), MB_OK | MB_ICONINFORMATION);
            }
        }
    }
    dm.ADOQueryTemp->Close();
    // Node changes are not processed while the tree is rebuilt.
    treeState->TreeTemplateEventsAttached = false;
    // The Template table is read with a client cursor while the tree is built.
    TADOTable* t = dm.TableTemplate;
    reopenTemplate(t, clUseClient);
    frame_.TreeTemplate->clear();
    // No node is open in the new tree: the data tab loses the name of the one that was.
    frame_.PageControlPaD->setTabText(frame_.PageControlPaD->indexOf(frame_.TabSheetData), QStringLiteral("信息操作"));
    // The nodes are built from the rows; rows that could not be read are
    // listed. A NULL or self-referencing ParentID becomes 0 as its row is
    // read; a row with a cell that cannot be read is left as it is; a
    // library that can only be read is not repaired (the tree reads such a
    // ParentID as 0 anyway).
    BadRows bad;
    const TreeBuild build = readTree(&bad, !dm.ADOConnection->ReadOnly());
    QSet<int> path;
    addLevel(frame_.TreeTemplate, nullptr, 0, build, path);
    if (!bad.isEmpty())
        MessageBox(bad.message(), QStringLiteral("信息树"), MB_OK | MB_ICONWARNING);
    treeState->TreeTemplateEventsAttached = true;
    // Back to a server cursor; the other system data sets open if they are closed.
    reopenTemplate(t, clUseServer);
    for (TDataSet* ds : {static_cast<TDataSet*>(dm.TableInputType), static_cast<TDataSet*>(dm.TableQRep),
                         static_cast<TDataSet*>(dm.TableDecision), static_cast<TDataSet*>(dm.TableSQLRecCV)})
        if (!ds->Active())
            ds->Open();
}

void TreeController::ReadChildNode(QTreeWidgetItem* Node)
{
    if (!Node)
        return;
    const int id = Node->data(0, TreeItemIdRole).toInt();
    TADOTable* t = DataMdl->TableTemplate;
    const QString filter = t->Filter();
    const bool filtered = t->Filtered();
    t->setFiltered(false);
    const TreeBuild build = readTree();
    QSet<int> path{id};
    addLevel(frame_.TreeTemplate, Node, id, build, path);
    t->setFilter(filter);
    t->setFiltered(filtered);
}

void TreeController::FindNode(int ID)
{
    for (QTreeWidgetItemIterator it(frame_.TreeTemplate); *it; ++it) {
        if ((*it)->data(0, TreeItemIdRole).toInt() == ID && (*it)->data(0, TreeItemImageRole).toInt() < 8) {
            frame_.TreeTemplate->setCurrentItem(*it);
            return;
        }
    }
}

void TreeController::SpeedButtonLeftVisibleClick()
{
    if (!frame_.Panel1->isHidden()) {
        frame_.Panel1->hide();
        frame_.SpeedButtonLeftVisible->setData(1);
    } else {
        frame_.Panel1->show();
        TIniFile ini(ExeFile(QStringLiteral("Info.ini")));
        const int width = ini.ReadInteger(QStringLiteral("TreeTemplate"), QStringLiteral("Width"), 118) + 2;
        QList<int> sizes = frame_.SplitterX->sizes();
        const int index = frame_.SplitterX->indexOf(frame_.Panel1);
        if (index >= 0 && index < sizes.size()) {
            const int total = sizes.value(0) + sizes.value(1);
            sizes[index] = width;
            sizes[1 - index] = qMax(0, total - width);
            frame_.SplitterX->setSizes(sizes);
        }
        frame_.SpeedButtonLeftVisible->setData(0);
    }
}

void TreeController::TreeTemplateDblClick()
{
    QTreeWidgetItem* node = frame_.TreeTemplate->currentItem();
    // A node's double click opens its current input window when it has a design.
    if (!node || node->data(0, TreeItemImageRole).toInt() >= 5 || NodeObjectDesignMissing(NodeObjectKind::InputWindow))
        return;
    frame_.InputWindows->MenuModeInputClick();
}

void TreeController::TreeTemplateLeftPress(QTreeWidgetItem* Node)
{
    if (!Node || Node != frame_.TreeTemplate->currentItem() || !DataMdl || DataMdl->Tabledoc->Active())
        return;
    const QString sql = DataMdl->TableTemplate->Active() && !DataMdl->TableTemplate->IsEmpty()
                            ? DataMdl->TableTemplate->FieldByName(QStringLiteral("TableName"))->AsString()
                            : QString();
    if (sql.trimmed().toUpper().startsWith(QLatin1String("SELECT")) && !SystemInfo.ParaFormCancelled)
        TreeTemplateChange(Node);
}

void SetupTreeCommands(MainFrame& form)
{
    QTreeWidget* tree = form.TreeTemplate;
    tree->setIndentation(27);
    tree->setIconSize(QSize(16, 16));
    tree->setToolTip(QStringLiteral("创建或维护信息管理节点,请使用右键弹出菜单"));
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setMouseTracking(true);
    MainFrame* f = &form;
    QObject::connect(tree, &QTreeWidget::currentItemChanged, f,
                     [f, tree](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                         if (!TreeOf(*f).treeState->TreeTemplateEventsAttached || !current)
                             return;
                         bool allow = true;
                         const bool ran = GuardedCall([&] { TreeOf(*f).TreeTemplateChanging(current, allow); });
                         if (!ran || !allow) {
                             // Refused: the previous node stays selected and open.
                             const QSignalBlocker block(tree);
                             tree->setCurrentItem(previous);
                             return;
                         }
                         GuardedCall([&] { TreeOf(*f).TreeTemplateChange(current); });
                     });
    QObject::connect(tree, &QTreeWidget::itemPressed, f, [f](QTreeWidgetItem* item) {
        GuardedCall([&] { TreeOf(*f).TreeTemplateLeftPress(item); });
    });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, f, [f] { GuardedCall([f] { TreeOf(*f).TreeTemplateDblClick(); }); });
    form.ConnectCommand(form.SpeedButtonLeftVisible, [f] { TreeOf(*f).SpeedButtonLeftVisibleClick(); });
    form.ConnectCommand(form.MenuLeftVisible, [f] { TreeOf(*f).SpeedButtonLeftVisibleClick(); });
}
