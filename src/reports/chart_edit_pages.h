#pragma once
// The property pages of the chart designer: the chart pages ("全局",
// "坐标系" with its six sub-pages, "标题", "图例", "面板", "分页", "墙面",
// "立体") and the series format pages ("折线格式", "柱图格式", "饼图格式",
// "点", "折线柱图全局", "饼图全局", "标志"). Every control is one row of a
// table: the page it sits on, its name, kind and caption, and the property
// it edits below a part of the chart (the chart, the current axis, title or
// wall, the current series). One binder builds the controls from the rows,
// loads a page when it is shown (signals blocked: looking at a page writes
// nothing back) and writes a control's value into its property at once.
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>

class QWidget;
class TChartEditDlg;
class TPersistent;

enum class ChartControlKind {
    Check,    // its state is the Boolean property
    Spin,     // a whole number (a fractional box for a floating-point property)
    Edit,     // its text
    Memo,     // its lines
    Radio,    // a radio group: the item index
    List,     // a drop-down list: the item index
    Color,    // a button opening the colour dialog
    Font,     // a button opening the font dialog
    Picture,  // a button opening the picture-open dialog
    Scroll,   // a scroll bar 0 to 100 with the value shown beside it
};

// The part of the chart a row's property belongs to.
enum class ChartPart { Chart, Axis, Title, Wall, Series };

struct ChartControlRow {
    const char* page;      // object name of the page
    const char* group;     // caption of the group box it sits in (empty: none)
    const char* name;      // the control's name
    ChartControlKind kind;
    const char* caption;
    ChartPart part;
    const char* path;      // the property below the part
    QStringList items = {};
    int minimum = INT_MIN;   // spin boxes: the smallest value accepted
    bool flat = false;       // the chart is drawn flat: the value is stored only
    const char* seriesClass = nullptr;  // Series rows: the class it applies to (nullptr: every series)
};

// Every control of the property pages, page by page.
const QList<ChartControlRow>& ChartControlRows();
// The pages that have rows, in the designer's order (object names).
QStringList ChartPropertyPages();

class ChartPageBinder : public QObject {
    Q_OBJECT
public:
    explicit ChartPageBinder(TChartEditDlg& dialog);

    // Builds the controls of every page.
    void Build();
    // Loads the controls of a page from the chart (nothing is written back).
    void LoadPage(const QString& page);
    // The control of a row by name, or nullptr.
    QWidget* Control(const QString& name) const;
    // The object a row's property belongs to now (nullptr: none, as a
    // series row without a current series).
    TPersistent* Target(const ChartControlRow& row) const;
    // The row's property path now (the legend margin follows the position).
    QString PathOf(const ChartControlRow& row) const;

    // Sets the control's value as the user does (its change handler runs).
    void SetByUser(const QString& name, const QVariant& value);

    // The designer's handlers by name: a control's name and its event
    // ("SpinEditMarginTopChange", "CheckBoxClipPointsClick",
    // "ButtonLegendFontClick", "BitBtnNextPageClick") runs that control's
    // handler on its current value; a page's name and "Show"
    // ("TabSheetLegendShow") loads the page. False for a name that is none.
    bool RunHandler(const QString& handler);
    // The handler name of a row's control.
    static QString HandlerName(const ChartControlRow& row);

private:
    void changed(const ChartControlRow& row);
    void load(const ChartControlRow& row);
    // Puts a value into a control (its handler runs unless its signals are blocked).
    void setControl(const ChartControlRow& row, QWidget* control, const QVariant& value);
    void afterChange(const ChartControlRow& row);
    void refreshPaging();
    TChartEditDlg& dlg_;
    QHash<QString, QWidget*> controls_;
    QHash<QString, const ChartControlRow*> rows_;
    bool loading_ = false;
};
