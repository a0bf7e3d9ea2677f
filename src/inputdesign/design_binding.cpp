/*
 * Translates between a data set's position in the designer's list and the live binding of a
 * control. Entry numbers index the list that DesignDataSetEntries builds, so the functions here
 * need that same list: 0 stands for the master, and a higher number is looked up by the name at
 * that position. Binding goes from entry to data source to control, while DesignEntryOfControl and
 * DesignFieldOfControl read the way back. OLE containers take a path of their own in both
 * directions, through their hint.
 */
#include "inputdesign/design_binding.h"

#include "inputdesign/design_surface.h"
#include "platform/components/persistent_types.h"
#include "platform/db/dataset.h"

namespace {
const QString kMaster = QStringLiteral("(主表)");
}  // namespace

QStringList DesignDataSetEntries(const DesignBindingContext& context)
{
    // Detail tables start at 1: with DetailTables {A, B}, entry 2 is B.
    return QStringList{kMaster} + context.DetailTables;
}

TDataSource* DesignEntryDataSource(int entry, const QStringList& entries, const DesignBindingContext& context)
{
    // Entry 0 is answered before the range check, so it gives the master even with an empty list.
    if (entry == 0)
        return context.Master;
    if (entry < 0 || entry >= entries.size() || !context.DetailSource)
        return nullptr;
    return context.DetailSource(entries[entry]);
}

QStringList DesignFieldNames(const TDataSet* dataSet)
{
    return dataSet ? dataSet->FieldNames() : QStringList();
}

bool IsDesignFieldControl(const TComponent* c)
{
    return IsDesignDataControl(c);
}

bool IsDesignGrid(const TComponent* c)
{
    return IsDesignClass(c, "TDBGrid") || IsDesignClass(c, "TDBGridEh");
}

bool IsDesignOleContainer(const TComponent* c)
{
    return IsDesignClass(c, "TOleContainer");
}

void SetDesignGridColumns(TControl* grid, const TDataSet* dataSet)
{
    auto* columns = SubObject<TCollection>(grid, QStringLiteral("Columns"));
    if (!columns)
        return;
    columns->Clear();
    for (const QString& field : DesignFieldNames(dataSet))
        SetPropValue(columns->Add(), QStringLiteral("FieldName"), field);
}

void BindDesignControlToEntry(TControl* c, int entry, const QStringList& entries, const DesignBindingContext& context)
{
    if (entry < 0 || entry >= entries.size())
        return;
    TDataSource* source = DesignEntryDataSource(entry, entries, context);
    if (IsDesignDataControl(c) || IsDesignClass(c, "TDBNavigator")) {
        SetDesignControlDataSource(c, source);
    } else if (IsDesignGrid(c)) {
        // The old columns go before the source changes, so none names a field of the previous data
        // set; without a new data set the grid is left with no columns.
        if (auto* columns = SubObject<TCollection>(c, QStringLiteral("Columns")))
            columns->Clear();
        SetDesignControlDataSource(c, source);
        if (source && source->DataSet())
            SetDesignGridColumns(c, source->DataSet());
    } else if (IsDesignOleContainer(c)) {
        // The field comes from the present hint and only the table part changes: "Items;Photo"
        // moved to the master becomes "(主表);Photo".
        c->SetHint(DAndFToHint(source, HintToFieldName(c->Hint()), context));
    }
}

void BindDesignControlToField(TControl* c, const QString& field, int entry, const QStringList& entries,
                              const DesignBindingContext& context)
{
    if (IsDesignDataControl(c))
        SetDesignControlDataField(c, field);
    else if (IsDesignOleContainer(c))
        c->SetHint(DAndFToHint(DesignEntryDataSource(entry, entries, context), field, context));
}

int DesignEntryOfControl(const TControl* c, const QStringList& entries, const DesignBindingContext& context)
{
    if (IsDesignOleContainer(c)) {
        const QString hint = c->Hint().toUpper();
        for (int i = 0; i < entries.size(); ++i)
            if (hint.contains(entries[i].toUpper()))
                return i;
        return 0;
    }
    return DesignEntryOfSource(DesignControlDataSource(c), entries, context);
}

int DesignEntryOfSource(const TDataSource* source, const QStringList& entries, const DesignBindingContext& context)
{
    // A detail table without a data source also yields nullptr, so an unbound control would match
    // it in the loop below.
    if (!source)
        return -1;
    if (source == context.Master)
        return 0;
    for (int i = 1; i < entries.size(); ++i)
        if (DesignEntryDataSource(i, entries, context) == source)
            return i;
    return -1;
}

QString DesignFieldOfControl(const TControl* c)
{
    return IsDesignOleContainer(c) ? HintToFieldName(c->Hint()) : DesignControlDataField(c);
}
