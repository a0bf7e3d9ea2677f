#pragma once
// The texts of the input window's help page "使用指南": the section about the
// window in general, the notes on the input help of its edits and grids, and
// the lines of the navigator's buttons in the picture strip. The page's head,
// title row and escaping are the usage guide's (inputwindow/usage_guide.h); every
// name put into a page is HTML-escaped.
#include <QList>
#include <QString>
#include <QStringList>

// The section "录入窗口": the five paragraphs about the window.
QString InputWindowHelpSection();

// The input help of one edit or one grid column: the field it fills and the
// fields its pick also writes.
struct InputHelpNote {
    QString field;
    QStringList replaced;
};

// One note: "<strong>[field]</strong>获得输入焦点..." with the replaced fields
// when there are any, closed by "<br>". An edit's note is numbered
// (`number` > 0), a grid column's is not (0).
QString InputHelpNoteText(const InputHelpNote& note, int number = 0);

// A grid's entry: "number.<strong>“caption”表格辅助录入:</strong><br>" and its
// notes.
QString GridHelpNotesEntry(int number, const QString& caption, const QString& notes);

// The section "辅助录入说明:" around the collected notes; empty when there
// are none.
QString InputHelpNotesSection(const QString& notes);

// The strip's line for each shown button of the window's navigator, in
// button order (bit i of `shownButtons` for button i, first to refresh).
QStringList InputNavigatorHelpLines(unsigned shownButtons);
