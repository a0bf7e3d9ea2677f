/*
 * Carries out the run-time behaviour of the command panel: pixel passes over its picture, hover
 * and press states of its function areas, and the actions behind its items. A mouse move marks
 * usable areas under the point with Tag 1, which HoveredFunctionArea reads back. Running an action
 * looks it up in the action tree by item name and drives the main window through PanelActionHost.
 * MarkFunctionAreaUsable disables an area by giving it a hint, which the hover code then tests.
 */
#include "params/panel_runtime.h"

#include <QPainter>
#include <algorithm>

// ---------------------------------------------------------------- pictures

QRgb PanelColorRgb(qint32 color)
{
    // The top byte is dropped: 0x0000FF gives pure red and 0xFF0000 pure blue.
    const quint32 c = quint32(color);
    return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF));
}

QImage SeeThroughPicture(const QImage& picture, qint32 color, int threshold)
{
    // The detour through RGB888 drops any alpha of the source, so every pixel starts opaque.
    QImage out = picture.convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_ARGB32);
    const QRgb key = PanelColorRgb(color);
    const int kr = qRed(key), kg = qGreen(key), kb = qBlue(key);
    // Squares are compared, which saves the root: with threshold 10 the limit is 100, and
    // differences of 6, 8 and 0 still count as near.
    const qint64 limit = qint64(threshold) * threshold;
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x) {
            const QRgb p = line[x];
            const qint64 dr = qRed(p) - kr, dg = qGreen(p) - kg, db = qBlue(p) - kb;
            const bool near = threshold > 0 && dr * dr + dg * dg + db * db <= limit;
            if (near || (qRgb(qRed(p), qGreen(p), qBlue(p)) == key))
                line[x] = qRgba(kr, kg, kb, 0);
        }
    }
    return out;
}

QImage BlendPictureWithBackground(const QImage& picture, const QImage& background, QSize backgroundSize,
                                  QPoint picturePos, int alpha)
{
    QImage out = picture.convertToFormat(QImage::Format_RGB888).convertToFormat(QImage::Format_RGB32);
    if (background.isNull() || backgroundSize.isEmpty())
        return out;
    const QImage stretched =
        background.scaled(backgroundSize, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_RGB32);
    const int a = ClampTransparency(alpha);
    for (int y = 0; y < out.height(); ++y) {
        // Picture row y lies over background row y + picturePos.y(); rows outside the background
        // stay unblended.
        const int by = y + picturePos.y();
        if (by < 0 || by >= stretched.height())
            continue;
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        const auto* bg = reinterpret_cast<const QRgb*>(stretched.constScanLine(by));
        for (int x = 0; x < out.width(); ++x) {
            const int bx = x + picturePos.x();
            if (bx < 0 || bx >= stretched.width())
                continue;
            const QRgb s = bg[bx], d = line[x];
            // Adding 127 rounds to the nearest integer: source 101 over 0 at alpha 128 gives 12928
            // / 255 = 50.7, stored as 51.
            auto mix = [a](int src, int dst) { return (src * a + dst * (255 - a) + 127) / 255; };
            line[x] = qRgb(mix(qRed(s), qRed(d)), mix(qGreen(s), qGreen(d)), mix(qBlue(s), qBlue(d)));
        }
    }
    return out;
}

int ClampTransparency(int level)
{
    return std::clamp(level, 0, 255);
}

int CentredOffset(int outer, int inner)
{
    const int d = outer - inner;
    if (d % 2 == 0)
        return d / 2;
    // An odd difference lies halfway between two integers: take the even one.
    const int lower = d > 0 ? (d - 1) / 2 : -((-d + 1) / 2);
    return lower % 2 == 0 ? lower : lower + 1;
}

// ---------------------------------------------------------------- hover and press

bool FunctionAreaContains(const TControl* area, QPoint p)
{
    // Left 10 and Width 20 match x from 10 to 30, so two touching areas both contain their shared
    // edge.
    return p.x() >= area->Left() && p.x() <= area->Left() + area->Width() && p.y() >= area->Top() &&
           p.y() <= area->Top() + area->Height();
}

bool PanelAreasMouseMove(const TComponent* panel, QPoint panelPoint)
{
    // All tags are cleared before any test, so an area the pointer has left no longer counts as
    // hovered.
    const QList<TControl*> areas = FunctionAreas(panel);
    for (TControl* area : areas)
        area->SetTag(0);
    bool hand = false;
    for (TControl* area : areas) {
        if (!FunctionAreaContains(area, panelPoint))
            continue;
        const bool spacer = FunctionAreaIsSpacer(area);
        if (FunctionAreaUsable(area)) {
            if (!spacer && FunctionAreaStyle(area) != QLatin1String("bsLowered"))
                SetFunctionAreaShape(area, QStringLiteral("bsFrame"));
            area->SetTag(1);
            hand = true;
        } else {
            if (!spacer)
                SetFunctionAreaShape(area, QStringLiteral("bsBox"));
            SetPropValue(area, QStringLiteral("Cursor"), QStringLiteral("crArrow"));
        }
    }
    return hand;
}

