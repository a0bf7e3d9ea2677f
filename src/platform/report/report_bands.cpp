/*
 * Finds, creates and frees the band children of a report and keeps its Bands flags in step with
 * them. Bands are looked up by scanning the report's direct children on each call, so the child
 * list decides what exists and the flags are a copy written after a change. New bands and
 * printables are created by class name, given a free name and then parented. Class names are also
 * registered here for the component stream, which needs them to read stored reports.
 */
#include "platform/report/report_bands.h"

#include "platform/components/components.h"

namespace {

bool isBandOfType(const TControl* c, TQRBandType type)
{
    // IsBand is tested first because BandTypeOf reads a property that other controls on the report
    // need not have.
    return IsBand(c) && BandTypeOf(c) == type;
}

// Counts up from 1 and takes the first name FindComponent does not know: with DetailBand1 present,
// the next detail band becomes DetailBand2.
QString uniqueBandName(const TControl* report, TQRBandType type)
{
    const QString base = BandTypeName(type) + QStringLiteral("Band");
    for (int i = 1;; ++i) {
        const QString name = base + QString::number(i);
        if (!report->FindComponent(name))
            return name;
    }
}

void setFlag(TControl* report, TQRBandType type, bool on)
{
    const QString path = QStringLiteral("Bands.Has") + BandTypeName(type);
    try {
        SetPropValue(report, path, on);
    } catch (const EPropertyError&) {
        // Not a report class with band flags: nothing to keep in step.
    }
}

} // namespace

const QList<TQRBandType>& ReportBandOrder()
{
    // Page header and page footer come last here although their enumeration values are 1 and 3.
    // Group, sub-detail, overlay and child bands are absent, so loops over this list do not visit
    // them.
    static const QList<TQRBandType> order = {TQRBandType::rbTitle,   TQRBandType::rbColumnHeader,
                                             TQRBandType::rbDetail,  TQRBandType::rbSummary,
                                             TQRBandType::rbPageHeader, TQRBandType::rbPageFooter};
    return order;
}

QString BandTypeName(TQRBandType type)
{
    switch (type) {
    case TQRBandType::rbTitle: return QStringLiteral("Title");
    case TQRBandType::rbPageHeader: return QStringLiteral("PageHeader");
    case TQRBandType::rbDetail: return QStringLiteral("Detail");
    case TQRBandType::rbPageFooter: return QStringLiteral("PageFooter");
    case TQRBandType::rbSummary: return QStringLiteral("Summary");
    case TQRBandType::rbGroupHeader: return QStringLiteral("GroupHeader");
    case TQRBandType::rbGroupFooter: return QStringLiteral("GroupFooter");
    case TQRBandType::rbSubDetail: return QStringLiteral("SubDetail");
    case TQRBandType::rbColumnHeader: return QStringLiteral("ColumnHeader");
    case TQRBandType::rbOverlay: return QStringLiteral("Overlay");
    case TQRBandType::rbChild: return QStringLiteral("Child");
    }
    // Reached for a number outside the enumeration, which BandTypeOf can yield because it casts
    // the stored property unchecked.
    return QString();
}

bool IsBand(const TComponent* component)
{
    return component && component->InheritsFrom(QStringLiteral("TQRBand"));
}

TQRBandType BandTypeOf(const TControl* band)
{
    return TQRBandType(GetPropValue(band, QStringLiteral("BandType")).toInt());
}

TControl* ReportBand(const TControl* report, TQRBandType type)
{
    if (!report)
        return nullptr;
    for (int i = 0; i < report->ControlCount(); ++i)
        if (isBandOfType(report->Controls(i), type))
            return report->Controls(i);
    return nullptr;
}

bool HasBand(const TControl* report, TQRBandType type)
{
    return ReportBand(report, type) != nullptr;
}

TControl* SetBandOn(TControl* report, TQRBandType type, bool fresh)
{
    if (TControl* existing = ReportBand(report, type)) {
        if (!fresh)
            return existing;
        // The old band goes before the new one is named, so a replaced DetailBand1 leaves its name
        // free for its successor.
        SetBandOff(report, type);
    }
    auto* band = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQRBand"), report));
    band->SetName(uniqueBandName(report, type));
    // The type is set before SetParent, so the band already has its final type when ReportBand can
    // first find it.
    SetPropValue(band, QStringLiteral("BandType"), int(type));
    band->SetParent(report);
    setFlag(report, type, true);
    return band;
}

// Runs from the last child to the first because each delete shortens the list: freeing child 3
// leaves 0 to 2 at their indexes. The flag is cleared even when no band was found.
void SetBandOff(TControl* report, TQRBandType type)
{
    // Every band of the type goes (a report holds at most one of each).
    for (int i = report->ControlCount() - 1; i >= 0; --i)
        if (isBandOfType(report->Controls(i), type))
            delete report->Controls(i);
    setFlag(report, type, false);
}

void SyncBandFlags(TControl* report)
{
    for (TQRBandType type : ReportBandOrder())
        setFlag(report, type, HasBand(report, type));
}

QList<TControl*> ChildrenOfClass(const TControl* container, const QString& className)
{
    QList<TControl*> out;
    for (int i = 0; container && i < container->ControlCount(); ++i)
        if (container->Controls(i)->ClassName() == className)
            out << container->Controls(i);
    return out;
}

QString NewReportObjectName(const TControl* report, const QString& prefix)
{
    QList<const TControl*> containers{report};
    for (TQRBandType type : ReportBandOrder())
        if (const TControl* band = ReportBand(report, type))
            containers << band;
    for (int n = 0;; ++n) {
        const QString name = prefix + QString::number(n);
        // Once set, this stops the inner loops, so a later child with another name cannot
        // overwrite the hit. With TQRLabel0 and tqrlabel2 in use, the result is TQRLabel1.
        bool taken = false;
        for (const TControl* container : containers)
            for (int i = 0; !taken && i < container->ControlCount(); ++i)
                taken = container->Controls(i)->Name().compare(name, Qt::CaseInsensitive) == 0;
        if (!taken)
            return name;
    }
}

const QStringList& ReportPrintableClasses()
{
    static const QStringList classes = {
        QStringLiteral("TQRLabel"),     QStringLiteral("TQRDBText"),      QStringLiteral("TQRExpr"),
        QStringLiteral("TQRExprMemo"),  QStringLiteral("TQRDBImage"),     QStringLiteral("TQRDBImageEx"),
        QStringLiteral("TQRDBPathImage"), QStringLiteral("TQRImage"),     QStringLiteral("TQRRichText"),
        QStringLiteral("TQRDBRichText"), QStringLiteral("TQRRichEdit"),   QStringLiteral("TQRShape"),
        QStringLiteral("TQRSysData"),
    };
    return classes;
}

void RegisterReportClasses()
{
    RegisterStreamClasses(ReportPrintableClasses());
    RegisterStreamClasses({QStringLiteral("TQRBand"), QStringLiteral("TQuickRep"), QStringLiteral("TQuickReportPrv"),
                           QStringLiteral("TQuickReportPrvTemp")});
}

// The container is both owner and parent, so a printable goes when its band is freed; the report
// serves only the name search. The name is chosen before parenting, while the new object is not
// yet among the children searched.
TControl* NewReportObject(TControl* report, TControl* container, const QString& className)
{
    auto* c = dynamic_cast<TControl*>(CreateComponent(className, container));
    c->SetName(NewReportObjectName(report, className));
    c->SetParent(container);
    return c;
}
