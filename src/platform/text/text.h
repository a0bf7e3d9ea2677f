#pragma once
// Text helpers: code page 936 (GBK) conversion, the system's comparisons of
// keywords and names (trimmed, without regard to case), and GBK byte lengths.
#include <QByteArray>
#include <QString>
#include <QStringList>

// GBK bytes of a text; characters GBK cannot hold become '?'.
QByteArray ToGbk(const QString& text);
// Text of GBK bytes; invalid sequences become U+FFFD.
QString FromGbk(const QByteArray& bytes);
// Number of bytes the text takes in GBK.
int GbkByteLength(const QString& text);
// The longest prefix of `text` that fits in `maxBytes` GBK bytes, never
// splitting a character.
QString LeftGbkBytes(const QString& text, int maxBytes);
// True when the bytes are valid UTF-8.
bool IsValidUtf8(const QByteArray& bytes);
// UTF-8 when valid, else GBK: how the system reads outside text files.
QString DecodeTextFile(const QByteArray& bytes);

// Case-insensitive equality (the system's AnsiSameText).
bool SameText(const QString& a, const QString& b);
// Equality after trimming both sides, without regard to case: how keywords,
// marker lines and parameter names are compared.
bool SameTextTrimmed(const QString& a, const QString& b);
// Index of the first entry of `list` equal to `value` by SameTextTrimmed, or -1.
int IndexOfTextTrimmed(const QStringList& list, const QString& value);

// Upper case as the system compares it (full Unicode case folding).
inline QString AnsiUpperCase(const QString& s) { return s.toUpper(); }
inline QString AnsiLowerCase(const QString& s) { return s.toLower(); }

// Converts stored paths: both "\" and "/" separate, result uses "/".
QString NormalizeSeparators(const QString& path);
// True for an absolute path in the system's sense (leading "/", or a stored
// Windows form "X:\" or "\\").
bool IsAbsoluteStoredPath(const QString& path);
