/*
 * Edits the rich-text hint kept in the CurNodeInfo field of the current TableTemplate row.
 * FormShow puts the row into edit mode and loads the text; every way of closing leads through
 * closeEvent to FormClose, which posts a changed text as RTF or cancels the untouched edit. The
 * document's modified flag decides between the two, so code that changes the document without the
 * user has to reset or restore it. The tool bar works both ways: its handlers format the
 * selection, and refreshFromCaret shows the caret's format in it, with FUpdating keeping the
 * handlers quiet meanwhile.
 */
#include "dataview/form_cur_node_info.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "dataview/node_settings_ui.h"
#include "platform/components/rich_text_tools.h"
#include "platform/errors.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QTextLayout>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFormCurNodeInfo* FormCurNodeInfo = nullptr;

namespace {

struct NamedColor {
    const char* name;
    QColor color;
};

// The colour box's entries: the standard colours, the extended ones and the
// system colours, each with its name.
QList<NamedColor> colorBoxEntries()
{
    // The system colours are read from the palette at the time of the call. The constructor calls
    // this once, so a later change of theme does not reach the box.
    const QPalette p = QApplication::palette();
    return {
        {"clBlack", QColor(0, 0, 0)},          {"clMaroon", QColor(128, 0, 0)},
        {"clGreen", QColor(0, 128, 0)},        {"clOlive", QColor(128, 128, 0)},
        {"clNavy", QColor(0, 0, 128)},         {"clPurple", QColor(128, 0, 128)},
        {"clTeal", QColor(0, 128, 128)},       {"clGray", QColor(128, 128, 128)},
        {"clSilver", QColor(192, 192, 192)},   {"clRed", QColor(255, 0, 0)},
        {"clLime", QColor(0, 255, 0)},         {"clYellow", QColor(255, 255, 0)},
        {"clBlue", QColor(0, 0, 255)},         {"clFuchsia", QColor(255, 0, 255)},
        {"clAqua", QColor(0, 255, 255)},       {"clWhite", QColor(255, 255, 255)},
        {"clMoneyGreen", QColor(192, 220, 192)}, {"clSkyBlue", QColor(166, 202, 240)},
        {"clCream", QColor(255, 251, 240)},    {"clMedGray", QColor(160, 160, 164)},
        {"clWindowText", p.color(QPalette::WindowText)}, {"clWindow", p.color(QPalette::Base)},
        {"clBtnFace", p.color(QPalette::Button)},        {"clBtnText", p.color(QPalette::ButtonText)},
        {"clHighlight", p.color(QPalette::Highlight)},   {"clHighlightText", p.color(QPalette::HighlightedText)},
        {"clGrayText", p.color(QPalette::Disabled, QPalette::Text)},
    };
}

QIcon swatch(const QColor& c)
{
    QPixmap pm(14, 14);
    pm.fill(c);
    QPainter painter(&pm);
    painter.setPen(Qt::darkGray);
    // A one-pixel outline of width 13 covers pixels 0 to 13, which just fits the 14-pixel image;
    // 14 would push the right and bottom edges out of it.
    painter.drawRect(0, 0, 13, 13);
    return QIcon(pm);
}

QToolButton* toolButton(QToolBar* bar, const char* name, const QString& text, bool checkable)
{
    auto* b = new QToolButton(bar);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolTip(text);
    b->setCheckable(checkable);
    bar->addWidget(b);
    return b;
}


}  // namespace

// ---------------------------------------------------------------------------
// Ruler
// ---------------------------------------------------------------------------
TRulerPanel::TRulerPanel(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Ruler"));
    setFixedHeight(26);
    // Each marker is a child label with a fixed height position; refreshFromCaret later changes
    // its x alone. The first-line marker takes the upper half of the 26-pixel ruler, the other two
    // start at 13, the lower half.
    auto marker = [this](const char* name, const QString& glyph, int top) {
        auto* l = new QLabel(glyph, this);
        l->setObjectName(QString::fromLatin1(name));
        l->move(0, top);
        l->adjustSize();
        return l;
    };
    FirstInd = marker("FirstInd", QStringLiteral("▼"), 0);
    LeftInd = marker("LeftInd", QStringLiteral("▲"), 13);
    RightInd = marker("RightInd", QStringLiteral("▲"), 13);
}

