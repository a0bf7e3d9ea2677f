/*
 * Works out what a user may do with a node and which administrative functions a user name opens. A
 * node's rights come from the rows UserNodePowers::load put into the shared CurrentUserNodePowers
 * object, or else from the node's own [Template] row. CanDo combines these flags into one answer
 * per action, and CheckCanDo turns a refusal into an exception. The write guards run that check
 * before a data set inserts, edits or deletes. load has to run again when the user changes, as the
 * shared rows carry no user name of their own here.
 */
#include "core/node_power.h"

#include "core/data_module.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/errors.h"

#include <QTreeWidgetItem>

namespace {

// Indexed by the numeric value of NodeRight, so a new right needs its column at the same position.
// The strings go into SQL as they stand and must match the database's spelling, "Replort"
// included.
const char* const kColumns[NodeRightCount] = {"NodeVisible",   "GridVisible", "GridReadOnly", "Panel",
                                              "PanelReadOnly", "Replort",     "Chart",        "ChartCanEdit"};

bool readBool(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return false;
    // Text counts as true for "true" or "t" in any case and for a non-zero integer, so "1" and
    // "-1" are true; "0" and "yes" are false because toInt gives 0 for both.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        return s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               (s.toInt() != 0) || s.compare(QLatin1String("t"), Qt::CaseInsensitive) == 0;
    }
    return v.toBool();
}

} // namespace

QString NodeRightColumn(NodeRight right)
{
    return QString::fromLatin1(kColumns[int(right)]);
}

NodeRight NodeRightAt(int index)
{
    // The index is cast as it is, so it must lie between 0 and NodeRightCount - 1.
    return NodeRight(index);
}

NodePowers NodePowers::All()
{
    NodePowers p;
    p.values.fill(true);
    // These two flags restrict instead of granting, so full rights means they are off.
    p[NodeRight::GridReadOnly] = false;
    p[NodeRight::PanelReadOnly] = false;
    return p;
}

NodePowers NodePowers::FromRecord(const TDataSet& record)
{
    NodePowers p;
    for (int i = 0; i < NodeRightCount; ++i) {
        TField* f = record.FindField(QString::fromLatin1(kColumns[i]));
        // A column that is missing or NULL reads as false.
        p.values[size_t(i)] = f && !f->IsNull() && readBool(f->AsVariant());
    }
    return p;
}

void GrantAllNodePowers(TADOConnection& library)
{
    // A library that can only be read keeps its rows as they are.
    if (library.ReadOnly())
        return;
    const NodePowers all = NodePowers::All();
    QStringList sets, differs;
    SqlParams params;
    for (int i = 0; i < NodeRightCount; ++i) {
        // For i = 0 this yields "[NodeVisible]=:P0" and "[NodeVisible] IS NULL OR
        // [NodeVisible]<>:P0". The NULL test is needed because a comparison with NULL is not true
        // in SQL, so such rows would be passed over.
        const QString column = QStringLiteral("[%1]").arg(QString::fromLatin1(kColumns[i]));
        sets << QStringLiteral("%1=:P%2").arg(column).arg(i);
        differs << QStringLiteral("%1 IS NULL OR %1<>:P%2").arg(column).arg(i);
        params.append({QStringLiteral("P%1").arg(i), all.values[size_t(i)]});
    }
    // Written only when a row lacks a power, so opening an up-to-date
    // library takes no write lock.
    const QString where = QStringLiteral(" WHERE ") + differs.join(QStringLiteral(" OR "));
    TADOQuery check;
    check.setConnection(&library);
    check.SQL.setText(QStringLiteral("SELECT COUNT(*) FROM [Template]") + where);
    // The count and the update share the parameter names, so one list serves both; in the update
    // each name stands in SET and in WHERE.
    for (const SqlParam& p : params)
        check.Parameters.ParamByName(p.name)->setValue(p.value);
    check.Open();
    const bool needed = check.Fields[0]->AsLargeInt() > 0;
    check.Close();
    if (needed)
        library.Execute(QStringLiteral("UPDATE [Template] SET ") + sets.join(QLatin1Char(',')) + where, params);
}

void UserNodePowers::clear()
{
    rows_.clear();
}

void UserNodePowers::load(TCustomADODataSet& connectionSource, const QString& userName)
{
    // Emptied before the query, so a failing Open leaves none of the previous user's rows behind.
    rows_.clear();
    TADOQuery q;
    if (connectionSource.Connection())
        q.setConnection(connectionSource.Connection());
    else
        q.setConnectionString(connectionSource.ConnectionString());
    q.SQL.setText(QStringLiteral("SELECT * FROM [UserPower] WHERE [UserName]=:UserName"));
    q.Parameters.ParamByName(QStringLiteral("UserName"))->setValue(userName);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TField* id = q.FindField(QStringLiteral("ID"));
        // A row without an ID belongs to no node and is skipped.
        if (id && !id->IsNull())
            rows_.insert(id->AsInteger(), NodePowers::FromRecord(q));
    }
    q.Close();
}

UserNodePowers& CurrentUserNodePowers()
{
    // One object for the whole process, created on the first call; loading and lookup must both
    // use this reference.
    static UserNodePowers powers;
    return powers;
}

NodePowers NodePowersOf(int nodeId)
{
    const UserNodePowers& user = CurrentUserNodePowers();
    // The user's row replaces the [Template] row as a whole; the two are never merged flag by
    // flag.
    if (user.has(nodeId))
        return user.value(nodeId);
    NodePowers powers;
    if (!DataMdl || !DataMdl->ADOConnection->Connected())
        return powers;
    QStringList columns;
    for (const char* column : kColumns)
        columns << QStringLiteral("[%1]").arg(QString::fromLatin1(column));
    TADOQuery q;
    q.setConnection(DataMdl->ADOConnection);
    q.SQL.setText(QStringLiteral("SELECT %1 FROM [Template] WHERE [ID]=:ID").arg(columns.join(QLatin1Char(','))));
    q.Parameters.ParamByName(QStringLiteral("ID"))->setValue(nodeId);
    q.Open();
    // An unknown node keeps the default powers, as does a closed library above.
    if (!q.IsEmpty())
        powers = NodePowers::FromRecord(q);
    q.Close();
    return powers;
}

