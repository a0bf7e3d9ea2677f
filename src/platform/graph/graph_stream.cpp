// The graph control's own stream and file format (".sgp", ".sid"): the
// signature "QELGRAPH", a version, then every object in z-order. Numbers are
// little-endian; texts are UTF-8 with a byte count. Every count is checked
// against the bytes that remain, so a damaged or foreign file is refused
// without reading past its end.
#include "platform/graph/simple_graph.h"

#include <QHash>
#include <QtEndian>
#include <cmath>
#include <cstring>

namespace {

const QByteArray kSignature = QByteArrayLiteral("QELGRAPH");
// The reader refuses any other number, so a change to the field layout needs a new version and a
// way to read both.
constexpr quint16 kVersion = 1;
constexpr quint8 kNode = 1, kLink = 2;
constexpr quint32 kMaxPoints = 1u << 20;
// Small enough that the sum of a position and a size, at most 20 million, fits an int easily.
constexpr int kMaxCoordinate = 10000000;

// Appends values to a growing byte array, with no padding or field tags. The reader has to ask for
// the same types in the same order.
class Writer {
public:
    QByteArray bytes;
    void u8(quint8 v) { bytes.append(char(v)); }
    void u16(quint16 v) { raw(qToLittleEndian(v)); }
    void u32(quint32 v) { raw(qToLittleEndian(v)); }
    void i32(qint32 v) { raw(qToLittleEndian(v)); }
    void i64(qint64 v) { raw(qToLittleEndian(v)); }
    void f64(double v)
    {
        quint64 u;
        // The bits of the double are copied into an integer so that they can be byte-swapped like
        // the others.
        std::memcpy(&u, &v, sizeof u);
        raw(qToLittleEndian(u));
    }
    void blob(const QByteArray& b)
    {
        u32(quint32(b.size()));
        bytes.append(b);
    }
    void text(const QString& s) { blob(s.toUtf8()); }
    // Colours are stored as four 8-bit channels including alpha.
    void color(const QColor& c) { u32(c.rgba()); }

private:
    template <class T>
    void raw(T v)
    {
        bytes.append(reinterpret_cast<const char*>(&v), sizeof v);
    }
};

// Hands out values from the front of the array. Every read goes through take(), which throws when
// too few bytes remain, so the accessors need no checks of their own.
class Reader {
public:
    explicit Reader(const QByteArray& b) : bytes_(b) {}
    qsizetype remaining() const { return bytes_.size() - pos_; }
    quint8 u8() { return quint8(take(1)[0]); }
    quint16 u16() { return qFromLittleEndian<quint16>(take(2).constData()); }
    quint32 u32() { return qFromLittleEndian<quint32>(take(4).constData()); }
    qint32 i32() { return qFromLittleEndian<qint32>(take(4).constData()); }
    qint64 i64() { return qFromLittleEndian<qint64>(take(8).constData()); }
    double f64()
    {
        const quint64 u = qFromLittleEndian<quint64>(take(8).constData());
        double v;
        std::memcpy(&v, &u, sizeof v);
        return v;
    }
    QByteArray blob()
    {
        const quint32 n = u32();
        // Where qsizetype has 32 bits, a count above 2147483647 turns negative here, and take()
        // refuses negative lengths too.
        return take(qsizetype(n));
    }
    QString text() { return QString::fromUtf8(blob()); }
    QColor color() { return QColor::fromRgba(u32()); }
    QByteArray take(qsizetype n)
    {
        if (n < 0 || n > remaining())
            throw EReadError(QStringLiteral("流程图文件已损坏"));
        const QByteArray out = bytes_.mid(pos_, n);
        pos_ += n;
        return out;
    }

private:
    // Only a reference is held, so the array must outlive the reader.
    const QByteArray& bytes_;
    qsizetype pos_ = 0;
};

// Accepts the values 0 to `last`, which assumes an enum without gaps. When an enumerator is added
// at the end, the `last` given by the caller has to move with it, or files using the new value are
// refused.
template <class E>
E enumValue(quint8 v, E last)
{
    if (v > quint8(last))
        throw EReadError(QStringLiteral("流程图文件已损坏"));
    return E(v);
}

void writeFont(Writer& w, const QFont& f)
{
    w.text(f.family());
    // A font sized in pixels reports -1 here; readFont then keeps its default size.
    w.i32(f.pointSize());
    // One bit for each style: bold and underlined text is stored as 5.
    w.u8(quint8((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0) | (f.underline() ? 4 : 0) | (f.strikeOut() ? 8 : 0)));
}

QFont readFont(Reader& r)
{
    QFont f;
    const QString family = r.text();
    if (!family.isEmpty())
        f.setFamily(family);
    const int size = r.i32();
    // A size outside this range is ignored rather than treated as damage.
    if (size > 0 && size <= 1638)
        f.setPointSize(size);
    const quint8 style = r.u8();
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

}  // namespace

// Writes the objects in z-order. The sequence of calls in the loop is the file format, and
// readObjects mirrors it line by line.
QByteArray TSimpleGraphDoc::SaveToStream(bool selectedOnly) const
{
    Writer w;
    w.bytes.append(kSignature);
    w.u16(kVersion);
    QList<const TGraphObject*> list;
    for (const auto& o : objects_)
        if (!selectedOnly || o->Selected())
            list << o.get();
    w.u32(quint32(list.size()));
    // A link end whose node is not being written is stored as 0, so copying a link without its
    // target gives a link with a free end instead of a dangling number.
    auto written = [&](const TGraphNode* n) { return n && list.contains(n) ? n->ID() : 0; };
    for (const TGraphObject* o : list) {
        w.u8(o->IsNode() ? kNode : kLink);
        w.i32(o->ID());
        w.text(o->Text);
        w.text(o->Hint);
        w.u8(quint8(o->Pen.Style));
        w.i32(o->Pen.Width);
        w.color(o->Pen.Color);
        w.u8(quint8(o->Brush.Style));
        w.color(o->Brush.Color);
        writeFont(w, o->Font);
        w.color(o->FontColor);
        w.u32(o->Options);
        w.u8(o->Visible ? 1 : 0);
        w.i32(o->Tag);
        w.i64(o->Data);
        if (const auto* n = dynamic_cast<const TGraphNode*>(o)) {
            w.text(n->NodeClass);
            w.i32(n->Left);
            w.i32(n->Top);
            w.i32(n->Width);
            w.i32(n->Height);
            w.u8(quint8(n->Alignment));
            w.u8(quint8(n->Layout));
            w.i32(n->Margin);
            w.blob(n->Background);
            w.i32(n->BackgroundMargins.Left);
            w.i32(n->BackgroundMargins.Top);
            w.i32(n->BackgroundMargins.Right);
            w.i32(n->BackgroundMargins.Bottom);
            w.u32(n->NodeOptions);
        } else {
            const auto* l = static_cast<const TGraphLink*>(o);
            w.i32(written(l->Source()));
            w.i32(written(l->Target()));
            w.u8(quint8(l->BeginStyle));
            w.i32(l->BeginSize);
            w.u8(quint8(l->EndStyle));
            w.i32(l->EndSize);
            w.i32(l->TextPosition);
            w.i32(l->TextSpacing);
            w.u32(l->LinkOptions);
            w.u32(quint32(l->Points.size()));
            for (const QPointF& p : l->Points) {
                w.f64(p.x());
                w.f64(p.y());
            }
        }
    }
    return w.bytes;
}

// Parses into `out` without touching the document's own objects. On an exception `out` may already
// hold the objects read so far.
void TSimpleGraphDoc::readObjects(const QByteArray& bytes, std::vector<std::unique_ptr<TGraphObject>>& out) const
{
    if (!bytes.startsWith(kSignature))
        throw EReadError(QStringLiteral("不是流程图文件"));
    Reader r(bytes);
    r.take(kSignature.size());
    if (r.u16() != kVersion)
        throw EReadError(QStringLiteral("不支持的流程图文件版本"));
    const quint32 count = r.u32();
    // Every object takes at least 40 bytes.
    if (qsizetype(count) > r.remaining() / 40 + 1)
        throw EReadError(QStringLiteral("流程图文件已损坏"));
    QHash<int, TGraphNode*> nodes;
    // Link ends are kept as numbers until all objects are read, because a link may come before its
    // node in z-order.
    QList<std::pair<TGraphLink*, std::pair<int, int>>> ends;
    for (quint32 i = 0; i < count; ++i) {
        const quint8 kind = r.u8();
        if (kind != kNode && kind != kLink)
            throw EReadError(QStringLiteral("流程图文件已损坏"));
        std::unique_ptr<TGraphObject> o;
        if (kind == kNode)
            o = std::make_unique<TGraphNode>();
        else
            o = std::make_unique<TGraphLink>();
        o->id_ = r.i32();
        o->Text = r.text();
        o->Hint = r.text();
        // Unknown enum values refuse the file, while numbers such as the pen width are pulled into
        // range.
        o->Pen.Style = enumValue(r.u8(), psInsideFrame);
        o->Pen.Width = std::clamp(r.i32(), 0, 100);
        o->Pen.Color = r.color();
        o->Brush.Style = enumValue(r.u8(), bsDiagCross);
        o->Brush.Color = r.color();
        o->Font = readFont(r);
        o->FontColor = r.color();
        o->Options = r.u32();
        o->Visible = r.u8() != 0;
        o->Tag = r.i32();
        o->Data = r.i64();
        if (TGraphNode* n = o->AsNode()) {
            n->NodeClass = r.text();
            // A node of an unregistered class is kept and becomes the first registered one.
            if (!RegisteredNodeClasses().contains(n->NodeClass))
                n->NodeClass = RegisteredNodeClasses().first();
            n->Left = std::clamp(r.i32(), -kMaxCoordinate, kMaxCoordinate);
            n->Top = std::clamp(r.i32(), -kMaxCoordinate, kMaxCoordinate);
            n->Width = std::clamp(r.i32(), 1, kMaxCoordinate);
            n->Height = std::clamp(r.i32(), 1, kMaxCoordinate);
            n->Alignment = enumValue(r.u8(), taCenter);
            n->Layout = enumValue(r.u8(), tlBottom);
            n->Margin = std::clamp(r.i32(), 0, 1000);
            n->Background = r.blob();
            // The declarators are evaluated from left to right, which keeps the file's order of
            // left, top, right, bottom. As arguments of one function call, their order would be
            // unspecified.
            const int l = std::clamp(r.i32(), -100, 100), t = std::clamp(r.i32(), -100, 100);
            const int rt = std::clamp(r.i32(), -100, 100), b = std::clamp(r.i32(), -100, 100);
            n->BackgroundMargins = TMarginRect{l, t, rt, b};
            n->NodeOptions = r.u32();
            // Only positive numbers can be linked to, since 0 stands for no node. When two nodes
            // share a number, the later one gets the links.
            if (o->id_ > 0)
                nodes.insert(o->id_, n);
        } else {
            TGraphLink* l = o->AsLink();
            const int source = r.i32(), target = r.i32();
            l->BeginStyle = enumValue(r.u8(), lsDiamond);
            l->BeginSize = std::clamp(r.i32(), 1, 100);
            l->EndStyle = enumValue(r.u8(), lsDiamond);
            l->EndSize = std::clamp(r.i32(), 1, 100);
            l->TextPosition = r.i32();
            l->TextSpacing = r.i32();
            l->LinkOptions = r.u32();
            const quint32 points = r.u32();
            // A point takes 16 bytes, so 1000 points need 16000 bytes still to come; this is
            // tested before any point is stored.
            if (points > kMaxPoints || qsizetype(points) * 16 > r.remaining())
                throw EReadError(QStringLiteral("流程图文件已损坏"));
            for (quint32 k = 0; k < points; ++k) {
                const double x = r.f64(), y = r.f64();
                // NaN compares false with everything and would pass the range tests, so it needs
                // its own check.
                if (!std::isfinite(x) || !std::isfinite(y) || std::abs(x) > kMaxCoordinate ||
                    std::abs(y) > kMaxCoordinate)
                    throw EReadError(QStringLiteral("流程图文件已损坏"));
                l->Points << QPointF(x, y);
            }
            ends.append({l, {source, target}});
        }
        // Moving the owner leaves the object where it is, so the raw pointers in `nodes` and
        // `ends` stay valid as the vector grows.
        out.push_back(std::move(o));
    }
    for (auto& [link, ids] : ends) {
        // A number not found gives a null pointer, which is a free end. Both ends are set before
        // UpdateEnds runs.
        link->source_ = nodes.value(ids.first);
        link->target_ = nodes.value(ids.second);
        link->UpdateEnds();
    }
}
