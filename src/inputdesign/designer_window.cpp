/*
 * Supplies the common window of the designers: a dockable tool bar, a scrolled design area and a
 * table of property rows, with shared selection, saving and closing. A designer creates the root
 * component, hands a control to SetDesignSurface and builds palette and pane; ShowSelection then
 * points the grips and the rows at one control. A row still being edited is committed before the
 * selection moves or the close question is put, so its value reaches the control it was typed for.
 * Help texts are staged in helpSql_ and written in one transaction with the design.
 */
#include "inputdesign/designer_window.h"

#include "core/current_node.h"
#include "core/data_module.h"
#include "core/frame_access.h"
#include "platform/components/persistent_types.h"
#include "platform/db/ado.h"
#include "dataview/drop_down_combo.h"
#include "inputdesign/design_surface_view.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/exception_path.h"

#include <QApplication>
#include <algorithm>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTime>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kRowHeight = 22;
constexpr int kCaptionWidth = 88;
// The value column is never narrower than this: a colour name, a field name
// or a list entry reads whole.
constexpr int kMinValueWidth = 150;

}  // namespace

// ---------------------------------------------------------------------------
// The property pane
// ---------------------------------------------------------------------------
DesignPropertyPane::DesignPropertyPane(const QList<DesignPropRowDef>& rows, QWidget* parent)
    : QScrollArea(parent), rows_(rows.begin(), rows.end())
{
    setObjectName(QStringLiteral("ScrollBoxPropTable"));
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(false);
    setMinimumWidth(120);
    Content = new QWidget;
    Content->setObjectName(QStringLiteral("PropTableContent"));
    setWidget(Content);
    // The scroll area does not resize its content itself, so the viewport's resize events are
    // watched to call LayoutRows.
    viewport()->installEventFilter(this);

    PaneSelectObject = new QWidget(Content);
    PaneSelectObject->setObjectName(QStringLiteral("PaneSelectObject"));
    PaneSelectObject->setGeometry(0, 0, 200, 25);
    PaneSelectObject->installEventFilter(this);
    ComboBoxSelectObject = new DropDownComboBox(PaneSelectObject);
    ComboBoxSelectObject->setObjectName(QStringLiteral("ComboBoxSelectObject"));
    ComboBoxSelectObject->setGeometry(0, 1, 199, 22);

    auto* captions = new QFrame(Content);
    captions->setFrameStyle(QFrame::Box | QFrame::Plain);
    Panel6 = captions;
    Panel6->setObjectName(QStringLiteral("Panel6"));
    Panel5 = new QWidget(Content);
    Panel5->setObjectName(QStringLiteral("Panel5"));

    // `top` is shared by the caption and the editor of a row and grows by the row's height: three
    // rows of which the second is 60 high start at 0, 22 and 82.
    int top = 0;
    for (size_t i = 0; i < rows_.size(); ++i) {
        const DesignPropRowDef& row = rows_[i];
        int h = row.Height > 0 ? row.Height : kRowHeight;
        auto* caption = new QLabel(row.Caption, Panel6);
        caption->setObjectName(QStringLiteral("StaticText") + QString::number(i + 1));
        // The caption keeps the standard height even beside a taller editor, so it stays level
        // with the editor's first line.
        caption->setGeometry(3, top + 1, kCaptionWidth - 6, kRowHeight - 2);
        captions_.push_back(caption);

        QWidget* editor = nullptr;
        switch (row.Kind) {
        case DesignPropRowDef::Text: {
            auto* e = new QLineEdit(Panel5);
            if (row.MaxLength > 0)
                e->setMaxLength(row.MaxLength);
            editor = e;
            break;
        }
        case DesignPropRowDef::Number: {
            auto* e = new QLineEdit(Panel5);
            // Admits digits without a sign, up to 999 when Digits is 3. Empty text passes as well,
            // so whoever reads the row has to allow for it.
            e->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("\\d{0,%1}").arg(row.Digits)), e));
            e->setMaxLength(row.Digits);
            editor = e;
            break;
        }
        case DesignPropRowDef::List: {
            auto* list = new QComboBox(Panel5);
            list->addItems(row.Items);
            editor = list;
            break;
        }
        case DesignPropRowDef::DropDown: {
            auto* list = new DropDownComboBox(Panel5);
            list->addItems(row.Items);
            list->setMaxVisibleItems(row.VisibleItems);
            editor = list;
            break;
        }
        case DesignPropRowDef::Button: {
            auto* b = new QPushButton(QStringLiteral("..."), Panel5);
            // Push buttons in a dialog are auto-default, and Enter could press them; this is
            // turned off so that Enter stays with the row.
            b->setAutoDefault(false);
            b->setFixedWidth(32);
            editor = b;
            break;
        }
        case DesignPropRowDef::Memo: {
            auto* memo = new QPlainTextEdit(Panel5);
            memo->setLineWrapMode(QPlainTextEdit::NoWrap);
            memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            editor = memo;
            break;
        }
        case DesignPropRowDef::CheckList: {
            auto* list = new QListWidget(Panel5);
            for (const QString& item : row.Items) {
                auto* it = new QListWidgetItem(item, list);
                it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
                it->setCheckState(Qt::Unchecked);
            }
            list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            editor = list;
            // Every entry shows without scrolling, whatever the font makes of
            // the row height.
            int rows = 2 * list->frameWidth();
            for (int r = 0; r < list->count(); ++r)
                rows += list->sizeHintForRow(r);
            // The frame counts twice, above and below: four entries 17 high in a frame 1 wide need
            // 70, which replaces a smaller row height.
            h = std::max(h, rows);
            break;
        }
        case DesignPropRowDef::Holder: editor = new QWidget(Panel5); break;
        }
        editor->setObjectName(row.EditorName);
        // Enter in a text row never reaches the window (see eventFilter).
        if (qobject_cast<QLineEdit*>(editor))
            editor->installEventFilter(this);
        editor->setGeometry(0, top, 100, h);
        // A hidden row still takes up its height, so showing or hiding editors later moves no
        // other row.
        editor->setVisible(row.AlwaysShown);
        // rows_, captions_ and editors_ grow in step, so one index serves all three.
        editors_.push_back(editor);
        top += h;
    }
    Panel6->resize(kCaptionWidth, top);
    Panel5->resize(110, top);
}

