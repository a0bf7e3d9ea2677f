/*
 * Sets up an editor for SQL with embedded script blocks and moves text in and out of it;
 * SetEditorText needs both pointers that NewSqlScriptEditor fills in.
 */
#include "rules/sql_script_editor.h"

#include "core/data_module.h"
#include "core/script_completion.h"
#include "platform/editor/code_editor.h"


SqlScriptEditor NewSqlScriptEditor(QWidget* parent, const QString& objectName)
{
    SqlScriptEditor e;
    e.editor = new TCodeEditor(parent);
    e.editor->setObjectName(objectName);
    e.editor->setLineNumbers(QStringLiteral("0000"));
    e.editor->setAutoIndent(true);
    e.editor->setIndentationsUseTabs(false);
    e.editor->setTabWidth(2);
    e.completion = new ScriptEditorCompletion(e.editor);
    // The highlighters and completion lists belong to the data module, so without one the editor
    // gets plain SQL highlighting and the script switch is not enabled.
    if (DataMdl) {
        DataMdl->FillObjectCompletionList();
        DataMdl->FillTableCompletion();
        e.completion->enableSqlScriptSwitch(DataMdl->SynSQL, DataMdl->SynPas,
                                            {DataMdl->SynCompletionProposalSQL, DataMdl->SynCompletionProposalTables},
                                            {DataMdl->SynCompletionProposalObject, DataMdl->SynCompletionProposalpas});
    } else {
        e.editor->setHighlighting({TCodeLanguage::Sql, {}});
    }
    return e;
}

QString EditorText(const TCodeEditor* editor)
{
    return editor->text();
}

void SetEditorText(const SqlScriptEditor& e, const QString& text)
{
    e.editor->setText(text);
    e.editor->setCursorPosition(0, 0);
    // Cleared after setText, so that loading a text does not count as an edit.
    e.editor->setModified(false);
    // Comes last, so the switch works from the new text and caret.
    e.completion->updateSqlScriptSwitch();
}
