#pragma once
// The system's flow charts: the data-flow chart (one box per user table,
// arrows for every way the built system moves data from one table into
// another) and the node-flow chart (one box per information node, arrows from
// a node that writes a table to the nodes that use it), their automatic
// layout and the flow highlighting. The charts are drawn from what the
// library defines, read without opening anything: no parameter window,
// procedure, script or question runs, nothing is written, and the user's
// node stays as it is. The window that shows them is TFormGraph
// (docs/form_graph.h).
#include "platform/graph/simple_graph.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QTreeWidget;
class TADOConnection;
class TTreeNode;
class TTreeView;
struct InputDesignParts;

// ---------------------------------------------------------------- what is read

// One detail table of a node, as its settings tree holds it.
struct FlowDetailTable {
    QString Name;          // table name or statement (the run-time data set's statement)
    QString MasterFields;
    QString MasterTable;   // "(主表)" or another detail table
    bool ReadOnly = false;
    // Before-post, after-post, before-delete, before-open, after-close.
    QStringList Procedures;
};

// One SQL rule row of a node (RecSQLListCV, in ExeSort order).
struct FlowSqlRule {
    QString CVType;
    QString UsedForTable;
    QString SQLList;
    QString CSQLRepFieldList;
};

// An information node as the charts read it.
struct FlowNodeInfo {
    int ID = 0;
    QString TableName;     // Template.TableName, untrimmed
    // The node shows data when opened (a table, or a statement list with a query).
    bool HasData = false;
    // The master data set's statement before parameters are filled: "SELECT *
    // FROM " and the table for a table node, the node's text for a statement node.
    QString Statement;
    bool ReadOnly = false;
    // SQLProcBefore, SQLProcAfter, SQLProcDeleteBefore, SQLProcBeforeOpen, SQLProcAfterClose.
    QStringList Procedures;
    QList<FlowDetailTable> DetailTables;
    QList<FlowSqlRule> SqlRules;
    // The designs of the node's input windows in row order (null: no design).
    QList<QByteArray> InputDesigns;
};

// An item of the information tree.
struct FlowTreeItem {
    QString Text;
    int Data = 0;        // the Template ID (or a child object's AutoID)
    int ImageIndex = 0;
    QList<FlowTreeItem> Children;
};

// What the generation reads; the main window's library in production
// (docs/flow_chart_library.cpp), a fixture in tests.
class FlowChartSource {
public:
    virtual ~FlowChartSource() = default;
    // The library's user tables, system tables removed.
    virtual QStringList TableNames() = 0;
    // The top-level items of the information tree, with their children.
    virtual QList<FlowTreeItem> TreeItems() = 0;
    virtual FlowNodeInfo ReadNode(int id) = 0;
    // The SQL text of a settings-tree node that reads ":SQL".
    virtual QString NodeSQL(const TTreeNode* node) = 0;
};

// The library's definitions, read over its connection: table names, the
// Template, RecSQLListCV and InputType rows and the nodes' stored settings
// trees. The information tree is the main window's (its items' texts, IDs
// and image indexes).
class LibraryFlowChartSource : public FlowChartSource {
public:
    LibraryFlowChartSource(TADOConnection& library, const QTreeWidget* tree, const QString& userName);
    QStringList TableNames() override;
    QList<FlowTreeItem> TreeItems() override;
    FlowNodeInfo ReadNode(int id) override;
    QString NodeSQL(const TTreeNode* node) override;

private:
    TADOConnection& library_;
    const QTreeWidget* tree_;
    QString userName_;
};

// ---------------------------------------------------------------- statements

// Splits a procedure text into statements: "GO" and "--" lines end one,
// "<SCRIPT>" ... "</SCRIPT>" blocks are skipped; each statement trimmed.
QStringList FlowStatements(const QString& text);

// ---------------------------------------------------------------- data-flow chart

// Finds the first node whose caption is exactly `name`.
TGraphNode* FindTableNode(TSimpleGraphDoc& chart, const QString& name);
// The outgoing link of `source` that ends at `target` with that pen style.
TGraphLink* FindLinkTo(TGraphNode* source, TGraphNode* target, TPenStyle style);
// Upper case of ASCII letters only (names from statements are compared so).
QString AsciiUpper(const QString& text);
// Calls `f` with every name of the FROM lists of an upper-cased SELECT: the
// parts before and after a UNION, a sub-select's own list instead of its
// outer one.
void ForEachFromTable(const QString& upperStatement, const std::function<void(const QString&)>& f);
// The box of the i-th of `count` items on the circle, for a text.
QRect CircleBox(int index, int count, const QString& text);

