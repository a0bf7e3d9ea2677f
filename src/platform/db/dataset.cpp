#include "platform/db/dataset.h"
#include "platform/db/db_driver.h"

#include <QFile>
#include <QIODevice>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <cstring>

using qdb::Column;
using qdb::Storage;

namespace {

// Stored-row status of a row whose delete was written: it is gone for good.
constexpr uint8_t kGone = 4;

QString typeLabel(TFieldType t) { return FieldTypeName(t).mid(2); }

inline unsigned char foldAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + 32 : c; }

// Text order: UTF-8 bytes (code point order) with ASCII letters folded.
int compareTextCI(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = foldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = foldAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// The first eight bytes of a text in that order, as one number.
inline uint64_t textPrefixKey(std::string_view s)
{
    uint64_t k = 0;
    for (size_t i = 0; i < 8; ++i)
        k = (k << 8) | (i < s.size() ? foldAscii(static_cast<unsigned char>(s[i])) : 0u);
    return k;
}

// Byte-wise LIKE with ASCII case folding; "%" any run, "_" one character.
bool likeBytes(const unsigned char* s, const unsigned char* se, const unsigned char* p, const unsigned char* pe)
{
    const unsigned char* starP = nullptr;
    const unsigned char* starS = nullptr;
    while (s < se) {
        if (p < pe && *p == '%') {
            starP = ++p;
            starS = s;
            continue;
        }
        if (p < pe && *p == '_') {
            ++p;
            ++s;
            while (s < se && (*s & 0xC0) == 0x80)
                ++s;
            continue;
        }
        if (p < pe && foldAscii(*p) == foldAscii(*s)) {
            ++p;
            ++s;
            continue;
        }
        if (starP) {
            p = starP;
            s = ++starS;
            continue;
        }
        return false;
    }
    while (p < pe && *p == '%')
        ++p;
    return p == pe;
}

// A LIKE pattern in the byte form: "*" becomes "%", "?" becomes "_".
QByteArray likePatternBytes(const QString& pattern)
{
    QString p = pattern;
    p.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
    return p.toUtf8();
}

int compareVariants(const QVariant& a, const QVariant& b, TFieldType t, bool caseInsensitive)
{
    const bool an = !a.isValid() || a.isNull(), bn = !b.isValid() || b.isNull();
    if (an || bn)
        return an == bn ? 0 : (an ? -1 : 1);
    switch (qdb::storageFor(t)) {
    case Storage::Int: case Storage::Float: {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Storage::DateTime: {
        const qint64 x = qdb::dateTimeToMs(a.toDateTime()), y = qdb::dateTimeToMs(b.toDateTime());
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    case Storage::Bytes: {
        const QByteArray x = a.toByteArray(), y = b.toByteArray();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    default:
        return a.toString().compare(b.toString(), caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
    }
}

QStringList splitFieldList(const QString& names)
{
    QStringList out;
    for (QString n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        n = n.trimmed();
        if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
            n = n.mid(1, n.size() - 2);
        if (!n.isEmpty())
            out << n;
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- TField

TField::TField(TDataSet* dataSet, int index, QString name, TFieldType type, int size)
    : dataSet_(dataSet), index_(index), name_(std::move(name)), type_(type), size_(size)
{
    DisplayLabel = name_;
}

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

void TField::Clear() { setAsVariant(QVariant()); }

QVariant TField::AsVariant() const { return dataSet_->currentValue(index_); }

void TField::setAsVariant(const QVariant& value) { dataSet_->setCurrentValue(this, value); }

QString TField::AsString() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: case QMetaType::Float: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        if (dt.time() == QTime(0, 0))
            return dt.date().toString(QStringLiteral("yyyy-MM-dd"));
        return dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray: return QString::fromLatin1(v.toByteArray());
    default: return v.toString();
    }
}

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

int TField::AsInteger() const
{
    const qint64 n = AsLargeInt();
    if (n < INT_MIN || n > INT_MAX)
        throw EConvertError(QStringLiteral("Value %1 of field '%2' is out of the integer range").arg(n).arg(FieldName()));
    return int(n);
}

qint64 TField::AsLargeInt() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return 0;
    return coerced(this, v, ftLargeint, "integer").toLongLong();
}

double TField::AsFloat() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.typeId() == QMetaType::QDateTime || v.typeId() == QMetaType::QDate || v.typeId() == QMetaType::QTime) {
        const QDateTime dt = AsDateTime();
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

QDateTime TField::AsDateTime() const
{
    const QVariant v = AsVariant();
    if (!v.isValid() || v.isNull())
        return QDateTime();
    return coerced(this, v, ftDateTime, "date and time").toDateTime();
}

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
    if (ds->state_ == dsInsert || ds->cur_ < 0 || ds->cur_ >= int(ds->view_.size()))
        return QVariant();
    const uint32_t row = ds->view_[size_t(ds->cur_)];
    const auto it = ds->store_.originals.find(row);
    if (it != ds->store_.originals.end())
        return it->second[size_t(index_)];
    return ds->store_.cols[size_t(index_)].get(row);
}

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
    if (stream.write(data) != data.size())
        throw EDatabaseError(QStringLiteral("Cannot write the stream for field '%1'").arg(FieldName()));
}

void TField::LoadFromFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDatabaseError(QStringLiteral("Cannot open file '%1': %2").arg(path, f.errorString()));
    LoadFromStream(f);
}

void TField::SaveToFile(const QString& path) const
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EDatabaseError(QStringLiteral("Cannot create file '%1': %2").arg(path, f.errorString()));
    SaveToStream(f);
}

// ---------------------------------------------------------------- TFields

TField* TFields::operator[](int i) const
{
    if (i < 0 || i >= Count())
        throw EDatabaseError(QStringLiteral("%1: field index %2 out of range (%3 fields)")
                                 .arg(owner_ ? owner_->objectName() : QString()).arg(i).arg(Count()));
    return items_[size_t(i)].get();
}

TField* TFields::FindField(const QString& name) const
{
    QString n = name.trimmed();
    if (n.startsWith(QLatin1Char('[')) && n.endsWith(QLatin1Char(']')))
        n = n.mid(1, n.size() - 2);
    for (const auto& f : items_)
        if (f->FieldName() == n)
            return f.get();
    for (const auto& f : items_)
        if (f->FieldName().compare(n, Qt::CaseInsensitive) == 0)
            return f.get();
    return nullptr;
}

TField* TFields::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name))
        return f;
    const QString ds = owner_ ? owner_->displayName() : QString();
    throw EDatabaseError(QStringLiteral("%1: field '%2' not found").arg(ds, name));
}

// ---------------------------------------------------------------- TDataSet

