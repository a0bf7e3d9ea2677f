/*
 * Edits the text held in the Lines property of the control selected in the report designer.
 * FormShow loads Lines into the editor's document, FileSave writes the document back as RTF, and
 * the document's modified flag decides whether FormCloseQuery has to ask. Tool bar and ruler
 * actions change the text through the RichEdit helpers, while cursor and selection changes come
 * back through SelectionChange, which fills the same controls. Updating is set during that filling
 * so that it is not taken for a user's command, and closeAnswered_ keeps one closing from asking
 * twice.
 */
#include "reports/form_rich_edit.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "core/modal_form.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_binding.h"
#include "platform/components/persistent_types.h"
#include "platform/components/rich_text_tools.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/rtf/rtf.h"
#include "reports/report_designer.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSpinBox>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

TFormRichEdit* FormRichEdit = nullptr;

namespace {
// The face and size of a font as text attributes.
QTextCharFormat lookOf(const QFont& font)
{
    // Only family and size are set, so merging this look leaves bold, italic and underline alone.
    // The size is read in points; a font sized in pixels would give -1 here.
    QTextCharFormat look;
    look.setFontFamilies({font.family()});
    look.setFontPointSize(font.pointSizeF());
    return look;
}
}  // namespace

// An owner that is not a report designer leaves designer_ null. The window then opens with an
// empty text, since there is no selected control to load from.
TFormRichEdit::TFormRichEdit(QWidget* owner) : QDialog(owner), designer_(qobject_cast<TFormQRDesign*>(owner))
{
    FormRichEdit = this;
    setObjectName(QStringLiteral("FormRichEdit"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("宋体")));
    resize(620, 420);
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    auto* bar = new QToolBar(this);
    lay->addWidget(bar);
    auto button = [this, bar](const char* name, const char* hint, const char* text, bool checkable) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(QString::fromUtf8(hint));
        b->setText(QString::fromUtf8(text));
        b->setCheckable(checkable);
        bar->addWidget(b);
        return b;
    };
    SaveButton = button("SaveButton", "保存", "保存", false);
    ComboBoxDataField = new DropDownComboBox(bar);
    ComboBoxDataField->setObjectName(QStringLiteral("ComboBoxDataField"));
    ComboBoxDataField->setToolTip(QStringLiteral("插入字段"));
    ComboBoxDataField->setMinimumWidth(100);
    bar->addWidget(ComboBoxDataField);
    bar->addSeparator();
    FontName = new QComboBox(bar);
    FontName->setObjectName(QStringLiteral("FontName"));
    FontName->setToolTip(QStringLiteral("字体名称"));
    FontName->setMaxVisibleItems(10);
    bar->addWidget(FontName);
    FontSize = new QSpinBox(bar);
    FontSize->setObjectName(QStringLiteral("FontSize"));
    FontSize->setToolTip(QStringLiteral("字体大小"));
    FontSize->setRange(1, 1638);
    bar->addWidget(FontSize);
    BoldButton = button("BoldButton", "粗体", "B", true);
    ItalicButton = button("ItalicButton", "斜体", "I", true);
    UnderlineButton = button("UnderlineButton", "下划线", "U", true);
    bar->addSeparator();
    LeftAlign = button("LeftAlign", "左对齐", "左", true);
    CenterAlign = button("CenterAlign", "居中", "中", true);
    RightAlign = button("RightAlign", "右对齐", "右", true);
    // The ids go to AlignButtonClick as tags: 0 left, 1 right, 2 centre. They do not follow the
    // order of the buttons on the bar, so keep them when buttons are moved. The group is
    // exclusive, so checking one button releases the others.
    auto* group = new QButtonGroup(this);
    group->addButton(LeftAlign, 0);
    group->addButton(RightAlign, 1);
    group->addButton(CenterAlign, 2);
    bar->addSeparator();
    BulletsButton = button("BulletsButton", "项目符号", "•", true);

    // Fills the three marker pointers as well, so it must run before the event filter is installed
    // on them.
    Ruler = RichEditRuler(this, FirstInd, LeftInd, RightInd);
    // The markers are dragged with the mouse.
    for (QLabel* marker : {FirstInd, LeftInd, RightInd})
        marker->installEventFilter(this);
    lay->addWidget(Ruler);

    Editor = new QTextEdit(this);
    Editor->setObjectName(QStringLiteral("Editor"));
    Editor->setAcceptRichText(true);
    Editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Files dropped on the window are not opened (see dropEvent).
    Editor->setAcceptDrops(false);
    lay->addWidget(Editor, 1);
    StatusBar = RichEditStatusBar(this, StatusPanels);
    lay->addWidget(StatusBar);

    // Updating is tested when the signal arrives, not when it is connected. This matters most for
    // the size box, whose valueChanged also fires when SelectionChange sets the value; without the
    // test, moving the cursor would reformat text.
    auto guarded = [this](std::function<void()> action) {
        return [this, action = std::move(action)] {
            if (!Updating)
                GuardedCall(action);
        };
    };
    connect(SaveButton, &QToolButton::clicked, this, [this] { GuardedCall([this] { FileSave(); }); });
    // The field list is built anew at each drop-down, so it follows the table that is open at that
    // moment.
    ComboBoxDataField->OnDropDown = [this] { ComboBoxDataFieldEnter(); };
    connect(ComboBoxDataField, &QComboBox::activated, this, [this] { GuardedCall([this] { ComboBoxDataFieldChange(); }); });
    connect(FontName, &QComboBox::activated, this, guarded([this] { FontNameChange(); }));
    connect(FontSize, &QSpinBox::valueChanged, this, guarded([this] { FontSizeChange(); }));
    connect(BoldButton, &QToolButton::clicked, this, guarded([this] { BoldButtonClick(); }));
    connect(ItalicButton, &QToolButton::clicked, this, guarded([this] { ItalicButtonClick(); }));
    connect(UnderlineButton, &QToolButton::clicked, this, guarded([this] { UnderlineButtonClick(); }));
    // The tag is known only at the click, so the guarded action is built there and run at once by
    // the trailing call.
    connect(group, &QButtonGroup::idClicked, this, [this, guarded](int tag) { guarded([this, tag] { AlignButtonClick(tag); })(); });
    connect(BulletsButton, &QToolButton::clicked, this, guarded([this] { BulletsButtonClick(); }));
    connect(Editor, &QTextEdit::cursorPositionChanged, this, [this] { SelectionChange(); });
    connect(Editor, &QTextEdit::selectionChanged, this, [this] { SelectionChange(); });
    // The connection belongs to this one document object. Loading therefore fills the existing
    // document; giving the editor another one would leave the status text without updates.
    connect(Editor->document(), &QTextDocument::modificationChanged, this, [this] { showModified(); });
    // Comes last because it fills the font list and refreshes the bar, ruler and status panel,
    // which must all exist by then.
    FormCreate();
}

