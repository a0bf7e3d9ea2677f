#pragma once
// The run-time view of the multi-record control grid (TDBCtrlGrid): its row
// panel is repeated once per record of the grid's data set, RowCount by
// ColCount panels of PanelWidth by PanelHeight. The panel of the current
// record holds the live controls; the other panels are drawn as copies of the
// same controls showing their own record. Clicking a copy, the scroll bar,
// the wheel and the arrow and page keys move the data set's current record.
#include "platform/components/views.h"

#include <QFrame>
#include <QPointer>
#include <vector>

class QScrollBar;
class TDataSet;
class TDataSource;
class TDBCtrlGrid;

// Why a control grid's stored panel counts and sizes cannot be shown (more
// panels than a window can hold, or a grid wider or higher than a window
// can be), or an empty text when they can.
QString CtrlGridSizeProblem(const TControl* grid);

class TDBCtrlGridView : public QFrame, public TRunView {
    Q_OBJECT
public:
    TDBCtrlGridView(TControl* control, QWidget* parent);
    ~TDBCtrlGridView() override;

    QWidget* PanelHost() override;
    // The data set whose records the panels show: that of the first data
    // control of the row panel with a data source, else the grid's own.
    TDataSet* DataSet() const;
    int PanelCount() const;
    // The panel at a position (0 = top left), in view coordinates.
    QRect PanelRect(int index) const;
    // The record (visible row of the data set) shown in the first panel.
    int TopRecord() const { return top_; }
    // The panel of the current record, -1 when the data set shows none.
    int CurrentPanel() const;
    // The record a point lies on, -1 for none.
    int RecordAt(const QPoint& pos) const;
    QScrollBar* ScrollBar() const { return bar_; }
    // Moves the current record by `distance` records; false when the move
    // was refused (the data set's error has been reported).
    bool MoveBy(int distance);

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    class LivePanel;
    friend class LivePanel;
    int intProp(const char* name) const;
    bool vertical() const;
    bool handleKey(int key, Qt::KeyboardModifiers mods);
    void rebind();
    void adjustSize();
    void layoutGrid();
    void paintCopy(QPainter& p, const QRect& r, int record);
    void paintPanelBorder(QPainter& p, const QRect& r) const;
    QColor panelColor(bool selected) const;
    bool focusInside() const;

    QPointer<TDBCtrlGrid> grid_;
    LivePanel* panel_ = nullptr;
    QScrollBar* bar_ = nullptr;
    QPointer<TDataSet> dataSet_;
    std::vector<QMetaObject::Connection> dataConnections_;
    std::vector<QMetaObject::Connection> childConnections_;
    int top_ = 0;
    bool adjusting_ = false;
    bool scrolling_ = false;
};
