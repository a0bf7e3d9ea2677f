/*
 * Fetches each printing function by name from the "print" module when it is called for, and hands
 * the objects it makes to the caller as unique_ptr. The create functions throw when the module or
 * the function cannot be had.
 */
#include "platform/print/printing.h"

#include "platform/errors.h"
#include "platform/program_module.h"

#include <QDialog>

namespace {

template <class Fn>
Fn printFunction(const char* symbol)
{
    QString why;
    const auto fn = ProgramModuleFunction<Fn>("print", symbol, &why);
    if (!fn)
        throw Exception(QStringLiteral("打印组件无法加载：%1").arg(why));
    return fn;
}

}  // namespace

QStringList SystemPrinterNames(QString* defaultName)
{
    QStringList names;
    // Does not throw: without the module the list stays empty and defaultName is left untouched.
    if (const auto read = ProgramModuleFunction<QelorPrinterNames>("print", "qelorPrinterNames"))
        read(&names, defaultName);
    return names;
}

std::unique_ptr<SystemPrinter> CreateSystemPrinter(bool highResolution)
{
    return std::unique_ptr<SystemPrinter>(printFunction<QelorCreatePrinter>("qelorCreatePrinter")(highResolution));
}

std::unique_ptr<QDialog> CreatePrintDialog(SystemPrinter& printer, QWidget* parent)
{
    // With a parent given, the dialog must be destroyed before that parent, or both would delete
    // it.
    return std::unique_ptr<QDialog>(printFunction<QelorCreatePrintDialog>("qelorCreatePrintDialog")(&printer, parent));
}

std::unique_ptr<QDialog> CreatePrintPreviewDialog(SystemPrinter& printer, QWidget* parent, const PagePainter& paint)
{
    return std::unique_ptr<QDialog>(
        printFunction<QelorCreatePrintPreviewDialog>("qelorCreatePrintPreviewDialog")(&printer, parent, &paint));
}

std::unique_ptr<PrintPreview> CreatePrintPreview(SystemPrinter& printer, QWidget* parent, const PagePainter& paint)
{
    return std::unique_ptr<PrintPreview>(
        printFunction<QelorCreatePrintPreview>("qelorCreatePrintPreview")(&printer, parent, &paint));
}
