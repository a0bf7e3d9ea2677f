// Copy, cut, paste, delete and select-all over the selected cells.
#include "platform/grid/db_grid_parts.h"

#include "platform/grid/grid_format.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <algorithm>

using namespace gridparts;

// Rows come from the selection's ranges, columns from the grid's own list, so the text follows the
// order on screen and not the model's. Cells of a row are joined by tabs and each row ends in a
// line feed, the form PasteFromClipboard splits again.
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
    // With nothing selected the current cell's text is returned alone, without a line feed.
    if (rows.empty()) {
        if (!currentIndex().isValid())
            return {};
        const TColumnEh* col = SelectedColumn();
        return cellText(currentIndex(), col);
    }
    std::sort(rows.begin(), rows.end());
    std::vector<std::pair<int, int>> merged;
    for (const auto& r : rows) {
        // Ranges that overlap or touch are joined, so a row picked by two ranges is written once:
        // (2,5) and (4,8) give (2,8), and a following (9,9) extends it to (2,9).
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
            // A row whose selected cells are all in hidden columns gives no line.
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
    // An empty text leaves the clipboard's present content alone.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// Fills cells from the current one to the right through the shown columns and down through the
// rows. No records are added: lines past the last row and cells past the last column are dropped.
void TDBGridEh::PasteFromClipboard()
{
    QAbstractItemModel* m = model();
    const QModelIndex start = currentIndex();
    if (!m || !start.isValid())
        return;
    QString text = QApplication::clipboard()->text();
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    // Without this "a\n" would split into "a" and an empty line, and the empty line would be
    // written into the record below.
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
            // A cell that cannot be edited or refuses its value still uses up its column, so the
            // values after it stay in theirs.
            if (CanEditCell(idx) && m->setData(idx, cell, Qt::EditRole))
                changed = true;
            ++it;
        }
        // With several lines each record is submitted before the next is changed; a single line
        // stays pending, as typed text does.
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
        // After a range (0,4) a range (2,6) starts at row 5. Nothing is missed, as each row is
        // checked against all ranges when it is visited.
        for (int row = std::max(top, done + 1); row <= bottom; ++row) {
            bool changed = false;
            for (const QItemSelectionRange& r : sel) {
                if (row < r.top() || row > r.bottom())
                    continue;
                for (int c = r.left(); c <= r.right(); ++c) {
                    const QModelIndex idx = m->index(row, c);
                    // An already empty cell is passed over, so a record with nothing to clear is
                    // not changed.
                    if (!horizontalHeader()->isSectionHidden(c) && CanEditCell(idx)
                        && m->data(idx, RawValueRole).isValid() && m->setData(idx, QVariant(), Qt::EditRole))
                        changed = true;
                }
            }
            // The current record keeps its change pending.
            if (changed && row != currentIndex().row())
                m->submit();
            done = row;
        }
    }
}

void TDBGridEh::CutToClipboard()
{
    // The copy comes first, since the deletion empties the cells it reads.
    CopyToClipboard();
    DeleteSelection();
}

void TDBGridEh::SelectAllCells()
{
    if (selectionMode() == ExtendedSelection || selectionMode() == MultiSelection)
        selectAll();
}