// Finds the row's editor widget itself; a child inside an editor gives -1, as does a foreign
// widget.
int DesignPropertyPane::RowOf(const QWidget* editor) const
{
    for (size_t i = 0; i < editors_.size(); ++i)
        if (editors_[i] == editor)
            return int(i);
    return -1;
}

// Captions stay visible, so the table keeps its shape while its editors are hidden.
void DesignPropertyPane::HideEditors()
{
    for (size_t i = 0; i < editors_.size(); ++i)
        if (!rows_[i].AlwaysShown)
            editors_[i]->hide();
}

void DesignPropertyPane::ShowRow(int row, bool shown)
{
    Editor(row)->setVisible(shown);
}

bool DesignPropertyPane::RowShown(int row) const
{
    // isHidden reads the editor's own state, so the answer holds even while the pane or the window
    // is not on screen.
    return !Editor(row)->isHidden();
}

void DesignPropertyPane::SetListIndex(QComboBox* list, int index)
{
    // An index past the end, such as 5 in a list of five, clears the choice just as -1 does.
    list->setCurrentIndex(index >= 0 && index < list->count() ? index : -1);
}

void DesignPropertyPane::AddExitRow(QWidget* editor, std::function<void()> exit, bool keyMarks)
{
    // The row takes a copy of `exit`, because the connection below moves the original away.
    exitRows_.append({editor, exit, keyMarks});
    // A line edit among the rows has this filter already; Qt then only moves it to the front, so
    // each event still arrives once.
    editor->installEventFilter(this);
    // A line edit also says when its editing finished; the rows apply only
    // what was changed since they last applied, so a second call is harmless.
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        connect(line, &QLineEdit::editingFinished, this, [exit = std::move(exit)] { GuardedCall(exit); });
}

