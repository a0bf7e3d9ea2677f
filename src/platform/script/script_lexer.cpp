/*
 * Turns Pascal source text into a vector of tokens in one left-to-right pass, applying the
 * conditional directives on the way. The main loop alternates two steps: skipping moves the cursor
 * to the next character that counts and carries out directives found in comments, then one token
 * is read from there. Both steps share the cursor, the line bookkeeping and the stack of open
 * conditionals, so text in a branch not taken is dropped before it can become a token. The first
 * error ends the pass with a LexError, and no partial result is returned.
 */
#include "platform/script/script_lexer.h"

#include <QSet>

namespace script {

namespace {

class Lexer {
public:
    // Keeps a reference to the text, not a copy, so the text must outlive the lexer. Defines are
    // trimmed and upper-cased because directive() looks them up in upper case.
    Lexer(const QString& text, const QStringList& defines) : s_(text)
    {
        for (const QString& d : defines)
            defines_.insert(d.trimmed().toUpper());
    }

    std::vector<Token> run()
    {
        std::vector<Token> out;
        for (;;) {
            skipSpaceAndComments();
            if (i_ >= s_.size()) {
                if (!ifStack_.empty())
                    fail(QStringLiteral("Missing {$ENDIF}"), line_, col());
                // The result ends with an End token that carries the position just past the text.
                Token t;
                t.kind = Token::End;
                t.line = line_;
                t.col = col();
                out.push_back(t);
                return out;
            }
            Token t = next();
            if (active())
                out.push_back(std::move(t));
        }
    }

private:
    const QString& s_;
    qsizetype i_ = 0;
    int line_ = 1;
    qsizetype lineStart_ = 0;
    QSet<QString> defines_;
    // One open conditional: whether the text around it was active when it opened, whether its
    // current branch is taken, and whether its ELSE has passed.
    struct Cond { bool parentActive; bool taking; bool elseSeen; };
    std::vector<Cond> ifStack_;

    int col() const { return int(i_ - lineStart_) + 1; }
    // Looking at the top entry is enough, since parentActive already folds in every outer level.
    bool active() const { return ifStack_.empty() || (ifStack_.back().parentActive && ifStack_.back().taking); }
    // Gives a null character past the end, so lookahead needs no bounds check of its own.
    QChar at(qsizetype k) const { return k < s_.size() ? s_.at(k) : QChar(); }

    [[noreturn]] void fail(const QString& m, int line, int c) { throw LexError{m, line, c}; }

    // Must be called while i_ is still on the line break, because the next line's start is taken
    // as i_ + 1.
    void newline()
    {
        ++line_;
        lineStart_ = i_ + 1;
    }

    void skipSpaceAndComments()
    {
        while (i_ < s_.size()) {
            QChar c = s_.at(i_);
            if (c == QLatin1Char('\n')) {
                newline();
                ++i_;
            } else if (c.isSpace() || c == QChar(0xFEFF)) {
                ++i_;
            } else if (c == QLatin1Char('/') && at(i_ + 1) == QLatin1Char('/')) {
                while (i_ < s_.size() && s_.at(i_) != QLatin1Char('\n'))
                    ++i_;
            } else if (c == QLatin1Char('{')) {
                // The position is saved before the cursor moves, so errors and directives report
                // the opening brace.
                int l = line_, cc = col();
                qsizetype start = i_ + 1;
                qsizetype e = s_.indexOf(QLatin1Char('}'), start);
                if (e < 0)
                    fail(QStringLiteral("Unterminated comment"), l, cc);
                QString body = s_.mid(start, e - start);
                // Counts the line breaks inside the comment. The cursor is moved to each one
                // because newline() works from i_; without this, later tokens would report wrong
                // lines and columns.
                for (qsizetype k = i_; k < e; ++k)
                    if (s_.at(k) == QLatin1Char('\n')) {
                        i_ = k;
                        newline();
                    }
                i_ = e + 1;
                if (body.startsWith(QLatin1Char('$')))
                    directive(body.mid(1), l, cc);
            } else if (c == QLatin1Char('(') && at(i_ + 1) == QLatin1Char('*')) {
                int l = line_, cc = col();
                qsizetype e = s_.indexOf(QLatin1String("*)"), i_ + 2);
                if (e < 0)
                    fail(QStringLiteral("Unterminated comment"), l, cc);
                QString body = s_.mid(i_ + 2, e - i_ - 2);
                for (qsizetype k = i_; k < e; ++k)
                    if (s_.at(k) == QLatin1Char('\n')) {
                        i_ = k;
                        newline();
                    }
                i_ = e + 2;
                if (body.startsWith(QLatin1Char('$')))
                    directive(body.mid(1), l, cc);
            } else if (!active()) {
                // Inside a false {$IFDEF}: skip strings and other characters.
                if (c == QLatin1Char('\'')) {
                    // A quoted string is skipped whole so that a brace inside it does not open a
                    // comment. The skip stops at a line break, so a lone apostrophe in inactive
                    // text cannot swallow an ENDIF on a later line.
                    ++i_;
                    while (i_ < s_.size() && s_.at(i_) != QLatin1Char('\'') && s_.at(i_) != QLatin1Char('\n'))
                        ++i_;
                    if (i_ < s_.size() && s_.at(i_) == QLatin1Char('\''))
                        ++i_;
                } else {
                    ++i_;
                }
            } else {
                return;
            }
        }
    }

