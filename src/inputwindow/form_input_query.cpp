// Query by form: the master data set's data controls are covered by sky-blue
// query boxes, their entries become the master data set's filter, and the
// refresh command reopens the node and rebuilds the window.
#include "inputwindow/form_input.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "tree/tree_controller.h"
#include "core/system_info.h"
#include "platform/db_controls/db_navigator.h"
#include "inputwindow/help_grid_form.h"
#include "inputwindow/query_by_form.h"
#include "core/parameter_table.h"
#include "platform/components/views.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Compares the exact class name without regard to case, so a derived class does not match. Null
// gives false, which lets callers pass in the result of a failed cast or lookup unchecked.
bool is(const TComponent* c, const char* cls)
{
    return c && c->ClassName().compare(QLatin1String(cls), Qt::CaseInsensitive) == 0;
}

bool isAnyOf(const TComponent* c, std::initializer_list<const char*> classes)
{
    for (const char* cls : classes)
        if (is(c, cls))
            return true;
    return false;
}

bool editing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

// SpeedButtonExeFiltClick finds the covered control by cutting 5 or 9 characters, the lengths of
// these two prefixes, off a box's name: "Edit_Price" gives "Price". A changed prefix needs those
// numbers changed too. The prefixes also decide which components are deleted when the query ends.
const QString kEditPrefix = QStringLiteral("Edit_");
const QString kComboPrefix = QStringLiteral("Combobox_");

// The data controls a query hides and shows again.
const std::initializer_list<const char*> kDataControls = {"TDBText",  "TDBEdit",     "TDBComboBox",
                                                          "TDBLookupComboBox", "TDBMemo", "TDBRichEdit",
                                                          "TDBCheckBox", "TDBImage",  "TDBImageEx"};

// Copies a property only when both controls have it, so a caller may list names that one of the
// two classes lacks.
void copyProp(TControl* to, const TControl* from, const char* name)
{
    const QString n = QLatin1String(name);
    if (from->FindProp(n) && to->FindProp(n))
        SetPropValue(to, n, GetPropValue(from, n));
}

// A query box over `covered`, named prefix + its name. The name taken already
// (a second Ctrl+F) is refused with the class library's error.
TControl* makeQueryBox(TControl* panel, TControl* covered, const char* cls, const QString& prefix)
{
    // The pointer holds the box until the last line, so an error thrown by SetName or a later step
    // destroys the half-made box instead of leaving it on the panel.
    std::unique_ptr<TComponent> made(CreateComponent(QLatin1String(cls), panel));
    auto* box = dynamic_cast<TControl*>(made.get());
    box->SetName(prefix + covered->Name());
    // The panel owns the box, but the box's parent is the covered control's own parent, because
    // Left and Top are relative to that parent.
    box->SetParent(covered->Parent());
    box->SetBounds(covered->Left(), covered->Top(), covered->Width(), covered->Height());
    if (auto* font = SubObject<TPersistent>(box, QStringLiteral("Font")))
        if (auto* source = SubObject<TPersistent>(covered, QStringLiteral("Font")))
            font->Assign(source);
    SetPropValue(box, QStringLiteral("Color"), QStringLiteral("clSkyBlue"));
    copyProp(box, covered, "ImeMode");
    box->SetCaption(QString());
    return static_cast<TControl*>(made.release());
}

}  // namespace

