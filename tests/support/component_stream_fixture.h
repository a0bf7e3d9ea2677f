#pragma once
// Reads the hand-assembled stream fixtures of tests/fixtures/stream (and the
// design blobs of tests/fixtures/design, whose records are framed by braces:
// "{" ... "}" stands for the signed 32-bit little-endian count of the bytes
// between them, followed by those bytes).
#include "test_support.h"

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray ParseHexFixture(const QByteArray& text)
{
    QByteArray out;
    bool inQuote = false;
    QByteArray hex;
    QList<qsizetype> frames;
    auto flush = [&] {
        if (!hex.isEmpty()) {
            out.append(char(hex.toInt(nullptr, 16)));
            hex.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuote) {
            if (c == '"')
                inQuote = false;
            else
                out.append(c);
            continue;
        }
        if (c == '"') {
            flush();
            inQuote = true;
        } else if (c == '{') {
            flush();
            frames.append(out.size());
            out.append(QByteArray(4, '\0'));
        } else if (c == '}') {
            flush();
            const qsizetype start = frames.takeLast();
            const quint32 n = quint32(out.size() - start - 4);
            for (int k = 0; k < 4; ++k)
                out[start + k] = char((n >> (8 * k)) & 0xFF);
        } else if (c == '#') {
            flush();
            while (i < text.size() && text[i] != '\n')
                ++i;
        } else if (c == ' ' || c == '\n' || c == '\r' || c == '\t') {
            flush();
        } else {
            hex.append(c);
            if (hex.size() == 2)
                flush();
        }
    }
    flush();
    return out;
}

inline QByteArray LoadHexFixture(const QString& name)
{
    QFile f(FixturePath(QStringLiteral("stream/") + name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ParseHexFixture(f.readAll());
}
