// Applying the stored grid appearance of the open node to the master grid and
// the detail grids: the neutral state, the detail-grid defaults, the stored
// look per view and the footers.
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_navigator.h"
#include "core/node_staging.h"
#include "platform/db/ado.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/grid/grid_format.h"

namespace {
constexpr int kButtonFace = -16777201;
constexpr int kColorNone = 536870911;

QFont makeFont(const QFont& base, const QString& name, int size, GridFontStyles styles)
{
    QFont f = base;
    if (!name.isEmpty())
        f.setFamilies({name, QStringLiteral("SimSun"), QStringLiteral("Noto Sans CJK SC")});
    if (size > 0)
        f.setPointSize(size);
    f.setBold(styles & gfsBold);
    f.setItalic(styles & gfsItalic);
    f.setUnderline(styles & gfsUnderline);
    f.setStrikeOut(styles & gfsStrikeOut);
    return f;
}

// A row or footer colour: the button face (and "none") is the neutral colour.
QColor rowColor(int stored)
{
    return stored == kButtonFace || stored == kColorNone ? QColor() : TColorToQColor(stored);
}

Qt::Alignment footerAlignment(int stored)
{
    switch (stored) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

void TMainForm::DBGridReset()
{
    // The master grid goes back to no columns, no frozen columns and plain lines.
    DBGridDocs->Columns.Clear();
    DBGridDocs->SetFrozenCols(0);
    DBGridDocs->SetBorderStyle(false);
    DBGridDocs->SetOptions(DBGridDocs->Options() | dgColLines | dgRowLines);
    // The navigator's default buttons, asking before a delete.
    DBNavigatorDoc->ConfirmDelete = true;
    DBNavigatorDoc->SetVisibleButtons((1u << TDBNavigator::nbFirst) | (1u << TDBNavigator::nbLast) |
                                      (1u << TDBNavigator::nbInsert) | (1u << TDBNavigator::nbDelete) |
                                      (1u << TDBNavigator::nbEdit) | (1u << TDBNavigator::nbPost) |
                                      (1u << TDBNavigator::nbCancel));
    // Editable, visible and in the default fonts.
    DBGridDocs->SetReadOnly(false);
    dataViewState->DocGridModel->setReadOnly(false);
    DBGridDocs->setVisible(true);
    DBGridDocs->SetGridFont(makeFont(DBGridDocs->GridFont(), QString(), 0, 0));
    DBGridDocs->SetTitleFontColor(TColorToQColor(0));
    DBGridDocs->SetTitleFont(makeFont(DBGridDocs->TitleFont(), QStringLiteral("宋体"), 9, 0));
    // An active skin is applied again.
    ReapplySkin();
}

void TMainForm::DBGridDefSet(TDBGridEh* Grid)
{
    Grid->SetEditActions(geaCutEh | geaCopyEh | geaPasteEh | geaDeleteEh | geaSelectAllEh);
    Grid->SetFlat(true);
    Grid->SetRowSizingAllowed(true);
    Grid->SetDrawMemoText(true);
    Grid->SetOptions((Grid->Options() | dgEditing | dgRowSelect | dgAlwaysShowSelection | dgMultiSelect) &
                     ~TGridOptions(dgCancelOnExit));
    Grid->SetOptionsEh((Grid->OptionsEh() | dghRowHighlight | dghDblClickOptimizeColWidth | dghDialogFind |
                        dghHotTrack) &
                       ~TGridOptionsEh(dghExtendVertLines));
}

void TMainForm::SetDBGridProList()
{
    SetDBGridPro(QStringLiteral("(主表)"));
    const int count = GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        SetDBGridPro(GetCurDetailTablesName(i));
}

void TMainForm::SetDBGridPro(const QString& T)
{
    // The grid and data set of the master ("(主表)") or of a detail table.
    const bool master = T == QStringLiteral("(主表)");
    TDBGridEh* grid = master ? DBGridDocs : GetCurDetailTablesDBGrid(T);
    TDBNavigator* nav = master ? DBNavigatorDoc : GetCurDetailTablesDBNavigator(T);
    if (!grid)
        return;
    TDataSet* ds = master ? static_cast<TDataSet*>(DataMdl->Tabledoc) : FindDetailDataSet(T);
    if (!ds || !ds->Active())
        return;
    auto* model = qobject_cast<DataSetGridModel*>(grid->model());
    // The settings are kept per view: the chosen field filter's name or "Default".
    const QString F = GridViewName();
    // Grid-level settings.
    grid->SetBorderStyle(GetMainDBGridBorderStyle(T, F));
    TGridOptionsEh eh = grid->OptionsEh();
    eh = GetMainDBGridShowNo(T, F) ? (eh | dghShowRecNo) : (eh & ~TGridOptionsEh(dghShowRecNo));
    grid->SetOptionsEh(eh);
    grid->SetUseMultiTitle(GetMainDBGridMultTitle(T, F));
    grid->SetColor(TColorToQColor(GetMainDBGridColor(T, F)));
    const int fixed = GetMainDBGridFixedColor(T, F);
    grid->SetFixedColor(fixed == kButtonFace ? QColor() : TColorToQColor(fixed));
    grid->SetTitleHeight(GetMainDBGridTitleHeight(T, F));
    grid->SetTitleLines(GetMainDBGridTitleLines(T, F));
    grid->SetRowHeight(GetMainDBGridRowHeight(T, F));
    TGridOptions options = grid->Options();
    options = GetMainDBGridShowColLines(T, F) ? (options | dgColLines) : (options & ~TGridOptions(dgColLines));
    options = GetMainDBGridShowRowLines(T, F) ? (options | dgRowLines) : (options & ~TGridOptions(dgRowLines));
    grid->SetOptions(options);
    if (nav)
        nav->ConfirmDelete = GetMainDBGridConfirmDelete(T, F);
    // Read-only: the node's settings and rights, or the stored switch.
    bool readOnly = GetMainDBGridReadOnly(T, F) || MasterGridReadOnly();
    if (!master)
        readOnly = readOnly || GetCurDetailTablesReadOnly(T);
    grid->SetReadOnly(readOnly);
    if (model)
        model->setReadOnly(readOnly);
    if (nav)
        nav->SetReadOnly(readOnly);
    // Visibility; the master grid shows only when the node has a table.
    const bool visible = GetMainDBGridVisible(T, F);
    if (master) {
        const bool hasTable = !DataMdl->TableTemplate->FieldByName(QStringLiteral("TableName"))->AsString().trimmed().isEmpty();
        grid->setVisible(hasTable && visible);
    } else {
        grid->setVisible(visible);
    }
    // Fonts and colours.
    grid->SetFontColor(TColorToQColor(GetMainDBGridFontColor(T, F)));
    grid->SetGridFont(makeFont(grid->GridFont(), GetMainDBGridFontName(T, F), GetMainDBGridFontSize(T, F),
                               GetMainDBGridFontStyle(T, F)));
    grid->SetTitleFontColor(TColorToQColor(GetMainDBGridTitleFontColor(T, F)));
    grid->SetEvenRowColor(rowColor(GetMainDBGridEvenRowColor(T, F)));
    grid->SetOddRowColor(rowColor(GetMainDBGridOddRowColor(T, F)));
    grid->SetFooterColor(rowColor(GetMainDBGridFooterColor(T, F)));
    grid->SetTitleFont(makeFont(grid->TitleFont(), GetMainDBGridTitleFontName(T, F), GetMainDBGridTitleFontSize(T, F),
                                GetMainDBGridTitleFontStyle(T, F)));
    grid->SetFooterFontColor(TColorToQColor(GetMainDBGridFooterFontColor(T, F)));
    grid->SetFooterFont(makeFont(grid->FooterFont(), GetMainDBGridFooterFontName(T, F),
                                 GetMainDBGridFooterFontSize(T, F), GetMainDBGridFooterFontStyle(T, F)));
    // Column settings (a detail table's always under "Default").
    const QString CF = master ? F : QStringLiteral("Default");
    auto stored = [&](const QString& field, const char* key) {
        return GetMainDBGridColsProNodeForRead(T, CF, field, QString::fromLatin1(key)) != nullptr;
    };
    for (int i = 0; i < grid->Columns.Count(); ++i) {
        TColumnEh* c = grid->Columns[i];
        const QString field = c->FieldName();
        if (stored(field, "Color"))
            c->SetColor(TColorToQColor(GetMainDBGridColsColor(T, CF, field)));
        if (stored(field, "ReadOnly"))
            c->SetReadOnly(GetMainDBGridColsReadOnly(T, CF, field));
        if (const int w = GetMainDBGridColsWidth(T, CF, field); w > 0)
            c->SetWidth(w);
        c->SetTitleCaption(GetMainDBGridColsTitleCaption(T, CF, field));
        if (stored(field, "TitleColor"))
            c->SetTitleColor(TColorToQColor(GetMainDBGridColsTitleColor(T, CF, field)));
        if (stored(field, "FontColor"))
            c->SetFontColor(TColorToQColor(GetMainDBGridColsFontColor(T, CF, field)));
        const QString fontName = GetMainDBGridColsFontName(T, CF, field);
        const int fontSize = GetMainDBGridColsFontSize(T, CF, field);
        if (!fontName.isEmpty() || fontSize > 0 || stored(field, "FontStyles")) {
            QFont f = c->Font().value_or(grid->GridFont());
            if (!fontName.isEmpty())
                f.setFamilies({fontName});
            if (fontSize > 0)
                f.setPointSize(fontSize);
            if (stored(field, "FontStyles"))
                f = makeFont(f, QString(), 0, GetMainDBGridColsFontStyle(T, CF, field));
            c->SetFont(f);
        }
        if (stored(field, "TitleFontColor"))
            c->SetTitleFontColor(TColorToQColor(GetMainDBGridColsTitleFontColor(T, CF, field)));
        const QString titleName = GetMainDBGridColsTitleFontName(T, CF, field);
        const int titleSize = GetMainDBGridColsTitleFontSize(T, CF, field);
        if (!titleName.isEmpty() || titleSize > 0 || stored(field, "TitleFontStyles")) {
            QFont f = c->Title().Font.value_or(grid->TitleFont());
            if (!titleName.isEmpty())
                f.setFamilies({titleName});
            if (titleSize > 0)
                f.setPointSize(titleSize);
            if (stored(field, "TitleFontStyles"))
                f = makeFont(f, QString(), 0, GetMainDBGridColsTitleFontStyle(T, CF, field));
            c->SetTitleFont(f);
        }
        if (stored(field, "EditMask"))
            c->SetEditMask(GetMainDBGridColsEditMask(T, CF, field));
        if (stored(field, "DispMask")) {
            const TField* f = ds->FindField(field);
            const TFieldType t = f ? f->DataType() : ftUnknown;
            if (t == ftInteger || t == ftBCD || t == ftFMTBcd || t == ftFloat || t == ftAutoInc || t == ftDateTime)
                c->SetDisplayFormat(GetMainDBGridColsDispMask(T, CF, field));
        }
    }
    // Editable grids edit in cells.
    auto* ado = qobject_cast<TCustomADODataSet*>(ds);
    if ((!ado || ado->LockType() != ltReadOnly) && !readOnly)
        grid->SetOptions((grid->Options() & ~TGridOptions(dgRowSelect)) | dgEditing | dgAlwaysShowEditor);
    // The footers.
    DBGridFooterSet(grid, T, F);
}

void TMainForm::DBGridFooterSet(TDBGridEh* Grid, const QString& T, const QString& F)
{
    const bool master = T == QStringLiteral("(主表)");
    const QString CF = master ? F : QStringLiteral("Default");
    const int n = qMax(0, GetMainDBGridFooterRowCount(T, F));
    Grid->SetFooterRowCount(n);
    Grid->SetSumListActive(n > 0);
    for (int i = 0; i < Grid->Columns.Count(); ++i) {
        TColumnEh* c = Grid->Columns[i];
        const QString field = c->FieldName();
        c->Footers().resize(size_t(n));
        for (int j = 0; j < n; ++j) {
            TColumnFooterEh& ft = c->Footer(j);
            const int type = GetMainDBGridColsFootersValueType(T, CF, field, j);
            ft.ValueType = type >= fvtNon && type <= fvtStaticText ? TFooterValueType(type) : fvtNon;
            if (ft.ValueType == fvtStaticText)
                ft.Value = GetMainDBGridColsFootersStaticText(T, CF, field, j);
            ft.DisplayFormat = GetMainDBGridColsFootersDisplayFormat(T, CF, field, j);
            ft.EndEllipsis = GetMainDBGridColsFootersEndEllipsis(T, CF, field, j);
            ft.WordWrap = GetMainDBGridColsFootersWordWrap(T, CF, field, j);
            const int alignment = GetMainDBGridColsFootersAlignment(T, CF, field, j);
            if (alignment >= 0)
                ft.Alignment = footerAlignment(alignment);
            ft.FontColor = TColorToQColor(GetMainDBGridColsFootersFontColor(T, CF, field, j));
            const int size = GetMainDBGridColsFootersFontSize(T, CF, field, j);
            ft.Font = makeFont(Grid->FooterFont(), GetMainDBGridColsFootersFontName(T, CF, field, j),
                               size > 0 ? size : Grid->GridFont().pointSize(),
                               GetMainDBGridColsFootersFontStyle(T, CF, field, j));
            const int color = GetMainDBGridColsFootersColor(T, CF, field, j);
            ft.Color = color == kColorNone ? Grid->FooterColor() : TColorToQColor(color);
            ft.FieldName = GetMainDBGridColsFootersFieldName(T, CF, field, j);
        }
    }
    TGridOptionsEh eh = Grid->OptionsEh();
    Grid->SetOptionsEh(n > 0 ? (eh | dghExtendVertLines) : (eh & ~TGridOptionsEh(dghExtendVertLines)));
    Grid->UpdateFooters();
}
