#pragma once
// TFormChart ("信息图形分析"): the chart window of the current Decision row of
// the node. It shows the stored chart refilled from the node's data, and
// offers new, open, design (the chart designer TChartEditDlg), save and
// print preview. One global holds the window (FormChart); CurSeries is the
// chart's current series, shared with the designer.
#include <QDialog>
#include <QPointer>
#include <memory>

class QAction;
class QToolBar;
class TChartSeries;
class TDBChart;
class TDBChartView;
class TTreeNode;
class TTreeView;

class TFormChart : public QDialog {
    Q_OBJECT
public:
    explicit TFormChart(QWidget* owner = nullptr);
    ~TFormChart() override;

    QToolBar* ToolBarDecision = nullptr;
    QAction* BitBtnNewChart = nullptr;        // "新建"
    QAction* BitBtnOpenChart = nullptr;       // "打开"
    QAction* ToolButtonChartSetup = nullptr;  // "设置"
    QAction* BitBtnSaveChart = nullptr;       // "保存"
    QAction* ToolButtonPrintChart = nullptr;  // "打印"
    TDBChartView* DBChartView = nullptr;      // draws DBChart
    // The chart and the hidden tree of its series definitions.
    TDBChart* DBChart() const { return chart_.get(); }
    TTreeView* TreeViewChartData() const { return tree_.get(); }

    void FormShow();
    // Steps after the window has closed: removes a row that was never saved
    // (unless the user chose to save), empties the chart, logs.
    void FormClose();

    void BitBtnNewChartClick();
    void BitBtnOpenChartClick();
    void ToolButtonChartSetupClick();
    // False when nothing was written (no name, an unreadable stored chart).
    bool BitBtnSaveChartClick();
    void ToolButtonPrintChartClick();

    // The designer's time: the window's tool bar and chart take no input.
    void SetDesigning(bool designing);
    bool Designing() const;

    void SetSeriesValue(TChartSeries* series);
    void SetNodeSQL(TTreeNode* node, const QString& text);
    QString GetNodeSQL(TTreeNode* node);

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    // The closing question; false keeps the window open (a chosen save was
    // refused).
    bool closeQuery();
    void replaceChart(std::unique_ptr<TDBChart> chart);
    std::unique_ptr<TDBChart> chart_;
    std::unique_ptr<TTreeView> tree_;
    bool readFailed_ = false;     // the stored chart could not be read: never written over
    bool saveChosen_ = false;     // the user answered the closing question with Yes
    bool closed_ = false;
    bool queried_ = false;        // the closing question was just answered
    QString chartName_;           // of the log entries
};

extern TFormChart* FormChart;
extern QPointer<TChartSeries> CurSeries;

// The chart window's initial chart: animated zoom, a clear white back wall,
// the title "图形分析", a lowered inner bevel, a single border, white.
void ApplyChartWindowDefaults(TDBChart& chart);

// Opens the chart window modally on the current Decision row (created on
// first use with `owner`, released on closing).
void ShowFormChart(QWidget* owner);
