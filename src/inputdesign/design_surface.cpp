/*
 * Holds the geometry and conversion rules the designers share, apart from any widget. Hit testing
 * walks a list of controls from OwnedControls or ChildControls and returns the first that a rule
 * admits under the point. The grip drag is a cycle of Place, Press, Move and Release: Place sets
 * the positions, Move shifts one of them, and Release turns its distance from an unmoved grip into
 * new bounds, after which the caller places the grips again. The outline drag keeps its starting
 * bounds and derives every later outline from them. The rest names and copies controls and
 * converts fonts, colours and numbers between stored and Qt form.
 */
#include "inputdesign/design_surface.h"

#include <QRect>
#include "platform/errors.h"

DesignBounds BoundsOf(const TControl* control)
{
    return {control->Left(), control->Top(), control->Width(), control->Height()};
}

void SetBoundsOf(TControl* control, const DesignBounds& bounds)
{
    control->SetBounds(bounds.Left, bounds.Top, bounds.Width, bounds.Height);
}

// A control at Left 10 with Width 20 holds x from 10 to 30, one more column than a QRect of that
// size. Controls that touch share the edge, and DesignHitTest gives it to the earlier candidate.
bool DesignBoundsContain(const DesignBounds& b, const QPoint& p)
{
    return b.Left <= p.x() && p.x() <= b.Left + b.Width && b.Top <= p.y() && p.y() <= b.Top + b.Height;
}

DesignBounds ClearOfNeighbours(const DesignBounds& wanted, const QList<DesignBounds>& neighbours)
{
    // Neighbours are excluded by the wanted corner once, before any move, so the shape a control
    // was dropped on stays out of the test even after the control has moved down.
    const QPoint corner(wanted.Left, wanted.Top);
    QList<QRect> others;
    for (const DesignBounds& n : neighbours)
        if (!DesignBoundsContain(n, corner) && n.Width > 0 && n.Height > 0)
            others << QRect(n.Left, n.Top, n.Width, n.Height);
    DesignBounds b = wanted;
    // Every step moves below one of the others, so this ends.
    for (bool moved = true; moved;) {
        moved = false;
        // QRect does not report an intersection for an empty rectangle, so a control without width
        // or height is tested as if it were 1 pixel wide or high.
        const QRect r(b.Left, b.Top, std::max(1, b.Width), std::max(1, b.Height));
        for (const QRect& o : std::as_const(others))
            if (r.intersects(o)) {
                // QRect::bottom is Top + Height - 1, so adding 3 leaves a gap of 2 pixels. A
                // neighbour with Top 25 and Height 20 has bottom 44, and the control goes to 47.
                b.Top = o.bottom() + 3;
                moved = true;
                // The scan starts over after a move, because the new place may cover a neighbour
                // that was already checked.
                break;
            }
    }
    return b;
}

bool IsDesignClass(const TComponent* c, const char* className)
{
    return c && c->ClassName().compare(QLatin1String(className), Qt::CaseInsensitive) == 0;
}

// ---------------------------------------------------------------- hit testing

namespace {
bool namedIn(const QString& name, const QStringList& names)
{
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}
}  // namespace

TControl* DesignHitTest(const QList<TControl*>& candidates, const QPoint& point, const DesignHitRule& rule)
{
    // SkipFirst counts list positions, including the null entries OwnedControls leaves for
    // components that are not controls. Removing those holes from the list would change which
    // candidates are skipped.
    for (int i = rule.SkipFirst; i < candidates.size(); ++i) {
        TControl* c = candidates[i];
        if (!c || namedIn(c->Name(), rule.NeverNames) || namedIn(c->ClassName(), rule.NeverClasses))
            continue;
        // An empty OnlyClasses admits every class that the exclusions above let through.
        if (!rule.OnlyClasses.isEmpty() && !namedIn(c->ClassName(), rule.OnlyClasses))
            continue;
        if (DesignBoundsContain(BoundsOf(c), point))
            return c;
    }
    return nullptr;
}

QList<TControl*> OwnedControls(const TComponent* owner)
{
    QList<TControl*> out;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        out << dynamic_cast<TControl*>(owner->Components(i));  // non-controls stay as holes
    return out;
}

