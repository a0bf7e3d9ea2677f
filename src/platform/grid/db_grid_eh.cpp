// The grid itself: construction, the model it shows, binding its columns to the
// model's fields, and its options, colours and fonts.
#include "platform/grid/db_grid_eh.h"

#include "platform/grid/db_grid_parts.h"
#include "platform/grid/grid_format.h"

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QTimer>
#include <algorithm>

using namespace gridparts;

// Takes over the header signals the base view has connected, creates the footer and the timer for
// sums, and only then applies options and row height, with inGeometry_ set until the final layout.
TDBGridEh::TDBGridEh(QWidget* parent, TGridOptions options) : QTableView(parent)
{
    options_ = options;
    color_ = palette().color(QPalette::Base);
    fixedColor_ = palette().color(QPalette::Button);
    footerColor_ = fixedColor_;
    titleFont_ = font();
    footerFont_ = font();
    // The settings below each lay the view out again; it is laid out once, at
    // the end.
    inGeometry_ = true;

    new TitlePainter(this, horizontalHeader());
    setShowGrid(false);
    setWordWrap(false);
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
    // This has to follow the disconnect above, which drops every connection of the signal to the
    // grid and would take this one too.
    connect(h, &QHeaderView::sectionHandleDoubleClicked, this, [this](int logical) {
        if (optionsEh_ & dghDblClickOptimizeColWidth)
            resizeColumnToContents(logical);
    });
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        // Sizes set by applyColumnLayout arrive here as well, and hiding a section reports size 0.
        // The guard keeps these from being stored as widths the user chose.
        if (binding_ || logical < 0 || size_t(logical) >= byModel_.size() || !byModel_[size_t(logical)])
            return;
        TColumnEh* col = byModel_[size_t(logical)];
        col->width_ = size;
        // Once the user has set a width the list counts as explicit, so the next bindColumns keeps
        // it and does not rebuild the defaults.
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
        // Columns without a model column sort to the end and, the sort being stable, keep their
        // order there. With A at visual 1, B unbound and C at visual 0 the list becomes C A B.
        std::stable_sort(Columns.items_.begin(), Columns.items_.end(), [hh](const auto& a, const auto& b) {
            const int va = a->modelColumn_ >= 0 ? hh->visualIndex(a->modelColumn_) : INT_MAX;
            const int vb = b->modelColumn_ >= 0 ? hh->visualIndex(b->modelColumn_) : INT_MAX;
            return va < vb;
        });
        Columns.default_ = false;
        if (footer_)
            footer_->update();
    });

    setUpRowHeader(verticalHeader());

    footer_ = new FooterStrip(this);
    footer_->hide();
    sumTimer_ = new QTimer(this);
    // An interval of 0 makes the timer fire whenever the event loop has nothing else waiting. It
    // is not started here.
    sumTimer_->setInterval(0);
    connect(sumTimer_, &QTimer::timeout, this, &TDBGridEh::countInIdleTime);

    connect(qApp, &QApplication::focusChanged, this, &TDBGridEh::focusChanged);
    applyOptions();
    applyRowHeight();
    inGeometry_ = false;
    updateGeometries();
}

TDBGridEh::~TDBGridEh()
{
    // Child widgets can lose the focus while the base classes are being destroyed. QObject drops
    // its connections only at the end of that, so without this line the slot could run on a grid
    // already half gone.
    disconnect(qApp, &QApplication::focusChanged, this, &TDBGridEh::focusChanged);
}

// Called by setModel, or later by the first signal that finds a waiting model filled. The waiting
// pointer is cleared first, so the signals after that attach nothing.
void TDBGridEh::attachModel(QAbstractItemModel* m)
{
    waitingModel_ = nullptr;
    // Cells are painted and edited only with a model.
    if (m && !dynamic_cast<GridDelegate*>(itemDelegate()))
        setItemDelegate(new GridDelegate(this));
    // The base class makes a new selection model on each call, so the disconnect and the sharing
    // with the frozen view below must come after it.
    QTableView::setModel(m);
    // The view submits on every row change by itself; the grid does it once,
    // and learns whether it succeeded (see currentChanged).
    if (m && selectionModel())
        disconnect(selectionModel(), SIGNAL(currentRowChanged(QModelIndex,QModelIndex)), m, SLOT(submit()));
    if (frozen_) {
        frozen_->setModel(m);
        // Both views share one selection model and so one current cell. It is set after the model,
        // because setModel gives the frozen view a selection model of its own.
        frozen_->setSelectionModel(selectionModel());
    }
}

