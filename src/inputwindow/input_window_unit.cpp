/*
 * Connects designed controls to the widgets that show them at run time. InitializeInputWindowUnit
 * registers the factories by class name; the grid and navigator factories create a widget, copy
 * the control's stored properties into it by name, and copy them again when PropertyChanged
 * reports a relevant path. Their callbacks hold the control through a QPointer, because widget and
 * control can be destroyed in either order. Stored values that distinguish "never written" from
 * "written" are tested with assigned or anyAssigned first, so that the widget's defaults stay in
 * force.
 */
#include "inputwindow/input_window_unit.h"

#include "platform/exception_path.h"
#include "core/system_info.h"
#include "platform/grid/dataset_grid_model.h"
#include "platform/db_controls/db_navigator.h"
#include "platform/components/data_views.h"
#include "platform/components/ole_container.h"
#include "platform/components/font_convert.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/grid/db_grid_eh.h"
#include "platform/web/web_browser.h"

#include <QPointer>

namespace {

QVariant prop(const TPersistent* c, const QString& path)
{
    return GetPropValue(c, path);
}

// Returns nullptr both when the control's class has no DataSource property and when its slot
// refers to nothing or to another kind of object.
TDataSource* sourceOf(const TControl* c)
{
    const TPropInfo* p = c->FindProp(QStringLiteral("DataSource"));
    return p ? qobject_cast<TDataSource*>(c->slotReference(p->Index)) : nullptr;
}

// The grid of a design owns its model, which goes before the grid itself.
class DesignGrid : public TDBGridEh {
public:
    // The model is created without a parent, so the destructor below is what frees it.
    explicit DesignGrid(QWidget* parent) : TDBGridEh(parent), model_(new DataSetGridModel) { setModel(model_); }
    ~DesignGrid() override { delete model_; }
    DataSetGridModel* gridModel() const { return model_; }

private:
    DataSetGridModel* model_;
};

// Whether a stored sub-object (a font, a title) holds a value of its own;
// one that was never written follows the grid.
bool anyAssigned(const TPersistent* object)
{
    // A missing sub-object counts as unassigned, which lets callers pass a lookup result without
    // testing it.
    if (!object)
        return false;
    for (size_t i = 0; i < object->ClassInfo()->Props.size(); ++i)
        if (object->slotAssigned(int(i)))
            return true;
    return false;
}

bool assigned(const TPersistent* object, const char* name)
{
    // A null object and an unknown property name both end up as "not assigned".
    const TPropInfo* p = object ? object->FindProp(QLatin1String(name)) : nullptr;
    return p && object->slotAssigned(p->Index);
}

QColor colorOf(const TPersistent* object, const char* name)
{
    return ColorToQColor(prop(object, QLatin1String(name)).toInt());
}

Qt::Alignment alignmentOf(const TPersistent* object)
{
    const int a = prop(object, QStringLiteral("Alignment")).toInt();
    // Stored 1 means right and 2 means centred; every other value falls back to left. Vertical
    // centring is added in each case, so 2 gives AlignHCenter with AlignVCenter.
    return (a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
}

// The stored set `name` of `object` read into the widget's bits: each member
// named in `members` whose stored bit is set gives its widget bit.
unsigned setBits(const TPersistent* object, const char* name, const std::vector<std::pair<const char*, unsigned>>& members)
{
    const TPropInfo* p = object->FindProp(QLatin1String(name));
    // A property without a list of member names cannot be translated, so it counts as an empty
    // set.
    if (!p || !p->Idents)
        return 0;
    const unsigned stored = object->slotValue(p->Index).toUInt();
    unsigned out = 0;
    for (const auto& [member, bit] : members) {
        // The stored bit's position is the member's index in Idents, which need not be the
        // position of the widget's bit. A member at index 3 is tested with 1 << 3 = 8, and a hit
        // adds whatever bit the table pairs with it. An unknown name gives a negative index, which
        // must be ruled out before the shift.
        const int at = p->Idents->IndexOf(QLatin1String(member));
        if (at >= 0 && (stored & (1u << at)))
            out |= bit;
    }
    return out;
}

// One footer cell from its stored settings.
TColumnFooterEh footerOf(const TPersistent* stored)
{
    TColumnFooterEh f;
    f.ValueType = TFooterValueType(prop(stored, QStringLiteral("ValueType")).toInt());
    f.Value = prop(stored, QStringLiteral("Value")).toString();
    f.DisplayFormat = prop(stored, QStringLiteral("DisplayFormat")).toString();
    f.EndEllipsis = prop(stored, QStringLiteral("EndEllipsis")).toBool();
    f.WordWrap = prop(stored, QStringLiteral("WordWrap")).toBool();
    f.FieldName = prop(stored, QStringLiteral("FieldName")).toString();
    // Alignment, colour and font are written only when the design stored them; otherwise the cell
    // keeps the defaults of a new TColumnFooterEh.
    if (assigned(stored, "Alignment"))
        f.Alignment = alignmentOf(stored);
    if (assigned(stored, "Color"))
        f.Color = colorOf(stored, "Color");
    auto* font = SubObject<TPersistent>(stored, QStringLiteral("Font"));
    if (anyAssigned(font)) {
        f.Font = FontToQFont(font);
        // QFont carries no colour, so the colour travels separately from the font.
        f.FontColor = FontColor(font);
    }
    return f;
}

// One column from its stored settings: field, look, title, pick list and
// footers (the Footers collection, one per footer row, else the single Footer).
void readColumn(const TCollectionItem* item, TColumnEh* col)
{
    col->SetFieldName(prop(item, QStringLiteral("FieldName")).toString());
    col->SetWidth(prop(item, QStringLiteral("Width")).toInt());
    col->SetVisible(prop(item, QStringLiteral("Visible")).toBool());
    col->SetReadOnly(prop(item, QStringLiteral("ReadOnly")).toBool());
    col->SetDisplayFormat(prop(item, QStringLiteral("DisplayFormat")).toString());
    col->SetEditMask(prop(item, QStringLiteral("EditMask")).toString());
    col->SetWordWrap(prop(item, QStringLiteral("WordWrap")).toBool());
    // From here on, look settings are copied only if stored. An unconditional copy would pin the
    // column to the property's default value instead of letting it follow the grid.
    if (assigned(item, "Color"))
        col->SetColor(colorOf(item, "Color"));
    if (assigned(item, "Alignment"))
        col->SetAlignment(alignmentOf(item));
    auto* font = SubObject<TPersistent>(item, QStringLiteral("Font"));
    if (anyAssigned(font)) {
        col->SetFont(FontToQFont(font));
        col->SetFontColor(FontColor(font));
    }
    // A column without a PickList object keeps the list it has.
    if (auto* picks = SubObject<TStrings>(item, QStringLiteral("PickList")))
        col->SetPickList(picks->Lines());
    auto* title = SubObject<TPersistent>(item, QStringLiteral("Title"));
    col->SetTitleCaption(prop(item, QStringLiteral("Title.Caption")).toString());
    // title may be null here; assigned answers false for that, so colorOf is not reached.
    if (assigned(title, "Color"))
        col->SetTitleColor(colorOf(title, "Color"));
    // The lookup of the nested font needs a real title object, hence the explicit test; a null
    // result then passes through anyAssigned as false.
    auto* titleFont = title ? SubObject<TPersistent>(title, QStringLiteral("Font")) : nullptr;
    if (anyAssigned(titleFont)) {
        col->SetTitleFont(FontToQFont(titleFont));
        col->SetTitleFontColor(FontColor(titleFont));
    }
    col->Footers().clear();
    auto* footers = SubObject<TCollection>(item, QStringLiteral("Footers"));
    // A filled Footers collection wins: with two items, cells 0 and 1 are written and the single
    // Footer is not looked at. The single one is used only if its ValueType is something other
    // than fvtNon, so a column with no footer settings ends up with no cells.
    if (footers && footers->Count() > 0) {
        for (int k = 0; k < footers->Count(); ++k)
            col->Footer(k) = footerOf(footers->Items(k));
    } else if (auto* footer = SubObject<TPersistent>(item, QStringLiteral("Footer"));
               footer && prop(footer, QStringLiteral("ValueType")).toInt() != fvtNon) {
        col->Footer(0) = footerOf(footer);
    }
}

// A designed grid: the data grid over its data source with every stored
// setting: options, colours, fonts, heights, frozen columns, titles, and per
// column its look, pick list and footers.
QWidget* gridView(TControl* c, QWidget* parent)
{
    auto* grid = new DesignGrid(parent);
    DataSetGridModel* model = grid->gridModel();
    QPointer<TControl> control(c);
    // This runs once at creation and again after each relevant change, so it must be repeatable:
    // it overwrites settings and rebuilds the columns from nothing instead of adding to them.
    auto apply = [grid, model, control] {
        if (!control)
            return;
        model->setDataSource(sourceOf(control));
        grid->SetReadOnly(prop(control, QStringLiteral("ReadOnly")).toBool());
        // Keeps the low 13 bits, so 0x2001 becomes 0x0001. The bits are passed on by position,
        // without the translation by name that the next two sets get; the stored order therefore
        // has to match the widget's.
        grid->SetOptions(prop(control, QStringLiteral("Options")).toUInt() & 0x1FFF);
        // Translated by name through setBits; a stored member missing from this table is left out
        // of the result.
        grid->SetOptionsEh(setBits(control, "OptionsEh",
                                   {{"dghFixed3D", dghFixed3D},
                                    {"dghAutoSortMarking", dghAutoSortMarking},
                                    {"dghMultiSortMarking", dghMultiSortMarking},
                                    {"dghRowHighlight", dghRowHighlight},
                                    {"dghDblClickOptimizeColWidth", dghDblClickOptimizeColWidth},
                                    {"dghDialogFind", dghDialogFind},
                                    {"dghHotTrack", dghHotTrack},
                                    {"dghExtendVertLines", dghExtendVertLines},
                                    {"dghShowRecNo", dghShowRecNo},
                                    {"dghEnterAsTab", dghEnterAsTab}}));
        grid->SetEditActions(setBits(control, "EditActions",
                                     {{"geaCutEh", geaCutEh},
                                      {"geaCopyEh", geaCopyEh},
                                      {"geaPasteEh", geaPasteEh},
                                      {"geaDeleteEh", geaDeleteEh},
                                      {"geaSelectAllEh", geaSelectAllEh}}));
        // Only the stored value 1 turns the border on.
        grid->SetBorderStyle(prop(control, QStringLiteral("BorderStyle")).toInt() == 1);
        grid->SetFlat(prop(control, QStringLiteral("Flat")).toBool());
        grid->SetDrawMemoText(prop(control, QStringLiteral("DrawMemoText")).toBool());
        grid->SetRowSizingAllowed(prop(control, QStringLiteral("RowSizingAllowed")).toBool());
        grid->SetUseMultiTitle(prop(control, QStringLiteral("UseMultiTitle")).toBool());
        grid->SetTitleLines(prop(control, QStringLiteral("TitleLines")).toInt());
        grid->SetTitleHeight(prop(control, QStringLiteral("TitleHeight")).toInt());
        grid->SetRowHeight(prop(control, QStringLiteral("RowHeight")).toInt());
        grid->SetFrozenCols(prop(control, QStringLiteral("FrozenCols")).toInt());
        // The grid's own colours are copied whether or not they were stored, unlike those of the
        // columns, since there is nothing further up for them to follow here.
        grid->SetColor(colorOf(control, "Color"));
        grid->SetFixedColor(colorOf(control, "FixedColor"));
        grid->SetEvenRowColor(colorOf(control, "EvenRowColor"));
        grid->SetOddRowColor(colorOf(control, "OddRowColor"));
        grid->SetFooterColor(colorOf(control, "FooterColor"));
        // anyAssigned also covers a missing TitleFont object. A font with no stored value is not
        // applied, so the grid's current title font stays.
        if (auto* font = SubObject<TPersistent>(control, QStringLiteral("TitleFont")); anyAssigned(font)) {
            grid->SetTitleFont(FontToQFont(font));
            grid->SetTitleFontColor(FontColor(font));
        }
        if (auto* font = SubObject<TPersistent>(control, QStringLiteral("FooterFont")); anyAssigned(font)) {
            grid->SetFooterFont(FontToQFont(font));
            grid->SetFooterFontColor(FontColor(font));
        }
        grid->SetFooterRowCount(prop(control, QStringLiteral("FooterRowCount")).toInt());
        grid->SetSumListActive(prop(control, QStringLiteral("SumList.Active")).toBool());
        auto* cols = SubObject<TCollection>(control, QStringLiteral("Columns"));
        // The clearing and refilling are bracketed so that the grid can treat them as one change,
        // not one per column. Both calls must stay paired.
        grid->Columns.BeginUpdate();
        grid->Columns.Clear();
        // Without a Columns collection the loop does not run and the grid is left with no designed
        // columns.
        for (int i = 0; cols && i < cols->Count(); ++i)
            readColumn(cols->Items(i), grid->Columns.Add());
        grid->Columns.EndUpdate();
        // Comes last because the footers depend on the row count, the SumList setting and the
        // column cells written above.
        grid->UpdateFooters();
    };
    apply();
    // Every stored setting is read again when one changes; where the grid
    // stands and what it shows at the moment are the view's own business.
    QObject::connect(c, &TPersistent::PropertyChanged, grid, [apply](const QString& path) {
        // Only the part before the first dot is compared: "TitleFont.Size" gives "TitleFont" and
        // reapplies the settings, while "Font.Size" gives "Font" and is ignored. The grid is the
        // connection's context object, so this handler stops with the grid and cannot reach a
        // deleted one.
        const QString top = path.section(QLatin1Char('.'), 0, 0);
        static const QStringList ignored = {"Left", "Top",  "Width",   "Height",   "Visible", "Enabled", "Hint",
                                            "ShowHint", "TabOrder", "TabStop", "Tag", "Name", "Align", "Font",
                                            "ParentFont", "Cursor", "HelpKeyword"};
        // A full apply also rebuilds the columns, which is why a mere move or resize must not get
        // this far. A property not listed above triggers it.
        if (!ignored.contains(top))
            apply();
    });
    return grid;
}

// A designed navigator over its data source; its button events are the control's.
QWidget* navigatorView(TControl* c, QWidget* parent)
{
    auto* nav = new TDBNavigator(parent);
    nav->SetFitButtonsToWidth(true);  // placed at its designed size
    QPointer<TControl> control(c);
    auto apply = [nav, control] {
        if (!control)
            return;
        nav->SetDataSource(sourceOf(control));
        // The stored set goes over as raw bits, so its bit order must be that of the navigator's
        // buttons.
        nav->SetVisibleButtons(prop(control, "VisibleButtons").toUInt());
        nav->ConfirmDelete = prop(control, "ConfirmDelete").toBool();
        // Line i of the hints belongs to button i. Lines beyond ButtonCount are ignored, and
        // buttons without a line keep their tooltip.
        if (auto* hints = SubObject<TStrings>(control, QStringLiteral("Hints")))
            for (int i = 0; i < hints->Count() && i < TDBNavigator::ButtonCount; ++i)
                nav->Action(TDBNavigator::Button(i))->setToolTip(hints->Strings(i));
    };
    apply();
    QObject::connect(c, &TPersistent::PropertyChanged, nav, [apply](const QString& path) {
        // A change inside a sub-object, such as a path starting with "Hints.", is reduced to its
        // top property before the comparison.
        const QString top = path.section(QLatin1Char('.'), 0, 0);
        if (top == QLatin1String("DataSource") || top == QLatin1String("VisibleButtons") || top == QLatin1String("Hints"))
            apply();
    });
    // The handler is looked up in Events at the moment of the action, so one attached after the
    // view was built is still called. With the control gone, or no handler set, nothing is
    // forwarded.
    nav->BeforeAction = [control](TDBNavigator::Button b) {
        if (control && control->Events().BeforeAction)
            control->Events().BeforeAction(control, int(b));
    };
    // Forwarded in the same way as BeforeAction, with the button passed as its integer number.
    nav->OnClick = [control](TDBNavigator::Button b) {
        if (control && control->Events().OnNavClick)
            control->Events().OnNavClick(control, int(b));
    };
    return nav;
}

}  // namespace

const QStringList& InputWindowStreamClasses()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid.
    static const QStringList classes = {"TLabel",      "TShape",      "TImage",      "TDBEditImage",      "TDBText",
                                        "TDBEdit",     "TDBMemo",     "TDBRichEdit", "TDBCheckBox",       "TDBComboBox",
                                        "TDBLookupComboBox", "TDBImage", "TDBImageEx"};
    return classes;
}

