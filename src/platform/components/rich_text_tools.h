#pragma once
// The commands of a rich-text tool bar over a rich edit (the node hint
// editor and the input window's rich-text editor share them): font colour,
// name and size, bold, italic, underline, paragraph alignment and bullets.
// Character attributes go to the selection, or to the text typed next when
// nothing is selected; paragraph attributes to the paragraphs the selection
// touches (the caret's paragraph without a selection).
#include <Qt>

class QAbstractButton;
class QColor;
class QComboBox;
class QSpinBox;
class QTextBlockFormat;
class QTextCharFormat;
class QLabel;
class QStatusBar;
class QString;
class QTextEdit;
class QWidget;

void RichEditSetColor(QTextEdit* edit, const QColor& color);
void RichEditSetFontName(QTextEdit* edit, const QString& family);
// Sizes are in points, kept to 1..1638.
void RichEditSetFontSize(QTextEdit* edit, int points);
void RichEditSetBold(QTextEdit* edit, bool on);
void RichEditSetItalic(QTextEdit* edit, bool on);
void RichEditSetUnderline(QTextEdit* edit, bool on);

void RichEditSetAlignment(QTextEdit* edit, Qt::Alignment alignment);
// The alignment of an alignment button by its tag: 0 left, 1 right, 2 centre.
Qt::Alignment RichEditAlignmentOfTag(int tag);

// On: the paragraphs become a bulleted list (nothing when the caret's
// paragraph is in a list already). Off: they leave their list and go back to
// no indent.
void RichEditSetBullets(QTextEdit* edit, bool on);

// The editor's status bar: three panels 120, 60 and 50 wide (caret position,
// "修改", spare), the middle one centred, no size grip. The panels are
// returned in `panels`, named "StatusPanel0".."StatusPanel2".
QStatusBar* RichEditStatusBar(QWidget* parent, QLabel* (&panels)[3]);
// The caret panel's text: "行: %3d   列: %3d".
QString RichEditCaretText(int line, int column);
// The modified panel's text: "修改" while the document is modified.
QString RichEditModifiedText(const QTextEdit* edit);

// The ruler of the rich-text editors: the first-line, left and right indent
// markers of a paragraph, at 4/3 pixels per point with a gutter of 6 pixels
// (the paragraph's margins are pixels; its indents are taken in whole points).
struct RichEditRulerMarks {
    int First = 0;
    int Left = 0;
    int Right = 0;
};
RichEditRulerMarks RichEditRulerMarksOf(const QTextBlockFormat& block, int rulerWidth);
// A marker dropped with its left at `markLeft` (`offset`: where the pointer
// held it): the paragraph's margins after it. The first-line marker keeps the
// later lines where the left marker stands.
void RichEditDropFirstMark(QTextBlockFormat& block, int firstMarkLeft, int leftMarkLeft, int offset);
void RichEditDropLeftMark(QTextBlockFormat& block, int leftMarkLeft, int offset);
void RichEditDropRightMark(QTextBlockFormat& block, int rightMarkLeft, int offset, int rulerWidth);

// The ruler panel with its tick marks ("Ruler": 100 tabs each followed by a
// bar) and its three indent markers ("FirstInd" above, "LeftInd" and
// "RightInd" below), returned in the last three arguments.
QLabel* RichEditRuler(QWidget* parent, QLabel*& first, QLabel*& left, QLabel*& right);

// The tool controls of a rich-text editor that show the text at the caret.
struct RichEditToolControls {
    QAbstractButton* Bold = nullptr;
    QAbstractButton* Italic = nullptr;
    QAbstractButton* Underline = nullptr;
    QAbstractButton* Bullets = nullptr;
    QAbstractButton* LeftAlign = nullptr;
    QAbstractButton* CenterAlign = nullptr;
    QAbstractButton* RightAlign = nullptr;
    QSpinBox* FontSize = nullptr;
    QComboBox* FontName = nullptr;
    QLabel* Ruler = nullptr;  // with the three indent markers
    QLabel* FirstInd = nullptr;
    QLabel* LeftInd = nullptr;
    QLabel* RightInd = nullptr;
    QLabel* CaretPanel = nullptr;  // "行: %3d   列: %3d"
};
// The attributes the tools show and change: the selection's when text is
// selected, else those new text gets.
QTextCharFormat RichEditCurrentAttributes(const QTextEdit* edit);
// The tools show the selection's style, size, font, alignment and bullets,
// the markers its paragraph's indents and the panel the caret's place (the
// controls' own change signals are blocked meanwhile).
void RichEditShowSelection(const QTextEdit* edit, const RichEditToolControls& tools);
