/*
 * Turns configured texts into captions, links and tip positions, working from the arguments alone.
 * The two URL builders check their input in steps and return an empty QUrl at the first failure.
 * The number of lines from DayHintLines serves as the count for the start index and for each later
 * step.
 */
#include "core/system_options.h"

#include "platform/text/text.h"

#include <QRegularExpression>

QString OptionsMainCaption(const QString& oldCaption, const QString& sysName)
{
    const int bracket = oldCaption.indexOf(QLatin1Char('('));
    const QString title = sysName.trimmed();
    return bracket >= 0 ? title + oldCaption.mid(bracket) : title;
}

QUrl HelpWebUrl(const QString& net)
{
    const QString text = net.trimmed();
    if (text.isEmpty() || text.contains(QRegularExpression(QStringLiteral("\\s"))))
        return {};
    const QString full = text.contains(QLatin1String("://")) ? text : QStringLiteral("http://") + text;
    QUrl url(full, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

QUrl HelpMailUrl(const QString& email, const QString& subject)
{
    const QString address = email.trimmed();
    // Characters that would end the address, start a query or a fragment, or
    // pass a second address or header to the mail program.
    static const QRegularExpression forbidden(QStringLiteral("[\\s?&#%/\\\\:;,<>\"()\\[\\]]"));
    const int at = address.indexOf(QLatin1Char('@'));
    // A position of -1 means no "@" and 0 an empty name before it; differing first and last
    // positions mean a second "@".
    if (address.isEmpty() || address.contains(forbidden) || at <= 0 || at != address.lastIndexOf(QLatin1Char('@')))
        return {};
    const QString domain = address.mid(at + 1);
    if (domain.isEmpty() || domain.startsWith(QLatin1Char('.')) || domain.endsWith(QLatin1Char('.')) ||
        domain.contains(QLatin1String("..")))
        return {};
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Encoding turns "&" into "%26", so the subject cannot start another mail header.
    url.setQuery(QStringLiteral("Subject=") + QString::fromLatin1(QUrl::toPercentEncoding(subject)), QUrl::StrictMode);
    return url.isValid() ? url : QUrl();
}

QString LiteralMenuText(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QLatin1String("&&"));
    return out;
}

QStringList DayHintLines(const QByteArray& fileBytes)
{
    QString text = DecodeTextFile(fileBytes);
    if (text.isEmpty())
        return {};
    // "\r\n" comes first so that a Windows line break does not split twice.
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    if (lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

int DayHintStartIndex(int count, quint32 random)
{
    if (count <= 0)
        return -1;
    // Also keeps the modulo below from dividing by zero.
    if (count == 1)
        return 0;
    return int(random % quint32(count - 1));
}

int DayHintStep(int index, int delta, int count)
{
    if (count <= 0)
        return -1;
    // Adding count lifts a negative remainder: index 0, delta -1, count 5 gives -1, then 4.
    return ((index + delta) % count + count) % count;
}
