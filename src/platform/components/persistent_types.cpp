/*
 * Implements the persistent sub-objects that carry their own stored layout, and two controls built
 * around them. String lists, pictures and tree items each offer the same four hooks: two move a
 * defined property to or from the stream, two expose it as a QVariant. Changes funnel into a few
 * methods (SetLines, SetGraphic, the tree's notify) that report them through changed(). Pictures
 * decode lazily and tree nodes are flattened lazily, so a change to either marks its cached form
 * stale. Tree loading and copying run inside an update batch, and the tree view follows the
 * removal signals to keep its selection from pointing at a freed node.
 */
#include "platform/components/persistent_types.h"

#include "platform/components/class_defs.h"
#include "platform/components/filer.h"
#include "platform/components/metafile.h"
#include "platform/text/text.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QRegularExpression>
#include <algorithm>

// ---------------------------------------------------------------- TStrings

TStrings::TStrings(const TClassInfo* cls) : TPersistent(cls) {}

void TStrings::SetLines(const QStringList& lines)
{
    // Setting an equal list reports nothing, so Assign, SetText or a stream read that brings the
    // same lines causes no change signal.
    if (lines == lines_)
        return;
    lines_ = lines;
    changed(QStringLiteral("Strings"));
}

void TStrings::Add(const QString& line)
{
    lines_.append(line);
    changed(QStringLiteral("Strings"));
}

void TStrings::Clear()
{
    if (lines_.isEmpty())
        return;
    lines_.clear();
    changed(QStringLiteral("Strings"));
}

QString TStrings::Text() const
{
    QString out;
    for (const QString& l : lines_) {
        // Each line gets a break, the last one too, so a list holding one empty line gives "\r\n"
        // while an empty list gives "". SetText relies on this to tell the two apart.
        out += l;
        out += QLatin1String("\r\n");
    }
    return out;
}

void TStrings::SetText(const QString& text)
{
    // CR LF comes first in the alternation, so the pair counts as one break rather than two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    QStringList lines = text.split(breaks);
    // Drops the single empty piece that follows a closing break: "a\r\nb\r\n" splits into "a",
    // "b", "" and becomes two lines. An empty text splits into one empty piece and so becomes an
    // empty list. "a\n\n" keeps its blank second line, because one piece at most is removed.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    SetLines(lines);
}

int TStrings::IndexOf(const QString& s) const
{
    // Linear scan that returns the first match, so of several equal lines the lowest index wins;
    // what counts as equal is up to SameText.
    for (int i = 0; i < lines_.size(); ++i)
        if (SameText(lines_[i], s))
            return i;
    return -1;
}

void TStrings::WriteDefinedProperties(TValueWriter& w, const QString& prefix) const
{
    // An empty list leaves no trace in the stream, not even the property name.
    if (lines_.isEmpty())
        return;
    w.writePropName(prefix + QStringLiteral("Strings"));
    w.writeListBegin();
    for (const QString& l : lines_)
        w.writeAnsiText(l);
    w.writeListEnd();
}

bool TStrings::ReadDefinedProperty(const QString& name, TValueReader& r)
{
    if (name.compare(QLatin1String("Strings"), Qt::CaseInsensitive) != 0)
        return false;
    if (r.readValueType() != vaList)
        TValueReader::invalidValue();
    QStringList lines;
    // Stores the collected lines when the scope is left, also when a read below throws: if the
    // fourth text fails, the first three are kept. It must be declared after `lines`, so that the
    // list still exists when this destructor runs.
    struct Commit {
        TStrings* self;
        QStringList& lines;
        ~Commit() { self->SetLines(lines); }
    } commit{this, lines};
    while (!r.endOfList()) {
        const TValueType t = r.readValueType();
        if (!TValueReader::isTextTag(t))
            TValueReader::invalidValue();
        lines << r.readTextValue(t);
    }
    return true;
}

bool TStrings::GetDefinedValue(const QString& name, QVariant& value) const
{
    if (name.compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0) {
        value = QVariant(lines_);
        return true;
    }
    if (name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        value = QVariant(Text());
        return true;
    }
    // Count can be read here but has no counterpart in SetDefinedValue, which returns false for
    // it.
    if (name.compare(QLatin1String("Count"), Qt::CaseInsensitive) == 0) {
        value = QVariant(Count());
        return true;
    }
    return false;
}

