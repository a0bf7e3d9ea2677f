// The node-flow chart (its boxes, hints and links), the automatic layout of
// both charts and the flow highlighting.
#include "docs/flow_chart.h"
#include "docs/sql_tokenizer.h"

#include <QSet>
#include <algorithm>

namespace {

// Rows and columns are turned into pixels in place(): row 2, column 3 puts a box at x 600, y 160.
constexpr int kRowStep = 80;
constexpr int kColumnStep = 200;
constexpr int kGridColumns = 6;

// Accepts both line endings by dropping one trailing carriage return. An empty hint gives one
// empty line, not an empty list.
QStringList hintLines(const TGraphNode* n)
{
    QStringList out;
    for (QString line : n->Hint.split(QLatin1Char('\n'))) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        out << line;
    }
    return out;
}

// Compares whole lines without regard to case, since names taken from a SELECT were upper-cased
// while table captions keep their own spelling.
bool containsName(const QStringList& lines, const QString& name)
{
    return std::any_of(lines.begin(), lines.end(),
                       [&](const QString& l) { return l.compare(name, Qt::CaseInsensitive) == 0; });
}

// Collects the boxes in document order; links are left out because AsNode gives null for them.
QList<TGraphNode*> chartNodes(TSimpleGraphDoc& doc)
{
    QList<TGraphNode*> out;
    for (int i = 0; i < doc.ObjectCount(); ++i)
        if (TGraphNode* n = doc.Objects(i)->AsNode())
            out << n;
    return out;
}

// The tree items in their order, every level, child objects too.
void flatten(const QList<FlowTreeItem>& items, QList<const FlowTreeItem*>& out)
{
    for (const FlowTreeItem& item : items) {
        out << &item;
        flatten(item.Children, out);
    }
}

}  // namespace

// ---------------------------------------------------------------- boxes and hints

void BuildNodeChartNodes(TSimpleGraphDoc& nodes, const QList<FlowTreeItem>& tree)
{
    nodes.BeginUpdate();
    nodes.Clear();
    QList<const FlowTreeItem*> all;
    flatten(tree, all);
    // Counts every tree item, also those that get no box, and k runs over the same items. A box
    // therefore sits where its item stands in the whole tree, with gaps on the circle for the
    // skipped ones.
    const int count = int(all.size());
    for (int k = 0; k < count; ++k) {
        const FlowTreeItem* item = all[k];
        if (item->ImageIndex < 2 || item->ImageIndex > 6)
            continue;
        TGraphNode* n = nodes.InsertNode(CircleBox(k, count, item->Text), QStringLiteral("TRectangularNode"));
        n->Pen.Style = psDot;
        n->Text = item->Text;
        n->Data = item->Data;
    }
    nodes.EndUpdate();
}

void CollectStatementTables(const QString& statement, const QString& prefix, QStringList& list)
{
    const QString s = statement.trimmed();
    // Text that is no SELECT is taken whole as a table name in its own spelling. From a SELECT the
    // names arrive upper-cased: "select * from Orders" with prefix "*" adds "*ORDERS".
    if (s.left(7).toUpper() != QLatin1String("SELECT ")) {
        if (!s.isEmpty())
            list << prefix + s;
        return;
    }
    ForEachFromTable(AsciiUpper(s), [&](const QString& name) {
        if (!name.isEmpty() && !list.contains(prefix + name))
            list << prefix + name;
    });
}

