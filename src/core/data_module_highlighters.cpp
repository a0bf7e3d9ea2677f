// The data module's two syntax highlighters, SynPas (Pascal, the scripts) and
// SynSQL (SQL), in the one colour scheme every editor of the system uses:
// comments gray, identifiers black, keywords navy (not bold), numbers purple,
// strings green, symbols gray. Editors take their own lexer and copy the
// scheme with CopyHighlighting.
#include "core/data_module.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexersql.h>

namespace {

enum class Role { Comment, Identifier, Keyword, Number, String, Symbol };

QColor colourOf(Role role)
{
    switch (role) {
    case Role::Comment: return QColor(Qt::gray);
    case Role::Identifier: return QColor(Qt::black);
    case Role::Keyword: return QColor(0, 0, 128);  // navy
    case Role::Number: return QColor(128, 0, 128);  // purple
    case Role::String: return QColor(0, 128, 0);    // green
    case Role::Symbol: return QColor(Qt::gray);
    }
    return QColor(Qt::black);
}

void paint(QsciLexer& lexer, std::initializer_list<std::pair<int, Role>> styles)
{
    for (const auto& [style, role] : styles) {
        lexer.setColor(colourOf(role), style);
        QFont f = lexer.font(style);
        f.setBold(false);
        lexer.setFont(f, style);
    }
}

}  // namespace

void CopyHighlighting(const QsciLexer& from, QsciLexer& to)
{
    for (int style = 0; style < 128; ++style) {
        if (from.description(style).isEmpty())
            continue;
        to.setColor(from.color(style), style);
        to.setFont(from.font(style), style);
        to.setPaper(from.paper(style), style);
    }
}

void TDataMdl::createHighlighters()
{
    auto* pas = new QsciLexerPascal(this);
    pas->setObjectName(QStringLiteral("SynPas"));
    using P = QsciLexerPascal;
    paint(*pas, {{P::Comment, Role::Comment}, {P::CommentParenthesis, Role::Comment}, {P::CommentLine, Role::Comment},
                 {P::Identifier, Role::Identifier}, {P::Default, Role::Identifier}, {P::Keyword, Role::Keyword},
                 {P::Number, Role::Number}, {P::HexNumber, Role::Number}, {P::SingleQuotedString, Role::String},
                 {P::UnclosedString, Role::String}, {P::Character, Role::String}, {P::Operator, Role::Symbol}});
    SynPas = pas;

    auto* sql = new QsciLexerSQL(this);
    sql->setObjectName(QStringLiteral("SynSQL"));
    using S = QsciLexerSQL;
    paint(*sql, {{S::Comment, Role::Comment}, {S::CommentLine, Role::Comment}, {S::CommentDoc, Role::Comment},
                 {S::CommentLineHash, Role::Comment}, {S::Identifier, Role::Identifier}, {S::Default, Role::Identifier},
                 {S::QuotedIdentifier, Role::Identifier}, {S::Keyword, Role::Keyword}, {S::PlusKeyword, Role::Keyword},
                 {S::Number, Role::Number}, {S::SingleQuotedString, Role::String},
                 {S::DoubleQuotedString, Role::String}, {S::Operator, Role::Symbol}});
    SynSQL = sql;
}