struct TDataSet::CompiledFilter {
    enum LikeKind : uint8_t { General, Contains, Prefix, Suffix, Exact };
    struct Node {
        FilterNode::Kind kind = FilterNode::Empty;
        int col = -1;
        FilterOp op = FilterOp::Eq;
        QVariant value;     // coerced to the field's type
        bool valueIsNull = false;
        double number = 0;  // numeric value
        qint64 ms = 0;      // date-time value
        std::string text;   // text value, UTF-8
        QByteArray like;    // LIKE pattern bytes ("%" any run, "_" one character)
        LikeKind likeKind = General;
        std::string literal;  // the pattern without its outer "%", ASCII folded
        std::vector<Node> children;
    };
    Node root;

    static void prepare(Node& n)
    {
        if (n.op != FilterOp::Like && n.op != FilterOp::NotLike)
            return;
        const QByteArray& p = n.like;
        int b = 0, e = int(p.size());
        const bool lead = b < e && p[b] == '%';
        while (b < e && p[b] == '%')
            ++b;
        const bool trail = e > b && p[e - 1] == '%';
        while (e > b && p[e - 1] == '%')
            --e;
        const QByteArray mid = p.mid(b, e - b);
        if (mid.contains('%') || mid.contains('_'))
            return;
        n.literal.clear();
        for (char c : mid)
            n.literal += char(foldAscii(static_cast<unsigned char>(c)));
        n.likeKind = lead && trail ? Contains : lead ? Suffix : trail ? Prefix : Exact;
        if (mid.isEmpty())
            n.likeKind = (lead || trail) ? Contains : Exact;
    }

    static bool likeText(const Node& n, std::string_view s)
    {
        const std::string& lit = n.literal;
        auto eqAt = [&](size_t at) {
            for (size_t k = 0; k < lit.size(); ++k)
                if (foldAscii(static_cast<unsigned char>(s[at + k])) != static_cast<unsigned char>(lit[k]))
                    return false;
            return true;
        };
        switch (n.likeKind) {
        case Contains: {
            if (lit.empty())
                return true;
            if (s.size() < lit.size())
                return false;
            // Candidates by memchr for both cases of the first byte.
            const char lo = lit[0];
            const char up = (lo >= 'a' && lo <= 'z') ? char(lo - 32) : lo;
            const size_t last = s.size() - lit.size();
            size_t from = 0;
            while (from <= last) {
                const size_t span = last - from + 1;
                const char* base = s.data() + from;
                const char* a = static_cast<const char*>(std::memchr(base, lo, span));
                const char* b = up != lo ? static_cast<const char*>(std::memchr(base, up, a ? size_t(a - base) : span)) : nullptr;
                const char* hit = b ? b : a;
                if (!hit)
                    return false;
                const size_t at = size_t(hit - s.data());
                if (eqAt(at))
                    return true;
                from = at + 1;
            }
            return false;
        }
        case Prefix: return s.size() >= lit.size() && eqAt(0);
        case Suffix: return s.size() >= lit.size() && eqAt(s.size() - lit.size());
        case Exact: return s.size() == lit.size() && eqAt(0);
        case General: break;
        }
        return likeBytes(reinterpret_cast<const unsigned char*>(s.data()), reinterpret_cast<const unsigned char*>(s.data()) + s.size(),
                         reinterpret_cast<const unsigned char*>(n.like.constData()),
                         reinterpret_cast<const unsigned char*>(n.like.constData()) + n.like.size());
    }

    static bool eval(const Node& n, const qdb::RowStore& store, uint32_t row)
    {
        switch (n.kind) {
        case FilterNode::Empty: return true;
        case FilterNode::And:
            for (const auto& c : n.children)
                if (!eval(c, store, row))
                    return false;
            return true;
        case FilterNode::Or:
            for (const auto& c : n.children)
                if (eval(c, store, row))
                    return true;
            return false;
        case FilterNode::Not: return n.children.empty() || !eval(n.children[0], store, row);
        case FilterNode::Condition: break;
        }
        const Column& col = store.cols[size_t(n.col)];
        const bool isNull = col.isNull(row);
        switch (n.op) {
        case FilterOp::IsNull: return isNull;
        case FilterOp::IsNotNull: return !isNull;
        case FilterOp::Like: case FilterOp::NotLike: {
            if (isNull)
                return false;
            bool m;
            if (col.storage == Storage::Text) {
                m = likeText(n, col.bytesView(row));
            } else {
                const QByteArray t = col.get(row).toString().toUtf8();
                m = likeText(n, std::string_view(t.constData(), size_t(t.size())));
            }
            return n.op == FilterOp::Like ? m : !m;
        }
        default: break;
        }
        if (n.valueIsNull) {
            // "= NULL" tests for null, "<> NULL" for a value.
            if (n.op == FilterOp::Eq)
                return isNull;
            if (n.op == FilterOp::Ne)
                return !isNull;
            return false;
        }
        if (isNull)
            return false;
        int cmp;
        switch (col.storage) {
        case Storage::Int: {
            const double a = double(col.ints[row]);
            cmp = a < n.number ? -1 : (a > n.number ? 1 : 0);
            break;
        }
        case Storage::Float: {
            const double a = col.floats[row];
            cmp = a < n.number ? -1 : (a > n.number ? 1 : 0);
            break;
        }
        case Storage::DateTime: {
            const qint64 a = col.ints[row];
            cmp = a < n.ms ? -1 : (a > n.ms ? 1 : 0);
            break;
        }
        case Storage::Text: cmp = compareTextCI(col.bytesView(row), n.text); break;
        default: cmp = compareVariants(col.get(row), n.value, col.type, true); break;
        }
        switch (n.op) {
        case FilterOp::Eq: return cmp == 0;
        case FilterOp::Ne: return cmp != 0;
        case FilterOp::Lt: return cmp < 0;
        case FilterOp::Le: return cmp <= 0;
        case FilterOp::Gt: return cmp > 0;
        case FilterOp::Ge: return cmp >= 0;
        default: return false;
        }
    }
};

TDataSet::TDataSet(QObject* owner) : QObject(owner) { Fields.owner_ = this; }

TDataSet::~TDataSet()
{
    closeQuietly();
    unlinkMaster();
}

void TDataSet::closeQuietly()
{
    BeforeOpen = AfterOpen = BeforeClose = AfterClose = nullptr;
    BeforeInsert = AfterInsert = BeforeEdit = AfterEdit = nullptr;
    BeforePost = AfterPost = BeforeCancel = AfterCancel = nullptr;
    BeforeDelete = AfterDelete = BeforeScroll = AfterScroll = nullptr;
    OnNewRecord = BeforeRefresh = AfterRefresh = nullptr;
    OnPostError = OnDeleteError = OnEditError = nullptr;
    for (const auto& f : Fields)
        f->OnChange = nullptr;
    const QSignalBlocker block(this);
    try {
        Close();
    } catch (...) {
    }
}

