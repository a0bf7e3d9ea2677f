#pragma once
// Recognising a command link ("@T:12:G", "@F:group", ...) in an address.
#include <QString>

// The link part of `text`: every occurrence of the open library's folder
// (the folder of `libraryPath` with its trailing separator, any case) is
// removed, then everything before the first "@" is cut off. Returns that
// part when it begins with "@", a null text otherwise (an ordinary address).
// With an empty `libraryPath` (no library open) nothing is removed.
QString CommandLinkPart(const QString& text, const QString& libraryPath);