void DesignPropertyPane::CommitPendingRow()
{
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !Panel5->isAncestorOf(focus))
        return;
    // Focus may sit in a child of the editor, such as the inner line edit of an editable combo
    // box, so ancestors are matched too.
    for (const ExitRow& r : std::as_const(exitRows_))
        if (r.editor == focus || r.editor->isAncestorOf(focus)) {
            GuardedCall(r.exit);
            break;
        }
    // Happens even when the focused editor has no exit handler. For a row that has one, losing the
    // focus runs the handler a second time, so handlers must bear being repeated.
    if (FocusAfterCommit)
        FocusAfterCommit->setFocus();
}

bool DesignPropertyPane::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == viewport() && e->type() == QEvent::Resize) {
        LayoutRows();
        return false;
    }
    if (watched == PaneSelectObject && e->type() == QEvent::Resize) {
        PaneSelectObjectResize();
        return false;
    }
    // Exit rows are looked up before the general Enter rule below, because their Enter has to run
    // the handler before it is swallowed.
    for (const ExitRow& r : std::as_const(exitRows_)) {
        if (watched != r.editor)
            continue;
        // The event is passed on afterwards, so the editor still does its own work on losing the
        // focus. A memo applies only here, since Enter is a line break in it.
        if (e->type() == QEvent::FocusOut) {
            GuardedCall(r.exit);
        } else if (e->type() == QEvent::KeyPress && !qobject_cast<QPlainTextEdit*>(r.editor)) {
            // Any key marks the design changed; Enter applies the row at once.
            if (r.keyMarks && OnRowKey)
                OnRowKey();
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                GuardedCall(r.exit);
                // Consuming the key keeps it from the line edit, which would otherwise emit
                // editingFinished and run the handler again, and from the dialog's default button.
                return true;
            }
        }
        return false;
    }
    // The one rule of every designer: Enter applies the row and goes no
    // further. A text row without an exit handler applied each key as it was
    // typed; its Enter is taken here so that it presses no button of the window.
    if (e->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(watched) &&
        std::find(editors_.begin(), editors_.end(), watched) != editors_.end()) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QScrollArea::eventFilter(watched, e);
}

void DesignPropertyPane::LayoutRows(int minEditorWidth)
{
    // Each layout, and so each resize of the pane, brings the table back to its top.
    verticalScrollBar()->setValue(0);
    const int width = viewport()->width();
    PaneSelectObject->setGeometry(0, 0, width, 25);
    Panel6->move(0, PaneSelectObject->height() + 1);
    const int left = Panel6->x() + Panel6->width() + 1;
    Panel5->setGeometry(left, Panel6->y(), std::max(0, width - left), Panel6->height());
    // Example: in a viewport 300 wide, with captions 88 wide, Panel5 starts at 89 and is 211 wide,
    // while the editors get 300 - 88 - 20 = 192.
    const int editors = width - Panel6->width() - 20;
    // At or below the minimum the editors keep the width they had, and AfterLayout is not called.
    if (editors > minEditorWidth) {
        for (QWidget* w : editors_)
            if (!qobject_cast<QPushButton*>(w))  // buttons keep their width
                w->resize(editors, w->height());
        if (AfterLayout)
            AfterLayout(editors);
    }
    // The height covers the whole table, hidden rows included; the scroll area takes its range
    // from it.
    Content->resize(width, Panel6->y() + Panel6->height());
}

