#include "rules/sql_script_editor.h"

#include "core/data_module.h"
#include "core/script_completion.h"

#include <Qsci/qscilexerpascal.h>
#include <Qsci/qscilexersql.h>
#include <Qsci/qsciscintilla.h>

SqlScriptEditor NewSqlScriptEditor(QWidget* parent, const QString& objectName)
{
    SqlScriptEditor e;
    e.editor = new QsciScintilla(parent);
    e.editor->setObjectName(objectName);
    e.editor->setUtf8(true);
    e.editor->setMarginType(0, QsciScintilla::NumberMargin);
    e.editor->setMarginLineNumbers(0, true);
    e.editor->setMarginWidth(0, QStringLiteral("0000"));
    e.editor->setAutoIndent(true);
    e.editor->setIndentationsUseTabs(false);
    e.editor->setTabWidth(2);
    auto* sql = new QsciLexerSQL(e.editor);
    auto* pascal = new QsciLexerPascal(e.editor);
    e.completion = new ScriptEditorCompletion(e.editor);
    if (DataMdl) {
        if (DataMdl->SynSQL)
            CopyHighlighting(*DataMdl->SynSQL, *sql);
        if (DataMdl->SynPas)
            CopyHighlighting(*DataMdl->SynPas, *pascal);
        DataMdl->FillObjectCompletionList();
        DataMdl->FillTableCompletion();
        e.completion->enableSqlScriptSwitch(sql, pascal,
                                            {DataMdl->SynCompletionProposalSQL, DataMdl->SynCompletionProposalTables},
                                            {DataMdl->SynCompletionProposalObject, DataMdl->SynCompletionProposalpas});
    } else {
        e.editor->setLexer(sql);
    }
    return e;
}

QString EditorText(const QsciScintilla* editor)
{
    return editor->text();
}

void SetEditorText(const SqlScriptEditor& e, const QString& text)
{
    e.editor->setText(text);
    e.editor->setCursorPosition(0, 0);
    e.editor->setModified(false);
    e.completion->updateSqlScriptSwitch();
}
