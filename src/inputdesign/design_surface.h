#pragma once
// The way of working every designer of the system shares (input windows,
// parameter windows, command panels, reports), as plain classes without
// widgets: hit testing of the controls of a container, the eight grips of the
// selection box and resizing with them, dragging a control's outline, naming
// new controls, copying a control by a table of rules, the selection and the
// modified flag. Each designer is a variant: its palette, its hit rules, its
// copy table and its storage differ; the Qt surface over these classes is
// DesignSurfaceView (design_surface_view.h).
#include "platform/components/components.h"

#include <QColor>
#include <QFont>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <array>
#include <functional>
#include <optional>

// A control's place: Left, Top, Width, Height in its parent's coordinates.
struct DesignBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const DesignBounds&) const = default;
};
DesignBounds BoundsOf(const TControl* control);
void SetBoundsOf(TControl* control, const DesignBounds& bounds);
// Left <= x <= Left + Width and Top <= y <= Top + Height: both edges count.
bool DesignBoundsContain(const DesignBounds& bounds, const QPoint& point);

// Where a new control goes so that it covers none of `neighbours`: down from
// `wanted`, below each neighbour it would cover, keeping its left edge and
// size. A neighbour that holds the wanted top-left corner is the one the
// control was put on (a shape or a frame behind it) and does not count.
DesignBounds ClearOfNeighbours(const DesignBounds& wanted, const QList<DesignBounds>& neighbours);

// Whether a component is of exactly that class (a descendant does not count); false for none.
bool IsDesignClass(const TComponent* component, const char* className);

// ---------------------------------------------------------------- hit testing

// Which of a container's controls a press can hit.
struct DesignHitRule {
    int SkipFirst = 0;         // candidates skipped at the start (a control grid's row panel)
    QStringList NeverNames;    // names never hit (any case)
    QStringList NeverClasses;  // classes never hit (exact class, a descendant still counts)
    QStringList OnlyClasses;   // when not empty: the only classes hit (exact class)
};
// The first candidate, in order, whose bounds hold the point and that the rule allows.
TControl* DesignHitTest(const QList<TControl*>& candidates, const QPoint& point, const DesignHitRule& rule);
// The controls among the components a container owns, in ownership order.
QList<TControl*> OwnedControls(const TComponent* owner);
// A container's child controls, in z-order.
QList<TControl*> ChildControls(const TControl* parent);

// ---------------------------------------------------------------- grips

enum class DesignGrip { LeftTop, Top, RightTop, Left, Right, LeftBottom, Bottom, RightBottom };
inline constexpr int DesignGripCount = 8;
inline constexpr int DesignGripSize = 6;
// "BoxLeftTop", "BoxTop", ... the names the grips have in every designer.
QString DesignGripName(DesignGrip grip);
std::optional<DesignGrip> DesignGripNamed(const QString& name);
// Which directions a grip follows the pointer in.
bool DesignGripMovesHorizontally(DesignGrip grip);
bool DesignGripMovesVertically(DesignGrip grip);
// Half of a size rounded to the nearest integer, ties to the even one.
int HalfRoundedToEven(int size);
// The top-left corner of a grip around a control: its anchor point less 3.
QPoint DesignGripPosition(const DesignBounds& bounds, DesignGrip grip);

// The grips' positions and their drag: a press on a grip starts dragging
// (with a control selected), each move over the dragged grip moves it by the
// pointer's offset inside it along its directions, the release resizes the
// control by the distance the last dragged grip moved from a grip that did
// not move, and the grips are placed around the new bounds.
class DesignGripDrag {
public:
    enum State { Dragging = 0, Idle = 2 };

    void Place(const DesignBounds& bounds);
    QPoint Position(DesignGrip grip) const { return positions_[size_t(grip)]; }
    State DragState() const { return state_; }
    std::optional<DesignGrip> LastGrip() const { return last_; }