bool NodePower(NodeRight right, int nodeId)
{
    // May run a query on each call; for several rights of one node, fetch NodePowersOf once.
    return NodePowersOf(nodeId)[right];
}

bool CanDo(NodeAction action, int nodeId)
{
    const NodePowers p = NodePowersOf(nodeId);
    // A hidden node refuses every action, whatever its other flags say.
    if (!p[NodeRight::NodeVisible])
        return false;
    switch (action) {
    case NodeAction::ShowNode:
        return true;
    case NodeAction::ShowGrid:
        return p[NodeRight::GridVisible];
    case NodeAction::EditGrid:
        // With GridVisible and GridReadOnly both set, ShowGrid is allowed and EditGrid is not.
        return p[NodeRight::GridVisible] && !p[NodeRight::GridReadOnly];
    case NodeAction::OpenPanel:
        return p[NodeRight::Panel];
    case NodeAction::EditPanel:
        return p[NodeRight::Panel] && !p[NodeRight::PanelReadOnly];
    case NodeAction::OpenReport:
        return p[NodeRight::Replort];
    case NodeAction::OpenChart:
        return p[NodeRight::Chart];
    case NodeAction::DesignChart:
        return p[NodeRight::Chart] && p[NodeRight::ChartCanEdit];
    }
    // Reached only by a value that no case names, which is refused.
    return false;
}

QString RefusedActionMessage(NodeAction action)
{
    // The text depends on the action alone, not on which flag caused the refusal.
    switch (action) {
    case NodeAction::EditGrid:
    case NodeAction::EditPanel:
        return QStringLiteral("当前信息只读，没有修改权限！");
    case NodeAction::DesignChart:
        return QStringLiteral("没有设计当前信息分析的权限！");
    default:
        return QStringLiteral("没有使用当前信息的权限！");
    }
}

void CheckCanDo(NodeAction action, int nodeId)
{
    if (!CanDo(action, nodeId))
        throw EDatabaseError(RefusedActionMessage(action));
}

void InstallNodeWriteGuard(TDataSet& dataSet, std::function<int()> nodeId, NodeAction action)
{
    auto wrap = [&](TDataSetNotifyEvent& event) {
        TDataSetNotifyEvent previous = event;
        // The inner handler outlives this call, so it holds copies. It asks for the node id at
        // each event and thus follows the current node, and it checks before the previous handler,
        // which does not run after a refusal.
        event = [previous, nodeId, action](TDataSet* ds) {
            CheckCanDo(action, nodeId());
            if (previous)
                previous(ds);
        };
    };
    wrap(dataSet.BeforeInsert);
    wrap(dataSet.BeforeEdit);
    wrap(dataSet.BeforeDelete);
}

int CurrentNodeId()
{
    if (!DataMdl || !DataMdl->TableTemplate->Active() || DataMdl->TableTemplate->IsEmpty())
        return -1;
    TField* id = DataMdl->TableTemplate->FindField(QStringLiteral("ID"));
    return id && !id->IsNull() ? id->AsInteger() : -1;
}

void InstallNodeRightGuards()
{
    if (!DataMdl)
        return;
    TDataSet* doc = DataMdl->Tabledoc;
    // The mark sits on the data set itself, so repeated calls do not wrap its handlers a second
    // time.
    if (doc->property("qelorNodeRightGuard").toBool())
        return;
    doc->setProperty("qelorNodeRightGuard", true);
    InstallNodeWriteGuard(*doc, [] { return CurrentNodeId(); }, NodeAction::EditGrid);
}

QString NormalizedUserName(const QString& typed)
{
    // IsAdminUser compares case-sensitively, so a typed "admin" counts as the administrator only
    // after this step.
    return typed.toUpper() == QLatin1String("ADMIN") ? QStringLiteral("Admin") : typed;
}

bool IsAdminUser(const QString& userName)
{
    return userName == QLatin1String("Admin");
}

bool IsSystemUser(const QString& userName)
{
    return userName.toUpper() == QLatin1String("SYSTEM");
}

bool HasDesignMode()
{
    return IsAdminUser(SystemInfo.UserName) && !SystemInfo.NoDesign;
}

bool CanManagePowerSystem()
{
    return IsAdminUser(SystemInfo.UserName);
}

bool CanManageUsers()
{
    return IsAdminUser(SystemInfo.UserName) || IsSystemUser(SystemInfo.UserName);
}

bool CanManageUser(const QString& target)
{
    if (IsAdminUser(SystemInfo.UserName))
        return true;
    // SYSTEM manages everyone except the administrator; other users reach the last line and manage
    // only themselves, in any letter case.
    if (IsSystemUser(SystemInfo.UserName))
        return target.toUpper() != QLatin1String("ADMIN");
    return target.toUpper() == SystemInfo.UserName.toUpper();
}

int TreeItemNodeId(const QTreeWidgetItem* item)
{
    return item ? item->data(0, Qt::UserRole).toInt() : 0;
}

int TreeItemImageIndex(const QTreeWidgetItem* item)
{
    if (!item)
        return -1;
    const QVariant v = item->data(0, Qt::UserRole + 1);
    // An invalid value would convert to 0, a possible image index, so validity is tested first.
    return v.isValid() ? v.toInt() : -1;
}