QString TDataSet::displayName() const
{
    return objectName().isEmpty() ? QStringLiteral("Data set") : QStringLiteral("Data set '%1'").arg(objectName());
}

void TDataSet::DatabaseError(const QString& message) const
{
    throw EDatabaseError(displayName() + QStringLiteral(": ") + message);
}

void TDataSet::CheckActive() const
{
    if (state_ == dsInactive)
        DatabaseError(QStringLiteral("cannot perform this operation on a closed data set"));
}

void TDataSet::fire(const TDataSetNotifyEvent& ev)
{
    if (ev)
        ev(this);
}

void TDataSet::setState(TDataSetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    if (!ControlsDisabled())
        emit stateChanged(int(s));
    else
        pendingReset_ = true;
}

void TDataSet::notifyReset()
{
    if (ControlsDisabled()) {
        pendingReset_ = true;
        return;
    }
    emit layoutReset();
    emit currentChanged(currentRow());
}

void TDataSet::InternalOpen() {}

void TDataSet::setColumns(std::vector<qdb::ColumnMeta> columns) { columns_ = std::move(columns); }

void TDataSet::createFields()
{
    Fields.items_.clear();
    for (size_t i = 0; i < columns_.size(); ++i) {
        const auto& c = columns_[i];
        auto f = std::make_unique<TField>(this, int(i), c.name, c.type, c.size);
        f->precision_ = c.precision;
        f->origin_ = c.table.isEmpty() ? QString() : c.table + QLatin1Char('.') + (c.origin.isEmpty() ? c.name : c.origin);
        f->key_ = c.primaryKey;
        f->ReadOnly = c.type == ftAutoInc;
        Fields.items_.push_back(std::move(f));
    }
}

void TDataSet::setActive(bool active)
{
    if (active)
        Open();
    else
        Close();
}

void TDataSet::Open()
{
    if (Active())
        return;
    fire(BeforeOpen);
    store_.clear();
    columns_.clear();
    try {
        InternalOpen();
        createFields();
        state_ = dsBrowse;
        compileFilter();
        linkToMaster();
        rebuildView(false);
    } catch (...) {
        state_ = dsInactive;
        unlinkMaster();
        Fields.items_.clear();
        store_.clear();
        columns_.clear();
        view_.clear();
        compiled_.reset();
        throw;
    }
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    state_ = dsInactive;
    setState(dsBrowse);
    notifyReset();
    fire(AfterOpen);
    if (!IsEmpty())
        fire(AfterScroll);
}

void TDataSet::Close()
{
    if (!Active())
        return;
    fire(BeforeClose);
    buf_.clear();
    changed_.clear();
    modified_ = false;
    unlinkMaster();
    InternalClose();
    state_ = dsBrowse;  // so fields read nothing while being removed
    view_.clear();
    cur_ = -1;
    eof_ = bof_ = true;
    store_.clear();
    Fields.items_.clear();
    columns_.clear();
    compiled_.reset();
    sortKeys_.clear();  // parsed again from the sort text on the next open
    setState(dsInactive);
    notifyReset();
    fire(AfterClose);
}

void TDataSet::Requery()
{
    CheckActive();
    CheckBrowseMode();
    fire(BeforeRefresh);
    // Remember the current record by its key values, else by position.
    std::vector<int> keyCols;
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].primaryKey)
            keyCols.push_back(int(i));
    std::vector<QVariant> key;
    const int oldPos = cur_;
    if (cur_ >= 0)
        for (int c : keyCols)
            key.push_back(store_.cols[size_t(c)].get(view_[size_t(cur_)]));
    const auto oldColumns = columns_;
    store_.clear();
    columns_.clear();
    try {
        InternalOpen();
    } catch (...) {
        // Keep the data set usable: it is closed cleanly.
        columns_ = oldColumns;
        Close();
        throw;
    }
    bool sameLayout = columns_.size() == oldColumns.size();
    for (size_t i = 0; sameLayout && i < columns_.size(); ++i)
        sameLayout = columns_[i].name == oldColumns[i].name && columns_[i].type == oldColumns[i].type;
    if (!sameLayout) {
        createFields();
        sortKeys_.clear();
    }
    compileFilter();
    rebuildView(false);
    int pos = -1;
    if (!key.empty()) {
        for (size_t r = 0; r < view_.size() && pos < 0; ++r) {
            bool eq = true;
            for (size_t k = 0; k < keyCols.size() && eq; ++k)
                eq = compareVariants(store_.cols[size_t(keyCols[k])].get(view_[r]), key[k], columns_[size_t(keyCols[k])].type, false) == 0;
            if (eq)
                pos = int(r);
        }
    }
    if (pos < 0)
        pos = view_.empty() ? -1 : std::clamp(oldPos, 0, int(view_.size()) - 1);
    cur_ = pos;
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    notifyReset();
    fire(AfterRefresh);
    if (!IsEmpty())
        fire(AfterScroll);
}

bool TDataSet::IsEmpty() const { return view_.empty() && state_ != dsInsert; }

int TDataSet::RecordCount() const { return state_ == dsInactive ? 0 : int(view_.size()); }

int TDataSet::RecNo() const
{
    if (state_ == dsInsert)
        return insertPos_ + 1;
    return cur_ < 0 ? 0 : cur_ + 1;
}

int TDataSet::currentRow() const
{
    if (state_ == dsInsert)
        return insertPos_;
    return cur_;
}

void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

void TDataSet::CheckBrowseModeForNavigation() { CheckBrowseMode(); }

void TDataSet::moveTo(int pos)
{
    if (view_.empty()) {
        cur_ = -1;
        return;
    }
    cur_ = std::clamp(pos, 0, int(view_.size()) - 1);
}

void TDataSet::afterMove()
{
    if (!ControlsDisabled())
        emit currentChanged(cur_);
    else
        pendingReset_ = true;
    fire(AfterScroll);
}

void TDataSet::First()
{
    CheckActive();
    CheckBrowseModeForNavigation();
    fire(BeforeScroll);
    moveTo(0);
    bof_ = true;
    eof_ = view_.empty();
    afterMove();
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseModeForNavigation();
    fire(BeforeScroll);
    moveTo(int(view_.size()) - 1);
    eof_ = true;
    bof_ = view_.empty();
    afterMove();
}

void TDataSet::Next() { MoveBy(1); }
void TDataSet::Prior() { MoveBy(-1); }

