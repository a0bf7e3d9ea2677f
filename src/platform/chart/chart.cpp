/*
 * Implements the chart component and its series, which hold the plotted points. The chart keeps no
 * series list of its own: it picks the series out of the components it owns. Changes to
 * properties, points or the series list end in TDBChart::Changed(), whose signal tells the views
 * to redraw. A bound series rebuilds its points from the data set's records in
 * RefreshFromDataSource(), and refreshing_ keeps that from starting again while it runs or while
 * SetBinding() is still writing the fields.
 */
#include "platform/chart/chart.h"

#include "platform/db/dataset.h"

#include <QDateTime>
#include <QRandomGenerator>

void RegisterChartClasses()
{
    // The series classes share one C++ implementation; SeriesKind() tells them apart by their
    // class information.
    RegisterImplementation(QStringLiteral("TDBChart"), &NewDBChart);
    RegisterImplementation(QStringLiteral("TChartSeries"), &NewChartSeries);
    RegisterStreamClasses({QStringLiteral("TDBChart"), QStringLiteral("TLineSeries"), QStringLiteral("TBarSeries"),
                           QStringLiteral("TPieSeries")});
}

TPersistent* NewDBChart(const TClassInfo* cls) { return new TDBChart(cls, nullptr); }
TPersistent* NewChartSeries(const TClassInfo* cls) { return new TChartSeries(cls); }

namespace {

// A value of a record as the chart plots it: numbers as they are, dates and
// times as day numbers, Booleans as 0 and 1, texts read as numbers.
bool plottedValue(const QVariant& v, double& out)
{
    // `out` is left untouched for a null, so the caller's default stays: the record's position for
    // X, 0 for Y.
    if (!v.isValid() || v.isNull())
        return false;
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
        // Days since 30 December 1899 with the time as a fraction: noon on 31 December 1899 gives
        // 1.5.
        out = double(epoch.msecsTo(v.toDateTime())) / 86400000.0;
        return true;
    }
    case QMetaType::QDate:
        out = double(QDate(1899, 12, 30).daysTo(v.toDate()));
        return true;
    case QMetaType::Bool:
        out = v.toBool() ? 1 : 0;
        return true;
    default: {
        bool ok = false;
        out = v.toDouble(&ok);
        // A text that is no number is plotted as 0 and still counts as a value, unlike a null,
        // which is not drawn.
        if (!ok)
            out = 0;
        return true;
    }
    }
}

}  // namespace

// ---------------------------------------------------------------- chart

TDBChart::TDBChart(const TClassInfo* cls, TComponent* owner) : TControl(cls, owner)
{
    connect(this, &TPersistent::PropertyChanged, this, [this] { Changed(); });
}

TDBChart::~TDBChart()
{
    // The series go first, while the chart they report to is still whole.
    destroying_ = true;
    DestroyComponents();
}

int TDBChart::SeriesCount() const { return int(SeriesList().size()); }

TChartSeries* TDBChart::Series(int index) const
{
    // The list is built anew on each call; a loop over many series is better served by one
    // SeriesList().
    const QList<TChartSeries*> all = SeriesList();
    return index >= 0 && index < all.size() ? all[index] : nullptr;
}

QList<TChartSeries*> TDBChart::SeriesList() const
{
    QList<TChartSeries*> out;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* s = dynamic_cast<TChartSeries*>(Components(i)))
            out << s;
    return out;
}

TChartSeries* TDBChart::AddSeries(const QString& className)
{
    // The inheritance check is what makes the static_cast below valid, and it rejects classes that
    // are no series as well as unknown names.
    const TClassInfo* cls = FindClassInfo(className);
    if (!cls || !cls->inheritsFrom(QStringLiteral("TChartSeries")))
        throw EPropertyError(QStringLiteral("Class %1 not found").arg(className));
    auto* series = static_cast<TChartSeries*>(CreateComponent(cls->Name, this));
    Changed();
    return series;
}

void TDBChart::FreeAllSeries()
{
    // SeriesList() returns a separate list, so the loop is not disturbed when each series'
    // destructor takes itself out of the chart.
    for (TChartSeries* s : SeriesList())
        delete s;
    Changed();
}

