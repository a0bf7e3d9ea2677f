/*
 * Keeps one chart and a hidden tree in memory and moves both between the window and the
 * DecisionChart and DecisionGrid fields of the current decision row. FormShow loads a stored chart
 * through BitBtnOpenChartClick, which reads into a fresh chart, swaps it in with replaceChart and
 * refills its series from the node's data. SystemInfo.ChartModified is the shared change mark: the
 * new and setup commands raise it, loading and saving clear it, and closeQuery asks only while it
 * is set. closeQuery has to run before FormClose, which uses the answer left in saveChosen_ to
 * decide whether an unsaved row is deleted.
 */
#include "reports/form_chart.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "dataview/data_page_controller.h"
#include "core/modal_form.h"
#include "core/node_power.h"
#include "core/system_info.h"
#include "platform/chart/chart.h"
#include "platform/chart/chart_print.h"
#include "platform/chart/chart_pictures.h"
#include "platform/chart/module/chart_view.h"
#include "platform/components/persistent_types.h"
#include "platform/dialogs/dialog_service.h"
#include "reports/chart_edit_dlg.h"
#include "reports/charts.h"
#include "reports/report_runner.h"
#include "platform/components/component_stream.h"

#include <QAction>
#include <QCloseEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

TFormChart* FormChart = nullptr;
// Reads as null once the series is destroyed. After a chart is opened it is left on the last
// series of the list.
QPointer<TChartSeries> CurSeries;

namespace {

TDataSet* decisionTable() { return DataMdl ? DataMdl->TableDecision : nullptr; }

bool hasDecisionRow()
{
    TDataSet* t = decisionTable();
    return t && t->Active() && !t->IsEmpty();
}

// Null without a data module, an open table or a row, and also when the table has no field of that
// name, so callers test one pointer for all these cases.
TField* decisionField(const char* name)
{
    return hasDecisionRow() ? decisionTable()->FindField(QString::fromLatin1(name)) : nullptr;
}

// No row and no field count as missing too. FormClose therefore also tests hasDecisionRow before
// it deletes anything.
bool storedChartMissing()
{
    TField* f = decisionField("DecisionChart");
    return !f || f->IsNull();
}

QString currentChartName()
{
    TField* f = decisionField("DecisionName");
    return f ? f->AsString() : QString();
}

// The chart is created by class name, so the chart classes are registered first. It gets no owner
// component, which leaves the returned pointer as its single owner.
std::unique_ptr<TDBChart> newChart()
{
    RegisterChartClasses();
    std::unique_ptr<TDBChart> chart(static_cast<TDBChart*>(CreateComponent(QStringLiteral("TDBChart"), nullptr)));
    chart->SetName(QStringLiteral("DBChart"));
    return chart;
}

// The node comes from the main frame's data page when there is a main frame, otherwise from the
// global CurrentNodeId.
bool mayDesign()
{
    return NodePower(NodeRight::ChartCanEdit, MainFormFrame() ? DataPageOf(*MainFormFrame()).CurrentNodeId() : CurrentNodeId());
}

}  // namespace

void ApplyChartWindowDefaults(TDBChart& chart)
{
    SetPropValue(&chart, QStringLiteral("AnimatedZoom"), true);
    SetPropValue(&chart, QStringLiteral("BackWall.Brush.Color"), QStringLiteral("clWhite"));
    SetPropValue(&chart, QStringLiteral("BackWall.Brush.Style"), QStringLiteral("bsClear"));
    SetPropValue(&chart, QStringLiteral("Title.Text.Strings"), QStringList{QStringLiteral("图形分析")});
    SetPropValue(&chart, QStringLiteral("BevelInner"), QStringLiteral("bvLowered"));
    SetPropValue(&chart, QStringLiteral("BorderStyle"), QStringLiteral("bsSingle"));
    SetPropValue(&chart, QStringLiteral("Color"), QStringLiteral("clWhite"));
}

