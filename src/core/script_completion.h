#pragma once
// Completion lists of the script and SQL editors (object, Pascal-word, SQL
// and table lists), their fixed contents, and the editor side: popping a list
// up by its short-cut key, rewriting the chosen entry before it is inserted,
// and switching between SQL and script highlighting by the "<SCRIPT>" and
// "</SCRIPT>" counts before the caret.
#include "platform/editor/code_highlighting.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>

class QShortcut;
class TCodeEditor;

// One completion list: its entries (one per line) and the rewrite of a chosen
// entry into the text that is inserted.
struct TSynCompletionProposal {
    TSynCompletionProposal(QString name, QString shortCut) : Name(std::move(name)), ShortCut(std::move(shortCut)) {}
    QString Name;
    QString ShortCut;  // "Ctrl+O"
    // The entries. A fixed list given by SetItemsMaker is made on the first
    // call: the long fixed lists serve only an open editor, and most sessions
    // open none.
    QStringList& ItemList()
    {
        if (makeItems_) {
            items_ = makeItems_();
            makeItems_ = nullptr;
        }
        return items_;
    }
    void SetItemsMaker(std::function<QStringList()> make)
    {
        items_.clear();
        makeItems_ = std::move(make);
    }
    std::function<void(QString& value)> OnCodeCompletion;
    // The text choosing `entry` inserts.
    QString Completion(const QString& entry) const
    {
        QString v = entry;
        if (OnCodeCompletion) OnCodeCompletion(v);
        return v;
    }

private:
    QStringList items_;
    std::function<QStringList()> makeItems_;
};

// The Pascal-word list: 106 keywords, four empty lines, 219 routine help lines.
QStringList PascalCompletionLines();
// The 63 property help lines appended to the object list.
QStringList PropertyHelpLines();
// The SQL help list (224 lines).
QStringList SqlCompletionLines();

// True when the caret stands inside a script block: the counts of "<SCRIPT>"
// and "</SCRIPT>" (any case) in the text before the caret differ.
bool CaretInScriptBlock(const QString& textBeforeCaret);

// The start of the word being completed that ends at `caret`: the characters
// ( ) [ ] . and blank end a word, as does the start of the line.
int CompletionWordStart(const QString& line, int caret);

// Attaches completion lists to a code editor: each list pops up on its
// short-cut key, and the chosen entry, rewritten by its list, replaces the
// word being completed.
class ScriptEditorCompletion : public QObject {
    Q_OBJECT
public:
    explicit ScriptEditorCompletion(TCodeEditor* editor);
    void setLists(const QList<TSynCompletionProposal*>& lists);
    QList<TSynCompletionProposal*> lists() const { return lists_; }
    // Pops up a list as its short-cut key does.
    void popup(TSynCompletionProposal* list);
    // Inserts the chosen entry of a list (what choosing it in the popup does).
    void choose(TSynCompletionProposal* list, const QString& entry);

    // For editors that mix SQL and scripts: on every caret move the editor gets
    // the SQL highlighting with `sqlLists` outside script blocks and the
    // Pascal highlighting with `scriptLists` inside them.
    void enableSqlScriptSwitch(const TCodeHighlighting& sql, const TCodeHighlighting& pascal,
                               const QList<TSynCompletionProposal*>& sqlLists,
                               const QList<TSynCompletionProposal*>& scriptLists);
    // Applies the switch for the current caret position (also called on every move).
    void updateSqlScriptSwitch();
    bool inScriptBlock() const { return inScript_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCodeEditor* editor_;
    QList<TSynCompletionProposal*> lists_;
    QList<QShortcut*> shortcuts_;
    TCodeHighlighting sql_;
    TCodeHighlighting pascal_;
    QList<TSynCompletionProposal*> sqlLists_;
    QList<TSynCompletionProposal*> scriptLists_;
    bool switching_ = false;
    bool inScript_ = false;
};
