// The information tree turned into the main menu and back, the clicks of the
// generated items and the exchange-group menus.
#include "tree/tree_menu.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "tree/tree_controller.h"
#include "tree/node_objects_controller.h"
#include "core/schema.h"
#include "core/system_info.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "tree/main_window_tree.h"
#include "tree/node_objects.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTreeWidget>
#include <vector>

// ---------------------------------------------------------------------------
// Names, groups and pictures
// ---------------------------------------------------------------------------
TreeMenuTarget ParseTreeMenuItemName(const QString& name)
{
    struct Prefix {
        const char* text;
        TreeMenuTarget::Kind kind;
        bool node;  // followed by a node ID (and maybe "_" + AutoID)
    };
    // "AutoExchangeClientMenu" before "AutoExchangeMenu" is not needed (they
    // part at the "C"), but the longer names come first all the same.
    static const Prefix prefixes[] = {
        {"AutoExchangeClientMenu", TreeMenuTarget::RemoteExchange, false},
        {"AutoExchangeMenu", TreeMenuTarget::Exchange, false},
        {"SqlGroupChildMenu", TreeMenuTarget::SqlGroup, false},
        {"TreeMenu", TreeMenuTarget::Node, true},
        {"GridMenu", TreeMenuTarget::Node, true},
        {"InputMenu", TreeMenuTarget::InputWindow, true},
        {"QRMenu", TreeMenuTarget::Report, true},
        {"DeMenu", TreeMenuTarget::Chart, true},
    };
    TreeMenuTarget target;
    for (const Prefix& p : prefixes) {
        const QString prefix = QString::fromLatin1(p.text);
        if (!name.startsWith(prefix))
            continue;
        const QString rest = name.mid(prefix.size());
        bool ok = false;
        if (!p.node) {
            rest.toInt(&ok);
            if (ok)
                target.kind = p.kind;
            return target;
        }
        const QStringList parts = rest.split(QLatin1Char('_'));
        if (parts.size() > 2)
            return target;
        target.nodeId = parts[0].toInt(&ok);
        if (!ok)
            return {};
        if (parts.size() == 2) {
            if (p.kind == TreeMenuTarget::Node)
                return {};
            target.autoId = parts[1].toInt(&ok);
            if (!ok)
                return {};
            target.hasAutoId = true;
        }
        target.kind = p.kind;
        return target;
    }
    return target;
}

QStringList DistinctGroupNames(TADOConnection& library, const QString& table, const QString& column)
{
    QString real;
    for (const QString& t : library.TableNames())
        if (t.compare(table, Qt::CaseInsensitive) == 0)
            real = t;
    if (real.isEmpty())
        return {};
    TADOQuery q;
    q.setConnection(&library);
    q.SQL.setText(QStringLiteral("SELECT %1 FROM %2 GROUP BY %1 ORDER BY %1").arg(BracketName(column), BracketName(real)));
    q.Open();
    QStringList groups;
    for (q.First(); !q.Eof(); q.Next())
        if (!q.Fields[0]->IsNull())
            groups << q.Fields[0]->AsString();
    return groups;
}

QIcon MenuImageIcon(int imageIndex)
{
    // Only items that stand for a standard action show the desktop theme's
    // icon of it: a statement group's item runs its statements, an exchange
    // group's item refreshes from it. Node items (and the converted menus)
    // stand for no standard action and show none, rather than one generic
    // icon on every item.
    const char* action = nullptr;
    switch (imageIndex) {
    case 22: case 29: action = "system-run"; break;
    case 71: action = "view-refresh"; break;
    default: return {};
    }
    // Without a desktop icon theme there is nothing to show (and a search
    // of the application theme "hicolor" alone is slow).
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == QLatin1String("hicolor"))
        return {};
    return QIcon::fromTheme(QString::fromLatin1(action));
}