TFormRichEdit::~TFormRichEdit()
{
    if (FormRichEdit == this)
        FormRichEdit = nullptr;
}

TControl* TFormRichEdit::selected() const
{
    // Asked anew at each call and not kept, so loading and saving each act on the control selected
    // at that moment.
    return designer_ ? designer_->SelectedControl() : nullptr;
}

void TFormRichEdit::FormCreate()
{
    setWindowTitle(QStringLiteral("%1 - %2").arg(QStringLiteral("报表格式文档编辑"), QApplication::applicationDisplayName()));
    QStringList names = QFontDatabase::families();
    names.sort(Qt::CaseInsensitive);
    FontName->addItems(names);
    // New text, and a plain or empty text loaded later, takes the default look.
    const QFont font = DefaultTextFont();
    // The default font serves text that carries no format of its own; the merged format below
    // serves what is typed next.
    Editor->document()->setDefaultFont(font);
    Editor->mergeCurrentCharFormat(lookOf(font));
    SelectionChange();
}

QFont TFormRichEdit::DefaultTextFont()
{
    const QString classic = QStringLiteral("MS Sans Serif");
    // The desktop's dialog face by the name of the face that draws it (the
    // desktop may name a family alias such as "Sans Serif").
    QFont font(QFontDatabase::hasFamily(classic) ? classic
                                                 : QFontInfo(QFontDatabase::systemFont(QFontDatabase::GeneralFont)).family());
    font.setPointSize(8);
    return font;
}

