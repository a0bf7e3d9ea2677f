#pragma once
// Test helpers for workbooks: a zip file made of given parts, the parts of a
// written workbook, and the rows of its first worksheet as texts.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <gtest/gtest.h>
#include <zip.h>

inline void WriteZip(const QString& path, const QList<QPair<QString, QByteArray>>& parts)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, bytes] : parts) {
        // The zip file reads the buffers when it is closed: they must live until then.
        zip_source_t* s = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        ASSERT_GE(zip_file_add(z, name.toUtf8().constData(), s, ZIP_FL_OVERWRITE), 0);
    }
    ASSERT_EQ(zip_close(z), 0);
}

inline QByteArray ZipEntry(const QString& path, const char* name)
{
    int error = 0;
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!z)
        return {};
    QByteArray bytes;
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
        char buf[4096];
        zip_int64_t n;
        while ((n = zip_fread(f, buf, sizeof buf)) > 0)
            bytes.append(buf, int(n));
        zip_fclose(f);
    }
    zip_discard(z);
    return bytes;
}

// The rows of "xl/worksheets/sheet1.xml" as texts (shared strings resolved).
inline QList<QStringList> FirstSheetRows(const QString& path)
{
    QStringList shared;
    QXmlStreamReader s(ZipEntry(path, "xl/sharedStrings.xml"));
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == QLatin1String("t"))
            shared << s.readElementText();
    QList<QStringList> rows;
    QXmlStreamReader x(ZipEntry(path, "xl/worksheets/sheet1.xml"));
    QString type;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == QLatin1String("row"))
            rows << QStringList();
        else if (x.name() == QLatin1String("c"))
            type = x.attributes().value("t").toString();
        else if (x.name() == QLatin1String("v") && !rows.isEmpty()) {
            const QString v = x.readElementText();
            rows.last() << (type == QLatin1String("s") ? shared.value(v.toInt()) : v);
        }
    }
    return rows;
}

// The worksheet names of a written workbook, from "xl/workbook.xml".
inline QStringList WorkbookSheetNames(const QString& path)
{
    QStringList names;
    QXmlStreamReader x(ZipEntry(path, "xl/workbook.xml"));
    while (!x.atEnd())
        if (x.readNext() == QXmlStreamReader::StartElement && x.name() == QLatin1String("sheet"))
            names << x.attributes().value("name").toString();
    return names;
}
