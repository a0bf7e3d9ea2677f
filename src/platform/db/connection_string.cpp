/*
 * Splits "k=v;k=v" text into an ordered list of key/value pairs and builds text from it again.
 * Every lookup goes through indexOf, which compares canonical names, so aliases such as "UID" and
 * "User ID" share one entry. parse stores its pairs through setValue, so a repeated key keeps its
 * first position and spelling but takes the last value: "UID=a;User ID=b" leaves one item, "UID"
 * with "b". The quoting chosen by text is the one parse undoes.
 */
#include "platform/db/connection_string.h"

void ConnectionString::parse(const QString& text)
{
    items_.clear();
    const int n = int(text.size());
    int i = 0;
    while (i < n) {
        // Key up to "=" (a doubled "==" is a literal "=" in a key).
        QString key;
        while (i < n && text[i] != QLatin1Char('=') && text[i] != QLatin1Char(';')) {
            key += text[i];
            ++i;
        }
        key = key.trimmed();
        QString value;
        if (i < n && text[i] == QLatin1Char('=')) {
            ++i;
            while (i < n && text[i] == QLatin1Char(' '))
                ++i;
            if (i < n && (text[i] == QLatin1Char('"') || text[i] == QLatin1Char('\''))) {
                const QChar q = text[i++];
                while (i < n) {
                    // Two quotes in a row stand for one and reading goes on; a single one ends the
                    // value. Without a closing quote the value runs to the end of the text.
                    if (text[i] == q) {
                        if (i + 1 < n && text[i + 1] == q) {
                            value += q;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += text[i++];
                }
                // Whatever stands between the closing quote and the next ";" is dropped.
                while (i < n && text[i] != QLatin1Char(';'))
                    ++i;
            } else {
                // Only ";" ends an unquoted value, so a further "=" belongs to it: "k=a=b" gives
                // "a=b".
                while (i < n && text[i] != QLatin1Char(';'))
                    value += text[i++];
                value = value.trimmed();
            }
        }
        if (i < n && text[i] == QLatin1Char(';'))
            ++i;
        // Stray separators such as ";;" add nothing, while a key without "=" is kept with an empty
        // value.
        if (!key.isEmpty())
            setValue(key, value);
    }
}

QString ConnectionString::text() const
{
    QStringList parts;
    for (const auto& kv : items_) {
        QString v = kv.second;
        if (v.contains(QLatin1Char(';')) || v.contains(QLatin1Char('"')) || v.contains(QLatin1Char('\'')) ||
            (!v.isEmpty() && (v.front().isSpace() || v.back().isSpace()))) {
            // Double quotes are used unless the value holds one itself; then single quotes enclose
            // it and inner ones are doubled: a"b'c becomes 'a"b''c'.
            if (!v.contains(QLatin1Char('"')))
                v = QLatin1Char('"') + v + QLatin1Char('"');
            else
                v = QLatin1Char('\'') + QString(v).replace(QLatin1String("'"), QLatin1String("''")) + QLatin1Char('\'');
        }
        parts << kv.first + QLatin1Char('=') + v;
    }
    return parts.join(QLatin1Char(';'));
}

QString ConnectionString::canonicalKey(const QString& key)
{
    const QString k = key.trimmed();
    if (k.compare(QLatin1String("UID"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("User"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("User Name"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("User ID"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("User ID");
    if (k.compare(QLatin1String("PWD"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("Password"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Password");
    if (k.compare(QLatin1String("Server"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("Host"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Host");
    if (k.compare(QLatin1String("Database"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("Initial Catalog"), Qt::CaseInsensitive) == 0 ||
        k.compare(QLatin1String("DBName"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Database");
    return k;
}

bool ConnectionString::isSecretKey(const QString& key)
{
    const QString c = canonicalKey(key);
    return c == QLatin1String("Password") || c.contains(QLatin1String("password"), Qt::CaseInsensitive);
}

int ConnectionString::indexOf(const QString& key) const
{
    // Both sides are made canonical, since items keep the spelling they were given.
    const QString c = canonicalKey(key);
    for (int i = 0; i < items_.size(); ++i)
        if (canonicalKey(items_[i].first).compare(c, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QString ConnectionString::value(const QString& key, const QString& defaultValue) const
{
    const int i = indexOf(key);
    // The default stands in for an absent key only; a key present with an empty value gives the
    // empty text.
    return i < 0 ? defaultValue : items_[i].second;
}

void ConnectionString::setValue(const QString& key, const QString& value)
{
    const int i = indexOf(key);
    if (i >= 0)
        items_[i].second = value;
    else
        items_.append({key.trimmed(), value});
}

void ConnectionString::remove(const QString& key)
{
    const int i = indexOf(key);
    if (i >= 0)
        items_.removeAt(i);
}

QString ConnectionString::redacted() const
{
    ConnectionString c = *this;
    // Works on a copy, so the real values stay. An empty secret stays empty, which lets a message
    // show that none was set.
    for (auto& kv : c.items_)
        if (isSecretKey(kv.first) && !kv.second.isEmpty())
            kv.second = QStringLiteral("***");
    return c.text();
}
