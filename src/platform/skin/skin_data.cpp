/*
 * Keeps one skin's state (switch, file path, style sheet text) and puts it on windows. Loading or
 * switching off changes only that state; a window follows when Apply is next called on it. A
 * failed load also drops the skin that was on before. SkinFileInFolder turns a bare name into a
 * path.
 */
#include "platform/skin/skin_data.h"

#include "platform/dialogs/dialog_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QWidget>

bool TSkinData::LoadFromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Deactivate();
        MessageBox(QStringLiteral("无法读取皮肤文件“%1”：%2").arg(QDir::toNativeSeparators(path), file.errorString()),
                   QStringLiteral("窗口风格"), MB_OK | MB_ICONWARNING);
        return false;
    }
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    // A zero byte is valid UTF-8, so the decoder does not report it and it needs its own test.
    if (utf8.hasError() || bytes.contains('\0')) {
        Deactivate();
        MessageBox(QStringLiteral("皮肤文件“%1”不是有效的风格文件。").arg(QDir::toNativeSeparators(path)),
                   QStringLiteral("窗口风格"), MB_OK | MB_ICONWARNING);
        return false;
    }
    // State is set only after both checks have passed, so an active skin has its text and path.
    sheet_ = text;
    skinFile_ = QFileInfo(path).absoluteFilePath();
    active_ = true;
    return true;
}

void TSkinData::Deactivate()
{
    active_ = false;
    skinFile_.clear();
    sheet_.clear();
}

void TSkinData::Apply(QWidget* Window)
{
    if (!Window)
        return;
    // An empty sheet is what removes a skin applied earlier.
    const QString wanted = active_ ? sheet_ : QString();
    // Setting a sheet repolishes the whole window; a window that already has
    // this sheet styles new controls by itself.
    if (Window->styleSheet() != wanted)
        Window->setStyleSheet(wanted);
}

QString SkinFileInFolder(const QString& Folder, const QString& Name)
{
    const QString name = Name.trimmed();
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name.contains(QLatin1Char(':')))
        return QString();
    const QString path = QDir(Folder).absoluteFilePath(name);
    return QFileInfo(path).isFile() ? path : QString();
}
