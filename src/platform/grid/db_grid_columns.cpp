// The grid's column list and the settings of one column.
#include "platform/grid/db_grid_parts.h"

#include "platform/grid/grid_format.h"

#include <algorithm>

using namespace gridparts;

// The setters end here. With layout the grid binds and lays out its columns again, without it the
// grid only repaints; a column without a grid just keeps the value.
void TColumnEh::changed(bool layout)
{
    if (grid_)
        grid_->columnChanged(this, layout);
}

void TColumnEh::SetFieldName(const QString& name)
{
    // Another name can mean another model column, so the columns have to be bound again.
    fieldName_ = name;
    changed(true);
}

int TColumnEh::Width() const { return width_; }

void TColumnEh::SetWidth(int width)
{
    width_ = std::max(0, width);
    // A column whose field the model lacks is not shown: its width is laid
    // out when it is bound.
    if (modelColumn_ < 0 && grid_ && !grid_->Columns.IsDefault())
        return;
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

// Footers are made on demand: asking for index 2 of an empty list creates 0, 1 and 2. A negative
// index means the first.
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
    // A column outside a grid, or one the grid no longer lists, gives -1.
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
    // Must be off before bindColumns, which would otherwise rebuild the default list and destroy
    // the new column.
    default_ = false;
    items_.push_back(std::make_unique<TColumnEh>(grid_));
    grid_->bindColumns();
    return items_.back().get();
}

void TDBGridColumnsEh::Clear()
{
    items_.clear();
    // Back to default columns: bindColumns fills the list from the model's fields again.
    default_ = true;
    grid_->bindColumns();
}

void TDBGridColumnsEh::Delete(int index)
{
    if (index < 0 || index >= Count())
        return;
    // Deleting a default column makes the remaining ones a list of their own; otherwise binding
    // would bring the deleted one back.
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
    // The position counts after the removal, so it is where the column ends up: Move(0, 2) on A B
    // C D leaves B C D, then gives B C A D.
    items_.insert(items_.begin() + to, std::move(item));
    grid_->bindColumns();
}

TColumnEh* TDBGridColumnsEh::FindByFieldName(const QString& fieldName) const
{
    // An exact match wins over one that differs in case, in the same order as bindColumns looks up
    // fields, so "Id" and "ID" can be told apart.
    for (const auto& c : items_)
        if (c->FieldName() == fieldName)
            return c.get();
    for (const auto& c : items_)
        if (c->FieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}
