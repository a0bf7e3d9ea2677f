/*
 * Keeps a file embedded in a stream, shows it as an icon with its name, and lets the user edit it
 * through a temporary copy. DoVerb writes the copy, watches it and opens it; change notices
 * restart a timer, and when that runs out CheckCopy takes the new bytes back into the object, from
 * where SaveToStream writes them. A stream in another format is held unchanged and saved back as
 * it came. Replacing or destroying the object first discards the copy, so old edits cannot reach a
 * new object.
 */
#include "platform/components/ole_container.h"

#include "platform/dialogs/dialog_service.h"
#include "platform/shell/shell.h"

#include <QApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPainter>
#include <QSaveFile>
#include <QStyle>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const char kSignature[4] = {'Q', 'O', 'L', 'E'};
constexpr quint16 kVersion = 1;
const QString kCaption = QStringLiteral("OLE 对象");

// A bare file name that is safe to create inside the copy's own folder.
QString copyFileName(const QString& name)
{
    // Directories are dropped, so "dir/x.doc" becomes "x.doc". Backslashes are replaced because
    // they may not count as separators here: "a\b.txt" becomes "a_b.txt".
    QString base = QFileInfo(name).fileName();
    base.replace(QLatin1Char('\\'), QLatin1Char('_'));
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = QStringLiteral("object");
    return base;
}

}  // namespace

// Layout, little-endian: 4 signature bytes, 2 of version, 4 of name length, the UTF-8 name, 4 of
// data length, the data. The fixed part is 14 bytes, so a 3-byte name with 5 bytes of data takes
// 22.
QByteArray WriteOleObjectStream(const TOleObject& object)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    s.writeRawData(kSignature, 4);
    const QByteArray name = object.FileName.toUtf8();
    s << kVersion << quint32(name.size());
    // Raw writes are used because streaming a QByteArray with << would add a length prefix of its
    // own.
    s.writeRawData(name.constData(), int(name.size()));
    s << quint32(object.Data.size());
    s.writeRawData(object.Data.constData(), int(object.Data.size()));
    return out;
}

std::optional<TOleObject> ReadOleObjectStream(const QByteArray& stream)
{
    // 14 bytes is the stream of an object with an empty name and no data. This minimum also keeps
    // the subtraction of 10 below from going negative.
    if (stream.size() < 14 || !stream.startsWith(QByteArray(kSignature, 4)))
        return std::nullopt;
    QDataStream s(stream);
    s.setByteOrder(QDataStream::LittleEndian);
    s.skipRawData(4);
    quint16 version = 0;
    quint32 nameLen = 0;
    s >> version >> nameLen;
    // The name length is checked before it is used as an allocation size.
    if (version != kVersion || nameLen > quint32(stream.size() - 10))
        return std::nullopt;
    QByteArray name(qsizetype(nameLen), Qt::Uninitialized);
    if (s.readRawData(name.data(), int(nameLen)) != int(nameLen))
        return std::nullopt;
    quint32 dataLen = 0;
    s >> dataLen;
    // The data must fill the rest exactly: with 22 bytes and a 3-byte name, only a data length of
    // 5 is accepted. Missing and trailing bytes both make the stream foreign. The status check
    // catches a stream that ended inside the length field.
    if (s.status() != QDataStream::Ok || qsizetype(dataLen) != stream.size() - 14 - qsizetype(nameLen))
        return std::nullopt;
    TOleObject object;
    object.FileName = QString::fromUtf8(name);
    object.Data = stream.mid(14 + qsizetype(nameLen));
    return object;
}

TOleContainerView::TOleContainerView(TControl* control, QWidget* parent) : QFrame(parent), control_(control)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setAutoFillBackground(true);
    settle_ = new QTimer(this);
    settle_->setSingleShot(true);
    // Every notice restarts this countdown, so a burst of writes leads to one read, 300 ms after
    // the last.
    settle_->setInterval(300);
    // Editors write a file in several steps (or replace it): the copy is read
    // once the writing has settled.
    connect(settle_, &QTimer::timeout, this, [this] {
        CheckCopy();
        // A replaced file leaves the watch list; watch the new one.
        if (watcher_ && !copyPath_.isEmpty() && QFileInfo::exists(copyPath_) && !watcher_->files().contains(copyPath_))
            watcher_->addPath(copyPath_);
    });
}

TOleContainerView::~TOleContainerView() = default;

void TOleContainerView::dropCopy()
{
    // The timer is stopped first so that no pending check runs without its copy. The watcher goes
    // before the folder, so deleting the folder causes no notices. Resetting the folder object
    // removes it from disk together with the copy.
    settle_->stop();
    delete watcher_;
    watcher_ = nullptr;
    copyDir_.reset();
    copyPath_.clear();
}

void TOleContainerView::DestroyObject()
{
    dropCopy();
    object_.reset();
    foreign_.clear();
    modified_ = false;
    update();
}

void TOleContainerView::LoadFromStream(const QByteArray& stream)
{
    // Also clears the modified flag, so a freshly loaded object counts as unchanged. An empty
    // stream means no object.
    DestroyObject();
    if (stream.isEmpty())
        return;
    object_ = ReadOleObjectStream(stream);
    // Bytes that cannot be parsed are kept, so that loading and saving does not lose them.
    if (!object_)
        foreign_ = stream;
    update();
}

QByteArray TOleContainerView::SaveToStream() const
{
    if (object_)
        return WriteOleObjectStream(*object_);
    return foreign_;
}

