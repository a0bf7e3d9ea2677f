/*
 * Turns annotated hex text into raw bytes: LoadHexFixture reads a named file and passes its text
 * to ParseHexFixture, which also takes text read elsewhere.
 */
#pragma once
// Reads the hand-assembled stream fixtures of tests/fixtures/stream.
#include "test_support.h"

#include <QByteArray>
#include <QFile>
#include <QString>

inline QByteArray ParseHexFixture(const QByteArray& text)
{
    QByteArray out;
    bool inQuote = false;
    QByteArray hex;
    // Ends the byte in progress, if any; a lone digit makes a whole byte, so "7 0A" gives 07 0A.
    auto flush = [&] {
        if (!hex.isEmpty()) {
            out.append(char(hex.toInt(nullptr, 16)));
            hex.clear();
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Quoted text is copied unchanged, # and line breaks included; with no escape, a quote
        // byte must be written as 22.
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
    // An unopenable file gives the same empty result as an empty one.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return ParseHexFixture(f.readAll());
}