void SetMenuItemImage(QAction* item, int imageIndex)
{
    item->setProperty("ImageIndex", imageIndex);
    item->setIcon(MenuImageIcon(imageIndex));
}

int MenuItemImage(const QAction* item)
{
    const QVariant v = item->property("ImageIndex");
    return v.isValid() ? v.toInt() : -1;
}

// ---------------------------------------------------------------------------
// Converting and undoing
// ---------------------------------------------------------------------------
namespace {
int imageOf(const QTreeWidgetItem* item)
{
    return item ? item->data(0, TreeItemImageRole).toInt() : -1;
}

QTreeWidgetItem* nextSibling(QTreeWidget* tree, QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* parent = item->parent())
        return parent->child(parent->indexOfChild(item) + 1);
    return tree->topLevelItem(tree->indexOfTopLevelItem(item) + 1);
}

QTreeWidgetItem* firstTemplateChild(QTreeWidgetItem* item)
{
    for (int i = 0; i < item->childCount(); ++i)
        if (imageOf(item->child(i)) < 8)
            return item->child(i);
    return nullptr;
}

// A generated item: a sub-menu when it will hold items, else an action;
// its clicks go to MenuItemClick. `owner` is the menu it is added to (the
// main window for the menu bar), which also owns it, so freeing a top-level
// item frees everything below it.
QAction* addMenuItem(MainFrame& form, QWidget* owner, const QString& name, const QString& caption, int image,
                     bool withSubItems)
{
    QAction* item;
    if (withSubItems) {
        auto* menu = new QMenu(caption, owner);
        menu->setObjectName(name);
        item = menu->menuAction();
    } else {
        item = new QAction(caption, owner);
        MainFrame* f = &form;
        QObject::connect(item, &QAction::triggered, f, [f, item] { GuardedCall([&] { TreeOf(*f).MenuItemClick(item); }); });
    }
    item->setObjectName(name);
    SetMenuItemImage(item, image);
    if (auto* menu = qobject_cast<QMenu*>(owner))
        menu->addAction(item);
    else
        form.menuBar()->addAction(item);
    return item;
}

void freeMenuItem(QAction* item)
{
    if (QMenu* menu = item->menu())
        delete menu;
    else
        delete item;
}

// The items of one node: its own item, the page item and the object items.
void addNodeItems(MainFrame& form, QTreeWidgetItem* node, QHash<int, QMenu*>& nodeMenus)
{
    const int id = node->data(0, TreeItemIdRole).toInt();
    const int selected = node->data(0, TreeItemSelectedRole).toInt();
    QWidget* owner = &form;
    int image = -1;
    if (QTreeWidgetItem* parentNode = node->parent()) {
        const int parentId = parentNode->data(0, TreeItemIdRole).toInt();
        QMenu* parentMenu = nodeMenus.value(parentId);
        if (!parentMenu)
            parentMenu = form.findChild<QMenu*>(QStringLiteral("TreeMenu") + QString::number(parentId));
        if (parentMenu)
            owner = parentMenu;
        image = imageOf(node);
    }
    const bool gridItem = !SystemInfo.HideIRD && selected != 1 && selected != 5;
    const QString idText = QString::number(id);
    QAction* item = addMenuItem(form, owner, QStringLiteral("TreeMenu") + idText, node->text(0) + QLatin1Char(' '),
                                image, gridItem || node->childCount() > 0);
    QMenu* menu = item->menu();
    if (!menu)
        return;
    nodeMenus.insert(id, menu);
    if (gridItem) {
        const bool command = selected == 6;
        const bool page = selected == 7;
        addMenuItem(form, menu, QStringLiteral("GridMenu") + idText,
                    command ? QStringLiteral("执行...") : page ? QStringLiteral("信息界面") : QStringLiteral("表格界面"),
                    command ? 29 : page ? 53 : 56, false);
    }
    struct ObjectItems {
        int treeImage;
        const char* prefix;
        const char* groupCaption;
        int singleImage, groupImage, memberImage;
    };
    static const ObjectItems kinds[] = {
        {8, "InputMenu", "录入窗口", 4, 35, 4},
        {9, "QRMenu", "报表", 5, 8, 5},
        {10, "DeMenu", "信息分析", 6, 35, 7},
    };
    for (const ObjectItems& k : kinds) {
        QList<QTreeWidgetItem*> objects;
        for (int i = 0; i < node->childCount(); ++i)
            if (imageOf(node->child(i)) == k.treeImage)
                objects << node->child(i);
        const QString name = QString::fromLatin1(k.prefix) + idText;
        if (objects.size() == 1) {
            addMenuItem(form, menu, name, objects[0]->text(0), k.singleImage, false);
        } else if (objects.size() > 1) {
            QMenu* group = addMenuItem(form, menu, name, QString::fromUtf8(k.groupCaption), k.groupImage, true)->menu();
            for (QTreeWidgetItem* o : objects)
                addMenuItem(form, group, name + QLatin1Char('_') + QString::number(o->data(0, TreeItemIdRole).toInt()),
                            o->text(0), k.memberImage, false);
        }
    }
}