TFormChart::TFormChart(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormChart"));
    setWindowTitle(QStringLiteral("信息图形分析"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("宋体"), 9));
    resize(572, 373);

    ToolBarDecision = new QToolBar(this);
    ToolBarDecision->setObjectName(QStringLiteral("ToolBarDecision"));
    ToolBarDecision->setFixedHeight(25);
    ToolBarDecision->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The handler is a member pointer captured by value, because the connection outlives this call
    // of the lambda.
    auto action = [this](const char* name, const char* text, const char* hint, QStyle::StandardPixmap icon,
                         auto handler) {
        QAction* a = ToolBarDecision->addAction(style()->standardIcon(icon), QString::fromUtf8(text));
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(QString::fromUtf8(hint));
        connect(a, &QAction::triggered, this, [this, handler] { GuardedCall([this, handler] { (this->*handler)(); }); });
        return a;
    };
    BitBtnNewChart = action("BitBtnNewChart", "新建", "创建新图形", QStyle::SP_FileIcon, &TFormChart::BitBtnNewChartClick);
    BitBtnOpenChart =
        action("BitBtnOpenChart", "打开", "打开当前图形", QStyle::SP_DialogOpenButton, &TFormChart::BitBtnOpenChartClick);
    ToolButtonChartSetup = action("ToolButtonChartSetup", "设置", "图形编辑", QStyle::SP_FileDialogDetailedView,
                                  &TFormChart::ToolButtonChartSetupClick);
    BitBtnSaveChart = ToolBarDecision->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton),
                                                 QStringLiteral("保存"));
    BitBtnSaveChart->setObjectName(QStringLiteral("BitBtnSaveChart"));
    BitBtnSaveChart->setToolTip(QStringLiteral("保存当前图形"));
    connect(BitBtnSaveChart, &QAction::triggered, this, [this] { GuardedCall([this] { BitBtnSaveChartClick(); }); });
    ToolButtonPrintChart = action("ToolButtonPrintChart", "打印", "打印图形", QStyle::SP_FileDialogContentsView,
                                  &TFormChart::ToolButtonPrintChartClick);

    // The window defaults go to this first chart only. A chart opened later starts from a bare
    // newChart and takes its look from the stored stream.
    chart_ = newChart();
    ApplyChartWindowDefaults(*chart_);
    DBChartView = CreateChartView(this);
    DBChartView->setObjectName(QStringLiteral("DBChart"));
    ShowChartIn(DBChartView, chart_.get());

    // The tree is a data holder that never enters the layout. Its bounds match the initial window:
    // top 364 plus height 9 gives the 373 of the resize above, and the width is the same 572.
    tree_.reset(static_cast<TTreeView*>(CreateComponent(QStringLiteral("TTreeView"), nullptr)));
    tree_->SetName(QStringLiteral("TreeViewChartData"));
    SetPropValue(tree_.get(), QStringLiteral("Align"), QStringLiteral("alBottom"));
    tree_->SetBounds(0, 364, 572, 9);
    tree_->SetVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBarDecision);
    layout->addWidget(DBChartView, 1);
    // Centres the window on its owner. With the size 572 by 373 the own centre is (285, 186), so
    // an owner centred at (800, 500) puts the top left corner at (515, 314).
    if (owner)
        move(owner->geometry().center() - rect().center());
}

TFormChart::~TFormChart()
{
    if (FormChart == this)
        FormChart = nullptr;
    // The view is a child widget and is destroyed after the members, so it must let go of the
    // chart before chart_ is freed.
    ShowChartIn(DBChartView, nullptr);
}

void TFormChart::replaceChart(std::unique_ptr<TDBChart> chart)
{
    // The view gets the new chart first, since the assignment below destroys the old one. The
    // pointer stays valid because the move only hands over ownership.
    ShowChartIn(DBChartView, chart.get());
    chart_ = std::move(chart);
    // A shown window gives the chart its size; the stored one holds until then.
    if (DBChartView->isVisible())
        chart_->SetBounds(0, 0, DBChartView->width(), DBChartView->height());
}

// ---------------------------------------------------------------- commands

