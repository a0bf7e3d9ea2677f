/*
 * Builds the fixed completion lines and connects completion lists to a code editor. A shortcut
 * made by setLists calls popup, the editor reports the picked entry together with the list's id,
 * and choose rewrites that entry and puts it over the word before the caret. Once the SQL/script
 * switch is enabled, caret moves, key releases and mouse releases lead to updateSqlScriptSwitch,
 * which exchanges highlighting and lists together. The lists are held by pointer and not deleted
 * here, so they must outlive their use by the editor.
 */
#include "core/script_completion.h"
#include "platform/editor/code_editor.h"

#include <QEvent>
#include <QKeySequence>
#include <QShortcut>

#include "core/script_completion_data.inc"

QStringList PascalCompletionLines()
{
    QStringList out;
    for (const char16_t* k : kPascalKeywords) out << str(k);
    // popup leaves empty entries out, so these lines take up places in the list without being
    // offered.
    for (int i = 0; i < 4; ++i) out << QString();
    for (const auto& r : kRoutineHelp) out << str(r[0]) + QLatin1Char(' ') + str(r[1]) + QLatin1Char(' ') + str(r[2]);
    return out;
}

QStringList PropertyHelpLines()
{
    QStringList out;
    for (const auto& p : kPropertyHelp) out << str(p[0]) + QStringLiteral(" 属性 ") + str(p[1]);
    return out;
}

QStringList SqlCompletionLines()
{
    QStringList out;
    for (const char16_t* s : kSqlHelp) out << str(s);
    return out;
}

bool CaretInScriptBlock(const QString& textBeforeCaret)
{
    // The slash keeps a closing marker from being counted as an opening one. Two opening markers
    // and one closing marker before the caret give 2 != 1, so the caret is inside a block.
    const QString upper = textBeforeCaret.toUpper();
    return upper.count(QLatin1String("<SCRIPT>")) != upper.count(QLatin1String("</SCRIPT>"));
}

int CompletionWordStart(const QString& line, int caret)
{
    // A caret outside the line is pulled into range, which keeps at(start - 1) valid below.
    int start = qBound(0, caret, int(line.size()));
    while (start > 0) {
        const QChar c = line.at(start - 1);
        if (c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('[') || c == QLatin1Char(']') ||
            c == QLatin1Char('.') || c == QLatin1Char(' ') || c == QLatin1Char('\t'))
            break;
        --start;
    }
    return start;
}

ScriptEditorCompletion::ScriptEditorCompletion(TCodeEditor* editor) : QObject(editor), editor_(editor)
{
    connect(editor_, &TCodeEditor::userListActivated, this, [this](int id, const QString& entry) {
        // Ids are list positions plus one, as popup hands them out; an id outside that range is
        // ignored.
        if (id >= 1 && id <= lists_.size()) choose(lists_[id - 1], entry);
    });
}

void ScriptEditorCompletion::setLists(const QList<TSynCompletionProposal*>& lists)
{
    if (lists == lists_ && !shortcuts_.isEmpty()) return;
    // The old shortcuts go first: two enabled shortcuts with the same key would be ambiguous to
    // Qt, and neither would emit activated.
    qDeleteAll(shortcuts_);
    shortcuts_.clear();
    lists_ = lists;
    for (TSynCompletionProposal* list : lists_) {
        auto* sc = new QShortcut(QKeySequence(list->ShortCut), editor_);
        sc->setContext(Qt::WidgetWithChildrenShortcut);
        connect(sc, &QShortcut::activated, this, [this, list] { popup(list); });
        shortcuts_ << sc;
    }
}

void ScriptEditorCompletion::popup(TSynCompletionProposal* list)
{
    const int id = int(lists_.indexOf(list)) + 1;
    if (id <= 0) return;
    QStringList entries;
    for (const QString& e : list->ItemList())
        if (!e.isEmpty()) entries << e;
    if (!entries.isEmpty()) editor_->showUserList(id, entries);
}

void ScriptEditorCompletion::choose(TSynCompletionProposal* list, const QString& entry)
{
    const QString text = list->Completion(entry);
    int line = 0;
    int index = 0;
    editor_->getCursorPosition(&line, &index);
    QString lineText = editor_->text(line);
    while (lineText.endsWith(QLatin1Char('\n')) || lineText.endsWith(QLatin1Char('\r'))) lineText.chop(1);
    // For "a.Foo" with the caret at 5 the start is 2, so only "Foo" is replaced and the object
    // name stays.
    const int start = CompletionWordStart(lineText, index);
    editor_->setSelection(line, start, line, index);
    editor_->replaceSelectedText(text);
}

void ScriptEditorCompletion::enableSqlScriptSwitch(const TCodeHighlighting& sql, const TCodeHighlighting& pascal,
                                                   const QList<TSynCompletionProposal*>& sqlLists,
                                                   const QList<TSynCompletionProposal*>& scriptLists)
{
    sql_ = sql;
    pascal_ = pascal;
    sqlLists_ = sqlLists;
    scriptLists_ = scriptLists;
    if (!switching_) {
        switching_ = true;
        connect(editor_, &TCodeEditor::cursorPositionChanged, this, [this](int, int) { updateSqlScriptSwitch(); });
        editor_->editorWidget()->installEventFilter(this);
        editor_->viewport()->installEventFilter(this);
    }
    // Storing the opposite of the state for empty text defeats the early return in
    // updateSqlScriptSwitch only when the caret is outside a block; inside one, the editor's
    // language decides.
    inScript_ = !CaretInScriptBlock(QString());  // force the first update to set everything
    updateSqlScriptSwitch();
}

void ScriptEditorCompletion::updateSqlScriptSwitch()
{
    if (!switching_) return;
    int line = 0;
    int index = 0;
    editor_->getCursorPosition(&line, &index);
    const int pos = int(editor_->positionFromLineIndex(line, index));
    // Scintilla positions are bytes of the UTF-8 text.
    const QByteArray bytes = editor_->text().toUtf8().left(pos);
    const bool script = CaretInScriptBlock(QString::fromUtf8(bytes));
    // Rebuilding happens only on crossing a block boundary, or while the editor has no language
    // yet.
    if (script == inScript_ && editor_->language() != TCodeLanguage::None) return;
    inScript_ = script;
    const TCodeHighlighting& wanted = script ? pascal_ : sql_;
    if (editor_->language() != wanted.Language) editor_->setHighlighting(wanted);
    setLists(script ? scriptLists_ : sqlLists_);
}

bool ScriptEditorCompletion::eventFilter(QObject* watched, QEvent* event)
{
    // Every key press (and click) re-checks where the caret stands.
    if (event->type() == QEvent::KeyRelease || event->type() == QEvent::MouseButtonRelease) updateSqlScriptSwitch();
    return QObject::eventFilter(watched, event);
}
