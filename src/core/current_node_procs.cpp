// Data-set procedure settings of detail tables (forwarding to
// tree/dataset_proc_settings).
#include "core/current_node.h"
#include "core/dataset_proc_settings.h"
#include "core/detail_table_tree.h"

namespace {
using M = DataSetProcMoment;
}

// Keeps the tree in a named, non-const local, unlike the getters below, which pass a temporary.
// Nothing is done with d after the call, so whatever is to last must be stored by
// SetDetailTableProc itself. T picks the detail table and the M value the moment; the five setters
// differ in that moment and in which of Fields and RefreshList they accept.
void CurrentNode::SetCurDetailTablesBeforePostProc(const QString& T, const QString& SQL, const QString& Fields,
                                                 const QStringList& RefreshList)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::BeforePost, SQL, Fields, RefreshList);
}
void CurrentNode::SetCurDetailTablesAfterPostProc(const QString& T, const QString& SQL, const QString& Fields,
                                                const QStringList& RefreshList)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::AfterPost, SQL, Fields, RefreshList);
}
// Takes no field list: an empty QString fills that position so that RefreshList still lands in the
// last one. This matches the getters, which offer fields for the two post moments and none for
// BeforeDelete.
void CurrentNode::SetCurDetailTablesBeforeDeleteProc(const QString& T, const QString& SQL, const QStringList& RefreshList)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::BeforeDelete, SQL, QString(), RefreshList);
}
// Opening and closing accept neither fields nor a refresh list, so both positions are filled with
// empty values.
void CurrentNode::SetCurDetailTablesBeforeOpenProc(const QString& T, const QString& SQL)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::BeforeOpen, SQL, QString(), {});
}
void CurrentNode::SetCurDetailTablesAfterCloseProc(const QString& T, const QString& SQL)
{
    DetailTableTree d = detailTableSettings();
    SetDetailTableProc(d, T, M::AfterClose, SQL, QString(), {});
}

// The temporary tree lives until the end of the full expression, which is long enough because the
// text is returned by value.
QString CurrentNode::GetCurDetailTablesBeforePostProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::BeforePost); }
QString CurrentNode::GetCurDetailTablesAfterPostProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::AfterPost); }
QString CurrentNode::GetCurDetailTablesBeforeDeleteProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::BeforeDelete); }
QString CurrentNode::GetCurDetailTablesBeforeOpenProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::BeforeOpen); }
QString CurrentNode::GetCurDetailTablesAfterCloseProc(const QString& T) { return GetDetailTableProc(detailTableSettings(), T, M::AfterClose); }
QString CurrentNode::GetCurDetailTablesBeforePostFields(const QString& T) { return GetDetailTableProcFields(detailTableSettings(), T, M::BeforePost); }
QString CurrentNode::GetCurDetailTablesAfterPostFields(const QString& T) { return GetDetailTableProcFields(detailTableSettings(), T, M::AfterPost); }
// The refresh names went in as a QStringList but come back as one QString, so a caller that needs
// single names has to take the text apart.
QString CurrentNode::GetCurDetailTablesBeforePostRefrshData(const QString& T) { return GetDetailTableProcRefreshData(detailTableSettings(), T, M::BeforePost); }
QString CurrentNode::GetCurDetailTablesAfterPostRefrshData(const QString& T) { return GetDetailTableProcRefreshData(detailTableSettings(), T, M::AfterPost); }
QString CurrentNode::GetCurDetailTablesBeforeDeleteRefrshData(const QString& T) { return GetDetailTableProcRefreshData(detailTableSettings(), T, M::BeforeDelete); }

// Addresses a single moment of T; the procedures of the other four moments have their own Del
// methods.
void CurrentNode::DelCurDetailTablesBeforePostProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::BeforePost); }
void CurrentNode::DelCurDetailTablesAfterPostProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::AfterPost); }
void CurrentNode::DelCurDetailTablesBeforeDeleteProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::BeforeDelete); }
void CurrentNode::DelCurDetailTablesBeforeOpenProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::BeforeOpen); }
void CurrentNode::DelCurDetailTablesAfterCloseProc(const QString& T) { DetailTableTree d = detailTableSettings(); DelDetailTableProc(d, T, M::AfterClose); }