// Builds the data-flow chart of one node scan after another.
class DataFlowChart {
public:
    DataFlowChart(TSimpleGraphDoc& tables, FlowChartSource& source) : tables_(tables), source_(source) {}

    // Clears the chart and puts one dotted box per table on the circle.
    void BuildTableNodes(QStringList names);
    // Every step of a node scan but the node-flow hint.
    void ScanNode(const FlowNodeInfo& node);

    // The steps, callable alone.
    void AnalyseNodeText(const QString& text);
    void AnalyseNodeStatement(const QString& statement);
    void AnalyseRule(const FlowSqlRule& rule, const FlowNodeInfo& node);
    void AnalyseRuleStatement(const QString& statement, const FlowSqlRule& rule, const FlowNodeInfo& node);
    void AddMasterDetailLinks(const FlowNodeInfo& node);
    void AddInputWindowLinks(const FlowNodeInfo& node);
    // One input window's design (the three kinds of links it gives).
    void AddInputDesignLinks(const QByteArray& design, const FlowNodeInfo& node);

    // Marks a table as used: a dotted box turns solid; a solid one gets a
    // wider pen and a box one pixel larger on every side.
    void MarkUsed(TGraphNode* node, bool growFirstUse);

private:
    void addOrCount(TGraphNode* from, TGraphNode* to, const QString& statement, bool appendHint);
    void markSelectTables(const QString& upperStatement);
    void insertRule(const QString& statement, bool appendHint, bool upperTarget);
    void updateJoinRule(const QString& statement, bool appendHint);
    void addGridHelpLinks(const QString& dataSetName, TTreeView& help, const FlowNodeInfo& node);
    void addControlHelpLinks(TTreeView& help, const InputDesignParts& parts, const FlowNodeInfo& node);
    TGraphNode* nodeOfStatement(const QString& text);

    TSimpleGraphDoc& tables_;
    FlowChartSource& source_;
};

// Shows or hides the links of one kind (pen style) whose two ends are shown.
void SetFlowLinksVisible(TSimpleGraphDoc& chart, TPenStyle kind, bool visible);
// The intermediate tables (dotted boxes): hidden with their links, or shown
// again with each link as the box of its kind says (`kindVisible`).
void SetIntermediateTablesVisible(TSimpleGraphDoc& chart, bool visible,
                                  const std::function<bool(TPenStyle)>& kindVisible);

// ---------------------------------------------------------------- node-flow chart

// Clears the chart and puts one dotted box per information node holding a
// table or SQL (image index 2 to 6) on the circle; Data is the node's ID.
void BuildNodeChartNodes(TSimpleGraphDoc& nodes, const QList<FlowTreeItem>& tree);
// The node's tables as hint lines: written ones plain, only read ones behind "*".
void SetNodeChartHint(TSimpleGraphDoc& nodes, const FlowNodeInfo& node);
// The tables of a statement with a prefix, added to `list` once each.
void CollectStatementTables(const QString& statement, const QString& prefix, QStringList& list);
// Rebuilds the links: A -> B when a table A writes reaches a table B uses.
void BuildNodeChartLinks(TSimpleGraphDoc& nodes, TSimpleGraphDoc& tables);

// Layouts (rows of 80 pixels, columns of 200).
void LayoutTableChart(TSimpleGraphDoc& tables);
void LayoutNodeChart(TSimpleGraphDoc& nodes);

// Flow highlighting from one node; each walk visits a node once.
void HighlightDataIn(TGraphNode* node);
void HighlightDataOut(TGraphNode* node);
void SelectDataIn(TGraphNode* node);
void SelectDataOut(TGraphNode* node);

// ---------------------------------------------------------------- one generation

// Builds both charts: the table boxes, the node boxes, the scan of every
// node of the tree (or only `onlyNode`, a Template ID), both layouts and the
// node-chart links. `scanning` is told the text of each node before it is read.
void GenerateFlowCharts(FlowChartSource& source, TSimpleGraphDoc& tables, TSimpleGraphDoc& nodes,
                        int onlyNode = 0, const std::function<void(const QString&)>& scanning = {});
