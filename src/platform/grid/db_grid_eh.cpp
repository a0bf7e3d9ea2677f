#include "platform/grid/db_grid_eh.h"

#include "platform/grid/grid_format.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <algorithm>
#include <cmath>

int VirtualKeyFromQt(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return key;  // same codes
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 112 + (key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab: case Qt::Key_Backtab: return 9;
    case Qt::Key_Return: case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_Space: return 32;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Print: return 42;
    case Qt::Key_SysReq: return 44;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    case Qt::Key_Meta: case Qt::Key_Super_L: return 91;
    case Qt::Key_Super_R: return 92;
    case Qt::Key_Menu: return 93;
    default: return 0;
    }
}

// ---------------------------------------------------------------- columns

void TColumnEh::changed(bool layout)
{
    if (grid_)
        grid_->columnChanged(this, layout);
}

void TColumnEh::SetFieldName(const QString& name)
{
    fieldName_ = name;
    changed(true);
}

int TColumnEh::Width() const { return width_; }

void TColumnEh::SetWidth(int width)
{
    width_ = std::max(0, width);
    changed(true);
}

void TColumnEh::SetVisible(bool visible)
{
    visible_ = visible;
    changed(true);
}

void TColumnEh::SetColor(const QColor& color) { color_ = color; changed(); }
void TColumnEh::SetFont(const QFont& font) { font_ = font; changed(); }
void TColumnEh::SetFontColor(const QColor& color) { fontColor_ = color; changed(); }
void TColumnEh::SetAlignment(Qt::Alignment alignment) { alignment_ = alignment; changed(); }
void TColumnEh::SetReadOnly(bool readOnly) { readOnly_ = readOnly; changed(); }
void TColumnEh::SetPickList(const QStringList& items) { pickList_ = items; changed(); }
void TColumnEh::SetDisplayFormat(const QString& format) { displayFormat_ = format; changed(); }
void TColumnEh::SetEditMask(const QString& mask) { editMask_ = mask; changed(); }
void TColumnEh::SetWordWrap(bool on) { wordWrap_ = on; changed(); }
void TColumnEh::SetEndEllipsis(bool on) { endEllipsis_ = on; changed(); }
void TColumnEh::SetTitleCaption(const QString& caption) { title_.Caption = caption; changed(true); }
void TColumnEh::SetTitleColor(const QColor& color) { title_.Color = color; changed(); }
void TColumnEh::SetTitleFont(const QFont& font) { title_.Font = font; changed(true); }
void TColumnEh::SetTitleFontColor(const QColor& color) { title_.FontColor = color; changed(); }
void TColumnEh::SetSortMarker(TSortMarkerEh marker) { title_.SortMarker = marker; changed(); }

TColumnFooterEh& TColumnEh::Footer(int index)
{
    if (index < 0)
        index = 0;
    if (size_t(index) >= footers_.size())
        footers_.resize(size_t(index) + 1);
    return footers_[size_t(index)];
}

int TColumnEh::Index() const
{
    if (!grid_)
        return -1;
    for (int i = 0; i < grid_->Columns.Count(); ++i)
        if (grid_->Columns[i] == this)
            return i;
    return -1;
}

TColumnEh* TDBGridColumnsEh::Add()
{
    if (default_)
        items_.clear();  // the first added column replaces the default ones
    default_ = false;
    items_.push_back(std::make_unique<TColumnEh>(grid_));
    grid_->bindColumns();
    return items_.back().get();
}

void TDBGridColumnsEh::Clear()
{
    items_.clear();
    default_ = true;
    grid_->bindColumns();
}

void TDBGridColumnsEh::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    default_ = false;
    items_.erase(items_.begin() + index);
    grid_->bindColumns();
}

void TDBGridColumnsEh::Move(int from, int to)
{
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to)
        return;
    default_ = false;
    auto item = std::move(items_[size_t(from)]);
    items_.erase(items_.begin() + from);
    items_.insert(items_.begin() + to, std::move(item));
    grid_->bindColumns();
}

TColumnEh* TDBGridColumnsEh::FindByFieldName(const QString& fieldName) const
{
    for (const auto& c : items_)
        if (c->FieldName() == fieldName)
            return c.get();
    for (const auto& c : items_)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// ---------------------------------------------------------------- parts

namespace {

class GridDelegate : public QStyledItemDelegate {
public:
    explicit GridDelegate(TDBGridEh* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        grid_->paintCell(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const TColumnEh* col = grid_->ColumnOfModel(index.column());
        const QFont f = col && col->Font() ? *col->Font() : grid_->GridFont();
        const QString text = index.data(Qt::DisplayRole).toString();
        return QSize(QFontMetrics(f).horizontalAdvance(text) + 8, option.rect.height());
    }

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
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
            editor = combo;
        } else if (col && col->FieldKind() == TGridFieldKind::Memo
                   && index.data(Qt::EditRole).toString().contains(QLatin1Char('\n'))) {
            auto* memo = new QPlainTextEdit(parent);
            memo->setFrameShape(QFrame::NoFrame);
            editor = memo;
        } else {
            auto* edit = new QLineEdit(parent);
            edit->setFrame(false);
            if (col) {
                const EditMaskInfo mask = ParseEditMask(col->EditMask());
                if (!mask.inputMask.isEmpty())
                    edit->setInputMask(mask.inputMask);
                if (col->Alignment())
                    edit->setAlignment(*col->Alignment());
            }
            editor = edit;
        }
        editor->setFont(col && col->Font() ? *col->Font() : grid_->GridFont());
        current_ = editor;
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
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

    static QString editorText(const QWidget* editor, const TColumnEh* col)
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

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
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

    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        QRect r = option.rect;
        if (qobject_cast<QPlainTextEdit*>(editor))
            r.setHeight(std::max(r.height() * 4, 60));
        editor->setGeometry(r);
    }

    bool eventFilter(QObject* object, QEvent* event) override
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

    QWidget* currentEditor() const { return current_.data(); }

private:
    TDBGridEh* grid_;
    mutable QPointer<QWidget> current_;
};

// The grid's title row (horizontal) and indicator column (vertical): the grid
// paints both itself.
class GridHeader : public QHeaderView {
public:
    GridHeader(TDBGridEh* grid, Qt::Orientation orientation) : QHeaderView(orientation, grid), grid_(grid) {}
    QSize sizeHint() const override
    {
        return orientation() == Qt::Horizontal ? QSize(length(), grid_->titleHeightHint())
                                               : QSize(grid_->indicatorWidthHint(), length());
    }

protected:
    void paintEvent(QPaintEvent* e) override
    {
        QPainter p(viewport());
        if (orientation() == Qt::Horizontal)
            grid_->paintTitles(&p, this, e->rect());
        else
            grid_->paintIndicator(&p, this, e->rect());
    }

private:
    TDBGridEh* grid_;
};

class FooterStrip : public QWidget {
public:
    explicit FooterStrip(TDBGridEh* grid) : QWidget(grid), grid_(grid) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        grid_->paintFooter(&p);
    }

private:
    TDBGridEh* grid_;
};

