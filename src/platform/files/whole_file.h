#pragma once
// Files written as a whole: the content goes into a new file beside the
// target, which replaces the target by a rename only once it is complete, so
// a crash, a full disk or a failing writer never leaves a cut file nor loses
// the previous one. A file that did not exist before gets the user's normal
// permissions (as the umask gives them); an existing one keeps its own.
#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;
class QSaveFile;

class WholeFileWriter {
public:
    explicit WholeFileWriter(QString path);
    ~WholeFileWriter();  // an uncommitted file is dropped; the target stays as it was
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // The device to write into; nullptr when the new file cannot be made
    // (errorString() says why).
    QIODevice* open();
    // Replaces the target with what was written; false (and the target
    // untouched) when anything failed, errorString() saying why.
    bool commit();
    // Drops what was written: the target stays as it was.
    void cancel();
    QString errorString() const { return error_; }
    const QString& path() const { return path_; }

private:
    QString path_;
    std::unique_ptr<QSaveFile> file_;
    bool existed_ = false;
    QString error_;
};

// Writes `bytes` as the whole content of `path`; false with `error` set when
// the file could not be written (the old file then stays as it was).
bool WriteWholeFile(const QString& path, const QByteArray& bytes, QString* error = nullptr);

// Gives a newly made file the user's normal permissions (read and write as
// the umask allows, for everyone it allows).
void SetNormalFilePermissions(const QString& path);
