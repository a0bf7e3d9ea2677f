/*
 * Fetches the SVG module's functions by name for each call; a module that cannot be loaded gives a
 * null document when reading, but an exception with the reason when writing.
 */
#include "platform/svg/svg.h"

#include "platform/errors.h"
#include "platform/program_module.h"

std::unique_ptr<SvgDocument> ReadSvg(const QByteArray& svg)
{
    const auto read = ProgramModuleFunction<QelorReadSvg>("svg", "qelorReadSvg");
    return std::unique_ptr<SvgDocument>(read ? read(&svg) : nullptr);
}

QByteArray WriteSvg(QSize size, const QRectF& viewBox, const std::function<void(QPainter&)>& paint)
{
    QString why;
    const auto write = ProgramModuleFunction<QelorWriteSvg>("svg", "qelorWriteSvg", &why);
    if (!write)
        throw Exception(QStringLiteral("SVG 组件无法加载：%1").arg(why));
    QByteArray out;
    write(&size, &viewBox, &paint, &out);
    return out;
}