void DesignPropertyPane::PaneSelectObjectResize()
{
    ComboBoxSelectObject->resize(std::max(0, PaneSelectObject->width() - 1), ComboBoxSelectObject->height());
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------
DesignerWindow::DesignerWindow(QWidget* owner, const QString& objectName, const QString& caption, bool& modified,
                               bool* library)
    : QDialog(owner), modified_(modified, library)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("宋体"));
    f.setPixelSize(12);
    setFont(f);
    resize(838, 460);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The tool bar can be dragged off the window and docked again: it lives
    // in a main-window area of its own.
    ControlBar1 = new QMainWindow(this);
    ControlBar1->setWindowFlags(Qt::Widget);  // a main window is made a window of its own
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    outer->addWidget(ControlBar1, 1);
    ToolBar1 = new QToolBar(QStringLiteral("控件/功能面板"), ControlBar1);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    ToolBar1->setMovable(true);
    ToolBar1->setFloatable(true);
    ControlBar1->addToolBar(Qt::TopToolBarArea, ToolBar1);
    connect(ToolBar1, &QToolBar::topLevelChanged, this, [this](bool) { ToolBar1EndDock(); });

    Splitter5 = new QSplitter(Qt::Horizontal, ControlBar1);
    Splitter5->setObjectName(QStringLiteral("Splitter5"));
    Splitter5->setHandleWidth(1);
    Splitter5->setStyleSheet(QStringLiteral("QSplitter::handle { background: yellow; }"));
    ControlBar1->setCentralWidget(Splitter5);

    ScrollBoxInputDesign = new QScrollArea(Splitter5);
    ScrollBoxInputDesign->setObjectName(QStringLiteral("ScrollBoxInputDesign"));
    ScrollBoxInputDesign->setWidgetResizable(false);
    ScrollBoxContent = new QWidget;
    ScrollBoxContent->setObjectName(QStringLiteral("ScrollBoxContent"));
    ScrollBoxContent->setAutoFillBackground(true);
    QPalette cream = ScrollBoxContent->palette();
    cream.setColor(QPalette::Window, QColor(0xFF, 0xFB, 0xF0));  // clCream
    ScrollBoxContent->setPalette(cream);
    ScrollBoxInputDesign->setWidget(ScrollBoxContent);
    ScrollBoxInputDesign->viewport()->setAutoFillBackground(true);
    ScrollBoxInputDesign->viewport()->setPalette(cream);
    Splitter5->addWidget(ScrollBoxInputDesign);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    outer->addWidget(StatusBar1);

    PaletteGroup = new QButtonGroup(this);
    // Checking one tool releases the one before it; SetPaletteTool relies on this and unchecks
    // nothing itself.
    PaletteGroup->setExclusive(true);
    helpSql_.begin();
}

