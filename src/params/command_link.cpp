#include "params/command_link.h"

#include <QFileInfo>

QString CommandLinkPart(const QString& text, const QString& libraryPath)
{
    QString s = text;
    if (!libraryPath.isEmpty()) {
        QString folder = QFileInfo(QString(libraryPath).replace(QLatin1Char('\\'), QLatin1Char('/'))).absolutePath();
        if (!folder.endsWith(QLatin1Char('/')))
            folder += QLatin1Char('/');
        // An address may write the folder with either separator; the rest of
        // the text (the link's own fields) is kept as written.
        s.remove(folder, Qt::CaseInsensitive);
        s.remove(QString(folder).replace(QLatin1Char('/'), QLatin1Char('\\')), Qt::CaseInsensitive);
    }
    const qsizetype at = s.indexOf(QLatin1Char('@'));
    return at < 0 ? QString() : s.mid(at);
}
