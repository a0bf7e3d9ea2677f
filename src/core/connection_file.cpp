/*
 * Reads and writes connection files and converts the credentials in their connection strings
 * between clear, scrambled and blank. ConnectionStringProperties splits a string into ordered
 * name/value pairs and joins them again; TransformCredentials uses it to pass each non-empty
 * credential through ScrambleStr or UnscrambleStr. ConnectionStringFromFile takes that path when
 * reading, ApplySecurityChoice when the stored mode changes. The Security number saved beside the
 * string tells which form the credentials are in, so the two have to match.
 */
#include "core/connection_file.h"

#include "core/app_paths.h"
#include "platform/errors.h"
#include "platform/ini_file/ini_file.h"
#include "platform/registry/registry.h"
#include "platform/text/text.h"

#include <QRandomGenerator>

// Values scrambled with this word need the same word to be read back, so changing it makes those
// already stored unreadable.
const char* const kDefaultKeyWord = "QelorDcnKey";

namespace {
const QString kSection = QStringLiteral("Connection");

// Never empty: an empty name falls back to DefaultKeyWord, which itself ends in a non-empty
// constant. ScrambleStr and UnscrambleStr rely on this when they index the key and take i modulo
// its size.
QByteArray keyBytes(const QString& keyName)
{
    return (keyName.isEmpty() ? DefaultKeyWord() : keyName).toUtf8();
}

int hexValue(QChar c)
{
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        return c.unicode() - '0';
    if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
        return c.unicode() - 'A' + 10;
    if (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
        return c.unicode() - 'a' + 10;
    return -1;
}

// Both at and at + 1 must lie inside the text; UnscrambleStr checks the length before each call.
int pairValue(const QString& text, int at)
{
    const int hi = hexValue(text.at(at));
    const int lo = hexValue(text.at(at + 1));
    if (hi < 0 || lo < 0)
        throw EConvertError(QStringLiteral("'%1' is not a valid scrambled value").arg(text));
    return hi * 16 + lo;
}

// Pads to two digits (9 gives "09"), since UnscrambleStr steps through fixed pairs.
QString hexPair(int value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0')).toUpper();
}

// Without quotes the parser would end the value at ";", take a leading quote as an opening one, or
// trim the blanks at the ends.
bool needsQuotes(const QString& value)
{
    return value.contains(QLatin1Char(';')) || value.contains(QLatin1Char('"')) || value.contains(QLatin1Char('\''))
        || (!value.isEmpty() && (value.front().isSpace() || value.back().isSpace()));
}
} // namespace

QString DefaultKeyWord()
{
    const QString value =
        ReadCurrentUserString(QStringLiteral("SoftWare\\Qelor\\Connection"), QStringLiteral("DefaultKeyWord"));
    return value.isEmpty() ? QString::fromLatin1(kDefaultKeyWord) : value;
}

QString ScrambleStr(const QString& text, const QString& keyName)
{
    const QByteArray key = keyBytes(keyName);
    const QByteArray bytes = text.toUtf8();
    int a = int(QRandomGenerator::global()->bounded(256));
    QString out = hexPair(a);
    int i = 0;
    for (char ch : bytes) {
        const int b = static_cast<unsigned char>(ch);
        // Each byte is chained to the scrambled one before it, beginning with the random start
        // byte. With start 10, text "A" (65) and key "B" (66): (10 + 65) % 255 = 75, 75 ^ 66 = 9,
        // so the output is "0A09".
        a = ((a + b) % 255) ^ static_cast<unsigned char>(key.at(i));
        out += hexPair(a);
        i = (i + 1) % key.size();
    }
    return out;
}

QString UnscrambleStr(const QString& scrambled, const QString& keyName)
{
    const QByteArray key = keyBytes(keyName);
    if (scrambled.size() < 2)
        throw EConvertError(QStringLiteral("'%1' is not a valid scrambled value").arg(scrambled));
    // The first pair is the start byte, not text; a value with nothing after it gives no plain
    // bytes.
    int p = pairValue(scrambled, 0);
    QByteArray plain;
    int i = 0;
    for (int pos = 2; pos + 1 < scrambled.size(); pos += 2) {
        const int value = pairValue(scrambled, pos);
        const int c = value ^ static_cast<unsigned char>(key.at(i));
        // Undoes the modulo: p = 10 and c = 75 give 65. With p = 200 the sum 265 had wrapped to
        // 10, and 10 + 255 - 200 is 65 again.
        plain.append(char(p < c ? c - p : c + 255 - p));
        // The chain runs over the scrambled byte, as a does in ScrambleStr, not over c.
        p = value;
        i = (i + 1) % key.size();
    }
    return DecodeTextFile(plain);
}

// ---------------------------------------------------------------------------
// Connection strings
// ---------------------------------------------------------------------------
ConnectionStringProperties::ConnectionStringProperties(const QString& connectionString)
{
    const QString& s = connectionString;
    int i = 0;
    // Each round takes one part and its ";". A name without "=" gets an empty value, a part
    // without a name is dropped, and repeated names are all kept in order.
    while (i < s.size()) {
        // Name up to "=".
        QString name;
        while (i < s.size() && s.at(i) != QLatin1Char('=') && s.at(i) != QLatin1Char(';'))
            name += s.at(i++);
        QString value;
        if (i < s.size() && s.at(i) == QLatin1Char('=')) {
            ++i;
            while (i < s.size() && s.at(i) == QLatin1Char(' '))
                ++i;
            if (i < s.size() && (s.at(i) == QLatin1Char('"') || s.at(i) == QLatin1Char('\''))) {
                const QChar quote = s.at(i++);
                while (i < s.size()) {
                    if (s.at(i) == quote) {
                        // A doubled quote stands for one quote character: "a;b""c" is read as
                        // a;b"c.
                        if (i + 1 < s.size() && s.at(i + 1) == quote) {
                            value += quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    value += s.at(i++);
                }
                while (i < s.size() && s.at(i) != QLatin1Char(';'))
                    ++i;
            } else {
                while (i < s.size() && s.at(i) != QLatin1Char(';'))
                    value += s.at(i++);
                value = value.trimmed();
            }
        }
        if (i < s.size() && s.at(i) == QLatin1Char(';'))
            ++i;
        name = name.trimmed();
        if (!name.isEmpty())
            items_.append({name, value});
    }
}

bool ConnectionStringProperties::Has(const QString& name) const
{
    for (const auto& item : items_)
        if (SameText(item.first, name))
            return true;
    return false;
}

// The first of repeated names wins. A missing name and an empty value look alike here; Has tells
// them apart.
QString ConnectionStringProperties::Value(const QString& name) const
{
    for (const auto& item : items_)
        if (SameText(item.first, name))
            return item.second;
    return QString();
}

// An existing property keeps its position and the spelling of its name.
void ConnectionStringProperties::SetValue(const QString& name, const QString& value)
{
    for (auto& item : items_) {
        if (SameText(item.first, name)) {
            item.second = value;
            return;
        }
    }
    items_.append({name, value});
}

void ConnectionStringProperties::Remove(const QString& name)
{
    // Runs backwards because removeAt shifts the later items; unlike SetValue, it reaches repeated
    // names too.
    for (int i = int(items_.size()) - 1; i >= 0; --i)
        if (SameText(items_.at(i).first, name))
            items_.removeAt(i);
}

QString ConnectionStringProperties::ToString() const
{
    QStringList parts;
    for (const auto& item : items_) {
        QString value = item.second;
        if (needsQuotes(value)) {
            // Inner quotes are doubled before the outer pair is added, or the outer pair would be
            // doubled as well.
            value.replace(QLatin1Char('"'), QLatin1String("\"\""));
            value = QLatin1Char('"') + value + QLatin1Char('"');
        }
        parts << item.first + QLatin1Char('=') + value;
    }
    return parts.join(QLatin1Char(';'));
}

QString ConnectionKeyName(const QString& libPath)
{
    return BaseNameToFirstDot(libPath);
}

QString SiblingConnectionFile(const QString& libPath)
{
    return FolderPart(libPath) + BaseNameToFirstDot(libPath) + QStringLiteral(".dcn");
}

QString DefaultJetConnectionString(const QString& path)
{
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + path
        + QStringLiteral(";Persist Security Info=False");
}

namespace {
// The credential properties the string names, by the presence rules.
QStringList credentialNames(const QString& connectionString, const ConnectionStringProperties& props)
{
    // contains() looks at the whole text with exact case; Has then confirms a real property, not a
    // piece of some value.
    QStringList names;
    if (connectionString.contains(QLatin1String("User ID")) && props.Has(QStringLiteral("User ID")))
        names << QStringLiteral("User ID");
    if (props.Has(QStringLiteral("UID")))
        names << QStringLiteral("UID");
    if (connectionString.contains(QLatin1String("Password")) && props.Has(QStringLiteral("Password")))
        names << QStringLiteral("Password");
    if (props.Has(QStringLiteral("PWD")))
        names << QStringLiteral("PWD");
    if (connectionString.contains(QLatin1String("Jet.OLEDB")) && props.Has(QStringLiteral("Jet OLEDB:Database Password")))
        names << QStringLiteral("Jet OLEDB:Database Password");
    return names;
}
} // namespace

QString TransformCredentials(const QString& connectionString, const std::function<QString(const QString&)>& change)
{
    ConnectionStringProperties props(connectionString);
    bool changed = false;
    for (const QString& name : credentialNames(connectionString, props)) {
        const QString value = props.Value(name);
        // UnscrambleStr throws on empty text, so credentials blanked by ClearCredentials have to
        // be skipped.
        if (value.isEmpty())
            continue;
        props.SetValue(name, change(value));
        changed = true;
    }
    // With nothing changed the original text is returned, its spacing and quoting intact.
    return changed ? props.ToString() : connectionString;
}

QString ScrambleCredentials(const QString& connectionString, const QString& keyName)
{
    return TransformCredentials(connectionString, [&](const QString& v) { return ScrambleStr(v, keyName); });
}

QString UnscrambleCredentials(const QString& connectionString, const QString& keyName)
{
    return TransformCredentials(connectionString, [&](const QString& v) { return UnscrambleStr(v, keyName); });
}

QString ClearCredentials(const QString& connectionString)
{
    ConnectionStringProperties props(connectionString);
    const QStringList names = credentialNames(connectionString, props);
    if (names.isEmpty())
        return connectionString;
    // Only the values are emptied; the names stay in the string, as in "Password=".
    for (const QString& name : names)
        props.SetValue(name, QString());
    return props.ToString();
}

// ---------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------
ConnectionFileContents ReadConnectionFile(const QString& fileName, const QString& defaultConnectionString)
{
    ConnectionFileContents contents;
    const TIniFile ini(fileName);
    contents.connectionString = ini.ReadString(kSection, QStringLiteral("ConnectionString"), defaultConnectionString);
    // A file without a Security entry counts as clear, so its string is used as written.
    contents.security = ini.ReadInteger(kSection, QStringLiteral("Security"), SecurityClear);
    contents.useClient = ini.ReadBool(kSection, QStringLiteral("UseClient"), false);
    return contents;
}

// Gives the string as stored: scrambled credentials stay scrambled, unlike in
// ConnectionStringFromFile.
QString ReadConnectionFileString(const QString& fileName)
{
    return ReadConnectionFile(fileName).connectionString;
}

bool WriteConnectionFile(const QString& fileName, const QString& connectionString, int security)
{
    if (fileName.isEmpty())
        return false;
    TIniFile ini(fileName);
    // Security is written only after the string was written successfully.
    return ini.WriteString(kSection, QStringLiteral("ConnectionString"), connectionString)
        && ini.WriteInteger(kSection, QStringLiteral("Security"), security);
}

QString ConnectionStringFromFile(const QString& fileName, const QString& keyName, const QString& defaultConnectionString)
{
    const ConnectionFileContents contents = ReadConnectionFile(fileName, defaultConnectionString);
    if (contents.security == SecurityClear)
        return contents.connectionString;
    return UnscrambleCredentials(contents.connectionString, keyName);
}

// Converts only between clear and scrambled, so choosing the scrambled mode again does not
// scramble twice. Coming from SecurityAskAtConnect the text stays as it is, its credentials being
// blank already. If unscrambling throws, the file has not been touched yet.
QString ApplySecurityChoice(const QString& fileName, const QString& keyName, int newMode)
{
    const ConnectionFileContents contents = ReadConnectionFile(fileName);
    QString text = contents.connectionString;
    if (newMode == SecurityClear && contents.security == SecurityScrambled)
        text = UnscrambleCredentials(text, keyName);
    else if (newMode == SecurityScrambled && contents.security == SecurityClear)
        text = ScrambleCredentials(text, keyName);
    else if (newMode == SecurityAskAtConnect)
        text = ClearCredentials(text);
    WriteConnectionFile(fileName, text, newMode);
    return text;
}