QColor lineColor(const QWidget* w) { return w->palette().color(QPalette::Mid); }

Qt::Alignment defaultAlignment(const TColumnEh* col)
{
    if (col && col->Alignment())
        return *col->Alignment();
    if (col && IsNumericFieldKind(col->FieldKind()))
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

void drawCellText(QPainter* p, const QRect& rect, const QString& raw, Qt::Alignment align, bool wordWrap,
                  bool ellipsis)
{
    const QRect r = rect.adjusted(2, 1, -2, -1);
    if (wordWrap) {
        p->drawText(r, int(align | Qt::AlignTop | Qt::TextWordWrap), raw);
        return;
    }
    QString text = raw;
    if (text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\t'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String(" "));
        text.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
        text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    }
    if (ellipsis)
        text = p->fontMetrics().elidedText(text, Qt::ElideRight, r.width());
    p->drawText(r, int(align | Qt::AlignVCenter | Qt::TextSingleLine), text);
}

GridDelegate* delegateOf(const TDBGridEh* grid)
{
    return static_cast<GridDelegate*>(grid->itemDelegate());
}

} // namespace

// ---------------------------------------------------------------- grid

TDBGridEh::TDBGridEh(QWidget* parent) : QTableView(parent)
{
    options_ = dgEditing | dgTitles | dgIndicator | dgColumnResize | dgColLines | dgRowLines | dgTabs
        | dgConfirmDelete | dgCancelOnExit;
    color_ = palette().color(QPalette::Base);
    fixedColor_ = palette().color(QPalette::Button);
    footerColor_ = fixedColor_;
    titleFont_ = font();
    footerFont_ = font();

    setHorizontalHeader(new GridHeader(this, Qt::Horizontal));
    setVerticalHeader(new GridHeader(this, Qt::Vertical));
    setItemDelegate(new GridDelegate(this));
    setShowGrid(false);
    setWordWrap(false);
    setSortingEnabled(false);
    setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);

    QHeaderView* h = horizontalHeader();
    h->setSectionsClickable(true);
    h->setSectionsMovable(true);
    h->setHighlightSections(false);
    h->setMinimumSectionSize(4);
    // A title click marks sorting; it does not select the column.
    disconnect(h, &QHeaderView::sectionPressed, this, nullptr);
    disconnect(h, &QHeaderView::sectionEntered, this, nullptr);
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) { titleClicked(logical); });
    // A double click on a title's edge fits the width to the visible records
    // only when dghDblClickOptimizeColWidth is on.
    disconnect(h, &QHeaderView::sectionHandleDoubleClicked, this, nullptr);
    connect(h, &QHeaderView::sectionHandleDoubleClicked, this, [this](int logical) {
        if (optionsEh_ & dghDblClickOptimizeColWidth)
            resizeColumnToContents(logical);
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (binding_ || logical < 0 || size_t(logical) >= byModel_.size() || !byModel_[size_t(logical)])
            return;
        TColumnEh* col = byModel_[size_t(logical)];
        col->width_ = size;
        Columns.default_ = false;
        if (footer_)
            footer_->update();
        updateFrozenView();
    });
    connect(h, &QHeaderView::sectionMoved, this, [this](int, int, int) {
        if (binding_)
            return;
        // The user dragged a title: the columns follow the new order.
        QHeaderView* hh = horizontalHeader();
        std::stable_sort(Columns.items_.begin(), Columns.items_.end(), [hh](const auto& a, const auto& b) {
            const int va = a->modelColumn_ >= 0 ? hh->visualIndex(a->modelColumn_) : INT_MAX;
            const int vb = b->modelColumn_ >= 0 ? hh->visualIndex(b->modelColumn_) : INT_MAX;
            return va < vb;
        });
        Columns.default_ = false;
        if (footer_)
            footer_->update();
    });

    QHeaderView* v = verticalHeader();
    v->setSectionsClickable(false);
    v->setHighlightSections(false);
    v->setMinimumSectionSize(4);
    v->setSectionResizeMode(QHeaderView::Fixed);

    footer_ = new FooterStrip(this);
    footer_->hide();
    sumTimer_ = new QTimer(this);
    sumTimer_->setInterval(0);
    connect(sumTimer_, &QTimer::timeout, this, &TDBGridEh::countInIdleTime);

    connect(qApp, &QApplication::focusChanged, this, &TDBGridEh::focusChanged);
    applyOptions();
    applyRowHeight();
}

TDBGridEh::~TDBGridEh()
{
    disconnect(qApp, &QApplication::focusChanged, this, &TDBGridEh::focusChanged);
}

void TDBGridEh::setModel(QAbstractItemModel* m)
{
    for (const auto& c : modelConnections_)
        disconnect(c);
    modelConnections_.clear();
    QTableView::setModel(m);
    // The view submits on every row change by itself; the grid does it once,
    // and learns whether it succeeded (see currentChanged).
    if (m && selectionModel())
        disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex,QModelIndex)), m, SLOT(submit()));
    if (frozen_) {
        frozen_->setModel(m);
        frozen_->setSelectionModel(selectionModel());
    }
    sumList_.SetModel(m);
    modelTracksRecord_ = m && m->metaObject()->indexOfMethod("setCurrentRecord(int)") >= 0;
    if (m && m->metaObject()->indexOfSignal("currentRecordChanged(int)") >= 0)
        modelConnections_ << connect(m, SIGNAL(currentRecordChanged(int)), this, SLOT(modelMovedRecord(int)));
    if (m) {
        auto reset = [this] {
            bindColumns();
            placeOnFirstRecord();
            sumList_.SetCurrentRow(currentIndex().row());
            if (footer_)
                footer_->update();
        };
        modelConnections_ << connect(m, &QObject::destroyed, this, [this] {
            // The model went away before the grid: no column shows a field.
            for (auto& c : Columns.items_)
                c->modelColumn_ = -1;
            if (Columns.default_)
                Columns.items_.clear();
            byModel_.clear();
            kinds_.clear();
            fieldReadOnly_.clear();
            if (footer_)
                footer_->update();
        })
                          << connect(m, &QAbstractItemModel::modelReset, this, reset)
                          << connect(m, &QAbstractItemModel::rowsInserted, this,
                                     [this](const QModelIndex& parent, int, int) {
                                         if (!parent.isValid())
                                             placeOnFirstRecord();
                                     })
                          << connect(m, &QAbstractItemModel::layoutChanged, this, [this] {
                                 if (footer_)
                                     footer_->update();
                             })
                          << connect(m, &QAbstractItemModel::columnsInserted, this, reset)
                          << connect(m, &QAbstractItemModel::columnsRemoved, this, reset)
                          << connect(m, &QAbstractItemModel::columnsMoved, this, reset)
                          << connect(m, &QAbstractItemModel::headerDataChanged, this,
                                     [this, reset](Qt::Orientation o, int, int) {
                                         if (o == Qt::Horizontal && !binding_)
                                             reset();
                                     })
                          << connect(m, &QAbstractItemModel::rowsInserted, this,
                                     [this](const QModelIndex& parent, int first, int last) {
                                         Q_UNUSED(first);
                                         Q_UNUSED(last);
                                         if (parent.isValid())
                                             return;
                                         if (footer_)
                                             footer_->update();
                                         updateGeometries();
                                     })
                          << connect(m, &QAbstractItemModel::rowsRemoved, this,
                                     [this](const QModelIndex& parent, int, int) {
                                         if (parent.isValid())
                                             return;
                                         if (footer_)
                                             footer_->update();
                                         updateGeometries();
                                     })
                          << connect(m, &QAbstractItemModel::dataChanged, this, &TDBGridEh::modelDataChanged);
    }
    bindColumns();
    placeOnFirstRecord();
}