// Finds the box by the node ID that BuildNodeChartNodes stored in Data. It must run before
// LayoutNodeChart, which uses Data as its own mark and overwrites the IDs.
void SetNodeChartHint(TSimpleGraphDoc& nodes, const FlowNodeInfo& node)
{
    TGraphNode* box = nullptr;
    for (TGraphNode* n : chartNodes(nodes))
        if (n->Data == node.ID) {
            box = n;
            break;
        }
    if (!box)
        return;
    QStringList list;
    bool writable = false;
    // Rows of a grouped or united result cannot be edited in place, so the tables of such a
    // statement count as only read.
    auto groupsOrUnions = [](const QString& text) {
        const QString upper = text.toUpper();
        return upper.contains(QLatin1String("GROUP")) || upper.contains(QLatin1String("UNION"));
    };
    const bool masterWritable = !node.ReadOnly && !groupsOrUnions(node.Statement);
    const qsizetype before = list.size();
    CollectStatementTables(node.Statement, masterWritable ? QString() : QStringLiteral("*"), list);
    // A writable master counts only if its statement really gave a table; without this, a node
    // with no table would turn solid.
    writable = masterWritable && list.size() > before;
    for (const FlowDetailTable& d : node.DetailTables) {
        const bool detailWritable = !d.ReadOnly && !groupsOrUnions(d.Name);
        const QString name = TableNameOfStatement(d.Name);
        if (name.isEmpty())
            continue;
        list << (detailWritable ? QString() : QStringLiteral("*")) + name;
        writable = writable || detailWritable;
    }
    box->Hint = list.join(QLatin1Char('\n'));
    // The solid pen is more than decoration: LayoutNodeChart starts its rows only from solid
    // boxes.
    if (writable)
        box->Pen.Style = psSolid;
    box->Changed();
}

// ---------------------------------------------------------------- links

void BuildNodeChartLinks(TSimpleGraphDoc& nodes, TSimpleGraphDoc& tables)
{
    nodes.BeginUpdate();
    QList<TGraphObject*> links;
    // The links are gathered first and deleted afterwards, because deleting while counting through
    // the objects would shift their indexes.
    for (int i = 0; i < nodes.ObjectCount(); ++i)
        if (nodes.Objects(i)->IsLink())
            links << nodes.Objects(i);
    for (TGraphObject* l : links)
        nodes.DeleteObject(l);

    const QList<TGraphNode*> boxes = chartNodes(nodes);
    // Writers are the boxes that list the table on a line without "*".
    auto writersOf = [&](const QString& table) {
        QList<TGraphNode*> out;
        for (TGraphNode* n : boxes) {
            QStringList plain;
            for (const QString& line : hintLines(n))
                if (!line.startsWith(QLatin1Char('*')))
                    plain << line;
            if (containsName(plain, table))
                out << n;
        }
        return out;
    };
    // Users are the boxes that list the table either way, so a writer counts as a user too; the
    // calls below leave out a link from a box to itself.
    auto usersOf = [&](const QString& table) {
        QList<TGraphNode*> out;
        for (TGraphNode* n : boxes) {
            QStringList lines;
            for (const QString& line : hintLines(n))
                lines << (line.startsWith(QLatin1Char('*')) ? line.mid(1) : line);
            if (containsName(lines, table))
                out << n;
        }
        return out;
    };
    // Keeps one link per direction between two boxes. Its text counts the ways found: the first
    // sets "1" and the next makes it "2".
    auto connect = [&](TGraphNode* a, TGraphNode* b) {
        for (TGraphLink* l : a->Links(false))
            if (l->Target() == b) {
                l->Text = QString::number(l->Text.toInt() + 1);
                l->Changed();
                return;
            }
        TGraphLink* l = nodes.InsertLink(a, b);
        l->Pen.Style = psSolid;
        l->Text = QStringLiteral("1");
        l->Changed();
    };
    // For each written table, its writers are joined to its own users, then to the users of tables
    // one link further on. If A writes Orders, Orders has a link to Stock, and B uses both, A -> B
    // reads "2".
    for (TGraphNode* t : chartNodes(tables)) {
        const QList<TGraphNode*> writers = writersOf(t->Text);
        if (writers.isEmpty())
            continue;
        for (TGraphNode* a : writers)
            for (TGraphNode* b : usersOf(t->Text))
                if (b != a)
                    connect(a, b);
        for (TGraphLink* l : t->Links(false)) {
            // Hidden data-flow links carry nothing here, so the result depends on what the table
            // chart shows at the time of the call.
            if (!l->Visible || !l->Target())
                continue;
            const QList<TGraphNode*> users = usersOf(l->Target()->Text);
            for (TGraphNode* a : writers)
                for (TGraphNode* b : users)
                    if (b != a)
                        connect(a, b);
        }
    }
    nodes.EndUpdate();
}