void TRulerPanel::paintEvent(QPaintEvent* event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(palette().color(QPalette::Mid));
    p.drawLine(0, height() - 1, width(), height() - 1);
    // One tick per "|" of the caption, at the default tab distance.
    const int ticks = int(Caption.count(QLatin1Char('|')));
    constexpr int tabPixels = 48;
    for (int i = 1; i <= ticks; ++i) {
        // The ticks start from the 6-pixel margin that FormPaint gives the text: the first is at
        // 54, the second at 102. On a ruler 680 pixels wide the fourteenth, at 678, is the last
        // one drawn, however many bars the caption holds.
        const int x = 6 + i * tabPixels;
        if (x > width())
            break;
        p.drawLine(x, height() - 6, x, height() - 1);
    }
}

// ---------------------------------------------------------------------------
// Window
// ---------------------------------------------------------------------------
TFormCurNodeInfo::TFormCurNodeInfo(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormCurNodeInfo"));
    setWindowTitle(QStringLiteral("提示设置"));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    resize(680, 440);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar = new QToolBar(this);
    ToolBar->setObjectName(QStringLiteral("ToolBar"));
    ColorBoxFont = new QComboBox(ToolBar);
    ColorBoxFont->setObjectName(QStringLiteral("ColorBoxFont"));
    ColorBoxFont->setToolTip(QStringLiteral("字体颜色"));
    // The colour travels as the item's data, where ColorBoxColor reads it back; the name is for
    // display.
    for (const NamedColor& c : colorBoxEntries())
        ColorBoxFont->addItem(swatch(c.color), QString::fromLatin1(c.name), c.color);
    ToolBar->addWidget(ColorBoxFont);
    FontName = new QComboBox(ToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setToolTip(QStringLiteral("字体名称"));
    FontName->setMinimumWidth(140);
    ToolBar->addWidget(FontName);
    FontSize = new QLineEdit(QStringLiteral("10"), ToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setToolTip(QStringLiteral("字体大小"));
    FontSize->setFixedWidth(36);
    ToolBar->addWidget(FontSize);
    UpDownUp = toolButton(ToolBar, "UpDownUp", QStringLiteral("▲"), false);
    UpDownDown = toolButton(ToolBar, "UpDownDown", QStringLiteral("▼"), false);
    ToolBar->addSeparator();
    BoldButton = toolButton(ToolBar, "BoldButton", QStringLiteral("加粗"), true);
    ItalicButton = toolButton(ToolBar, "ItalicButton", QStringLiteral("斜体"), true);
    UnderlineButton = toolButton(ToolBar, "UnderlineButton", QStringLiteral("下划线"), true);
    ToolBar->addSeparator();
    LeftAlign = toolButton(ToolBar, "LeftAlign", QStringLiteral("左对齐"), true);
    CenterAlign = toolButton(ToolBar, "CenterAlign", QStringLiteral("居中"), true);
    RightAlign = toolButton(ToolBar, "RightAlign", QStringLiteral("A右对齐"), true);
    AlignGroup = new QButtonGroup(this);
    // Being exclusive, the group unchecks the other two when one is checked. refreshFromCaret
    // relies on this and checks just the button that applies.
    AlignGroup->setExclusive(true);
    AlignGroup->addButton(LeftAlign, 0);
    AlignGroup->addButton(CenterAlign, 2);
    AlignGroup->addButton(RightAlign, 1);
    ToolBar->addSeparator();
    BulletsButton = toolButton(ToolBar, "BulletsButton", QStringLiteral("项目符号"), true);
    layout->addWidget(ToolBar);

    Ruler = new TRulerPanel(this);
    layout->addWidget(Ruler);

    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(false);  // pasted text takes the current look
    layout->addWidget(Editor, 1);

    auto* bottom = new QWidget(this);
    bottom->setObjectName(QStringLiteral("Panel1"));
    auto* bottomLayout = new QHBoxLayout(bottom);
    bottomLayout->setContentsMargins(6, 4, 6, 4);
    bottomLayout->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    bottomLayout->addWidget(Button1);
    layout->addWidget(bottom);

    // The call also fills StatusPanels: panel 0 takes the caret position, panel 1 the modified
    // state. It has to come before FormCreate, which already writes to panel 0.
    StatusBar = RichEditStatusBar(this, StatusPanels);
    layout->addWidget(StatusBar);

    connect(Button1, &QPushButton::clicked, this, Guarded([this] { Button1Click(); }));
    connect(Editor, &QTextEdit::textChanged, this, Guarded([this] { EditorChange(); }));
    // The flag can change without any change of text, as when FormShow resets it, so the status
    // panel follows this signal as well as textChanged.
    connect(Editor->document(), &QTextDocument::modificationChanged, this, Guarded([this] { RichEditChange(); }));
    connect(Editor, &QTextEdit::cursorPositionChanged, this, Guarded([this] { EditorSelectionChange(); }));
    connect(Editor, &QTextEdit::selectionChanged, this, Guarded([this] { EditorSelectionChange(); }));
    // activated is sent for a choice by the user, not for setCurrentIndex, so showing the caret's
    // format does not format the text again. The same holds for textEdited against setText below,
    // and for clicked against setChecked.
    connect(ColorBoxFont, &QComboBox::activated, this, Guarded([this] { ColorBoxFontChange(); }));
    connect(FontName, &QComboBox::activated, this, Guarded([this] { FontNameChange(); }));
    connect(FontSize, &QLineEdit::textEdited, this, Guarded([this] { FontSizeChange(); }));
    // setText sends no textEdited, so the step applies the size itself. Text that is not a number
    // counts as 10, so one step up gives 11; the result is held between 1 and 1638, and a step
    // down from 1 stays at 1.
    auto step = [this](int delta) {
        bool ok = false;
        const int v = FontSize->text().trimmed().toInt(&ok);
        FontSize->setText(QString::number(qBound(1, (ok ? v : 10) + delta, 1638)));
        FontSizeChange();
    };
    connect(UpDownUp, &QToolButton::clicked, this, Guarded([step] { step(1); }));
    connect(UpDownDown, &QToolButton::clicked, this, Guarded([step] { step(-1); }));
    connect(BoldButton, &QToolButton::clicked, this, Guarded([this] { BoldButtonClick(); }));
    connect(ItalicButton, &QToolButton::clicked, this, Guarded([this] { ItalicButtonClick(); }));
    connect(UnderlineButton, &QToolButton::clicked, this, Guarded([this] { UnderlineButtonClick(); }));
    connect(LeftAlign, &QToolButton::clicked, this, Guarded([this] { LeftAlignClick(); }));
    connect(CenterAlign, &QToolButton::clicked, this, Guarded([this] { CenterAlignClick(); }));
    connect(RightAlign, &QToolButton::clicked, this, Guarded([this] { RightAlignClick(); }));
    connect(BulletsButton, &QToolButton::clicked, this, Guarded([this] { BulletsButtonClick(); }));

    // Comes last because it fills the font box and the ruler and refreshes the status panels, all
    // of which must exist by then.
    FormCreate();
}

TFormCurNodeInfo::~TFormCurNodeInfo()
{
    // Another instance may have taken over the global, which must then stay as it is.
    if (FormCurNodeInfo == this)
        FormCurNodeInfo = nullptr;
}

void TFormCurNodeInfo::FormCreate()
{
    // Installed font faces, sorted.
    QStringList families = QFontDatabase::families();
    families.sort();
    FontName->addItems(families);
    // The ruler's tick marks.
    QString ruler;
    // paintEvent counts the bars and ignores the tabs, so this caption allows up to 100 ticks.
    for (int i = 0; i < 100; ++i)
        ruler += QStringLiteral("\t|");
    Ruler->Caption = ruler;
    // The tool bar and status panels show the caret's format.
    SelectionChange();
    // The default look of new text.
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("MS Sans Serif")});
    const QFont app = QApplication::font();
    // pointSizeF is -1 for a font whose size was set in pixels. The pixels are then converted at
    // 96 per inch: 16 pixels give 12 points.
    f.setFontPointSize(app.pointSizeF() > 0 ? app.pointSizeF() : qRound(app.pixelSize() * 72.0 / 96.0));
    mergeCurrentFormat(f);
}