bool TStrings::SetDefinedValue(const QString& name, const QVariant& value)
{
    if (name.compare(QLatin1String("Strings"), Qt::CaseInsensitive) == 0) {
        // A string list is taken line by line as it is; another type of value is converted to one
        // text and split by SetText.
        if (value.metaType().id() == QMetaType::QStringList)
            SetLines(value.toStringList());
        else
            SetText(value.toString());
        return true;
    }
    if (name.compare(QLatin1String("Text"), Qt::CaseInsensitive) == 0) {
        SetText(value.toString());
        return true;
    }
    return false;
}

void TStrings::Assign(const TPersistent* source)
{
    if (auto* s = dynamic_cast<const TStrings*>(source))
        SetLines(s->lines_);
}

// ---------------------------------------------------------------- TPicture

namespace {
// Graphic classes that SetDefinedValue accepts from a stored payload. The lookup there is an
// exact, case-sensitive match.
const QStringList& pictureClasses()
{
    static const QStringList c = {QStringLiteral("TBitmap"), QStringLiteral("TJPEGImage"), QStringLiteral("TMetafile"),
                                  QStringLiteral("TIcon")};
    return c;
}

// Puts an int32 length before the data. `extra` is added to the number only, not to the bytes:
// metafiles pass 4 because their stored length counts the length field too, so a 100-byte metafile
// is stored with 104 and a 100-byte bitmap with 100. SetDefinedValue undoes this with the same
// rule.
QByteArray lengthPrefixed(const QByteArray& data, int extra)
{
    TValueWriter w;
    w.writeInt32Raw(qint32(data.size() + extra));
    w.writeRaw(data);
    return w.bytes();
}
} // namespace

TPicture::TPicture(const TClassInfo* cls) : TPersistent(cls) {}

void TPicture::SetGraphic(const QString& className, const QByteArray& storedBytes)
{
    graphicClass_ = className;
    // Without a class name the bytes are dropped as well, so an empty class always goes with empty
    // data.
    graphic_ = className.isEmpty() ? QByteArray() : storedBytes;
    // Only the flag is reset; decode() replaces the old image and metafile when the picture is
    // next needed.
    cacheValid_ = false;
    changed(QStringLiteral("Data"));
}

void TPicture::Clear()
{
    if (graphicClass_.isEmpty() && graphic_.isEmpty())
        return;
    SetGraphic(QString(), QByteArray());
}

QByteArray TPicture::FileBytes() const
{
    // Icons are stored without a length in front, so skipping four bytes would cut into their
    // header.
    if (graphicClass_ == QLatin1String("TIcon"))
        return graphic_;
    return graphic_.mid(4);
}

bool TPicture::LoadFromBytes(const QByteArray& b)
{
    if (b.startsWith("BM")) {
        SetGraphic(QStringLiteral("TBitmap"), lengthPrefixed(b, 0));
        return true;
    }
    // The casts matter where char is signed: a byte 0xFF would then compare as -1 and never equal
    // 0xFF.
    if (b.size() >= 2 && quint8(b[0]) == 0xFF && quint8(b[1]) == 0xD8) {
        SetGraphic(QStringLiteral("TJPEGImage"), lengthPrefixed(b, 0));
        return true;
    }
    // The explicit length is needed because the signature contains zero bytes. Without it the
    // array would end at the first one and be empty, and startsWith would then accept every input.
    if (b.startsWith(QByteArray("\x00\x00\x01\x00", 4))) {
        SetGraphic(QStringLiteral("TIcon"), b);
        return true;
    }
    if (b.startsWith(QByteArray("\xD7\xCD\xC6\x9A", 4)) || MetafileKindOf(b) == TMetafileKind::Enhanced) {
        SetGraphic(QStringLiteral("TMetafile"), lengthPrefixed(b, 4));
        return true;
    }
    // Last resort for the other formats Qt can read: the decoded image is saved again as a BMP, so
    // the original file bytes are not kept. It must come after the signature checks, which keep
    // their input unchanged.
    QImage img = QImage::fromData(b);
    if (img.isNull()) {
        Clear();
        return false;
    }
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    SetGraphic(QStringLiteral("TBitmap"), lengthPrefixed(bmp, 0));
    return true;
}

