#pragma once
// Binding design controls to the node's data sets from the designer's
// property panel: the data-set entries ("(主表)" and the node's detail
// tables), the field entries of a data set, what choosing an entry or a
// field does to each class of control, and which entry and field a control
// shows. An OLE container has no data source: its binding is its hint.
#include "inputdesign/design_blob.h"

#include <QString>
#include <QStringList>

// "(主表)", then the node's detail tables in their list order.
QStringList DesignDataSetEntries(const DesignBindingContext& context);
// The data source of an entry: the master for entry 0, the detail table's
// run-time data source otherwise (nullptr when there is none).
TDataSource* DesignEntryDataSource(int entry, const QStringList& entries, const DesignBindingContext& context);
// The field names of a data set, in their order.
QStringList DesignFieldNames(const TDataSet* dataSet);

// The classes bound through a data source and a field, and the navigator.
bool IsDesignFieldControl(const TComponent* c);
bool IsDesignGrid(const TComponent* c);
bool IsDesignOleContainer(const TComponent* c);

// Binds the control to the data set of an entry: a data control or
// navigator gets its data source; a grid gets its data source and one column
// per field of the data set; an OLE container keeps its field in a hint of
// that data set.
void BindDesignControlToEntry(TControl* control, int entry, const QStringList& entries,
                              const DesignBindingContext& context);
// Binds the control to a field: the data field of a data control; the hint
// of an OLE container (with the data set of `entry`).
void BindDesignControlToField(TControl* control, const QString& field, int entry, const QStringList& entries,
                              const DesignBindingContext& context);
// The entry a control shows: the first whose data source is the control's
// (entry 0 for the master); for an OLE container the first whose name occurs
// in its hint (any case), else 0. -1 when none.
int DesignEntryOfControl(const TControl* control, const QStringList& entries, const DesignBindingContext& context);
// The entry whose data source is `source` (entry 0 for the master); -1 when none.
int DesignEntryOfSource(const TDataSource* source, const QStringList& entries, const DesignBindingContext& context);
// The field a control shows: its data field, or an OLE container's hint field.
QString DesignFieldOfControl(const TControl* control);
// Replaces a grid's columns by one per field of the data set.
void SetDesignGridColumns(TControl* grid, const TDataSet* dataSet);
