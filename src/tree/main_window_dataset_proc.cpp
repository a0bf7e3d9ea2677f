// Data-set procedure settings of detail tables (forwarding to
// tree/dataset_proc_settings).
#include "core/main_window.h"
#include "tree/dataset_proc_settings.h"
#include "tree/detail_table_tree.h"

namespace {
using M = DataSetProcMoment;
}

// The moment constant is what separates this setter from its siblings: SQL, field list and refresh
// list go to SetDetailTableProc together, filed under BeforePost for table T. The view d is built
// over the live detail tree, so createNodeSettingsTrees must have run first.
void TMainForm::SetCurDetailTablesBeforePostProc(const QString& T, const QString& SQL, const QString& Fields,
                                                 const QStringList& RefreshList)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::BeforePost, SQL, Fields, RefreshList);
}
void TMainForm::SetCurDetailTablesAfterPostProc(const QString& T, const QString& SQL, const QString& Fields,
                                                const QStringList& RefreshList)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::AfterPost, SQL, Fields, RefreshList);
}
// Deleting has no field list, so a null QString fills that argument, while the refresh list is
// still passed on.
void TMainForm::SetCurDetailTablesBeforeDeleteProc(const QString& T, const QString& SQL, const QStringList& RefreshList)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::BeforeDelete, SQL, QString(), RefreshList);
}
// Opening takes the SQL alone. The field list and refresh list are handed over empty, and no
// getter below reads them for this moment.
void TMainForm::SetCurDetailTablesBeforeOpenProc(const QString& T, const QString& SQL)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::BeforeOpen, SQL, QString(), {});
}
// Closing follows the same pattern as BeforeOpen: SQL only, with both other arguments empty.
void TMainForm::SetCurDetailTablesAfterCloseProc(const QString& T, const QString& SQL)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::AfterClose, SQL, QString(), {});
}

// Getters build a fresh view on each call and keep no copy, so they read the settings as they
// stand at that moment.
QString TMainForm::GetCurDetailTablesBeforePostProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::BeforePost); }
QString TMainForm::GetCurDetailTablesAfterPostProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::AfterPost); }
QString TMainForm::GetCurDetailTablesBeforeDeleteProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::BeforeDelete); }
QString TMainForm::GetCurDetailTablesBeforeOpenProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::BeforeOpen); }
QString TMainForm::GetCurDetailTablesAfterCloseProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::AfterClose); }
// Field lists can be read back for the two post moments only, matching the setters that accept
// one.
QString TMainForm::GetCurDetailTablesBeforePostFields(const QString& T) { return GetDetailTableProcFields(detailTableSettings(), T, M::BeforePost); }
QString TMainForm::GetCurDetailTablesAfterPostFields(const QString& T) { return GetDetailTableProcFields(detailTableSettings(), T, M::AfterPost); }
// The setter takes a QStringList, but the refresh data comes back as one QString, so a caller that
// needs single entries has to split it.
QString TMainForm::GetCurDetailTablesBeforePostRefrshData(const QString& T) { return GetDetailTableProcRefreshData(detailTableSettings(), T, M::BeforePost); }
QString TMainForm::GetCurDetailTablesAfterPostRefrshData(const QString& T) { return GetDetailTableProcRefreshData(detailTableSettings(), T, M::AfterPost); }
QString TMainForm::GetCurDetailTablesBeforeDeleteRefrshData(const QString& T) { return GetDetailTableProcRefreshData(detailTableSettings(), T, M::BeforeDelete); }

// Deletion is addressed by table and moment, so removing one procedure takes no SQL text. A setter
// given an empty SQL forwards it as is and does not turn into this call.
void TMainForm::DelCurDetailTablesBeforePostProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::BeforePost); }
void TMainForm::DelCurDetailTablesAfterPostProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::AfterPost); }
void TMainForm::DelCurDetailTablesBeforeDeleteProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::BeforeDelete); }
void TMainForm::DelCurDetailTablesBeforeOpenProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::BeforeOpen); }
void TMainForm::DelCurDetailTablesAfterCloseProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::AfterClose); }