void TDBGridEh::placeOnFirstRecord()
{
    // A grid over records always has a current cell: after opening (or when
    // the first record arrives) it stands on the first record, as the data
    // set does; an adapter whose cursor is elsewhere says so by
    // currentRecordChanged. No column events fire for this.
    QAbstractItemModel* m = model();
    if (!m || currentIndex().isValid() || m->rowCount() == 0)
        return;
    int col = -1;
    for (const auto& c : Columns.items_)
        if (c->modelColumn_ >= 0 && c->visible_ && byModel_[size_t(c->modelColumn_)] == c.get()) {
            col = c->modelColumn_;
            break;
        }
    if (col < 0)
        return;
    followingModel_ = true;
    silent_ = true;
    selectionModel()->setCurrentIndex(m->index(0, col), QItemSelectionModel::NoUpdate);
    silent_ = false;
    followingModel_ = false;
}

void TDBGridEh::modelMovedRecord(int row)
{
    QAbstractItemModel* m = model();
    if (!m || row < 0 || row >= m->rowCount() || row == currentIndex().row())
        return;
    int col = currentIndex().column();
    if (col < 0)
        for (const auto& c : Columns.items_)
            if (c->modelColumn_ >= 0 && c->visible_) {
                col = c->modelColumn_;
                break;
            }
    if (col < 0)
        return;
    followingModel_ = true;
    setCurrentIndex(m->index(row, col));
    followingModel_ = false;
}

void TDBGridEh::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!frozen_ || !frozen_->isVisible() || !index.isValid()) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // With frozen columns a frozen cell needs no sideways scroll, and any other
    // cell must not end up under the frozen part.
    QScrollBar* bar = horizontalScrollBar();
    const int before = bar->value();
    QTableView::scrollTo(index, hint);
    if (!frozen_->isColumnHidden(index.column())) {
        bar->setValue(before);
        return;
    }
    const QRect r = visualRect(index);
    const int frozenWidth = frozen_->width();
    if (r.left() < frozenWidth)
        bar->setValue(bar->value() - (frozenWidth - r.left()));
}

void TDBGridEh::modelDataChanged(const QModelIndex&, const QModelIndex&)
{
    if (footer_ && footerRows_ > 0)
        footer_->update();
}

void TDBGridEh::rebuildDefaultColumns()
{
    Columns.items_.clear();
    QAbstractItemModel* m = model();
    if (!m)
        return;
    const int n = m->columnCount();
    const QFontMetrics fm(titleFont_);
    for (int c = 0; c < n; ++c) {
        auto col = std::make_unique<TColumnEh>(this);
        QString name = m->headerData(c, Qt::Horizontal, FieldNameRole).toString();
        if (name.isEmpty())
            name = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        col->fieldName_ = name;
        const QVariant hint = m->headerData(c, Qt::Horizontal, Qt::SizeHintRole);
        if (hint.canConvert<QSize>() && hint.toSize().width() > 0)
            col->width_ = hint.toSize().width();
        else
            col->width_ = std::clamp(fm.horizontalAdvance(name) + 16, 64, 200);
        Columns.items_.push_back(std::move(col));
    }
}

void TDBGridEh::bindColumns()
{
    QAbstractItemModel* m = model();
    const int n = m ? m->columnCount() : 0;
    if (Columns.default_)
        rebuildDefaultColumns();
    byModel_.assign(size_t(n), nullptr);
    kinds_.assign(size_t(n), TGridFieldKind::Unknown);
    fieldReadOnly_.assign(size_t(n), false);
    QHash<QString, int> exact, folded;
    for (int c = 0; c < n; ++c) {
        QString name = m->headerData(c, Qt::Horizontal, FieldNameRole).toString();
        if (name.isEmpty())
            name = m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (!exact.contains(name))
            exact.insert(name, c);
        if (!folded.contains(name.toLower()))
            folded.insert(name.toLower(), c);
        kinds_[size_t(c)] = TGridFieldKind(m->headerData(c, Qt::Horizontal, FieldTypeRole).toInt());
        fieldReadOnly_[size_t(c)] = m->headerData(c, Qt::Horizontal, FieldReadOnlyRole).toBool();
    }
    for (auto& col : Columns.items_) {
        int mc = exact.value(col->fieldName_, -1);
        if (mc < 0)
            mc = folded.value(col->fieldName_.toLower(), -1);
        col->modelColumn_ = mc;
        col->kind_ = mc >= 0 ? kinds_[size_t(mc)] : TGridFieldKind::Unknown;
        if (mc >= 0 && !byModel_[size_t(mc)])
            byModel_[size_t(mc)] = col.get();
    }
    applyColumnLayout();
}

void TDBGridEh::applyColumnLayout()
{
    QAbstractItemModel* m = model();
    const int n = m ? m->columnCount() : 0;
    QHeaderView* h = horizontalHeader();
    binding_ = true;
    std::vector<bool> shown(size_t(n), false);
    int visual = 0;
    for (auto& col : Columns.items_) {
        const int mc = col->modelColumn_;
        if (mc < 0 || byModel_[size_t(mc)] != col.get())
            continue;
        const int from = h->visualIndex(mc);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
        h->setSectionHidden(mc, !col->visible_);
        if (h->sectionSize(mc) != col->width_ && col->visible_)
            h->resizeSection(mc, col->width_);
        shown[size_t(mc)] = true;
    }
    for (int c = 0; c < n; ++c)
        if (!shown[size_t(c)])
            h->setSectionHidden(c, true);
    binding_ = false;
    updateGeometries();
    h->viewport()->update();
    viewport()->update();
    if (footer_)
        footer_->update();
    updateFrozenView();
}

void TDBGridEh::columnChanged(TColumnEh* column, bool layout)
{
    Q_UNUSED(column);
    Columns.default_ = false;
    if (layout)
        bindColumns();
    else {
        horizontalHeader()->viewport()->update();
        viewport()->update();
        if (footer_)
            footer_->update();
        if (frozen_)
            frozen_->viewport()->update();
    }
}

TColumnEh* TDBGridEh::ColumnOfModel(int modelColumn) const
{
    if (modelColumn < 0 || size_t(modelColumn) >= byModel_.size())
        return nullptr;
    return byModel_[size_t(modelColumn)];
}

// ---------------------------------------------------------------- options

void TDBGridEh::SetOptions(TGridOptions options)
{
    options_ = options;
    applyOptions();
}

void TDBGridEh::SetOptionsEh(TGridOptionsEh options)
{
    optionsEh_ = options;
    applyOptions();
}

