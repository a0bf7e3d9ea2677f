// The current cell and in-place editing: the editors the delegate opens, committing
// typed text to the model, moving between records.
#include "platform/grid/db_grid_parts.h"

#include "platform/grid/grid_format.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>

using namespace gridparts;

namespace {
// The editor shows its text where the cell does (numbers on the right).
Qt::Alignment editorAlignment(const TColumnEh* col)
{
    return (defaultAlignment(col) & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
}
}  // namespace

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    const TColumnEh* col = grid_->ColumnOfModel(index.column());
    QWidget* editor = nullptr;
    if (col && !col->PickList().isEmpty()) {
        auto* combo = new QComboBox(parent);
        combo->setEditable(true);
        combo->setInsertPolicy(QComboBox::NoInsert);
        combo->addItems(col->PickList());
        combo->setFrame(false);
        combo->lineEdit()->installEventFilter(const_cast<GridDelegate*>(this));
        combo->lineEdit()->setAlignment(editorAlignment(col));
        QObject::connect(combo->lineEdit(), &QLineEdit::textEdited, combo, [g = grid_, combo] { g->editorChanged(combo); });
        QObject::connect(combo, &QComboBox::activated, combo, [g = grid_, combo] { g->editorChanged(combo); });
        editor = combo;
    } else if (col && col->FieldKind() == TGridFieldKind::Memo
               && index.data(Qt::EditRole).toString().contains(QLatin1Char('\n'))) {
        auto* memo = new QPlainTextEdit(parent);
        memo->setFrameShape(QFrame::NoFrame);
        QObject::connect(memo, &QPlainTextEdit::textChanged, memo, [g = grid_, memo] { g->editorChanged(memo); });
        editor = memo;
    } else {
        auto* edit = new QLineEdit(parent);
        edit->setFrame(false);
        if (col) {
            const EditMaskInfo mask = ParseEditMask(col->EditMask());
            if (!mask.inputMask.isEmpty())
                edit->setInputMask(mask.inputMask);
        }
        edit->setAlignment(editorAlignment(col));
        QObject::connect(edit, &QLineEdit::textEdited, edit, [g = grid_, edit] { g->editorChanged(edit); });
        editor = edit;
    }
    editor->setFont(col && col->Font() ? *col->Font() : grid_->GridFont());
    current_ = editor;
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QString text = index.data(Qt::EditRole).toString();
    editor->setProperty("gridOriginal", text);
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setEditText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(editor))
        memo->setPlainText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
}

QString GridDelegate::editorText(const QWidget* editor, const TColumnEh* col)
{
    if (auto* combo = qobject_cast<const QComboBox*>(editor))
        return combo->currentText();
    if (auto* memo = qobject_cast<const QPlainTextEdit*>(editor))
        return memo->toPlainText();
    if (auto* edit = qobject_cast<const QLineEdit*>(editor)) {
        if (!edit->inputMask().isEmpty() && col)
            return MaskedValue(ParseEditMask(col->EditMask()), edit->displayText());
        return edit->text();
    }
    return {};
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    const TColumnEh* col = grid_->ColumnOfModel(index.column());
    const QString text = editorText(editor, col);
    if (text == editor->property("gridOriginal").toString())
        return;  // nothing typed: the record is not put into edit mode
    if (!grid_->CanEditCell(index))
        return;
    if (model->setData(index, text, Qt::EditRole))
        editor->setProperty("gridOriginal", text);
    else
        grid_->editRejected(index, text);
}

void GridDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const
{
    QRect r = option.rect;
    if (qobject_cast<QPlainTextEdit*>(editor))
        r.setHeight(std::max(r.height() * 4, 60));
    editor->setGeometry(r);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Keys reach the grid's key handlers from the widget that has the focus
    // (the line edit inside a pick-list combo); a handler setting the key
    // to 0 swallows it.
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)
        && object == QApplication::focusWidget()) {
        auto* ke = static_cast<QKeyEvent*>(event);
        int key = ke->key();
        if (event->type() == QEvent::KeyPress) {
            if (!grid_->fireKeyDown(key, ke->modifiers()))
                return true;
        } else {
            grid_->fireKeyUp(key, ke->modifiers());
        }
    }
    if (current_ && object != current_.data())
        return false;  // the combo's line edit: the combo's own filter handles the rest
    return QStyledItemDelegate::eventFilter(object, event);
}