    void directive(const QString& body, int l, int c)
    {
        QString t = body.trimmed();
        qsizetype sp = 0;
        while (sp < t.size() && !t.at(sp).isSpace())
            ++sp;
        QString word = t.left(sp).toUpper();
        QString arg = t.mid(sp).trimmed();
        // Just the first word of the argument counts: {$IFDEF DEBUG extra} tests DEBUG.
        QString argUp = arg.section(QLatin1Char(' '), 0, 0).toUpper();
        // Conditionals are handled before the active() test below, so that nested ones in skipped
        // text still pair up with their own ENDIF.
        if (word == QLatin1String("IFDEF") || word == QLatin1String("IFNDEF")) {
            bool def = defines_.contains(argUp);
            // active() is read before the push and so describes the enclosing text. Inside a false
            // branch it is false, and neither half of the nested conditional is taken, even after
            // ELSE flips `taking`.
            ifStack_.push_back({active(), word == QLatin1String("IFDEF") ? def : !def, false});
        } else if (word == QLatin1String("ELSE")) {
            if (ifStack_.empty() || ifStack_.back().elseSeen)
                fail(QStringLiteral("Unexpected {$ELSE}"), l, c);
            ifStack_.back().taking = !ifStack_.back().taking;
            ifStack_.back().elseSeen = true;
        } else if (word == QLatin1String("ENDIF")) {
            if (ifStack_.empty())
                fail(QStringLiteral("Unexpected {$ENDIF}"), l, c);
            ifStack_.pop_back();
        } else if (!active()) {
            return;
        } else if (word == QLatin1String("DEFINE")) {
            defines_.insert(argUp);
        } else if (word == QLatin1String("UNDEF")) {
            defines_.remove(argUp);
        } else if (word == QLatin1String("I") || word == QLatin1String("INCLUDE")) {
            // Include files are not loaded; naming one is an error. {$I+} does not land here,
            // since its word is "I+".
            fail(QStringLiteral("Unable to find file '%1'").arg(arg), l, c);
        }
        // Other switches ({$R+}, {$H+} ...) are accepted and ignored.
    }