void TDBGridEh::applyOptions()
{
    setSelectionBehavior((options_ & dgRowSelect) ? SelectRows : SelectItems);
    setSelectionMode((options_ & dgMultiSelect) ? ExtendedSelection : SingleSelection);
    horizontalHeader()->setVisible(options_ & dgTitles);
    verticalHeader()->setVisible(options_ & dgIndicator);
    horizontalHeader()->setSectionResizeMode((options_ & dgColumnResize) ? QHeaderView::Interactive
                                                                         : QHeaderView::Fixed);
    setTabKeyNavigation(options_ & dgTabs);
    if (frozen_) {
        frozen_->setSelectionBehavior(selectionBehavior());
        frozen_->setSelectionMode(selectionMode());
    }
    updateGeometries();
    viewport()->update();
    verticalHeader()->viewport()->update();
    if (footer_)
        footer_->update();
}

void TDBGridEh::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    if (readOnly && state() == EditingState)
        SetEditorMode(false);
}

void TDBGridEh::SetBorderStyle(bool single)
{
    border_ = single;
    setFrameShape(single ? QFrame::StyledPanel : QFrame::NoFrame);
}

void TDBGridEh::SetUseMultiTitle(bool on)
{
    multiTitle_ = on;
    updateGeometries();
    horizontalHeader()->viewport()->update();
}

void TDBGridEh::SetDrawMemoText(bool on)
{
    drawMemoText_ = on;
    viewport()->update();
}

void TDBGridEh::SetRowSizingAllowed(bool on)
{
    rowSizing_ = on;
    verticalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TDBGridEh::SetFrozenCols(int count)
{
    frozenCols_ = std::max(0, count);
    updateFrozenView();
}

void TDBGridEh::SetRowHeight(int height)
{
    rowHeight_ = std::max(0, height);
    applyRowHeight();
}

void TDBGridEh::applyRowHeight()
{
    const int h = rowHeight_ > 0 ? rowHeight_ : QFontMetrics(font()).height() + 4;
    verticalHeader()->setDefaultSectionSize(h);
    if (frozen_)
        frozen_->verticalHeader()->setDefaultSectionSize(h);
    updateGeometries();
}

void TDBGridEh::SetTitleHeight(int height)
{
    titleHeight_ = std::max(0, height);
    updateGeometries();
    horizontalHeader()->viewport()->update();
}

void TDBGridEh::SetTitleLines(int lines)
{
    titleLines_ = std::max(0, lines);
    updateGeometries();
    horizontalHeader()->viewport()->update();
}

void TDBGridEh::SetColor(const QColor& color)
{
    color_ = color.isValid() ? color : palette().color(QPalette::Base);
    viewport()->update();
}

void TDBGridEh::SetFixedColor(const QColor& color)
{
    fixedColor_ = color.isValid() ? color : palette().color(QPalette::Button);
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void TDBGridEh::SetEvenRowColor(const QColor& color) { evenRowColor_ = color; viewport()->update(); }
void TDBGridEh::SetOddRowColor(const QColor& color) { oddRowColor_ = color; viewport()->update(); }

void TDBGridEh::SetFooterColor(const QColor& color)
{
    footerColor_ = color.isValid() ? color : palette().color(QPalette::Button);
    UpdateFooters();
}

void TDBGridEh::SetGridFont(const QFont& f)
{
    setFont(f);
    applyRowHeight();
    viewport()->update();
}

void TDBGridEh::SetFontColor(const QColor& color) { fontColor_ = color; viewport()->update(); }

void TDBGridEh::SetTitleFont(const QFont& f)
{
    titleFont_ = f;
    updateGeometries();
    horizontalHeader()->viewport()->update();
}

void TDBGridEh::SetTitleFontColor(const QColor& color)
{
    titleFontColor_ = color;
    horizontalHeader()->viewport()->update();
}

void TDBGridEh::SetFooterFont(const QFont& f)
{
    footerFont_ = f;
    updateGeometries();
    UpdateFooters();
}

void TDBGridEh::SetFooterFontColor(const QColor& color)
{
    footerFontColor_ = color;
    UpdateFooters();
}

// ---------------------------------------------------------------- footers

void TDBGridEh::SetFooterRowCount(int rows)
{
    footerRows_ = std::max(0, rows);
    updateGeometries();
    UpdateFooters();
}

void TDBGridEh::SetSumListActive(bool active)
{
    sumListActive_ = active;
    if (!active)
        sumList_.Invalidate();
    UpdateFooters();
}

void TDBGridEh::UpdateFooters()
{
    if (footer_)
        footer_->update();
}

void TDBGridEh::RecalcFooters()
{
    sumList_.Invalidate();
    sumList_.SetCurrentRow(currentIndex().row());
    UpdateFooters();
}

int TDBGridEh::footerModelColumn(const TColumnEh* column, const TColumnFooterEh& footer) const
{
    if (footer.FieldName.isEmpty())
        return column->modelColumn_;
    const TColumnEh* other = Columns.FindByFieldName(footer.FieldName);
    if (other && other->modelColumn_ >= 0)
        return other->modelColumn_;
    QAbstractItemModel* m = model();
    if (!m)
        return -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal, FieldNameRole).toString().compare(footer.FieldName, Qt::CaseInsensitive) == 0)
            return c;
    return -1;
}

QVariant TDBGridEh::rawValue(int row, int modelColumn) const
{
    QAbstractItemModel* m = model();
    if (!m || row < 0 || modelColumn < 0)
        return {};
    return m->data(m->index(row, modelColumn), RawValueRole);
}

QVariant TDBGridEh::FooterValue(int column, int footer)
{
    bool pending = false;
    return footerValue(column, footer, true, pending);
}

QString TDBGridEh::FooterText(int column, int footer)
{
    bool pending = false;
    return footerText(column, footer, true, pending);
}

void TDBGridEh::countInIdleTime()
{
    // Footer totals not known yet are counted in steps between events, so the
    // grid paints at once and the totals appear when counted.
    if (sumList_.Advance(50000))
        sumTimer_->stop();
    UpdateFooters();
}

QVariant TDBGridEh::footerValue(int column, int footer, bool wait, bool& pending)
{
    if (column < 0 || column >= Columns.Count() || footer < 0)
        return {};
    TColumnEh* col = Columns[column];
    if (size_t(footer) >= col->footers_.size())
        return {};
    const TColumnFooterEh& f = col->footers_[size_t(footer)];
    QAbstractItemModel* m = model();
    const int mc = footerModelColumn(col, f);
    switch (f.ValueType) {
    case fvtNon:
        return {};
    case fvtStaticText:
        return f.Value;
    case fvtCount:
        if (!sumListActive_ || !m)
            return {};
        return qlonglong(m->rowCount());
    case fvtFieldValue:
        return rawValue(currentIndex().row(), mc);
    case fvtSum:
    case fvtAvg:
        break;
    }
    if (!sumListActive_ || mc < 0)
        return {};
    TGridSumList::Total t;
    if (wait) {
        t = sumList_.Get(mc);
    } else if (!sumList_.TryGet(mc, t)) {
        pending = true;
        if (!sumTimer_->isActive())
            sumTimer_->start();
        return {};
    }
    switch (f.ValueType) {
    case fvtSum: {
        if (IsIntegerFieldKind(kinds_[size_t(mc)]))
            return qlonglong(std::llround(double(t.sum)));
        return double(t.sum);
    }
    case fvtAvg:
        if (t.count == 0)
            return {};
        return double(t.sum / t.count);
    default:
        return {};
    }
}

