#pragma once
// Pieces the flow-chart editor's dialogs share: a colour box, the
// OK/Cancel/Apply row, the check list of options and the placement of the
// property dialogs at the right edge of the screen.
#include "platform/graph/simple_graph.h"

#include <QColor>
#include <QFont>
#include <QPushButton>
#include <QStringList>
#include <functional>

class QButtonGroup;
class QDialog;
class QHBoxLayout;
class QListWidget;

// A button showing a colour; a click opens the colour dialog preset with it
// and takes the chosen colour on OK.
class TColorBox : public QPushButton {
    Q_OBJECT
public:
    explicit TColorBox(QWidget* parent = nullptr);
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    void Choose();

private:
    QColor color_;
};

// The property dialogs stand at the right edge of the screen: left = screen
// width - dialog width - 30, top = 50.
void PlaceAtRightEdge(QDialog& dialog);

// "OK" (default, closes with OK), "Cancel" and, when `apply` is given, "Apply"
// (writes without closing). Buttons are named ButtonOK, ButtonCancel, ButtonApply.
QHBoxLayout* DialogButtons(QDialog& dialog, const std::function<void()>& apply);

// A check list of options; item i stands for bit `bits[i]`.
QListWidget* OptionsList(const QStringList& captions, QWidget* parent);
void SetOptionChecks(QListWidget* list, const QList<unsigned>& bits, unsigned value);
// The value with the listed bits set as their items are checked.
unsigned OptionChecks(const QListWidget* list, const QList<unsigned>& bits, unsigned value);

// "Change Font...": the font dialog preset with `font`; true with `font`
// changed on OK.
bool ChangeFont(QFont& font);

// A radio group box with its items (ids 0, 1, ...; the first checked) added to `row`.
QButtonGroup* RadioColumn(QDialog& dialog, QHBoxLayout* row, const QString& title, const QStringList& items,
                          const char* name);

// Writes to every object, the changes batched in one update of the graph
// that owns the first.
template <class T>
void WriteToEach(const QList<T*>& objects, const std::function<void(T&)>& write)
{
    if (objects.isEmpty())
        return;
    TSimpleGraphDoc* graph = objects.first()->Owner();
    if (graph)
        graph->BeginUpdate();
    for (T* o : objects)
        write(*o);
    if (graph)
        graph->EndUpdate();
}