// Fills the cached image, and for a metafile also its renderer. It is const and works on mutable
// members so that the reading methods can call it on demand.
void TPicture::decode() const
{
    if (cacheValid_)
        return;
    cache_ = QImage();
    metafile_.reset();
    if (graphicClass_ == QLatin1String("TMetafile")) {
        auto render = std::make_shared<TMetafileRender>(FileBytes());
        if (render->IsValid()) {
            metafile_ = render;
            cache_ = render->ToImage();
        }
    } else if (!graphicClass_.isEmpty()) {
        cache_ = QImage::fromData(FileBytes());
    }
    // Set after a failed decode too, so broken data is not parsed again on each call; the next
    // SetGraphic allows a new attempt.
    cacheValid_ = true;
}

QImage TPicture::Image() const
{
    decode();
    return cache_;
}

// Goes through Image(), so the first call after a change decodes the whole picture. The size is 0
// when there is no decodable image.
int TPicture::Width() const { return Image().width(); }
int TPicture::Height() const { return Image().height(); }

bool TPicture::CanDraw() const
{
    return !Image().isNull();
}

void TPicture::Draw(QPainter& painter, const QRectF& target) const
{
    if (IsEmpty())
        return;
    decode();
    // The renderer takes precedence over its cached bitmap, so a metafile is drawn directly into
    // the target instead of being scaled as pixels. metafile_ is set only for a valid render.
    if (metafile_)
        metafile_->Draw(painter, target);
    else if (!cache_.isNull())
        painter.drawImage(target, cache_);
    else
        DrawPicturePlaceholder(painter, target.toAlignedRect(),
                               graphicClass_ == QLatin1String("TMetafile")
                                   ? (MetafileKindOf(FileBytes()) == TMetafileKind::Enhanced ? QStringLiteral("EMF")
                                                                                            : QStringLiteral("WMF"))
                                   : graphicClass_.mid(1));
}

void TPicture::WriteDefinedProperties(TValueWriter& w, const QString& prefix) const
{
    if (graphicClass_.isEmpty())
        return;
    TValueWriter payload;
    // The name is limited to 63 characters before it is written as a short string; the graphic's
    // bytes follow directly, with their own length if the class has one.
    payload.writeShortStr(graphicClass_.left(63));
    payload.writeRaw(graphic_);
    w.writePropName(prefix + QStringLiteral("Data"));
    w.writeBinary(payload.bytes());
}

bool TPicture::ReadDefinedProperty(const QString& name, TValueReader& r)
{
    if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) != 0)
        return false;
    if (r.readValueType() != vaBinary)
        TValueReader::invalidValue();
    const QByteArray payload = r.readBinaryValue();
    // Parsing is shared with SetDefinedValue, so a streamed picture and one set as a value obey
    // the same rules.
    SetDefinedValue(name, QVariant(payload));
    return true;
}

bool TPicture::GetDefinedValue(const QString& name, QVariant& value) const
{
    if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) != 0)
        return false;
    if (graphicClass_.isEmpty()) {
        // An empty picture reads as an empty byte array, which SetDefinedValue turns back into an
        // empty picture.
        value = QVariant(QByteArray());
        return true;
    }
    TValueWriter payload;
    payload.writeShortStr(graphicClass_);
    payload.writeRaw(graphic_);
    value = QVariant(payload.bytes());
    return true;
}

