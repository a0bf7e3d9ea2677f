// The editor module (libqelor_editor.so): the code editor over QScintilla.
#include "platform/editor/module/code_editor_backend.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>
#include <initializer_list>
#include <utility>

namespace {

using Styles = std::initializer_list<std::pair<int, TCodeRole>>;

// The lexer styles of each role, per language.
Styles stylesOf(TCodeLanguage language)
{
    using P = QsciLexerPascal;
    using S = QsciLexerSQL;
    using R = TCodeRole;
    // The order within a role matters: styleOf answers with the first entry, so P::Number speaks
    // for P::HexNumber too. The lists are static because an initializer_list only points at its
    // elements, and the copy returned needs them to stay alive.
    static const Styles pascal = {
        {P::Comment, R::Comment},       {P::CommentParenthesis, R::Comment}, {P::CommentLine, R::Comment},
        {P::Identifier, R::Identifier}, {P::Default, R::Identifier},         {P::Keyword, R::Keyword},
        {P::Number, R::Number},         {P::HexNumber, R::Number},           {P::SingleQuotedString, R::String},
        {P::UnclosedString, R::String}, {P::Character, R::String},           {P::Operator, R::Symbol}};
    static const Styles sql = {
        {S::Comment, R::Comment},        {S::CommentLine, R::Comment},          {S::CommentDoc, R::Comment},
        {S::CommentLineHash, R::Comment}, {S::Identifier, R::Identifier},       {S::Default, R::Identifier},
        {S::QuotedIdentifier, R::Identifier}, {S::Keyword, R::Keyword},         {S::PlusKeyword, R::Keyword},
        {S::Number, R::Number},          {S::SingleQuotedString, R::String},    {S::DoubleQuotedString, R::String},
        {S::Operator, R::Symbol}};
    switch (language) {
    case TCodeLanguage::Pascal: return pascal;
    case TCodeLanguage::Sql: return sql;
    case TCodeLanguage::None: break;
    }
    // None has no styles, so loops over the result run zero times.
    return {};
}

// Adapts one QsciScintilla to the backend interface. It doesn't own the widget: that belongs to
// its Qt parent, or is deleted by TCodeEditor's destructor just before this object goes. The
// lexers are children of the widget and go with it, so nothing here needs deleting.
class Editor final : public CodeEditorBackend {
public:
    explicit Editor(QWidget* parent) : editor_(new QsciScintilla(parent))
    {
        // Without UTF-8 mode QScintilla holds text as Latin-1 and would lose characters such as
        // Chinese ones.
        editor_->setUtf8(true);
        // Passing editor_ as the context object ends the connection when the widget is destroyed.
        // The test is needed because the callbacks are set only after construction, and calling an
        // empty std::function throws. The two connections below work the same way.
        QObject::connect(editor_, &QsciScintilla::textChanged, editor_, [this] {
            if (textChanged)
                textChanged();
        });
        QObject::connect(editor_, &QsciScintilla::cursorPositionChanged, editor_, [this](int line, int index) {
            if (cursorPositionChanged)
                cursorPositionChanged(line, index);
        });
        QObject::connect(editor_, &QsciScintilla::userListActivated, editor_, [this](int id, const QString& entry) {
            if (userListActivated)
                userListActivated(id, entry);
        });
    }
    // The widget goes with its parent; its connections with it.
    ~Editor() override = default;

    QWidget* widget() const override { return editor_; }
    QWidget* viewport() const override { return editor_->viewport(); }

    QString text() const override { return editor_->text(); }
    QString lineText(int line) const override { return editor_->text(line); }
    void setText(const QString& text) override { editor_->setText(text); }
    bool isModified() const override { return editor_->isModified(); }
    void setModified(bool modified) override { editor_->setModified(modified); }
    void cursorPosition(int* line, int* index) const override { editor_->getCursorPosition(line, index); }
    void setCursorPosition(int line, int index) override { editor_->setCursorPosition(line, index); }
    int positionFromLineIndex(int line, int index) const override
    {
        return int(editor_->positionFromLineIndex(line, index));
    }
    void setSelection(int lineFrom, int indexFrom, int lineTo, int indexTo) override
    {
        editor_->setSelection(lineFrom, indexFrom, lineTo, indexTo);
    }
    void replaceSelectedText(const QString& text) override { editor_->replaceSelectedText(text); }
    void showUserList(int id, const QStringList& entries) override { editor_->showUserList(id, entries); }