// Enters the query state. It lasts until SpeedButtonExeFiltClick or a completed
// SpeedButtonFiltFormClick, which enable the buttons disabled here and disable the execute button
// again.
void TFormInput::SpeedButtonFiltSetClick()
{
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator2, ButtonSaveAndAdd, SpeedButtonPrintRpt,
                                                      SpeedButtonFiltSet, SpeedButtonPrint})
        w->setEnabled(false);
    SpeedButtonExeFilt->setEnabled(true);
    if (HelpGridForm && HelpGridForm->isVisible())
        HelpGridForm->hide();

    // The controls are gathered before any box is made, because makeQueryBox adds components to
    // the panel and a loop over the panel itself would run on into the new boxes.
    QList<TControl*> controls;
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i)
        if (auto* c = dynamic_cast<TControl*>(PanelInputDesign->Components(i)))
            controls << c;
    for (TControl* c : controls) {
        TDataSource* source = DesignControlDataSource(c);
        // The data set is tested for null on its own, so that an unbound source does not count as
        // the master when Tabledoc is null as well.
        const bool master = source && source->DataSet() && source->DataSet() == DataMdl->Tabledoc;
        // A TDBEdit of another data set is hidden without getting a box, whereas a TDBText of
        // another data set matches none of the branches and stays visible.
        if (is(c, "TDBEdit") || (is(c, "TDBText") && master)) {
            c->SetVisible(false);
            if (!master)
                continue;
            TControl* box = makeQueryBox(PanelInputDesign, c, "TEdit", kEditPrefix);
            if (is(c, "TDBEdit"))
                for (const char* p : {"BevelEdges", "BevelInner", "BevelOuter", "BevelKind", "BorderStyle"})
                    copyProp(box, c, p);
            if (auto* line = qobject_cast<QLineEdit*>(ViewOf(box))) {
                line->setReadOnly(false);
                line->clear();
                // SpeedButtonExeFiltClick takes only boxes whose modified flag is set, so the flag
                // has to start out false.
                line->setModified(false);
            }
        } else if (is(c, "TDBComboBox") || is(c, "TDBLookupComboBox")) {
            c->SetVisible(false);
            if (!master)
                continue;
            TControl* box = makeQueryBox(PanelInputDesign, c, "TComboBox", kComboPrefix);
            for (const char* p : {"BevelEdges", "BevelInner", "BevelOuter", "BevelKind"})
                copyProp(box, c, p);
            if (is(c, "TDBComboBox"))
                if (auto* items = SubObject<TStrings>(box, QStringLiteral("Items")))
                    if (auto* from = SubObject<TStrings>(c, QStringLiteral("Items")))
                        items->SetLines(from->Lines());
            if (auto* combo = qobject_cast<QComboBox*>(ViewOf(box))) {
                combo->setEditable(true);
                // No item may be selected at the start, because an index of 0 or more with
                // matching text would count as a condition.
                combo->setCurrentIndex(-1);
                combo->setEditText(QString());
            }
        } else if (isAnyOf(c, {"TDBMemo", "TDBRichEdit", "TDBCheckBox", "TDBImage", "TDBImageEx"})) {
            c->SetVisible(false);
        }
    }

    // The query box first in tab order takes the focus.
    TControl* first = nullptr;
    // Among the focusable boxes with a tab order from 0 to 9998 the lowest wins, and on a tie the
    // earlier component: for 4, 2, 2 the first 2 is taken.
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(PanelInputDesign->Components(i));
        if (!c || !(is(c, "TEdit") || is(c, "TComboBox")) || c->TabOrder() < 0 || c->TabOrder() >= 9999 ||
            !ControlCanFocus(PanelView, c))
            continue;
        if (!first || c->TabOrder() < first->TabOrder())
            first = c;
    }
    if (first && first != PanelInputDesign->Components(0) && PanelInputDesign->Enabled())
        if (QWidget* v = ViewOf(first))
            v->setFocus(Qt::OtherFocusReason);
}

// Leaves the query state in a fixed order: read the boxes, build the filter, settle an open edit,
// apply the filter, and only then remove the boxes and show the data controls. An exception in one
// step skips the later ones, so the boxes are still there for another try.
void TFormInput::SpeedButtonExeFiltClick()
{
    TADOQuery* doc = DataMdl->Tabledoc;
    // The entries first: a value the field cannot take is reported and the
    // window stays in the query state with its boxes.
    QList<QueryEntry> entries;
    for (int i = 0; i < PanelInputDesign->ComponentCount(); ++i) {
        auto* c = dynamic_cast<TControl*>(PanelInputDesign->Components(i));
        if (!c)
            continue;
        TField* field = nullptr;
        QString text;
        if (is(c, "TEdit") && c->Name().startsWith(kEditPrefix)) {
            auto* line = qobject_cast<QLineEdit*>(ViewOf(c));
            auto* covered = dynamic_cast<TControl*>(PanelInputDesign->FindComponent(c->Name().mid(5)));
            // A box nobody typed in is skipped. One that was typed in and then emptied by hand
            // still counts as modified and passes its empty text on.
            if (!line || !line->isModified() || !isAnyOf(covered, {"TDBEdit", "TDBText"}))
                continue;
            TDataSource* s = DesignControlDataSource(covered);
            field = s && s->DataSet() ? s->DataSet()->FindField(DesignControlDataField(covered)) : nullptr;
            text = line->text();
        } else if (is(c, "TComboBox") && c->Name().startsWith(kComboPrefix)) {
            // The index alone is not enough: after "Red" is chosen and edited to "Red2", the index
            // can still point at "Red", so the shown text is compared with the item's text.
            auto* combo = qobject_cast<QComboBox*>(ViewOf(c));
            auto* covered = dynamic_cast<TControl*>(PanelInputDesign->FindComponent(c->Name().mid(9)));
            // Only a chosen list item makes a condition, not a typed text.
            if (!combo || combo->currentIndex() < 0 || combo->currentText() != combo->itemText(combo->currentIndex()) ||
                !isAnyOf(covered, {"TDBComboBox", "TDBLookupComboBox"}))
                continue;
            TDataSource* s = DesignControlDataSource(covered);
            field = s && s->DataSet() ? s->DataSet()->FindField(DesignControlDataField(covered)) : nullptr;
            text = combo->currentText();
        } else {
            continue;
        }
        // A covered control whose data source, data set or field is not found adds no condition
        // and gives no message.
        if (field)
            entries.append({field->FieldName(), field->DataType(), text});
    }
    const FilterNode filter = BuildQueryFilter(entries);

    // Unposted edits are saved (or, without automatic editing, asked about)
    // before the filter may hide their record.
    if (editing(doc)) {
        // The bound controls write their pending input into the record first; otherwise Modified
        // could miss the last entry.
        doc->UpdateRecord();
        bool save = SystemInfo.AutoEdit != 0;
        if (!save && doc->Modified())
            save = MessageBox(QStringLiteral("尚有数据还未保存，是否保存？"), QStringLiteral("保存数据提示"),
                              MB_YESNO | MB_ICONQUESTION) == IDYES;
        // A refused save and an unchanged record both end in Cancel, so the edit state is over
        // before the filter changes.
        if (save && doc->Modified())
            doc->Post();
        else
            doc->Cancel();
    }
    // The previous filter goes first in either case, so a query without conditions leaves the
    // master data set unfiltered.
    doc->setFiltered(false);
    doc->setFilter(QString());
    if (!filter.isEmpty()) {
        doc->setFilterNode(filter);
        doc->setFiltered(true);
    }

    // Runs from the last component down, because a deleted component leaves the panel's list and
    // the later ones move up. With boxes at 6 and 7, an upward loop would delete 6 and then step
    // over the old 7.
    for (int i = PanelInputDesign->ComponentCount() - 1; i >= 0; --i) {
        TComponent* c = PanelInputDesign->Components(i);
        if (c->Name().startsWith(kEditPrefix) || c->Name().startsWith(kComboPrefix)) {
            delete c;
            continue;
        }
        if (auto* control = dynamic_cast<TControl*>(c); control && !control->Visible() && isAnyOf(c, kDataControls))
            control->SetVisible(true);
    }
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator2, ButtonSaveAndAdd, SpeedButtonPrintRpt,
                                                      SpeedButtonFiltSet, SpeedButtonPrint})
        w->setEnabled(true);
    // Comes after the enabling of the whole group, so that whatever it sets for these buttons is
    // not overwritten.
    syncRightsButtons();
    SpeedButtonExeFilt->setEnabled(false);
}