QString TDBGridEh::footerText(int column, int footer, bool wait, bool& pending)
{
    if (column < 0 || column >= Columns.Count() || footer < 0)
        return {};
    TColumnEh* col = Columns[column];
    if (size_t(footer) >= col->footers_.size())
        return {};
    const TColumnFooterEh& f = col->footers_[size_t(footer)];
    if (f.ValueType == fvtStaticText)
        return f.Value;
    if (f.ValueType == fvtFieldValue && f.DisplayFormat.isEmpty()) {
        QAbstractItemModel* m = model();
        const int mc = footerModelColumn(col, f);
        const int row = currentIndex().row();
        if (!m || mc < 0 || row < 0)
            return {};
        return m->data(m->index(row, mc), Qt::DisplayRole).toString();
    }
    const QVariant v = footerValue(column, footer, wait, pending);
    if (!v.isValid())
        return {};
    return FormatValue(f.DisplayFormat, v);
}

int TDBGridEh::FooterRowHeight() const
{
    const int fh = QFontMetrics(footerFont_).height() + 4;
    return std::max(fh, rowHeight_);
}

QRect TDBGridEh::FooterRect() const
{
    return (footer_ && footer_->isVisible()) ? footer_->geometry() : QRect();
}

void TDBGridEh::paintFooter(QPainter* p)
{
    const int rowH = FooterRowHeight();
    const int left = verticalHeader()->isVisible() ? verticalHeader()->width() : 0;
    const QRect all = footer_->rect();
    p->fillRect(all, footerColor_);
    p->setPen(lineColor(this));
    p->drawLine(all.topLeft(), all.topRight());
    QHeaderView* h = horizontalHeader();
    const int viewW = viewport()->width();
    for (int i = 0; i < Columns.Count(); ++i) {
        TColumnEh* col = Columns[i];
        const int mc = col->modelColumn_;
        if (mc < 0 || byModel_[size_t(mc)] != col || h->isSectionHidden(mc))
            continue;
        const int x = h->sectionViewportPosition(mc);
        const int w = h->sectionSize(mc);
        if (x + w < 0 || x > viewW)
            continue;
        for (int r = 0; r < footerRows_; ++r) {
            const QRect cell(left + x, r * rowH, w, rowH);
            p->save();
            p->setClipRect(QRect(left, 0, viewW, all.height()));
            const TColumnFooterEh* f = size_t(r) < col->footers_.size() ? &col->footers_[size_t(r)] : nullptr;
            if (f && f->Color.isValid())
                p->fillRect(cell, f->Color);
            if (f) {
                p->setFont(f->Font ? *f->Font : footerFont_);
                QColor fc = f->FontColor.isValid() ? f->FontColor : footerFontColor_;
                p->setPen(fc.isValid() ? fc : palette().color(QPalette::ButtonText));
                const Qt::Alignment align = f->Alignment ? *f->Alignment : defaultAlignment(col);
                bool pending = false;
                drawCellText(p, cell, footerText(i, r, false, pending), align, f->WordWrap, f->EndEllipsis);
            }
            p->setPen(lineColor(this));
            if ((optionsEh_ & dghExtendVertLines) && (options_ & dgColLines))
                p->drawLine(cell.topRight(), cell.bottomRight());
            p->drawLine(cell.bottomLeft(), cell.bottomRight());
            p->restore();
        }
    }
    if (left > 0) {
        p->fillRect(QRect(0, 0, left, all.height()), fixedColor_);
        p->setPen(lineColor(this));
        p->drawLine(left - 1, 0, left - 1, all.height());
    }
}

// ---------------------------------------------------------------- titles, indicator

int TDBGridEh::titleHeightHint() const
{
    int levels = 1;
    if (multiTitle_)
        for (const auto& col : Columns.items_)
            if (col->visible_)
                levels = std::max<int>(levels, int(col->TitleText().split(QLatin1Char('|')).size()));
    const int lineH = QFontMetrics(titleFont_).height();
    const int levelH = titleHeight_ > 0 ? titleHeight_ : lineH * std::max(1, titleLines_) + 6;
    return levels * levelH;
}

int TDBGridEh::indicatorWidthHint() const
{
    if (!(optionsEh_ & dghShowRecNo))
        return 14;
    const int rows = model() ? std::max(1, model()->rowCount()) : 1;
    return QFontMetrics(font()).horizontalAdvance(QString::number(rows)) + 16;
}

void TDBGridEh::paintTitles(QPainter* p, QHeaderView* h, const QRect& exposed)
{
    const int height = h->viewport()->height();
    p->fillRect(exposed, fixedColor_);
    int maxLevels = 1;
    if (multiTitle_)
        for (const auto& col : Columns.items_)
            if (col->visible_)
                maxLevels = std::max<int>(maxLevels, int(col->TitleText().split(QLatin1Char('|')).size()));
    const int levelH = height / maxLevels;
    const QColor lines = lineColor(this);

    // Visible sections in visual order, with their level captions.
    struct Sec { int logical; int x; int w; QStringList levels; TColumnEh* col; };
    std::vector<Sec> secs;
    for (int v = 0; v < h->count(); ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        TColumnEh* col = ColumnOfModel(logical);
        QStringList levels = col ? QStringList{col->TitleText()} : QStringList{};
        if (multiTitle_ && col)
            levels = col->TitleText().split(QLatin1Char('|'));
        secs.push_back({logical, h->sectionViewportPosition(logical), h->sectionSize(logical), levels, col});
    }
    auto samePrefix = [](const Sec& a, const Sec& b, int level) {
        if (a.levels.size() <= level + 1 || b.levels.size() <= level + 1)
            return false;  // the last level of a column is never merged
        for (int k = 0; k <= level; ++k)
            if (a.levels[k] != b.levels[k])
                return false;
        return true;
    };
    for (size_t i = 0; i < secs.size(); ++i) {
        const Sec& s = secs[i];
        if (s.x > exposed.right() || s.x + s.w < exposed.left())
            continue;
        const TColumnEh* col = s.col;
        const QColor bg = col && col->title_.Color.isValid() ? col->title_.Color : fixedColor_;
        const QFont f = col && col->title_.Font ? *col->title_.Font : titleFont_;
        QColor fc = col && col->title_.FontColor.isValid() ? col->title_.FontColor : titleFontColor_;
        if (!fc.isValid())
            fc = palette().color(QPalette::ButtonText);
        const int nLevels = std::max<int>(1, int(s.levels.size()));
        for (int L = 0; L < nLevels; ++L) {
            QRect r;
            if (L < nLevels - 1) {
                size_t a = i, b = i;
                while (a > 0 && samePrefix(secs[a - 1], s, L))
                    --a;
                while (b + 1 < secs.size() && samePrefix(secs[b + 1], s, L))
                    ++b;
                r = QRect(secs[a].x, L * levelH, secs[b].x + secs[b].w - secs[a].x, levelH);
            } else {
                r = QRect(s.x, L * levelH, s.w, height - L * levelH);
            }
            p->fillRect(r, bg);
            p->setPen(lines);
            p->drawLine(r.topRight(), r.bottomRight());
            p->drawLine(r.bottomLeft(), r.bottomRight());
            p->setFont(f);
            p->setPen(fc);
            QRect tr = r.adjusted(2, 1, -2, -1);
            if (L == nLevels - 1 && col && col->title_.SortMarker != smNoneEh)
                tr.setRight(tr.right() - 12);
            const QString text = s.levels.value(L);
            p->drawText(tr, int(Qt::AlignCenter | Qt::TextWordWrap), text);
            if (L == nLevels - 1 && col && col->title_.SortMarker != smNoneEh) {
                const int cx = r.right() - 8, cy = r.center().y();
                QPainterPath tri;
                if (col->title_.SortMarker == smUpEh) {
                    tri.moveTo(cx - 4, cy + 2);
                    tri.lineTo(cx + 4, cy + 2);
                    tri.lineTo(cx, cy - 3);
                } else {
                    tri.moveTo(cx - 4, cy - 2);
                    tri.lineTo(cx + 4, cy - 2);
                    tri.lineTo(cx, cy + 3);
                }
                tri.closeSubpath();
                p->fillPath(tri, fc);
            }
        }
    }
}