// The six standard menus in their order on the menu bar.
QList<QMenu*> standardMenus(MainFrame& form)
{
    return {form.MenuFile, form.MenuInfoMg, form.MenuTools, form.MenuView, form.MenuOutApp, form.MenuHelp};
}

void setStandardMenuImages(MainFrame& form, int image)
{
    for (QMenu* m : standardMenus(form))
        SetMenuItemImage(m->menuAction(), image);
    form.MenuFileImageIndex = image;
}

// Takes an item from wherever it stands (menu bar or a menu).
void detach(QAction* item)
{
    for (QObject* w : item->associatedObjects())
        if (auto* widget = qobject_cast<QWidget*>(w))
            widget->removeAction(item);
}

void convertToMenus(MainFrame& form)
{
    QMenuBar* bar = form.menuBar();
    if (form.TreeTemplate->topLevelItemCount() > 0)
        TreeOf(form).TreeSearch(form.TreeTemplate->topLevelItem(0));
    // The data-processing groups.
    if (SystemInfo.UserOption && DataMdl && DataMdl->ADOConnection->Connected()) {
        const QStringList groups =
            DistinctGroupNames(*DataMdl->ADOConnection, QStringLiteral("FieldOption"), QStringLiteral("OptionGroup"));
        if (!groups.isEmpty()) {
            auto* menu = new QMenu(QStringLiteral("数据处理(&O)"), &form);
            menu->setObjectName(QStringLiteral("SqlGroupMenu"));
            menu->menuAction()->setObjectName(QStringLiteral("SqlGroupMenu"));
            bar->addMenu(menu);
            for (int n = 0; n < groups.size(); ++n)
                addMenuItem(form, menu, QStringLiteral("SqlGroupChildMenu") + QString::number(n), groups[n], 22, false);
        }
    }
    // The exchange groups move to the menu bar.
    const std::pair<QMenu*, bool> exchanges[] = {{form.MenuAutoExchangeItems, SystemInfo.UserAutoExchange},
                                                 {form.MenuautoExchangeClientItems, SystemInfo.UserAutoExchangeClient}};
    for (const auto& [menu, allowed] : exchanges) {
        if (!allowed || menu->actions().isEmpty())
            continue;
        detach(menu->menuAction());
        bar->addAction(menu->menuAction());
        SetMenuItemImage(menu->menuAction(), -1);
    }
    // The six standard menus go into "系统(&S)".
    auto* system = new QMenu(QStringLiteral("系统(&S)"), &form);
    system->setObjectName(QStringLiteral("MenuSysTem"));
    system->menuAction()->setObjectName(QStringLiteral("MenuSysTem"));
    bar->addMenu(system);
    for (QMenu* m : standardMenus(form)) {
        detach(m->menuAction());
        system->addAction(m->menuAction());
    }
    setStandardMenuImages(form, 23);
}