int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseModeForNavigation();
    fire(BeforeScroll);
    bof_ = eof_ = false;
    int moved = 0;
    const int n = int(view_.size());
    if (n == 0) {
        bof_ = eof_ = true;
    } else if (distance > 0) {
        const int target = cur_ + distance;
        if (target > n - 1) {
            moved = n - 1 - cur_;
            cur_ = n - 1;
            eof_ = true;
        } else {
            moved = distance;
            cur_ = target;
        }
    } else if (distance < 0) {
        const int target = cur_ + distance;
        if (target < 0) {
            moved = -cur_;
            cur_ = 0;
            bof_ = true;
        } else {
            moved = distance;
            cur_ = target;
        }
    }
    afterMove();
    return moved;
}

void TDataSet::setRecNo(int recNo)
{
    CheckActive();
    CheckBrowseModeForNavigation();
    if (recNo < 1 || recNo > int(view_.size()))
        return;
    fire(BeforeScroll);
    moveTo(recNo - 1);
    bof_ = cur_ == 0;
    eof_ = false;
    afterMove();
}

std::vector<int> TDataSet::fieldIndexes(const QString& names) const
{
    std::vector<int> out;
    for (const QString& n : splitFieldList(names))
        out.push_back(FieldByName(n)->Index());
    return out;
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options)
{
    CheckActive();
    CheckBrowseMode();
    const std::vector<int> cols = fieldIndexes(keyFields);
    if (cols.empty())
        return false;
    QVariantList values;
    if (cols.size() > 1 && keyValues.typeId() == QMetaType::QVariantList)
        values = keyValues.toList();
    else
        values << keyValues;
    if (values.size() != int(cols.size()))
        DatabaseError(QStringLiteral("Locate: %1 field(s) but %2 value(s)").arg(cols.size()).arg(values.size()));
    // Key values in the fields' types; a value that cannot be converted matches nothing.
    std::vector<QVariant> keys;
    for (size_t k = 0; k < cols.size(); ++k) {
        const TFieldType t = columns_[size_t(cols[k])].type;
        if ((options & loPartialKey) && (IsTextFieldType(t) || IsMemoFieldType(t))) {
            keys.push_back(values[int(k)].toString());
            continue;
        }
        bool ok = false;
        QVariant c = qdb::coerceToFieldType(values[int(k)], t, &ok);
        if (!ok)
            return false;
        keys.push_back(c);
    }
    const bool ci = options & loCaseInsensitive;
    for (size_t r = 0; r < view_.size(); ++r) {
        bool match = true;
        for (size_t k = 0; k < cols.size() && match; ++k) {
            const Column& col = store_.cols[size_t(cols[k])];
            const QVariant v = col.get(view_[r]);
            const TFieldType t = col.type;
            if ((options & loPartialKey) && (IsTextFieldType(t) || IsMemoFieldType(t)) && !keys[k].isNull()) {
                match = !v.isNull() && v.toString().startsWith(keys[k].toString(), ci ? Qt::CaseInsensitive : Qt::CaseSensitive);
            } else {
                match = compareVariants(v, keys[k], t, ci) == 0 &&
                        (v.isNull() == (keys[k].isNull() || !keys[k].isValid()));
            }
        }
        if (match) {
            fire(BeforeScroll);
            cur_ = int(r);
            bof_ = eof_ = false;
            afterMove();
            return true;
        }
    }
    return false;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields)
{
    CheckActive();
    const int saved = cur_;
    const bool sBof = bof_, sEof = eof_;
    const auto savedAfter = AfterScroll;
    const auto savedBefore = BeforeScroll;
    QVariant result;
    // A lookup does not move the cursor visibly: scroll events are held.
    AfterScroll = nullptr;
    BeforeScroll = nullptr;
    ++disableCount_;
    try {
        if (Locate(keyFields, keyValues, 0)) {
            const std::vector<int> cols = fieldIndexes(resultFields);
            if (cols.size() == 1) {
                result = currentValue(cols[0]);
            } else {
                QVariantList l;
                for (int c : cols)
                    l << currentValue(c);
                result = l;
            }
        }
    } catch (...) {
        AfterScroll = savedAfter;
        BeforeScroll = savedBefore;
        --disableCount_;
        cur_ = saved;
        throw;
    }
    cur_ = saved;
    bof_ = sBof;
    eof_ = sEof;
    AfterScroll = savedAfter;
    BeforeScroll = savedBefore;
    --disableCount_;
    return result;
}

QString TDataSet::CannotModifyReason() const { return QStringLiteral("cannot modify a read-only data set"); }

bool TDataSet::CanModify() const
{
    return Active() && !ReadOnly && lockType_ != ltReadOnly && ProviderCanModify();
}

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == dsEdit || state_ == dsInsert)
        return;
    if (view_.empty()) {
        Insert();
        return;
    }
    if (!CanModify())
        DatabaseError(CannotModifyReason());
    fire(BeforeEdit);
    buf_ = store_.rowValues(currentStoredRow());
    changed_.assign(buf_.size(), 0);
    modified_ = false;
    setState(dsEdit);
    fire(AfterEdit);
}

void TDataSet::Insert() { insertRecord(false); }
void TDataSet::Append() { insertRecord(true); }

void TDataSet::insertRecord(bool append)
{
    CheckActive();
    CheckBrowseMode();
    if (!CanModify())
        DatabaseError(CannotModifyReason());
    fire(BeforeInsert);
    fire(BeforeScroll);
    if (append && !view_.empty())
        cur_ = int(view_.size()) - 1;  // an append leaves the cursor on the last record
    curBeforeInsert_ = cur_;
    insertPos_ = append ? int(view_.size()) : (cur_ < 0 ? 0 : cur_);
    buf_.assign(columns_.size(), QVariant());
    changed_.assign(columns_.size(), 0);
    modified_ = false;
    // A detail record starts with its link fields set from the master.
    if (masterLinked_) {
        const std::vector<int> idx = fieldIndexes(indexFieldNames_);
        for (size_t k = 0; k < idx.size() && k < masterValues_.size(); ++k) {
            bool ok = false;
            const QVariant c = qdb::coerceToFieldType(masterValues_[k], columns_[size_t(idx[k])].type, &ok);
            if (ok && !c.isNull()) {
                buf_[size_t(idx[k])] = c;
                changed_[size_t(idx[k])] = 1;
            }
        }
    }
    setState(dsInsert);
    if (!ControlsDisabled())
        emit rowInserted(insertPos_);
    else
        pendingReset_ = true;
    try {
        fire(OnNewRecord);
    } catch (...) {
        // The insert is taken back: the data set stays as it was.
        state_ = dsBrowse;
        buf_.clear();
        changed_.clear();
        cur_ = curBeforeInsert_;
        if (!ControlsDisabled()) {
            emit rowRemoved(insertPos_);
            emit stateChanged(int(dsBrowse));
        }
        throw;
    }
    modified_ = false;
    if (!ControlsDisabled())
        emit currentChanged(insertPos_);
    fire(AfterInsert);
    fire(AfterScroll);
}