bool TPicture::SetDefinedValue(const QString& name, const QVariant& value)
{
    if (name.compare(QLatin1String("Data"), Qt::CaseInsensitive) != 0)
        return false;
    const QByteArray payload = value.toByteArray();
    TValueReader p(payload);
    // Cleared before parsing, so each early return below, and a read that throws, leaves the
    // picture empty rather than with its former content.
    Clear();
    if (payload.isEmpty())
        return true;
    const QString cls = p.readShortStr();
    if (cls.isEmpty())
        return true;
    const int known = pictureClasses().indexOf(cls);
    if (known < 0)
        return true; // not a picture format: left empty, rest ignored
    // Marks the byte after the class name. What is stored starts here and therefore includes the
    // length field.
    const qsizetype start = p.position();
    if (cls == QLatin1String("TIcon")) {
        SetGraphic(cls, payload.mid(start));
        return true;
    }
    const qint32 n = p.readInt32Raw();
    if (cls == QLatin1String("TMetafile")) {
        if (n <= 4)
            return true; // empty metafile
        // The length includes its own four bytes, which have just been read, so only the rest is
        // skipped: 104 means 100 more bytes.
        p.skipBytes(qsizetype(n) - 4);
    } else {
        if (n < 0)
            TValueReader::readError();
        p.skipBytes(n);
    }
    // Keeps the length field and the counted data and drops whatever follows. For a bitmap with
    // length 10 that is 14 bytes from `start`.
    SetGraphic(cls, payload.mid(start, p.position() - start));
    return true;
}

void TPicture::Assign(const TPersistent* source)
{
    if (auto* s = dynamic_cast<const TPicture*>(source))
        SetGraphic(s->graphicClass_, s->graphic_);
}

// ---------------------------------------------------------------- collections

int TCollectionItem::Index() const
{
    if (!collection_)
        return -1;
    // The position is searched on each call rather than stored, so it stays right after Delete, at
    // a cost that grows with the collection.
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->Items(i) == this)
            return i;
    return -1;
}

TCollection::TCollection(const TClassInfo* cls) : TPersistent(cls) {}
TCollection::~TCollection() = default;

TCollectionItem* TCollection::Add()
{
    // The item class comes from the collection's class info; a collection that names none gets
    // plain TCollectionItem objects.
    const TClassInfo* ic = ClassInfo()->ItemClass ? ClassInfo()->ItemClass : FindClassInfo(QStringLiteral("TCollectionItem"));
    auto* item = dynamic_cast<TCollectionItem*>(ic->Factory(ic));
    Q_ASSERT(item);
    item->collection_ = this;
    item->attachTo(this, QStringLiteral("Items"));
    // The collection takes ownership here; the returned pointer is valid until the item is deleted
    // or the collection is cleared or destroyed. The item is linked and stored before changed()
    // runs, so a listener already finds it by index.
    items_.emplace_back(item);
    changed(QStringLiteral("Items"));
    return item;
}

void TCollection::Delete(int i)
{
    // An index out of range is ignored without a change report.
    if (i < 0 || i >= Count())
        return;
    items_.erase(items_.begin() + i);
    changed(QStringLiteral("Items"));
}

void TCollection::Clear()
{
    if (items_.empty())
        return;
    items_.clear();
    changed(QStringLiteral("Items"));
}

void TCollection::Assign(const TPersistent* source)
{
    auto* s = dynamic_cast<const TCollection*>(source);
    // Assigning to itself must stop here, since Clear() below would destroy the very items to be
    // copied.
    if (!s || s == this)
        return;
    TPersistent::Assign(source);
    Clear();
    // Items are created anew and filled one by one, so pointers to the former items are no longer
    // valid afterwards.
    for (int i = 0; i < s->Count(); ++i)
        Add()->Assign(s->Items(i));
}

// ---------------------------------------------------------------- tree nodes

TTreeNode* TTreeNode::getNextSibling() const
{
    // Nodes without a parent have their siblings in the owner's top list. The node must therefore
    // belong to a TTreeNodes; a free-standing one has no owner to ask.
    const auto& sibs = parent_ ? parent_->children_ : owner_->top_;
    const int i = Index();
    return i >= 0 && size_t(i + 1) < sibs.size() ? sibs[size_t(i + 1)].get() : nullptr;
}

TTreeNode* TTreeNode::getPrevSibling() const
{
    const auto& sibs = parent_ ? parent_->children_ : owner_->top_;
    const int i = Index();
    return i > 0 ? sibs[size_t(i - 1)].get() : nullptr;
}

