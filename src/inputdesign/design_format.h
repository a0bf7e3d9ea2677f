#pragma once
// The binding hints of stored designs. A stored design keeps no DataField:
// each control's binding is written into its Hint ("(主表);Field" or
// "DetailTable;Field") and read back from it. The designer, the input window
// and the reports made from designs all go through these functions.
#include "platform/components/persistent_types.h"

#include <QString>
#include <QStringList>
#include <functional>

class TDataSource;

// The classes whose binding is a data source and a field, and those whose
// binding is a data source only.
bool IsDesignDataControl(const TComponent* c);
bool IsDesignGridOrNavigator(const TComponent* c);

// The data sources a design's hints resolve to.
struct DesignBindingContext {
    TDataSource* Master = nullptr;  // DocSource over Tabledoc
    QStringList DetailTables;  // the node's detail tables in list order
    // The run-time data source of a detail table (nullptr when none).
    std::function<TDataSource*(const QString& table)> DetailSource;
    // The input window also reads the node's own table name as the master.
    QString OwnTableName;
};

// The table part of a hint: the text before its last ";"; empty for a hint
// without ";".
QString HintTablePart(const QString& hint);
// The field of a hint: none for "" and ";", the text after the last ";",
// or the whole hint when it has no ";".
QString HintToFieldName(const QString& hint);
// The data source of a hint; the master for anything that names no detail
// table with a data source.
TDataSource* HintToDataSource(const QString& hint, const DesignBindingContext& context);
// The hint of a binding: the bare field without a data source; "(主表);" +
// field for the master; the first detail table (list order, exact) whose data
// set carries that name; for any other data source the table part of
// `previousHint` when it has one, else the bare field.
QString DAndFToHint(const TDataSource* source, const QString& field, const DesignBindingContext& context,
                    const QString& previousHint = QString());

// The data source and field of a design control.
TDataSource* DesignControlDataSource(const TComponent* c);
QString DesignControlDataField(const TComponent* c);
void SetDesignControlDataSource(TComponent* c, TDataSource* source);
void SetDesignControlDataField(TComponent* c, const QString& field);
// Binds a control from its hint: the data source always (master when the hint
// gives none); for data controls the field when the data set has it.
void BindDesignControlFromHint(TComponent* c, const DesignBindingContext& context);