namespace {
// Runs a write of a post or delete; when it fails, the data set's error event
// decides: retry the write, abort silently, or let the error through.
template <class Write>
void WriteWithErrorEvent(TDataSet* ds, const TDataSetErrorEvent& onError, Write write)
{
    for (;;) {
        try {
            write();
            return;
        } catch (EDatabaseError& e) {
            TDataAction action = daFail;
            if (onError)
                onError(ds, e, action);
            if (action == daRetry)
                continue;
            if (action == daAbort)
                Abort();
            throw;
        }
    }
}
}  // namespace

void TDataSet::Post()
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    fire(BeforePost);
    if (state_ != dsEdit && state_ != dsInsert)
        return;  // a handler posted or cancelled already
    for (const auto& f : Fields) {
        if (f->Required && !f->ReadOnly && buf_[size_t(f->Index())].isNull())
            DatabaseError(QStringLiteral("field '%1' must have a value").arg(f->FieldName()));
    }
    const bool batch = lockType_ == ltBatchOptimistic;
    const bool inserting = state_ == dsInsert;
    WriteWithErrorEvent(this, OnPostError, [&] {
        if (inserting) {
            std::vector<QVariant> values = buf_;
            for (size_t i = 0; i < values.size(); ++i)
                if (!changed_[i])
                    values[i] = QVariant();
            if (!batch)
                WriteInsert(values);
            const uint32_t row = store_.appendRow(values);
            store_.status[row] = batch ? usInserted : usUnmodified;
            const int pos = std::clamp(insertPos_, 0, int(view_.size()));
            view_.insert(view_.begin() + pos, row);
            cur_ = pos;
        } else {
            const uint32_t row = currentStoredRow();
            bool any = false;
            for (uint8_t c : changed_)
                any = any || c;
            if (any) {
                std::vector<QVariant> oldValues = store_.rowValues(row);
                std::vector<QVariant> values = buf_;
                if (batch) {
                    if (store_.status[row] == usUnmodified) {
                        store_.originals[row] = oldValues;
                        store_.status[row] = usModified;
                    }
                } else {
                    const auto it = store_.originals.find(row);
                    WriteUpdate(it != store_.originals.end() ? it->second : oldValues, values, changed_);
                }
                store_.setRow(row, values);
            }
        }
    });
    buf_.clear();
    changed_.clear();
    modified_ = false;
    eof_ = bof_ = false;
    setState(dsBrowse);
    if (!ControlsDisabled()) {
        emit rowChanged(cur_);
        emit fieldChanged(nullptr);
    } else {
        pendingReset_ = true;
    }
    fire(AfterPost);
}

void TDataSet::Cancel()
{
    if (state_ != dsEdit && state_ != dsInsert)
        return;
    fire(BeforeCancel);
    const bool wasInsert = state_ == dsInsert;
    if (wasInsert)
        fire(BeforeScroll);
    buf_.clear();
    changed_.clear();
    modified_ = false;
    const int removedAt = insertPos_;
    if (wasInsert)
        moveTo(curBeforeInsert_);
    setState(dsBrowse);
    if (!ControlsDisabled()) {
        if (wasInsert)
            emit rowRemoved(removedAt);
        else if (cur_ >= 0)
            emit rowChanged(cur_);
        emit currentChanged(cur_);
        emit fieldChanged(nullptr);
    } else {
        pendingReset_ = true;
    }
    fire(AfterCancel);
    if (wasInsert)
        fire(AfterScroll);
}

void TDataSet::Delete()
{
    CheckActive();
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (view_.empty())
        DatabaseError(QStringLiteral("cannot perform this operation on an empty data set"));
    if (!CanModify())
        DatabaseError(CannotModifyReason());
    fire(BeforeDelete);
    if (view_.empty() || cur_ < 0)
        DatabaseError(QStringLiteral("cannot perform this operation on an empty data set"));
    fire(BeforeScroll);
    const bool batch = lockType_ == ltBatchOptimistic;
    const uint32_t row = currentStoredRow();
    WriteWithErrorEvent(this, OnDeleteError, [&] {
        if (!batch) {
            const auto it = store_.originals.find(row);
            WriteDelete(it != store_.originals.end() ? it->second : store_.rowValues(row));
        }
    });
    if (batch) {
        if (store_.status[row] == usInserted) {
            store_.status[row] = kGone;
        } else {
            if (store_.status[row] == usUnmodified)
                store_.originals[row] = store_.rowValues(row);
            store_.status[row] = usDeleted;
        }
    } else {
        store_.status[row] = kGone;
        store_.originals.erase(row);
    }
    buf_.clear();
    changed_.clear();
    modified_ = false;
    const int pos = cur_;
    view_.erase(view_.begin() + pos);
    if (cur_ >= int(view_.size()))
        cur_ = int(view_.size()) - 1;
    eof_ = view_.empty() || pos >= int(view_.size());
    bof_ = view_.empty();
    setState(dsBrowse);
    if (!ControlsDisabled()) {
        emit rowRemoved(pos);
        emit currentChanged(cur_);
    } else {
        pendingReset_ = true;
    }
    fire(AfterDelete);
    fire(AfterScroll);
}

QVariant TDataSet::currentValue(int col) const
{
    if (state_ == dsInactive)
        return QVariant();
    if ((state_ == dsEdit || state_ == dsInsert) && size_t(col) < buf_.size())
        return buf_[size_t(col)];
    if (cur_ < 0 || cur_ >= int(view_.size()))
        return QVariant();
    return store_.cols[size_t(col)].get(view_[size_t(cur_)]);
}

void TDataSet::setCurrentValue(TField* field, const QVariant& value)
{
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert)
        DatabaseError(QStringLiteral("not in edit or insert mode (field '%1')").arg(field->FieldName()));
    if (field->ReadOnly)
        DatabaseError(QStringLiteral("field '%1' cannot be modified").arg(field->FieldName()));
    bool ok = false;
    const QVariant c = qdb::coerceToFieldType(value, field->DataType(), &ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid value for field '%2' of type %3")
                                .arg(value.toString(), field->FieldName(), typeLabel(field->DataType())));
    const size_t i = size_t(field->Index());
    buf_[i] = c;
    changed_[i] = 1;
    modified_ = true;
    if (!ControlsDisabled())
        emit fieldChanged(field);
    if (field->OnChange)
        field->OnChange(field);
}

TBookmark TDataSet::GetBookmark() const
{
    if (state_ == dsInactive || cur_ < 0 || cur_ >= int(view_.size()))
        return -1;
    return TBookmark(view_[size_t(cur_)]);
}

