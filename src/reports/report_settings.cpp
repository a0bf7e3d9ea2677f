// The report settings as logic on the report component: page values,
// options, bands with the summary fill, background pictures, the data set.
#include "reports/report_settings.h"

#include "core/current_node.h"
#include "core/data_module.h"
#include "platform/components/components.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "platform/errors.h"
#include "platform/report/quick_rep.h"
#include "reports/report_designer_rules.h"

#include <memory>

namespace {

// One constant serves both as the list's first entry and as the key ReportDataSetOfEntry compares
// with, so the shown text and the lookup cannot drift apart.
const QString kMaster = QStringLiteral("(主表)");

TPersistent* pageOf(const TControl* report)
{
    return SubObject<TPersistent>(report, QStringLiteral("Page"));
}

// The page's width and length as ReportPageSize lays it out, in the
// report's units.
void showLaidOutExtent(TControl* report)
{
    // The factor is pixels per report unit, so dividing by it turns the laid-out pixels back into
    // units: at 4 px per unit, 840 px gives a width of 210. A factor of zero or less leaves the
    // page values as they were.
    const double perUnit = ReportUnitsToPx(report, 1.0);
    if (perUnit <= 0)
        return;
    const QSizeF px = ReportPageSize(report);
    SetPropValue(report, QStringLiteral("Page.Width"), px.width() / perUnit);
    SetPropValue(report, QStringLiteral("Page.Length"), px.height() / perUnit);
}

bool isStandardPaper(int code)
{
    // Codes 1 to 26 pass. 0 (Default) and 27 (Custom) do not, so their width and length are not
    // overwritten by a laid-out size.
    return code > 0 && code < kCustomPaperSize;
}

// The summary fill sums fields of these types (integers, floats, BCD).
bool isSummedFieldType(TFieldType type)
{
    // Auto-increment fields are ruled out first, whatever IsNumericFieldType says of them.
    return type != ftAutoInc && IsNumericFieldType(type);
}

// Values index ReportSettingsBands, so both lists must keep their order: area 5 (页头区) gives band
// 4. The -1 at area 4 stands for the report itself and must not reach the lookup.
const int kBandOfArea[] = {0, 1, 2, 3, -1, 4, 5};  // picture area -> band list index

}  // namespace

// ---------------------------------------------------------------- page

