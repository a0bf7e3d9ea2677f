#pragma once
// The code editor of the script and SQL windows: a QScintilla editor with
// line numbers, syntax highlighting and completion lists. QScintilla is in
// the editor module (libqelor_editor.so, module/code_editor_backend.h),
// loaded with the first editor made: a session that opens no script or SQL
// window never maps it. The editor widget is a child filling TCodeEditor.
#include "platform/editor/code_highlighting.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <memory>

class CodeEditorBackend;

class TCodeEditor : public QWidget {
    Q_OBJECT
public:
    // Loads the editor module with the first editor; throws Exception naming
    // it when it cannot be loaded.
    explicit TCodeEditor(QWidget* parent = nullptr);
    ~TCodeEditor() override;

    // The text (UTF-8 inside), and the text of one line (with its line end).
    QString text() const;
    QString text(int line) const;
    void setText(const QString& text);
    void clear();
    bool isModified() const;
    void setModified(bool modified);

    // The caret by line and index (bytes of the line's UTF-8 text).
    void getCursorPosition(int* line, int* index) const;
    void setCursorPosition(int line, int index);
    // The position (bytes of the UTF-8 text) of a line and index.
    int positionFromLineIndex(int line, int index) const;
    void setSelection(int lineFrom, int indexFrom, int lineTo, int indexTo);
    void replaceSelectedText(const QString& text);
    // Pops up the list `id` (> 0) of `entries` at the caret; the choice comes
    // back through userListActivated.
    void showUserList(int id, const QStringList& entries);

    // Line numbers in the left margin, as wide as `widest` is drawn.
    void setLineNumbers(const QString& widest);
    // A line drawn at the column.
    void setEdgeColumn(int column);
    void setCaretLineVisible(bool visible);
    void setAutoIndent(bool autoIndent);
    void setIndentationsUseTabs(bool tabs);
    void setTabWidth(int width);
    void setWordWrap(bool wrap);

    // Highlights the text in a language (None: no highlighting).
    void setHighlighting(const TCodeHighlighting& highlighting);
    TCodeLanguage language() const;
    // The colour a role's text is drawn in now (invalid without a language).
    QColor roleColour(TCodeRole role) const;
    bool roleBold(TCodeRole role) const;

    // The editor widget itself and the viewport it draws the text in (key
    // and mouse events arrive there).
    QWidget* editorWidget() const;
    QWidget* viewport() const;

signals:
    void textChanged();
    void cursorPositionChanged(int line, int index);
    void userListActivated(int id, const QString& entry);

private:
    std::unique_ptr<CodeEditorBackend> backend_;
};