bool TDataSet::BookmarkValid(TBookmark bookmark) const
{
    if (bookmark < 0)
        return false;
    return std::find(view_.begin(), view_.end(), uint32_t(bookmark)) != view_.end();
}

void TDataSet::GotoBookmark(TBookmark bookmark)
{
    CheckActive();
    CheckBrowseMode();
    const auto it = std::find(view_.begin(), view_.end(), uint32_t(bookmark));
    if (bookmark < 0 || it == view_.end())
        DatabaseError(QStringLiteral("record not found (bookmark)"));
    fire(BeforeScroll);
    cur_ = int(it - view_.begin());
    bof_ = eof_ = false;
    afterMove();
}

void TDataSet::GetFieldNames(QStringList& list) const
{
    list.clear();
    for (const auto& f : Fields)
        list << f->FieldName();
}

QStringList TDataSet::FieldNames() const
{
    QStringList l;
    GetFieldNames(l);
    return l;
}

// ---------------------------------------------------------------- views

void TDataSet::setFilter(const QString& text)
{
    applyFilter(ParseFilter(text), text);  // a malformed text throws, nothing changed
}

void TDataSet::setFilterNode(const FilterNode& node)
{
    applyFilter(node, QString());
}

void TDataSet::applyFilter(const FilterNode& node, const QString& text)
{
    const QString oldText = filterText_;
    const FilterNode oldNode = filter_;
    filterText_ = text;
    filter_ = node;
    if (Active() && filtered_) {
        try {
            CheckBrowseMode();
            compileFilter();
        } catch (...) {
            filterText_ = oldText;
            filter_ = oldNode;
            compileFilter();
            throw;
        }
        rebuildAtFirst(true);
    }
}

void TDataSet::rebuildAtFirst(bool scrolled)
{
    rebuildView(false);
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    notifyReset();
    if (scrolled)
        fire(AfterScroll);
}

void TDataSet::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    if (Active())
        CheckBrowseMode();
    filtered_ = on;
    if (Active()) {
        try {
            compileFilter();
        } catch (...) {
            filtered_ = false;
            compileFilter();
            throw;
        }
        rebuildAtFirst(true);
    }
}

// Field indexes and directions of a sort text "F1 ASC, F2 DESC".
std::vector<std::pair<int, bool>> TDataSet::sortKeysOf(const QString& sort) const
{
    std::vector<std::pair<int, bool>> keys;
    for (QString part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        bool desc = false;
        if (part.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
            desc = true;
            part.chop(5);
        } else if (part.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
            part.chop(4);
        }
        part = part.trimmed();
        if (part.isEmpty())
            continue;
        TField* f = FindField(part);
        if (!f)
            DatabaseError(QStringLiteral("sort field '%1' not found").arg(part));
        keys.emplace_back(f->Index(), desc);
    }
    return keys;
}

void TDataSet::setSort(const QString& sort)
{
    std::vector<std::pair<int, bool>> keys;
    if (Active()) {
        CheckBrowseMode();
        keys = sortKeysOf(sort);
    }
    sortText_ = sort;
    if (Active()) {
        sortKeys_ = keys;
        rebuildView(true);
        notifyReset();
    }
}

void TDataSet::compileFilter()
{
    compiled_.reset();
    if (!filtered_ || filter_.isEmpty() || state_ == dsInactive)
        return;
    auto compiled = std::make_shared<CompiledFilter>();
    std::function<CompiledFilter::Node(const FilterNode&)> build = [&](const FilterNode& n) {
        CompiledFilter::Node c;
        c.kind = n.kind;
        if (n.kind == FilterNode::Condition) {
            TField* f = FindField(n.condition.field);
            if (!f)
                DatabaseError(QStringLiteral("filter field '%1' not found").arg(n.condition.field));
            c.col = f->Index();
            c.op = n.condition.op;
            const QVariant& v = n.condition.value;
            c.valueIsNull = !v.isValid() || v.isNull();
            if (c.op == FilterOp::Like || c.op == FilterOp::NotLike) {
                c.like = likePatternBytes(v.toString());
                CompiledFilter::prepare(c);
            } else if (!c.valueIsNull) {
                bool ok = false;
                c.value = qdb::coerceToFieldType(v, f->DataType(), &ok);
                if (!ok)
                    DatabaseError(QStringLiteral("filter value '%1' does not fit field '%2' of type %3")
                                      .arg(v.toString(), f->FieldName(), typeLabel(f->DataType())));
                switch (qdb::storageFor(f->DataType())) {
                case Storage::Int: case Storage::Float: c.number = c.value.toDouble(); break;
                case Storage::DateTime: {
                    const QVariant& bv = c.value;
                    const QDateTime dt = bv.typeId() == QMetaType::QDate   ? QDateTime(bv.toDate(), QTime(0, 0))
                                         : bv.typeId() == QMetaType::QTime ? QDateTime(QDate(1899, 12, 30), bv.toTime())
                                                                           : bv.toDateTime();
                    c.ms = qdb::dateTimeToMs(dt);
                    break;
                }
                default: c.text = c.value.toString().toStdString(); break;
                }
            }
        }
        for (const auto& ch : n.children)
            c.children.push_back(build(ch));
        return c;
    };
    compiled->root = build(filter_);
    compiled_ = compiled;
}

bool TDataSet::rowPassesFilter(uint32_t row) const
{
    return !compiled_ || CompiledFilter::eval(compiled_->root, store_, row);
}

bool TDataSet::rowPassesLink(uint32_t row) const
{
    if (!masterLinked_)
        return true;
    const std::vector<int>& idx = linkCols_;
    for (size_t k = 0; k < idx.size(); ++k) {
        if (k >= masterValues_.size())
            return false;
        const QVariant& mv = masterValues_[k];
        if (!mv.isValid() || mv.isNull())
            return false;
        const Column& col = store_.cols[size_t(idx[k])];
        if (col.isNull(row))
            return false;
        bool ok = false;
        const QVariant c = qdb::coerceToFieldType(mv, col.type, &ok);
        if (!ok || compareVariants(col.get(row), c, col.type, true) != 0)
            return false;
    }
    return true;
}