TPersistent* TDBChart::Part(const QString& name) const
{
    // An unknown name and a property that is no sub-object both give nullptr.
    const TPropInfo* p = FindProp(name);
    return p && p->Kind == TPropKind::Object ? slotObject(p->Index) : nullptr;
}

std::vector<TComponent*> TDBChart::GetChildren(const TComponent* root) const
{
    std::vector<TComponent*> out;
    for (TChartSeries* s : SeriesList())
        if (s->Owner() == root || root == this)
            out.push_back(s);
    return out;
}

// Stays silent during destruction, because the destructor of each series still calls it on the
// dying chart.
void TDBChart::Changed()
{
    if (!destroying_)
        emit ChartChanged();
}

// ---------------------------------------------------------------- series

TChartSeries::TChartSeries(const TClassInfo* cls) : TComponent(cls, nullptr)
{
    connect(this, &TPersistent::PropertyChanged, this, &TChartSeries::propertyChanged);
}

TChartSeries::~TChartSeries()
{
    // The series leaves the chart before the signal goes out, so a view that redraws at once no
    // longer finds it.
    if (TDBChart* chart = ParentChart()) {
        chart->RemoveComponent(this);
        chart->Changed();
    }
}

TChartSeries::Kind TChartSeries::SeriesKind() const
{
    if (InheritsFrom(QStringLiteral("TBarSeries")))
        return Kind::Bar;
    if (InheritsFrom(QStringLiteral("TPieSeries")))
        return Kind::Pie;
    return Kind::Line;
}

TDBChart* TChartSeries::ParentChart() const { return dynamic_cast<TDBChart*>(Owner()); }

QString TChartSeries::Title() const { return GetPropValue(this, QStringLiteral("Title")).toString(); }
void TChartSeries::SetTitle(const QString& title) { SetPropValue(this, QStringLiteral("Title"), title); }

void TChartSeries::Clear()
{
    points_.clear();
    pointsChanged();
}

// X is the number of points so far, not the last X plus one: after a first AddXY(10, y), Add()
// places its point at 1.
void TChartSeries::Add(double y, const QString& label) { AddXY(double(points_.size()), y, label); }

void TChartSeries::AddXY(double x, double y, const QString& label)
{
    points_.push_back({x, y, label, false});
    pointsChanged();
}

void TChartSeries::AddNull(const QString& label)
{
    points_.push_back({double(points_.size()), 0, label, true});
    pointsChanged();
}

void TChartSeries::FillSampleValues(int count)
{
    // The points are written directly instead of through AddXY(), so the chart is told once and
    // not for each point. Lines and bars start from 200 to 999 and move by -100 to 99 per step,
    // never below 0; pie shares lie between 10 and 999.
    points_.clear();
    QRandomGenerator* random = QRandomGenerator::global();
    // A walk for lines and bars, independent shares for pies.
    double value = 200 + random->bounded(800);
    for (int i = 0; i < count; ++i) {
        if (SeriesKind() == Kind::Pie)
            value = 10 + random->bounded(990);
        else
            value = qMax(0.0, value + random->bounded(200) - 100);
        points_.push_back({double(i), value, QString(), false});
    }
    pointsChanged();
}

TDataSet* TChartSeries::DataSet() const
{
    // The class table has to declare DataSource, since its index selects the slot. An object in
    // the slot that is no data set counts as unbound.
    const TPropInfo* p = FindProp(QStringLiteral("DataSource"));
    return qobject_cast<TDataSet*>(slotReference(p->Index));
}

void TChartSeries::SetDataSource(QObject* dataSet)
{
    const TPropInfo* p = FindProp(QStringLiteral("DataSource"));
    if (slotReference(p->Index) == dataSet)
        return;
    setSlotReference(p->Index, dataSet);
    RefreshFromDataSource();
}