void DesignerWindow::ShowSaved()
{
    StatusBar1->showMessage(QStringLiteral("已保存 %1").arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss"))));
}

NodeSqlAccess DesignerWindow::HelpSql() const
{
    // The const is cast away because the access object takes a modifiable stage, so work done
    // through the result can change helpSql_ although this method is const.
    return CurrentNode::LibrarySqlAccess(const_cast<SqlStoreStage*>(&helpSql_));
}

void DesignerWindow::StageHelpSqlDelete(const TTreeNode* node)
{
    // Stages a delete only for a `:SQL` node whose Data is above zero, and passes Data on as the
    // key. A null node, another text or a Data of zero is ignored.
    if (node && node->Text == QLatin1String(":SQL") && node->Data > 0)
        helpSql_.stageDelete(node, node->Data);
}

void DesignerWindow::WatchHelpTree(TTreeNodes* items)
{
    // The window is the receiver: its connections go before the design's
    // trees are freed with it.
    connect(items, &TTreeNodes::NodeDeleting, this, [this](TTreeNode* node) { helpSql_.forgetNode(node); });
    connect(items, &TTreeNodes::Cleared, this, [this, items] { helpSql_.forgetTree(items); });
}

bool DesignerWindow::SaveWithHelpSql(const std::function<bool()>& save)
{
    // Without a library connection the save runs alone: no transaction is opened and the staged
    // help texts are left as they are.
    if (!DataMdl || !DataMdl->ADOConnection)
        return save();
    TADOConnection& library = *DataMdl->ADOConnection;
    // Declared outside the try block so that the handler can tell a failure before or inside
    // save() from one that came after it, while the transaction was being ended.
    bool wrote = false;
    try {
        // commit() is reached only when save() returned true; a false result or an exception
        // leaves the block without it.
        TransactionGuard guard(library);
        helpSql_.apply(library);  // first: the help nodes get their row IDs
        wrote = save();
        if (wrote)
            guard.commit();
    } catch (...) {
        // Unless the design was read back already, the nodes keep the texts
        // they had, held back for another try.
        if (!wrote)
            helpSql_.rollback();
        else
            helpSql_.begin();
        // Thrown on, so that the caller can tell an error from a plain false, which means save()
        // wrote nothing.
        throw;
    }
    if (wrote)
        helpSql_.begin();
    else
        helpSql_.rollback();
    return wrote;
}

DesignerWindow::~DesignerWindow()
{
    // The variant is gone already: nothing the design does while it is freed
    // may reach it.
    std::function<void(TComponent*)> detach = [&](TComponent* c) {
        // Removes just the connections whose receiver is this window; others between the
        // components stay. The walk goes down through all owned components, which is why the
        // lambda is a std::function that can call itself.
        QObject::disconnect(c, nullptr, this, nullptr);
        for (int i = 0; i < c->ComponentCount(); ++i)
            detach(c->Components(i));
    };
    if (root_)
        detach(root_.get());
    // The surface goes while the components still exist, and Destroy also sets Surface to nullptr;
    // root_ is released last.
    DesignSurfaceView::Destroy(Surface);
    root_.reset();
}

TComponent* DesignerWindow::CreateDesignRoot(const QString& name)
{
    // The root has no owner component, so root_ alone keeps it. A second call frees the earlier
    // design, and a surface built on that one has to be gone by then.
    root_.reset(CreateComponent(QStringLiteral("TForm"), nullptr));
    root_->SetName(name);
    return root_.get();
}

void DesignerWindow::BuildPalette(const QList<PaletteEntry>& tools)
{
    // A palette may be built in parts (with commands between them).
    const bool first = palette_.isEmpty();
    for (const PaletteEntry& tool : tools) {
        // Numbering continues across calls: after a part with five tools the next one starts at 5.
        // The number is the button's ID in the group, its index in palette_ and the argument of
        // PaletteToolClicked.
        const int i = int(palette_.size());
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QLatin1String(tool.ButtonName));
        b->setText(QString::fromUtf8(tool.Text));
        // Hint must point to a string; an empty one sets no tool tip.
        if (*tool.Hint)
            b->setToolTip(QString::fromUtf8(tool.Hint));
        b->setCheckable(true);
        b->setAutoRaise(true);
        PaletteGroup->addButton(b, i);
        ToolBar1->addWidget(b);
        palette_ << b;
        connect(b, &QToolButton::clicked, this, [this, i] {
            // Set before the handler runs, so that the handler already finds the new tool in
            // place.
            tool_ = i;
            GuardedCall([&] { PaletteToolClicked(i); });
        });
    }
    // Only the first part checks its first button; a later part must not take the check mark from
    // the tool in use.
    if (first && !palette_.isEmpty())
        palette_.first()->setChecked(true);
}

QToolButton* DesignerWindow::PaletteButton(int tool) const
{
    return tool >= 0 && tool < palette_.size() ? palette_[tool] : nullptr;
}

void DesignerWindow::SetPaletteTool(int tool)
{
    // The number is stored even when no button has it, and the check mark then stays where it was.
    // setChecked emits no clicked signal, so PaletteToolClicked does not run.
    tool_ = tool;
    if (QToolButton* b = PaletteButton(tool))
        b->setChecked(true);
}

// A command joins neither PaletteGroup nor palette_, so placing one between two palette parts
// shifts no tool number, and pressing it leaves the chosen tool checked.
QToolButton* DesignerWindow::AddCommand(const char* name, const char* hint, const char* text,
                                        std::function<void()> handler)
{
    auto* b = new QToolButton(ToolBar1);
    b->setObjectName(QLatin1String(name));
    b->setText(QString::fromUtf8(text));
    b->setToolTip(QString::fromUtf8(hint));
    b->setAutoRaise(true);
    ToolBar1->addWidget(b);
    connect(b, &QToolButton::clicked, this, [handler = std::move(handler)] { GuardedCall(handler); });
    return b;
}

