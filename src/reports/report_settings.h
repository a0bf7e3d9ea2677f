#pragma once
// What the report settings dialog does to the designer's report, as plain
// logic on the report component: paper and page values, the report's
// options, the six switchable bands (with the summary filled from the
// detail band when it is switched on), the background pictures of the
// areas, the report's data set, and the number texts the dialog's edits
// hold. The window (dlg_qr_set.h) reads its controls and calls these.
#include "platform/report/report_bands.h"

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class TControl;

// ---------------------------------------------------------------- page

// The paper-size names of the report format, by paper-size code (0 Default
// .. 27 Custom): the items of the paper list, whose index is the code.
const QStringList& ReportPaperSizeNames();
inline constexpr int kCustomPaperSize = 27;

// Sets the paper size; a standard paper gives the page its width and
// length in the report's units, turned by the orientation.
void SetReportPaperSize(TControl* report, int code);
// Sets the orientation (0 portrait, 1 landscape); the width and length
// follow (a custom page is turned as it is).
void SetReportOrientation(TControl* report, int orientation);
// A typed page width or length: the page becomes a custom paper of that
// size, so the typed value is the one printed.
void SetReportPageExtent(TControl* report, const char* property, double value);

// A value as the dialog's edits show it ("210", "9.92").
QString ReportNumberText(double value);
// The text of a decimal or whole-number edit as a number; a text that is no
// such number raises the conversion error (the property keeps its value).
double ReportDecimalOfText(const QString& text);
int ReportWholeOfText(const QString& text);

// The report's options "FirstPageHeader" and "LastPageFooter".
bool ReportHasOption(const TControl* report, const QString& option);
void SetReportOption(TControl* report, const QString& option, bool on);

// ---------------------------------------------------------------- bands

// The band list of the dialog, in its fixed order (title, column header,
// detail, summary, page header, page footer) with its item texts.
struct ReportSettingsBand {
    TQRBandType Type;
    const char* Text;  // "标题区", "表头区", ...
};
const QList<ReportSettingsBand>& ReportSettingsBands();

// Switches band `index` of the list on or off. Switching the summary band on
// fills it from the detail band (ReportFillSummaryFromDetail).
void SetReportSettingsBand(TControl* report, int index, bool on);
// A shape of the detail band gives a shape at top 0 with its left, width
// and height; a data text whose field is a number field of the report's data
// set gives an expression "Sum([field])" at top 5 with its left, width,
// height, font and alignment. Other objects are not copied.
void ReportFillSummaryFromDetail(TControl* report);

// ---------------------------------------------------------------- pictures

// The picture areas, in the order of their list: "标题区", "表头区",
// "细节区", "汇总区", "报表区", "页头区", "页脚区".
const QStringList& ReportPictureAreas();
inline constexpr int kReportPictureArea = 4;  // "报表区", chosen at start
// The fixed name of an area's picture ("QRBackGround"); empty for the page
// header and footer, which have no picture.
QString ReportPictureName(int area);
// The container of an area's picture: its band, the report itself for
// "报表区"; none for a band the report does not have and for the page
// header and footer.
TControl* ReportPictureContainer(const TControl* report, int area);
// The area's picture object, none when it has none.
TControl* ReportBackgroundPicture(const TControl* report, int area);
// The area's picture, made when missing (at 0, 0, behind the area's other
// objects); none where the area offers no picture.
TControl* EnsureReportBackgroundPicture(TControl* report, int area);
// Frees the area's picture object (the background is gone); nothing when
// there is none.
void RemoveReportBackgroundPicture(TControl* report, int area);

// ---------------------------------------------------------------- data set

// "(主表)" and the current node's detail tables, in order.
QStringList ReportDataSetEntries();
// The data set of an entry: the master for "(主表)", a detail table by
// name, none otherwise.
QObject* ReportDataSetOfEntry(const QString& entry);
QObject* ReportDataSet(const TControl* report);
void SetReportDataSet(TControl* report, QObject* dataSet);
// The entry a data set is chosen by: -1 when no entry names it (the master
// chooses 0, and so does a report without a data set).
int ReportDataSetEntryOf(const QStringList& entries, const QObject* dataSet);