void TFormCurNodeInfo::FormShow()
{
    TDataSet* t = DataMdl ? DataMdl->TableTemplate : nullptr;
    // The row enters edit mode as soon as the window shows, and FormClose ends that edit by a post
    // or a cancel. With no open table or no row, the editor is left as it is.
    if (t && t->Active() && !t->IsEmpty() && !IsEditing(t))
        t->Edit();
    if (t && t->Active() && !t->IsEmpty()) {
        FUpdating = true;
        LoadRichText(*Editor->document(), t->FieldByName(QStringLiteral("CurNodeInfo"))->AsString());
        FUpdating = false;
    }
    // The margins are set after the load, so that they apply to the document as loaded.
    FormPaint();
    // Loading counts as a change to the document. Without this reset, closing an untouched window
    // would write the row.
    Editor->document()->setModified(false);
    SelectionChange();
    RichEditChange();
    Editor->setFocus();
}

void TFormCurNodeInfo::Button1Click()
{
    // Text of nothing but spaces or line breaks counts as empty and removes the hint here. Any
    // other text goes straight to close(), and FormClose stores it.
    if (Editor->toPlainText().trimmed().isEmpty()) {
        TDataSet* t = DataMdl->TableTemplate;
        // With the flag down and the edit ended by the post, the FormClose that close() leads to
        // finds nothing left to write or cancel.
        Editor->document()->setModified(false);
        if (!IsEditing(t))
            t->Edit();
        t->FieldByName(QStringLiteral("CurNodeInfo"))->Clear();
        t->Post();
    }
    close();
}

