#pragma once
// The data-set procedures of a detail table: SQL procedure lists kept under
// the procedure keys of its entry in the detail-table tree ("BeforePostProc",
// "AfterPostProc", "BeforeDeleteProc", "BeforeOpenProc", "AfterCloseProc").
// Under a key: ":SQL" (the procedure, always in SQLList), "Fields" (trigger
// fields, the two post moments) and "RefreshData" (data sets to refresh, all
// but open and close). Lists given as text have one name per line; lists
// read back end every line with CR LF.
#include <QString>
#include <QStringList>

class DetailTableTree;

enum class DataSetProcMoment { BeforePost, AfterPost, BeforeDelete, BeforeOpen, AfterClose };

// The key of a moment ("BeforePostProc", ...).
QString DataSetProcKey(DataSetProcMoment moment);

// Stores the procedure (and, where the moment keeps them, the trigger fields
// and the refresh list) of detail table T; nothing when T is unknown.
void SetDetailTableProc(DetailTableTree& tree, const QString& T, DataSetProcMoment moment, const QString& SQL,
                        const QString& Fields, const QStringList& RefreshList);
QString GetDetailTableProc(const DetailTableTree& tree, const QString& T, DataSetProcMoment moment);
QString GetDetailTableProcFields(const DetailTableTree& tree, const QString& T, DataSetProcMoment moment);
QString GetDetailTableProcRefreshData(const DetailTableTree& tree, const QString& T, DataSetProcMoment moment);
// Deletes the stored procedure text of the moment from the SQL store; the tree
// keeps its nodes.
void DelDetailTableProc(DetailTableTree& tree, const QString& T, DataSetProcMoment moment);