void TChartSeries::RefreshFromDataSource()
{
    // A nested call returns at once; otherwise it would clear the points that the outer call is
    // still filling.
    if (refreshing_)
        return;
    refreshing_ = true;
    // Clears the flag on every way out, also when reading the data set throws, so that later
    // refreshes are not blocked.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{refreshing_};
    points_.clear();
    TDataSet* ds = DataSet();
    const QString ySource = YValueSource();
    if (ds && ds->Active() && !ySource.isEmpty()) {
        // Loads the remaining records first, so that rowCount() below covers all of them.
        ds->fetchAll();
        const TField* yField = ds->FindField(ySource);
        const TField* xField = XValueSource().isEmpty() ? nullptr : ds->FindField(XValueSource());
        const TField* labelField = XLabelsSource().isEmpty() ? nullptr : ds->FindField(XLabelsSource());
        if (yField) {
            for (int row = 0; row < ds->rowCount(); ++row) {
                TChartPoint point;
                // The position is the default for X and stays when there is no X field or the
                // record's X is null.
                point.X = row;
                if (xField)
                    plottedValue(ds->valueAt(row, xField->Index()), point.X);
                if (labelField)
                    point.Label = ds->textAt(row, labelField->Index());
                point.Null = !plottedValue(ds->valueAt(row, yField->Index()), point.Y);
                points_.push_back(point);
            }
        }
    }
    // Also reached when nothing was filled, so that an unbound or closed data set empties the
    // drawn series.
    pointsChanged();
}

void TChartSeries::SetBinding(QObject* dataSet, const QString& labelField, const QString& xField,
                              const QString& yField)
{
    {
        const bool was = refreshing_;
        // With the flag set, each field written below only asks for a redraw in propertyChanged()
        // instead of a refill with a half-changed binding. The former value is put back, so a call
        // from within a running refresh does not end that refresh's guard.
        refreshing_ = true;
        struct Reset {
            bool& flag;
            bool value;
            ~Reset() { flag = value; }
        } reset{refreshing_, was};
        setSlotReference(FindProp(QStringLiteral("DataSource"))->Index, dataSet);
        SetXLabelsSource(labelField);
        SetXValueSource(xField);
        SetYValueSource(yField);
    }
    // Has to stand outside the block above: with the flag still set it would return without doing
    // anything.
    RefreshFromDataSource();
}

QString TChartSeries::XLabelsSource() const { return GetPropValue(this, QStringLiteral("XLabelsSource")).toString(); }
void TChartSeries::SetXLabelsSource(const QString& field) { SetPropValue(this, QStringLiteral("XLabelsSource"), field); }
QString TChartSeries::XValueSource() const
{
    return GetPropValue(this, QStringLiteral("XValues.ValueSource")).toString();
}
void TChartSeries::SetXValueSource(const QString& field)
{
    SetPropValue(this, QStringLiteral("XValues.ValueSource"), field);
}
QString TChartSeries::YValueSource() const
{
    return GetPropValue(this, QStringLiteral("YValues.ValueSource")).toString();
}
void TChartSeries::SetYValueSource(const QString& field)
{
    SetPropValue(this, QStringLiteral("YValues.ValueSource"), field);
}

void TChartSeries::Loaded()
{
    // A stored binding gives its points as soon as the chart is read.
    if (DataSet())
        RefreshFromDataSource();
}

// A series that has no chart yet changes its points without telling anyone.
void TChartSeries::pointsChanged()
{
    if (TDBChart* chart = ParentChart())
        chart->Changed();
}

void TChartSeries::propertyChanged(const QString& path)
{
    // The binding fields take effect at once, as they do for a bound series.
    static const QStringList binding = {QStringLiteral("XLabelsSource"), QStringLiteral("XValues.ValueSource"),
                                        QStringLiteral("YValues.ValueSource")};
    // While loading, a refill is left to Loaded(), when all the fields are known. Other
    // properties, and binding fields of a series without a data set, only need a redraw.
    if (!IsLoading() && !refreshing_ && DataSet() && binding.contains(path, Qt::CaseInsensitive))
        RefreshFromDataSource();
    else if (TDBChart* chart = ParentChart())
        chart->Changed();
}