TTreeNode* TTreeNode::GetNext() const
{
    if (!children_.empty())
        return children_.front().get();
    // Climbs until some ancestor has a next sibling. With A holding A1, followed by B: A gives A1;
    // A1 has neither child nor sibling, so the climb reaches A and returns B; B gives null.
    for (const TTreeNode* n = this; n; n = n->parent_)
        if (TTreeNode* s = n->getNextSibling())
            return s;
    return nullptr;
}

int TTreeNode::Index() const
{
    const auto& sibs = parent_ ? parent_->children_ : owner_->top_;
    const size_t hint = size_t(indexHint_);
    // The hint is trusted only if this node really sits there. After an insertion in front, a node
    // with hint 2 may be at 3: the test fails, the scan finds 3 and stores it. This spares
    // insertions and deletions from renumbering the siblings.
    if (hint < sibs.size() && sibs[hint].get() == this)
        return indexHint_;
    for (size_t i = 0; i < sibs.size(); ++i)
        if (sibs[i].get() == this) {
            indexHint_ = int(i);
            return indexHint_;
        }
    return -1;
}

int TTreeNode::Level() const
{
    // Top-level nodes have level 0.
    int l = 0;
    for (const TTreeNode* p = parent_; p; p = p->parent_)
        ++l;
    return l;
}

TTreeNodes::TTreeNodes(const TClassInfo* cls) : TPersistent(cls) {}
TTreeNodes::~TTreeNodes() = default;

TTreeNode* TTreeNodes::Item(int i) const
{
    // Rebuilds the depth-first list on the first access after a change; later calls are plain
    // index lookups. The list holds raw pointers, so code that adds, removes or frees nodes must
    // reset flatValid_.
    if (!flatValid_) {
        flat_.clear();
        flat_.reserve(size_t(count_));
        std::vector<TTreeNode*> stack;
        for (auto it = top_.rbegin(); it != top_.rend(); ++it)
            stack.push_back(it->get());
        while (!stack.empty()) {
            TTreeNode* n = stack.back();
            stack.pop_back();
            flat_.push_back(n);
            // Children are pushed last to first so that the first is popped first. For A(A1, A2),
            // B the stack starts as B, A; popping A pushes A2 and A1, which yields A, A1, A2, B.
            for (int c = n->Count() - 1; c >= 0; --c)
                stack.push_back(n->Item(c));
        }
        flatValid_ = true;
    }
    return i >= 0 && size_t(i) < flat_.size() ? flat_[size_t(i)] : nullptr;
}

// The one place where nodes are created. `parent` must be null or a node of this tree, because
// count_ and the signals are those of this object. The new node is owned by its parent's child
// list or by top_.
TTreeNode* TTreeNodes::attach(TTreeNode* parent, size_t pos, const QString& text)
{
    auto node = std::make_unique<TTreeNode>();
    node->Text = text;
    node->parent_ = parent;
    node->owner_ = this;
    TTreeNode* raw = node.get();
    auto& v = parent ? parent->children_ : top_;
    // Positions past the end are clipped, which lets callers pass SIZE_MAX to append.
    const size_t at = std::min(pos, v.size());
    raw->indexHint_ = int(at);
    v.insert(v.begin() + qsizetype(at), std::move(node));
    ++count_;
    // Count and stale flag are updated before notify(), so a listener that calls Item() sees the
    // new node.
    flatValid_ = false;
    notify();
    return raw;
}

TTreeNode* TTreeNodes::Add(TTreeNode* sibling, const QString& text)
{
    TTreeNode* parent = sibling ? sibling->Parent() : nullptr;
    return attach(parent, SIZE_MAX, text);
}

TTreeNode* TTreeNodes::AddChild(TTreeNode* parent, const QString& text)
{
    return attach(parent, SIZE_MAX, text);
}

TTreeNode* TTreeNodes::AddChildFirst(TTreeNode* parent, const QString& text)
{
    return attach(parent, 0, text);
}

TTreeNode* TTreeNodes::Insert(TTreeNode* before, const QString& text)
{
    if (!before)
        return attach(nullptr, SIZE_MAX, text);
    // Takes over the index of `before`, which moves one place back along with its later siblings.
    return attach(before->Parent(), size_t(before->Index()), text);
}

