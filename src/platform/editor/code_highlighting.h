#pragma once
// The syntax highlighting of the code editor (code_editor.h) as plain values:
// which language, and the colour of each kind of code.
#include <QColor>

// The languages the editor highlights.
enum class TCodeLanguage { None, Sql, Pascal };

// What a piece of code is, for its colour.
enum class TCodeRole { Comment, Identifier, Keyword, Number, String, Symbol };
constexpr int kCodeRoleCount = 6;

// A language's highlighting: the colour of each role (an invalid colour
// leaves the editor's own); no role is drawn bold.
struct TCodeHighlighting {
    TCodeLanguage Language = TCodeLanguage::None;
    QColor Colours[kCodeRoleCount];

    QColor Colour(TCodeRole role) const { return Colours[int(role)]; }
    void SetColour(TCodeRole role, const QColor& colour) { Colours[int(role)] = colour; }
};