QList<TControl*> ChildControls(const TControl* parent)
{
    QList<TControl*> out;
    for (int i = 0; i < parent->ControlCount(); ++i)
        out << parent->Controls(i);
    return out;
}

// ---------------------------------------------------------------- grips

namespace {
// Indexed by the value of DesignGrip, so the names must stay in the order of that enumeration.
const char* const kGripNames[DesignGripCount] = {"BoxLeftTop", "BoxTop",        "BoxRightTop", "BoxLeft",
                                                 "BoxRight",   "BoxLeftBottom", "BoxBottom",   "BoxRightBottom"};
}

QString DesignGripName(DesignGrip grip)
{
    return QLatin1String(kGripNames[int(grip)]);
}

// The inverse of DesignGripName, ignoring case; a name outside the table gives no grip.
std::optional<DesignGrip> DesignGripNamed(const QString& name)
{
    for (int i = 0; i < DesignGripCount; ++i)
        if (name.compare(QLatin1String(kGripNames[i]), Qt::CaseInsensitive) == 0)
            return DesignGrip(i);
    return std::nullopt;
}

// Corner grips pass both this test and the vertical one, which is how Move lets them follow the
// pointer in two directions while an edge grip keeps to one.
bool DesignGripMovesHorizontally(DesignGrip grip)
{
    return grip != DesignGrip::Top && grip != DesignGrip::Bottom;
}

bool DesignGripMovesVertically(DesignGrip grip)
{
    return grip != DesignGrip::Left && grip != DesignGrip::Right;
}

// For example 5 gives 2 and 7 gives 4, since 2.5 and 3.5 both go to the even neighbour; -7 gives
// -4.
int HalfRoundedToEven(int size)
{
    const int half = size / 2;  // truncated towards zero
    if (size % 2 == 0)
        return half;
    // A tie: of half and its neighbour away from zero, the even one.
    const int other = size > 0 ? half + 1 : half - 1;
    return half % 2 == 0 ? half : other;
}

// For Left 10, Top 20, Width 7 and Height 5 the middle is (14, 22) and the far corner (17, 25), so
// the Bottom grip goes to (11, 22). The 3 subtracted is half of DesignGripSize, which centres the
// grip on its anchor.
QPoint DesignGripPosition(const DesignBounds& b, DesignGrip grip)
{
    const int midX = b.Left + HalfRoundedToEven(b.Width), midY = b.Top + HalfRoundedToEven(b.Height);
    const int right = b.Left + b.Width, bottom = b.Top + b.Height;
    QPoint anchor;
    switch (grip) {
    case DesignGrip::LeftTop: anchor = {b.Left, b.Top}; break;
    case DesignGrip::Top: anchor = {midX, b.Top}; break;
    case DesignGrip::RightTop: anchor = {right, b.Top}; break;
    case DesignGrip::Left: anchor = {b.Left, midY}; break;
    case DesignGrip::Right: anchor = {right, midY}; break;
    case DesignGrip::LeftBottom: anchor = {b.Left, bottom}; break;
    case DesignGrip::Bottom: anchor = {midX, bottom}; break;
    case DesignGrip::RightBottom: anchor = {right, bottom}; break;
    }
    return anchor - QPoint(3, 3);
}

// Sets the eight positions afresh and leaves the drag state and the last dragged grip as they are.
void DesignGripDrag::Place(const DesignBounds& bounds)
{
    for (int i = 0; i < DesignGripCount; ++i)
        positions_[size_t(i)] = DesignGripPosition(bounds, DesignGrip(i));
}

void DesignGripDrag::Press(bool controlSelected, const QPoint& pointerInGrip)
{
    if (!controlSelected)
        return;
    state_ = Dragging;
    pointer_ = pointerInGrip;
}