namespace {
// Size of a subtree including its root, used to keep count_ right when a whole branch goes.
int countNodes(const TTreeNode* n)
{
    int c = 1;
    for (int i = 0; i < n->Count(); ++i)
        c += countNodes(n->Item(i));
    return c;
}
} // namespace

void TTreeNodes::Delete(TTreeNode* node)
{
    if (!node || node->owner_ != this)
        return;
    // Sent while the node and its parent links are still intact, so listeners can compare and
    // climb; after the erase the pointer is dangling.
    emit NodeDeleting(node);
    // Must be counted before the erase frees the branch. Deleting a node with two leaf children
    // lowers count_ by 3.
    const int removed = countNodes(node);
    auto& v = node->parent_ ? node->parent_->children_ : top_;
    const int i = node->Index();
    v.erase(v.begin() + i);
    count_ -= removed;
    flatValid_ = false;
    notify();
}

void TTreeNodes::Clear()
{
    if (top_.empty())
        return;
    // Sent once for the whole tree, before the nodes are freed; no NodeDeleting follows for the
    // single nodes.
    emit Cleared();
    top_.clear();
    count_ = 0;
    flatValid_ = false;
    notify();
}

void TTreeNodes::BeginUpdate()
{
    ++updating_;
}

void TTreeNodes::EndUpdate()
{
    // Calls may nest, and only the outermost one reports: Begin, Begin, Add, Add, End, End sends a
    // single reset at the last End. An unmatched call does nothing, and a batch without changes
    // stays silent.
    if (updating_ > 0 && --updating_ == 0 && dirty_) {
        // Reset before the signals, so a listener that opens a batch of its own starts with a
        // clean state.
        dirty_ = false;
        emit NodesReset();
        changed(QStringLiteral("NodeData"));
    }
}

void TTreeNodes::NodesChanged()
{
    flatValid_ = false;
    notify();
}

void TTreeNodes::notify()
{
    // Only NodesReset and changed() are held back in a batch; NodeDeleting and Cleared are still
    // sent at once, since their listeners must act before nodes are freed.
    if (updating_) {
        dirty_ = true;
        return;
    }
    emit NodesReset();
    changed(QStringLiteral("NodeData"));
}