    void setLineNumbers(const QString& widest) override
    {
        // Margin 0 is the leftmost. Its width is measured from the string as drawn, so passing
        // "99999" makes room for five digits.
        editor_->setMarginType(0, QsciScintilla::NumberMargin);
        editor_->setMarginLineNumbers(0, true);
        editor_->setMarginWidth(0, widest);
    }
    void setEdgeColumn(int column) override
    {
        // QScintilla draws no edge by default, so the column alone would show nothing; the mode
        // has to be set with it.
        editor_->setEdgeMode(QsciScintilla::EdgeLine);
        editor_->setEdgeColumn(column);
    }
    void setCaretLineVisible(bool visible) override { editor_->setCaretLineVisible(visible); }
    void setAutoIndent(bool autoIndent) override { editor_->setAutoIndent(autoIndent); }
    void setIndentationsUseTabs(bool tabs) override { editor_->setIndentationsUseTabs(tabs); }
    void setTabWidth(int width) override { editor_->setTabWidth(width); }
    void setWordWrap(bool wrap) override
    {
        editor_->setWrapMode(wrap ? QsciScintilla::WrapWord : QsciScintilla::WrapNone);
    }

    void setHighlighting(const TCodeHighlighting& highlighting) override
    {
        // One lexer per language, kept by the editor: switching back and
        // forth (SQL with script blocks) makes none anew.
        QsciLexer*& lexer = highlighting.Language == TCodeLanguage::Pascal ? pascal_ : sql_;
        // For None the reference above is bound to sql_, but this return comes before it is used,
        // so no lexer is made. Detaching leaves both lexers in place for the next switch.
        if (highlighting.Language == TCodeLanguage::None) {
            editor_->setLexer(nullptr);
            language_ = TCodeLanguage::None;
            return;
        }
        // lexer is a reference to the member, so the assignment fills pascal_ or sql_ itself and
        // the next call for that language finds it.
        if (!lexer) {
            if (highlighting.Language == TCodeLanguage::Pascal)
                lexer = new QsciLexerPascal(editor_);
            else
                lexer = new QsciLexerSQL(editor_);
        }
        // One role may colour several styles: for SQL, the Keyword colour goes to both S::Keyword
        // and S::PlusKeyword. An invalid colour skips the style, which keeps the colour and font
        // the lexer already has.
        for (const auto& [style, role] : stylesOf(highlighting.Language)) {
            const QColor colour = highlighting.Colour(role);
            if (!colour.isValid())
                continue;
            lexer->setColor(colour, style);
            // The style's own font is read back and only its weight changed, so family and size
            // stay as they were. QScintilla's lexers draw some styles, such as keywords, bold by
            // default.
            QFont font = lexer->font(style);
            font.setBold(false);
            lexer->setFont(font, style);
        }
        language_ = highlighting.Language;
        // A new lexer is attached only after its colours are set. When the language stays the
        // same, the lexer is already attached and its own change signals carry the new colours to
        // the view.
        if (editor_->lexer() != lexer)
            editor_->setLexer(lexer);
    }
    TCodeLanguage language() const override { return language_; }
    QColor roleColour(TCodeRole role) const override
    {
        const int style = styleOf(role);
        // The style must be tested first: -1 also stands for "no lexer", and then lexer() is null.
        // roleBold relies on the same test.
        return style < 0 ? QColor() : editor_->lexer()->color(style);
    }
    bool roleBold(TCodeRole role) const override
    {
        const int style = styleOf(role);
        return style >= 0 && editor_->lexer()->font(style).bold();
    }

private:
    // The first style of a role in the current language; -1 without one.
    int styleOf(TCodeRole role) const
    {
        // One style can answer for the whole role because setHighlighting gives all styles of a
        // role the same colour. With SQL, Keyword yields S::Keyword, and S::PlusKeyword is not
        // reached.
        if (!editor_->lexer())
            return -1;
        for (const auto& [style, r] : stylesOf(language_))
            if (r == role)
                return style;
        return -1;
    }

    QsciScintilla* editor_;
    // Both stay null until their language is first asked for.
    QsciLexer* sql_ = nullptr;
    QsciLexer* pascal_ = nullptr;
    // Kept in step with the attached lexer by setHighlighting; styleOf uses it to choose the table
    // whose style numbers fit that lexer.
    TCodeLanguage language_ = TCodeLanguage::None;
};

}  // namespace

// C linkage keeps the name unmangled, so it can be found by the string TCodeEditor looks up. Name
// and signature must stay in step with that string and with QelorCreateCodeEditor, since no
// compiler checks the match. The caller owns the returned backend, while the widget belongs to the
// parent.
extern "C" Q_DECL_EXPORT CodeEditorBackend* qelorCreateCodeEditor(QWidget* parent)
{
    return new Editor(parent);
}
