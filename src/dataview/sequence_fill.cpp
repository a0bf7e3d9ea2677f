#include "dataview/sequence_fill.h"

#include "platform/db/dataset.h"
#include "platform/errors.h"

namespace {
qint64 integerOf(const QString& text, bool emptyIsZero)
{
    const QString t = text.trimmed();
    if (t.isEmpty() && emptyIsZero)
        return 0;
    bool ok = false;
    const qint64 v = t.toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

QStringList currentTexts(const QList<TField*>& fields)
{
    QStringList texts;
    for (TField* f : fields)
        texts << f->AsString();
    return texts;
}
}  // namespace

SequenceFillSettings ParseSequenceFillSettings(const QString& initial, const QString& step, const QString& end)
{
    SequenceFillSettings s;
    s.initial = integerOf(initial, false);
    s.step = integerOf(step, false);
    s.end = integerOf(end, true);
    return s;
}

QString SequenceNumberText(qint64 value, bool fixedDigits, int digits)
{
    const QString plain = QString::number(qAbs(value));
    const QString sign = value < 0 ? QStringLiteral("-") : QString();
    if (!fixedDigits || digits <= plain.size())
        return sign + plain;
    return sign + plain.rightJustified(digits, QLatin1Char('0'));
}

SequenceFillResult FillSequence(TDataSet& ds, const QString& fieldName, const SequenceFillSettings& s,
                                const std::function<void(int, int)>& progress)
{
    SequenceFillResult result;
    TField* field = ds.FindField(fieldName);
    if (!ds.Active() || !field)
        return result;
    QList<TField*> compare;
    for (const QString& name : s.compareFields)
        if (TField* f = ds.FindField(name))
            compare << f;
    // The records are counted for the progress and filled from the first one.
    ds.Last();
    const int count = ds.RecordCount();
    ds.First();
    QStringList remembered = currentTexts(compare);
    const bool content = s.cyclic && s.contentMode;
    qint64 v = s.initial;
    // Each record takes the next number. Normally it counts on within a group
    // of equal compared fields and starts again at the initial value with a new
    // group; in content mode (cyclic only) a group shares one number and the
    // next group takes the next. Past the end value the fill stops, or starts
    // again at the initial value when cyclic.
    for (int position = 0; !ds.Eof(); ++position) {
        if (position > 0) {
            const QStringList now = currentTexts(compare);
            if (now != remembered) {
                v = content ? v + s.step : s.initial;
                remembered = now;
            } else if (!content) {
                v += s.step;
            }
        }
        if (s.end != 0 && v > s.end) {
            if (!s.cyclic) {
                result.stoppedAtEnd = true;
                return result;
            }
            v = s.initial;
        }
        ds.Edit();
        try {
            field->setAsString(s.prefix + SequenceNumberText(v, s.fixedDigits, s.digits) + s.suffix);
            ds.Post();
        } catch (...) {
            // The refused record keeps its old value.
            if (ds.State() == dsEdit)
                ds.Cancel();
            throw;
        }
        ++result.filled;
        ds.Next();
        if (progress)
            progress(position + 1, count);
    }
    return result;
}
