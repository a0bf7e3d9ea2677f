#pragma once
// Charts of a node: the rows of table Decision (DecisionName, DecisionGrid:
// the series definitions, DecisionChart: the chart with its series, without
// points), the definition tree that says where each series takes its data,
// the refilling of series from the node's data sets, and the controller that
// opens the chart window (form_chart.h) for the frame.
//
// The definition tree has one top-level key node per series, named after
// the series' internal name ("Series0"). Its first child is the mode:
//   "Random"      no further children: 10 random sample values;
//   "Horizontal"  one child, the data set; then the key node's children
//                 label field, X field and Y field (each possibly empty):
//                 one point per record;
//   "Vertical"    one child, the data set; then the record number ("0": the
//                 current record) and one child per field to plot: one point
//                 per field of that record, NULL plotted as 0.
// The data set is "(主表)" (the node's master data set) or the name of one of
// the node's detail tables; a detail table named by a SELECT text longer
// than 225 GBK bytes is kept in a row of SQLList, the node reading ":SQL"
// with the row's ID as its data value.
#include "core/detail_table_tree.h"
#include "core/subsystem_services.h"

#include <QString>
#include <QStringList>
#include <functional>

class TADOConnection;
class TChartSeries;
class TDataSet;
class MainFrame;
class TTreeNode;
class TTreeNodes;

// The data-set text of the node's master data set is the detail-table
// tree's kMasterTableName, "(主表)".

enum class TChartDataMode { Random = 0, Horizontal = 1, Vertical = 2 };

// What the series of a chart read their data from: the library (for
// SQLList), the node's master data set and its detail data sets by name.
struct ChartDataAccess {
    TADOConnection* library = nullptr;
    TDataSet* master = nullptr;
    // The data set shown for a detail table (nullptr when the node has no
    // grid for it).
    std::function<TDataSet*(const QString& name)> detail;

    // "(主表)" is the master data set, any other text a detail table.
    TDataSet* DataSetOf(const QString& name) const;
};
// The access of the node open in the main window.
ChartDataAccess CurrentNodeChartAccess(MainFrame& form);

// One series definition as the data page edits it.
struct SeriesDefinition {
    TChartDataMode mode = TChartDataMode::Random;
    QString dataSet;      // the data-set text, resolved (":SQL" read back)
    QString labelField;   // Horizontal
    QString xField;
    QString yField;
    int recordNumber = 0; // Vertical: 1-based, 0 the current record
    QStringList fields;
};

// The top-level key node of a series' internal name (exact), or nullptr.
TTreeNode* FindSeriesKeyNode(TTreeNodes& items, const QString& internalName);
// The first node, depth first, whose text is `text`, or nullptr.
TTreeNode* FindFirstNodeWithText(TTreeNodes& items, const QString& text);

// Stores a data-set text in a data-set node: inline when at most 225 GBK
// bytes and the node is not ":SQL" already, else in the SQLList row the
// node's data names (written over) or a new row allocated inside a
// transaction; the node then reads ":SQL".
void SetChartNodeSQL(TADOConnection& library, TTreeNode* node, const QString& text);
// The text of a data-set node: its own text when it begins with "SELECT ",
// else the SQLList text its data names (empty when there is none).
QString GetChartNodeSQL(TADOConnection& library, const TTreeNode* node);

// Reads the definition of a key node; false for a key without a known mode.
bool ReadSeriesDefinition(const ChartDataAccess& access, const TTreeNode* key, SeriesDefinition& out);
// Rewrites the definition of a series (its key node appended when missing;
// every child replaced). A data-set text that names no SELECT is stored
// trimmed; a SELECT text goes through SetChartNodeSQL, reusing the SQLList
// row the previous definition of the series had, so applying the same long
// text again writes no new row. Returns the key node.
TTreeNode* WriteSeriesDefinition(const ChartDataAccess& access, TTreeNodes& items, const QString& internalName,
                                 const SeriesDefinition& definition);

// Moves a data set to a record (1-based); 0 leaves it where it is. A number
// beyond the data set's end is refused with EDatabaseError.
void MoveToRecordNumber(TDataSet& dataSet, int recordNumber);
// Fills a series with the fields of the data set's current record in order,
// each labelled with its field name, NULL as 0.
void PlotRecordFields(TChartSeries& series, TDataSet& dataSet, const QStringList& fields);

// Refills one series from its definition: nothing without a key node;
// "Random" 10 sample values; "Horizontal" binds the series to the data set
// and its fields (one point per record); "Vertical" binds it, moves the data
// set to the record and plots the fields; any other mode leaves it empty.
// A data set the node no longer has leaves the series empty.
void RefillSeries(const ChartDataAccess& access, TTreeNodes& items, TChartSeries& series);

// The chart window's controller: the frame's way to the current chart.
class ChartController : public ChartService {
public:
    explicit ChartController(MainFrame& form) : form_(form) {}
    void OpenCurrentChart() override;

private:
    MainFrame& form_;
};

// Installs the controller into the main window (a row of MainFormSetups).
void SetupChartCommands(MainFrame& form);