// Saves open edits, drops the design, lets the tree reopen the current node and shows the same
// design again. Without a current node it stops after moving the focus.
void TFormInput::SpeedButtonFiltFormClick()
{
    // A disabled widget cannot take the focus, and the query state disables the navigator.
    if (!DBNavigator2->isEnabled())
        DBNavigator2->setEnabled(true);
    DBNavigator2->setFocus(Qt::OtherFocusReason);
    QTreeWidgetItem* node = MainFormFrame() && MainFormFrame()->TreeTemplate ? MainFormFrame()->TreeTemplate->currentItem() : nullptr;
    if (!node)
        return;
    TADOQuery* doc = DataMdl->Tabledoc;
    // The master is posted before its details, and without the question that
    // SpeedButtonExeFiltClick may ask.
    if (editing(doc)) {
        doc->UpdateRecord();
        if (doc->Modified())
            doc->Post();
    }
    for (TADODataSet* d : DataMdl->DetailDataSets())
        if (editing(d)) {
            d->UpdateRecord();
            if (d->Modified())
                d->Post();
        }
    // The design goes before the data sets it is bound to are made again.
    if (HelpGridForm && HelpGridForm->isVisible())
        HelpGridForm->hide();
    clearDesign();
    ParameterTable.Clear();
    // 0 stands for no bookmark and skips the return to the record. After the node change Tabledoc
    // is read from DataMdl again instead of through doc.
    const int bookmark = doc->Active() ? DataMdl->MyGetBookmark(doc) : 0;
    TreeOf(*MainFormFrame()).TreeTemplateChange(node);
    if (bookmark && DataMdl->Tabledoc->Active())
        DataMdl->MyGotoBookmark(DataMdl->Tabledoc, bookmark);
    // The window keeps the size the user gave it while it is built again.
    const QSize size = this->size();
    // The same design again, over the data sources of the node opened anew.
    InputWindowContent content = content_;
    content.sources = CurrentInputWindowContent().sources;
    FormShow(content);
    if (!isMaximized())
        resize(size);
    for (QWidget* w : std::initializer_list<QWidget*>{DBNavigator2, ButtonSaveAndAdd, SpeedButtonPrintRpt,
                                                      SpeedButtonFiltSet, SpeedButtonPrint})
        w->setEnabled(true);
    syncRightsButtons();
    SpeedButtonExeFilt->setEnabled(false);
}

// A null data set gives an empty condition. RefreshStatusbar appends the result to the sums
// statement of data sets other than the master.
BoundSql TFormInput::GetMasterFiltStr(const TDataSet* DataSet) const
{
    return DataSet ? MasterCondition(*DataSet) : BoundSql();
}
