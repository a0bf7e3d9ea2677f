/*
 * Builds the rich-text dialog in code and carries text between it and the input window's current
 * control. The constructor creates the widgets, connects the signals and runs FormCreate; FormShow
 * then binds Editor to the control's field and copies in the text its box shows. Tool bar handlers
 * apply one attribute to Editor and give it the focus back, while caret and selection changes
 * travel the other way through EditorSelectionChange. The Updating flag separates the two
 * directions. The document's modified flag decides at closing whether FormClose writes to the
 * field.
 */
#include "inputwindow/form_rich_text_edit.h"

#include "platform/exception_path.h"
#include "core/frame_access.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/form_input.h"
#include "platform/components/data_views.h"
#include "platform/components/rich_edit_view.h"
#include "platform/components/rich_text_tools.h"
#include "platform/db/dataset.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontDatabase>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

TFormRichTextEdit* FormRichTextEdit = nullptr;

namespace {

// The colours the colour box offers.
const QList<QPair<const char*, QRgb>> kColors = {
    {"黑色", 0x000000}, {"栗色", 0x800000}, {"绿色", 0x008000}, {"橄榄色", 0x808000}, {"深蓝", 0x000080},
    {"紫色", 0x800080}, {"青色", 0x008080}, {"灰色", 0x808080}, {"银色", 0xC0C0C0}, {"红色", 0xFF0000},
    {"亮绿", 0x00FF00}, {"黄色", 0xFFFF00}, {"蓝色", 0x0000FF}, {"紫红", 0xFF00FF}, {"水绿", 0x00FFFF},
    {"白色", 0xFFFFFF},
};

// QColor(QRgb) ignores the alpha byte, so 0x000000 fills opaque black. The one-pixel outline from
// 0 to 11 lies on the outermost pixels of the 12 by 12 icon and keeps the white swatch visible on
// a white list.
QIcon swatch(QRgb rgb)
{
    QPixmap pm(12, 12);
    pm.fill(QColor(rgb));
    QPainter p(&pm);
    p.setPen(Qt::gray);
    p.drawRect(0, 0, 11, 11);
    return QIcon(pm);
}

// A null data set counts as not editing. FormShow calls Edit() only when this is false, so a
// record being inserted stays in insert state.
bool editing(const TDataSet* ds)
{
    return ds && (ds->State() == dsEdit || ds->State() == dsInsert);
}

}  // namespace