void TDataSet::sortView()
{
    if (sortKeys_.empty()) {
        std::sort(view_.begin(), view_.end());
        return;
    }
    const auto& cols = store_.cols;
    const auto keys = sortKeys_;
    auto cmpKey = [&](const Column& c, uint32_t a, uint32_t b) -> int {
        const bool an = c.nulls[a] != 0, bn = c.nulls[b] != 0;
        if (an || bn)
            return an == bn ? 0 : (an ? -1 : 1);
        switch (c.storage) {
        case Storage::Int: case Storage::DateTime: return c.ints[a] < c.ints[b] ? -1 : (c.ints[a] > c.ints[b] ? 1 : 0);
        case Storage::Float: return c.floats[a] < c.floats[b] ? -1 : (c.floats[a] > c.floats[b] ? 1 : 0);
        case Storage::Text: return compareTextCI(c.bytesView(a), c.bytesView(b));
        case Storage::Bytes: return c.bytesView(a).compare(c.bytesView(b));
        case Storage::Variant: return compareVariants(c.vars[a], c.vars[b], c.type, true);
        }
        return 0;
    };
    auto restCompare = [&](uint32_t a, uint32_t b, size_t from) {
        for (size_t k = from; k < keys.size(); ++k) {
            const int c = cmpKey(cols[size_t(keys[k].first)], a, b);
            if (c != 0)
                return keys[k].second ? c > 0 : c < 0;
        }
        return a < b;
    };
    const Column& first = cols[size_t(keys[0].first)];
    if (first.storage == Storage::Text || first.storage == Storage::Int || first.storage == Storage::DateTime) {
        // Sort (key, row) pairs: most comparisons are decided by the key
        // alone, without touching the rows.
        struct Item {
            uint64_t key;
            uint32_t row;
        };
        std::vector<Item> items(view_.size());
        const bool desc = keys[0].second;
        for (size_t i = 0; i < view_.size(); ++i) {
            const uint32_t r = view_[i];
            uint64_t k;
            if (first.nulls[r])
                k = 0;  // nulls first
            else if (first.storage == Storage::Text)
                k = textPrefixKey(first.bytesView(r));
            else
                k = uint64_t(first.ints[r]) ^ (uint64_t(1) << 63);  // signed order as unsigned
            items[i] = {k, r};
        }
        const bool text = first.storage == Storage::Text;
        std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
            if (x.key != y.key)
                return desc ? x.key > y.key : x.key < y.key;
            const uint32_t a = x.row, b = y.row;
            if (text || first.nulls[a] || first.nulls[b]) {
                const int c = cmpKey(first, a, b);
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            return restCompare(a, b, 1);
        });
        for (size_t i = 0; i < items.size(); ++i)
            view_[i] = items[i].row;
        return;
    }
    std::sort(view_.begin(), view_.end(), [&](uint32_t a, uint32_t b) { return restCompare(a, b, 0); });
}

void TDataSet::rebuildView(bool keepCurrent)
{
    const TBookmark keep = keepCurrent ? GetBookmark() : -1;
    if (!sortText_.isEmpty() && sortKeys_.empty()) {
        sortKeys_ = sortKeysOf(sortText_);
    }
    view_.clear();
    const uint32_t n = store_.rowCount();
    view_.reserve(n);
    const bool linked = masterLinked_;
    const bool filtered = bool(compiled_);
    for (uint32_t r = 0; r < n; ++r) {
        const uint8_t st = store_.status[r];
        if (st == usDeleted || st == kGone)
            continue;
        if (linked && !rowPassesLink(r))
            continue;
        if (filtered && !rowPassesFilter(r))
            continue;
        view_.push_back(r);
    }
    if (!sortKeys_.empty())
        sortView();
    if (keepCurrent) {
        const auto it = keep >= 0 ? std::find(view_.begin(), view_.end(), uint32_t(keep)) : view_.end();
        cur_ = it != view_.end() ? int(it - view_.begin()) : (view_.empty() ? -1 : 0);
    } else if (cur_ >= int(view_.size())) {
        cur_ = view_.empty() ? -1 : int(view_.size()) - 1;
    }
    if (cur_ < 0 && !view_.empty())
        cur_ = 0;
}

// ---------------------------------------------------------------- master/detail

TDataSet* TDataSet::MasterDataSet() const { return masterSource_ ? masterSource_->DataSet() : nullptr; }

void TDataSet::setMasterSource(TDataSource* source)
{
    if (source && source->DataSet() == this)
        DatabaseError(QStringLiteral("a data set cannot be its own master"));
    unlinkMaster();
    masterSource_ = source;
    if (Active()) {
        CheckBrowseMode();
        linkToMaster();
        rebuildAtFirst(false);
    }
}

void TDataSet::setMasterFields(const QString& fields)
{
    masterFields_ = fields;
    if (Active()) {
        unlinkMaster();
        linkToMaster();
        rebuildView(false);
        cur_ = view_.empty() ? -1 : 0;
        notifyReset();
    }
}

void TDataSet::setIndexFieldNames(const QString& fields)
{
    indexFieldNames_ = fields;
    if (Active()) {
        unlinkMaster();
        linkToMaster();
        rebuildView(false);
        cur_ = view_.empty() ? -1 : 0;
        notifyReset();
    }
}

void TDataSet::unlinkMaster()
{
    for (auto& c : masterConnections_)
        QObject::disconnect(c);
    masterConnections_.clear();
    masterLinked_ = false;
    masterValues_.clear();
}

void TDataSet::linkToMaster()
{
    unlinkMaster();
    TDataSource* src = masterSource_;
    if (!src || splitFieldList(masterFields_).isEmpty())
        return;
    // Without index fields the detail's fields of the same names are used.
    if (splitFieldList(indexFieldNames_).isEmpty())
        indexFieldNames_ = masterFields_;
    linkCols_ = fieldIndexes(indexFieldNames_);  // throws for an unknown detail field
    masterLinked_ = true;
    auto refresh = [this] { masterChanged(); };
    masterConnections_.push_back(connect(src, &TDataSource::DataSetChanged, this, [this] {
        unlinkMaster();
        linkToMaster();
        masterChanged();
    }));
    if (TDataSet* m = src->DataSet()) {
        masterConnections_.push_back(connect(m, &TDataSet::currentChanged, this, refresh));
        masterConnections_.push_back(connect(m, &TDataSet::layoutReset, this, refresh));
        masterConnections_.push_back(connect(m, &TDataSet::rowChanged, this, refresh));
        masterConnections_.push_back(connect(m, &TDataSet::stateChanged, this, refresh));
        masterConnections_.push_back(connect(m, &QObject::destroyed, this, [this] { unlinkMaster(); }));
    }
    // Current master values.
    masterValues_.clear();
    const QStringList mf = splitFieldList(masterFields_);
    TDataSet* m = src->DataSet();
    for (const QString& name : mf) {
        QVariant v;
        if (m && m->Active() && m->State() != dsInsert) {
            TField* f = m->FindField(name);
            if (!f)
                DatabaseError(QStringLiteral("master field '%1' not found").arg(name));
            v = f->AsVariant();
        }
        masterValues_.push_back(v);
    }
}