    // A press on a grip: dragging when a control is selected.
    void Press(bool controlSelected, const QPoint& pointerInGrip);
    // A move over `grip` while dragging; true when the grip moved.
    bool Move(DesignGrip grip, const QPoint& pointerInGrip);
    // A release: idle again; the bounds after the last dragged grip's move
    // (`current` when no grip was ever dragged). The caller places the grips
    // around what it applies.
    DesignBounds Release(const DesignBounds& current);

private:
    std::array<QPoint, DesignGripCount> positions_{};
    State state_ = Idle;
    std::optional<DesignGrip> last_;
    QPoint pointer_;
};

// ---------------------------------------------------------------- outline drag

// Moving a control by dragging its outline: the outline starts on the
// control's bounds and follows the pointer; the control takes the outline's
// bounds when the button is released.
class DesignOutlineDrag {
public:
    void Begin(const DesignBounds& bounds, const QPoint& pointer);
    bool Active() const { return active_; }
    // The outline after the pointer moved to `pointer` (same coordinates as Begin's).
    DesignBounds Move(const QPoint& pointer);
    DesignBounds Outline() const { return outline_; }
    // Ends the drag and returns where the control goes.
    DesignBounds End();
    void Cancel() { active_ = false; }

private:
    bool active_ = false;
    DesignBounds start_;
    DesignBounds outline_;
    QPoint press_;
};

// ---------------------------------------------------------------- naming

// `stem` followed by the smallest number n from 0 for which `taken` refuses
// the candidate.
QString FirstFreeDesignName(const QString& stem, const std::function<bool(const QString&)>& taken);
// Whether `owner` owns a component of that name (any case).
bool OwnsComponentNamed(const TComponent* owner, const QString& name);

// ---------------------------------------------------------------- copying

// How a control is copied: the class of the copy, how far it is shifted right
// and down, and the properties copied besides Width, Height and Enabled
// (a dotted path copies one property of a sub-object).
struct DesignCopyRule {
    QString CopyClass;
    int Offset = 2;
    QStringList Properties;
    bool CopyColor = true;
};
// Creates the copy with the given owner, parent and name: the source's Width
// and Height, Left and Top shifted by the rule's offset, its Enabled state,
// its Color (when the rule says so) and the rule's properties.
TControl* CopyDesignControl(const TControl* source, const DesignCopyRule& rule, TComponent* owner, TControl* parent,
                            const QString& name);

// ---------------------------------------------------------------- state

// The one selected control of a design (none when it is freed).
class DesignSelection {
public:
    TControl* Control() const { return control_.data(); }
    bool Empty() const { return !control_; }
    void Select(TControl* control) { control_ = control; }
    void Clear() { control_ = nullptr; }

private:
    QPointer<TControl> control_;
};

// A designer's unsaved-changes flag and the library's flag it sets with it.
class DesignModifiedFlag {
public:
    DesignModifiedFlag(bool& own, bool* library) : own_(own), library_(library) {}
    void Mark()
    {
        own_ = true;
        if (library_)
            *library_ = true;
    }
    void Clear() { own_ = false; }
    bool IsSet() const { return own_; }

private:
    bool& own_;
    bool* library_;
};

// ---------------------------------------------------------------- fonts and colours

// A stored font (TFont: Name, Height in pixels with a negative character
// height, Style) as a QFont and back; the font's Color is left alone.
QFont DesignFontToQFont(const TPersistent* font);
void SetDesignFontFromQFont(TPersistent* font, const QFont& qfont);
// A colour as the stored colour value (blue, green, red from the high byte down).
qint32 DesignColorOf(const QColor& color);
// The whole number a designer's row holds (blanks around it allowed), else
// `fallback`; `fellBack` says which.
int DesignNumberOr(const QString& text, int fallback, bool* fellBack = nullptr);
// The integer a designer's number edit holds (blanks around it allowed);
// anything else raises the conversion error "'x' is not a valid integer value".
int DesignStrictInt(const QString& text);