bool PanelAreasMouseDown(const TComponent* panel, QPoint panelPoint)
{
    bool hit = false;
    for (TControl* area : FunctionAreas(panel)) {
        const bool inside = FunctionAreaContains(area, panelPoint);
        // The loop goes on after a hit, because the remaining areas still have to be raised.
        hit = hit || inside;
        if (!FunctionAreaIsSpacer(area))
            SetFunctionAreaShape(area, QStringLiteral("bsBox"));
        SetFunctionAreaStyle(area, inside ? QStringLiteral("bsLowered") : QStringLiteral("bsRaised"));
    }
    return hit;
}

void PanelAreasMouseUp(const TComponent* panel)
{
    for (TControl* area : FunctionAreas(panel))
        SetFunctionAreaStyle(area, QStringLiteral("bsRaised"));
}

TControl* HoveredFunctionArea(const TComponent* panel)
{
    for (TControl* area : FunctionAreas(panel))
        if (FunctionAreaHovered(area))
            return area;
    return nullptr;
}

// ---------------------------------------------------------------- running actions

namespace {

bool toInt(const QString& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

void runOperate(const PanelAction& action, PanelActionHost& host)
{
    // Read before FindNode can move the selection; otherwise a repeated click on the same node
    // could not be told from a new one.
    const int previous = host.SelectedNodeData();
    int id = 0;
    if (!toInt(action.Value(1), id))
        return;
    host.FindNode(id);
    // FindNode reports nothing itself, so a missing node shows only in the selection not having
    // the wanted ID.
    if (host.SelectedNodeData() != id) {
        host.ShowNoRightMessage();
        return;
    }
    // If the node was selected beforehand, the selection does not change, so the node is reopened
    // explicitly.
    if (previous == id)
        host.ReopenSelectedNode();
    int kind = -1;
    if (!toInt(action.Value(2), kind))
        return;
    // A grid action needs no object: opening the node was enough, and the panel is not shown
    // again.
    if (kind == int(PanelObjectKind::Grid)) {
        if (host.PanelPlacement() == 0)
            host.HidePanel();
        return;
    }
    if (kind < 1 || kind > 3)
        return;
    const auto objectKind = PanelObjectKind(kind);
    if (host.ParameterWindowCancelled())
        return;
    if (!host.LocateObjectByName(objectKind, action.Value(3).trimmed()))
        return;
    if (!host.MayOpenObject(objectKind))
        return;
    // The panel is hidden only after all checks have passed, so a refused action leaves it as it
    // was.
    if (host.PanelPlacement() == 0)
        host.HidePanel();
    host.OpenObject(objectKind);
    host.ShowPanel();
}

}  // namespace

void RunPanelAction(const TTreeView* tree, const QString& itemName, PanelActionHost& host)
{
    const std::optional<PanelAction> action = PanelActionOf(tree, itemName);
    if (!action)
        return;
    // A missing or non-numeric code arrives as -1 and ends in the default branch.
    switch (action->Code()) {
    case int(PanelActionCode::Operate):
        runOperate(*action, host);
        return;
    case int(PanelActionCode::Process):
        if (!host.MayRunProcessing())
            return;
        if (host.PanelPlacement() == 0)
            host.HidePanel();
        host.RunProcessingGroup(action->Value(1));
        host.ShowPanel();
        return;
    case int(PanelActionCode::Panel):
        host.SwitchPanel(action->Value(1));
        return;
    case int(PanelActionCode::Exchange):
        // The exchange right is checked here, whatever showed the area.
        if (!host.MayRunExchange())
            return;
        if (host.PanelPlacement() == 0)
            host.HidePanel();
        host.RunExchangeGroup(action->Value(1));
        host.ShowPanel();
        return;
    case int(PanelActionCode::Menu):
        if (action->HasValue(1))
            host.RunMenuItem(action->Value(1));
        return;
    default:
        return;
    }
}

bool MarkFunctionAreaUsable(TControl* area, const TTreeView* tree, const std::function<bool(int)>& nodeExists)
{
    return MarkFunctionAreaUsable(area, PanelActionOf(tree, area->Name()), nodeExists);
}

bool MarkFunctionAreaUsable(TControl* area, const std::optional<PanelAction>& action,
                            const std::function<bool(int)>& nodeExists)
{
    // Only Operate actions name a node; areas with another action or none are reported usable and
    // left untouched.
    if (!action || action->Code() != int(PanelActionCode::Operate))
        return true;
    int id = 0;
    // An ID that is not a number is treated like a node that does not exist.
    const bool known = toInt(action->Value(1), id);
    if (known && nodeExists(id))
        return true;
    area->SetHint(QStringLiteral("该功能无法调用"));
    SetPropValue(area, QStringLiteral("ShowHint"), true);
    area->SetVisible(true);
    return false;
}