// Drops the old model's connections, attaches the new model or lets it wait, finds out which
// optional record methods it has, connects the handlers and binds the columns. Qt calls handlers
// in the order they were connected, so the order of the connects below matters.
void TDBGridEh::setModel(QAbstractItemModel* m)
{
    // Left connected, the previous model would go on rebinding this grid's columns by its signals.
    for (const auto& c : modelConnections_)
        disconnect(c);
    modelConnections_.clear();
    waitingModel_ = nullptr;
    if (m && !QTableView::model() && m->rowCount() == 0 && m->columnCount() == 0) {
        // Grids are mostly built before their data sources are bound: the
        // view's set-up for a model (its headers' too) waits until the model
        // has something to show. These connections come first, so the view
        // has the model before the grid's own handlers below see the change.
        waitingModel_ = m;
        // A signal that leaves the model without rows and columns keeps it waiting. The first one
        // that brings either attaches it, and later ones find no waiting model.
        auto attachWhenFilled = [this] {
            QAbstractItemModel* waiting = waitingModel_;
            if (waiting && (waiting->rowCount() > 0 || waiting->columnCount() > 0))
                attachModel(waiting);
        };
        modelConnections_ << connect(m, &QAbstractItemModel::modelReset, this, attachWhenFilled)
                          << connect(m, &QAbstractItemModel::columnsInserted, this, attachWhenFilled)
                          << connect(m, &QAbstractItemModel::rowsInserted, this, attachWhenFilled);
    } else {
        attachModel(m);
    }
    sumList_.SetModel(m);
    // Record methods are looked up by signature at run time, so the grid works with any item
    // model. A model without setCurrentRecord gets a plain submit when the row changes (see
    // currentChanged). The strings must match the declared parameter types.
    modelTracksRecord_ = m && m->metaObject()->indexOfMethod("setCurrentRecord(int)") >= 0;
    if (m && m->metaObject()->indexOfSignal("currentRecordChanged(int)") >= 0)
        modelConnections_ << connect(m, SIGNAL(currentRecordChanged(int)), this, SLOT(modelMovedRecord(int)));
    modelEditsRecord_ = m && m->metaObject()->indexOfMethod("editRecord(int)") >= 0;
    modelInsertsRecord_ = m && m->metaObject()->indexOfMethod("insertRecord(bool)") >= 0;
    // Within one thread the slot runs inside the model's emit, so the open editor's text has
    // reached the record before the model goes on.
    if (m && m->metaObject()->indexOfSignal("commitEditorRequested()") >= 0)
        modelConnections_ << connect(m, SIGNAL(commitEditorRequested()), this, SLOT(modelWantsEditor()));
    if (m) {
        // The order counts: placeOnFirstRecord needs a bound, shown column to stand on, and the
        // sum list is then told the row that was chosen.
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
            // Default columns only mirror the model's fields and go with it. Columns set up by the
            // program stay, unbound, for the next model.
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
                                         // Horizontal header data carries the names, kinds and
                                         // read-only flags that bindColumns reads, so a change
                                         // there binds again, except while the grid is laying out
                                         // its own columns.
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
    // A model that was filled before this call sends no signal for it, so the columns are bound
    // and the first record taken here.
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
    // An existing current cell is left alone, so calling this on every insertion of rows does not
    // move the cursor.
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
    // While followingModel_ is set currentChanged neither moves the model's record nor submits,
    // and silent_ holds back OnColExit and OnColEnter. NoUpdate makes the cell current without
    // selecting it.
    followingModel_ = true;
    silent_ = true;
    selectionModel()->setCurrentIndex(m->index(0, col), QItemSelectionModel::NoUpdate);
    silent_ = false;
    followingModel_ = false;
}

// The model's cursor was moved in code and the grid follows in the same column, or in the first
// shown one if there was no current cell. The row it already stands on is ignored, which also ends
// the echo of a move the grid itself asked for.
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
    // Without the flag currentChanged would send the move back to the model as if the user had
    // made it.
    followingModel_ = true;
    setCurrentIndex(m->index(row, col));
    followingModel_ = false;
}

