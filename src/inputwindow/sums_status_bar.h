#pragma once
// TStatusBar: the sums bar under a grid of the input window. One panel per
// visible grid column that has a field, laid side by side on a strip that
// slides sideways with the grid's columns; the bar itself keeps the grid's
// width and clips the strip. It belongs to the grid's parent, carries the
// grid's Tag and follows the grid's place and width.
#include <QFrame>
#include <QList>
#include <QPointer>

class QLabel;

class TStatusBar : public QFrame {
    Q_OBJECT
public:
    // A bar under `grid`, in the grid's parent widget.
    TStatusBar(QWidget* grid, int panels);

    int Tag = 0;
    QWidget* Grid() const { return grid_; }

    int PanelCount() const { return int(panels_.size()); }
    QString PanelText(int index) const;
    void SetPanelText(int index, const QString& text);
    int PanelWidth(int index) const;
    void SetPanelWidth(int index, int width);
    // The strip's left edge in the bar (negative while the grid is scrolled).
    int StripLeft() const;
    void SetStripLeft(int left);
    // The bar's height, taken from below the grid.
    static int BarHeight() { return 19; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void layoutPanels();
    QPointer<QWidget> grid_;
    QWidget* strip_ = nullptr;
    QList<QLabel*> panels_;
};
