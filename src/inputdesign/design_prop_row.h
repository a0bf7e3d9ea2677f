#pragma once
// A row of a designer's property pane, as the designers' row tables give it.
#include <QString>
#include <QStringList>

// One row of a property pane: its caption, the object name of its editor and
// the kind of editor.
struct DesignPropRowDef {
    enum EditorKind {
        Text,       // a line edit
        Number,     // a line edit of at most `Digits` digits
        List,       // a fixed list to choose from
        DropDown,   // a list that tells its owner before it opens
        Button,     // a "..." button
        Memo,       // lines of text
        CheckList,  // a list of items to check
        Holder,     // an empty widget the designer puts its own controls on
    };
    QString Caption;
    QString EditorName;
    EditorKind Kind = Text;
    QStringList Items;      // List, DropDown, CheckList: the entries in order
    int Digits = 4;         // Number: how many digits
    int MaxLength = 0;      // Text: at most this many characters (0: no limit)
    int Height = 0;         // 0: one line
    bool AlwaysShown = false;
    int VisibleItems = 10;  // DropDown: entries shown when it opens
};

// A row of the kind with its caption, editor name and list entries (the
// other fields at their defaults).
inline DesignPropRowDef DesignPropRow(const char* caption, const char* editorName, DesignPropRowDef::EditorKind kind,
                                       QStringList items = {})
{
    DesignPropRowDef r;
    r.Caption = QString::fromUtf8(caption);
    r.EditorName = QLatin1String(editorName);
    r.Kind = kind;
    r.Items = std::move(items);
    return r;
}
