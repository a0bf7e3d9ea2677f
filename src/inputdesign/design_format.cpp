/*
 * Turns a control's live binding into a hint text and back. DAndFToHint writes the hint from a
 * data source and a field; HintToDataSource and HintToFieldName take it apart, and
 * BindDesignControlFromHint applies the result to a control. Table names are resolved through the
 * caller's DesignBindingContext. Properties are reached by name, so unrelated control classes
 * share the same getters and setters, and a control lacking the property is passed over.
 */
#include "inputdesign/design_format.h"

#include "platform/db/ado.h"
#include "platform/db/dataset.h"

namespace {

const QString kMasterTable = QStringLiteral("(主表)");

bool isOf(const TComponent* c, const char* cls)
{
    return c->InheritsFrom(QLatin1String(cls));
}

}  // namespace

// Compares the class name itself, ignoring case, so a descendant under another name does not
// count; IsDesignGridOrNavigator goes by inheritance instead.
bool IsDesignDataControl(const TComponent* c)
{
    static const char* const classes[] = {"TDBEdit",   "TDBEditImage", "TDBText",     "TDBMemo",
                                          "TDBRichEdit", "TDBImage",   "TDBImageEx",  "TDBCheckBox",
                                          "TDBComboBox", "TDBLookupComboBox"};
    for (const char* cls : classes)
        if (c->ClassName().compare(QLatin1String(cls), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool IsDesignGridOrNavigator(const TComponent* c)
{
    return isOf(c, "TDBGrid") || isOf(c, "TDBGridEh") || isOf(c, "TDBNavigator");
}

QString HintTablePart(const QString& hint)
{
    // Splitting at the last semicolon lets a table name contain one: "A;B;Qty" gives the table
    // "A;B" and the field "Qty".
    const int semi = hint.lastIndexOf(QLatin1Char(';'));
    return semi < 0 ? QString() : hint.left(semi);
}

QString HintToFieldName(const QString& hint)
{
    if (hint.isEmpty() || hint == QLatin1String(";"))
        return {};
    const int semi = hint.lastIndexOf(QLatin1Char(';'));
    return semi < 0 ? hint : hint.mid(semi + 1);
}

TDataSource* HintToDataSource(const QString& hint, const DesignBindingContext& context)
{
    if (hint.isEmpty() || hint == QLatin1String(";") || !hint.contains(QLatin1Char(';')))
        return context.Master;
    const QString table = HintTablePart(hint);
    if (table.isEmpty() || table == kMasterTable)
        return context.Master;
    if (!context.OwnTableName.isEmpty() && table == context.OwnTableName)
        return context.Master;
    // DetailSource may be unset or know no such table; the control then goes to the master.
    TDataSource* detail = context.DetailSource ? context.DetailSource(table) : nullptr;
    return detail ? detail : context.Master;
}

QString DAndFToHint(const TDataSource* source, const QString& field, const DesignBindingContext& context,
                    const QString& previousHint)
{
    // A bare field has no semicolon, so HintToDataSource reads it back as a binding to the master.
    if (!source)
        return field;
    if (source == context.Master)
        return kMasterTable + QLatin1Char(';') + field;
    if (const auto* ado = dynamic_cast<const TCustomADODataSet*>(source->DataSet()))
        for (const QString& table : context.DetailTables)
            if (ado->DesignerData == table)
                return table + QLatin1Char(';') + field;
    // Reached when the data set is missing, is no ADO data set or carries no listed name. Keeping
    // the earlier table name saves it from being lost when the design is stored again.
    const QString previous = HintTablePart(previousHint);
    if (!previous.isEmpty())
        return previous + QLatin1Char(';') + field;
    return field;
}

TDataSource* DesignControlDataSource(const TComponent* c)
{
    const TPropInfo* p = c->FindProp(QStringLiteral("DataSource"));
    return p ? qobject_cast<TDataSource*>(c->slotReference(p->Index)) : nullptr;
}

QString DesignControlDataField(const TComponent* c)
{
    const TPropInfo* p = c->FindProp(QStringLiteral("DataField"));
    return p ? c->slotValue(p->Index).toString() : QString();
}

void SetDesignControlDataSource(TComponent* c, TDataSource* source)
{
    if (const TPropInfo* p = c->FindProp(QStringLiteral("DataSource")))
        c->setSlotReference(p->Index, source);
}

void SetDesignControlDataField(TComponent* c, const QString& field)
{
    if (const TPropInfo* p = c->FindProp(QStringLiteral("DataField")))
        c->setSlotValue(p->Index, QVariant(field));
}

void BindDesignControlFromHint(TComponent* c, const DesignBindingContext& context)
{
    auto* control = dynamic_cast<TControl*>(c);
    if (!control)
        return;
    const QString hint = control->Hint();
    TDataSource* source = HintToDataSource(hint, context);
    SetDesignControlDataSource(c, source);
    if (!IsDesignDataControl(c))
        return;
    const QString field = HintToFieldName(hint);
    TDataSet* ds = source ? source->DataSet() : nullptr;
    // A field the data set does not have is not set, and the control's DataField stays as it was.
    if (!field.isEmpty() && ds && ds->FindField(field))
        SetDesignControlDataField(c, field);
}
