// The input window's sums status bars: a bar under each grid that has
// columns to sum, the sums computed by the database over the grid's rows,
// and the bar kept under the grid's columns while they scroll sideways.
#include "inputwindow/form_input.h"

#include "core/data_module.h"
#include "dataview/grid_filter_tools.h"
#include "dataview/node_filters.h"
#include "dataview/node_statement.h"
#include "inputwindow/status_sums.h"
#include "inputwindow/sums_status_bar.h"
#include "platform/components/data_views.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "platform/grid/db_grid_eh.h"

namespace {

TDataSet* dataSetOf(const TControl* c)
{
    TDataSource* s = c ? DesignControlDataSource(c) : nullptr;
    return s ? s->DataSet() : nullptr;
}

bool summable(const TField* f)
{
    return f && (IsIntegerFieldType(f->DataType()) || IsFloatFieldType(f->DataType()));
}

// The grid's visible columns that have a field, in column order: the
// columns the bar's panels stand for.
QList<TColumnEh*> panelColumns(TDBGridEh& view, const TDataSet& ds)
{
    QList<TColumnEh*> out;
    for (int i = 0; i < view.Columns.Count(); ++i) {
        TColumnEh* col = view.Columns[i];
        if (col->Visible() && ds.FindField(col->FieldName()))
            out << col;
    }
    return out;
}

}  // namespace

TStatusBar* TFormInput::SumsStatusBar(TControl* Grid) const
{
    QWidget* view = ViewOf(Grid);
    QWidget* parent = view ? view->parentWidget() : nullptr;
    if (!parent)
        return nullptr;
    for (auto* bar : parent->findChildren<TStatusBar*>(QString(), Qt::FindDirectChildrenOnly))
        if (bar->Grid() == view && bar->Tag == Grid->Tag())
            return bar;
    return nullptr;
}

void TFormInput::addSumsStatusBar(TControl* grid)
{
    auto* view = qobject_cast<TDBGridEh*>(ViewOf(grid));
    TDataSet* ds = dataSetOf(grid);
    if (!view || !ds || !ds->Active() || SumsStatusBar(grid))
        return;
    const QList<TColumnEh*> columns = panelColumns(*view, *ds);
    bool any = false;
    for (TColumnEh* col : columns)
        any = any || summable(ds->FindField(col->FieldName()));
    if (!any || grid->Height() <= 2 * TStatusBar::BarHeight())
        return;
    // The bar takes its height from the bottom of the grid's place.
    grid->SetBounds(grid->Left(), grid->Top(), grid->Width(), grid->Height() - TStatusBar::BarHeight());
    auto* bar = new TStatusBar(view, int(columns.size()));
    bar->Tag = grid->Tag();
    for (int i = 0; i < columns.size(); ++i)
        bar->SetPanelWidth(i, columns[i]->Width() + (i == 0 ? view->viewport()->x() : 0));
    QPointer<TControl> guard = grid;
    view->OnDrawColumnCell = [this, guard](TDrawColumnCellInfo& info) {
        if (guard)
            DBGridDocDrawColumnCell(guard, info.Rect, info.Column);
    };
}

void TFormInput::RefreshStatusbar(TControl* Grid)
{
    TStatusBar* bar = SumsStatusBar(Grid);
    if (!bar)
        return;
    auto* view = qobject_cast<TDBGridEh*>(ViewOf(Grid));
    auto* ds = dynamic_cast<TCustomADODataSet*>(dataSetOf(Grid));
    if (!view || !ds || !ds->Active())
        return;
    const QList<TColumnEh*> columns = panelColumns(*view, *ds);
    QStringList fields;
    QList<int> panels;
    for (int i = 0; i < columns.size(); ++i)
        if (TField* f = ds->FindField(columns[i]->FieldName()); summable(f)) {
            fields << f->FieldName();
            panels << i;
        }
    if (fields.isEmpty())
        return;
    QStringList texts;
    // Rows the master's filter chooses are summed from the rows themselves,
    // so the sums and the grid match texts the same way (the database's LIKE
    // would stop at a text's zero character, say).
    const bool filtered = ds == DataMdl->Tabledoc && !FilterInEffect(*ds).isEmpty();
    if (filtered) {
        texts = SumShownRows(*ds, fields);
    } else {
        BoundSql statement = StatusSumsStatement(CurrentStatement(*ds), fields);
        if (ds != DataMdl->Tabledoc)
            AppendSumsCondition(statement, GetMasterFiltStr(ds));
        // The rows' own connection: what it has written is what it sums.
        TADOQuery sums(this);
        sums.setConnection(ds->Connection());
        try {
            ApplyBoundSql(sums, statement);
            sums.Open();
            for (int k = 0; k < fields.size() && k < sums.FieldCount(); ++k)
                texts << sums.Fields[k]->AsString();
        } catch (const EDatabaseError&) {
            // A statement the database refuses shows no sums rather than old ones.
            texts.clear();
        }
        sums.Close();
    }
    for (int i = 0; i < bar->PanelCount(); ++i)
        bar->SetPanelText(i, QString());
    for (int k = 0; k < texts.size(); ++k)
        bar->SetPanelText(panels[k], texts[k]);
    bar->setFont(view->font());
    QPointer<TControl> guard = Grid;
    view->OnDrawColumnCell = [this, guard](TDrawColumnCellInfo& info) {
        if (guard)
            DBGridDocDrawColumnCell(guard, info.Rect, info.Column);
    };
    SumsStale = false;
}

void TFormInput::DBGridDocDrawColumnCell(TControl* Grid, const QRect& Rect, TColumnEh* Column)
{
    // The cell itself is drawn the grid's default way.
    TStatusBar* bar = SumsStatusBar(Grid);
    auto* view = qobject_cast<TDBGridEh*>(ViewOf(Grid));
    TDataSet* ds = dataSetOf(Grid);
    if (!bar || !view || !ds || !Column)
        return;
    const QList<TColumnEh*> columns = panelColumns(*view, *ds);
    const int at = int(columns.indexOf(Column));
    if (at < 0)
        return;
    // The panels up to the drawn column take their columns' widths (the
    // first also covers the row indicator); the strip is placed so that the
    // drawn column's panel starts where its cell does.
    const int indicator = view->viewport()->x();
    int before = 0;
    for (int i = 0; i <= at && i < bar->PanelCount(); ++i) {
        bar->SetPanelWidth(i, columns[i]->Width() + (i == 0 ? indicator : 0));
        if (i < at)
            before += columns[i]->Width();
    }
    bar->SetStripLeft(Rect.left() - before);
}