bool DesignGripDrag::Move(DesignGrip grip, const QPoint& pointerInGrip)
{
    if (state_ != Dragging)
        return false;
    QPoint& p = positions_[size_t(grip)];
    // The offset is measured inside the grip at its current position, so the caller must move the
    // visible grip to Position after each call, or the next offset would count the same distance
    // again. A Right grip at (97, 22) with the pointer at (5, 2) goes to (102, 22).
    if (DesignGripMovesHorizontally(grip))
        p.rx() += pointerInGrip.x();
    if (DesignGripMovesVertically(grip))
        p.ry() += pointerInGrip.y();
    pointer_ = pointerInGrip;
    last_ = grip;
    return true;
}

// Works from the last grip moved, which stays remembered after the release. Placing the grips
// around the result brings these distances back to 0, so a later press and release without a move
// changes nothing; without that Place the same distance would be applied twice.
DesignBounds DesignGripDrag::Release(const DesignBounds& current)
{
    state_ = Idle;
    DesignBounds b = current;
    if (!last_)
        return b;
    auto pos = [this](DesignGrip g) { return positions_[size_t(g)]; };
    // The distance of the dragged grip from a grip that did not move and
    // stood on the same line before the drag.
    auto dx = [&](DesignGrip reference) { return pos(*last_).x() - pos(reference).x(); };
    auto dy = [&](DesignGrip reference) { return pos(*last_).y() - pos(reference).y(); };
    // Moving the left edge changes Left and Width by opposite amounts, so the right edge stays
    // put; fromTop does the same for the bottom edge.
    auto fromLeft = [&](int d) { b.Left += d; b.Width -= d; };
    auto fromTop = [&](int d) { b.Top += d; b.Height -= d; };
    switch (*last_) {
    // With bounds 0, 0, 100, 50 the Right and RightTop grips both start at x 97. Dragging Right to
    // 117 gives a distance of 20 and a width of 120.
    case DesignGrip::Right: b.Width += dx(DesignGrip::RightTop); break;
    case DesignGrip::Left: fromLeft(dx(DesignGrip::LeftTop)); break;
    case DesignGrip::Top: fromTop(dy(DesignGrip::LeftTop)); break;
    case DesignGrip::Bottom: b.Height += dy(DesignGrip::LeftBottom); break;
    // A corner measures x against the edge grip on its own side and y against the one above or
    // below. Neither moved in the drag, and each shared that coordinate with the corner.
    case DesignGrip::LeftTop:
        fromLeft(dx(DesignGrip::Left));
        fromTop(dy(DesignGrip::Top));
        break;
    case DesignGrip::LeftBottom:
        fromLeft(dx(DesignGrip::Left));
        b.Height += dy(DesignGrip::Bottom);
        break;
    case DesignGrip::RightTop:
        fromTop(dy(DesignGrip::Top));
        b.Width += dx(DesignGrip::Right);
        break;
    case DesignGrip::RightBottom:
        b.Width += dx(DesignGrip::Right);
        b.Height += dy(DesignGrip::Bottom);
        break;
    }
    return b;
}

// ---------------------------------------------------------------- outline drag

void DesignOutlineDrag::Begin(const DesignBounds& bounds, const QPoint& pointer)
{
    active_ = true;
    // The outline begins equal to the start, so End without a Move returns the original bounds.
    start_ = outline_ = bounds;
    press_ = pointer;
}

DesignBounds DesignOutlineDrag::Move(const QPoint& pointer)
{
    if (!active_)
        return outline_;
    // Measured from the press point and not from the previous move, so steps do not add up. A
    // press at (100, 100) and a pointer at (110, 95) shift the start by 10 right and 5 up.
    const QPoint d = pointer - press_;
    outline_ = {start_.Left + d.x(), start_.Top + d.y(), start_.Width, start_.Height};
    return outline_;
}

DesignBounds DesignOutlineDrag::End()
{
    active_ = false;
    return outline_;
}

// ---------------------------------------------------------------- naming