void TOleContainerView::SetObject(const TOleObject& object)
{
    // Without this, the next DoVerb would find the old copy's path and open the previous object's
    // file.
    dropCopy();
    foreign_.clear();
    object_ = object;
    modified_ = true;
    update();
}

bool TOleContainerView::InsertObjectDialog()
{
    FileDialogRequest request;
    request.title = QStringLiteral("插入对象");
    request.filter = QStringLiteral("所有文件 (*.*)|*");
    // Cancelling, or failing to open the file, leaves the present object as it was.
    if (!Dialogs().openFile(request) || request.fileName.isEmpty())
        return false;
    QFile f(request.fileName);
    if (!f.open(QIODevice::ReadOnly)) {
        MessageBox(QStringLiteral("无法读取文件 \"%1\": %2").arg(request.fileName, f.errorString()), kCaption,
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    // The contents are embedded and only the bare name is kept, so the object does not depend on
    // the original file afterwards.
    SetObject(TOleObject{QFileInfo(request.fileName).fileName(), f.readAll()});
    return true;
}

bool TOleContainerView::DoVerb()
{
    if (!object_) {
        if (!foreign_.isEmpty())
            MessageBox(QStringLiteral("这个对象不是本系统保存的文件，无法打开。"), kCaption, MB_OK | MB_ICONWARNING);
        return false;
    }
    // A copy is made only on the first call and reused later, so opening again shows the edits
    // already made. The question about runnable files is still asked each time.
    if (copyPath_.isEmpty()) {
        // The folder belongs to this local pointer until the file is written, so the early returns
        // below remove it again.
        auto dir = std::make_unique<QTemporaryDir>();
        if (!dir->isValid()) {
            MessageBox(QStringLiteral("无法建立临时文件夹: ") + dir->errorString(), kCaption, MB_OK | MB_ICONWARNING);
            return false;
        }
        const QString path = dir->filePath(copyFileName(object_->FileName));
        QSaveFile out(path);
        // QSaveFile puts the file in place only at commit, so a failed write leaves no partial
        // copy under this name.
        if (!out.open(QIODevice::WriteOnly) || out.write(object_->Data) != object_->Data.size() || !out.commit()) {
            MessageBox(QStringLiteral("无法写入临时文件 \"%1\": %2").arg(path, out.errorString()), kCaption,
                       MB_OK | MB_ICONWARNING);
            return false;
        }
        copyDir_ = std::move(dir);
        copyPath_ = path;
        watcher_ = new QFileSystemWatcher(this);
        // The folder is watched besides the file because an editor may save by replacing the file,
        // which ends the watch on the old one. The folder's notice still starts the timer, whose
        // handler then watches the new file.
        watcher_->addPath(copyPath_);
        watcher_->addPath(copyDir_->path());
        connect(watcher_, &QFileSystemWatcher::fileChanged, settle_, qOverload<>(&QTimer::start));
        connect(watcher_, &QFileSystemWatcher::directoryChanged, settle_, qOverload<>(&QTimer::start));
    }
    // An embedded program, script or desktop entry could run instead of
    // opening: the user says whether it may.
    if (IsRunnableFile(copyPath_) &&
        MessageBox(QStringLiteral("\"%1\" 是可执行的程序或脚本，确实要打开吗？").arg(object_->FileName), kCaption,
                   MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) != IDYES)
        return false;
    // On failure the copy stays in place and watched, so a later attempt can use it.
    if (!ShellOpen(copyPath_)) {
        MessageBox(QStringLiteral("没有可以打开 \"%1\" 的程序。").arg(object_->FileName), kCaption,
                   MB_OK | MB_ICONWARNING);
        return false;
    }
    return true;
}

QString TOleContainerView::CopyPath() const
{
    return copyPath_;
}

// Returns true only when the contents really changed, so notices that bring no new bytes neither
// mark the object modified nor call the handler.
bool TOleContainerView::CheckCopy()
{
    if (!object_ || copyPath_.isEmpty())
        return false;
    QFile f(copyPath_);
    if (!f.open(QIODevice::ReadOnly))
        return false;  // being replaced: the next change notice reads it
    const QByteArray bytes = f.readAll();
    if (bytes == object_->Data)
        return false;
    object_->Data = bytes;
    modified_ = true;
    update();
    // Called last, when the data and the modified flag are already up to date, so a handler that
    // saves the object gets the new contents.
    if (OnDeactivate)
        OnDeactivate();
    return true;
}

void TOleContainerView::paintEvent(QPaintEvent* e)
{
    QFrame::paintEvent(e);
    if (!HasObject())
        return;
    QPainter p(this);
    const QRect r = contentsRect().adjusted(2, 2, -2, -2);
    const QIcon icon = style()->standardIcon(QStyle::SP_FileIcon);
    // The icon is at most 32 pixels and at most half the height, since it sits above the centre
    // and the name goes below. An area 100 by 40 gives an icon of 20.
    const int size = std::min(32, std::min(r.width(), r.height() / 2));
    const QRect iconRect(r.center().x() - size / 2, r.center().y() - size, size, size);
    icon.paint(&p, iconRect);
    // A foreign object has no known file name and shows a general label.
    const QString text = object_ ? object_->FileName : QStringLiteral("(OLE 对象)");
    p.drawText(QRect(r.left(), iconRect.bottom() + 2, r.width(), r.bottom() - iconRect.bottom() - 2),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
}

void RegisterOleContainerView()
{
    RegisterRunViewFactory(QStringLiteral("TOleContainer"),
                           [](TControl* c, QWidget* p) { return new TOleContainerView(c, p); });
}