// ---------------------------------------------------------------- layout

namespace {

// Data 1 marks a box that has its position, so the first placement wins. The return value tells
// whether the box was placed by this call, which decides if it takes up a row.
bool place(TGraphNode* n, int row, int column)
{
    if (n->Data == 1)
        return false;
    n->SetBounds(kColumnStep * column, kRowStep * row, n->Width, n->Height);
    n->Data = 1;
    return true;
}

bool hasVisibleLink(TGraphNode* n, bool incoming)
{
    const QList<TGraphLink*> links = n->Links(incoming);
    return std::any_of(links.begin(), links.end(), [](const TGraphLink* l) { return l->Visible; });
}

// Walks the visible outgoing links depth first, one column further right per step. While it runs,
// n->Tag counts the rows taken below n; at the end it holds the rows needed beyond n's own.
bool layoutFrom(TGraphNode* parent, TGraphNode* n, int column, int row, bool nodeChart, int depth)
{
    if (n->Tag > 0 || depth > 10000)
        return false;
    n->Tag = 0;
    for (TGraphLink* l : n->Links(false)) {
        if (!l->Visible || l->Tag == 1)
            continue;
        // Marked before the walk goes on, so each link is followed once and a cycle comes to an
        // end.
        l->Tag = 1;
        TGraphNode* target = l->Target();
        if (!target || (parent && target == parent))
            continue;
        if (nodeChart && target->Pen.Style == psSolid)
            continue;
        // The target goes to the first row still free under n. The inner call has already added
        // the target's extra rows to n->Tag; the target's own row is added here only if it was
        // newly placed.
        if (layoutFrom(n, target, column + 1, row + n->Tag, nodeChart, depth + 1))
            n->Tag += 1;
    }
    // The first target shares n's row, so one row is taken off: two targets without links of their
    // own count 2 and leave Tag at 1.
    if (n->Tag > 0)
        n->Tag -= 1;
    const bool placed = place(n, row, column);
    if (parent)
        parent->Tag += n->Tag;
    return placed;
}

// Links are cleared as well as boxes, because layoutFrom marks the links it has followed in their
// Tag.
void clearMarks(TSimpleGraphDoc& doc)
{
    for (int i = 0; i < doc.ObjectCount(); ++i) {
        doc.Objects(i)->Data = 0;
        doc.Objects(i)->Tag = 0;
    }
}

// Places the nodes in rows of six from row 1; returns the first free row
// after the grid, plus one.
int placeInGrid(const QList<TGraphNode*>& grid)
{
    // With k = 7 the box goes to row 2, column 2. Tag 1 keeps the later passes of both layouts
    // from picking it as a start.
    for (int k = 0; k < grid.size(); ++k) {
        place(grid[k], 1 + k / kGridColumns, 1 + k % kGridColumns);
        grid[k]->Tag = 1;
    }
    return 1 + int(grid.size()) / kGridColumns + 1;
}

}  // namespace

void LayoutTableChart(TSimpleGraphDoc& tables)
{
    tables.BeginUpdate();
    clearMarks(tables);
    const QList<TGraphNode*> boxes = chartNodes(tables);
    QList<TGraphNode*> grid;
    for (TGraphNode* n : boxes)
        if (!hasVisibleLink(n, true) && !hasVisibleLink(n, false))
            grid << n;
    // Tables without a visible link fill the grid at the top, and the flows start below it.
    int row = placeInGrid(grid);
    // Flows start at tables that only give data. One at row 5 with three plain targets uses rows 5
    // to 7 and has Tag 2, so the next starts at row 8.
    for (TGraphNode* n : boxes)
        if (n->Data != 1 && hasVisibleLink(n, false) && !hasVisibleLink(n, true)) {
            layoutFrom(nullptr, n, 1, row, false, 0);
            row += n->Tag + 1;
        }
    // Picks up solid tables the first pass could not reach, such as those in a cycle with no pure
    // source. A box that already has a position keeps it, because place() refuses to move it.
    for (TGraphNode* n : boxes)
        if (n->Tag <= 0 && n->Pen.Style == psSolid) {
            layoutFrom(nullptr, n, 1, row, false, 0);
            row += n->Tag + 1;
            if (n->Tag == 0)
                n->Tag = 1;
        }
    tables.EndUpdate();
}