namespace {
void copyNode(TTreeNodes* to, TTreeNode* parent, const TTreeNode* from)
{
    // AddChild notifies before the fields below are filled in. Assign wraps the copy in an update
    // batch, so listeners are told only when the nodes are complete.
    TTreeNode* n = to->AddChild(parent, from->Text);
    n->ImageIndex = from->ImageIndex;
    n->SelectedIndex = from->SelectedIndex;
    n->StateIndex = from->StateIndex;
    n->OverlayIndex = from->OverlayIndex;
    n->Data = from->Data;
    n->HasChildren = from->HasChildren;
    for (int i = 0; i < from->Count(); ++i)
        copyNode(to, n, from->Item(i));
}

void writeNode(TValueWriter& w, const TTreeNode* n)
{
    QString text = n->Text;
    // The length is stored in one byte, so at most 255 UTF-16 units fit. If unit 255 is the first
    // half of a pair, 254 are kept.
    if (text.size() > 255) {
        int cut = 255;
        if (text[cut - 1].isHighSurrogate())
            --cut; // never split a surrogate pair
        text.truncate(cut);
    }
    // Size of the record after this field: six int32 values and the length byte make 25, plus two
    // bytes per text unit. "Root" gives 25 + 8 = 33. Child records follow the record and are not
    // included.
    w.writeInt32Raw(25 + 2 * qint32(text.size()));
    w.writeInt32Raw(n->ImageIndex);
    w.writeInt32Raw(n->SelectedIndex);
    w.writeInt32Raw(n->StateIndex);
    w.writeInt32Raw(n->OverlayIndex);
    w.writeInt32Raw(n->Data);
    w.writeInt32Raw(n->Count() > 0 ? n->Count() : (n->HasChildren ? -1 : 0));
    w.writeByte(quint8(text.size()));
    w.writeUtf16Raw(text.constData(), text.size());
    for (int i = 0; i < n->Count(); ++i)
        writeNode(w, n->Item(i));
}

// Limits the recursion of both readers, so deeply nested data cannot exhaust the call stack.
// Top-level nodes have depth 0, so depth 1000 is accepted and 1001 rejected.
constexpr int kMaxTreeDepth = 1000;

void readNode(TTreeNodes* nodes, TTreeNode* parent, TValueReader& r, int depth)
{
    if (depth > kMaxTreeDepth)
        TValueReader::invalidValue();
    r.readInt32Raw(); // size: ignored
    const qint32 image = r.readInt32Raw();
    const qint32 selected = r.readInt32Raw();
    const qint32 state = r.readInt32Raw();
    const qint32 overlay = r.readInt32Raw();
    const qint32 data = r.readInt32Raw();
    const qint32 count = r.readInt32Raw();
    const int len = r.readByte();
    // The text is read before the node is created, so a read that fails within a record adds no
    // half-filled node.
    TTreeNode* n = nodes->AddChild(parent, r.readUtf16Raw(len));
    n->ImageIndex = image;
    n->SelectedIndex = selected;
    n->StateIndex = state;
    n->OverlayIndex = overlay;
    n->Data = data;
    // Covers both stored cases: a positive count and -1, which marks an expand button without
    // children. With -1 the loop below does not run.
    n->HasChildren = count != 0;
    for (qint32 i = 0; i < count; ++i)
        readNode(nodes, n, r, depth + 1);
}

void readLegacyNode(TTreeNodes* nodes, TTreeNode* parent, TValueReader& r, int depth)
{
    if (depth > kMaxTreeDepth)
        TValueReader::invalidValue();
    const qint32 size = r.readInt32Raw();
    // 25 bytes are the fixed part, six int32 values and the length byte, so a smaller record
    // cannot be complete.
    if (size < 25)
        TValueReader::readError();
    // The record is cut out by its size and parsed by a reader of its own: surplus bytes at its
    // end are skipped, and its text cannot run into the next record. The children come from the
    // outer reader again.
    const QByteArray record = r.readBytes(size);
    TValueReader item(record);
    const qint32 image = item.readInt32Raw();
    const qint32 selected = item.readInt32Raw();
    const qint32 state = item.readInt32Raw();
    const qint32 overlay = item.readInt32Raw();
    const qint32 data = item.readInt32Raw();
    const qint32 count = item.readInt32Raw();
    const int len = item.readByte();
    // Here the length counts GBK bytes, not characters as in the newer layout.
    const QString text = FromGbk(item.readBytes(len));
    TTreeNode* n = nodes->AddChild(parent, text);
    n->ImageIndex = image;
    n->SelectedIndex = selected;
    n->StateIndex = state;
    n->OverlayIndex = overlay;
    n->Data = data;
    n->HasChildren = count != 0;
    for (qint32 i = 0; i < count; ++i)
        readLegacyNode(nodes, n, r, depth + 1);
}

// Ends the batch on every way out, also when a reader throws; otherwise updating_ would stay
// raised and the tree would report no further changes.
struct UpdateGuard {
    TTreeNodes* n;
    explicit UpdateGuard(TTreeNodes* nodes) : n(nodes) { n->BeginUpdate(); }
    ~UpdateGuard() { n->EndUpdate(); }
};
} // namespace

void TTreeNodes::Assign(const TPersistent* source)
{
    auto* s = dynamic_cast<const TTreeNodes*>(source);
    if (!s || s == this)
        return;
    UpdateGuard g(this);
    Clear();
    for (int i = 0; i < s->TopCount(); ++i)
        copyNode(this, nullptr, s->TopItem(i));
}

QByteArray TTreeNodes::NodeDataBytes() const
{
    TValueWriter w;
    // Layout version, checked by ReadNodeData; the number of top-level nodes and their records
    // follow.
    w.writeByte(1);
    w.writeInt32Raw(qint32(top_.size()));
    for (const auto& n : top_)
        writeNode(w, n.get());
    return w.bytes();
}