void TDBGridEh::paintIndicator(QPainter* p, QHeaderView* h, const QRect& exposed)
{
    p->fillRect(exposed, fixedColor_);
    const int count = h->count();
    if (count == 0)
        return;
    int first = h->visualIndexAt(exposed.top());
    int last = h->visualIndexAt(exposed.bottom());
    if (first < 0)
        first = 0;
    if (last < 0)
        last = count - 1;
    const int current = currentIndex().row();
    const int w = h->viewport()->width();
    const bool numbers = optionsEh_ & dghShowRecNo;
    QColor tc = titleFontColor_.isValid() ? titleFontColor_ : palette().color(QPalette::ButtonText);
    p->setFont(font());
    for (int v = first; v <= last; ++v) {
        const int row = h->logicalIndex(v);
        const QRect r(0, h->sectionViewportPosition(row), w, h->sectionSize(row));
        p->setPen(lineColor(this));
        p->drawLine(r.bottomLeft(), r.bottomRight());
        p->drawLine(r.topRight(), r.bottomRight());
        p->setPen(tc);
        if (numbers)
            p->drawText(r.adjusted(2, 0, -10, 0), int(Qt::AlignRight | Qt::AlignVCenter), QString::number(row + 1));
        if (row == current) {
            const int cx = r.right() - 5, cy = r.center().y();
            QPainterPath tri;
            tri.moveTo(cx - 3, cy - 4);
            tri.lineTo(cx + 2, cy);
            tri.lineTo(cx - 3, cy + 4);
            tri.closeSubpath();
            p->fillPath(tri, tc);
        }
    }
}

// ---------------------------------------------------------------- cells

QString TDBGridEh::cellText(const QModelIndex& index, const TColumnEh* column) const
{
    const TGridFieldKind kind = size_t(index.column()) < kinds_.size() ? kinds_[size_t(index.column())]
                                                                       : TGridFieldKind::Unknown;
    if (column && !column->displayFormat_.isEmpty() && (IsNumericFieldKind(kind) || IsDateTimeFieldKind(kind)))
        return FormatValue(column->displayFormat_, index.data(RawValueRole));
    if (kind == TGridFieldKind::Memo && drawMemoText_)
        return index.data(RawValueRole).toString();
    return index.data(Qt::DisplayRole).toString();
}

void TDBGridEh::paintCell(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index)
{
    TColumnEh* col = ColumnOfModel(index.column());
    const QModelIndex cur = currentIndex();
    TDrawColumnCellInfo info;
    info.Canvas = p;
    info.Rect = opt.rect;
    info.Column = col;
    info.Row = index.row();
    info.Index = index;
    info.Selected = (opt.state & QStyle::State_Selected) && (focusInside_ || (options_ & dgAlwaysShowSelection));
    info.Focused = index == cur;
    info.CurrentRow = index.row() == cur.row();

    QColor bg = color_;
    const bool oddRecord = (index.row() % 2) == 0;  // records count from 1
    if (col && col->color_.isValid()) {
        bg = col->color_;
    } else {
        const QColor rc = oddRecord ? oddRowColor_ : evenRowColor_;
        if (rc.isValid())
            bg = rc;
    }
    QColor fg = col && col->fontColor_.isValid() ? col->fontColor_ : fontColor_;
    if (!fg.isValid())
        fg = palette().color(QPalette::Text);
    if (info.CurrentRow && (optionsEh_ & dghRowHighlight) && !info.Selected) {
        const QColor hl = palette().color(QPalette::Highlight);
        bg = QColor((bg.red() * 3 + hl.red()) / 4, (bg.green() * 3 + hl.green()) / 4, (bg.blue() * 3 + hl.blue()) / 4);
    }
    if (info.Selected) {
        bg = palette().color(QPalette::Highlight);
        fg = palette().color(QPalette::HighlightedText);
    }
    info.Background = bg;
    info.TextColor = fg;
    info.Font = col && col->font_ ? *col->font_ : font();
    info.Text = cellText(index, col);
    if (OnDrawColumnCell)
        OnDrawColumnCell(info);
    if (info.DefaultDrawing)
        DefaultDrawColumnCell(info);

    p->save();
    p->setPen(lineColor(this));
    if (options_ & dgColLines)
        p->drawLine(opt.rect.topRight(), opt.rect.bottomRight());
    if (options_ & dgRowLines)
        p->drawLine(opt.rect.bottomLeft(), opt.rect.bottomRight());
    if (info.Focused && !(options_ & dgRowSelect) && hasFocus()) {
        QPen pen(palette().color(QPalette::Text));
        pen.setStyle(Qt::DotLine);
        p->setPen(pen);
        p->drawRect(opt.rect.adjusted(0, 0, -1, -1));
    }
    p->restore();
}

void TDBGridEh::DefaultDrawColumnCell(TDrawColumnCellInfo& info)
{
    QPainter* p = info.Canvas;
    p->save();
    p->fillRect(info.Rect, info.Background);
    p->setFont(info.Font);
    p->setPen(info.TextColor);
    const bool wrap = info.Column && info.Column->wordWrap_;
    const bool ellipsis = info.Column && info.Column->endEllipsis_;
    drawCellText(p, info.Rect, info.Text, defaultAlignment(info.Column), wrap, ellipsis);
    p->restore();
}

// ---------------------------------------------------------------- current cell, editing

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
    QWidget* ed = delegateOf(this)->currentEditor();
    if (ed && state() == EditingState) {
        commitData(ed);
        closeEditor(ed, QAbstractItemDelegate::NoHint);
    }
}

