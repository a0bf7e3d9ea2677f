// TField and TFields: a field reads and writes the current record's value
// of its column through its data set.
#include "platform/db/dataset_internal.h"
#include "platform/files/whole_file.h"

#include <QFile>
#include <QIODevice>

// A field holds no value of its own. It keeps a plain pointer to its data set and its column
// index, and reads and writes go through those two, so the data set must outlive any use of the
// field.
TField::TField(TDataSet* dataSet, int index, QString name, TFieldType type, int size)
    : dataSet_(dataSet), index_(index), name_(std::move(name)), type_(type), size_(size)
{
    DisplayLabel = name_;
}

// Size in bytes, with room for a terminator in the text types: a size of 10 gives 11 for ftString
// and (10 + 1) * 2 = 22 for ftWideString. A type not listed gives 0, so 0 does not mean that the
// value is empty.
int TField::DataSize() const
{
    switch (type_) {
    case ftString: case ftFixedChar: case ftGuid: return size_ + 1;
    case ftWideString: case ftFixedWideChar: return (size_ + 1) * 2;
    case ftSmallint: case ftWord: case ftBoolean: return 2;
    case ftInteger: case ftAutoInc: case ftDate: case ftTime: return 4;
    case ftLargeint: case ftFloat: case ftCurrency: case ftDateTime: return 8;
    case ftBCD: case ftFMTBcd: return 34;
    case ftBytes: case ftVarBytes: return size_;
    default: return 0;
    }
}

bool TField::IsNull() const
{
    const QVariant v = dataSet_->currentValue(index_);
    return !v.isValid() || v.isNull();
}

// Clearing is an ordinary write of an invalid variant, so it takes the same path through
// setCurrentValue as other writes.
void TField::Clear() { setAsVariant(QVariant()); }

QVariant TField::AsVariant() const { return dataSet_->currentValue(index_); }

void TField::setAsVariant(const QVariant& value) { dataSet_->setCurrentValue(this, value); }

QString TField::AsString() const { return FieldValueText(AsVariant()); }

QString FieldValueText(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 reads "0.3". From 1e15 on, the
    // 'g' format switches to an exponent.
    case QMetaType::Double: case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        // A date-time at exactly midnight reads as a bare date, so this text does not tell it from
        // a value without a time.
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    // Latin-1 maps each byte to one character, the counterpart of toLatin1 in setAsString.
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

// The order of the tests decides the result: a blob field takes the text as bytes, an empty text
// on a field that is neither text nor memo becomes null, and the rest is handed on as text. So
// "12" for an integer field reaches setCurrentValue still as a string.
void TField::setAsString(const QString& value)
{
    if (IsBlobFieldType(type_))
        setAsVariant(value.toLatin1());
    else if (value.isEmpty() && !IsTextFieldType(type_) && !IsMemoFieldType(type_))
        setAsVariant(QVariant());  // an empty text clears a number or date
    else
        setAsVariant(value);
}

namespace {
[[noreturn]] void convertError(const TField* f, const QVariant& v, const char* what)
{
    // The three texts are filled in by one arg call, so a "%2" inside the bad value is not taken
    // for a placeholder.
    throw EConvertError(QStringLiteral("'%1' is not a valid %2 value (field '%3')").arg(v.toString(), QLatin1String(what), f->FieldName()));
}

// A field's non-null value converted to `type`; EConvertError names the
// field when the value cannot be read that way.
QVariant coerced(const TField* f, const QVariant& v, TFieldType type, const char* what)
{
    bool ok = false;
    const QVariant c = qdb::coerceToFieldType(v, type, &ok);
    if (!ok)
        convertError(f, v, what);
    return c;
}
}  // namespace

// Reads through AsLargeInt, so a null gives 0 here too. The range is checked before narrowing:
// 3000000000 raises an error instead of wrapping to -1294967296.
int TField::AsInteger() const
{
    const qint64 n = AsLargeInt();
    if (n < INT_MIN || n > INT_MAX)
        throw EConvertError(QStringLiteral("Value %1 of field '%2' is out of the integer range").arg(n).arg(FieldName()));
    return int(n);
}

// Null reads as 0, so a caller that must tell null from zero has to ask IsNull first.
qint64 TField::AsLargeInt() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return 0;
    return coerced(this, v, ftLargeint, "integer").toLongLong();
}

double TField::AsFloat() const
{
    // A number of a browsed record is read where it is stored, without a
    // variant (scripts and reports read fields once per record).
    const TDataSet& d = *dataSet_;
    // The shortcut needs browse state and valid indexes; in any other case the value comes through
    // AsVariant below.
    if (d.state_ == dsBrowse && d.cur_ >= 0 && size_t(d.cur_) < d.view_.size() && size_t(index_) < d.store_.cols.size()) {
        const qdb::Column& c = d.store_.cols[size_t(index_)];
        // view_ maps shown positions to stored rows: with view_ {4, 7} and cur_ 1, row 7 of the
        // column is read. Indexing the column with cur_ would read another record once the view is
        // filtered or sorted.
        const size_t r = d.view_[size_t(d.cur_)];
        if (c.storage == qdb::Storage::Float || (c.storage == qdb::Storage::Int && c.type != ftBoolean)) {
            if (c.isNull(r))
                return 0;
            return c.storage == qdb::Storage::Float ? c.floats[r] : double(c.ints[r]);
        }
    }
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QTime) {
        const QDateTime dt = AsDateTime();
        // Dates become days since 1899-12-30 with the time as the fraction: 1900-01-01 06:00 gives
        // 2.25. The subtraction relies on dateTimeToMs counting its milliseconds from Julian day
        // 0.
        return double(qdb::dateTimeToMs(dt) - QDate(1899, 12, 30).toJulianDay() * qint64(86400000)) / 86400000.0;
    }
    return coerced(this, v, ftFloat, "floating point").toDouble();
}