TColumnEh* TDBGridEh::SelectedColumn() const { return ColumnOfModel(currentIndex().column()); }

int TDBGridEh::SelectedIndex() const
{
    const TColumnEh* c = SelectedColumn();
    return c ? c->Index() : -1;
}

void TDBGridEh::SetSelectedIndex(int column)
{
    if (column < 0 || column >= Columns.Count() || !model())
        return;
    const int mc = Columns[column]->modelColumn_;
    if (mc < 0)
        return;
    const int row = std::max(0, currentIndex().row());
    if (row < model()->rowCount())
        setCurrentIndex(model()->index(row, mc));
}

QString TDBGridEh::SelectedFieldName() const
{
    const TColumnEh* c = SelectedColumn();
    return c ? c->FieldName() : QString();
}

TGridFieldKind TDBGridEh::SelectedFieldKind() const
{
    const TColumnEh* c = SelectedColumn();
    return c ? c->FieldKind() : TGridFieldKind::Unknown;
}

void TDBGridEh::SetRow(int row)
{
    if (!model() || row < 0 || row >= model()->rowCount())
        return;
    int col = currentIndex().column();
    if (col < 0)
        col = Columns.Count() > 0 ? std::max(0, Columns[0]->modelColumn_) : 0;
    setCurrentIndex(model()->index(row, col));
}

bool TDBGridEh::EditorMode() const { return state() == EditingState; }

void TDBGridEh::SetEditorMode(bool on)
{
    if (on) {
        if (state() != EditingState && currentIndex().isValid())
            edit(currentIndex(), AllEditTriggers, nullptr);
        return;
    }
    QWidget* ed = currentEditorOf(this);
    if (ed && state() == EditingState) {
        commitData(ed);
        closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
}

QString TDBGridEh::InplaceEditorText() const
{
    if (state() != EditingState)
        return {};
    const QWidget* ed = currentEditorOf(this);
    return ed ? GridDelegate::editorText(ed, SelectedColumn()) : QString();
}

void TDBGridEh::SetInplaceEditorText(const QString& text)
{
    QWidget* ed = currentEditorOf(this);
    if (!ed || state() != EditingState)
        return;
    if (auto* combo = qobject_cast<QComboBox*>(ed))
        combo->setEditText(text);
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(ed))
        memo->setPlainText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(ed)) {
        edit->setText(text);
        edit->end(false);
    }
    editorChanged(ed);  // a key handler typing for the user starts the edit as typing does
}

bool TDBGridEh::CanEditCell(const QModelIndex& index) const
{
    // Row selection browses records: the cells are not edited then.
    if (!index.isValid() || readOnly_ || !(options_ & dgEditing) || (options_ & dgRowSelect))
        return false;
    const TColumnEh* col = ColumnOfModel(index.column());
    if (!col || col->readOnly_)
        return false;
    if (size_t(index.column()) < fieldReadOnly_.size() && fieldReadOnly_[size_t(index.column())])
        return false;
    if (size_t(index.column()) < kinds_.size() && kinds_[size_t(index.column())] == TGridFieldKind::Blob)
        return false;
    return index.model()->flags(index) & Qt::ItemIsEditable;
}

bool TDBGridEh::editingFrozenCell() const
{
    return frozen_ && state() == EditingState && currentIndex().isValid()
        && !frozen_->isColumnHidden(currentIndex().column());
}

bool TDBGridEh::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (trigger != NoEditTriggers && !CanEditCell(index))
        return false;
    const bool opened = QTableView::edit(index, trigger, event);
    if (opened && editingFrozenCell()) {
        // A frozen cell is edited in the grid itself: scrolled fully left, the
        // grid shows the frozen columns where the overlay shows them.
        horizontalScrollBar()->setValue(0);
        frozen_->hide();
    }
    return opened;
}