void TDataSet::masterChanged()
{
    if (!Active() || !masterLinked_)
        return;
    std::vector<QVariant> values;
    TDataSet* m = MasterDataSet();
    for (const QString& name : splitFieldList(masterFields_)) {
        QVariant v;
        if (m && m->Active() && m->State() != dsInsert) {
            if (TField* f = m->FindField(name))
                v = f->AsVariant();
        }
        values.push_back(v);
    }
    bool same = values.size() == masterValues_.size();
    for (size_t i = 0; same && i < values.size(); ++i)
        same = values[i] == masterValues_[i] && values[i].isNull() == masterValues_[i].isNull();
    if (same)
        return;
    CheckBrowseMode();
    masterValues_ = values;
    rebuildAtFirst(true);
}

// ---------------------------------------------------------------- controls

void TDataSet::DisableControls() { ++disableCount_; }

void TDataSet::EnableControls()
{
    if (disableCount_ > 0)
        --disableCount_;
    if (disableCount_ == 0 && pendingReset_) {
        pendingReset_ = false;
        emit stateChanged(int(state_));
        emit layoutReset();
        emit currentChanged(currentRow());
    }
}

QVariant TDataSet::valueAt(int row, int fieldIndex) const
{
    if (state_ == dsInactive || fieldIndex < 0 || fieldIndex >= int(columns_.size()))
        return QVariant();
    if (state_ == dsInsert) {
        if (row == insertPos_)
            return buf_[size_t(fieldIndex)];
        if (row > insertPos_)
            --row;
    } else if (state_ == dsEdit && row == cur_) {
        return buf_[size_t(fieldIndex)];
    }
    if (row < 0 || row >= int(view_.size()))
        return QVariant();
    return store_.cols[size_t(fieldIndex)].get(view_[size_t(row)]);
}

bool TDataSet::isNullAt(int row, int fieldIndex) const
{
    const QVariant v = valueAt(row, fieldIndex);
    return !v.isValid() || v.isNull();
}

QString TDataSet::textAt(int row, int fieldIndex) const
{
    const QVariant v = valueAt(row, fieldIndex);
    if (!v.isValid() || v.isNull())
        return QString();
    switch (v.typeId()) {
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double: return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QTime: return v.toTime().toString(QStringLiteral("HH:mm:ss"));
    case QMetaType::QDateTime: {
        const QDateTime dt = v.toDateTime();
        return dt.time() == QTime(0, 0) ? dt.date().toString(QStringLiteral("yyyy-MM-dd"))
                                         : dt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    }
    case QMetaType::QByteArray: return QStringLiteral("(BLOB)");
    default: return v.toString();
    }
}

// ---------------------------------------------------------------- batch

bool TDataSet::HasPendingUpdates() const
{
    for (uint8_t s : store_.status)
        if (s == usModified || s == usInserted || s == usDeleted)
            return true;
    return false;
}

TUpdateStatus TDataSet::UpdateStatus() const
{
    if (cur_ < 0 || cur_ >= int(view_.size()))
        return usUnmodified;
    const uint8_t s = store_.status[view_[size_t(cur_)]];
    return s <= usDeleted ? TUpdateStatus(s) : usUnmodified;
}

void TDataSet::UpdateBatch(TAffectRecords affect)
{
    CheckActive();
    CheckBrowseMode();
    (void)affect;
    if (!HasPendingUpdates())
        return;
    // New values coming back from the database are applied only when every
    // row was written, so a failed batch leaves the data set as it was.
    std::vector<std::pair<uint32_t, std::vector<QVariant>>> written;
    WriteBatch([&] {
        written.clear();
        for (uint32_t r = 0; r < store_.rowCount(); ++r) {
            const uint8_t s = store_.status[r];
            if (s == usInserted) {
                std::vector<QVariant> values = store_.rowValues(r);
                WriteInsert(values);
                written.emplace_back(r, values);
            } else if (s == usModified) {
                const std::vector<QVariant>& old = store_.originals[r];
                std::vector<QVariant> values = store_.rowValues(r);
                std::vector<uint8_t> changed(values.size(), 0);
                for (size_t i = 0; i < values.size(); ++i)
                    changed[i] = (values[i] != old[i] || values[i].isNull() != old[i].isNull()) ? 1 : 0;
                WriteUpdate(old, values, changed);
                written.emplace_back(r, values);
            } else if (s == usDeleted) {
                WriteDelete(store_.originals[r]);
            }
        }
    });
    for (auto& [r, values] : written)
        store_.setRow(r, values);
    for (uint32_t r = 0; r < store_.rowCount(); ++r) {
        uint8_t& s = store_.status[r];
        if (s == usDeleted)
            s = kGone;
        else if (s == usInserted || s == usModified)
            s = usUnmodified;
    }
    store_.originals.clear();
    notifyReset();
}

void TDataSet::CancelBatch(TAffectRecords affect)
{
    CheckActive();
    (void)affect;
    if (state_ == dsEdit || state_ == dsInsert)
        Cancel();
    for (uint32_t r = 0; r < store_.rowCount(); ++r) {
        uint8_t& s = store_.status[r];
        if (s == usInserted) {
            s = kGone;
        } else if (s == usModified || s == usDeleted) {
            const auto it = store_.originals.find(r);
            if (it != store_.originals.end())
                store_.setRow(r, it->second);
            s = usUnmodified;
        }
    }
    store_.originals.clear();
    rebuildView(true);
    bof_ = cur_ <= 0;
    eof_ = view_.empty();
    notifyReset();
}

// ---------------------------------------------------------------- TDataSource

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

void TDataSource::setDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    for (auto& c : connections_)
        QObject::disconnect(c);
    connections_.clear();
    dataSet_ = dataSet;
    if (dataSet) {
        auto data = [this](TField* f) {
            if (!Enabled)
                return;
            emit DataChange(f);
            if (OnDataChange)
                OnDataChange(this, f);
        };
        connections_.push_back(connect(dataSet, &TDataSet::layoutReset, this, [data] { data(nullptr); }));
        connections_.push_back(connect(dataSet, &TDataSet::currentChanged, this, [data](int) { data(nullptr); }));
        connections_.push_back(connect(dataSet, &TDataSet::rowChanged, this, [data](int) { data(nullptr); }));
        connections_.push_back(connect(dataSet, &TDataSet::fieldChanged, this, [data](TField* f) { data(f); }));
        connections_.push_back(connect(dataSet, &TDataSet::stateChanged, this, [this](int) {
            emit StateChange();
            if (OnStateChange)
                OnStateChange(this);
        }));
    }
    emit DataSetChanged();
}

bool TDataSource::EditForControl()
{
    TDataSet* ds = dataSet_;
    if (!ds || !ds->Active())
        return false;
    if (ds->State() == dsEdit || ds->State() == dsInsert)
        return true;
    if (!AutoEdit || !ds->CanModify())
        return false;
    ds->Edit();
    return ds->State() == dsEdit || ds->State() == dsInsert;
}