bool TField::AsBoolean() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return false;
    return coerced(this, v, ftBoolean, "boolean").toBool();
}

// Null gives an invalid QDateTime, so callers should test isValid before using the parts.
QDateTime TField::AsDateTime() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return QDateTime();
    return coerced(this, v, ftDateTime, "date and time").toDateTime();
}

// Byte values are returned as stored; anything else is turned to text and encoded as UTF-8, which
// LoadFromStream decodes again for text and memo fields.
QByteArray TField::AsBytes() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return QByteArray();
    if (v.typeId() == QMetaType::QByteArray)
        return v.toByteArray();
    return v.toString().toUtf8();
}

QVariant TField::OldValue() const
{
    const TDataSet* ds = dataSet_;
    // A record being inserted has no earlier value, and without a current row there is nothing to
    // look up.
    if (ds->state_ == dsInsert || ds->cur_ < 0 || ds->cur_ >= int(ds->view_.size()))
        return QVariant();
    const uint32_t row = ds->view_[size_t(ds->cur_)];
    // Originals are keyed by stored row, not by view position, so a changed record is found
    // wherever the view shows it. A row without an entry has its old value still in the column.
    const auto it = ds->store_.originals.find(row);
    if (it != ds->store_.originals.end())
        return it->second[size_t(index_)];
    return ds->store_.cols[size_t(index_)].get(row);
}

// Reads from the stream's present position to its end. A stream that is not open is opened here
// and left open.
void TField::LoadFromStream(QIODevice& stream)
{
    if (!stream.isOpen() && !stream.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot read the stream for field '%1'").arg(FieldName()));
    const QByteArray data = stream.readAll();
    if (IsMemoFieldType(type_) || IsTextFieldType(type_))
        setAsVariant(QString::fromUtf8(data));
    else
        setAsVariant(data);
}

void TField::SaveToStream(QIODevice& stream) const
{
    if (!stream.isOpen() && !stream.open(QIODevice::WriteOnly))
        throw EDatabaseError(QStringLiteral("Cannot write the stream for field '%1'").arg(FieldName()));
    const QByteArray data = AsBytes();
    // A short write counts as a failure. A null or empty value writes zero bytes, which passes
    // this test.
    if (stream.write(data) != data.size())
        throw EDatabaseError(QStringLiteral("Cannot write the stream for field '%1'").arg(FieldName()));
}

void TField::LoadFromFile(const QString& path)
{
    QFile f(path);
    // Opening here lets the error name the path; LoadFromStream then finds the file already open.
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot open file '%1': %2").arg(path, f.errorString()));
    LoadFromStream(f);
}

void TField::SaveToFile(const QString& path) const
{
    WholeFileWriter file(path);
    QIODevice* out = file.open();
    if (!out)
        throw EDatabaseError(QStringLiteral("Cannot create file '%1': %2").arg(path, file.errorString()));
    SaveToStream(*out);
    // The commit comes only after the whole value was written; an exception from SaveToStream
    // leaves this method before it.
    if (!file.commit())
        throw EDatabaseError(QStringLiteral("Cannot write file '%1': %2").arg(path, file.errorString()));
}

// ---------------------------------------------------------------- TFields

TField* TFields::operator[](int i) const
{
    if (i < 0 || i >= Count())
        throw EDatabaseError(QStringLiteral("%1: field index %2 out of range (%3 fields)")
                                 .arg(owner_ ? owner_->objectName() : QString()).arg(i).arg(Count()));
    return items_[size_t(i)].get();
}

// Returns null for an unknown name. The pointer belongs to items_ and dies when the fields are
// made again or the data set is closed, so it must not be kept beyond that.
TField* TFields::FindField(const QString& name) const
{
    QString n = name.trimmed();
    // "[Order Date]" is looked up as "Order Date"; spaces inside the brackets stay part of the
    // name.
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    // An exact match wins over one that ignores case: with columns "id" and "ID", "ID" finds the
    // second, while "Id" finds the first.
    for (const auto& f : items_)
        if (f->FieldName() == n)
            return f.get();
    for (const auto& f : items_)
        if (f->FieldName().compare(n, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

// The throwing form of FindField, for callers that cannot go on without the field.
TField* TFields::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    const QString ds = owner_ ? owner_->displayName() : QString();
    throw EDatabaseError(QStringLiteral("%1: field '%2' not found").arg(ds, name));
}