QString TDBGridEh::InplaceEditorText() const
{
    if (state() != EditingState)
        return {};
    const QWidget* ed = delegateOf(this)->currentEditor();
    return ed ? GridDelegate::editorText(ed, SelectedColumn()) : QString();
}

void TDBGridEh::SetInplaceEditorText(const QString& text)
{
    QWidget* ed = delegateOf(this)->currentEditor();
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

bool TDBGridEh::fireKeyDown(int& key, Qt::KeyboardModifiers mods)
{
    if (OnKeyDown)
        OnKeyDown(key, mods);
    return key != 0;
}

void TDBGridEh::fireKeyUp(int& key, Qt::KeyboardModifiers mods)
{
    if (OnKeyUp)
        OnKeyUp(key, mods);
}

void TDBGridEh::keyPressEvent(QKeyEvent* e)
{
    // Keys that come up from the in-place editor were already given to the
    // handlers by the editor's filter.
    if (hasFocus()) {
        int key = e->key();
        if (!fireKeyDown(key, e->modifiers())) {
            e->accept();
            return;
        }
    }
    const bool editing = state() == EditingState;
    if (!editing) {
        if (e->matches(QKeySequence::Copy)
            || (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ControlModifier)) {
            if (editActions_ & geaCopyEh)
                CopyToClipboard();
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Paste)
            || (e->key() == Qt::Key_Insert && e->modifiers() == Qt::ShiftModifier)) {
            if (editActions_ & geaPasteEh)
                PasteFromClipboard();
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::Cut)) {
            if (editActions_ & geaCutEh)
                CutToClipboard();
            e->accept();
            return;
        }
        if (e->matches(QKeySequence::SelectAll)) {
            if (editActions_ & geaSelectAllEh)
                SelectAllCells();
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Delete && e->modifiers() == Qt::NoModifier) {
            if (editActions_ & geaDeleteEh)
                DeleteSelection();
            e->accept();
            return;
        }
        if (e->key() == Qt::Key_Escape) {
            if (model())
                model()->revert();  // cancels the record's pending edit
            e->accept();
            return;
        }
        if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !(optionsEh_ & dghEnterAsTab)) {
            if (currentIndex().isValid())
                edit(currentIndex(), EditKeyPressed, e);
            e->accept();
            return;
        }
    }
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && (optionsEh_ & dghEnterAsTab)) {
        if (editing)
            SetEditorMode(false);
        const QModelIndex next = moveCursor(MoveNext, Qt::NoModifier);
        if (next.isValid())
            setCurrentIndex(next);
        e->accept();
        return;
    }
    QTableView::keyPressEvent(e);
}

void TDBGridEh::keyReleaseEvent(QKeyEvent* e)
{
    if (hasFocus()) {
        int key = e->key();
        fireKeyUp(key, e->modifiers());
    }
    QTableView::keyReleaseEvent(e);
}

void TDBGridEh::mouseDoubleClickEvent(QMouseEvent* e)
{
    QTableView::mouseDoubleClickEvent(e);
    if (indexAt(e->position().toPoint()).isValid() && OnDblClick)
        OnDblClick();
}

void TDBGridEh::mouseReleaseEvent(QMouseEvent* e)
{
    QTableView::mouseReleaseEvent(e);
    if (OnMouseUp) {
        const QPoint pt = e->position().toPoint();
        OnMouseUp(e->button(), e->modifiers(), pt.x(), pt.y());
    }
}

void TDBGridEh::titleClicked(int modelColumn)
{
    TColumnEh* col = ColumnOfModel(modelColumn);
    if (!col)
        return;
    if (optionsEh_ & dghAutoSortMarking) {
        const TSortMarkerEh next = col->title_.SortMarker == smUpEh ? smDownEh : smUpEh;
        const bool keepOthers = (optionsEh_ & dghMultiSortMarking)
            && (QApplication::keyboardModifiers() & Qt::ControlModifier);
        if (!keepOthers)
            for (auto& c : Columns.items_)
                c->title_.SortMarker = smNoneEh;
        col->title_.SortMarker = next;
        horizontalHeader()->viewport()->update();
    }
    if (OnTitleClick)
        OnTitleClick(col);
}

void TDBGridEh::focusChanged(QWidget*, QWidget* now)
{
    if (!now || QApplication::activePopupWidget())
        return;
    const bool inside = now == this || isAncestorOf(now);
    if (inside == focusInside_)
        return;
    focusInside_ = inside;
    viewport()->update();
    if (inside) {
        if (OnEnter)
            OnEnter();
    } else if (OnExit) {
        OnExit();
    }
}

// ---------------------------------------------------------------- clipboard

QString TDBGridEh::SelectionText() const
{
    QAbstractItemModel* m = model();
    QItemSelectionModel* sm = selectionModel();
    if (!m || !sm)
        return {};
    std::vector<std::pair<int, int>> rows;  // merged row intervals
    const QItemSelection sel = sm->selection();
    for (const QItemSelectionRange& r : sel)
        rows.emplace_back(r.top(), r.bottom());
    if (rows.empty()) {
        if (!currentIndex().isValid())
            return {};
        const TColumnEh* col = SelectedColumn();
        return cellText(currentIndex(), col);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : rows) {
        if (!merged.empty() && r.first <= merged.back().second + 1)
            merged.back().second = std::max(merged.back().second, r.second);
        else
            merged.push_back(r);
    }
    std::vector<const TColumnEh*> cols;
    for (const auto& c : Columns.items_)
        if (c->modelColumn_ >= 0 && byModel_[size_t(c->modelColumn_)] == c.get() && c->visible_)
            cols.push_back(c.get());
    QString out;
    for (const auto& [top, bottom] : merged) {
        for (int row = top; row <= bottom; ++row) {
            QStringList cells;
            for (const TColumnEh* c : cols) {
                const QModelIndex idx = m->index(row, c->modelColumn_);
                if (sm->isSelected(idx))
                    cells << cellText(idx, c);
            }
            if (cells.isEmpty())
                continue;
            out += cells.join(QLatin1Char('\t'));
            out += QLatin1Char('\n');
        }
    }
    return out;
}

void TDBGridEh::CopyToClipboard()
{
    const QString text = SelectionText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void TDBGridEh::PasteFromClipboard()
{
    QAbstractItemModel* m = model();
    const QModelIndex start = currentIndex();
    if (!m || !start.isValid())
        return;
    QString text = QApplication::clipboard()->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    if (text.isEmpty())
        return;
    std::vector<const TColumnEh*> cols;
    for (const auto& c : Columns.items_)
        if (c->modelColumn_ >= 0 && byModel_[size_t(c->modelColumn_)] == c.get() && c->visible_)
            cols.push_back(c.get());
    const TColumnEh* first = SelectedColumn();
    const auto firstPos = std::find(cols.begin(), cols.end(), first);
    if (firstPos == cols.end())
        return;
    int row = start.row();
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        if (row >= m->rowCount())
            break;
        const QStringList cells = line.split(QLatin1Char('\t'));
        auto it = firstPos;
        bool changed = false;
        for (const QString& cell : cells) {
            if (it == cols.end())
                break;
            const QModelIndex idx = m->index(row, (*it)->modelColumn_);
            if (CanEditCell(idx) && m->setData(idx, cell, Qt::EditRole))
                changed = true;
            ++it;
        }
        if (changed && lines.size() > 1)
            m->submit();
        ++row;
    }
}

