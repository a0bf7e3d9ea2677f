#include "platform/files/whole_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <sys/stat.h>


namespace {
// The process's umask, read from the kernel's status of the process (setting
// it just to read it would race with other threads making files).
mode_t processUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        while (!status.atEnd()) {
            const QByteArray line = status.readLine();
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask);
            }
        }
    }
    const mode_t m = ::umask(022);
    ::umask(m);
    return m;
}
}  // namespace

WholeFileWriter::WholeFileWriter(QString path) : path_(std::move(path)) {}

WholeFileWriter::~WholeFileWriter() { cancel(); }

QIODevice* WholeFileWriter::open()
{
    existed_ = QFileInfo::exists(path_);
    file_ = std::make_unique<QSaveFile>(path_);
    if (!file_->open(QIODevice::WriteOnly)) {
        error_ = file_->errorString();
        file_.reset();
        return nullptr;
    }
    return file_.get();
}

bool WholeFileWriter::commit()
{
    if (!file_) {
        if (error_.isEmpty())
            error_ = QStringLiteral("the file was not opened");
        return false;
    }
    // What is still in the file's buffer is written first: the save file's
    // commit would not report a failure to write it.
    if (!file_->flush() || file_->error() != QFileDevice::NoError) {
        error_ = file_->errorString();
        cancel();
        return false;
    }
    if (!file_->commit()) {
        error_ = file_->errorString();
        file_.reset();
        return false;
    }
    file_.reset();
    if (!existed_)
        SetNormalFilePermissions(path_);
    return true;
}

void WholeFileWriter::cancel()
{
    if (file_) {
        file_->cancelWriting();
        file_.reset();  // an uncommitted save file removes its new file
    }
}

bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error)
{
    WholeFileWriter writer(path);
    QIODevice* out = writer.open();
    if (out && out->write(bytes) == bytes.size() && writer.commit())
        return true;
    if (error)
        *error = writer.errorString().isEmpty() && out ? out->errorString() : writer.errorString();
    return false;
}

void SetNormalFilePermissions(const QString& path)
{
    const mode_t mode = 0666 & ~processUmask();
    ::chmod(QFile::encodeName(path).constData(), mode);
}
