#pragma once
// The code editor of the windows that edit SQL procedure lists with embedded
// script blocks (SQL rules, data-set procedures): SQL highlighting with the
// SQL and table completion lists outside "<SCRIPT>" blocks, Pascal
// highlighting with the object and Pascal lists inside them. Creating one
// fills the object and table lists as the script editor does.
#include <QString>

class QWidget;
class TCodeEditor;
class ScriptEditorCompletion;

struct SqlScriptEditor {
    TCodeEditor* editor = nullptr;
    ScriptEditorCompletion* completion = nullptr;
};

SqlScriptEditor NewSqlScriptEditor(QWidget* parent, const QString& objectName);

// The editor's text, and setting it (the caret at the start, the
// highlighting following it, not modified).
QString EditorText(const TCodeEditor* editor);
void SetEditorText(const SqlScriptEditor& editor, const QString& text);
