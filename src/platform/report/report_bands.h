#pragma once
// Bands of a report component (class TQuickRep or a descendant): the band
// switches of the report's Bands flags, the band of each type and the
// printable classes a report may hold.
//
// A report's bands are TQRBand children owned by the report. Switching a
// band on creates a fresh, empty band of that type (named after its type,
// e.g. "DetailBand1"); switching it off frees the band and its printables.
// The report's Bands.Has... flags follow.
#include <QString>
#include <QStringList>

class TComponent;
class TControl;

// Band types in the order of the TQRBandType enumeration.
enum class TQRBandType : int {
    rbTitle = 0,
    rbPageHeader = 1,
    rbDetail = 2,
    rbPageFooter = 3,
    rbSummary = 4,
    rbGroupHeader = 5,
    rbGroupFooter = 6,
    rbSubDetail = 7,
    rbColumnHeader = 8,
    rbOverlay = 9,
    rbChild = 10,
};

// The six bands a report switches on and off, in the report band order:
// title, column header, detail, summary, page header, page footer.
const QList<TQRBandType>& ReportBandOrder();
// "Title", "ColumnHeader", ... (the Bands flag is "Has" + this).
QString BandTypeName(TQRBandType type);

// The report's band of a type, or nullptr when it is switched off.
TControl* ReportBand(const TControl* report, TQRBandType type);
bool HasBand(const TControl* report, TQRBandType type);
// Switches a band on (a fresh, empty band replacing any earlier one when
// `fresh`, otherwise the existing band is kept) or off.
TControl* SetBandOn(TControl* report, TQRBandType type, bool fresh = true);
void SetBandOff(TControl* report, TQRBandType type);
// The type of a band component.
TQRBandType BandTypeOf(const TControl* band);
bool IsBand(const TComponent* component);
// Re-reads the Bands flags from the bands present (after a stream read).
void SyncBandFlags(TControl* report);

// The children of a report or band that are of exactly this class (none for
// no container).
QList<TControl*> ChildrenOfClass(const TControl* container, const QString& className);

// The name of a new report object: the prefix (a class name) followed by the
// smallest number from 0 that no child of the report or of one of its bands
// bears, compared without regard to case.
QString NewReportObjectName(const TControl* report, const QString& prefix);

// A new printable of the class `className` owned by and placed in
// `container` (the report or one of its bands), named by NewReportObjectName.
TControl* NewReportObject(TControl* report, TControl* container, const QString& className);

// The printable classes a stored report may contain, registered for the
// component stream.
const QStringList& ReportPrintableClasses();
// Registers the report, band and printable classes for the stream reader.
void RegisterReportClasses();
