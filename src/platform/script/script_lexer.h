#pragma once
// Tokens of the Pascal dialect, with the preprocessor ({$IFDEF} ...) applied.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

namespace script {

struct Token {
    enum Kind { Ident, Int, Float, Str, Sym, End };
    Kind kind = End;
    QString text;   // identifiers as written, string literal contents, symbols
    QString up;     // identifiers and symbols in upper case
    int64_t ival = 0;
    double fval = 0;
    int line = 1, col = 1;
    bool is(const char* s) const { return (kind == Sym || kind == Ident) && up == QLatin1String(s); }
};

struct LexError {
    QString message;
    int line = 0, col = 0;
};

// Splits the text into tokens. Throws LexError.
std::vector<Token> Tokenize(const QString& text, const QStringList& defines);

}  // namespace script