void TTreeNodes::ReadNodeData(const QByteArray& payload)
{
    UpdateGuard g(this);
    Clear();
    TValueReader r(payload);
    if (r.readByte() != 1)
        return;
    const qint32 top = r.readInt32Raw();
    for (qint32 i = 0; i < top; ++i)
        readNode(this, nullptr, r, 0);
}

void TTreeNodes::ReadLegacyData(const QByteArray& payload)
{
    UpdateGuard g(this);
    Clear();
    TValueReader r(payload);
    // The older layout has no version byte and begins with the node count.
    const qint32 top = r.readInt32Raw();
    for (qint32 i = 0; i < top; ++i)
        readLegacyNode(this, nullptr, r, 0);
}

void TTreeNodes::WriteDefinedProperties(TValueWriter& w, const QString& prefix) const
{
    if (top_.empty())
        return;
    w.writePropName(prefix + QStringLiteral("NodeData"));
    w.writeBinary(NodeDataBytes());
}

bool TTreeNodes::ReadDefinedProperty(const QString& name, TValueReader& r)
{
    const bool nodeData = name.compare(QLatin1String("NodeData"), Qt::CaseInsensitive) == 0;
    const bool legacy = name.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0;
    if (!nodeData && !legacy)
        return false;
    if (r.readValueType() != vaBinary)
        TValueReader::invalidValue();
    const QByteArray payload = r.readBinaryValue();
    // The name decides the layout. WriteDefinedProperties writes only "NodeData", so a tree read
    // from "Data" is stored in the newer layout next time.
    if (nodeData)
        ReadNodeData(payload);
    else
        ReadLegacyData(payload);
    return true;
}

bool TTreeNodes::GetDefinedValue(const QString& name, QVariant& value) const
{
    if (name.compare(QLatin1String("NodeData"), Qt::CaseInsensitive) == 0) {
        value = QVariant(NodeDataBytes());
        return true;
    }
    if (name.compare(QLatin1String("Count"), Qt::CaseInsensitive) == 0) {
        value = QVariant(count_);
        return true;
    }
    return false;
}

bool TTreeNodes::SetDefinedValue(const QString& name, const QVariant& value)
{
    if (name.compare(QLatin1String("NodeData"), Qt::CaseInsensitive) == 0) {
        ReadNodeData(value.toByteArray());
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- controls

TTreeView::TTreeView(const TClassInfo* cls, TComponent* owner) : TControl(cls, owner)
{
    // Items() must already be available when this constructor runs, as the connections are made to
    // that object. The selection is a plain pointer that does not own its node, so it has to be
    // dropped before the nodes are freed.
    connect(Items(), &TTreeNodes::Cleared, this, [this] { selected_ = nullptr; });
    connect(Items(), &TTreeNodes::NodeDeleting, this, [this](TTreeNode* node) {
        // Climbs from the selected node to the root: the selection is lost if the deleted node is
        // the selected one or one of its ancestors, as the whole branch is removed.
        for (TTreeNode* n = selected_; n; n = n->Parent())
            if (n == node) {
                selected_ = nullptr;
                return;
            }
    });
}

TTreeNodes* TTreeView::Items() const
{
    return SubObject<TTreeNodes>(this, QStringLiteral("Items"));
}

TDBCtrlGrid::TDBCtrlGrid(const TClassInfo* cls, TComponent* owner) : TControl(cls, owner)
{
    panel_ = new TControl(FindClassInfo(QStringLiteral("TDBCtrlPanel")), this);
    panel_->SetParent(this);
    // Takes the size from the property slots as they are at construction. The class info must
    // declare PanelWidth and PanelHeight, because the lookups are dereferenced directly.
    panel_->SetBounds(0, 0, slotValue(FindProp(QStringLiteral("PanelWidth"))->Index).toInt(),
                      slotValue(FindProp(QStringLiteral("PanelHeight"))->Index).toInt());
}

std::vector<TComponent*> TDBCtrlGrid::GetChildren(const TComponent* root) const
{
    std::vector<TComponent*> out;
    for (int i = 0; i < panel_->ControlCount(); ++i)
        if (panel_->Controls(i)->Owner() == root)
            out.push_back(panel_->Controls(i));
    return out;
}
