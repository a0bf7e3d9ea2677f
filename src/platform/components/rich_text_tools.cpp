/*
 * Applies tool bar commands to a QTextEdit and shows the state at the caret back on the tools. The
 * setters build a format holding just the property to change and merge it, so other attributes
 * survive. The ruler half converts between paragraph margins in pixels, indents in points and
 * marker positions: RichEditRulerMarksOf goes from margins to markers, and the RichEditDrop
 * functions go from a dropped marker to margins. RichEditShowSelection uses these to refresh the
 * controls in one pass.
 */
#include "platform/components/rich_text_tools.h"

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextBlockFormat>
#include <cmath>
#include <QLabel>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>

namespace {

void mergeCharFormat(QTextEdit* edit, const QTextCharFormat& format)
{
    edit->mergeCurrentCharFormat(format);  // the selection, or what new text gets
}

}  // namespace

void RichEditSetColor(QTextEdit* edit, const QColor& color)
{
    QTextCharFormat f;
    f.setForeground(color);
    mergeCharFormat(edit, f);
}

void RichEditSetFontName(QTextEdit* edit, const QString& family)
{
    QTextCharFormat f;
    f.setFontFamilies({family});
    mergeCharFormat(edit, f);
}

void RichEditSetFontSize(QTextEdit* edit, int points)
{
    QTextCharFormat f;
    f.setFontPointSize(qBound(1, points, 1638));
    mergeCharFormat(edit, f);
}

void RichEditSetBold(QTextEdit* edit, bool on)
{
    QTextCharFormat f;
    f.setFontWeight(on ? QFont::Bold : QFont::Normal);
    mergeCharFormat(edit, f);
}

void RichEditSetItalic(QTextEdit* edit, bool on)
{
    QTextCharFormat f;
    f.setFontItalic(on);
    mergeCharFormat(edit, f);
}

void RichEditSetUnderline(QTextEdit* edit, bool on)
{
    QTextCharFormat f;
    f.setFontUnderline(on);
    mergeCharFormat(edit, f);
}

void RichEditSetAlignment(QTextEdit* edit, Qt::Alignment alignment)
{
    QTextCursor c = edit->textCursor();
    QTextBlockFormat f;
    f.setAlignment(alignment);
    // Merging changes the alignment alone and leaves the indents and list membership of the
    // selected paragraphs.
    c.mergeBlockFormat(f);
    edit->setTextCursor(c);
}