    // Expects i_ on a non-blank character of active text, as skipSpaceAndComments() leaves it.
    // Keywords come out as Ident; `up` lets the reader compare them without regard to case.
    Token next()
    {
        Token t;
        t.line = line_;
        t.col = col();
        QChar c = s_.at(i_);
        if (c.isLetter() || c == QLatin1Char('_')) {
            qsizetype st = i_;
            while (i_ < s_.size() && (s_.at(i_).isLetterOrNumber() || s_.at(i_) == QLatin1Char('_')))
                ++i_;
            t.kind = Token::Ident;
            t.text = s_.mid(st, i_ - st);
            t.up = t.text.toUpper();
            return t;
        }
        if (c.isDigit()) {
            qsizetype st = i_;
            while (i_ < s_.size() && s_.at(i_).isDigit())
                ++i_;
            bool isFloat = false;
            // The dot needs a digit after it, so 1..5 reads as 1, "..", 5 and not as a broken
            // float.
            if (at(i_) == QLatin1Char('.') && at(i_ + 1).isDigit()) {
                isFloat = true;
                ++i_;
                while (i_ < s_.size() && s_.at(i_).isDigit())
                    ++i_;
            }
            // An exponent counts only when a digit follows, with or without a sign; 12end gives 12
            // and then the identifier end.
            if ((at(i_) == QLatin1Char('e') || at(i_) == QLatin1Char('E'))
                && (at(i_ + 1).isDigit() || ((at(i_ + 1) == QLatin1Char('+') || at(i_ + 1) == QLatin1Char('-')) && at(i_ + 2).isDigit()))) {
                isFloat = true;
                // Steps over the e and either the sign or the first digit; the loop takes the
                // remaining digits.
                i_ += 2;
                while (i_ < s_.size() && s_.at(i_).isDigit())
                    ++i_;
            }
            QString num = s_.mid(st, i_ - st);
            t.text = num;
            if (isFloat) {
                t.kind = Token::Float;
                t.fval = num.toDouble();
            } else {
                bool ok = false;
                t.ival = num.toLongLong(&ok);
                t.kind = Token::Int;
                // A decimal too large for a signed 64-bit integer becomes a Float:
                // 9223372036854775807 stays Int, one more does not.
                if (!ok) {
                    t.kind = Token::Float;
                    t.fval = num.toDouble();
                }
            }
            return t;
        }
        if (c == QLatin1Char('$')) {
            qsizetype st = ++i_;
            while (i_ < s_.size() && isxdigit(s_.at(i_).toLatin1()))
                ++i_;
            if (i_ == st)
                fail(QStringLiteral("Invalid number"), t.line, t.col);
            bool ok = false;
            t.kind = Token::Int;
            // Read as unsigned and then reinterpreted, so $FFFFFFFFFFFFFFFF gives -1.
            t.ival = int64_t(s_.mid(st, i_ - st).toULongLong(&ok, 16));
            t.text = s_.mid(st - 1, i_ - st + 1);
            return t;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            // Quoted pieces and character codes that touch form one literal: 'a'#13#10'b' is a
            // single Str of four characters.
            QString val;
            while (i_ < s_.size()) {
                if (s_.at(i_) == QLatin1Char('\'')) {
                    ++i_;
                    for (;;) {
                        if (i_ >= s_.size() || s_.at(i_) == QLatin1Char('\n'))
                            fail(QStringLiteral("Unterminated string"), t.line, t.col);
                        if (s_.at(i_) == QLatin1Char('\'')) {
                            // A doubled quote stands for one quote, so 'it''s' yields it's.
                            if (at(i_ + 1) == QLatin1Char('\'')) {
                                val += QLatin1Char('\'');
                                i_ += 2;
                                continue;
                            }
                            ++i_;
                            break;
                        }
                        val += s_.at(i_++);
                    }
                } else if (s_.at(i_) == QLatin1Char('#')) {
                    ++i_;
                    qsizetype st = i_;
                    uint code = 0;
                    if (at(i_) == QLatin1Char('$')) {
                        ++i_;
                        // Moves the start past the $ so that the empty check below covers both
                        // forms; #65 and #$41 both give A.
                        st = i_;
                        while (i_ < s_.size() && isxdigit(s_.at(i_).toLatin1()))
                            ++i_;
                        code = s_.mid(st, i_ - st).toUInt(nullptr, 16);
                    } else {
                        while (i_ < s_.size() && s_.at(i_).isDigit())
                            ++i_;
                        code = s_.mid(st, i_ - st).toUInt();
                    }
                    if (i_ == st)
                        fail(QStringLiteral("Invalid character code"), t.line, t.col);
                    // Codes above 0xFFFF do not fit one QChar and are stored as a surrogate pair.
                    if (code > 0xFFFF)
                        val += QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
                    else
                        val += QChar(char16_t(code));
                } else {
                    break;
                }
            }
            t.kind = Token::Str;
            t.text = val;
            return t;
        }
        // Tried before the single characters, otherwise := would split into a colon and an equals
        // sign.
        static const char* two[] = {":=", "<=", ">=", "<>", "..", nullptr};
        for (int k = 0; two[k]; ++k) {
            if (c == QLatin1Char(two[k][0]) && at(i_ + 1) == QLatin1Char(two[k][1])) {
                t.kind = Token::Sym;
                t.text = t.up = QString::fromLatin1(two[k]);
                i_ += 2;
                return t;
            }
        }
        static const QString singles = QStringLiteral("+-*/=<>()[].,;:^@");
        if (singles.contains(c)) {
            t.kind = Token::Sym;
            t.text = t.up = QString(c);
            ++i_;
            return t;
        }
        fail(QStringLiteral("Illegal character '%1'").arg(c), t.line, t.col);
    }
};

}  // namespace

std::vector<Token> Tokenize(const QString& text, const QStringList& defines)
{
    Lexer lx(text, defines);
    return lx.run();
}

}  // namespace script