void DesignerWindow::SetDesignSurface(TControl* surface)
{
    Surface = new DesignSurfaceView(surface, ScrollBoxContent);
    // The surface asks for the selection whenever a grip is pressed or released, so it need not be
    // told when the selection changes.
    Surface->Selected = [this] { return SelectedControl(); };
    connect(surface, &TPersistent::PropertyChanged, this, [this](const QString& path) {
        // An empty path names no single property, so it is taken as a possible change of the
        // bounds.
        if (path == QLatin1String("Width") || path == QLatin1String("Height") || path == QLatin1String("Left") ||
            path == QLatin1String("Top") || path.isEmpty())
            FitScrollContent();
    });
    FitScrollContent();
}

void DesignerWindow::FitScrollContent(int margin)
{
    if (!Surface || !Surface->Surface())
        return;
    const TControl* s = Surface->Surface();
    // Example: a surface at Left 10 and 600 wide with a margin of 8 gives a content 618 wide. One
    // lying wholly left of or above the origin counts as 0, which leaves just the margin.
    ScrollBoxContent->resize(std::max(0, s->Left() + s->Width()) + margin, std::max(0, s->Top() + s->Height()) + margin);
}

void DesignerWindow::BuildPropertyPane(const QList<DesignPropRowDef>& rows, int width)
{
    ScrollBoxPropTable = new DesignPropertyPane(rows, Splitter5);
    // Wide enough for the captions, a value column of kMinValueWidth and the
    // pane's scroll bar.
    const int needed = kCaptionWidth + 20 + kMinValueWidth +
                       ScrollBoxPropTable->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2;
    // With a scroll bar 17 wide, `needed` is 88 + 20 + 150 + 17 + 2 = 277, so a requested width of
    // 200 becomes 277.
    width = std::max(width, needed);
    ScrollBoxPropTable->setMinimumWidth(needed);
    ScrollBoxPropTable->resize(width, ScrollBoxPropTable->height());
    ScrollBoxPropTable->OnRowKey = [this] { markModified(); };
    // Once a row is committed the focus goes to the design area, so the editor no longer holds it
    // when the pane is filled for another control.
    ScrollBoxPropTable->FocusAfterCommit = ScrollBoxInputDesign;
    ComboBoxSelectObject = ScrollBoxPropTable->ComboBoxSelectObject;
    Splitter5->addWidget(ScrollBoxPropTable);
    // With stretch 1 against 0, a change of the window's width goes to the design area and the
    // pane keeps its own.
    Splitter5->setStretchFactor(Splitter5->indexOf(ScrollBoxInputDesign), 1);
    Splitter5->setStretchFactor(Splitter5->indexOf(ScrollBoxPropTable), 0);
    // setSizes wants one entry per widget in splitter order, so the list is built by walking the
    // splitter; a further widget a designer has put there counts with its size hint.
    QList<int> sizes;
    for (int i = 0; i < Splitter5->count(); ++i)
        sizes << (Splitter5->widget(i) == ScrollBoxPropTable ? width
                  : Splitter5->widget(i) == ScrollBoxInputDesign ? std::max(100, this->width() - width)
                                                                 : Splitter5->widget(i)->sizeHint().width());
    Splitter5->setSizes(sizes);
}

QToolButton* DesignerWindow::AddPropertyToggle()
{
    SpeedButtonPro = AddCommand("SpeedButtonPro", "属性", "属性", [this] { SpeedButtonProClick(); });
    SpeedButtonPro->setCheckable(true);
    SpeedButtonPro->setChecked(true);
    return SpeedButtonPro;
}