void TDBGridEh::modelDataChanged(const QModelIndex&, const QModelIndex&)
{
    if (footer_ && footerRows_ > 0)
        footer_->update();
}

// Makes one column for each model column. The members are set directly because the setters go
// through columnChanged, which would turn default_ off and start another binding halfway through.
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
        // The same fallback as in bindColumns, so a column made here finds its field there by
        // name.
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

void TDBGridColumnsEh::EndUpdate()
{
    // Only the outermost EndUpdate binds, and only if a binding was asked for meanwhile. A surplus
    // call does nothing, as the counter stays at 0.
    if (updating_ > 0 && --updating_ == 0 && boundLate_) {
        boundLate_ = false;
        grid_->bindColumns();
    }
}

// Matches columns to the model's fields by name and fills the three tables indexed by model
// column, then lays the headers out. With default columns the list is rebuilt each time, so a
// pointer to a default column does not outlive this call.
void TDBGridEh::bindColumns()
{
    if (Columns.updating_ > 0) {
        // Inside an update block the request is only noted; EndUpdate carries it out once, however
        // many changes were made.
        Columns.boundLate_ = true;
        return;
    }
    QAbstractItemModel* m = model();
    const int n = m ? m->columnCount() : 0;
    if (Columns.default_)
        rebuildDefaultColumns();
    // The tables have to be filled anew right after a rebuild, which destroyed the columns
    // byModel_ pointed to.
    byModel_.assign(size_t(n), nullptr);
    kinds_.assign(size_t(n), TGridFieldKind::Unknown);
    fieldReadOnly_.assign(size_t(n), false);
    // The first model column wins in both maps. With fields "Id" and "ID" a column "ID" finds 1 by
    // the exact name, while "iD" falls back to "id" and finds 0.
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
        // The first grid column naming a field owns it. A second one keeps its modelColumn_ but is
        // not entered here, which is why other code compares byModel_ with the column before
        // treating it as shown.
        if (mc >= 0 && !byModel_[size_t(mc)])
            byModel_[size_t(mc)] = col.get();
    }
    applyColumnLayout();
}

// Brings the header's order, visibility and widths in line with the column list. binding_ is set
// meanwhile, so the header's signals are not taken for the user's dragging.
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
        // Positions left of visual are already final, so a section only moves left. With model
        // columns 0 1 2 and grid columns for 2 and 0, section 2 goes to the front, giving 2 0 1;
        // section 0 then stands right and 1 is hidden below.
        const int from = h->visualIndex(mc);
        if (from != visual)
            h->moveSection(from, visual);
        ++visual;
        h->setSectionHidden(mc, !col->visible_);
        // A hidden section reports size 0, so it is unhidden before its size is compared. A hidden
        // column keeps its width in width_ and gets it when it is shown again.
        if (h->sectionSize(mc) != col->width_ && col->visible_)
            h->resizeSection(mc, col->width_);
        shown[size_t(mc)] = true;
    }
    for (int c = 0; c < n; ++c)
        if (!shown[size_t(c)])
            h->setSectionHidden(c, true);
    // From here on a resized or moved section counts as the user's doing again.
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
    // Comes before bindColumns, which would otherwise rebuild the default columns and destroy the
    // one just changed, its new setting included.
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
    // An invalid index has column -1 and gives null here, so SelectedColumn can be asked without a
    // current cell.
    if (modelColumn < 0 || size_t(modelColumn) >= byModel_.size())
        return nullptr;
    return byModel_[size_t(modelColumn)];
}

// Options, colours and fonts.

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