QString FirstFreeDesignName(const QString& stem, const std::function<bool(const QString&)>& taken)
{
    // Gaps are reused: with Edit0 and Edit2 taken, the stem Edit gives Edit1. The loop has no
    // upper limit, so the callback must accept some candidate.
    for (int n = 0;; ++n) {
        const QString candidate = stem + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}

bool OwnsComponentNamed(const TComponent* owner, const QString& name)
{
    return owner && owner->FindComponent(name);
}

// ---------------------------------------------------------------- copying

TControl* CopyDesignControl(const TControl* source, const DesignCopyRule& rule, TComponent* owner, TControl* parent,
                            const QString& name)
{
    // The result is null when the rule's class does not yield a control, so callers have to check
    // it before use.
    auto* copy = dynamic_cast<TControl*>(CreateComponent(rule.CopyClass, owner));
    if (!copy)
        return nullptr;
    copy->SetName(name);
    copy->SetParent(parent);
    // Bounds are relative to the parent, so they are set once the parent is known. With an offset
    // of 2, a source at (10, 10) is copied to (12, 12).
    copy->SetBounds(source->Left() + rule.Offset, source->Top() + rule.Offset, source->Width(), source->Height());
    copy->SetEnabled(source->Enabled());
    QStringList props = rule.Properties;
    // Color goes in front, so the rule's own properties are applied after it and in their listed
    // order.
    if (rule.CopyColor)
        props.prepend(QStringLiteral("Color"));
    for (const QString& p : props) {
        // A dotted path ("Frame.Width") names a property of a sub-object.
        const QString first = p.section(QLatin1Char('.'), 0, 0);
        // The copy may be of another class than the source, so a property that either side lacks
        // is skipped. Only the first part of a dotted path is checked here.
        if (source->FindProp(first) && copy->FindProp(first))
            SetPropValue(copy, p, GetPropValue(source, p));
    }
    return copy;
}

// ---------------------------------------------------------------- fonts and colours

QFont DesignFontToQFont(const TPersistent* font)
{
    QFont f(GetPropValue(font, QStringLiteral("Name")).toString());
    const int height = GetPropValue(font, QStringLiteral("Height")).toInt();
    // The sign is dropped, so -13 and 13 both become 13 pixels, and 0 leaves the size QFont starts
    // with. SetDesignFontFromQFont writes the height back as a negative number.
    if (height < 0)
        f.setPixelSize(-height);
    else if (height > 0)
        f.setPixelSize(height);
    // Style is a set of bits, the same ones SetDesignFontFromQFont writes: 5 means bold and
    // underlined.
    const quint32 style = GetPropValue(font, QStringLiteral("Style")).toUInt();
    f.setBold(style & 1);
    f.setItalic(style & 2);
    f.setUnderline(style & 4);
    f.setStrikeOut(style & 8);
    return f;
}

void SetDesignFontFromQFont(TPersistent* font, const QFont& f)
{
    SetPropValue(font, QStringLiteral("Name"), f.family());
    // QFont reports a pixel size of -1 when its size was given in points. Points are then
    // converted at 96 dots per inch and rounded: 10 points are 13.33 pixels, stored as -13.
    const int pixels = f.pixelSize() > 0 ? f.pixelSize() : int(f.pointSizeF() * 96.0 / 72.0 + 0.5);
    SetPropValue(font, QStringLiteral("Height"), -pixels);
    const quint32 style = (f.bold() ? 1u : 0u) | (f.italic() ? 2u : 0u) | (f.underline() ? 4u : 0u) |
                          (f.strikeOut() ? 8u : 0u);
    SetPropValue(font, QStringLiteral("Style"), style);
}

qint32 DesignColorOf(const QColor& color)
{
    // Red is the low byte, the reverse of Qt's own order, and alpha is dropped. Red 255, green 128
    // and blue 0 give 255 + 128 * 256 = 33023.
    return qint32(quint32(color.red()) | (quint32(color.green()) << 8) | (quint32(color.blue()) << 16));
}

int DesignStrictInt(const QString& text)
{
    bool ok = false;
    // An empty text, a fraction such as 12.5 and a number outside the range of int all fail here.
    // The message quotes the text as typed, with its blanks.
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return v;
}

// The variant of DesignStrictInt that does not throw. Since the fallback may equal a number the
// user can type, fellBack is what tells the two cases apart.
int DesignNumberOr(const QString& text, int fallback, bool* fellBack)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (fellBack)
        *fellBack = !ok;
    return ok ? v : fallback;
}
