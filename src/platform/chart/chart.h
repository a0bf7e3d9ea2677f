#pragma once
// The data chart of the design class layer: TDBChart (a control whose parts
// are the sub-objects of its class table) and its series TLineSeries,
// TBarSeries and TPieSeries, components owned by the chart. The stored
// properties live in the generic property slots (chart_class_table.inc); the
// points are run-time state and are never stored. A series bound to a data
// set (its DataSource) takes one point per record: the Y value from the
// field YValues.ValueSource, the X value from XValues.ValueSource (the
// record's position when empty) and the label from XLabelsSource.
#include "platform/components/components.h"

#include <QString>
#include <vector>

class TChartSeries;
class TDataSet;

// Makes the chart and its series classes creatable by the stream reader.
void RegisterChartClasses();

TPersistent* NewDBChart(const TClassInfo* cls);
TPersistent* NewChartSeries(const TClassInfo* cls);

// One point of a series. A null point (a record whose Y field is NULL) keeps
// its place but is not drawn.
struct TChartPoint {
    double X = 0;
    double Y = 0;
    QString Label;
    bool Null = false;
};

class TDBChart : public TControl {
    Q_OBJECT
public:
    TDBChart(const TClassInfo* cls, TComponent* owner);
    ~TDBChart() override;

    // The series in chart order (the order the chart owns them).
    int SeriesCount() const;
    TChartSeries* Series(int index) const;
    QList<TChartSeries*> SeriesList() const;
    // Creates a series of the class ("TLineSeries", "TBarSeries",
    // "TPieSeries") owned by the chart, after the others.
    TChartSeries* AddSeries(const QString& className);
    // Frees every series.
    void FreeAllSeries();

    // Sub-objects of the chart by property name ("LeftAxis", "Legend", ...).
    TPersistent* Part(const QString& name) const;

    std::vector<TComponent*> GetChildren(const TComponent* root) const override;

    // Something of the chart or of one of its series changed (properties,
    // points, the series list): the views redraw.
    void Changed();

signals:
    void ChartChanged();

private:
    bool destroying_ = false;
};

class TChartSeries : public TComponent {
    Q_OBJECT
public:
    enum class Kind { Line, Bar, Pie };

    explicit TChartSeries(const TClassInfo* cls);
    ~TChartSeries() override;

    Kind SeriesKind() const;
    TDBChart* ParentChart() const;

    QString Title() const;
    void SetTitle(const QString& title);

    // Points.
    int Count() const { return int(points_.size()); }
    const TChartPoint& Point(int index) const { return points_[size_t(index)]; }
    const std::vector<TChartPoint>& Points() const { return points_; }
    void Clear();
    // Appends a point at the next X position.
    void Add(double y, const QString& label = QString());
    void AddXY(double x, double y, const QString& label = QString());
    // A point that keeps its place and is not drawn.
    void AddNull(const QString& label = QString());
    // Replaces the points by `count` random sample values.
    void FillSampleValues(int count);

    // The bound data set (the DataSource property), or nullptr.
    TDataSet* DataSet() const;
    // Binds the series; a data set other than the bound one refills the
    // points from its records (RefreshFromDataSource).
    void SetDataSource(QObject* dataSet);
    // Rebuilds the points from the bound data set: one per record, in the
    // data set's order, without moving its current record. Without a data
    // set, an open one or a Y field, the series is left empty.
    void RefreshFromDataSource();
    // Binds the series to a data set and its label, X and Y fields at once
    // (empty: none) and refills it once.
    void SetBinding(QObject* dataSet, const QString& labelField, const QString& xField, const QString& yField);

    QString XLabelsSource() const;
    void SetXLabelsSource(const QString& field);
    QString XValueSource() const;
    void SetXValueSource(const QString& field);
    QString YValueSource() const;
    void SetYValueSource(const QString& field);

    void Loaded() override;

private:
    void pointsChanged();
    void propertyChanged(const QString& path);
    std::vector<TChartPoint> points_;
    bool refreshing_ = false;
};