void TDBGridEh::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    // Closing the editor touches only the cell: the record is posted when the
    // grid leaves it, and cancelled by Esc once the editor is closed.
    if (hint == QAbstractItemDelegate::SubmitModelCache || hint == QAbstractItemDelegate::RevertModelCache)
        hint = QAbstractItemDelegate::NoHint;
    QTableView::closeEditor(editor, hint);
    if (frozenCols_ > 0)
        updateFrozenView();
}

void TDBGridEh::editorChanged(QWidget* editor)
{
    // The user's first change in an editor puts the record into edit, so the
    // data set (and with it the navigator's post button) knows at once that a
    // change is under way. A refused edit takes the editor away unwritten.
    if (!editor || editor != currentEditorOf(this) || state() != EditingState
        || editor->property("gridStarted").toBool())
        return;
    if (GridDelegate::editorText(editor, SelectedColumn()) == editor->property("gridOriginal").toString())
        return;  // the editor was filled, not changed
    editor->setProperty("gridStarted", true);
    if (!modelEditsRecord_)
        return;
    bool ok = true;
    QMetaObject::invokeMethod(model(), "editRecord", Qt::DirectConnection, Q_RETURN_ARG(bool, ok),
                              Q_ARG(int, currentIndex().row()));
    if (!ok && editor == currentEditorOf(this) && state() == EditingState)
        closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void TDBGridEh::modelWantsEditor()
{
    // The record is about to be posted, left, refreshed or closed: what the
    // open editor holds goes to the record first, and the editor closes.
    SetEditorMode(false);
}

void TDBGridEh::keyboardSearch(const QString&)
{
    // Typing never searches the rows: with many records that would read them all.
}

void TDBGridEh::editRejected(const QModelIndex& index, const QString& text)
{
    // The model refused the value (and reported why): the typed text is given
    // back in a fresh editor instead of being lost.
    const QPersistentModelIndex keep(index);
    QTimer::singleShot(0, this, [this, keep, text] {
        if (!keep.isValid())
            return;
        setCurrentIndex(keep);
        if (edit(keep, AllEditTriggers, nullptr))
            SetInplaceEditorText(text);
    });
}

void TDBGridEh::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    if (model() && current.isValid() && current.row() != previous.row() && !followingModel_ && !restoring_) {
        // Leaving a record posts its pending edit; the model's current record
        // follows the grid. A refused move (a failed post) brings the grid back.
        bool ok = true;
        if (modelTracksRecord_)
            QMetaObject::invokeMethod(model(), "setCurrentRecord", Qt::DirectConnection, Q_RETURN_ARG(bool, ok),
                                      Q_ARG(int, current.row()));
        else if (previous.isValid())
            ok = model()->submit();
        if (!ok && previous.isValid()) {
            const QPersistentModelIndex back(previous);
            QTimer::singleShot(0, this, [this, back] {
                if (!back.isValid())
                    return;
                restoring_ = true;
                setCurrentIndex(back);
                restoring_ = false;
            });
        }
    }
    sumList_.SetCurrentRow(current.row());
    const bool columnChanged = !previous.isValid() || current.column() != previous.column();
    if (columnChanged && current.isValid() && !silent_) {
        if (previous.isValid() && OnColExit)
            OnColExit();
        if (OnColEnter)
            OnColEnter();
    }
    if (previous.row() != current.row()) {
        verticalHeader()->viewport()->update();
        if (footerRows_ > 0)
            UpdateFooters();
        if (optionsEh_ & dghRowHighlight)
            viewport()->update();
    }
    if ((options_ & dgAlwaysShowEditor) && CanEditCell(current)) {
        const QPersistentModelIndex keep(current);
        QTimer::singleShot(0, this, [this, keep] {
            if (keep.isValid() && keep == currentIndex() && state() != EditingState && focusInside_)
                edit(keep, AllEditTriggers, nullptr);
        });
    }
}
