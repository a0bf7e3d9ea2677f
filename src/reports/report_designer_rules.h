#pragma once
// The report designer's variant of the shared design surface, as plain
// logic: its palette of printables and what a new object of each gets, the
// two band orders (searching and listing), the containers of a report, the
// object list's entries, how objects are copied, the property pane's rows
// and which of them each kind of object shows, and the built-in report a
// never-saved report starts from. The window (report_designer.h) calls it.
#include "inputdesign/design_prop_row.h"
#include "inputdesign/design_surface.h"
#include "platform/db/db_types.h"
#include "platform/report/report_bands.h"

#include <QList>
#include <QString>
#include <optional>

class QObject;

// ---------------------------------------------------------------- palette

enum class QRTool {
    None,  // select and move
    Label,
    DBText,
    Expr,
    DBRichText,
    RichText,
    Shape,
    ExprMemo,
    SysData,
    DBImage,
    DBImageEx,
    DBPathImage,
    Image,
};
inline constexpr int QRToolCount = 13;

struct QRToolInfo {
    QRTool Tool;
    const char* ButtonName;  // "SpeedButtonLable"
    const char* Hint;        // "标签" ("" for the select button)
    const char* ToolName;    // "QRLabel" ("None" for the select button)
    const char* ClassName;   // "TQRLabel" ("" for the select button)
    const char* Glyph;       // the button's short text
};
const QRToolInfo& QRToolOf(QRTool tool);

// A new object's settings besides its name, place and size: caption, auto
// size, transparency and data set by its tool. `master` is the node's master
// data set.
void InitNewReportObject(TControl* object, QRTool tool, QObject* master);
// A rubber band narrower than 100 gives an object 100 wide (no floor for the height).
DesignBounds NewReportObjectBounds(const QPoint& pressPoint, const QSize& rubberBand);

// ---------------------------------------------------------------- containers

// The bands of the search order (title, column header, detail, summary,
// page header, page footer) that the report has, in that order.
QList<TControl*> ReportBandsInSearchOrder(const TControl* report);
// The list order: title, page header, column header, detail, page footer, summary.
const QList<TQRBandType>& ReportBandListOrder();
QList<TControl*> ReportBandsInListOrder(const TControl* report);
// Top to bottom as a page shows them: page header, title, column header,
// detail, summary, page footer.
QList<TControl*> ReportBandsOnPage(const TControl* report);

// The object list: "QuickRep-" and the name of each object the report owns
// (the bands aside), then for each band in list order its prefix
// ("TitleBand-", "DetailBand-", ...) and the name of each object it owns.
QStringList ReportObjectListEntries(const TControl* report);
// The object an entry names (container before the first "-", object name
// after it, without regard to case, among the container's children); none
// for an empty or unknown entry.
TControl* ReportObjectOfEntry(const TControl* report, const QString& entry);
// The entry naming an object (empty when it lies in no container of the report).
QString ReportObjectEntry(const TControl* report, const TControl* object);

// The objects a press can select: those the report owns (bands aside), then
// those of each band in search order.
QList<TControl*> ReportSelectableObjects(const TControl* report);
// Whether a component is one of the report's printable objects (not a band).
bool IsReportObject(const TComponent* component);

// ---------------------------------------------------------------- copying

// How an object of the class is copied (offset and the properties taken
// from the source); none for a class the table does not name.
std::optional<DesignCopyRule> ReportObjectCopyRule(const QString& className);

// ---------------------------------------------------------------- property pane

enum class QRPropRow {
    Caption,
    Left,
    Top,
    Width,
    Height,
    Alignment,
    AutoSize,
    AutoStretch,
    Enabled,
    Font,
    FrameColor,
    FrameDrawTop,
    FrameDrawBottom,
    FrameDrawLeft,
    FrameDrawRight,
    FrameStyle,
    FrameWidth,
    Transparent,
    WordWrap,
    DataSet,
    DataField,
    Mask,
    Expression,
    ResetAfterPrint,
    RemoveBlankLines,
    BrushColor,
    BrushStyle,
    PenColor,
    PenMode,
    PenStyle,
    PenWidth,
    Shape,
    SysDataType,
    Stretch,
    Center,
};
inline constexpr int QRPropRowCount = 35;

// The rows of the pane, top to bottom (captions, editor names, lists).
const QList<DesignPropRowDef>& ReportPropRows();
// The stored property a yes/no, list or number row shows and sets (dotted
// path); empty for the rows that are buttons or have rules of their own.
QString ReportPropRowProperty(QRPropRow row, const QString& className);
// The rows an object of the class shows, in the order of the pane.
QList<QRPropRow> ReportPropRowsOfClass(const QString& className);
// Whether a row's editor acts on an object of the class (the table of the
// pane's handlers); a row shown without effect does not act.
bool ReportPropRowActsOn(QRPropRow row, const QString& className);

// The classes of the kinds the rows speak of.
bool IsReportLabelKind(const QString& className);     // TQRLabel, TQRDBText, TQRExpr, TQRSysData, TQRExprMemo
bool IsReportRichTextKind(const QString& className);  // TQRRichText, TQRDBRichText
bool IsReportPictureKind(const QString& className);   // TQRDBImage, TQRDBImageEx, TQRDBPathImage, TQRImage
bool IsReportDataBoundKind(const QString& className); // TQRDBText, TQRDBRichText and the data pictures

// "信息类型": the list's positions against the stored system-data kinds.
int SysDataOfListPosition(int position);
int ListPositionOfSysData(int data);

// A position or size text as a value: a whole number, else 0 (left, top)
// or 50 (width, height); the frame width falls back to 1.
int ReportRowNumber(QRPropRow row, const QString& text, bool* fellBack = nullptr);

// Whether a field of that type makes a data text right-aligned (integers,
// floats, BCD and auto-increments).
bool IsNumericFieldType(TFieldType type);
// Whether a column laid out from a field of that type is a number column
// (right-aligned, summed): integers, floats, BCD and auto-increments only;
// small integers and currency stay text columns.
bool IsNumberColumnFieldType(TFieldType type);

// ---------------------------------------------------------------- reports

// The built-in report of a report never saved: A4 portrait in millimetres,
// top and bottom margins 9.9, left and right 9.92, no column spacing, a
// title band 2 pixels high and no other band.
void InitBuiltInReport(TControl* report);
