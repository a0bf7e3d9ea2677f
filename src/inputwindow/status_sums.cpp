/*
 * Gets column totals in two ways: as one SQL statement for the database, or by adding up the rows
 * a data set holds. For the SQL way, StatusSumsStatement builds the SELECT and AppendSumsCondition
 * then adds the Where part to the end of that same statement, so they run in this order.
 * SumShownRows needs neither and returns finished texts.
 */
#include "inputwindow/status_sums.h"

#include "core/schema.h"
#include "platform/db/dataset.h"
#include "platform/db/sql_scanner.h"

#include <QHash>

// For a source "Orders" the text ends in "FROM Orders"; for "select a from t;" it ends in "FROM
// (select a from t) AS A". The source's parameters are carried over because its markers stay in
// the text.
BoundSql StatusSumsStatement(const BoundSql& source, const QStringList& sumFields)
{
    BoundSql out;
    if (sumFields.isEmpty())
        return out;
    QStringList sums;
    for (const QString& f : sumFields)
        sums << QStringLiteral("SUM(") + BracketName(f) + QLatin1Char(')');
    QString text = QStringLiteral("SELECT ") + sums.join(QLatin1Char(',')) + QStringLiteral(" FROM ");
    const QString src = source.sql.trimmed();
    if (!src.toUpper().startsWith(QLatin1String("SELECT "))) {
        text += src;  // a table name
    } else {
        QString inner = src;
        // Inside the parentheses a semicolon would end the statement too early.
        if (inner.endsWith(QLatin1Char(';')))
            inner.chop(1);
        text += QLatin1Char('(') + inner + QStringLiteral(") AS A");
    }
    out.sql = text;
    out.params = source.params;
    return out;
}

// The Where is added unconditionally, so `into` must not have a condition of its own at its end
// yet.
void AppendSumsCondition(BoundSql& into, const BoundSql& condition)
{
    if (condition.sql.trimmed().isEmpty())
        return;
    // New names for the condition's values, free in both texts.
    BoundSql both(into.sql + QLatin1Char(' ') + condition.sql);
    both.params = into.params + condition.params;
    PlaceholderNumbers numbers(both);
    QHash<QString, QString> renamed;
    for (const SqlParam& p : condition.params) {
        bool number = false;
        p.name.toLongLong(&number);
        if (!number) {
            into.params.append(p);  // a named marker keeps its name
            continue;
        }
        // The new name goes into both the map and the parameter list, so text and values stay
        // matched: if take() gives "5" for "1", the marker ":1" is rewritten to ":5" below.
        const QString name = numbers.take();
        renamed.insert(p.name, name);
        into.params.append({name, p.value});
    }
    // Placeholders stand in the code, never inside quotes, names or comments.
    QString text;
    ScanSql(condition.sql, [&](SqlSegment kind, const QString& piece) {
        if (kind != SqlSegment::Code) {
            text += piece;
            return;
        }
        for (qsizetype i = 0; i < piece.size(); ++i) {
            text += piece[i];
            if (piece[i] != QLatin1Char(':'))
                continue;
            qsizetype j = i + 1;
            // The whole run of digits is taken, so ":12" is looked up as "12" and never as "1"
            // followed by a 2. Digits that name no parameter are copied unchanged.
            while (j < piece.size() && piece[j].isDigit())
                ++j;
            const QString digits = piece.mid(i + 1, j - i - 1);
            if (!digits.isEmpty() && renamed.contains(digits)) {
                text += renamed.value(digits);
                i = j - 1;
            }
        }
    });
    into.sql += QStringLiteral(" Where ") + text;
}

QStringList SumShownRows(TDataSet& ds, const QStringList& fields)
{
    QStringList texts;
    ds.RecordCount();  // every row is read
    // During an insert the last row index is left out: a count of 5 reads rows 0 to 3.
    const int rows = int(ds.rowCount()) - (ds.State() == dsInsert ? 1 : 0);
    for (const QString& name : fields) {
        const TField* f = ds.FindField(name);
        if (!f) {
            // An unknown field still gets a text, so the results stay in step with `fields`.
            texts << QString();
            continue;
        }
        // Integers are added in 64 bits, since a double loses exact whole numbers above 2^53.
        const bool whole = IsIntegerFieldType(f->DataType());
        qint64 wholeSum = 0;
        double sum = 0;
        bool any = false;
        for (int r = 0; r < rows; ++r) {
            const QVariant v = ds.valueAt(r, f->Index());
            if (!v.isValid() || v.isNull())
                continue;
            any = true;
            if (whole)
                wholeSum += v.toLongLong();
            else
                sum += v.toDouble();
        }
        // The flag separates a sum of zero from no values: 5 and -5 give "0", nulls alone give an
        // empty text.
        texts << (!any ? QString() : whole ? QString::number(wholeSum) : FieldValueText(QVariant(sum)));
    }
    return texts;
}