void undoMenus(MainFrame& form)
{
    QMenuBar* bar = form.menuBar();
    while (!bar->actions().isEmpty() && bar->actions().first()->objectName().startsWith(QLatin1String("TreeMenu")))
        freeMenuItem(bar->actions().first());
    if (auto* groups = form.findChild<QMenu*>(QStringLiteral("SqlGroupMenu")))
        delete groups;
    // The exchange groups back into "信息交换(&E)", the remote ones first.
    for (QMenu* menu : {form.MenuAutoExchangeItems, form.MenuautoExchangeClientItems}) {
        QAction* item = menu->menuAction();
        detach(item);
        const QList<QAction*> items = form.MenuExchange->actions();
        form.MenuExchange->insertAction(items.value(3), item);
        SetMenuItemImage(item, 71);
    }
    // "系统(&S)" unwrapped: its menus back on the menu bar in order.
    if (QMenu* system = form.findChild<QMenu*>(QStringLiteral("MenuSysTem"))) {
        for (QAction* sub : system->actions()) {
            system->removeAction(sub);
            bar->addAction(sub);
        }
        delete system;
    }
    setStandardMenuImages(form, -1);
}
}  // namespace

void TreeController::TreeSearch(QTreeWidgetItem* Node)
{
    // Node, its subtree, then its following siblings with theirs; a stack in
    // place of the recursion, so a long list of siblings costs no depth.
    QHash<int, QMenu*> nodeMenus;
    std::vector<QTreeWidgetItem*> pending;
    if (Node)
        pending.push_back(Node);
    while (!pending.empty()) {
        QTreeWidgetItem* node = pending.back();
        pending.pop_back();
        if (QTreeWidgetItem* next = nextSibling(frame_.TreeTemplate, node))
            pending.push_back(next);
        if (imageOf(node) > 7)
            continue;
        addNodeItems(frame_, node, nodeMenus);
        if (QTreeWidgetItem* child = firstTemplateChild(node))
            pending.push_back(child);
    }
}

void TreeController::ToolButtonTreeTranMenuClick()
{
    // No repaint of the tree panel and the node hint while the menus change.
    struct Redraw {
        QList<QWidget*> widgets;
        ~Redraw()
        {
            for (QWidget* w : widgets)
                w->setUpdatesEnabled(true);
        }
    } redraw{{frame_.Panel1, frame_.PanelCurNodeInfo}};
    for (QWidget* w : redraw.widgets)
        w->setUpdatesEnabled(false);
    if (frame_.MenuFileImageIndex == -1)
        convertToMenus(frame_);
    else
        undoMenus(frame_);
    // The help menu's items follow the library's options again.
    frame_.MenuHelpClick();
    frame_.activateWindow();
    frame_.raise();
    frame_.update();
}