void TDBGridEh::DeleteSelection()
{
    // Clears the editable selected cells, record by record (each record is
    // submitted before the next one is changed). Works on the selection's
    // ranges, so a large selection is not expanded into a list of cells.
    QAbstractItemModel* m = model();
    QItemSelectionModel* sm = selectionModel();
    if (!m || !sm)
        return;
    QItemSelection sel = sm->selection();
    if (sel.isEmpty() && currentIndex().isValid())
        sel.select(currentIndex(), currentIndex());
    std::vector<std::pair<int, int>> rows;
    for (const QItemSelectionRange& r : sel)
        rows.emplace_back(r.top(), r.bottom());
    std::sort(rows.begin(), rows.end());
    int done = -1;  // rows up to here are handled
    for (const auto& [top, bottom] : rows) {
        for (int row = std::max(top, done + 1); row <= bottom; ++row) {
            bool changed = false;
            for (const QItemSelectionRange& r : sel) {
                if (row < r.top() || row > r.bottom())
                    continue;
                for (int c = r.left(); c <= r.right(); ++c) {
                    const QModelIndex idx = m->index(row, c);
                    if (!horizontalHeader()->isSectionHidden(c) && CanEditCell(idx)
                        && m->data(idx, RawValueRole).isValid() && m->setData(idx, QVariant(), Qt::EditRole))
                        changed = true;
                }
            }
            if (changed && row != currentIndex().row())
                m->submit();
            done = row;
        }
    }
}

void TDBGridEh::CutToClipboard()
{
    CopyToClipboard();
    DeleteSelection();
}

void TDBGridEh::SelectAllCells()
{
    if (selectionMode() == ExtendedSelection || selectionMode() == MultiSelection)
        selectAll();
}

// ---------------------------------------------------------------- geometry

void TDBGridEh::updateGeometries()
{
    if (inGeometry_)
        return;
    inGeometry_ = true;
    QTableView::updateGeometries();
    const int fh = footerRows_ > 0 ? footerRows_ * FooterRowHeight() : 0;
    if (fh > 0) {
        // The footer strip takes the bottom of the viewport: the vertical
        // header and the scroll range are fitted to the smaller viewport.
        const QMargins m = viewportMargins();
        setViewportMargins(m.left(), m.top(), m.right(), fh);
        const QRect vg = viewport()->geometry();
        QHeaderView* vh = verticalHeader();
        if (!vh->isHidden())
            vh->setGeometry(vh->x(), vg.top(), vh->width(), vg.height());
        const int viewportHeight = vg.height();
        const int rowCount = vh->count();
        int rowsInViewport = 0;
        for (int height = 0, row = rowCount - 1; row >= 0; --row) {
            const int logical = vh->logicalIndex(row);
            if (vh->isSectionHidden(logical))
                continue;
            height += vh->sectionSize(logical);
            if (height > viewportHeight)
                break;
            ++rowsInViewport;
        }
        rowsInViewport = std::max(rowsInViewport, 1);
        if (verticalScrollMode() == ScrollPerItem) {
            const int visibleRows = rowCount - vh->hiddenSectionCount();
            verticalScrollBar()->setRange(0, std::max(0, visibleRows - rowsInViewport));
            verticalScrollBar()->setPageStep(rowsInViewport);
        } else {
            verticalScrollBar()->setPageStep(viewportHeight);
            verticalScrollBar()->setRange(0, std::max(0, vh->length() - viewportHeight));
        }
        const int left = vh->isHidden() ? 0 : vh->width();
        footer_->setGeometry(vg.left() - left, vg.bottom() + 1, vg.width() + left, fh);
        footer_->show();
        footer_->raise();
    } else if (footer_) {
        footer_->hide();
    }
    inGeometry_ = false;
    updateFrozenView();
}

void TDBGridEh::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateFrozenView();
}

void TDBGridEh::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0 && footer_ && footer_->isVisible())
        footer_->update();
}

void TDBGridEh::updateFrozenView()
{
    // Frozen columns: a second view over the same model and selection shows
    // the first FrozenCols visible columns over the left edge and scrolls only
    // vertically, together with the grid.
    if (frozenCols_ <= 0 || !model() || editingFrozenCell()) {
        if (frozen_)
            frozen_->hide();
        return;
    }
    if (!frozen_) {
        frozen_ = new QTableView(this);
        frozen_->setModel(model());
        frozen_->setSelectionModel(selectionModel());
        frozen_->setItemDelegate(itemDelegate());
        frozen_->setFocusPolicy(Qt::NoFocus);
        frozen_->setShowGrid(false);
        frozen_->setFrameShape(QFrame::NoFrame);
        frozen_->verticalHeader()->hide();
        frozen_->setHorizontalHeader(new GridHeader(this, Qt::Horizontal));
        frozen_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        frozen_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        frozen_->setVerticalScrollMode(verticalScrollMode());
        frozen_->setEditTriggers(NoEditTriggers);
        frozen_->setSelectionBehavior(selectionBehavior());
        frozen_->setSelectionMode(selectionMode());
        connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
        connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
        connect(frozen_->horizontalHeader(), &QHeaderView::sectionClicked, this,
                [this](int logical) { titleClicked(logical); });
        connect(frozen_, &QTableView::clicked, this, [this](const QModelIndex& idx) { setCurrentIndex(idx); setFocus(); });
    }
    QHeaderView* h = horizontalHeader();
    QHeaderView* fh = frozen_->horizontalHeader();
    int width = 0;
    int shown = 0;
    std::vector<bool> frozenCol(size_t(model()->columnCount()), false);
    for (int v = 0; v < h->count() && shown < frozenCols_; ++v) {
        const int logical = h->logicalIndex(v);
        if (h->isSectionHidden(logical))
            continue;
        frozenCol[size_t(logical)] = true;
        width += h->sectionSize(logical);
        ++shown;
    }
    for (int c = 0; c < model()->columnCount(); ++c) {
        fh->setSectionHidden(c, !frozenCol[size_t(c)]);
        if (frozenCol[size_t(c)]) {
            fh->resizeSection(c, h->sectionSize(c));
            const int from = fh->visualIndex(c);
            const int to = h->visualIndex(c);
            if (from != to)
                fh->moveSection(from, to);
        }
    }
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    const QRect vg = viewport()->geometry();
    const int titleH = h->isHidden() ? 0 : h->height();
    fh->setVisible(!h->isHidden());
    fh->setFixedHeight(titleH);
    frozen_->setGeometry(vg.left(), vg.top() - titleH, width, vg.height() + titleH);
    frozen_->verticalScrollBar()->setRange(verticalScrollBar()->minimum(), verticalScrollBar()->maximum());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozen_->show();
    frozen_->raise();
}
