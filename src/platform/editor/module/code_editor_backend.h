#pragma once
// What the editor module (libqelor_editor.so, over QScintilla) exports: an
// editor behind this interface, whose widget TCodeEditor shows. Nothing of
// QScintilla shows through it.
#include "platform/editor/code_editor.h"

#include <functional>

class CodeEditorBackend {
public:
    virtual ~CodeEditorBackend() = default;
    // The editor, a child of the parent it was made for.
    virtual QWidget* widget() const = 0;
    virtual QWidget* viewport() const = 0;

    virtual QString text() const = 0;
    virtual QString lineText(int line) const = 0;
    virtual void setText(const QString& text) = 0;
    virtual bool isModified() const = 0;
    virtual void setModified(bool modified) = 0;
    virtual void cursorPosition(int* line, int* index) const = 0;
    virtual void setCursorPosition(int line, int index) = 0;
    virtual int positionFromLineIndex(int line, int index) const = 0;
    virtual void setSelection(int lineFrom, int indexFrom, int lineTo, int indexTo) = 0;
    virtual void replaceSelectedText(const QString& text) = 0;
    virtual void showUserList(int id, const QStringList& entries) = 0;

    virtual void setLineNumbers(const QString& widest) = 0;
    virtual void setEdgeColumn(int column) = 0;
    virtual void setCaretLineVisible(bool visible) = 0;
    virtual void setAutoIndent(bool autoIndent) = 0;
    virtual void setIndentationsUseTabs(bool tabs) = 0;
    virtual void setTabWidth(int width) = 0;
    virtual void setWordWrap(bool wrap) = 0;

    virtual void setHighlighting(const TCodeHighlighting& highlighting) = 0;
    virtual TCodeLanguage language() const = 0;
    virtual QColor roleColour(TCodeRole role) const = 0;
    virtual bool roleBold(TCodeRole role) const = 0;

    // Set by TCodeEditor.
    std::function<void()> textChanged;
    std::function<void(int line, int index)> cursorPositionChanged;
    std::function<void(int id, const QString& entry)> userListActivated;
};

extern "C" {
using QelorCreateCodeEditor = CodeEditorBackend* (*)(QWidget* parent);
}