// Runs at construction and after either option set changes. It compares the wanted state with the
// present one, so options that do not touch the layout cost only a repaint.
void TDBGridEh::applyOptions()
{
    setSelectionBehavior((options_ & dgRowSelect) ? SelectRows : SelectItems);
    setSelectionMode((options_ & dgMultiSelect) ? ExtendedSelection : SingleSelection);
    // Of these options only the titles and the indicator change the layout.
    const bool titlesWere = !horizontalHeader()->isHidden();
    // isHidden tells what was asked for the header itself; isVisible would also be false while the
    // grid's window is not shown yet.
    const bool indicatorWas = !verticalHeader()->isHidden();
    const bool titles = options_ & dgTitles;
    const bool indicator = options_ & dgIndicator;
    // The grid's own header is made when the indicator is first wanted and is kept when the
    // indicator is switched off later.
    const bool madeIndicator = indicator && !dynamic_cast<GridHeader*>(verticalHeader());
    if (madeIndicator) {
        // The grid paints the indicator in its own header, which takes the
        // place of the view's.
        auto* v = new GridHeader(this, Qt::Vertical);
        setUpRowHeader(v);
        // The row height is read from the old header, so this has to happen before
        // setVerticalHeader replaces it.
        v->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
        setVerticalHeader(v);
        // A child widget created after its parent was shown stays hidden until it is shown itself.
        if (isVisible())
            v->show();
    }
    if (titlesWere != titles)
        horizontalHeader()->setVisible(titles);
    if (indicatorWas != indicator)
        verticalHeader()->setVisible(indicator);
    const auto resizing = (options_ & dgColumnResize) ? QHeaderView::Interactive : QHeaderView::Fixed;
    if (titleResizing_ != resizing) {
        horizontalHeader()->setSectionResizeMode(resizing);
        titleResizing_ = resizing;
    }
    setTabKeyNavigation(options_ & dgTabs);
    // The frozen view works on the same selection model, so it has to select in the same way.
    if (frozen_) {
        frozen_->setSelectionBehavior(selectionBehavior());
        frozen_->setSelectionMode(selectionMode());
    }
    if (titlesWere != titles || indicatorWas != indicator || madeIndicator)
        updateGeometries();
    viewport()->update();
    verticalHeader()->viewport()->update();
    if (footer_)
        footer_->update();
}

// Serves the view's first header and the GridHeader that replaces it, so both start with the same
// settings, the current row sizing included.
void TDBGridEh::setUpRowHeader(QHeaderView* v) const
{
    v->setSectionsClickable(false);
    v->setHighlightSections(false);
    v->setMinimumSectionSize(4);
    v->setSectionResizeMode(rowSizing_ ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TDBGridEh::SetReadOnly(bool readOnly)
{
    // The flag is set before the editor closes. CanEditCell already refuses by then, so
    // setModelData does not write the text still in the editor.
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
    // Kept as well as applied, because setUpRowHeader reads it for a header created later.
    rowSizing_ = on;
    verticalHeader()->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void TDBGridEh::SetFrozenCols(int count)
{
    // A negative count is taken as 0, no frozen columns.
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
    // A height of 0 means automatic: the font's height plus 4, so 13 gives 17.
    const int h = rowHeight_ > 0 ? rowHeight_ : QFontMetrics(font()).height() + 4;
    verticalHeader()->setDefaultSectionSize(h);
    // The frozen view has a row header of its own; with another height its rows would not line up
    // with the grid's.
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
    // An invalid colour asks for the palette's own again. SetFixedColor and SetFooterColor treat
    // it the same way, with the button colour.
    color_ = color.isValid() ? color : palette().color(QPalette::Base);
    viewport()->update();
}

void TDBGridEh::SetFixedColor(const QColor& color)
{
    fixedColor_ = color.isValid() ? color : palette().color(QPalette::Button);
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

// Unlike the base colour, the row colours are stored as given, an invalid one too.
void TDBGridEh::SetEvenRowColor(const QColor& color) { evenRowColor_ = color; viewport()->update(); }
void TDBGridEh::SetOddRowColor(const QColor& color) { oddRowColor_ = color; viewport()->update(); }

void TDBGridEh::SetFooterColor(const QColor& color)
{
    footerColor_ = color.isValid() ? color : palette().color(QPalette::Button);
    UpdateFooters();
}

void TDBGridEh::SetGridFont(const QFont& f)
{
    // The font is set first because applyRowHeight measures it. Title and footer keep the fonts
    // they have.
    setFont(f);
    applyRowHeight();
    viewport()->update();
}

void TDBGridEh::SetFontColor(const QColor& color) { fontColor_ = color; viewport()->update(); }

void TDBGridEh::SetTitleFont(const QFont& f)
{
    // rebuildDefaultColumns measures names with this font, but nothing is bound here, so columns
    // that exist keep their widths.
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
    // A colour changes no size, so unlike SetFooterFont this needs no new layout.
    footerFontColor_ = color;
    UpdateFooters();
}