void TFormRichEdit::FormShow()
{
    // Each showing starts with the closing question open again.
    closeAnswered_ = false;
    QString stored;
    if (TControl* c = selected())
        if (auto* lines = SubObject<TStrings>(c, QStringLiteral("Lines")))
            // The lines as written: a plain text gains no empty last paragraph.
            stored = lines->Lines().join(QLatin1Char('\n'));
    LoadRichText(*Editor->document(), stored);
    // An empty text starts with the default look.
    if (Editor->document()->isEmpty()) {
        Editor->setCurrentCharFormat(lookOf(Editor->document()->defaultFont()));
    }
    // The text lies 6 pixels inside the editor's edges.
    Editor->document()->setDocumentMargin(6);
    // Follows the load and the look changes, so that these do not count as the user's edits and
    // raise the closing question.
    Editor->document()->setModified(false);
    SelectionChange();
    // Called directly because modificationChanged fires only when the flag flips, which need not
    // happen here.
    showModified();
    setAcceptDrops(true);
    Editor->setFocus();
}

void TFormRichEdit::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
}

void TFormRichEdit::dropEvent(QDropEvent* e)
{
    if (Editor->document()->isModified()) {
        // The old answer is set aside so that the question really appears, and is put back
        // afterwards: an answer given for a drop does not count for closing. After No the text is
        // still modified, so closing asks again.
        const bool answered = closeAnswered_;
        closeAnswered_ = false;
        const bool go = FormCloseQuery();
        closeAnswered_ = answered;
        if (!go) {
            e->ignore();
            return;
        }
    }
    e->acceptProposedAction();
}

void TFormRichEdit::FileSave()
{
    // Without a selected control, or one without Lines, nothing is written. Each RTF byte becomes
    // one character through Latin-1, so the conversion loses nothing.
    if (TControl* c = selected())
        if (auto* lines = SubObject<TStrings>(c, QStringLiteral("Lines")))
            lines->SetText(QString::fromLatin1(WriteRtf(*Editor->document())));
    Editor->document()->setModified(false);
}

