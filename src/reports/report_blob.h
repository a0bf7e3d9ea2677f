#pragma once
// The stored report (table QuickRep, column QRep): the report's component
// stream after its 32-bit little-endian byte count, then one record per band
// switched on: the band stream's byte count, the band code (1 title,
// 2 column header, 3 detail, 4 summary, 5 page header, 6 page footer) and
// the band's component stream. No header, no trailer.
#include "platform/report/report_bands.h"

#include <QByteArray>
#include <QString>

class QObject;
class TControl;

// Band code of a band type (0 for bands the format does not store).
int BandCodeOf(TQRBandType type);
// The band type of a code 1 to 6; false for any other code.
bool BandTypeOfCode(int code, TQRBandType& type);

// The blob of a report: its stream, then its bands in code order.
QByteArray WriteReportBlob(const TControl* report);
// Reads a blob into a report: the report stream into the report (the
// stored root class is not looked up), then each band record into a fresh
// band of its code; records of other codes are skipped by their length and
// a later record of a code replaces an earlier one. False, with the reason,
// when the blob is damaged (too short for its lengths, an unreadable
// stream, an unknown class): the report keeps what was read until then.
bool ReadReportBlob(const QByteArray& blob, TControl* report, QString* error = nullptr);

// Resets a run-time report: frees what it owns (but "MemoForQR"), puts it
// at 0, 0, paper A4 (unless `keepPaperSize`) with 10 mm margins, a fresh
// title band of height 1 and no other band.
void ResetReport(TControl* report, bool keepPaperSize = false);
// Gives a run-time report the design values of the system's report class:
// millimetres, A4 portrait, 10 mm margins, one column, no frame, font 宋体
// of height -13 in the ANSI character set, first-page header and last-page
// footer, printed when empty, zoom 100.
void ApplyRunTimeReportDefaults(TControl* report);

// The name a saved report keeps for a data set in HelpKeyword: "(主表)" for
// the node's master data set, else its command text; empty for none.
QString DataSetKeyword(QObject* dataSet);
// Refreshes HelpKeyword of the report and of its data-bound printables (on
// the body and in every band) as a save does.
void RefreshDataSetKeywords(TControl* report);

// The report designer's save into the current row of the node's report
// table: refuses a report without a name ("请在保存前在报表格式栏里定义好报表名字!"),
// refreshes the keywords, writes the blob into QRep and posts; clears
// SystemInfo.ReportModified. False when nothing was written; a failed post
// is raised to the caller.
bool SaveReportToCurrentRow(TControl* report);
