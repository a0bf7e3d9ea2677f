// The designer's binding rows: the data-set and field lists, binding the
// selected control to a data set or field, a lookup combo box's list data
// set and fields, and the hint conversions.
#include "inputdesign/form_input_design.h"

#include "core/data_module.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_binding.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"

namespace {

// Null gives false, so the callers below can pass SelectedControl() without testing it first; the
// class name is compared without regard to case.
bool isLookup(const TComponent* c)
{
    return c && c->ClassName().compare(QLatin1String("TDBLookupComboBox"), Qt::CaseInsensitive) == 0;
}

void fillFields(QComboBox* list, const TDataSource* source)
{
    // The old names go first, so the list holds one data set's fields at a time; a null source is
    // passed on as a null data set.
    list->clear();
    list->addItems(DesignFieldNames(source ? source->DataSet() : nullptr));
}

// Refills a field list for the chosen entry of its data-set list: the
// master's fields for entry 0; a detail's fields, reselecting the text that
// was chosen, when its data set is found; unchanged otherwise.
void refillFields(QComboBox* fields, const QComboBox* dataSets, const QStringList& entries,
                  const DesignBindingContext& context)
{
    const int entry = dataSets->currentIndex();
    // With no data set chosen, the field list keeps what it already holds.
    if (entry < 0)
        return;
    // This must be read before fillFields clears the list, or the chosen text would be lost.
    const QString remembered = fields->currentText();
    TDataSource* source = DesignEntryDataSource(entry, entries, context);
    if (entry == 0) {
        fillFields(fields, source);
        return;
    }
    if (!source || !source->DataSet())
        return;
    fillFields(fields, source);
    // A field the new data set lacks gives -1 from findText, which leaves the list with no choice.
    // With "Name" chosen, moving to a data set that also has "Name" keeps it; otherwise the row
    // goes blank.
    fields->setCurrentIndex(fields->findText(remembered, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

}  // namespace

void TFormInputDesign::ComboBoxDataSetEnter()
{
    // The entries are kept because the later calls pass a list position together with
    // dataSetEntries_. The two are filled together so that position n in the list is entry n here.
    dataSetEntries_ = DesignDataSetEntries(bindingContext());
    ComboBoxDataSet->clear();
    ComboBoxDataSet->addItems(dataSetEntries_);
}

void TFormInputDesign::ComboBoxDataSetListEnter()
{
    ComboBoxDataSetList->clear();
    ComboBoxDataSetList->addItems(DesignDataSetEntries(bindingContext()));
}

void TFormInputDesign::ComboBoxDataFieldEnter()
{
    fillFields(ComboBoxDataField, bindingContext().Master);
}

void TFormInputDesign::ComboBoxDataFieldListEnter()
{
    fillFields(ComboBoxDataFieldList, bindingContext().Master);
}

void TFormInputDesign::ComboBoxKeyFieldsEnter()
{
    fillFields(ComboBoxKeyFields, bindingContext().Master);
}

void TFormInputDesign::ComboBoxDataFieldDropDown()
{
    refillFields(ComboBoxDataField, ComboBoxDataSet, dataSetEntries_, bindingContext());
}

void TFormInputDesign::ComboBoxDataFieldListDropDown()
{
    refillFields(ComboBoxDataFieldList, ComboBoxDataSetList, dataSetEntries_, bindingContext());
}

void TFormInputDesign::ComboBoxKeyFieldsDropDown()
{
    refillFields(ComboBoxKeyFields, ComboBoxDataSetList, dataSetEntries_, bindingContext());
}

void TFormInputDesign::ComboBoxDataSetChange()
{
    // The control is bound to the data set first and the field list refilled afterwards. With no
    // control selected or no entry chosen, only the binding is skipped.
    markModified();
    TControl* c = SelectedControl();
    const int entry = ComboBoxDataSet->currentIndex();
    if (c && entry >= 0)
        BindDesignControlToEntry(c, entry, dataSetEntries_, bindingContext());
    ComboBoxDataFieldDropDown();
}

void TFormInputDesign::ComboBoxDataFieldChange()
{
    markModified();
    TControl* c = SelectedControl();
    // The binding takes the field's text and the position in the data-set list together, so both
    // rows have to describe the same data set when this runs.
    if (c && ComboBoxDataField->currentIndex() >= 0)
        BindDesignControlToField(c, ComboBoxDataField->currentText(), ComboBoxDataSet->currentIndex(),
                                 dataSetEntries_, bindingContext());
}

void TFormInputDesign::ComboBoxDataSetListChange()
{
    markModified();
    const int entry = ComboBoxDataSetList->currentIndex();
    if (entry < 0)
        return;
    TControl* c = SelectedControl();
    // ListSource is written for a lookup combo box alone, as a QObject pointer, the same form in
    // which showBinding reads it back.
    if (isLookup(c))
        SetPropValue(c, QStringLiteral("ListSource"),
                     QVariant::fromValue<QObject*>(DesignEntryDataSource(entry, dataSetEntries_, bindingContext())));
    // This refills the list-field row at once; the key-field row is refilled when it is dropped
    // down.
    ComboBoxDataFieldListDropDown();
}

void TFormInputDesign::ComboBoxDataFieldListChange()
{
    markModified();
    TControl* c = SelectedControl();
    if (isLookup(c) && ComboBoxDataFieldList->currentIndex() >= 0)
        SetPropValue(c, QStringLiteral("ListField"), ComboBoxDataFieldList->currentText());
}

void TFormInputDesign::ComboBoxKeyFieldsChange()
{
    markModified();
    TControl* c = SelectedControl();
    if (isLookup(c) && ComboBoxKeyFields->currentIndex() >= 0)
        SetPropValue(c, QStringLiteral("KeyField"), ComboBoxKeyFields->currentText());
}

void TFormInputDesign::showBinding(TControl* c)
{
    // The order matters: refillFields reads the data-set list's current position, so the data set
    // is chosen first, the fields are filled from it, and only then is the control's field looked
    // up among them.
    const DesignBindingContext context = bindingContext();
    ComboBoxDataSet->setCurrentIndex(DesignEntryOfControl(c, dataSetEntries_, context));
    ComboBoxDataFieldDropDown();
    ComboBoxDataField->setCurrentIndex(
        ComboBoxDataField->findText(DesignFieldOfControl(c), Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (!isLookup(c))
        return;
    const auto* listSource = qobject_cast<const TDataSource*>(GetPropValue(c, QStringLiteral("ListSource")).value<QObject*>());
    ComboBoxDataSetList->setCurrentIndex(DesignEntryOfSource(listSource, dataSetEntries_, context));
    // Both refills depend on the position just set in ComboBoxDataSetList, and both must come
    // before ListField and KeyField are searched for.
    ComboBoxDataFieldListDropDown();
    ComboBoxKeyFieldsDropDown();
    ComboBoxDataFieldList->setCurrentIndex(ComboBoxDataFieldList->findText(
        GetPropValue(c, QStringLiteral("ListField")).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
    ComboBoxKeyFields->setCurrentIndex(ComboBoxKeyFields->findText(
        GetPropValue(c, QStringLiteral("KeyField")).toString(), Qt::MatchExactly | Qt::MatchCaseSensitive));
}

QString TFormInputDesign::DAndFToHint(TDataSource* DataSource, const QString& FieldName) const
{
    // The leading :: reaches the free function of the same name, which this member would otherwise
    // hide; the two methods below do the same.
    return ::DAndFToHint(DataSource, FieldName, bindingContext());
}

TDataSource* TFormInputDesign::HintToDataSource(const QString& Hint) const
{
    return ::HintToDataSource(Hint, bindingContext());
}

QString TFormInputDesign::HintToFieldName(const QString& Hint) const
{
    return ::HintToFieldName(Hint);
}
