/*
 * Puts an interface that throws over a reader living in a separately loaded module. The
 * constructor obtains the module's open function and keeps the reader it returns, and the other
 * methods forward to that reader. Where a call can fail, the module hands back a reason text,
 * which is thrown here as EDatabaseError.
 */
#include "platform/access/access_file.h"
#include "platform/access/module/access_reader.h"

#include "platform/errors.h"
#include "platform/program_module.h"

#include <QFileInfo>

QDateTime AccessDateTime(double days)
{
    return AccessDaysToDateTime(days);
}

// The reader itself is in the Access module, loaded with the first file read.
struct AccessFile::Impl {
    std::unique_ptr<AccessReader> reader;
};

namespace {

[[noreturn]] void fail(const QString& message)
{
    throw EDatabaseError(message);
}

}  // namespace

AccessFile::AccessFile(const QString& path) : d_(std::make_unique<Impl>())
{
    if (!QFileInfo(path).isFile())
        fail(QStringLiteral("找不到Access数据库文件%1。").arg(path));
    QString why;
    const auto open = ProgramModuleFunction<QelorOpenAccessFile>("access", "qelorOpenAccessFile", &why);
    // Both placeholders are filled in one call, so a %2 inside the path is not replaced by the
    // reason.
    if (!open)
        fail(QStringLiteral("无法读取Access数据库文件%1：读取Access数据库的模块无法加载（%2）。").arg(path, why));
    // The reader is owned from here on; a null result means the reason is in why.
    d_->reader.reset(open(&path, &why));
    if (!d_->reader)
        fail(why);
}

// Defaulted here because destroying d_ needs the complete Impl, which the header only declares.
AccessFile::~AccessFile() = default;

QStringList AccessFile::TableNames() const
{
    return d_->reader->TableNames();
}

AccessTable AccessFile::Table(const QString& name) const
{
    AccessTable table;
    QString why;
    if (!d_->reader->Table(name, &table, &why))
        fail(why);
    return table;
}

int AccessFile::RowCount(const QString& table) const
{
    int count = 0;
    QString why;
    if (!d_->reader->RowCount(table, &count, &why))
        fail(why);
    return count;
}

void AccessFile::ReadRows(const QString& table, const std::function<void(const QVariantList&)>& row) const
{
    QString why;
    if (!d_->reader->ReadRows(table, row, &why))
        fail(why);
}
