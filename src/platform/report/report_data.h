#pragma once
// The one interface through which the report engine reads rows: open state,
// first/next/end, record count, and the fields of the current record by
// index. TDataSetReportSource adapts a data set of platform/db; tests and
// other callers may supply their own sources.
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <memory>

class QObject;
class TDataSet;

enum class TReportFieldKind { Text, Memo, Integer, Float, Boolean, DateTime, Blob, Other };

class TReportDataSource {
public:
    virtual ~TReportDataSource() = default;
    // The data set's component name (for "Name.Field" in expressions).
    virtual QString Name() const = 0;
    virtual bool Active() const = 0;
    virtual void First() = 0;
    virtual void Next() = 0;
    virtual bool Eof() const = 0;
    virtual int RecordCount() const = 0;
    // Whether the fields can be read: open and not empty (after the end the
    // last record stays current).
    virtual bool HasRecord() const { return Active() && RecordCount() > 0; }
    // Field of the given name (without regard to case), -1 when none.
    virtual int FieldIndex(const QString& name) const = 0;
    virtual QString FieldName(int field) const = 0;
    virtual TReportFieldKind FieldKind(int field) const = 0;
    // The current record's value: typed, invalid for null.
    virtual QVariant Value(int field) const = 0;
    // The value as the field shows it (display format applied; a memo's full text).
    virtual QString Text(int field) const = 0;
    // A blob's bytes (empty for null).
    virtual QByteArray Bytes(int field) const = 0;
    // The field's display label (its name when it has none).
    virtual QString DisplayLabel(int field) const { return FieldName(field); }
    // The report runs with the position saved and restores it afterwards.
    virtual void BeginRun() {}
    virtual void EndRun() {}
};

// A report source over a data set (not owned). After the run the data set
// returns to the record that was current.
class TDataSetReportSource : public TReportDataSource {
public:
    explicit TDataSetReportSource(TDataSet* dataSet);
    TDataSet* DataSet() const { return dataSet_; }
    QString Name() const override;
    bool Active() const override;
    void First() override;
    void Next() override;
    bool Eof() const override;
    int RecordCount() const override;
    int FieldIndex(const QString& name) const override;
    QString FieldName(int field) const override;
    TReportFieldKind FieldKind(int field) const override;
    QVariant Value(int field) const override;
    QString Text(int field) const override;
    QByteArray Bytes(int field) const override;
    QString DisplayLabel(int field) const override;
    void BeginRun() override;
    void EndRun() override;

private:
    TDataSet* dataSet_;
    qint64 bookmark_ = -1;
    int runs_ = 0;
};

class TField;
// The text a report prints for a field: a memo's full text, otherwise the
// display text with the field's display format applied.
QString ReportFieldDisplayText(const TField* field);