TFormRichTextEdit::TFormRichTextEdit(TFormInput* owner) : QDialog(owner), input_(owner)
{
    setObjectName(QStringLiteral("FormRichTextEdit"));
    setWindowTitle(QStringLiteral("Rich编辑器"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    // close() ends the dialog's life, so nothing may use the pointer after closing; FormClose and
    // the destructor clear the global for that reason.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);

    StandardToolBar = new QToolBar(this);
    StandardToolBar->setObjectName(QStringLiteral("StandardToolBar"));
    lay->addWidget(StandardToolBar);
    ColorBoxFont = new QComboBox(StandardToolBar);
    ColorBoxFont->setObjectName(QStringLiteral("ColorBoxFont"));
    ColorBoxFont->setToolTip(QStringLiteral("字体颜色"));
    // The item data is a QColor, which EditorSelectionChange searches for and ColorBoxFontChange
    // reads back; both depend on this type.
    for (const auto& [name, rgb] : kColors)
        ColorBoxFont->addItem(swatch(rgb), QString::fromUtf8(name), QColor(rgb));
    StandardToolBar->addWidget(ColorBoxFont);
    FontName = new QComboBox(StandardToolBar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setToolTip(QStringLiteral("字体名称"));
    FontName->setEditable(true);
    FontName->setMinimumWidth(140);
    StandardToolBar->addWidget(FontName);
    FontSize = new QSpinBox(StandardToolBar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setToolTip(QStringLiteral("字体大小"));
    FontSize->setRange(1, 1638);
    // Set before valueChanged is connected, so this start value formats nothing.
    FontSize->setValue(10);
    StandardToolBar->addWidget(FontSize);
    StandardToolBar->addSeparator();
    // Makes a checkable button and adds it at the end of the bar, so the order of the calls is the
    // order on screen.
    auto button = [this](const char* name, const char* hint, const char* text) {
        auto* b = new QToolButton(StandardToolBar);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(text));
        b->setCheckable(true);
        StandardToolBar->addWidget(b);
        return b;
    };
    BoldButton = button("BoldButton", "加粗", "B");
    ItalicButton = button("ItalicButton", "斜体", "I");
    UnderlineButton = button("UnderlineButton", "下划线", "U");
    StandardToolBar->addSeparator();
    LeftAlign = button("LeftAlign", "左对齐", "左");
    CenterAlign = button("CenterAlign", "居中", "中");
    RightAlign = button("RightAlign", "A右对齐", "右");
    // The exclusive group keeps one alignment button down at a time. Its ids equal the tags passed
    // to setAlignment, and they differ from the order on the bar: the centre button stands second
    // but has id 2.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(LeftAlign, 0);
    group->addButton(RightAlign, 1);
    group->addButton(CenterAlign, 2);
    StandardToolBar->addSeparator();
    BulletsButton = button("BulletsButton", "项目符号", "•");

    Ruler = RichEditRuler(this, FirstInd, LeftInd, RightInd);
    lay->addWidget(Ruler);

    // Starts without a data source; FormShow attaches the field.
    Editor = new TDBRichEditView(nullptr, this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->WriteAsTyped = false;
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    Editor->setFont(font);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    lay->addWidget(Editor, 1);

    auto* bottom = new QWidget(this);
    auto* bottomLay = new QHBoxLayout(bottom);
    bottomLay->addStretch();
    Button1 = new QPushButton(QStringLiteral("确定"), bottom);
    Button1->setObjectName(QStringLiteral("Button1"));
    bottomLay->addWidget(Button1);
    lay->addWidget(bottom);

    StatusBar = RichEditStatusBar(this, StatusPanels);
    lay->addWidget(StatusBar);

    // Runs a handler inside GuardedCall. The returned lambda takes no arguments, so Qt drops those
    // of the signal, such as the checked state or the index, and the handlers read the widgets
    // instead.
    auto guarded = [](auto f) { return [f] { GuardedCall(f); }; };
    connect(Button1, &QPushButton::clicked, this, guarded([this] { Button1Click(); }));
    // This is tied to the document object Editor has now; giving Editor another document would
    // need a new connection.
    connect(Editor->document(), &QTextDocument::contentsChanged, this, guarded([this] { EditorChange(); }));
    connect(Editor, &QTextEdit::cursorPositionChanged, this, guarded([this] { EditorSelectionChange(); }));
    // Both signals are needed: a caret move without a selection raises only cursorPositionChanged.
    // When both arrive, the refresh simply runs twice.
    connect(Editor, &QTextEdit::selectionChanged, this, guarded([this] { EditorSelectionChange(); }));
    connect(BoldButton, &QToolButton::clicked, this, guarded([this] { BoldButtonClick(); }));
    connect(ItalicButton, &QToolButton::clicked, this, guarded([this] { ItalicButtonClick(); }));
    connect(UnderlineButton, &QToolButton::clicked, this, guarded([this] { UnderlineButtonClick(); }));
    connect(LeftAlign, &QToolButton::clicked, this, guarded([this] { LeftAlignClick(); }));
    connect(CenterAlign, &QToolButton::clicked, this, guarded([this] { CenterAlignClick(); }));
    connect(RightAlign, &QToolButton::clicked, this, guarded([this] { RightAlignClick(); }));
    connect(BulletsButton, &QToolButton::clicked, this, guarded([this] { BulletsButtonClick(); }));
    connect(FontName, &QComboBox::textActivated, this, guarded([this] { FontNameChange(); }));
    // Unlike clicked, activated and textActivated, valueChanged also fires when code sets the
    // value. Without the Updating check, moving the caret into text of another size could reformat
    // that text.
    connect(FontSize, &QSpinBox::valueChanged, this, guarded([this] { FontSizeChange(); }));
    connect(ColorBoxFont, &QComboBox::activated, this, guarded([this] { ColorBoxFontChange(); }));

    // The size must be set before the move, which uses it to centre. At 640 by 420,
    // rect().center() is (319, 209), so a main window centred at (800, 450) puts the top left
    // corner at (481, 241).
    resize(640, 420);
    if (MainFormWidget())
        move(MainFormWidget()->geometry().center() - rect().center());
    // Comes last because it uses the combo box, the ruler, the editor and the status panels.
    FormCreate();
}

TFormRichTextEdit::~TFormRichTextEdit()
{
    // Clears the global only when it still points here, so that a later editor's registration
    // survives this one's deletion.
    if (FormRichTextEdit == this)
        FormRichTextEdit = nullptr;
}

void TFormRichTextEdit::FormCreate()
{
    // The names go in before the first EditorSelectionChange, which hands FontName over to show
    // the font at the caret. Filling the list raises no textActivated, so it applies no font.
    FillFontNames();
    SetupRuler();
    EditorSelectionChange();
    // New text starts in the program's default font.
    QTextCharFormat f;
    const QFont def = QApplication::font();
    f.setFontFamilies({def.family()});
    // pointSizeF() is -1 for a font sized in pixels, and the size is then converted: 12 pixels at
    // 96 dpi give 12 * 72 / 96 = 9 points.
    const qreal pt = def.pointSizeF() > 0 ? def.pointSizeF() : def.pixelSize() * 72.0 / logicalDpiY();
    f.setFontPointSize(pt);
    Editor->mergeCurrentCharFormat(f);
}

void TFormRichTextEdit::FillFontNames()
{
    QStringList names = QFontDatabase::families();
    names.sort(Qt::CaseInsensitive);
    FontName->clear();
    FontName->addItems(names);
}

void TFormRichTextEdit::SetupRuler()
{
    Ruler->setText(QStringLiteral("\t|").repeated(100));
}

void TFormRichTextEdit::SetEditorMargins()
{
    Editor->SetTextMargins(6, 6);
}

// Binds the editor to whatever control is current at this moment; a later change of CurEditControl
// has no effect on it. Without a control or a source, the link gets a null source or an empty
// field name. The record is put into edit state first, so that FormClose can write to it.
void TFormRichTextEdit::FormShow()
{
    control_ = input_ ? input_->CurEditControl : nullptr;
    TDataSource* source = control_ ? DesignControlDataSource(control_) : nullptr;
    if (source && source->DataSet() && !editing(source->DataSet()))
        source->DataSet()->Edit();
    // A control without a PlainText property counts as false. The flag is set before the field is
    // bound and the content copied.
    Editor->PlainText = control_ && control_->FindProp(QStringLiteral("PlainText")) &&
                        GetPropValue(control_, QStringLiteral("PlainText")).toBool();
    Editor->DataLink()->SetDataSource(source);
    Editor->DataLink()->SetFieldName(control_ ? DesignControlDataField(control_) : QString());
    // The box's content as it shows it, unposted changes included.
    if (auto* box = input_ ? dynamic_cast<TDBRichEditView*>(input_->ViewOf(control_)) : nullptr) {
        // Copied after binding, so the box's live text replaces anything the link loaded.
        // Resetting the modified flag keeps the copy from counting as an edit; otherwise closing
        // an untouched editor would write to the field.
        Editor->AssignContent(*box->document());
        Editor->document()->setModified(false);
    }
    SetEditorMargins();
    ShowCaretPosition();
    setAcceptDrops(true);
    ShowModified();
    Editor->setFocus();
}

// The closed_ flag makes a second close event harmless: the field is written at most once for each
// dialog. An unmodified document is not written at all.
void TFormRichTextEdit::FormClose()
{
    if (closed_)
        return;
    closed_ = true;
    // The editor is a box on the field: what it changed reaches the record
    // when it is left, as with any box.
    if (Editor->document()->isModified())
        Editor->WriteToField();
    if (FormRichTextEdit == this)
        FormRichTextEdit = nullptr;
}

// FormClose runs first, while the editor and its field link still exist; the base handler then
// lets the dialog close and be deleted.
void TFormRichTextEdit::closeEvent(QCloseEvent* event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TFormRichTextEdit::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FormResize();
}

// The margins are set again for the new size, and the selection refresh also receives the ruler
// and its indent marks.
void TFormRichTextEdit::FormResize()
{
    SetEditorMargins();
    EditorSelectionChange();
}

// Qt delivers a drop only where the drag was accepted on entry, so dropEvent depends on this. Only
// drags carrying URLs, such as files, are taken.
void TFormRichTextEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void TFormRichTextEdit::dropEvent(QDropEvent* event)
{
    event->acceptProposedAction();  // dropped files are taken and ignored
}

// Text of nothing but white space is not written: clearing the modified flag makes FormClose skip
// WriteToField. The test uses the plain text, so formatting alone does not count as content.
void TFormRichTextEdit::Button1Click()
{
    if (Editor->toPlainText().trimmed().isEmpty())
        Editor->document()->setModified(false);
    close();
}

// contentsChanged comes for formatting as well as for typing, so a mere switch to bold also
// refreshes the modified mark.
void TFormRichTextEdit::EditorChange()
{
    ShowModified();
}

QTextCharFormat TFormRichTextEdit::CurrentAttributes() const
{
    return RichEditCurrentAttributes(Editor);
}

// Brings the tool bar, ruler and caret panel in line with the text. Updating stays set throughout,
// and the attribute handlers return at once while it is, so showing a value never applies it to
// the text.
void TFormRichTextEdit::EditorSelectionChange()
{
    Updating = true;
    const QSignalBlocker b1(ColorBoxFont);
    RichEditShowSelection(Editor, {BoldButton, ItalicButton, UnderlineButton, BulletsButton, LeftAlign, CenterAlign,
                                   RightAlign, FontSize, FontName, Ruler, FirstInd, LeftInd, RightInd, StatusPanels[0]});
    const QTextCharFormat f = CurrentAttributes();
    // Text without a colour of its own has a NoBrush foreground, whose colour would say nothing;
    // it is shown as black.
    const QColor color = f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
    // Red text finds index 9 of the list. A colour outside the list gives -1, which leaves the box
    // with no entry selected rather than a wrong one.
    ColorBoxFont->setCurrentIndex(ColorBoxFont->findData(color));
    Updating = false;
}

void TFormRichTextEdit::ShowCaretPosition()
{
    const QTextCursor c = Editor->textCursor();
    // Qt counts blocks and positions from 0 and the panel from 1, so the start of the text shows
    // as 1 and 1. A block is a paragraph: lines that are merely wrapped do not raise the first
    // number.
    StatusPanels[0]->setText(RichEditCaretText(c.blockNumber() + 1, c.positionInBlock() + 1));
}

void TFormRichTextEdit::ShowModified()
{
    StatusPanels[1]->setText(RichEditModifiedText(Editor));
}

// Applies a name only when the list holds it, so a partly typed name in the editable box does not
// reach the text.
void TFormRichTextEdit::FontNameChange()
{
    if (Updating || FontName->findText(FontName->currentText()) < 0)
        return;
    RichEditSetFontName(Editor, FontName->currentText());
    Editor->setFocus();
}

void TFormRichTextEdit::FontSizeChange()
{
    if (Updating)
        return;
    RichEditSetFontSize(Editor, FontSize->value());
    Editor->setFocus();
}

// Qt toggles a checkable button before it emits clicked, so isChecked() is already the wanted
// state. The italic, underline and bullet handlers rely on the same order. The focus returns to
// the text so that typing can go on.
void TFormRichTextEdit::BoldButtonClick()
{
    if (Updating)
        return;
    RichEditSetBold(Editor, BoldButton->isChecked());
    Editor->setFocus();
}

void TFormRichTextEdit::ItalicButtonClick()
{
    if (Updating)
        return;
    RichEditSetItalic(Editor, ItalicButton->isChecked());
    Editor->setFocus();
}

void TFormRichTextEdit::UnderlineButtonClick()
{
    if (Updating)
        return;
    RichEditSetUnderline(Editor, UnderlineButton->isChecked());
    Editor->setFocus();
}

void TFormRichTextEdit::ColorBoxFontChange()
{
    if (Updating)
        return;
    // The colour comes from the item data, not from the displayed name, so names can change
    // without effect here.
    RichEditSetColor(Editor, ColorBoxFont->currentData().value<QColor>());
    Editor->setFocus();
}

// The paragraph's alignment by the button's tag: left 0, right 1, centre 2.
void TFormRichTextEdit::setAlignment(int tag)
{
    if (Updating)
        return;
    RichEditSetAlignment(Editor, RichEditAlignmentOfTag(tag));
    Editor->setFocus();
}

void TFormRichTextEdit::LeftAlignClick()
{
    setAlignment(0);
}

// The tag is 2 although the button stands second; tag 1 belongs to right alignment.
void TFormRichTextEdit::CenterAlignClick()
{
    setAlignment(2);
}

void TFormRichTextEdit::RightAlignClick()
{
    setAlignment(1);
}

void TFormRichTextEdit::BulletsButtonClick()
{
    if (Updating)
        return;
    RichEditSetBullets(Editor, BulletsButton->isChecked());
    Editor->setFocus();
}
