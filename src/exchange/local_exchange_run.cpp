// Running one exchange: the rows of the source copied into the target
// through the field map, in one transaction on the target's connection.
#include "exchange/local_exchange.h"

#include "platform/db/ado.h"

#include <QHash>
#include <optional>
#include <vector>

namespace {
struct FieldPair {
    TField* source;
    TField* target;
};

// The lookup text of one key value: the value as the target field's type
// reads it, text folded in case (as the data layer's master-detail links
// compare). Nothing for a NULL, or for a value the field's type cannot take:
// such a key matches no row.
std::optional<QString> keyPart(const QVariant& value, TFieldType type)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const QVariant v = qdb::coerceToFieldType(value, type, &ok);
    if (!ok || v.isNull())
        return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::Bool: return QStringLiteral("b") + (v.toBool() ? QLatin1Char('1') : QLatin1Char('0'));
    case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
    case QMetaType::Double: case QMetaType::Float:
        return QStringLiteral("n") + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QDateTime: return QStringLiteral("t") + QString::number(qdb::dateTimeToMs(v.toDateTime()));
    case QMetaType::QDate: return QStringLiteral("t") + QString::number(qdb::dateTimeToMs(v.toDate().startOfDay()));
    case QMetaType::QTime: return QStringLiteral("h") + v.toTime().toString(QStringLiteral("HH:mm:ss.zzz"));
    case QMetaType::QByteArray: return QStringLiteral("x") + QString::fromLatin1(v.toByteArray().toHex());
    default: return QStringLiteral("s") + v.toString().toCaseFolded();
    }
}

// The key of a row from its key values, nothing when one of them matches nothing.
template <class ValueAt>
std::optional<QString> keyOf(const std::vector<FieldPair>& keys, ValueAt valueAt)
{
    QString key;
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::optional<QString> part = keyPart(valueAt(i), keys[i].target->DataType());
        if (!part)
            return std::nullopt;
        key += *part;
        key += QChar(0x1f);
    }
    return key;
}

void copyFields(const std::vector<FieldPair>& pairs)
{
    for (const FieldPair& p : pairs)
        p.target->setAsVariant(p.source->AsVariant());
}

}  // namespace

QString ExchangeErrorText(const std::exception& error)
{
    if (const auto* own = dynamic_cast<const Exception*>(&error))
        return own->message();
    return QString::fromUtf8(error.what());
}

EExchangeRowError::EExchangeRowError(int row, QString reason, bool rolledBack, int written)
    : EDatabaseError(QStringLiteral("源数据第%1行写入目标时出错：%2").arg(row).arg(reason) +
                     (rolledBack ? QString()
                                 : QStringLiteral("\n在它之前写入目标的%1行已经保存，没有撤销。").arg(written))),
      Row(row), Reason(std::move(reason)), RolledBack(rolledBack), Written(written)
{
}

QString NoKeyFieldMessage()
{
    return QStringLiteral("没有选中“直接追加”时，必须至少指定一个替换标准字段：请在字段对应表的“替换标准”列中"
                          "双击设定。");
}

ExchangeRunResult RunExchangeRows(TDataSet& source, TDataSet& target, const ExchangeFieldMap& map,
                                  const ExchangeRunOptions& options, const ExchangeProgressFn& progress)
{
    if (!source.Active())
        throw EDatabaseError(QStringLiteral("源数据没有打开，不能执行数据交换。"));
    if (!target.Active())
        throw EDatabaseError(QStringLiteral("目标数据没有打开，不能执行数据交换。"));
    // A target on a database connection writes in one transaction.
    auto* ado = qobject_cast<TCustomADODataSet*>(&target);
    TADOConnection* connection = ado ? ado->Connection() : nullptr;
    if (ado && !connection)
        throw EDatabaseError(QStringLiteral("目标数据没有连接，不能执行数据交换。"));
    const bool keyMode = !options.Append;
    if (keyMode && std::none_of(map.begin(), map.end(), [](const FieldMapRow& m) { return m.Key; }))
        throw EDatabaseError(NoKeyFieldMessage());

    // The target as it is now (an earlier run may have been rolled back).
    target.Close();
    target.Open();
    target.fetchAll();
    source.fetchAll();
    QuietControls quietSource(source), quietTarget(target);

    // The pairs to copy: every mapped line whose target field exists and is
    // no auto-number; the key lines apart for the look-up.
    std::vector<FieldPair> all, nonKey, keys;
    for (const FieldMapRow& m : map) {
        const QString s = m.Source.trimmed(), t = m.Target.trimmed();
        if (s.isEmpty() || t.isEmpty())
            continue;
        TField* sf = source.FindField(s);
        if (!sf)
            throw EDatabaseError(QStringLiteral("源数据中没有字段“%1”。").arg(s));
        TField* tf = target.FindField(t);
        if (!tf)
            continue;
        if (keyMode && m.Key)
            keys.push_back({sf, tf});
        if (tf->DataType() == ftAutoInc)
            continue;
        all.push_back({sf, tf});
        if (!m.Key)
            nonKey.push_back({sf, tf});
    }
    if (keyMode && keys.empty())
        throw EDatabaseError(NoKeyFieldMessage());

    // Key mode: the target rows by their key values.
    QHash<QString, std::vector<TBookmark>> index;
    if (keyMode) {
        std::vector<int> cols;
        for (const FieldPair& k : keys)
            cols.push_back(k.target->Index());
        for (int r = 0; r < target.rowCount(); ++r) {
            const std::optional<QString> key = keyOf(keys, [&](size_t i) { return target.valueAt(r, cols[i]); });
            if (!key)
                continue;
            target.setRecNo(r + 1);
            index[*key].push_back(target.GetBookmark());
        }
    }

    ExchangeRunResult result;
    result.SourceRows = source.RecordCount();
    std::optional<TransactionGuard> transaction;
    if (connection)
        transaction.emplace(*connection);
    int rowNo = 0;
    try {
        for (source.First(); !source.Eof(); source.Next()) {
            ++rowNo;
            if (!keyMode) {
                target.Append();
                copyFields(all);
                target.Post();
                ++result.Appended;
            } else {
                const std::optional<QString> key = keyOf(keys, [&](size_t i) { return keys[i].source->AsVariant(); });
                const auto found = key ? index.constFind(*key) : index.constEnd();
                if (found != index.constEnd() && !found->empty()) {
                    if (options.SameSkip) {
                        ++result.Skipped;
                    } else {
                        for (TBookmark b : *found) {
                            target.GotoBookmark(b);
                            target.Edit();
                            copyFields(nonKey);
                            target.Post();
                            ++result.Updated;
                        }
                    }
                } else {
                    target.Append();
                    copyFields(all);
                    target.Post();
                    ++result.Appended;
                    if (key)
                        index[*key].push_back(target.GetBookmark());
                }
            }
            if (progress)
                progress(rowNo, result.SourceRows);
        }
    } catch (const EAbort&) {
        if (target.State() == dsInsert || target.State() == dsEdit)
            target.Cancel();
        throw;
    } catch (const std::exception& e) {
        if (target.State() == dsInsert || target.State() == dsEdit)
            target.Cancel();
        const int written = result.Appended + result.Updated;
        transaction.reset();
        throw EExchangeRowError(rowNo, ExchangeErrorText(e), connection != nullptr, connection ? 0 : written);
    }
    if (transaction)
        transaction->commit();
    return result;
}