bool TFormCurNodeInfo::FormClose()
{
    // After one successful close, further calls report success without touching the row again.
    if (closed_)
        return true;
    TDataSet* t = DataMdl ? DataMdl->TableTemplate : nullptr;
    // A failed post is reported; the row keeps its edit and the text.
    const bool stored = GuardedCall([this, t] {
        // Without an open table there is nothing to store. Leaving the lambda normally counts as
        // success, so the window may close.
        if (!t || !t->Active())
            return;
        if (Editor->document()->isModified()) {
            // A changed hint is stored; one emptied is removed.
            if (!IsEditing(t))
                t->Edit();
            TField* f = t->FieldByName(QStringLiteral("CurNodeInfo"));
            if (Editor->toPlainText().trimmed().isEmpty())
                f->Clear();
            else
                f->setAsString(QString::fromLatin1(WriteRtf(*Editor->document())));
            t->Post();
            // Reset after the post, so a post that throws leaves the text marked as changed and
            // the next attempt to close tries to store it again.
            Editor->document()->setModified(false);
        } else if (IsEditing(t)) {
            // Nothing was changed: the edit the window began ends unwritten.
            t->Cancel();
        }
    });
    // After a failure this stays false, which keeps the early return above from skipping the
    // retry.
    closed_ = stored;
    return stored;
}

// Escape calls reject(), and QDialog's own version would hide the window without a close event.
// Going through close() makes FormClose run on this path too.
void TFormCurNodeInfo::reject()
{
    close();
}

// The base handler is not called, because QDialog::closeEvent itself calls reject(), which leads
// back to close().
void TFormCurNodeInfo::closeEvent(QCloseEvent* event)
{
    // A failed post keeps the window open with its text.
    if (FormClose())
        event->accept();
    else
        event->ignore();
}

void TFormCurNodeInfo::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // This uses the editor, the ruler and the status panels, which do not exist yet at the
    // constructor's resize(). Qt holds back the resize event of a hidden widget until it is shown,
    // so they are ready by then.
    FormResize();
}

// Keeps a 6-pixel margin on both sides of the text. It is called after each load and on each
// resize, so it leaves a frame that already has the margins alone and spares the document a
// needless format change.
void TFormCurNodeInfo::FormPaint()
{
    QTextFrame* root = Editor->document()->rootFrame();
    QTextFrameFormat f = root->frameFormat();
    if (f.leftMargin() != 6 || f.rightMargin() != 6) {
        f.setLeftMargin(6);
        f.setRightMargin(6);
        // Setting the frame format marks the document as modified. The flag is put back, or a mere
        // resize would make FormClose write the row.
        const bool modified = Editor->document()->isModified();
        root->setFrameFormat(f);
        Editor->document()->setModified(modified);
    }
}

void TFormCurNodeInfo::FormResize()
{
    FormPaint();
    // The right marker is placed from the ruler's width, and wrapping changes the caret's visual
    // line, so both are worked out again.
    SelectionChange();
}