const QStringList& ReportPaperSizeNames()
{
    // Built once, on the first call, from a throwaway report component. The classes have to be
    // registered before one can be created by name. If the component or its PaperSize names are
    // not found, the list is empty and stays so for later calls.
    static const QStringList names = [] {
        RegisterReportClasses();
        QStringList out;
        std::unique_ptr<TControl> probe(dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQuickRep"), nullptr)));
        if (const TPersistent* page = probe ? pageOf(probe.get()) : nullptr)
            if (const TPropInfo* p = page->FindProp(QStringLiteral("PaperSize")); p && p->Idents)
                out = p->Idents->Idents;
        return out;
    }();
    return names;
}

void SetReportPaperSize(TControl* report, int code)
{
    // Stored before the extent is laid out, since ReportPageSize works from the report. Codes 0
    // and 27 keep the width and length already there.
    SetPropValue(report, QStringLiteral("Page.PaperSize"), code);
    if (isStandardPaper(code))
        showLaidOutExtent(report);
}

void SetReportOrientation(TControl* report, int orientation)
{
    // Read before it is overwritten: a custom page is turned only on a real change, so setting
    // landscape twice does not turn it back.
    const int was = GetPropValue(report, QStringLiteral("Page.Orientation")).toInt();
    SetPropValue(report, QStringLiteral("Page.Orientation"), orientation);
    const int code = GetPropValue(report, QStringLiteral("Page.PaperSize")).toInt();
    if (isStandardPaper(code)) {
        showLaidOutExtent(report);
    } else if (was != orientation) {
        // A page of its own size is turned as it is.
        const QVariant w = GetPropValue(report, QStringLiteral("Page.Width"));
        // The old width is held in w because this line overwrites it: 100 by 150 becomes 150 by
        // 100.
        SetPropValue(report, QStringLiteral("Page.Width"), GetPropValue(report, QStringLiteral("Page.Length")));
        SetPropValue(report, QStringLiteral("Page.Length"), w);
    }
}

void SetReportPageExtent(TControl* report, const char* property, double value)
{
    const QString path = QStringLiteral("Page.") + QLatin1String(property);
    // An unchanged value ends here, so entering 210 again on a standard paper 210 wide does not
    // make it a custom one.
    if (GetPropValue(report, path).toDouble() == value)
        return;
    // The width and length shown for a standard paper become the custom
    // page's, so only the typed one changes.
    if (isStandardPaper(GetPropValue(report, QStringLiteral("Page.PaperSize")).toInt())) {
        // Has to run while the paper code is still the standard one. With 210 by 297 and a typed
        // width of 200, the page ends as custom 200 by 297.
        showLaidOutExtent(report);
        SetPropValue(report, QStringLiteral("Page.PaperSize"), kCustomPaperSize);
    }
    // Written last, because showLaidOutExtent sets both width and length and would replace the
    // typed value.
    SetPropValue(report, path, value);
}

QString ReportNumberText(double value)
{
    // Ten significant digits without trailing zeros, so 210.0 reads "210"; the decimal sign is a
    // point in every locale.
    return QString::number(value, 'g', 10);
}

double ReportDecimalOfText(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    // Blanks around the number are accepted; an empty text or "9,92" with a comma raises.
    if (!ok)
        throw EConvertError(QStringLiteral("“%1”不是有效的数字。").arg(text));
    return v;
}

int ReportWholeOfText(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    // "12.5", an empty text and a value outside the int range all raise.
    if (!ok)
        throw EConvertError(QStringLiteral("“%1”不是有效的整数。").arg(text));
    return v;
}

bool ReportHasOption(const TControl* report, const QString& option)
{
    const TPropInfo* p = report->FindProp(QStringLiteral("Options"));
    // The options are held as a bit set, which SetIdents turns into names; a report without the
    // property has no option.
    return p && SetIdents(*p, GetPropValue(report, QStringLiteral("Options")).toUInt()).contains(option);
}

void SetReportOption(TControl* report, const QString& option, bool on)
{
    const TPropInfo* p = report->FindProp(QStringLiteral("Options"));
    if (!p)
        return;
    QStringList options = SetIdents(*p, GetPropValue(report, QStringLiteral("Options")).toUInt());
    // Removing first keeps the name single when an option is switched on twice; the other options
    // pass through unchanged.
    options.removeAll(option);
    if (on)
        options << option;
    SetPropValue(report, QStringLiteral("Options"), options);
}

// ---------------------------------------------------------------- bands

const QList<ReportSettingsBand>& ReportSettingsBands()
{
    // The positions are a contract: SetReportSettingsBand takes them as its index and kBandOfArea
    // refers to them.
    static const QList<ReportSettingsBand> bands = {
        {TQRBandType::rbTitle, "标题区"},        {TQRBandType::rbColumnHeader, "表头区"},
        {TQRBandType::rbDetail, "细节区"},       {TQRBandType::rbSummary, "汇总区"},
        {TQRBandType::rbPageHeader, "页头区"},   {TQRBandType::rbPageFooter, "页脚区"},
    };
    return bands;
}

void SetReportSettingsBand(TControl* report, int index, bool on)
{
    const TQRBandType type = ReportSettingsBands().at(index).Type;
    // Taken before the band is switched on, so that only a newly added summary is filled;
    // otherwise a repeated call would add the same sums again.
    const bool was = HasBand(report, type);
    if (!on) {
        SetBandOff(report, type);
        return;
    }
    SetBandOn(report, type, false);
    if (type == TQRBandType::rbSummary && !was)
        ReportFillSummaryFromDetail(report);
}

void ReportFillSummaryFromDetail(TControl* report)
{
    TControl* detail = ReportBand(report, TQRBandType::rbDetail);
    TControl* summary = ReportBand(report, TQRBandType::rbSummary);
    if (!detail || !summary)
        return;
    // Null without a data set; shapes are still copied then, while data texts are skipped.
    const auto* dataSet = qobject_cast<const TDataSet*>(ReportDataSet(report));
    // The objects present before the fill, in child order.
    QList<TControl*> sources;
    for (int i = 0; i < detail->ControlCount(); ++i)
        sources << detail->Controls(i);
    for (TControl* o : sources) {
        // The class name has to match exactly, so an object of a derived class is not copied.
        if (o->ClassName() == QLatin1String("TQRShape")) {
            TControl* s = NewReportObject(report, summary, QStringLiteral("TQRShape"));
            s->SetBounds(o->Left(), 0, o->Width(), o->Height());
        } else if (o->ClassName() == QLatin1String("TQRDBText")) {
            const QString field = GetPropValue(o, QStringLiteral("DataField")).toString();
            const TField* f = dataSet ? dataSet->FindField(field) : nullptr;
            // Skips a text whose field is unknown to the data set or cannot be summed.
            if (!f || !isSummedFieldType(f->DataType()))
                continue;
            TControl* e = NewReportObject(report, summary, QStringLiteral("TQRExpr"));
            // Switched off before the bounds are set, so the expression keeps the copied width and
            // height.
            SetPropValue(e, QStringLiteral("AutoSize"), false);
            e->SetBounds(o->Left(), 5, o->Width(), o->Height());
            SubObject<TPersistent>(e, QStringLiteral("Font"))->Assign(SubObject<TPersistent>(o, QStringLiteral("Font")));
            if (e->FindProp(QStringLiteral("ParentFont")))
                SetPropValue(e, QStringLiteral("ParentFont"), GetPropValue(o, QStringLiteral("ParentFont")));
            SetPropValue(e, QStringLiteral("Alignment"), GetPropValue(o, QStringLiteral("Alignment")));
            // The name is taken from the field found: a field Amount gives "Sum([Amount])".
            SetPropValue(e, QStringLiteral("Expression"), QStringLiteral("Sum([%1])").arg(f->FieldName()));
        }
    }
}

// ---------------------------------------------------------------- pictures

const QStringList& ReportPictureAreas()
{
    static const QStringList areas = {QStringLiteral("标题区"), QStringLiteral("表头区"), QStringLiteral("细节区"),
                                      QStringLiteral("汇总区"), QStringLiteral("报表区"), QStringLiteral("页头区"),
                                      QStringLiteral("页脚区")};
    return areas;
}

QString ReportPictureName(int area)
{
    static const QStringList names = {QStringLiteral("QRTitleBandBackGround"),
                                      QStringLiteral("QRColumnHeaderBandBackGround"),
                                      QStringLiteral("QRDetailBandBackGround"), QStringLiteral("QRSummaryBandBackGround"),
                                      QStringLiteral("QRBackGround")};
    // Only areas 0 to 4 have a name. The empty name for others is what the functions below read as
    // "no picture here".
    return area >= 0 && area < names.size() ? names[area] : QString();
}

TControl* ReportPictureContainer(const TControl* report, int area)
{
    // This also checks the range of area, keeping the kBandOfArea lookup below within its table.
    if (ReportPictureName(area).isEmpty())
        return nullptr;
    // Must come before the band lookup, where this area's entry is -1.
    if (area == kReportPictureArea)
        return const_cast<TControl*>(report);
    return ReportBand(report, ReportSettingsBands().at(kBandOfArea[area]).Type);
}

TControl* ReportBackgroundPicture(const TControl* report, int area)
{
    const TControl* container = ReportPictureContainer(report, area);
    if (!container)
        return nullptr;
    const QString name = ReportPictureName(area);
    for (int i = 0; i < container->ControlCount(); ++i)
        if (container->Controls(i)->Name().compare(name, Qt::CaseInsensitive) == 0)
            return container->Controls(i);
    return nullptr;
}

TControl* EnsureReportBackgroundPicture(TControl* report, int area)
{
    // Reusing the picture found makes repeated calls harmless: an area does not gain a second one.
    if (TControl* existing = ReportBackgroundPicture(report, area))
        return existing;
    TControl* container = ReportPictureContainer(report, area);
    if (!container)
        return nullptr;
    auto* image = dynamic_cast<TControl*>(CreateComponent(QStringLiteral("TQRImage"), container));
    // The name is the only link between area and picture; without it ReportBackgroundPicture would
    // not find the object again.
    image->SetName(ReportPictureName(area));
    image->SetParent(container);
    // Moves the image to the corner and keeps the size it was created with.
    image->SetBounds(0, 0, image->Width(), image->Height());
    image->SendToBack();
    return image;
}

void RemoveReportBackgroundPicture(TControl* report, int area)
{
    // Deleting a null pointer does nothing, which covers an area without a picture.
    delete ReportBackgroundPicture(report, area);
}

// ---------------------------------------------------------------- data set

QStringList ReportDataSetEntries()
{
    // The master entry is present even without a data module, and its place at index 0 is relied
    // on by ReportDataSetEntryOf.
    QStringList out{kMaster};
    if (DataMdl)
        for (int i = 0; i < DataMdl->Node().GetCurDetailTablesCount(); ++i)
            out << DataMdl->Node().GetCurDetailTablesName(i);
    return out;
}

QObject* ReportDataSetOfEntry(const QString& entry)
{
    if (!DataMdl)
        return nullptr;
    if (entry == kMaster)
        return DataMdl->Tabledoc;
    return DataMdl->FindDetailAdoTable(entry);
}

QObject* ReportDataSet(const TControl* report)
{
    return report->FindProp(QStringLiteral("DataSet")) ? GetPropValue(report, QStringLiteral("DataSet")).value<QObject*>()
                                                       : nullptr;
}

void SetReportDataSet(TControl* report, QObject* dataSet)
{
    // Goes through the property's index to set the reference; a report without a DataSet property
    // is left alone.
    if (const TPropInfo* p = report->FindProp(QStringLiteral("DataSet")))
        report->setSlotReference(p->Index, dataSet);
}

int ReportDataSetEntryOf(const QStringList& entries, const QObject* dataSet)
{
    for (int i = 0; i < entries.size(); ++i)
        if ((i == 0 ? nullptr : ReportDataSetOfEntry(entries[i])) == dataSet)
            return i;
    // The master is tested after the detail entries, so a detail entry that resolves to the same
    // data set wins.
    if (DataMdl && dataSet == DataMdl->Tabledoc && !entries.isEmpty())
        return 0;
    return -1;
}
