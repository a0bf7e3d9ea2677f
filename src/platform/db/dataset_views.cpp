// The views of a client data set: the filter (compiled once into a tree
// evaluated on the stored rows), the sort (an index vector over the rows)
// and the master link's row test, and rebuilding the view from them.
#include "platform/db/dataset_internal.h"
#include "platform/db/text_sort.h"

#include <algorithm>
#include <cstring>

using qdb::Column;
using qdb::Storage;
using namespace qdb::dataset_detail;

namespace {

inline unsigned char foldAscii(unsigned char c) { return qdb::foldAsciiByte(c); }

// Text order: UTF-8 bytes (code point order) with ASCII letters folded.
int compareTextCI(std::string_view a, std::string_view b)
{
    // The shared length is compared first, so a text that is the start of the other sorts before
    // it: "ab" comes before "ABC", and "ab" equals "AB".
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const unsigned char x = foldAscii(static_cast<unsigned char>(a[i]));
        const unsigned char y = foldAscii(static_cast<unsigned char>(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Byte-wise LIKE with ASCII case folding; "%" any run, "_" one character.
bool likeBytes(const unsigned char* s, const unsigned char* se, const unsigned char* p, const unsigned char* pe)
{
    // Greedy matching with one point of return: starP is the pattern just after the latest "%",
    // starS the text position from which that "%" is being tried. Earlier "%" need no record,
    // because the latest one can take up whatever they would have.
    const unsigned char* starP = nullptr;
    const unsigned char* starS = nullptr;
    while (s < se) {
        if (p < pe && *p == '%') {
            starP = ++p;
            starS = s;
            continue;
        }
        if (p < pe && *p == '_') {
            ++p;
            ++s;
            // In UTF-8 the bytes after the first one of a character have the form 10xxxxxx;
            // skipping them makes "_" take a two-byte letter as one character.
            while (s < se && (*s & 0xC0) == 0x80)
                ++s;
            continue;
        }
        if (p < pe && foldAscii(*p) == foldAscii(*s)) {
            ++p;
            ++s;
            continue;
        }
        if (starP) {
            // On a mismatch the latest "%" swallows one more byte and the rest of the pattern
            // starts again. "%ab" on "aab" matches "a", fails on the second "a", goes back and
            // matches "ab" from there.
            p = starP;
            s = ++starS;
            continue;
        }
        return false;
    }
    // The text is used up; "%" can still match nothing, but any other pattern byte left over means
    // no match.
    while (p < pe && *p == '%')
        ++p;
    return p == pe;
}

// A LIKE pattern in the byte form: "*" becomes "%", "?" becomes "_".
QByteArray likePatternBytes(const QString& pattern)
{
    // There is no escape character: "*", "?", "%" and "_" in a filter text all act as wildcards.
    QString p = pattern;
    p.replace(QLatin1Char('*'), QLatin1Char('%')).replace(QLatin1Char('?'), QLatin1Char('_'));
    return p.toUtf8();
}

}  // namespace

// The filter with its operands converted once, so that eval does no conversion of them per row.
// compileFilter fills number, ms or text by the field's storage and eval picks one by the column's
// storage, so the two switches must agree; value serves the remaining storages.
struct TDataSet::CompiledFilter {
    enum LikeKind : uint8_t { General, Contains, Prefix, Suffix, Exact };
    struct Node {
        FilterNode::Kind kind = FilterNode::Empty;
        int col = -1;
        FilterOp op = FilterOp::Eq;
        QVariant value;     // coerced to the field's type
        bool valueIsNull = false;
        double number = 0;  // numeric value
        qint64 ms = 0;      // date-time value
        std::string text;   // text value, UTF-8
        QByteArray like;    // LIKE pattern bytes ("%" any run, "_" one character)
        LikeKind likeKind = General;
        std::string literal;  // the pattern without its outer "%", ASCII folded
        std::vector<Node> children;
    };
    Node root;

    // Looks for a LIKE pattern that is one plain literal with "%" at its ends, which likeText can
    // test without the general matcher. "%abc%" gives Contains with "abc", "abc%" gives Prefix;
    // "a%b" or "a_c" keeps a wildcard inside and stays General. It reads op and like, which must
    // be set before.
    static void prepare(Node& n)
    {
        if (n.op != FilterOp::Like && n.op != FilterOp::NotLike)
            return;
        const QByteArray& p = n.like;
        int b = 0, e = int(p.size());
        const bool lead = b < e && p[b] == '%';
        // A run of "%" means the same as one, so "%%ab" becomes the suffix "ab".
        while (b < e && p[b] == '%')
            ++b;
        const bool trail = e > b && p[e - 1] == '%';
        while (e > b && p[e - 1] == '%')
            --e;
        const QByteArray mid = p.mid(b, e - b);
        if (mid.contains('%') || mid.contains('_'))
            return;
        // The literal is folded here once; likeText then folds just the bytes of the row.
        n.literal.clear();
        for (char c : mid)
            n.literal += char(foldAscii(static_cast<unsigned char>(c)));
        n.likeKind = lead && trail ? Contains : lead ? Suffix : trail ? Prefix : Exact;
        // A pattern made of "%" alone is consumed by the leading loop, so trail is false; Contains
        // with an empty literal then accepts any text. An empty pattern accepts just an empty
        // text.
        if (mid.isEmpty())
            n.likeKind = (lead || trail) ? Contains : Exact;
    }

    static bool likeText(const Node& n, std::string_view s)
    {
        const std::string& lit = n.literal;
        // Does no range check: the caller must make sure that at + lit.size() does not pass the
        // end of s.
        auto eqAt = [&](size_t at) {
            for (size_t k = 0; k < lit.size(); ++k)
                if (foldAscii(static_cast<unsigned char>(s[at + k])) != static_cast<unsigned char>(lit[k]))
                    return false;
            return true;
        };
        switch (n.likeKind) {
        case Contains: {
            if (lit.empty())
                return true;
            if (s.size() < lit.size())
                return false;
            // Candidates by memchr for both cases of the first byte.
            const char lo = lit[0];
            // The other case of a letter lies 32 lower, "a" (97) and "A" (65). A first byte that
            // is no letter needs one search instead of two.
            const char up = (lo >= 'a' && lo <= 'z') ? char(lo - 32) : lo;
            // The last place where the literal still fits: 5 bytes of text and a literal of 2 give
            // 3. The size test above keeps this unsigned subtraction from wrapping.
            const size_t last = s.size() - lit.size();
            size_t from = 0;
            while (from <= last) {
                const size_t span = last - from + 1;
                const char* base = s.data() + from;
                const char* a = static_cast<const char*>(std::memchr(base, lo, span));
                // The second search stops before the hit of the first, so whenever it finds
                // something, that is the earlier candidate; this is why b wins over a below.
                const char* b = up != lo ? static_cast<const char*>(std::memchr(base, up, a ? size_t(a - base) : span)) : nullptr;
                const char* hit = b ? b : a;
                if (!hit)
                    return false;
                const size_t at = size_t(hit - s.data());
                if (eqAt(at))
                    return true;
                from = at + 1;
            }
            return false;
        }
        case Prefix: return s.size() >= lit.size() && eqAt(0);
        case Suffix: return s.size() >= lit.size() && eqAt(s.size() - lit.size());
        case Exact: return s.size() == lit.size() && eqAt(0);
        case General: break;
        }
        return likeBytes(reinterpret_cast<const unsigned char*>(s.data()), reinterpret_cast<const unsigned char*>(s.data()) + s.size(),
                         reinterpret_cast<const unsigned char*>(n.like.constData()),
                         reinterpret_cast<const unsigned char*>(n.like.constData()) + n.like.size());
    }

    // Evaluates the tree for one stored row, stopping at the first child that decides an And or
    // Or. A condition on a null gives plain false, not a third "unknown" state: with a null field,
    // F <> 5 is false, while Not over F = 5 is true.
    static bool eval(const Node& n, const qdb::RowStore& store, uint32_t row)
    {
        switch (n.kind) {
        case FilterNode::Empty: return true;
        case FilterNode::And:
            for (const auto& c : n.children)
                if (!eval(c, store, row))
                    return false;
            return true;
        case FilterNode::Or:
            for (const auto& c : n.children)
                if (eval(c, store, row))
                    return true;
            return false;
        // A Not without a child lets the row pass, as an Empty node does; an Or without children
        // lets none pass.
        case FilterNode::Not: return n.children.empty() || !eval(n.children[0], store, row);
        case FilterNode::Condition: break;
        }
        const Column& col = store.cols[size_t(n.col)];
        const bool isNull = col.isNull(row);
        switch (n.op) {
        case FilterOp::IsNull: return isNull;
        case FilterOp::IsNotNull: return !isNull;
        case FilterOp::Like: case FilterOp::NotLike: {
            // A null matches neither LIKE nor NOT LIKE, so the two do not split the rows
            // completely.
            if (isNull)
                return false;
            bool m;
            if (col.storage == Storage::Text) {
                m = likeText(n, col.bytesView(row));
            } else {
                // Other storages are matched through their text form, so an integer 120 matches
                // "12*".
                const QByteArray t = col.get(row).toString().toUtf8();
                m = likeText(n, std::string_view(t.constData(), size_t(t.size())));
            }
            return n.op == FilterOp::Like ? m : !m;
        }
        default: break;
        }
        // LIKE has returned by now, so this concerns the comparisons; an ordering such as "< NULL"
        // accepts no row.
        if (n.valueIsNull) {
            // "= NULL" tests for null, "<> NULL" for a value.
            if (n.op == FilterOp::Eq)
                return isNull;
            if (n.op == FilterOp::Ne)
                return !isNull;
            return false;
        }
        // Must come before the values are read, and it also makes "<>" false for a null row.
        if (isNull)
            return false;
        int cmp;
        switch (col.storage) {
        case Storage::Int: {
            const double a = double(col.ints[row]);
            cmp = a < n.number ? -1 : (a > n.number ? 1 : 0);
            break;
        }
        case Storage::Float: {
            const double a = col.floats[row];
            cmp = a < n.number ? -1 : (a > n.number ? 1 : 0);
            break;
        }
        case Storage::DateTime: {
            const qint64 a = col.ints[row];
            cmp = a < n.ms ? -1 : (a > n.ms ? 1 : 0);
            break;
        }
        // Equality on texts ignores ASCII case too, since it goes through the same comparison:
        // "Abc" equals "ABC".
        case Storage::Text: cmp = compareTextCI(col.bytesView(row), n.text); break;
        default: cmp = compareVariants(col.get(row), n.value, col.type, true); break;
        }
        switch (n.op) {
        case FilterOp::Eq: return cmp == 0;
        case FilterOp::Ne: return cmp != 0;
        case FilterOp::Lt: return cmp < 0;
        case FilterOp::Le: return cmp <= 0;
        case FilterOp::Gt: return cmp > 0;
        case FilterOp::Ge: return cmp >= 0;
        default: return false;
        }
    }
};

// ---------------------------------------------------------------- views

void TDataSet::setFilter(const QString& text)
{
    applyFilter(ParseFilter(text), text);  // a malformed text throws, nothing changed
}

void TDataSet::setFilterNode(const FilterNode& node)
{
    applyFilter(node, QString());
}

// Stores the new filter and, on an open and filtered data set, compiles it and rebuilds the view.
// Otherwise the filter is just kept, and an unknown field or unfit value in it shows up when it is
// compiled later.
void TDataSet::applyFilter(const FilterNode& node, const QString& text)
{
    const QString oldText = filterText_;
    const FilterNode oldNode = filter_;
    filterText_ = text;
    filter_ = node;
    if (Active() && filtered_) {
        try {
            CheckBrowseMode();
            compileFilter();
        } catch (...) {
            // compileFilter drops the old tree before it builds the new one, so putting the old
            // text and node back is not enough: the old tree has to be compiled again.
            filterText_ = oldText;
            filter_ = oldNode;
            compileFilter();
            throw;
        }
        rebuildAtFirst(true);
    }
}

// Rebuilds the view and puts the cursor on its first row, or on -1 when no row is left. The
// position is set before notifyReset and AfterScroll, so that whoever they reach finds the new
// state.
void TDataSet::rebuildAtFirst(bool scrolled)
{
    rebuildView(false);
    cur_ = view_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = view_.empty();
    notifyReset();
    if (scrolled)
        fire(AfterScroll);
}

void TDataSet::setFiltered(bool on)
{
    if (filtered_ == on)
        return;
    if (Active())
        CheckBrowseMode();
    // Must be set before compileFilter, which reads it to decide whether there is anything to
    // compile.
    filtered_ = on;
    if (Active()) {
        try {
            compileFilter();
        } catch (...) {
            // Compiling can fail just when the filter is being switched on, so false is the former
            // value. With it, compileFilter returns early and leaves no tree behind.
            filtered_ = false;
            compileFilter();
            throw;
        }
        rebuildAtFirst(true);
    }
}

// Field indexes and directions of a sort text "F1 ASC, F2 DESC".
std::vector<std::pair<int, bool>> TDataSet::sortKeysOf(const QString& sort) const
{
    // "Name desc, Age" gives Name with true and Age with false; a part without a direction is
    // ascending.
    std::vector<std::pair<int, bool>> keys;
    for (QString part : sort.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        part = part.trimmed();
        bool desc = false;
        // The blank belongs to the suffix, so a field whose name merely ends in "desc" keeps its
        // full name.
        if (part.endsWith(QLatin1String(" DESC"), Qt::CaseInsensitive)) {
            desc = true;
            part.chop(5);
        } else if (part.endsWith(QLatin1String(" ASC"), Qt::CaseInsensitive)) {
            part.chop(4);
        }
        part = part.trimmed();
        // SkipEmptyParts drops parts of no length; a part of blanks, as in "A, ,B", becomes empty
        // after trimming and is skipped here.
        if (part.isEmpty())
            continue;
        TField* f = FindField(part);
        if (!f)
            DatabaseError(QStringLiteral("sort field '%1' not found").arg(part));
        keys.emplace_back(f->Index(), desc);
    }
    return keys;
}

void TDataSet::setSort(const QString& sort)
{
    // The keys are resolved before any member changes, so an unknown field throws with the old
    // sort still in force. On a closed data set the text alone is stored, and rebuildFromStore
    // resolves it when it finds no keys.
    std::vector<std::pair<int, bool>> keys;
    if (Active()) {
        CheckBrowseMode();
        keys = sortKeysOf(sort);
    }
    sortText_ = sort;
    if (Active()) {
        sortKeys_ = keys;
        rebuildView(true);
        notifyReset();
    }
}

void TDataSet::compileFilter()
{
    // From here until the new tree is stored there is no filter, and rowPassesFilter lets every
    // row pass. A caller that catches an error has to bring its members back in order and compile
    // again.
    compiled_.reset();
    if (!filtered_ || filter_.isEmpty() || state_ == dsInactive)
        return;
    auto compiled = std::make_shared<CompiledFilter>();
    // A std::function rather than a plain lambda, because it calls itself for the children of each
    // node.
    std::function<CompiledFilter::Node(const FilterNode&)> build = [&](const FilterNode& n) {
        CompiledFilter::Node c;
        c.kind = n.kind;
        if (n.kind == FilterNode::Condition) {
            TField* f = FindField(n.condition.field);
            if (!f)
                DatabaseError(QStringLiteral("filter field '%1' not found").arg(n.condition.field));
            c.col = f->Index();
            c.op = n.condition.op;
            const QVariant& v = n.condition.value;
            // Kept apart from the value, since a null operand turns "=" and "<>" into null tests
            // in eval; it is therefore not converted to the field's type.
            c.valueIsNull = !v.isValid() || v.isNull();
            if (c.op == FilterOp::Like || c.op == FilterOp::NotLike) {
                c.like = likePatternBytes(v.toString());
                CompiledFilter::prepare(c);
            } else if (!c.valueIsNull) {
                bool ok = false;
                c.value = qdb::coerceToFieldType(v, f->DataType(), &ok);
                if (!ok)
                    DatabaseError(QStringLiteral("filter value '%1' does not fit field '%2' of type %3")
                                      .arg(v.toString(), f->FieldName(), typeLabel(f->DataType())));
                switch (qdb::storageFor(f->DataType())) {
                case Storage::Int: case Storage::Float: c.number = c.value.toDouble(); break;
                case Storage::DateTime: {
                    // A date counts as its midnight. A time alone is placed on 30 December 1899,
                    // the day zero of OLE day numbers, so that it becomes a full date-time that
                    // can be expressed in milliseconds.
                    const QVariant& bv = c.value;
                    const QDateTime dt = bv.typeId() == QMetaType::QDate   ? QDateTime(bv.toDate(), QTime(0, 0))
                                         : bv.typeId() == QMetaType::QTime ? QDateTime(QDate(1899, 12, 30), bv.toTime())
                                                                           : bv.toDateTime();
                    c.ms = qdb::dateTimeToMs(dt);
                    break;
                }
                default: c.text = c.value.toString().toStdString(); break;
                }
            }
        }
        for (const auto& ch : n.children)
            c.children.push_back(build(ch));
        return c;
    };
    compiled->root = build(filter_);
    // Stored once the whole tree is built, so an error halfway never leaves a partial filter in
    // use.
    compiled_ = compiled;
}

bool TDataSet::rowPassesFilter(uint32_t row) const
{
    return !compiled_ || CompiledFilter::eval(compiled_->root, store_, row);
}

// Tests the row's link columns against the master's current values, pair by pair. A missing or
// null master value, or a null in the row, matches nothing: a master without a key shows no detail
// rows, not all of them.
bool TDataSet::rowPassesLink(uint32_t row) const
{
    if (!masterLinked_)
        return true;
    const std::vector<int>& idx = linkCols_;
    for (size_t k = 0; k < idx.size(); ++k) {
        if (k >= masterValues_.size())
            return false;
        const QVariant& mv = masterValues_[k];
        if (!mv.isValid() || mv.isNull())
            return false;
        const Column& col = store_.cols[size_t(idx[k])];
        if (col.isNull(row))
            return false;
        bool ok = false;
        // The master's value is brought to the type of the detail column before the comparison;
        // one that does not fit that type matches no row.
        const QVariant c = qdb::coerceToFieldType(mv, col.type, &ok);
        if (!ok || compareVariants(col.get(row), c, col.type, true) != 0)
            return false;
    }
    return true;
}

void TDataSet::sortView()
{
    if (sortKeys_.empty()) {
        // Without a sort the order is that of the row numbers in the store.
        std::sort(view_.begin(), view_.end());
        return;
    }
    const auto& cols = store_.cols;
    const auto keys = sortKeys_;
    // Orders by one key in ascending sense: a null is below any value, and two nulls are equal.
    // The callers turn the result round for a descending key, which puts the nulls last.
    auto cmpKey = [&](const Column& c, uint32_t a, uint32_t b) -> int {
        const bool an = c.nulls[a] != 0, bn = c.nulls[b] != 0;
        if (an || bn)
            return an == bn ? 0 : (an ? -1 : 1);
        switch (c.storage) {
        case Storage::Int: case Storage::DateTime: return c.ints[a] < c.ints[b] ? -1 : (c.ints[a] > c.ints[b] ? 1 : 0);
        case Storage::Float: return c.floats[a] < c.floats[b] ? -1 : (c.floats[a] > c.floats[b] ? 1 : 0);
        case Storage::Text: return compareTextCI(c.bytesView(a), c.bytesView(b));
        case Storage::Bytes: return c.bytesView(a).compare(c.bytesView(b));
        case Storage::Variant: return compareVariants(c.vars[a], c.vars[b], c.type, true);
        }
        return 0;
    };
    // Decides by the keys from index `from` on; the ones before must already be known equal. The
    // final row number is ascending even under a descending key. It leaves no two rows equal, so
    // std::sort, which is not stable, still gives one definite order.
    auto restCompare = [&](uint32_t a, uint32_t b, size_t from) {
        for (size_t k = from; k < keys.size(); ++k) {
            const int c = cmpKey(cols[size_t(keys[k].first)], a, b);
            if (c != 0)
                return keys[k].second ? c > 0 : c < 0;
        }
        return a < b;
    };
    const Column& first = cols[size_t(keys[0].first)];
    if (first.storage == Storage::Text) {
        // Empty texts first (last when descending), then the texts in order.
        const bool desc = keys[0].second;
        std::vector<uint32_t> nulls, texts;
        texts.reserve(view_.size());
        for (const uint32_t r : view_)
            (first.nulls[r] ? nulls : texts).push_back(r);
        // Rows of the null group, like rows with equal texts, are tied on the first key, so the
        // comparison goes on from the second.
        auto rest = [&](uint32_t a, uint32_t b) { return restCompare(a, b, 1); };
        std::sort(nulls.begin(), nulls.end(), rest);
        qdb::SortRowsByText(texts, [&](uint32_t r) { return first.bytesView(r); }, desc, rest);
        view_.clear();
        const auto& before = desc ? texts : nulls;
        const auto& after = desc ? nulls : texts;
        view_.insert(view_.end(), before.begin(), before.end());
        view_.insert(view_.end(), after.begin(), after.end());
        return;
    }
    if (first.storage == Storage::Int || first.storage == Storage::DateTime) {
        // Sort (key, row) pairs: most comparisons are decided by the key
        // alone, without touching the rows.
        struct Item {
            uint64_t key;
            uint32_t row;
        };
        std::vector<Item> items(view_.size());
        const bool desc = keys[0].second;
        for (size_t i = 0; i < view_.size(); ++i) {
            const uint32_t r = view_[i];
            uint64_t k;
            if (first.nulls[r])
                k = 0;  // nulls first
            else
                k = uint64_t(first.ints[r]) ^ (uint64_t(1) << 63);  // signed order as unsigned
            items[i] = {k, r};
        }
        std::sort(items.begin(), items.end(), [&](const Item& x, const Item& y) {
            if (x.key != y.key)
                return desc ? x.key > y.key : x.key < y.key;
            const uint32_t a = x.row, b = y.row;
            // Key 0 stands for a null and also for the smallest 64-bit integer, whose flipped form
            // is 0. Equal keys with a null among them are therefore compared again, with the null
            // flags.
            if (first.nulls[a] || first.nulls[b]) {
                const int c = cmpKey(first, a, b);
                if (c != 0)
                    return desc ? c > 0 : c < 0;
            }
            return restCompare(a, b, 1);
        });
        for (size_t i = 0; i < items.size(); ++i)
            view_[i] = items[i].row;
        return;
    }
    std::sort(view_.begin(), view_.end(), [&](uint32_t a, uint32_t b) { return restCompare(a, b, 0); });
}

// The filter and the sort need all rows, so a fetch still under way is finished first. building_
// marks that a rebuild is running; a nested call finds it set, restores it as it was, and leaves
// announceFetchEnd to the outer one.
void TDataSet::rebuildView(bool keepCurrent)
{
    if (isFetching()) {
        const bool was = building_;
        building_ = true;
        try {
            readRestIntoStore();
        } catch (...) {
            building_ = was;
            if (!building_)
                announceFetchEnd();
            throw;
        }
        building_ = was;
    }
    rebuildFromStore(keepCurrent);
    if (!building_)
        announceFetchEnd();
}

void TDataSet::rebuildFromStore(bool keepCurrent)
{
    // Taken before the view is cleared. It is used below as a row number of the store, which stays
    // the same while positions in the view change.
    const TBookmark keep = keepCurrent ? GetBookmark() : -1;
    if (!sortText_.isEmpty() && sortKeys_.empty()) {
        sortKeys_ = sortKeysOf(sortText_);
    }
    view_.clear();
    const uint32_t n = store_.rowCount();
    view_.reserve(n);
    const bool linked = masterLinked_;
    const bool filtered = bool(compiled_);
    for (uint32_t r = 0; r < n; ++r) {
        const uint8_t st = store_.status[r];
        // Deleted rows still take up their place in the store, so the row numbers of the others do
        // not shift; they are just left out of the view.
        if (st == usDeleted || st == kGone)
            continue;
        if (linked && !rowPassesLink(r))
            continue;
        if (filtered && !rowPassesFilter(r))
            continue;
        view_.push_back(r);
    }
    if (!sortKeys_.empty())
        sortView();
    if (keepCurrent) {
        const auto it = keep >= 0 ? std::find(view_.begin(), view_.end(), uint32_t(keep)) : view_.end();
        // A current row that the filter or link now hides gives way to the first row.
        cur_ = it != view_.end() ? int(it - view_.begin()) : (view_.empty() ? -1 : 0);
    } else if (cur_ >= int(view_.size())) {
        // Without a row to keep, the position stays where it is as long as it exists: position 9
        // in a view shrunk to 4 rows becomes 3.
        cur_ = view_.empty() ? -1 : int(view_.size()) - 1;
    }
    if (cur_ < 0 && !view_.empty())
        cur_ = 0;
}
