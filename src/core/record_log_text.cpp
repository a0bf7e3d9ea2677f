/*
 * Builds the operation log's detail texts from the current row of a data set. The change text
 * compares each non-binary field's old value with its present one, so it has to be made while the
 * data set still holds the old values; the insert and delete texts share one routine that lists
 * every field.
 */
#include "core/record_log_text.h"

#include "platform/db/dataset.h"

namespace {

const QString kLineEnd = QStringLiteral("\r\n");
const QString kBinary = QStringLiteral("(二进制类型,略)");

bool isBinary(const TField& f) { return IsBlobFieldType(f.DataType()); }

QString fieldLines(const TDataSet& dataSet, const QString& heading)
{
    QString text = heading + kLineEnd;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField* f = dataSet.Fields[i];
        text += QLatin1Char('[') + f->FieldName() + QStringLiteral("]:") + (isBinary(*f) ? kBinary : f->AsString()) +
                kLineEnd;
    }
    return text;
}

}  // namespace

QString RecordChangeLogText(const TDataSet& dataSet)
{
    QString text = QStringLiteral("修改的内容变动如下:") + kLineEnd;
    for (int i = 0; i < dataSet.FieldCount(); ++i) {
        const TField* f = dataSet.Fields[i];
        if (isBinary(*f))
            continue;
        const QString name = QLatin1Char('[') + f->FieldName() + QLatin1Char(']');
        // Put in front of the heading already in `text`. The field then still takes part in the
        // comparison below.
        if (f->DataType() == ftAutoInc)
            text.prepend(QStringLiteral("记录标识:") + name + QLatin1Char('=') + f->AsString() + kLineEnd);
        const QVariant old = f->OldValue();
        // Null is kept apart from an empty text: a change from null to "" gives the line
        // "[Name]:(Null)->".
        const bool oldNull = !old.isValid() || old.isNull();
        const bool newNull = f->IsNull();
        const QString oldText = FieldValueText(old);
        const QString newText = f->AsString();
        // Values are compared as texts, so a change that leaves the text the same is not logged.
        // Two nulls match none of the three branches and give no line.
        if (!oldNull && !newNull && oldText != newText)
            text += name + QLatin1Char(':') + oldText + QStringLiteral("->") + newText + kLineEnd;
        else if (oldNull && !newNull)
            text += name + QStringLiteral(":(Null)->") + newText + kLineEnd;
        else if (!oldNull && newNull)
            text += name + QLatin1Char(':') + oldText + QStringLiteral("->(Null)") + kLineEnd;
    }
    return text;
}

QString RecordInsertLogText(const TDataSet& dataSet)
{
    return fieldLines(dataSet, QStringLiteral("增加的记录内容如下:"));
}

QString RecordDeleteLogText(const TDataSet& dataSet)
{
    return fieldLines(dataSet, QStringLiteral("删除的记录内容如下:"));
}
