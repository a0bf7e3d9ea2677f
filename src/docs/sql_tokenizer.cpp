/*
 * Splits SQL text into tokens and uses them to find the table a statement reads from. ReadSqlToken
 * cuts out one token and moves the cursor behind it; plain words go through ClassifySqlWord, which
 * reads ahead with ReadSqlToken for two-word keywords. The caller remembers the current section
 * and passes it in, since the same word is a table after FROM and a field elsewhere. The text must
 * end in a NUL character, which is what stops the scans.
 */
#include "docs/sql_tokenizer.h"

namespace {

bool isQuote(QChar c) { return c == QLatin1Char('"') || c == QLatin1Char('\'') || c == QLatin1Char('`'); }

// Commas and opening brackets divide words like blanks do, so "a,b" gives two tokens.
bool isSeparator(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char(',') ||
           c == QLatin1Char('(');
}

bool isPredicateChar(QChar c) { return c == QLatin1Char('=') || c == QLatin1Char('<') || c == QLatin1Char('>'); }

// Limited to ASCII digits; QChar::isDigit would accept digits of other scripts too.
bool isDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool same(const QString& word, const char* keyword)
{
    return word.compare(QLatin1String(keyword), Qt::CaseInsensitive) == 0;
}

QString textBetween(const QChar* from, const QChar* to) { return QString(from, int(to - from)); }

// The text between a token's two quotes; empty when it does not begin with one.
QString unquoted(const QString& token)
{
    if (token.size() < 2 || !isQuote(token.front()) || token.back() != token.front())
        return {};
    return token.mid(1, token.size() - 2);
}

// "The next token is X": reads one token from a copy of the cursor; when it
// is `keyword`, the word gets a blank and the token and the cursor moves past
// it.
bool nextTokenIs(QString& word, const QChar*& cursor, SqlTokenKind section, const char* keyword)
{
    const QChar* probe = cursor;
    QString token;
    ReadSqlToken(probe, token, section);
    if (!same(token, keyword))
        return false;
    // Joined with one blank however the words were spaced: "GROUP", a line break and "BY" become
    // "GROUP BY".
    word += QLatin1Char(' ') + token;
    cursor = probe;
    return true;
}

}  // namespace

// Relies on the section kinds standing together in the enum, from Select to ForUpdate.
bool IsSqlSectionKind(SqlTokenKind kind)
{
    return int(kind) >= int(SqlTokenKind::Select) && int(kind) <= int(SqlTokenKind::ForUpdate);
}

// Both word and cursor may change: a two-word keyword extends the word and moves the cursor past
// its second part. The order of the tests matters, as the first match wins.
SqlTokenKind ClassifySqlWord(QString& word, const QChar*& cursor, SqlTokenKind section, bool afterDot)
{
    using K = SqlTokenKind;
    if (word.isEmpty())
        return K::End;
    // Tested before afterDot so that the star in "t.*" is AllFields and not a field name.
    if (word == QLatin1String("*") && section == K::Select)
        return K::AllFields;
    // Behind a dot keywords lose their meaning: in "t.ORDER" the second part is a field.
    if (afterDot)
        return K::FieldName;
    if (same(word, "DISTINCT") && section == K::Select)
        return K::Distinct;
    if (same(word, "ASC") || same(word, "ASCENDING"))
        return K::Ascending;
    if (same(word, "DESC") || same(word, "DESCENDING"))
        return K::Descending;
    if (same(word, "SELECT"))
        return K::Select;
    if (same(word, "AND"))
        return K::And;
    if (same(word, "OR"))
        return K::Or;
    if (same(word, "LIKE"))
        return K::Like;
    if (same(word, "IS")) {
        // The attempt at "IS NOT NULL" takes NOT before it knows whether NULL follows. If it does
        // not, word and cursor have moved already and must be put back.
        const QChar* const savedCursor = cursor;
        const QString savedWord = word;
        if (nextTokenIs(word, cursor, section, "NULL"))
            return K::IsNull;
        if (nextTokenIs(word, cursor, section, "NOT") && nextTokenIs(word, cursor, section, "NULL"))
            return K::IsNotNull;
        cursor = savedCursor;
        word = savedWord;
        return K::Value;
    }
    if (same(word, "FROM"))
        return K::From;
    if (same(word, "WHERE"))
        return K::Where;
    // Without BY the test fails, nothing is consumed, and GROUP ends up at the last line as an
    // ordinary name. FOR and ORDER work alike.
    if (same(word, "GROUP") && nextTokenIs(word, cursor, section, "BY"))
        return K::GroupBy;
    if (same(word, "HAVING"))
        return K::Having;
    if (same(word, "UNION"))
        return K::Union;
    if (same(word, "PLAN"))
        return K::Plan;
    if (same(word, "FOR") && nextTokenIs(word, cursor, section, "UPDATE"))
        return K::ForUpdate;
    if (same(word, "ORDER") && nextTokenIs(word, cursor, section, "BY"))
        return K::OrderBy;
    if (same(word, "NULL"))
        return K::Value;
    // An unknown word is named by its section: "orders" is a table after FROM and a field after
    // SELECT.
    return section == K::From ? K::TableName : K::FieldName;
}