void TFormChart::FormShow()
{
    chartName_ = currentChartName();
    // The test keeps the "no stored chart" message of the open command from appearing each time a
    // new row is shown.
    if (!storedChartMissing())
        BitBtnOpenChartClick();
    SystemInfo.ChartModified = false;
    const bool design = mayDesign();
    // The design right governs setup and new only; open, save and print stay enabled without it.
    ToolButtonChartSetup->setEnabled(design);
    BitBtnNewChart->setEnabled(design);
    if (SystemInfo.IRDOption && DataMdl)
        DataMdl->AppendLog(QStringLiteral("打开分析"), ReportLogItem(chartName_), QString());
}

void TFormChart::BitBtnNewChartClick()
{
    if (!mayDesign())
        return;
    SystemInfo.ChartModified = true;
    // Only the memory is emptied. The row keeps its stored chart until the next save, so opening
    // again brings it back.
    chart_->FreeAllSeries();
    tree_->Items()->Clear();
}

void TFormChart::BitBtnOpenChartClick()
{
    if (storedChartMissing()) {
        MessageBox(QStringLiteral("当前信息表没有存在的图形分析！"), QStringLiteral("图形分析"), MB_OK);
        return;
    }
    chart_->FreeAllSeries();
    const QByteArray chartBytes = decisionField("DecisionChart")->AsBytes();
    TField* grid = decisionField("DecisionGrid");
    const QByteArray gridBytes = grid ? grid->AsBytes() : QByteArray();
    std::unique_ptr<TDBChart> chart = newChart();
    // Reset on each attempt, so a later successful read allows saving again.
    readFailed_ = false;
    try {
        // Reading goes into the separate chart, so a half-read one never reaches the view. The
        // tree is filled in place, which is why the failure branch has to clear it.
        ReadComponentStream(chartBytes, chart.get());
        chart->SetName(QStringLiteral("DBChart"));
        LoadTreeViewFromBlob(gridBytes, tree_.get());
    } catch (const EFilerError& e) {
        // A chart that cannot be read is neither shown nor written over.
        readFailed_ = true;
        tree_->Items()->Clear();
        SystemInfo.ChartModified = false;
        ShowError(QStringLiteral("图形分析“%1”的存储内容无法读取：%2").arg(currentChartName(), e.message()),
                  QStringLiteral("图形分析"));
        return;
    }
    replaceChart(std::move(chart));
    // Runs after the tree is loaded, because SetSeriesValue takes the series definitions from it.
    for (TChartSeries* series : chart_->SeriesList()) {
        CurSeries = series;
        SetSeriesValue(series);
    }
    SystemInfo.ChartModified = false;
}