// ---------------------------------------------------------------------------
// Clicks of the generated items
// ---------------------------------------------------------------------------
void TreeController::MenuItemClick(QObject* Sender)
{
    auto* item = qobject_cast<QAction*>(Sender);
    if (!item || (item->menu() && !item->menu()->actions().isEmpty()))
        return;
    const TreeMenuTarget target = ParseTreeMenuItemName(item->objectName());
    // Selects the node of a Template row; false when there is none or the
    // selection was refused (the node being left could not save).
    auto selectNode = [this](int id) {
        FindNode(id);
        QTreeWidgetItem* current = frame_.TreeTemplate->currentItem();
        return current && current->data(0, TreeItemIdRole).toInt() == id &&
               current->data(0, TreeItemImageRole).toInt() < 8;
    };
    auto openObject = [&](NodeObjectKind kind, const std::function<void()>& open) {
        if (!selectNode(target.nodeId))
            return;
        if (target.hasAutoId && !LocateNodeObject(kind, target.autoId))
            return;
        open();
    };
    switch (target.kind) {
    case TreeMenuTarget::None:
        return;
    case TreeMenuTarget::Node:
        selectNode(target.nodeId);
        return;
    case TreeMenuTarget::InputWindow:
        openObject(NodeObjectKind::InputWindow, [this] { frame_.InputWindows->MenuModeInputClick(); });
        return;
    case TreeMenuTarget::Report:
        openObject(NodeObjectKind::Report, [this] { frame_.Reports->MenuInfoDocShowClick(); });
        return;
    case TreeMenuTarget::Chart:
        openObject(NodeObjectKind::Chart, [this] { NodeObjectsOf(frame_).MenuCurInfoDecClick(); });
        return;
    case TreeMenuTarget::SqlGroup:
        if (!SystemInfo.UserOption)
            return;
        // The operation tree works on the tables themselves: the node's
        // detail pages and data sets go first.
        frame_.DeleteExistDetailTable();
        frame_.DataPage->DeleteAllDetaliTables();
        TreeViewDetailTable()->Items()->Clear();
        frame_.ComboBoxRecordFilt->clear();
        frame_.ComboBoxFieldFilt->clear();
        frame_.ComboBoxFieldsoOption->clear();
        frame_.DataPage->DBGridReset();
        frame_.Rules->RunOperationTreeGroup(item->text(), QStringLiteral("(通过数据处理菜单调用)"));
        return;
    case TreeMenuTarget::Exchange:
        if (SystemInfo.UserAutoExchange)
            frame_.RunExchangeGroup(item->text(), false);
        return;
    case TreeMenuTarget::RemoteExchange:
        if (SystemInfo.UserAutoExchangeClient)
            frame_.RunExchangeGroup(item->text(), true);
        return;
    }
}

// ---------------------------------------------------------------------------
// The exchange-group menus
// ---------------------------------------------------------------------------
void TreeController::AppendAutoExchMenu()
{
    struct GroupMenu {
        QMenu* menu;
        bool allowed;
        const char* table;
        const char* prefix;
    };
    const GroupMenu menus[] = {
        {frame_.MenuAutoExchangeItems, SystemInfo.UserAutoExchange, "DataExchange", "AutoExchangeMenu"},
        {frame_.MenuautoExchangeClientItems, SystemInfo.UserAutoExchangeClient, "DataExchangeForClient",
         "AutoExchangeClientMenu"},
    };
    const bool open = DataMdl && DataMdl->ADOConnection->Connected();
    for (const GroupMenu& g : menus) {
        // The items of the previous library or user never stay.
        for (QAction* a : g.menu->actions())
            delete a;
        g.menu->menuAction()->setVisible(false);
        if (!g.allowed || !open)
            continue;
        const QStringList groups =
            DistinctGroupNames(*DataMdl->ADOConnection, QString::fromLatin1(g.table), QStringLiteral("ExchangeGroup"));
        if (groups.isEmpty())
            continue;
        g.menu->menuAction()->setVisible(true);
        for (int n = 0; n < groups.size(); ++n)
            addMenuItem(frame_, g.menu, QString::fromLatin1(g.prefix) + QString::number(n), groups[n], 71, false);
    }
}

void SetupTreeMenuCommands(MainFrame& form)
{
    MainFrame* f = &form;
    form.ConnectCommand(form.ToolButtonTreeTranMenu, [f] { f->ToolButtonTreeTranMenuClick(); });
    form.ConnectCommand(form.MenuTreeTranMenu, [f] { f->ToolButtonTreeTranMenuClick(); });
    SetMenuItemImage(form.MenuAutoExchangeItems->menuAction(), 71);
    SetMenuItemImage(form.MenuautoExchangeClientItems->menuAction(), 71);
    form.MenuAutoExchangeItems->menuAction()->setVisible(false);
    form.MenuautoExchangeClientItems->menuAction()->setVisible(false);
}
