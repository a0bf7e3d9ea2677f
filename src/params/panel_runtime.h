#pragma once
// What the run-time command panel does without a window: the see-through and
// semi-transparency passes over the panel picture, the placement arithmetic,
// the hover and press rules of the function areas and the running of an
// item's action through a host that stands for the main window.
#include "params/panel_store.h"

#include <QImage>
#include <QPoint>
#include <QSize>

// ---------------------------------------------------------------- pictures

// The red, green and blue bytes of a colour value (red in the low byte).
QRgb PanelColorRgb(qint32 color);
// The see-through pass: every pixel within `threshold` (Euclidean distance of
// red, green and blue) of `color` takes that colour when the threshold is
// above 0; then every pixel of exactly that colour becomes transparent. The
// result is 32-bit with alpha 0 for the transparent pixels.
QImage SeeThroughPicture(const QImage& picture, qint32 color, int threshold);
// The semi-transparency pass: `background` stretched to `backgroundSize`, the
// part under the picture (at `picturePos`, picture-sized) blended onto the
// picture with constant source alpha `alpha` (0 keeps the picture, 255 shows
// only the background). Pixels of the picture outside the background keep
// their colour. The result is opaque (24-bit colours).
QImage BlendPictureWithBackground(const QImage& picture, const QImage& background, QSize backgroundSize,
                                  QPoint picturePos, int alpha);
// A transparency level as used: above 255 is 255, below 0 is 0.
int ClampTransparency(int level);
// round((outer - inner) / 2) with halves rounded to even.
int CentredOffset(int outer, int inner);

// ---------------------------------------------------------------- hover and press

// The rectangle test of a function area, edges included.
bool FunctionAreaContains(const TControl* area, QPoint panelPoint);
// Mouse move over the panel (panel coordinates): every area's Tag 0; an area
// under the point that may be used is framed (unless a spacer or lowered)
// and gets Tag 1; one that may not becomes a box (unless a spacer). True
// when a usable area is under the point (the hand-point cursor).
bool PanelAreasMouseMove(const TComponent* panel, QPoint panelPoint);
// Mouse down: areas under the point become lowered boxes, the others raised
// boxes (spacers keep their shape). True when an area was hit.
bool PanelAreasMouseDown(const TComponent* panel, QPoint panelPoint);
// Mouse up: every area raised.
void PanelAreasMouseUp(const TComponent* panel);
// The first area (component order) with Tag 1, or nullptr.
TControl* HoveredFunctionArea(const TComponent* panel);

// ---------------------------------------------------------------- running actions

// What an action does to the program.
class PanelActionHost {
public:
    virtual ~PanelActionHost() = default;
    // The data of the main tree's selected node (also for object nodes), -1
    // when none is selected.
    virtual int SelectedNodeData() = 0;
    // Selects (and so opens) the first node with that ID and an image index
    // of 7 or less; nothing when none has it.
    virtual void FindNode(int id) = 0;
    // Opens the selected node again (the tree's change handler).
    virtual void ReopenSelectedNode() = 0;
    // The placement option PPType.
    virtual int PanelPlacement() = 0;
    virtual void HidePanel() = 0;
    virtual void ShowPanel() = 0;
    // The selected node has a parameter window and it was cancelled.
    virtual bool ParameterWindowCancelled() = 0;
    // Makes the first object of that kind whose name, trimmed, equals `name`
    // current; false when there is none.
    virtual bool LocateObjectByName(PanelObjectKind kind, const QString& name) = 0;
    // The user's right to the current node's objects of that kind.
    virtual bool MayOpenObject(PanelObjectKind kind) = 0;
    virtual void OpenObject(PanelObjectKind kind) = 0;
    virtual bool MayRunProcessing() = 0;
    virtual void RunProcessingGroup(const QString& group) = 0;
    virtual bool MayRunExchange() = 0;
    virtual void RunExchangeGroup(const QString& group) = 0;
    virtual void SwitchPanel(const QString& name) = 0;
    virtual void RunMenuItem(const QString& name) = 0;
    // "没有调用该功能的权限或该功能不存在!"
    virtual void ShowNoRightMessage() = 0;
};

// Runs the action keyed by `itemName` in `tree`; nothing when the item has
// none or its code is not 0 to 4.
void RunPanelAction(const TTreeView* tree, const QString& itemName, PanelActionHost& host);

// Whether a function area may be used: false when its action opens a node
// that `nodeExists` does not find; then its Hint becomes "该功能无法调用"
// and ShowHint is set.
bool MarkFunctionAreaUsable(TControl* area, const TTreeView* tree, const std::function<bool(int)>& nodeExists);
// The same with the area's action already looked up.
bool MarkFunctionAreaUsable(TControl* area, const std::optional<PanelAction>& action,
                            const std::function<bool(int)>& nodeExists);
