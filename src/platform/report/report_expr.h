#pragma once
// Expressions of report expression objects (TQRExpr, the braces of
// TQRExprMemo): numbers, 'texts', field references ("Field" of the report's
// data set, "DataSet.Field"), bound variables ("[name]"), the operators
// + - * / = <> < > <= >= AND OR NOT, and the functions IF, STR, UPPER,
// LOWER, PRETTY, COPY, LEN, TRIM, INT, FRAC (also FRA), SQRT, DIV, ROUND,
// FORMATNUMBER and FORMATNUMERIC, TYPEOF, DATE, TIME, NOW, TRUE, FALSE,
// ISNULL, the report variables PAGENUMBER, COLUMNNUMBER, REPORTTITLE,
// APPSTARTTIME, APPSTARTDATE, APPNAME, and the aggregates SUM, COUNT, MAX,
// MIN, AVERAGE, which accumulate over the detail records printed.
//
// Older stored expressions keep working: a final ";" is ignored, PARGNUMBER
// is PAGENUMBER, and FORMATUNMERIC(f<n) is FORMATNUMERIC(f,n).
//
// Values are QVariants: numbers as double, texts as QString, Booleans as
// bool, dates as QDateTime; a null field value is an invalid QVariant.
// An expression is parsed once and evaluated for every record.
#include <QHash>
#include <QString>
#include <QVariant>
#include <memory>

// What an expression reads while it is evaluated.
class TQRExprContext {
public:
    virtual ~TQRExprContext() = default;
    // The current value of a field: `qualifier` is the data set's name (empty
    // for the report's own data set). False when there is no such field.
    virtual bool FieldValue(const QString& qualifier, const QString& field, QVariant& value) = 0;
    // The report variables of the run ("PAGENUMBER", "COLUMNNUMBER",
    // "REPORTTITLE"); false when the context has none.
    virtual bool Variable(const QString& name, QVariant& value)
    {
        (void)name, (void)value;
        return false;
    }
};

class TQRExpression {
public:
    explicit TQRExpression(const QString& text = QString());
    ~TQRExpression();
    TQRExpression(TQRExpression&&) noexcept;
    TQRExpression& operator=(TQRExpression&&) noexcept;

    QString Text() const { return text_; }
    // The parse error (empty when the text parsed).
    QString Error() const { return error_; }
    bool IsValid() const { return error_.isEmpty(); }

    // Values of bound variables "[name]" (the name between the brackets, as
    // written). An unbound "[name]" reads the field of that name.
    void Bind(const QString& name, const QVariant& value) { bound_.insert(name, value); }
    void ClearBindings() { bound_.clear(); }
    const QHash<QString, QVariant>& Bindings() const { return bound_; }

    // The value; evaluation errors give an invalid QVariant and set `error`.
    QVariant Evaluate(TQRExprContext& context, QString* error = nullptr) const;
    // Aggregates: whether any, one more record counted, and back to none.
    bool HasAggregates() const;
    void UpdateAggregates(TQRExprContext& context);
    void ResetAggregates();

    struct Node;

private:
    QString text_;
    QString error_;
    std::unique_ptr<Node> root_;
    QHash<QString, QVariant> bound_;
};

// The text of an expression value, formatted by a mask when there is one
// (numbers by the number format, dates by the date format).
QString QRExprValueText(const QVariant& value, const QString& mask = QString());
