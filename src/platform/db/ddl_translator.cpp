#include "platform/db/ddl_translator.h"
#include "platform/db/sql_params.h"

#include <QRegularExpression>

namespace qdb {

QString translateBrackets(const QString& sql, const Dialect& dialect)
{
    if (dialect.bracketsNative)
        return sql;
    QString out;
    ScanSql(sql, [&](SqlSegment kind, const QString& seg) {
        if (kind != SqlSegment::Bracketed) {
            out += seg;
            return;
        }
        QString name = seg.mid(1, seg.endsWith(QLatin1Char(']')) ? seg.size() - 2 : seg.size() - 1);
        name.replace(QLatin1String("]]"), QLatin1String("]"));
        QString folded;
        for (QChar c : name)
            folded += (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ? QChar(c.unicode() + 32) : c;
        out += QLatin1Char('"') + folded.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
    });
    return out;
}

QString translateColumnType(const QString& type, const Dialect& dialect)
{
    (void)dialect;
    return type;
}

qint64 executeTranslated(Driver& driver, const QString& sql, const QVariantList& params)
{
    QString text = sql;
    if (driver.dialect().kind == Dialect::SQLite) {
        static const QRegularExpression identity(
            QStringLiteral("\\bint(eger)?\\s+identity\\s*(\\(\\s*\\d+\\s*,\\s*\\d+\\s*\\))?\\s+primary\\s+key(\\s+clustered)?"),
            QRegularExpression::CaseInsensitiveOption);
        text.replace(identity, QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"));
    }
    return driver.exec(text, params);
}

}  // namespace qdb