// ---------------------------------------------------------------------------
// The tool bar and the caret
// ---------------------------------------------------------------------------
QString TFormCurNodeInfo::CaretPositionText(int line, int column)
{
    return RichEditCaretText(line, column);
}

QColor TFormCurNodeInfo::ColorBoxColor(int index) const
{
    // For an index of -1, when nothing is selected, itemData gives an empty value and the result
    // is an invalid colour.
    return ColorBoxFont->itemData(index).value<QColor>();
}

// Shows the format at the caret in the ruler, the tool bar and the status bar. withColor is false
// for refreshes that should leave the colour box as it stands.
void TFormCurNodeInfo::refreshFromCaret(bool withColor)
{
    FUpdating = true;
    const QTextCursor c = Editor->textCursor();
    const QTextBlockFormat bf = c.blockFormat();
    // Taken from the editor, not the cursor, because it includes a format chosen without a
    // selection, which the next typed character will get.
    const QTextCharFormat cf = Editor->currentCharFormat();
    // Ruler markers: indents in points (3/4 of a pixel), 4/3 pixel per point.
    const double firstIndent = (bf.leftMargin() + bf.textIndent()) * 0.75;
    // Measured from the first line, not from the margin, so a hanging indent is positive. With a
    // left margin of 40 pixels and a text indent of -20, both indents are 15 points: the
    // first-line marker goes to 20 + 2 = 22 and the left marker to 40 + 2 = 42.
    const double leftIndent = -bf.textIndent() * 0.75;
    const double rightIndent = bf.rightMargin() * 0.75;
    Ruler->FirstInd->move(int(firstIndent * 4 / 3) + 2, Ruler->FirstInd->y());
    Ruler->LeftInd->move(int((leftIndent + firstIndent) * 4 / 3) + 2, Ruler->LeftInd->y());
    // Counted back from the right edge: with no right margin the 6 points become 8 pixels, so on a
    // ruler 680 wide the marker stands at 680 - 6 - 8 = 666.
    Ruler->RightInd->move(Ruler->width() - 6 - int((rightIndent + 6) * 4 / 3), Ruler->RightInd->y());
    // Buttons and boxes.
    BoldButton->setChecked(cf.fontWeight() >= QFont::DemiBold);
    ItalicButton->setChecked(cf.fontItalic());
    UnderlineButton->setChecked(cf.fontUnderline());
    // Membership of any list checks the button, numbered lists included.
    BulletsButton->setChecked(c.currentList() != nullptr);
    // A format without a size of its own reports 0, and the document's default font stands in. The
    // box shows whole points, so 10.5 appears as 11.
    const double size = cf.fontPointSize() > 0 ? cf.fontPointSize() : Editor->document()->defaultFont().pointSizeF();
    FontSize->setText(QString::number(qRound(size)));
    const QString family = cf.fontFamilies().toStringList().value(0, Editor->document()->defaultFont().family());
    const int fontIndex = FontName->findText(family);
    if (fontIndex >= 0)
        FontName->setCurrentIndex(fontIndex);
    else
        FontName->setEditText(family);
    if (withColor) {
        // No brush means the text has no colour of its own and is drawn in the palette's text
        // colour.
        const QColor color = cf.foreground().style() == Qt::NoBrush ? palette().color(QPalette::Text)
                                                                    : cf.foreground().color();
        // The first match wins. Where the system's window colour is white, white text therefore
        // shows as clWhite, which stands earlier in the list than clWindow. A colour not in the
        // list leaves the box unchanged.
        for (int i = 0; i < ColorBoxFont->count(); ++i)
            if (ColorBoxColor(i) == color) {
                ColorBoxFont->setCurrentIndex(i);
                break;
            }
    }
    // Whatever is neither centred nor right-aligned, justified text included, shows as
    // left-aligned.
    const Qt::Alignment a = bf.alignment() & Qt::AlignHorizontal_Mask;
    if (a & Qt::AlignHCenter)
        CenterAlign->setChecked(true);
    else if (a & (Qt::AlignRight | Qt::AlignTrailing))
        RightAlign->setChecked(true);
    else
        LeftAlign->setChecked(true);
    // Caret position: the visual line, and the column in it.
    const QTextBlock block = c.block();
    int line = 0;
    int lineStart = block.position();
    // Counts the visual lines of the blocks before the caret's, wrapped ones included; a block not
    // laid out yet counts as one line.
    for (QTextBlock b = Editor->document()->begin(); b.isValid() && b != block; b = b.next())
        line += qMax(1, b.layout() ? b.layout()->lineCount() : 1);
    if (QTextLayout* layout = block.layout(); layout && layout->lineCount() > 0) {
        const QTextLine l = layout->lineForTextPosition(c.positionInBlock());
        if (l.isValid()) {
            // lineNumber is zero-based within the block. After blocks of 3 and 1 lines, a caret on
            // the second line of its block gives 4 + 1 = 5, shown as 6.
            line += l.lineNumber();
            // The column counts from the start of the visual line: a caret at offset 25 of a line
            // that starts at offset 20 is in column 6. Without a layout the block's start is used.
            lineStart = block.position() + l.textStart();
        }
    }
    StatusPanels[0]->setText(CaretPositionText(line + 1, c.position() - lineStart + 1));
    FUpdating = false;
}

