#pragma once
// The logged-in user's rights: the eight per-node powers (`NodePower`), the
// checks that command handlers and data sets call before they act, and the
// special users "Admin" and "SYSTEM".
//
// A node right is the named column of the user's `UserPower` row for the
// node when there is one, else the same column of the node's `Template`
// row. The user's rows are read at login (and again when the users-and-
// rights window closes) into the table below; the `Template` columns are
// read when asked, from the data module's library connection.
#include <QHash>
#include <QString>
#include <QVariant>
#include <array>
#include <functional>

class TADOConnection;
class TCustomADODataSet;
class TDataSet;
class QTreeWidgetItem;

enum class NodeRight { NodeVisible, GridVisible, GridReadOnly, Panel, PanelReadOnly, Replort, Chart, ChartCanEdit };
inline constexpr int NodeRightCount = 8;

// The column of a right ("NodeVisible", ... "ChartCanEdit"), in table order.
QString NodeRightColumn(NodeRight right);
NodeRight NodeRightAt(int index);

// The eight powers of one node.
struct NodePowers {
    std::array<bool, NodeRightCount> values{};
    bool operator[](NodeRight r) const { return values[size_t(r)]; }
    bool& operator[](NodeRight r) { return values[size_t(r)]; }
    bool operator==(const NodePowers&) const = default;
    // Every power: the six enabling ones set, the two read-only ones clear.
    static NodePowers All();
    // Powers from a record holding the eight columns (null reads as false).
    static NodePowers FromRecord(const TDataSet& record);
};

// Gives every `Template` row every power (the state without power management).
void GrantAllNodePowers(TADOConnection& library);

// What a user may do with a node.
enum class NodeAction {
    ShowNode,     // NodeVisible
    ShowGrid,     // NodeVisible and GridVisible
    EditGrid,     // shown and not GridReadOnly
    OpenPanel,    // NodeVisible and Panel
    EditPanel,    // panels open and not PanelReadOnly
    OpenReport,   // NodeVisible and Replort
    OpenChart,    // NodeVisible and Chart
    DesignChart,  // charts open and ChartCanEdit
};

// The user's `UserPower` rows by node ID, as read at login.
class UserNodePowers {
public:
    void clear();
    // Reads the rows of `userName` from `UserPower` through the connection of
    // the data set (its own connection string when it has one).
    void load(TCustomADODataSet& connectionSource, const QString& userName);
    void set(int nodeId, const NodePowers& powers) { rows_.insert(nodeId, powers); }
    bool has(int nodeId) const { return rows_.contains(nodeId); }
    NodePowers value(int nodeId) const { return rows_.value(nodeId); }
    int count() const { return int(rows_.size()); }

private:
    QHash<int, NodePowers> rows_;
};
// The table of the logged-in user.
UserNodePowers& CurrentUserNodePowers();

// A right of a node for the logged-in user: the user's row, else the
// node's `Template` column (read through DataMdl->ADOConnection). A node
// without a `Template` row has no rights.
bool NodePower(NodeRight right, int nodeId);
// The eight rights of a node for the logged-in user, read at once.
NodePowers NodePowersOf(int nodeId);
// Whether the logged-in user may do the action on the node.
bool CanDo(NodeAction action, int nodeId);
// The message of a refused action (no node data in it).
QString RefusedActionMessage(NodeAction action);
// Throws EDatabaseError with RefusedActionMessage when CanDo is false.
void CheckCanDo(NodeAction action, int nodeId);

// Guards a data set of a node: before insert, edit and delete it checks
// `action` (EditGrid for the grid and detail data sets, EditPanel for input
// windows) on the node `nodeId()` names and refuses with CheckCanDo. The
// handlers already set on the data set still run after the check.
void InstallNodeWriteGuard(TDataSet& dataSet, std::function<int()> nodeId, NodeAction action = NodeAction::EditGrid);

// The node open in the main window: the ID of TableTemplate's current row
// (-1 when none).
int CurrentNodeId();
// Guards the data module's node data sets (Tabledoc) once: before insert,
// edit and delete the current node's EditGrid right is checked. Code that
// later sets Tabledoc's BeforeInsert, BeforeEdit or BeforeDelete keeps the
// check by calling CheckCanDo(NodeAction::EditGrid, CurrentNodeId()) first.
void InstallNodeRightGuards();

// ---------------------------------------------------------------------------
// Special users
// ---------------------------------------------------------------------------
// The stored name of a typed one: "Admin" for any case of "admin".
QString NormalizedUserName(const QString& typed);
// The logged-in user is "Admin" (exact).
bool IsAdminUser(const QString& userName);
// "SYSTEM" in any case.
bool IsSystemUser(const QString& userName);
// Full design mode: "Admin" and the option NoDesign clear.
bool HasDesignMode();
// May start or stop power management: "Admin" only.
bool CanManagePowerSystem();
// May manage other users in the rights window: "Admin" and "SYSTEM".
bool CanManageUsers();
// Whether the logged-in user may manage (choose, edit, copy onto, delete)
// the user `target` in the rights window: "Admin" every user, "SYSTEM" every
// user but "Admin" (any case), others only themselves.
bool CanManageUser(const QString& target);

// ---------------------------------------------------------------------------
// Tree items of the information tree
// ---------------------------------------------------------------------------
// The node ID a tree item holds (data of column 0, role Qt::UserRole) and its
// image index (role Qt::UserRole + 1; -1 when not set).
int TreeItemNodeId(const QTreeWidgetItem* item);
int TreeItemImageIndex(const QTreeWidgetItem* item);