void TFormChart::ToolButtonChartSetupClick()
{
    if (!DataMdl || !DataMdl->Tabledoc->Active()) {
        MessageBox(QStringLiteral("当前没有打开信息(数据)源，因此您不能进行信息分析设计！"), QStringLiteral("信息分析设计"),
                   MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (ChartEditDlg || !mayDesign())
        return;
    // Raised before the designer opens, so the closing question comes even after a visit without
    // edits, unless a save or load clears the mark first.
    SystemInfo.ChartModified = true;
    ShowReleasedModal(ChartEditDlg, this);
}

bool TFormChart::BitBtnSaveChartClick()
{
    // An empty name also covers a missing data module, table or row, so the table used below
    // exists once this check has passed.
    if (currentChartName().isEmpty()) {
        MessageBox(QStringLiteral("请在保存前在图形分析栏里定义好图形名字!"), QStringLiteral("保存分析图形"), MB_OK);
        return false;
    }
    if (readFailed_) {
        MessageBox(QStringLiteral("图形分析“%1”的存储内容无法读取，不能保存。").arg(currentChartName()),
                   QStringLiteral("保存分析图形"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // Both values are built before the row enters edit mode; a failure while writing them leaves
    // the row untouched.
    const QByteArray chartBytes = WriteComponentStream(chart_.get());
    const QByteArray gridBytes = SaveTreeViewToBlob(tree_.get());
    TDataSet* table = decisionTable();
    table->Edit();
    try {
        table->FieldByName(QStringLiteral("DecisionChart"))->setAsBytes(chartBytes);
        table->FieldByName(QStringLiteral("DecisionGrid"))->setAsBytes(gridBytes);
        table->Post();
    } catch (...) {
        // The row may have left edit mode by the time the exception arrives, so Cancel runs only
        // while it is still being edited. The exception then goes on to the caller.
        if (table->State() == dsEdit)
            table->Cancel();
        throw;
    }
    SystemInfo.ChartModified = false;
    SystemInfo.LibModified = true;
    return true;
}

void TFormChart::ToolButtonPrintChartClick()
{
    TChartPrintPreview preview(*chart_, this);
    Dialogs().showModal(preview);
    DBChartView->update();
}

// ---------------------------------------------------------------- closing

bool TFormChart::closeQuery()
{
    // Cleared for each closing attempt, so a Yes whose save was refused does not carry over to the
    // next answer.
    saveChosen_ = false;
    if (!SystemInfo.ChartModified || readFailed_)
        return true;
    if (MessageBox(QStringLiteral("是否将当前分析图形保存?"), QStringLiteral("Confirm"), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return true;
    saveChosen_ = true;
    // Only a save that returns true changes this, so a refused save, for example one without a
    // chart name, keeps the window open.
    bool saved = false;
    GuardedCall([&] { saved = BitBtnSaveChartClick(); });
    return saved;
}

void TFormChart::closeEvent(QCloseEvent* event)
{
    if (!closeQuery()) {
        event->ignore();
        return;
    }
    // The dialog's own close rejects it: the question is answered already.
    queried_ = true;
    QDialog::closeEvent(event);
    queried_ = false;
}

// Esc comes here directly with queried_ false and gets the question. The close box has asked in
// closeEvent already and passes straight through.
void TFormChart::reject()
{
    if (queried_ || closeQuery())
        QDialog::reject();
}

void TFormChart::FormClose()
{
    // A second call does nothing, so the row is not deleted twice and the closing is logged once.
    if (closed_)
        return;
    closed_ = true;
    SystemInfo.ChartModified = false;
    // Read before the row may be deleted, because the log entry at the end still needs it.
    const QString name = currentChartName();
    // A chart that was never saved goes, unless the user asked to keep it.
    if (hasDecisionRow() && storedChartMissing() && !saveChosen_ && !readFailed_)
        GuardedCall([] {
            TDataSet* table = decisionTable();
            if (table->State() == dsEdit || table->State() == dsInsert)
                table->Cancel();
            table->Delete();
        });
    chart_->FreeAllSeries();
    tree_->Items()->Clear();
    CurSeries = nullptr;
    if (SystemInfo.IRDOption && DataMdl)
        DataMdl->AppendLog(QStringLiteral("关闭分析"), ReportLogItem(name), QString());
}

void TFormChart::SetDesigning(bool designing)
{
    ToolBarDecision->setEnabled(!designing);
    DBChartView->setEnabled(!designing);
}

// The tool bar's enabled state is the only record of designing, so disabling the bar or the whole
// window for another reason would read as designing too.
bool TFormChart::Designing() const { return !ToolBarDecision->isEnabled(); }

// ---------------------------------------------------------------- series data

void TFormChart::SetSeriesValue(TChartSeries* series)
{
    // Without a main frame there is no node data to read, and the series keeps the values it has.
    if (series && MainFormFrame())
        RefillSeries(CurrentNodeChartAccess(*MainFormFrame()), *tree_->Items(), *series);
}

void TFormChart::SetNodeSQL(TTreeNode* node, const QString& text)
{
    if (node && DataMdl)
        SetChartNodeSQL(*DataMdl->ADOConnection, node, text);
}

// Gives an empty text when there is no node or no data module.
QString TFormChart::GetNodeSQL(TTreeNode* node)
{
    return node && DataMdl ? GetChartNodeSQL(*DataMdl->ADOConnection, node) : QString();
}

void ShowFormChart(QWidget* owner) { ShowReleasedModal(FormChart, owner); }