void LayoutNodeChart(TSimpleGraphDoc& nodes)
{
    nodes.BeginUpdate();
    clearMarks(nodes);
    const QList<TGraphNode*> boxes = chartNodes(nodes);
    QList<TGraphNode*> grid;
    for (TGraphNode* n : boxes) {
        const QString hint = n->Hint.trimmed();
        // Here every link counts, visible or not. Before BuildNodeChartLinks has drawn any, all
        // boxes would land in the grid.
        if ((n->LinkInputCount() == 0 && n->LinkOutputCount() == 0) || hint.isEmpty() || hint == QLatin1String("*"))
            grid << n;
    }
    int row = placeInGrid(grid);
    auto root = [&](TGraphNode* n) {
        layoutFrom(nullptr, n, 1, row, true, 0);
        row += n->Tag + 1;
        // Tag 1 marks a start without extra rows as done; otherwise the second pass would pick it
        // again.
        if (n->Tag == 0)
            n->Tag = 1;
    };
    // Boxes that only feed others start first, so that what depends on them lines up to their
    // right. The second pass then takes the remaining solid boxes whose hint has no only-read
    // table.
    for (TGraphNode* n : boxes)
        if (n->Pen.Style == psSolid && n->Tag <= 0 && n->LinkInputCount() == 0 && n->LinkOutputCount() > 0)
            root(n);
    for (TGraphNode* n : boxes)
        if (n->Tag <= 0 && n->Pen.Style == psSolid && !n->Hint.contains(QLatin1Char('*')))
            root(n);
    nodes.EndUpdate();
}

// ---------------------------------------------------------------- highlighting

namespace {

// A box that already has the other direction's pen colour keeps it and gets this colour on its
// text, so both flows stay visible. Its pen then cannot show that it was visited, which is why
// `seen` is needed to end cycles.
void colourWalk(TGraphNode* n, const QColor& colour, const QColor& other, bool incoming, QSet<TGraphNode*>& seen)
{
    if (!n || seen.contains(n))
        return;
    seen.insert(n);
    // A pen already in this colour is taken as walked before, so the walk does not continue past
    // it.
    if (n->Pen.Color == colour)
        return;
    if (n->Pen.Color == other)
        n->FontColor = colour;
    else
        n->Pen.Color = colour;
    n->Changed();
    for (TGraphLink* l : n->Links(incoming)) {
        l->Pen.Color = colour;
        l->FontColor = colour;
        l->Changed();
        colourWalk(incoming ? l->Source() : l->Target(), colour, other, incoming, seen);
    }
}

// The selection itself is the mark for visited boxes: it ends cycles, but the walk also stops at a
// box that was selected beforehand.
void selectWalk(TGraphNode* n, bool incoming)
{
    if (!n || n->Selected())
        return;
    n->SetSelected(true);
    for (TGraphLink* l : n->Links(incoming))
        selectWalk(incoming ? l->Source() : l->Target(), incoming);
}

}  // namespace

void HighlightDataIn(TGraphNode* node)
{
    // The marks are fresh for each call, while the colours stay on the chart from one call to the
    // next. A null node is accepted, since colourWalk tests for it first.
    QSet<TGraphNode*> seen;
    colourWalk(node, Qt::red, Qt::blue, true, seen);
}

void HighlightDataOut(TGraphNode* node)
{
    QSet<TGraphNode*> seen;
    colourWalk(node, Qt::blue, Qt::red, false, seen);
}

void SelectDataIn(TGraphNode* node)
{
    if (!node)
        return;
    // The start box may already be selected, and selectWalk would then return at once. Clearing it
    // lets the walk begin, which selects it again.
    node->SetSelected(false);
    selectWalk(node, true);
}

void SelectDataOut(TGraphNode* node)
{
    if (!node)
        return;
    node->SetSelected(false);
    selectWalk(node, false);
}