bool TFormRichEdit::FormCloseQuery()
{
    // After No the document stays modified, so the flag is what stops FormClose from asking a
    // second time.
    if (closeAnswered_ || !Editor->document()->isModified())
        return true;
    switch (MessageBox(QStringLiteral("保存改变到报表吗?"), QStringLiteral("确认"), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES: FileSave(); break;
    case IDNO: break;
    // Cancel leaves closeAnswered_ unset, so the next attempt to close asks again.
    default: return false;
    }
    closeAnswered_ = true;
    return true;
}

// The result is dropped because the closing can no longer be stopped here: Cancel has the same
// effect as No, and the text is not saved.
void TFormRichEdit::FormClose()
{
    // A window closed without its close box asks here.
    FormCloseQuery();
    closeAnswered_ = true;
}

// Esc arrives here, and so does the close box through QDialog's own closeEvent, which keeps the
// window open when this does not hide it.
void TFormRichEdit::reject()
{
    if (FormCloseQuery())
        QDialog::reject();
}

void TFormRichEdit::showModified()
{
    StatusPanels[1]->setText(RichEditModifiedText(Editor));
}

QTextCharFormat TFormRichEdit::CurrentAttributes() const
{
    return RichEditCurrentAttributes(Editor);
}

void TFormRichEdit::SelectionChange()
{
    Updating = true;
    // The controls are passed by position, so their order must match the helper's structure. Panel
    // 0 belongs to the selection, while panel 1 shows the modified state.
    RichEditShowSelection(Editor, {BoldButton, ItalicButton, UnderlineButton, BulletsButton, LeftAlign, CenterAlign,
                                   RightAlign, FontSize, FontName, Ruler, FirstInd, LeftInd, RightInd, StatusPanels[0]});
    Updating = false;
}

void TFormRichEdit::ComboBoxDataFieldEnter()
{
    ComboBoxDataField->clear();
    ComboBoxDataField->addItems(DesignFieldNames(DataMdl ? DataMdl->Tabledoc : nullptr));
    // Qt selects the first item when an empty list is filled; -1 leaves the box blank until the
    // user picks a field.
    ComboBoxDataField->setCurrentIndex(-1);
}

void TFormRichEdit::ComboBoxDataFieldChange()
{
    const QString name = ComboBoxDataField->currentText();
    // The field Price is inserted as {[Price]} at the cursor and replaces any selected text.
    if (!name.isEmpty())
        Editor->textCursor().insertText(QStringLiteral("{[") + name + QStringLiteral("]}"));
}

void TFormRichEdit::FontNameChange()
{
    RichEditSetFontName(Editor, FontName->currentText());
}

void TFormRichEdit::FontSizeChange()
{
    RichEditSetFontSize(Editor, FontSize->value());
}

void TFormRichEdit::BoldButtonClick()
{
    // The click has toggled the button already, so its checked state is the wanted state, not the
    // previous one.
    RichEditSetBold(Editor, BoldButton->isChecked());
}

void TFormRichEdit::ItalicButtonClick()
{
    RichEditSetItalic(Editor, ItalicButton->isChecked());
}

void TFormRichEdit::UnderlineButtonClick()
{
    RichEditSetUnderline(Editor, UnderlineButton->isChecked());
}

void TFormRichEdit::AlignButtonClick(int tag)
{
    RichEditSetAlignment(Editor, RichEditAlignmentOfTag(tag));
}

void TFormRichEdit::BulletsButtonClick()
{
    RichEditSetBullets(Editor, BulletsButton->isChecked());
}

void TFormRichEdit::MarkerDropped(QLabel* marker, int offset)
{
    // textCursor returns a copy and blockFormat another one, so changes to them reach the text
    // only through setBlockFormat below, which formats every paragraph the selection touches.
    QTextCursor cursor = Editor->textCursor();
    QTextBlockFormat block = cursor.blockFormat();
    const int width = Ruler->contentsRect().width();
    if (marker == FirstInd)
        RichEditDropFirstMark(block, FirstInd->x(), LeftInd->x(), offset);
    else if (marker == LeftInd)
        RichEditDropLeftMark(block, LeftInd->x(), offset);
    else
        RichEditDropRightMark(block, RightInd->x(), offset, width);
    cursor.setBlockFormat(block);
    // Changing a paragraph format does not move the cursor, so no signal brings the markers to the
    // indents now in force; this call does.
    SelectionChange();
}

bool TFormRichEdit::eventFilter(QObject* watched, QEvent* e)
{
    auto* marker = qobject_cast<QLabel*>(watched);
    if (marker && (marker == FirstInd || marker == LeftInd || marker == RightInd)) {
        auto* m = static_cast<QMouseEvent*>(e);
        const int x = marker->mapToParent(m->position().toPoint()).x();
        switch (e->type()) {
        case QEvent::MouseButtonPress:
            // The marker's centre goes under the pointer.
            dragOffset_ = marker->width() / 2;
            // The pointer position is in the parent's coordinates, because the marker itself moves
            // during the drag. A marker 9 wide has the offset 4, so a pointer at 100 puts its left
            // edge at 96.
            marker->move(x - dragOffset_, marker->y());
            return true;
        case QEvent::MouseMove:
            // A negative offset means that no drag is going on, and the marker stays where it is.
            if (dragOffset_ >= 0)
                marker->move(x - dragOffset_, marker->y());
            return true;
        case QEvent::MouseButtonRelease:
            if (dragOffset_ >= 0) {
                // The drag is ended before the drop is handled, so an exception in MarkerDropped
                // cannot leave the marker following the mouse.
                const int offset = std::exchange(dragOffset_, -1);
                GuardedCall([&] { MarkerDropped(marker, offset); });
            }
            return true;
        default: break;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TFormRichEdit::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    // The ruler changes its width with the window, so the markers are placed again.
    SelectionChange();
}

void ShowFormRichEdit(TFormQRDesign* designer)
{
    // The designer is handed over as the owner, from which the constructor takes designer_.
    ShowReleasedModal(FormRichEdit, designer);
}

bool TFormRichEdit::event(QEvent* e)
{
    if (e->type() == QEvent::WindowActivate)
        FormActivate();
    return QDialog::event(e);
}

void TFormRichEdit::FormActivate()
{
    // Runs at each activation of the window, not just the first, and only while the main form
    // exists.
    if (MainFormWidget())
        SetKeyboardLayout();
}
