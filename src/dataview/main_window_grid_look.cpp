// Applying the stored grid appearance of the open node to the master grid and
// the detail grids: the neutral state, the detail-grid defaults, the stored
// look per view and the footers.
#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "dataview/data_page_controller.h"
#include "core/system_info.h"
#include "dataview/data_view_state.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_navigator.h"
#include "core/node_staging.h"
#include "platform/db/ado.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/grid/grid_format.h"

namespace {
// The signed 32-bit reading of 0xFF00000F. Stored colours arrive as int and are compared with it
// directly, so it has to stay a negative int.
constexpr int kButtonFace = -16777201;
// rowColor takes this and kButtonFace as neutral, but the other tests differ: the fixed colour
// checks kButtonFace alone, a footer cell's colour checks this value alone.
constexpr int kColorNone = 536870911;

// Builds on a copy of base: an empty name keeps its family and a size of 0 or less keeps its size.
// The four style flags have no such "keep" value: styles 0 switches bold, italic, underline and
// strike-out off, and gfsBold alone also clears an italic in base.
QFont makeFont(const QFont& base, const QString& name, int size, GridFontStyles styles)
{
    QFont f = base;
    // Qt tries the families in order, so Chinese text still finds a font where the named one is
    // not installed.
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
    // Neutral comes back as a default-constructed, invalid QColor, meaning no colour of its own. A
    // stored 0 is not neutral and is converted like other values.
    return stored == kButtonFace || stored == kColorNone ? QColor() : TColorToQColor(stored);
}

// The stored codes run left, right, centre, so 1 is right and 2 is centre. Other values fall back
// to left; DBGridFooterSet drops negative ones before calling.
Qt::Alignment footerAlignment(int stored)
{
    switch (stored) {
    case 1: return Qt::AlignRight | Qt::AlignVCenter;
    case 2: return Qt::AlignHCenter | Qt::AlignVCenter;
    default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

}  // namespace

// Clears what the previous node left on the master grid, its model and its navigator. Detail grids
// are not touched, and row height, row colours and footers are not written here; SetDBGridPro
// writes those from the stored look.
void DataPageController::DBGridReset()
{
    // The master grid goes back to no columns, no frozen columns and plain lines.
    frame_.DBGridDocs->Columns.Clear();
    frame_.DBGridDocs->SetFrozenCols(0);
    frame_.DBGridDocs->SetBorderStyle(false);
    frame_.DBGridDocs->SetOptions(frame_.DBGridDocs->Options() | dgColLines | dgRowLines);
    // The navigator's default buttons, asking before a delete.
    frame_.DBNavigatorDoc->ConfirmDelete = true;
    // Each enumerator is a bit position, hence the shifts. The mask replaces the earlier set, so a
    // button missing from this list is not shown.
    frame_.DBNavigatorDoc->SetVisibleButtons((1u << TDBNavigator::nbFirst) | (1u << TDBNavigator::nbLast) |
                                      (1u << TDBNavigator::nbInsert) | (1u << TDBNavigator::nbDelete) |
                                      (1u << TDBNavigator::nbEdit) | (1u << TDBNavigator::nbPost) |
                                      (1u << TDBNavigator::nbCancel));
    // Editable, visible and in the default fonts.
    frame_.DBGridDocs->SetReadOnly(false);
    // Read-only is kept in both the grid and its model; change the two together, as SetDBGridPro
    // does.
    dataViewState->DocGridModel->setReadOnly(false);
    frame_.DBGridDocs->setVisible(true);
    // With no name and size 0 this clears the four styles and keeps the grid font's present family
    // and size. The title font below gets a fixed family and size instead.
    frame_.DBGridDocs->SetGridFont(makeFont(frame_.DBGridDocs->GridFont(), QString(), 0, 0));
    frame_.DBGridDocs->SetTitleFontColor(TColorToQColor(0));
    frame_.DBGridDocs->SetTitleFont(makeFont(frame_.DBGridDocs->TitleFont(), QStringLiteral("宋体"), 9, 0));
    // An active skin is applied again.
    frame_.ReapplySkin();
}

// Gives a grid its starting behaviour, independent of any stored look. Options are merged into
// those the grid already has, so flags not named here survive. Two of the settings are
// provisional: SetDBGridPro removes dgRowSelect from a writable grid, and DBGridFooterSet switches
// dghExtendVertLines on once there are footer rows.
void DataPageController::DBGridDefSet(TDBGridEh* Grid)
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

// Applies the look to the master first and then to the details in the node's order. A table
// without a grid or with a closed data set is passed over silently, so the data sets must be open
// before this runs.
void DataPageController::SetDBGridProList()
{
    SetDBGridPro(QStringLiteral("(主表)"));
    const int count = DataMdl->Node().GetCurDetailTablesCount();
    for (int i = 0; i < count; ++i)
        SetDBGridPro(DataMdl->Node().GetCurDetailTablesName(i));
}

// Applies the stored look of one table, T being the master's literal or a detail table's name. The
// order counts: grid fonts are set before the columns because a column without its own font starts
// from them, and footer font and colour are set before DBGridFooterSet, which reads them back. The
// columns must already exist, since the loop only walks those present.
void DataPageController::SetDBGridPro(const QString& T)
{
    // The grid and data set of the master ("(主表)") or of a detail table.
    const bool master = T == QStringLiteral("(主表)");
    TDBGridEh* grid = master ? frame_.DBGridDocs : GetCurDetailTablesDBGrid(T);
    // Unlike the grid, the navigator may be missing; the uses below test for it.
    TDBNavigator* nav = master ? frame_.DBNavigatorDoc : GetCurDetailTablesDBNavigator(T);
    if (!grid)
        return;
    TDataSet* ds = master ? static_cast<TDataSet*>(DataMdl->Tabledoc) : FindDetailDataSet(T);
    // A closed data set ends the call before anything is changed, so the grid also keeps its
    // earlier visibility and read-only state.
    if (!ds || !ds->Active())
        return;
    // Null when the grid runs on another kind of model; then only the model's read-only switch is
    // skipped.
    auto* model = qobject_cast<DataSetGridModel*>(grid->model());
    // The settings are kept per view: the chosen field filter's name or "Default".
    const QString F = GridViewName();
    // Grid-level settings.
    grid->SetBorderStyle(DataMdl->Node().GetMainDBGridBorderStyle(T, F));
    // Read, change one bit, write back: the flags set by DBGridDefSet have to survive.
    TGridOptionsEh eh = grid->OptionsEh();
    eh = DataMdl->Node().GetMainDBGridShowNo(T, F) ? (eh | dghShowRecNo) : (eh & ~TGridOptionsEh(dghShowRecNo));
    grid->SetOptionsEh(eh);
    grid->SetUseMultiTitle(DataMdl->Node().GetMainDBGridMultTitle(T, F));
    grid->SetColor(TColorToQColor(DataMdl->Node().GetMainDBGridColor(T, F)));
    // A button-face value becomes an invalid QColor, leaving the fixed cells without a colour of
    // their own.
    const int fixed = DataMdl->Node().GetMainDBGridFixedColor(T, F);
    grid->SetFixedColor(fixed == kButtonFace ? QColor() : TColorToQColor(fixed));
    grid->SetTitleHeight(DataMdl->Node().GetMainDBGridTitleHeight(T, F));
    grid->SetTitleLines(DataMdl->Node().GetMainDBGridTitleLines(T, F));
    grid->SetRowHeight(DataMdl->Node().GetMainDBGridRowHeight(T, F));
    TGridOptions options = grid->Options();
    options = DataMdl->Node().GetMainDBGridShowColLines(T, F) ? (options | dgColLines) : (options & ~TGridOptions(dgColLines));
    options = DataMdl->Node().GetMainDBGridShowRowLines(T, F) ? (options | dgRowLines) : (options & ~TGridOptions(dgRowLines));
    grid->SetOptions(options);
    if (nav)
        nav->ConfirmDelete = DataMdl->Node().GetMainDBGridConfirmDelete(T, F);
    // Read-only: the node's settings and rights, or the stored switch.
    bool readOnly = DataMdl->Node().GetMainDBGridReadOnly(T, F) || MasterGridReadOnly();
    // The sources are joined by "or", so each can add a restriction and none can lift another. If
    // the stored switch is off but MasterGridReadOnly() is true, a detail grid is read-only even
    // when its own table is not.
    if (!master)
        readOnly = readOnly || DataMdl->Node().GetCurDetailTablesReadOnly(T);
    // Grid, model and navigator get the same value, so that none of them still offers an edit the
    // others refuse.
    grid->SetReadOnly(readOnly);
    if (model)
        model->setReadOnly(readOnly);
    if (nav)
        nav->SetReadOnly(readOnly);
    // Visibility; the master grid shows only when the node has a table.
    const bool visible = DataMdl->Node().GetMainDBGridVisible(T, F);
    if (master) {
        // Trimmed, so a table name made of spaces counts as no table and hides the master grid
        // whatever the stored switch says.
        const bool hasTable = !DataMdl->TableTemplate->FieldByName(QStringLiteral("TableName"))->AsString().trimmed().isEmpty();
        grid->setVisible(hasTable && visible);
    } else {
        grid->setVisible(visible);
    }
    // Fonts and colours.
    grid->SetFontColor(TColorToQColor(DataMdl->Node().GetMainDBGridFontColor(T, F)));
    // The grid's present font is the base: a missing name or size keeps what is there, while the
    // styles are always replaced.
    grid->SetGridFont(makeFont(grid->GridFont(), DataMdl->Node().GetMainDBGridFontName(T, F), DataMdl->Node().GetMainDBGridFontSize(T, F),
                               DataMdl->Node().GetMainDBGridFontStyle(T, F)));
    grid->SetTitleFontColor(TColorToQColor(DataMdl->Node().GetMainDBGridTitleFontColor(T, F)));
    // Row and footer colours pass through rowColor, so both neutral values end as "no colour"
    // instead of being painted.
    grid->SetEvenRowColor(rowColor(DataMdl->Node().GetMainDBGridEvenRowColor(T, F)));
    grid->SetOddRowColor(rowColor(DataMdl->Node().GetMainDBGridOddRowColor(T, F)));
    grid->SetFooterColor(rowColor(DataMdl->Node().GetMainDBGridFooterColor(T, F)));
    grid->SetTitleFont(makeFont(grid->TitleFont(), DataMdl->Node().GetMainDBGridTitleFontName(T, F), DataMdl->Node().GetMainDBGridTitleFontSize(T, F),
                                DataMdl->Node().GetMainDBGridTitleFontStyle(T, F)));
    grid->SetFooterFontColor(TColorToQColor(DataMdl->Node().GetMainDBGridFooterFontColor(T, F)));
    grid->SetFooterFont(makeFont(grid->FooterFont(), DataMdl->Node().GetMainDBGridFooterFontName(T, F),
                                 DataMdl->Node().GetMainDBGridFooterFontSize(T, F), DataMdl->Node().GetMainDBGridFooterFontStyle(T, F)));
    // Column settings (a detail table's always under "Default").
    const QString CF = master ? F : QStringLiteral("Default");
    // Tells a value that was really stored from the default a getter hands back. Without it, a
    // column with no "Color" entry would have its present colour overwritten by that default.
    auto stored = [&](const QString& field, const char* key) {
        return DataMdl->Node().GetMainDBGridColsProNodeForRead(T, CF, field, QString::fromLatin1(key)) != nullptr;
    };
    for (int i = 0; i < grid->Columns.Count(); ++i) {
        TColumnEh* c = grid->Columns[i];
        const QString field = c->FieldName();
        if (stored(field, "Color"))
            c->SetColor(TColorToQColor(DataMdl->Node().GetMainDBGridColsColor(T, CF, field)));
        if (stored(field, "ReadOnly"))
            c->SetReadOnly(DataMdl->Node().GetMainDBGridColsReadOnly(T, CF, field));
        // No stored() test is needed: a width of 0 or less means none was set, and the column
        // keeps its present one.
        if (const int w = DataMdl->Node().GetMainDBGridColsWidth(T, CF, field); w > 0)
            c->SetWidth(w);
        // Set without a test, so the caption is whatever the getter returns for this field.
        c->SetTitleCaption(DataMdl->Node().GetMainDBGridColsTitleCaption(T, CF, field));
        if (stored(field, "TitleColor"))
            c->SetTitleColor(TColorToQColor(DataMdl->Node().GetMainDBGridColsTitleColor(T, CF, field)));
        if (stored(field, "FontColor"))
            c->SetFontColor(TColorToQColor(DataMdl->Node().GetMainDBGridColsFontColor(T, CF, field)));
        const QString fontName = DataMdl->Node().GetMainDBGridColsFontName(T, CF, field);
        const int fontSize = DataMdl->Node().GetMainDBGridColsFontSize(T, CF, field);
        // With none of the three stored, the column's font is left as it is. Otherwise the stored
        // parts are laid over the column's font or, failing that, the grid's: a stored size of 12
        // alone gives the grid's family and styles at 12 points.
        if (!fontName.isEmpty() || fontSize > 0 || stored(field, "FontStyles")) {
            QFont f = c->Font().value_or(grid->GridFont());
            if (!fontName.isEmpty())
                f.setFamilies({fontName});
            if (fontSize > 0)
                f.setPointSize(fontSize);
            // The empty name and 0 limit this to the styles. The test matters because makeFont
            // would clear all four for a style value of 0.
            if (stored(field, "FontStyles"))
                f = makeFont(f, QString(), 0, DataMdl->Node().GetMainDBGridColsFontStyle(T, CF, field));
            c->SetFont(f);
        }
        if (stored(field, "TitleFontColor"))
            c->SetTitleFontColor(TColorToQColor(DataMdl->Node().GetMainDBGridColsTitleFontColor(T, CF, field)));
        const QString titleName = DataMdl->Node().GetMainDBGridColsTitleFontName(T, CF, field);
        const int titleSize = DataMdl->Node().GetMainDBGridColsTitleFontSize(T, CF, field);
        if (!titleName.isEmpty() || titleSize > 0 || stored(field, "TitleFontStyles")) {
            // Same layering as for the cells, but the fallback is the grid's title font, already
            // set above.
            QFont f = c->Title().Font.value_or(grid->TitleFont());
            if (!titleName.isEmpty())
                f.setFamilies({titleName});
            if (titleSize > 0)
                f.setPointSize(titleSize);
            if (stored(field, "TitleFontStyles"))
                f = makeFont(f, QString(), 0, DataMdl->Node().GetMainDBGridColsTitleFontStyle(T, CF, field));
            c->SetTitleFont(f);
        }
        if (stored(field, "EditMask"))
            c->SetEditMask(DataMdl->Node().GetMainDBGridColsEditMask(T, CF, field));
        if (stored(field, "DispMask")) {
            // The mask is meant for numbers and date-times. A field the data set lacks counts as
            // ftUnknown, so its mask is ignored, as is one on a text field.
            const TField* f = ds->FindField(field);
            const TFieldType t = f ? f->DataType() : ftUnknown;
            if (t == ftInteger || t == ftBCD || t == ftFMTBcd || t == ftFloat || t == ftAutoInc || t == ftDateTime)
                c->SetDisplayFormat(DataMdl->Node().GetMainDBGridColsDispMask(T, CF, field));
        }
    }
    // Editable grids edit in cells.
    auto* ado = qobject_cast<TCustomADODataSet*>(ds);
    // Row selection gives way to an always open cell editor. A read-only ADO lock rules that out
    // even if the node allows editing; for a data set that is not ADO, readOnly alone decides.
    if ((!ado || ado->LockType() != ltReadOnly) && !readOnly)
        grid->SetOptions((grid->Options() & ~TGridOptions(dgRowSelect)) | dgEditing | dgAlwaysShowEditor);
    // The footers.
    DBGridFooterSet(grid, T, F);
}

// Builds the footer cells from the stored settings. The row count is read under the view F, but a
// detail table's cells are read under "Default", like its other column settings. It relies on the
// grid's footer font, footer colour and body font being set already.
void DataPageController::DBGridFooterSet(TDBGridEh* Grid, const QString& T, const QString& F)
{
    const bool master = T == QStringLiteral("(主表)");
    const QString CF = master ? F : QStringLiteral("Default");
    // A negative count must not get through: converted to size_t for the resize below it would
    // become a huge number.
    const int n = qMax(0, DataMdl->Node().GetMainDBGridFooterRowCount(T, F));
    Grid->SetFooterRowCount(n);
    Grid->SetSumListActive(n > 0);
    for (int i = 0; i < Grid->Columns.Count(); ++i) {
        TColumnEh* c = Grid->Columns[i];
        const QString field = c->FieldName();
        // Gives every column exactly n cells before they are filled. Going from 3 rows to 1 drops
        // the last two, and n = 0 empties the list.
        c->Footers().resize(size_t(n));
        for (int j = 0; j < n; ++j) {
            TColumnFooterEh& ft = c->Footer(j);
            const int type = DataMdl->Node().GetMainDBGridColsFootersValueType(T, CF, field, j);
            // The stored number is checked before the cast; anything outside fvtNon to
            // fvtStaticText becomes fvtNon.
            ft.ValueType = type >= fvtNon && type <= fvtStaticText ? TFooterValueType(type) : fvtNon;
            // For the other value types Value is not written here.
            if (ft.ValueType == fvtStaticText)
                ft.Value = DataMdl->Node().GetMainDBGridColsFootersStaticText(T, CF, field, j);
            ft.DisplayFormat = DataMdl->Node().GetMainDBGridColsFootersDisplayFormat(T, CF, field, j);
            ft.EndEllipsis = DataMdl->Node().GetMainDBGridColsFootersEndEllipsis(T, CF, field, j);
            ft.WordWrap = DataMdl->Node().GetMainDBGridColsFootersWordWrap(T, CF, field, j);
            const int alignment = DataMdl->Node().GetMainDBGridColsFootersAlignment(T, CF, field, j);
            // A negative value leaves the cell's present alignment; 0 is a real setting and means
            // left.
            if (alignment >= 0)
                ft.Alignment = footerAlignment(alignment);
            ft.FontColor = TColorToQColor(DataMdl->Node().GetMainDBGridColsFootersFontColor(T, CF, field, j));
            const int size = DataMdl->Node().GetMainDBGridColsFootersFontSize(T, CF, field, j);
            // The family falls back to the footer font, but the size to the grid's body font: with
            // a 9-point footer font, a 12-point body and no stored size, the cell gets 12.
            ft.Font = makeFont(Grid->FooterFont(), DataMdl->Node().GetMainDBGridColsFootersFontName(T, CF, field, j),
                               size > 0 ? size : Grid->GridFont().pointSize(),
                               DataMdl->Node().GetMainDBGridColsFootersFontStyle(T, CF, field, j));
            const int color = DataMdl->Node().GetMainDBGridColsFootersColor(T, CF, field, j);
            // "None" takes over the grid's footer colour. Button face is not singled out here and
            // is converted like other colours.
            ft.Color = color == kColorNone ? Grid->FooterColor() : TColorToQColor(color);
            ft.FieldName = DataMdl->Node().GetMainDBGridColsFootersFieldName(T, CF, field, j);
        }
    }
    // The flag follows the row count both ways, so removing the last footer row also undoes it.
    TGridOptionsEh eh = Grid->OptionsEh();
    Grid->SetOptionsEh(n > 0 ? (eh | dghExtendVertLines) : (eh & ~TGridOptionsEh(dghExtendVertLines)));
    // Called once at the end, when the cells and options it works from are complete.
    Grid->UpdateFooters();
}