void InitializeInputWindowUnit()
{
    RegisterStreamClasses(InputWindowStreamClasses());
    RegisterDataViews();
    RegisterOleContainerView();
    // Both grid classes share one factory. gridView reads properties by name, so it needs no
    // separate code for either.
    RegisterRunViewFactory(QStringLiteral("TDBGridEh"), &gridView);
    RegisterRunViewFactory(QStringLiteral("TDBGrid"), &gridView);
    RegisterRunViewFactory(QStringLiteral("TDBNavigator"), &navigatorView);
    // This view takes nothing from its control; whoever shows a page must drive the browser
    // itself.
    RegisterRunViewFactory(QStringLiteral("TWebBrowser"),
                           [](TControl*, QWidget* parent) -> QWidget* { return new TWebBrowser(parent); });
    // The data views report a failure as text. Throwing it inside GuardedCall turns it into an
    // EDatabaseError that is dealt with there.
    SetDataViewErrorHandler([](const QString& message) {
        GuardedCall([&] { throw EDatabaseError(message); });
    });
    // Relative picture paths name files in the library's folder.
    SetPicturePathBase([] {
        // Works on a copy, since replace changes the string in place and SystemInfo.LibPath must
        // keep its form. The path is read at each call, so a change of library is followed.
        const QString lib = QString(SystemInfo.LibPath).replace(QLatin1Char('\\'), QLatin1Char('/'));
        // Keeps the last slash: "C:/data/a.lib" gives "C:/data/". Without any slash, lastIndexOf
        // returns -1 and the result is left(0), an empty base.
        return lib.left(lib.lastIndexOf(QLatin1Char('/')) + 1);
    });
}