Qt::Alignment RichEditAlignmentOfTag(int tag)
{
    return tag == 1 ? Qt::AlignRight : tag == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

void RichEditSetBullets(QTextEdit* edit, bool on)
{
    QTextCursor c = edit->textCursor();
    if (on) {
        if (!c.currentList()) {
            QTextListFormat f;
            f.setStyle(QTextListFormat::ListDisc);
            f.setIndent(1);
            c.createList(f);
        }
        return;
    }
    // The cursor's own paragraph decides. If it is in no list nothing happens, even when other
    // selected paragraphs are in one.
    QTextList* list = c.currentList();
    if (!list)
        return;
    // Every paragraph of the selection leaves the list at the list's indent.
    QTextDocument* doc = edit->document();
    const QTextBlock last = doc->findBlock(c.selectionEnd());
    for (QTextBlock b = doc->findBlock(c.selectionStart()); b.isValid(); b = b.next()) {
        if (QTextList* in = b.textList())
            in->remove(b);
        // Read after the removal, so the format no longer ties the paragraph to the list. Removal
        // adds the list's indent to the paragraph's, which is why the indent is then set to 0.
        QTextBlockFormat f = b.blockFormat();
        f.setIndent(0);
        QTextCursor(b).setBlockFormat(f);
        // Compared at the end of the pass, so the last paragraph is handled too.
        if (b == last)
            break;
    }
}

QStatusBar* RichEditStatusBar(QWidget* parent, QLabel* (&panels)[3])
{
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    const int widths[3] = {120, 60, 50};
    for (int i = 0; i < 3; ++i) {
        panels[i] = new QLabel(bar);
        panels[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        panels[i]->setFixedWidth(widths[i]);
        if (i == 1)
            panels[i]->setAlignment(Qt::AlignCenter);
        bar->addWidget(panels[i]);
    }
    return bar;
}

QString RichEditCaretText(int line, int column)
{
    // Numbers are padded to three places to keep the text steady; larger ones simply take more
    // room. asprintf reads the format as UTF-8, so the source has to stay in that encoding.
    return QString::asprintf("行: %3d   列: %3d", line, column);
}

QString RichEditModifiedText(const QTextEdit* edit)
{
    return edit->document()->isModified() ? QStringLiteral("修改") : QString();
}

// ---------------------------------------------------------------- the ruler

namespace {

constexpr double kPixelsPerPoint = 4.0 / 3.0;

int truncated(double v)
{
    // Rounds toward zero, so -2.7 gives -2.
    return int(std::trunc(v));
}

// The paragraph's indents in points: the first line's, the later lines'
// relative to it, and the right one.
double firstIndentOf(const QTextBlockFormat& b)
{
    // The text indent is relative to the left margin: a margin of 40 pixels with an indent of -20
    // puts the first line at 20 pixels, or 15 points.
    return (b.leftMargin() + b.textIndent()) / kPixelsPerPoint;
}

// `left` is relative to `first`, the reverse of Qt, where the first line is relative to the
// margin. With first 15 and left 15 the margin becomes 30 points (40 pixels) and the text indent
// -20 pixels. Margins are held at 0 or more.
void setIndents(QTextBlockFormat& b, int first, int left, int right)
{
    b.setLeftMargin(std::max(0, first + left) * kPixelsPerPoint);
    b.setTextIndent(-left * kPixelsPerPoint);
    b.setRightMargin(std::max(0, right) * kPixelsPerPoint);
}

}  // namespace

QLabel* RichEditRuler(QWidget* parent, QLabel*& first, QLabel*& left, QLabel*& right)
{
    auto* ruler = new QLabel(parent);
    ruler->setObjectName(QStringLiteral("Ruler"));
    ruler->setFixedHeight(26);
    // The tick marks run past any width; the ruler takes the window's.
    ruler->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    ruler->setFrameStyle(QFrame::Panel | QFrame::Raised);
    ruler->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    ruler->setTextFormat(Qt::PlainText);
    ruler->setText(QStringLiteral("\t|").repeated(100));
    auto mark = [ruler](const char* name, const char* glyph, int top) {
        auto* l = new QLabel(QString::fromUtf8(glyph), ruler);
        l->setObjectName(QLatin1String(name));
        // The marks are children of the ruler, so their positions are relative to it. Starting at
        // 2 matches where RichEditRulerMarksOf puts the mark of a zero indent.
        l->move(2, top);
        return l;
    };
    first = mark("FirstInd", "▼", 0);
    left = mark("LeftInd", "▲", 12);
    right = mark("RightInd", "▲", 12);
    return ruler;
}

RichEditRulerMarks RichEditRulerMarksOf(const QTextBlockFormat& block, int rulerWidth)
{
    const double first = firstIndentOf(block);
    const double left = block.leftMargin() / kPixelsPerPoint - first;
    const double right = block.rightMargin() / kPixelsPerPoint;
    RichEditRulerMarks m;
    // For a left margin of 40, a text indent of -20, no right margin and a ruler 400 wide, first
    // and left are both 15 points. The marks land at 22, 42 and 400 - 6 - 8 = 386.
    m.First = truncated(first * kPixelsPerPoint) + 2;
    m.Left = truncated((left + first) * kPixelsPerPoint) + 2;
    m.Right = rulerWidth - 6 - truncated((right + 6) * kPixelsPerPoint);
    return m;
}

void RichEditDropFirstMark(QTextBlockFormat& block, int firstMarkLeft, int leftMarkLeft, int offset)
{
    // With the marks at 34 and 42 and an offset of 4, first is 32 pixels or 24 points, and left is
    // 30 - 24 = 6. The margin stays at 40 pixels and the text indent becomes -8, so just the first
    // line moves.
    const int first = truncated((firstMarkLeft + offset - 6) / kPixelsPerPoint);
    const int left = truncated((leftMarkLeft + offset - 6) / kPixelsPerPoint) - first;
    // setIndents writes all three values, so the right margin is passed through and cut to whole
    // points: 10 pixels are 7.5 points and come back as 7.
    setIndents(block, first, left, truncated(block.rightMargin() / kPixelsPerPoint));
}

void RichEditDropLeftMark(QTextBlockFormat& block, int leftMarkLeft, int offset)
{
    // The first line's place is taken from the paragraph and kept. If it stands at 15 points and
    // the left mark is dropped at 58 with an offset of 4, the later lines go to 42 points, so left
    // is 27.
    const int first = truncated(firstIndentOf(block));
    const int left = truncated((leftMarkLeft + offset - 6) / kPixelsPerPoint) - first;
    setIndents(block, first, left, truncated(block.rightMargin() / kPixelsPerPoint));
}

void RichEditDropRightMark(QTextBlockFormat& block, int rightMarkLeft, int offset, int rulerWidth)
{
    // With a ruler 400 wide, the mark at 300 and an offset of 6, this is 104 pixels or 78 points,
    // less 12 gives 66, and the margin becomes 88 pixels. A negative result is held at 0.
    const int right = truncated((rulerWidth - rightMarkLeft + offset - 2) / kPixelsPerPoint) - 12;
    block.setRightMargin(std::max(0, right) * kPixelsPerPoint);
}

QTextCharFormat RichEditCurrentAttributes(const QTextEdit* edit)
{
    const QTextCursor c = edit->textCursor();
    // For a selection this is the format at the cursor's position, so mixed text shows the style
    // of one place in it.
    return c.hasSelection() ? c.charFormat() : edit->currentCharFormat();
}

// The controls in `t` are used without a null test, so the struct must be filled completely before
// the call.
void RichEditShowSelection(const QTextEdit* edit, const RichEditToolControls& t)
{
    // Setting the two boxes below would otherwise signal a change, and a handler that applies the
    // font would write it back into the text. The buttons are not blocked: setChecked emits
    // toggled, though not clicked.
    const QSignalBlocker b1(t.FontName), b2(t.FontSize);
    const QTextCursor cursor = edit->textCursor();
    const QTextBlockFormat block = cursor.blockFormat();
    // contentsRect leaves out the ruler's frame, so the right mark is measured from the inner
    // width.
    const RichEditRulerMarks marks = RichEditRulerMarksOf(block, t.Ruler->contentsRect().width());
    t.FirstInd->move(marks.First, t.FirstInd->y());
    t.LeftInd->move(marks.Left, t.LeftInd->y());
    t.RightInd->move(marks.Right, t.RightInd->y());
    const QTextCharFormat f = RichEditCurrentAttributes(edit);
    t.Bold->setChecked(f.fontWeight() >= QFont::Bold);
    t.Italic->setChecked(f.fontItalic());
    t.Underline->setChecked(f.fontUnderline());
    t.Bullets->setChecked(cursor.currentList() != nullptr);
    // The point size is 0 when the text sets none; the editor's font stands in. That font gives -1
    // when sized in pixels, and then the box keeps its value.
    const qreal size = f.fontPointSize() > 0 ? f.fontPointSize() : edit->font().pointSizeF();
    if (size > 0)
        t.FontSize->setValue(int(std::lround(size)));
    const QStringList families = f.fontFamilies().toStringList();
    t.FontName->setCurrentText(families.isEmpty() ? edit->font().family() : families.first());
    // The mask drops vertical flags. What is neither centred nor right, justified text included,
    // checks the left button.
    const Qt::Alignment a = block.alignment() & Qt::AlignHorizontal_Mask;
    (a & Qt::AlignHCenter ? t.CenterAlign : (a & Qt::AlignRight) ? t.RightAlign : t.LeftAlign)->setChecked(true);
    // The line and column of the selection's start, whichever way it was made.
    QTextCursor start(edit->document());
    start.setPosition(cursor.selectionStart());
    // Both counts start at 0 in Qt and are shown from 1. The line is the paragraph's number, so
    // wrapped lines are not counted.
    t.CaretPanel->setText(RichEditCaretText(start.blockNumber() + 1, start.positionInBlock() + 1));
}