SqlTokenKind ReadSqlToken(const QChar*& cursor, QString& token, SqlTokenKind section)
{
    using K = SqlTokenKind;
    // p scans ahead while start stays null until a token begins; the caller's cursor moves when a
    // token is complete.
    const QChar* p = cursor;
    const QChar* start = nullptr;
    bool afterDot = false;
    auto endWord = [&]() {
        token = textBetween(start, p);
        // Set before classifying, because ClassifySqlWord reads on from here and may move the
        // cursor further.
        cursor = p;
        return ClassifySqlWord(token, cursor, section, afterDot);
    };
    for (;;) {
        const QChar c = *p;
        if (isQuote(c)) {
            if (!start)
                start = p;
            // Separators and dots inside quotes are part of the name, so the search looks just for
            // the same quote character or the end of the text.
            const QChar* r = p + 1;
            while (!r->isNull() && *r != c)
                ++r;
            if (r->isNull()) {
                // No closing quote: the quote is an ordinary character.
                ++p;
                continue;
            }
            p = r + 1;
            token = unquoted(textBetween(start, p));
            cursor = p;
            if (afterDot)
                return K::FieldName;
            // The next character decides: "T" followed by a dot is a table, while 'abc' alone is a
            // value. A quoted name without a dot is therefore a Value too, which
            // TableNameAfterFrom allows for.
            return *p == QLatin1Char('.') ? K::TableName : K::Value;
        }
        if (c == QLatin1Char('/')) {
            if (!start)
                start = p;
            ++p;
            if (*p == QLatin1Char('*')) {
                ++p;
                // p[1] is read when *p is a star, so at the furthest it is the closing NUL.
                while (!p->isNull() && !(*p == QLatin1Char('*') && p[1] == QLatin1Char('/')))
                    ++p;
                token = textBetween(start, p);
                cursor = p;
                return K::Comment;
            }
            if (*p == QLatin1Char('/')) {
                // Stops before the line break, which the next call skips as a separator.
                while (!p->isNull() && *p != QLatin1Char('\n') && *p != QLatin1Char('\r'))
                    ++p;
                token = textBetween(start, p);
                cursor = p;
                return K::Comment;
            }
            // A single slash is an ordinary character: "a/b" stays one word.
            continue;
        }
        // A separator ends an open word and is left for the next call; before a word it is
        // skipped.
        if (isSeparator(c)) {
            if (start)
                return endWord();
            while (isSeparator(*p))
                ++p;
            continue;
        }
        // "T.ID" takes two calls. The first returns T as TableName and stops at the dot; the
        // second starts on the dot, sets afterDot and returns ID as FieldName.
        if (c == QLatin1Char('.')) {
            if (start) {
                token = textBetween(start, p);
                cursor = p;
                return K::TableName;
            }
            afterDot = true;
            ++p;
            continue;
        }
        // A run such as "<=" or "<>" forms one token.
        if (isPredicateChar(c) && !start) {
            start = p;
            while (isPredicateChar(*p))
                ++p;
            token = textBetween(start, p);
            cursor = p;
            return K::Predicate;
        }
        // Applies at the start of a token, so "12.50" is one number while the digit in "T1"
        // belongs to the name.
        if (isDigit(c) && !start) {
            start = p;
            while (isDigit(*p) || *p == QLatin1Char('.'))
                ++p;
            token = textBetween(start, p);
            cursor = p;
            return K::Number;
        }
        if (c.isNull()) {
            // The end of the text closes an open word first. The call after that returns End with
            // an empty token, and so do further calls, as the cursor stays on the NUL.
            if (start)
                return endWord();
            token.clear();
            cursor = p;
            return K::End;
        }
        if (!start)
            start = p;
        ++p;
    }
}

QString TableNameAfterFrom(const QString& statement)
{
    using K = SqlTokenKind;
    const QString text = statement;  // keeps the NUL-terminated buffer alive
    const QChar* p = text.constData();
    QString token;
    K section = K::None;
    for (;;) {
        // Reads up to the first FROM; a text without one ends here with an empty result.
        const K kind = ReadSqlToken(p, token, section);
        if (IsSqlSectionKind(kind))
            section = kind;
        if (kind == K::From)
            break;
        if (kind == K::End)
            return {};
    }
    for (;;) {
        K kind = ReadSqlToken(p, token, section);
        if (IsSqlSectionKind(kind))
            section = kind;
        // Gives up when another section starts before a name was found. For "from (select ..." the
        // bracket is skipped, SELECT becomes the section and the result is empty.
        if (section != K::From || kind == K::End)
            return {};
        // Value is accepted for quoted names without a dot. Other kinds, such as comments, are
        // passed over.
        if (kind == K::TableName || kind == K::Value) {
            QString result = token;
            // A semicolon is no separator, so "from T;" delivers "T;" here.
            if (result.endsWith(QLatin1Char(';')))
                result.chop(1);
            result = result.trimmed();
            // Collects the parts of a qualified name: for "a.b.c" the first token is a, then two
            // rounds add ".b" and ".c". The End test stops after a trailing dot.
            while (*p == QLatin1Char('.') && kind != K::End) {
                kind = ReadSqlToken(p, token, section);
                result += QLatin1Char('.') + token;
            }
            return result;
        }
    }
}

QString TableNameOfStatement(const QString& text)
{
    // Text without "select" in either case is taken to be a table name already and returned
    // unchanged.
    if (text.toLower().contains(QLatin1String("select")))
        return TableNameAfterFrom(text);
    return text;
}