void DesignerWindow::SpeedButtonProClick()
{
    // The pane's state decides, not the button's. A click has already flipped the check mark, so
    // it is set again below to agree with the pane.
    const bool show = ScrollBoxPropTable->isHidden();
    ScrollBoxPropTable->setVisible(show);
    SpeedButtonPro->setChecked(show);
    if (show) {
        // The splitter goes back beside the pane.
        QList<int> sizes = Splitter5->sizes();
        const int at = Splitter5->indexOf(ScrollBoxPropTable);
        const int design = Splitter5->indexOf(ScrollBoxInputDesign);
        // The pane takes its room from the design area: with sizes 600 and 0 and a pane 240 wide,
        // the design gets 600 + 0 - 240 + 2 = 362 and the pane 238, which again makes 600.
        const int pane = std::max(200, ScrollBoxPropTable->width());
        sizes[design] = std::max(0, sizes[design] + sizes[at] - pane + 2);
        sizes[at] = pane - 2;
        Splitter5->setSizes(sizes);
    }
}

void DesignerWindow::ToolBar1EndDock()
{
    DesignToolBarEndDock(ToolBar1);
}

void DesignerWindow::FormActivate()
{
    SetKeyboardLayout();
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------
void DesignerWindow::ShowSelection(TControl* control)
{
    if (ScrollBoxPropTable)
        ScrollBoxPropTable->CommitPendingRow();
    // The new control is recorded before RefreshPropertyPane runs, so the rows can be filled from
    // it. SetDesignSurface must have been called before this method.
    selection_.Select(control);
    // The order matters: positions count from the container's widget, so the grips change parent
    // before they are moved, and they are shown once they are in place.
    Surface->SelectBoxSetParent(control);
    Surface->SelectBoxMove(control);
    Surface->SelectBoxShow();
    RefreshPropertyPane();
}

// Unlike ShowSelection, this commits no pending row and does not refresh the pane; a caller that
// needs either does it itself. It also works before a surface exists.
void DesignerWindow::ClearSelection()
{
    selection_.Clear();
    if (Surface)
        Surface->SelectBoxHide();
}

// ---------------------------------------------------------------------------
// Closing
// ---------------------------------------------------------------------------
bool DesignerWindow::ConfirmClose()
{
    // One closing can come through closeEvent, reject and FormClose in turn; once it is settled,
    // the later calls pass without asking again.
    if (closeAsked_)
        return true;
    // Committed before modified_ is read, because applying the row may be what marks the design as
    // changed.
    if (ScrollBoxPropTable)
        ScrollBoxPropTable->CommitPendingRow();
    // Any answer but Yes lets the window close without saving.
    if (modified_.IsSet() && MessageBox(CloseQuestion(), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) == IDYES) {
        // A save that failed or was refused has said why; the design stays
        // on screen rather than being lost.
        if (!GuardedCall([this] { SaveDesign(); }) || modified_.IsSet())
            return false;
    }
    // Reached only when the window may go, so a close that was held back by a save asks again next
    // time.
    closeAsked_ = true;
    helpSql_.begin();  // what was not saved goes with the window
    return true;
}

void DesignerWindow::reject()
{
    // The close box and Esc both come here, before the window goes.
    if (ConfirmClose())
        QDialog::reject();
}

void DesignerWindow::closeEvent(QCloseEvent* e)
{
    if (!ConfirmClose()) {
        // An ignored close event keeps the window open.
        e->ignore();
        return;
    }
    // For a visible dialog QDialog calls reject() from here, which enters ConfirmClose a second
    // time; closeAsked_ lets it through.
    QDialog::closeEvent(e);
}

void DesignerWindow::FormClose()
{
    // The result is not used: closeAsked_ and modified_ are settled whatever the answer, so
    // AfterClose runs with the design marked unchanged.
    ConfirmClose();  // a window closed without its close box asks here
    closeAsked_ = true;
    modified_.Clear();
    GuardedCall([this] { AfterClose(); });
}

bool DesignerWindow::event(QEvent* e)
{
    // The activation is handled first and then still passed on to QDialog.
    if (e->type() == QEvent::WindowActivate)
        GuardedCall([this] { FormActivate(); });
    return QDialog::event(e);
}