// The refresh for calls made by the window itself; the colour box keeps its entry. Movements of
// the caret come through EditorSelectionChange, which updates that box too.
void TFormCurNodeInfo::SelectionChange()
{
    refreshFromCaret(false);
}

void TFormCurNodeInfo::EditorSelectionChange()
{
    // The boxes' change handlers stay quiet while they follow the caret.
    const QSignalBlocker a(ColorBoxFont), b(FontName), c(FontSize);
    refreshFromCaret(true);
}

void TFormCurNodeInfo::EditorChange()
{
    RichEditChange();
}

void TFormCurNodeInfo::RichEditChange()
{
    StatusPanels[1]->setText(RichEditModifiedText(Editor));
}

void TFormCurNodeInfo::mergeCurrentFormat(const QTextCharFormat& format)
{
    Editor->mergeCurrentCharFormat(format);
}

void TFormCurNodeInfo::ColorBoxFontChange()
{
    // FUpdating is set while refreshFromCaret fills the controls. The same test in the handlers
    // below keeps a format being shown from being applied to the text.
    if (!FUpdating)
        RichEditSetColor(Editor, ColorBoxColor(ColorBoxFont->currentIndex()));
}

void TFormCurNodeInfo::FontNameChange()
{
    if (!FUpdating)
        RichEditSetFontName(Editor, FontName->currentText());
}

void TFormCurNodeInfo::FontSizeChange()
{
    if (FUpdating)
        return;
    bool ok = false;
    // Runs on each typed change and on each step of the arrows. Text that is not an integer, an
    // empty box included, raises the error before the editor's format is touched.
    const int size = FontSize->text().trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(FontSize->text()));
    RichEditSetFontSize(Editor, size);
}

void TFormCurNodeInfo::BoldButtonClick()
{
    // The button has already toggled when clicked arrives, so its checked state is the one wanted;
    // italic and underline work the same way.
    if (!FUpdating)
        RichEditSetBold(Editor, BoldButton->isChecked());
}

void TFormCurNodeInfo::ItalicButtonClick()
{
    if (!FUpdating)
        RichEditSetItalic(Editor, ItalicButton->isChecked());
}

void TFormCurNodeInfo::UnderlineButtonClick()
{
    if (!FUpdating)
        RichEditSetUnderline(Editor, UnderlineButton->isChecked());
}

void TFormCurNodeInfo::LeftAlignClick()
{
    if (!FUpdating)
        RichEditSetAlignment(Editor, Qt::AlignLeft);
}

void TFormCurNodeInfo::CenterAlignClick()
{
    if (!FUpdating)
        RichEditSetAlignment(Editor, Qt::AlignHCenter);
}

void TFormCurNodeInfo::RightAlignClick()
{
    if (!FUpdating)
        RichEditSetAlignment(Editor, Qt::AlignRight);
}

void TFormCurNodeInfo::BulletsButtonClick()
{
    if (FUpdating)
        return;
    RichEditSetBullets(Editor, BulletsButton->isChecked());
    // Set by hand so that turning bullets on or off counts as a change that FormClose must store.
    Editor->document()->setModified(true);
    // A list can change the paragraph's indents while the caret stays where it is, so the ruler
    // markers are refreshed here directly.
    SelectionChange();
}
