/*
 * Builds the chart designer's property pages from the table ChartControlRows() and keeps their
 * controls in step with the live chart. Build creates a widget for each row and connects it to
 * changed. LoadPage copies properties into one page's controls; changed writes a control back at
 * once, and afterChange refreshes what depends on it. Both directions find their object through
 * Target and their property through PathOf, so they follow the current axis, title, wall or
 * series. RunHandler and SetByUser enter the same paths by name. Build has to come first, since
 * the others look controls up in controls_.
 */
#include "reports/chart_edit_pages.h"

#include "platform/exception_path.h"
#include "inputdesign/design_panel_settings.h"
#include "platform/chart/chart.h"
#include "platform/components/font_convert.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/dialogs/dialog_service.h"
#include "reports/chart_edit_controls.h"
#include "reports/chart_edit_dlg.h"
#include "reports/form_chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

namespace {

// The position in this array is the item index of RadioGroupCurAxis, in load as well as in
// changed, so the order must match the group's items. Both loops and range checks use the literal
// 5; for kWalls and RadioGroupCurWall the same holds with 3.
const char* const kAxes[] = {"LeftAxis", "RightAxis", "TopAxis", "BottomAxis", "DepthAxis"};
const char* const kWalls[] = {"LeftWall", "BottomWall", "BackWall"};
// The sub-pages of "坐标系".
const std::pair<const char*, const char*> kAxisPages[] = {{"TabSheetScales", "刻度"}, {"TabSheetTitle", "标题"},
                                                          {"TabSheetLabels", "标签"}, {"TabSheetTicks", "标号"},
                                                          {"TabSheetMinor", "副标"},  {"TabSheetPosition", "位置"}};
const QString kFlatNote = QStringLiteral("(仅保存，平面绘制)");

QString u(const char* text) { return QString::fromUtf8(text); }

// Tells changed whether a whole-number spin box edits a floating point property. The path is
// walked to the object holding its last part; a path that does not resolve counts as not floating,
// and the value is then written as an integer. The const_cast only serves the resolver's
// signature.
bool isFloat(const TPersistent* target, const QString& path)
{
    QString last;
    TPersistent* holder = ResolvePropPath(const_cast<TPersistent*>(target), path, last);
    const TPropInfo* p = holder ? holder->FindProp(last) : nullptr;
    return p && p->Kind == TPropKind::Float;
}

// A Qt colour as the stored colour value (red in the low byte).
qint32 colorValue(const QColor& c) { return qint32(c.red() | (c.green() << 8) | (c.blue() << 16)); }

// The series with the most points decides the number of pages, rounded up: 25 points at 10 per
// page give (25 + 9) / 10 = 3. The result is at least 1, also for a chart without points or with
// paging off, and the qBound(1, page, pages) calls rely on that.
int pageCount(const TDBChart& chart)
{
    const int perPage = GetPropValue(&chart, QStringLiteral("MaxPointsPerPage")).toInt();
    if (perPage <= 0)
        return 1;
    int most = 0;
    for (const TChartSeries* s : chart.SeriesList())
        most = qMax(most, s->Count());
    return qMax(1, (most + perPage - 1) / perPage);
}

}  // namespace

// The dialog is the QObject parent and so deletes the binder, which keeps the reference dlg_ valid
// for the binder's lifetime.
ChartPageBinder::ChartPageBinder(TChartEditDlg& dialog) : QObject(&dialog), dlg_(dialog) {}

QWidget* ChartPageBinder::Control(const QString& name) const { return controls_.value(name); }

// Resolved anew on each call and not cached, because the current axis, title, wall and series
// change while the dialog is open. A null result makes load disable the control and makes changed
// do nothing.
TPersistent* ChartPageBinder::Target(const ChartControlRow& row) const
{
    switch (row.part) {
    case ChartPart::Chart: return dlg_.Chart();
    case ChartPart::Axis: return dlg_.CurAxis;
    case ChartPart::Title: return dlg_.CurTitle;
    case ChartPart::Wall: return dlg_.CurWall;
    case ChartPart::Series:
        // A row may name the series class it applies to; a null seriesClass accepts whichever
        // series is current. With another class, or with no series chosen, the row has no target.
        if (!CurSeries || (row.seriesClass && !CurSeries->InheritsFrom(QString::fromLatin1(row.seriesClass))))
            return nullptr;
        // The axis settings of a series belong to lines and bars only.
        if (CurSeries->SeriesKind() == TChartSeries::Kind::Pie &&
            QByteArray(row.page) == "TabSheetGeneralLineBar" && QByteArray(row.path).contains("Axis"))
            return nullptr;
        return CurSeries;
    }
    return nullptr;
}

QString ChartPageBinder::PathOf(const ChartControlRow& row) const
{
    // One spin box serves two margins, chosen by where the legend stands: Alignment 0 or 1 edits
    // Legend.HorizMargin, a higher value Legend.VertMargin. A new legend position therefore has to
    // reload the page, which afterChange does for RadioGroupLegendPosition.
    if (QByteArray(row.name) == "SpinEditLegendMargin" && dlg_.Chart()) {
        const int position = GetPropValue(dlg_.Chart(), QStringLiteral("Legend.Alignment")).toInt();
        return position <= 1 ? QStringLiteral("Legend.HorizMargin") : QStringLiteral("Legend.VertMargin");
    }
    return QString::fromLatin1(row.path);
}

// The dialog's tab pages must already exist under their object names, because formOf finds them
// with findChild and uses the result unchecked. The axis sub-pages are created first for the same
// reason.
void ChartPageBinder::Build()
{
    // "坐标系" holds its six sub-pages under its own controls.
    auto* axisTabs = new QTabWidget;
    axisTabs->setObjectName(QStringLiteral("PageControlAxis"));
    for (const auto& [name, caption] : kAxisPages) {
        auto* page = new QWidget;
        page->setObjectName(QString::fromLatin1(name));
        axisTabs->addTab(page, u(caption));
    }
    // Connected only after the pages were added: a QTabWidget emits currentChanged for its first
    // tab, which would call LoadPage while no controls exist yet.
    connect(axisTabs, &QTabWidget::currentChanged, this, [this, axisTabs](int index) {
        GuardedCall([&] { LoadPage(axisTabs->widget(index)->objectName()); });
    });

    QHash<QString, QFormLayout*> forms;  // page or "page|group" -> its form
    auto formOf = [&](const ChartControlRow& row) {
        const QString page = QString::fromLatin1(row.page);
        const QString key = page + QLatin1Char('|') + u(row.group);
        // Page forms are stored under the page name alone and group forms under "page|group". A
        // row without a group therefore misses here and goes on to the page form below.
        if (QFormLayout* f = forms.value(key))
            return f;
        QFormLayout* pageForm = forms.value(page);
        if (!pageForm) {
            // The axis sub-pages are not found in the dialog as long as axisTabs has no parent
            // there, hence the second search in axisTabs itself. They join the dialog when the
            // form of TabSheetAxis is built.
            QWidget* pageWidget = dlg_.findChild<QWidget*>(page);
            if (!pageWidget)
                pageWidget = axisTabs->findChild<QWidget*>(page);
            auto* scroll = new QScrollArea;
            scroll->setWidgetResizable(true);
            scroll->setFrameShape(QFrame::NoFrame);
            auto* body = new QWidget;
            auto* column = new QVBoxLayout(body);
            pageForm = new QFormLayout;
            column->addLayout(pageForm);
            column->addStretch();
            scroll->setWidget(body);
            // A widget can have only one layout. A page that already has a grid gets the scroll
            // area in its first column across two rows; a page reaching the other branch must not
            // have a layout yet, as a new one is installed on it.
            auto* grid = qobject_cast<QGridLayout*>(pageWidget->layout());
            if (grid) {
                grid->addWidget(scroll, 0, 0, 2, 1);  // "全局": beside printing and export
            } else {
                auto* layout = new QVBoxLayout(pageWidget);
                layout->setContentsMargins(2, 2, 2, 2);
                layout->addWidget(scroll);
                if (page == QLatin1String("TabSheetAxis"))
                    layout->addWidget(axisTabs, 1);
            }
            forms.insert(page, pageForm);
        }
        // The group is never tested for null, so a row outside any group must carry an empty
        // string. Rows with the same page and group share one box, placed where the first of them
        // appears.
        if (!*row.group)
            return pageForm;
        auto* box = new QGroupBox(u(row.group));
        auto* f = new QFormLayout(box);
        pageForm->addRow(box);
        forms.insert(key, f);
        return f;
    };

    // The connections below capture row by reference and rows_ keeps its address, so
    // ChartControlRows() must return a table that outlives the binder and is not changed or moved
    // after Build.
    for (const ChartControlRow& row : ChartControlRows()) {
        QFormLayout* form = formOf(row);
        const QString name = QString::fromLatin1(row.name);
        const QString caption = u(row.caption);
        QWidget* control = nullptr;
        QWidget* field = nullptr;
        QString label;
        switch (row.kind) {
        case ChartControlKind::Check: {
            auto* box = new QCheckBox(caption);
            connect(box, &QCheckBox::toggled, this, [this, &row] { changed(row); });
            control = box;
            break;
        }
        case ChartControlKind::Spin: {
            // These properties take fractions and get a QDoubleSpinBox; other Spin rows get a
            // QSpinBox. The choice is made only here: setControl and changed recognise the widget
            // by its type, so a new fractional property has to be added to this condition.
            const bool fractional = (row.part == ChartPart::Axis && (QByteArray(row.path) == "Maximum" ||
                                                                     QByteArray(row.path) == "Minimum" ||
                                                                     QByteArray(row.path).endsWith("Position") ||
                                                                     QByteArray(row.path) == "PositionPercent")) ||
                                    QByteArray(row.path) == "YOrigin" || QByteArray(row.path) == "OtherSlice.Value";
            if (fractional) {
                auto* spin = new QDoubleSpinBox;
                spin->setDecimals(4);
                // INT_MIN in the table stands for no lower limit and becomes -1e12, while a row
                // with minimum 0 gets the range 0 to 1e12. The range is set before connecting,
                // since it can move the value and emit valueChanged.
                spin->setRange(row.minimum == INT_MIN ? -1e12 : row.minimum, 1e12);
                connect(spin, &QDoubleSpinBox::valueChanged, this, [this, &row] { changed(row); });
                control = spin;
            } else {
                auto* spin = new QSpinBox;
                spin->setRange(row.minimum, INT_MAX);
                connect(spin, &QSpinBox::valueChanged, this, [this, &row] { changed(row); });
                control = spin;
            }
            label = caption;
            break;
        }
        case ChartControlKind::Edit: {
            auto* edit = new QLineEdit;
            // textEdited fires for typing only and not for setText, so filling the field never
            // looks like an edit. The activated signal of the lists below behaves likewise, which
            // is why SetByUser calls changed itself for these two kinds.
            connect(edit, &QLineEdit::textEdited, this, [this, &row] { changed(row); });
            control = edit;
            label = caption;
            break;
        }
        case ChartControlKind::Memo: {
            auto* memo = new QPlainTextEdit;
            memo->setMaximumHeight(60);
            connect(memo, &QPlainTextEdit::textChanged, this, [this, &row] { changed(row); });
            control = memo;
            break;
        }
        case ChartControlKind::Radio: {
            auto* group = new TChartRadioGroup(caption, row.items, row.items.size() > 4 ? 2 : 1);
            // OnClick is a callback and not a Qt signal, so the QSignalBlocker in load does not
            // hold it back; while a page loads, loading_ is what stops it in changed.
            group->OnClick = [this, &row] { changed(row); };
            control = group;
            break;
        }
        case ChartControlKind::List: {
            auto* list = new QComboBox;
            list->addItems(row.items);
            connect(list, &QComboBox::activated, this, [this, &row] { changed(row); });
            control = list;
            label = caption;
            break;
        }
        case ChartControlKind::Color:
        case ChartControlKind::Font:
        case ChartControlKind::Picture: {
            auto* button = new QPushButton(caption);
            connect(button, &QPushButton::clicked, this, [this, &row] { changed(row); });
            control = button;
            break;
        }
        case ChartControlKind::Scroll: {
            auto* bar = new QScrollBar(Qt::Horizontal);
            bar->setRange(0, 100);
            auto* value = new QLabel(QStringLiteral("0"));
            // load and changed find this label by name below the scroll bar's parent widget. Bar
            // and label must therefore stay in the same pair widget, and the suffix must be the
            // same in all three places.
            value->setObjectName(name + QStringLiteral("Value"));
            value->setMinimumWidth(30);
            auto* pair = new QWidget;
            auto* h = new QHBoxLayout(pair);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(bar, 1);
            h->addWidget(value);
            connect(bar, &QScrollBar::valueChanged, this, [this, &row] { changed(row); });
            control = bar;
            field = pair;
            label = caption;
            break;
        }
        }
        control->setObjectName(name);
        // control is the widget that holds the value and is registered by name; field is what goes
        // into the form and may be a wrapper around it. Keep the two apart, because the casts in
        // load and changed expect the bare control.
        if (!field)
            field = control;
        // Properties that are stored but have no effect on the flat drawing get a greyed note
        // beside them. The control itself stays enabled and keeps writing its value. A scroll bar
        // ends up in two nested wrappers, with its value label still in the inner one.
        if (row.flat) {
            auto* pair = new QWidget;
            auto* h = new QHBoxLayout(pair);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(field, 1);
            auto* note = new QLabel(kFlatNote);
            note->setEnabled(false);
            h->addWidget(note);
            field = pair;
            control->setToolTip(QStringLiteral("保存在图形中；Qt Charts 以平面绘制"));
        }
        if (label.isEmpty())
            form->addRow(field);
        else
            form->addRow(label, field);
        controls_.insert(name, control);
        rows_.insert(name, &row);
    }

    // Paging: the page buttons and the number of pages.
    if (QFormLayout* paging = forms.value(QStringLiteral("TabSheetPaging"))) {
        auto* label = new QLabel;
        label->setObjectName(QStringLiteral("LabelOfPage"));
        auto* buttons = new QWidget;
        auto* h = new QHBoxLayout(buttons);
        h->setContentsMargins(0, 0, 0, 0);
        const std::pair<const char*, const char*> pageButtons[] = {
            {"BitBtnFirstPage", "第一页"}, {"BitBtnPrePage", "上页"}, {"BitBtnNextPage", "下页"}, {"BitBtnLastPage", "最后一页"}};
        for (const auto& [name, hint] : pageButtons) {
            auto* b = new QPushButton(u(hint));
            b->setObjectName(QString::fromLatin1(name));
            b->setToolTip(u(hint));
            h->addWidget(b);
            // The page buttons and the page label enter controls_ but not rows_, as no table row
            // describes them. SetByUser therefore ignores them, and RunHandler reaches the buttons
            // through a branch of its own.
            controls_.insert(b->objectName(), b);
            // The name is captured as a QByteArray so that the comparisons below compare text;
            // with the const char* from the table they would compare pointers.
            connect(b, &QPushButton::clicked, this, [this, name = QByteArray(name)] {
                GuardedCall([&] {
                    TDBChart* chart = dlg_.Chart();
                    if (!chart)
                        return;
                    const int pages = pageCount(*chart);
                    const bool paging = GetPropValue(chart, QStringLiteral("MaxPointsPerPage")).toInt() > 0;
                    int page = GetPropValue(chart, QStringLiteral("Page")).toInt();
                    if (name == "BitBtnFirstPage")
                        page = 1;
                    else if (name == "BitBtnPrePage" && paging && page > 1)
                        --page;
                    else if (name == "BitBtnNextPage" && paging && page < pages)
                        ++page;
                    else if (name == "BitBtnLastPage")
                        page = pages;
                    // The bound also covers First and Last and a page left over from an earlier
                    // setting. With 25 points at 10 per page, Next on page 3 stays on 3; with
                    // paging off there is one page, so each button ends on page 1.
                    SetPropValue(chart, QStringLiteral("Page"), qBound(1, page, pages));
                    refreshPaging();
                });
            });
        }
        paging->addRow(buttons);
        paging->addRow(label);
        controls_.insert(label->objectName(), label);
    }
}

void ChartPageBinder::LoadPage(const QString& page)
{
    loading_ = true;
    // Clears the flag on every way out, also when reading a property throws. A flag left set would
    // make changed ignore all later edits.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{loading_};
    if (page == QLatin1String("TabSheetAxis") && dlg_.Chart()) {
        // The axis the radio group names is the current one.
        if (!dlg_.CurAxis)
            dlg_.CurAxis = dlg_.Chart()->Part(QStringLiteral("LeftAxis"));
    }
    for (const ChartControlRow& row : ChartControlRows())
        if (page == QLatin1String(row.page))
            load(row);
    if (page == QLatin1String("TabSheetAxis"))
        if (auto* tabs = dlg_.findChild<QTabWidget*>(QStringLiteral("PageControlAxis")))
            LoadPage(tabs->currentWidget()->objectName());
    if (page == QLatin1String("TabSheetPaging"))
        refreshPaging();
}

void ChartPageBinder::load(const ChartControlRow& row)
{
    QWidget* control = controls_.value(QString::fromLatin1(row.name));
    TDBChart* chart = dlg_.Chart();
    TPersistent* target = Target(row);
    if (!control || !chart)
        return;
    // A control without a target is greyed out and keeps the value it last showed, since there is
    // nothing to read.
    control->setEnabled(target != nullptr);
    if (!target)
        return;
    // Needed besides loading_, because changed also calls load after a failed write, when loading_
    // is not set. Without it, restoring the old value would run changed again.
    const QSignalBlocker block(control);
    const QByteArray name(row.name);
    // The choosers of the current axis, title and wall.
    if (name == "RadioGroupCurAxis") {
        // The choosers show which object is current and not a property value, so they are matched
        // by comparing parts: if CurAxis is the chart's TopAxis, item 2 is selected.
        for (int i = 0; i < 5; ++i)
            if (chart->Part(QString::fromLatin1(kAxes[i])) == dlg_.CurAxis)
                static_cast<TChartRadioGroup*>(control)->SetItemIndex(i);
        return;
    }
    if (name == "ComboBoxTitleSelect") {
        static_cast<QComboBox*>(control)->setCurrentIndex(dlg_.CurTitle == chart->Part(QStringLiteral("Foot")) ? 1 : 0);
        return;
    }
    if (name == "RadioGroupCurWall") {
        for (int i = 0; i < 3; ++i)
            if (chart->Part(QString::fromLatin1(kWalls[i])) == dlg_.CurWall)
                static_cast<TChartRadioGroup*>(control)->SetItemIndex(i);
        return;
    }
    const QString path = PathOf(row);
    const QVariant value = GetPropValue(target, path);
    if (name == "CheckBoxXRadiusAuto" || name == "CheckBoxYRadiusAuto") {
        // A radius of 0 means automatic, so the box is ticked exactly when the stored radius is 0.
        // The reverse mapping is in changed.
        static_cast<QCheckBox*>(control)->setChecked(value.toInt() == 0);
        return;
    }
    if (row.kind == ChartControlKind::Memo)
        setControl(row, control, GetPropValue(target, path + QStringLiteral(".Strings")).toStringList().join(QLatin1Char('\n')));
    else
        setControl(row, control, value);
    // The bar's signals are blocked here, so changed does not run to update the number beside it
    // and it has to be set separately.
    if (row.kind == ChartControlKind::Scroll)
        if (auto* shown = control->parentWidget()->findChild<QLabel*>(QString::fromLatin1(row.name) + QStringLiteral("Value")))
            shown->setText(QString::number(value.toInt()));
}

// Emits whatever signals the widget has: load calls it with signals blocked to show a value,
// SetByUser calls it unblocked so that the change reaches changed.
void ChartPageBinder::setControl(const ChartControlRow& row, QWidget* control, const QVariant& value)
{
    switch (row.kind) {
    case ChartControlKind::Check:
        static_cast<QCheckBox*>(control)->setChecked(value.toBool());
        break;
    case ChartControlKind::Spin:
        if (auto* d = qobject_cast<QDoubleSpinBox*>(control))
            d->setValue(value.toDouble());
        else
            static_cast<QSpinBox*>(control)->setValue(value.toInt());
        break;
    case ChartControlKind::Edit:
        static_cast<QLineEdit*>(control)->setText(value.toString());
        break;
    case ChartControlKind::Memo:
        static_cast<QPlainTextEdit*>(control)->setPlainText(value.toString());
        break;
    case ChartControlKind::Radio:
        static_cast<TChartRadioGroup*>(control)->SetItemIndex(value.toInt());
        break;
    case ChartControlKind::List:
        static_cast<QComboBox*>(control)->setCurrentIndex(value.toInt());
        break;
    case ChartControlKind::Scroll:
        static_cast<QScrollBar*>(control)->setValue(value.toInt());
        break;
    // These are buttons that open a dialog and have no value of their own to show.
    case ChartControlKind::Color:
    case ChartControlKind::Font:
    case ChartControlKind::Picture:
        break;
    }
}

void ChartPageBinder::changed(const ChartControlRow& row)
{
    if (loading_)
        return;
    GuardedCall([&] {
        QWidget* control = controls_.value(QString::fromLatin1(row.name));
        TDBChart* chart = dlg_.Chart();
        TPersistent* target = Target(row);
        if (!control || !chart || !target)
            return;
        const QByteArray name(row.name);
        if (name == "RadioGroupCurAxis") {
            const int i = static_cast<TChartRadioGroup*>(control)->ItemIndex();
            if (i >= 0 && i < 5)
                dlg_.CurAxis = chart->Part(QString::fromLatin1(kAxes[i]));
            // The choosers write nothing to the chart; they only switch the current object. The
            // page is then reloaded, including the sub-page shown, so that its controls display
            // the newly chosen axis.
            LoadPage(QStringLiteral("TabSheetAxis"));
            return;
        }
        if (name == "ComboBoxTitleSelect") {
            dlg_.CurTitle = chart->Part(static_cast<QComboBox*>(control)->currentIndex() == 0 ? QStringLiteral("Title")
                                                                                               : QStringLiteral("Foot"));
            LoadPage(QStringLiteral("TabSheetTitles"));
            return;
        }
        if (name == "RadioGroupCurWall") {
            const int i = static_cast<TChartRadioGroup*>(control)->ItemIndex();
            if (i >= 0 && i < 3)
                dlg_.CurWall = chart->Part(QString::fromLatin1(kWalls[i]));
            LoadPage(QStringLiteral("TabSheetWalls"));
            return;
        }
        const QString path = PathOf(row);
        // If a check or a write throws, the control is reset to the stored value and the exception
        // goes on to GuardedCall. afterChange then does not run, nor does it after a cancelled
        // dialog, which returns early.
        try {
            switch (row.kind) {
            case ChartControlKind::Check: {
                const bool on = static_cast<QCheckBox*>(control)->isChecked();
                if (name == "CheckBoxXRadiusAuto" || name == "CheckBoxYRadiusAuto") {
                    // Automatic: no radius of its own; otherwise the radius in the box.
                    const char* box = name == "CheckBoxXRadiusAuto" ? "SpinEditPieXRadius" : "SpinEditPieRadius";
                    const int radius = static_cast<QSpinBox*>(controls_.value(QString::fromLatin1(box)))->value();
                    // Switching automatic off must store at least 1: if the box shows 0, writing
                    // that 0 would mean automatic again and the reload in afterChange would tick
                    // the box once more.
                    SetPropValue(target, path, on ? 0 : qMax(1, radius));
                } else {
                    SetPropValue(target, path, on);
                }
                break;
            }
            case ChartControlKind::Spin: {
                if (auto* d = qobject_cast<QDoubleSpinBox*>(control)) {
                    // Checked before writing, so the axis never holds a crossed range through this
                    // path: with Minimum 10, entering 5 as Maximum throws and the box returns to
                    // the stored maximum. Equal limits are accepted.
                    const double v = d->value();
                    // An axis refuses a maximum below its minimum and the reverse.
                    if (path == QLatin1String("Maximum") && v < GetPropValue(target, QStringLiteral("Minimum")).toDouble())
                        throw EPropertyError(QStringLiteral("坐标轴的最大值不能小于最小值。"));
                    if (path == QLatin1String("Minimum") && v > GetPropValue(target, QStringLiteral("Maximum")).toDouble())
                        throw EPropertyError(QStringLiteral("坐标轴的最小值不能大于最大值。"));
                    SetPropValue(target, path, v);
                } else {
                    const int v = static_cast<QSpinBox*>(control)->value();
                    SetPropValue(target, path, isFloat(target, path) ? QVariant(double(v)) : QVariant(v));
                }
                break;
            }
            case ChartControlKind::Edit:
                SetPropValue(target, path, static_cast<QLineEdit*>(control)->text());
                break;
            case ChartControlKind::Memo: {
                const QString text = static_cast<QPlainTextEdit*>(control)->toPlainText();
                // An empty text needs its own case, because splitting an empty string yields a
                // list with one empty line and not an empty list.
                SetPropValue(target, path + QStringLiteral(".Strings"),
                             text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n')));
                break;
            }
            case ChartControlKind::Radio:
                SetPropValue(target, path, static_cast<TChartRadioGroup*>(control)->ItemIndex());
                break;
            case ChartControlKind::List: {
                int index = static_cast<QComboBox*>(control)->currentIndex();
                // The eighth bar style has no style of its own: the cone is drawn as a pyramid.
                if (name == "ComboBoxBarStyle" && index == 7)
                    index = 1;
                // An index of -1 means nothing is selected and is not written. A bar style of 7
                // was stored as 1, so the next load shows the list's second entry.
                if (index >= 0)
                    SetPropValue(target, path, index);
                break;
            }
            case ChartControlKind::Scroll: {
                const int v = static_cast<QScrollBar*>(control)->value();
                SetPropValue(target, path, v);
                if (auto* shown = control->parentWidget()->findChild<QLabel*>(QString::fromLatin1(row.name) +
                                                                               QStringLiteral("Value")))
                    shown->setText(QString::number(v));
                break;
            }
            case ChartControlKind::Color: {
                QColor color = ColorToQColor(GetPropValue(target, path).toInt());
                if (!Dialogs().chooseColor(color))
                    return;
                // Packs red into the lowest byte: red 255, green 128, blue 0 is stored as 255 +
                // 128 * 256 = 33023.
                SetPropValue(target, path, colorValue(color));
                break;
            }
            case ChartControlKind::Font: {
                // The property yields the font object itself, and the chosen font is copied into
                // it, so no SetPropValue is needed. The picture below is likewise loaded into the
                // existing object.
                auto* font = qvariant_cast<TPersistent*>(GetPropValue(target, path));
                if (!font)
                    return;
                QFont chosen = FontToQFont(font);
                if (!Dialogs().chooseFont(chosen))
                    return;
                QFontToFont(chosen, font);
                break;
            }
            case ChartControlKind::Picture: {
                const QString file = AskDesignPictureFile();
                if (file.isEmpty())
                    return;
                auto* picture = qvariant_cast<TPersistent*>(GetPropValue(target, path));
                if (!LoadDesignPictureFile(file, dynamic_cast<TPicture*>(picture)))
                    throw EInvalidGraphic(QStringLiteral("文件“%1”不是可以读取的图像。").arg(file));
                break;
            }
            }
        } catch (...) {
            load(row);  // the control shows what the chart kept
            throw;
        }
        afterChange(row);
    });
}

void ChartPageBinder::afterChange(const ChartControlRow& row)
{
    const QByteArray name(row.name);
    // These settings affect what other controls of the same page show or edit, such as the radius
    // behind an automatic box, so the whole page is read again. A new setting with such an effect
    // has to be listed here.
    if (name == "CheckBoxPieCircled" || name == "CheckBoxPointVisible" || name == "RadioGroupLegendPosition" ||
        name == "CheckBoxSideMarkPosition" || name == "CheckBoxAutoMarkPosition" || name == "CheckBoxXRadiusAuto" ||
        name == "CheckBoxYRadiusAuto" || name == "CheckBoxView3D" || name == "CheckBoxView3dWalls" ||
        name == "CheckBoxPieView3D")
        LoadPage(QString::fromLatin1(row.page));
    if (name == "SpinEditMaxPointsPerPage")
        refreshPaging();
}

void ChartPageBinder::refreshPaging()
{
    TDBChart* chart = dlg_.Chart();
    auto* label = qobject_cast<QLabel*>(controls_.value(QStringLiteral("LabelOfPage")));
    if (!chart || !label)
        return;
    const int pages = pageCount(*chart);
    const int page = GetPropValue(chart, QStringLiteral("Page")).toInt();
    // Fewer points or a larger page size can leave Page beyond the end: on page 3 of 25 points,
    // going from 10 to 20 per page leaves 2 pages and moves Page to 2. A page in range is not
    // written.
    if (page < 1 || page > pages)
        SetPropValue(chart, QStringLiteral("Page"), qBound(1, page, pages));
    label->setText(QStringLiteral("共%1页").arg(pages));
}

// Kinds whose value is entered or picked end in "Change", the others in "Click", so the spin box
// SpinEditLegendMargin answers to "SpinEditLegendMarginChange". RunHandler matches against these
// names.
QString ChartPageBinder::HandlerName(const ChartControlRow& row)
{
    switch (row.kind) {
    case ChartControlKind::Spin:
    case ChartControlKind::Edit:
    case ChartControlKind::Memo:
    case ChartControlKind::List:
    case ChartControlKind::Scroll: return QString::fromLatin1(row.name) + QStringLiteral("Change");
    default: return QString::fromLatin1(row.name) + QStringLiteral("Click");
    }
}

bool ChartPageBinder::RunHandler(const QString& handler)
{
    // "TabSheetTitlesShow" loads the page TabSheetTitles. A name ending in "Show" is settled here:
    // an unknown page returns false without trying the rows.
    if (handler.endsWith(QLatin1String("Show"))) {
        const QString page = handler.chopped(4);
        const QStringList pages = ChartPropertyPages();
        if (!pages.contains(page))
            return false;
        LoadPage(page);
        return true;
    }
    for (const ChartControlRow& row : ChartControlRows())
        if (HandlerName(row) == handler) {
            // Runs with the value the control holds now. True means the handler was found, even if
            // changed had no target and wrote nothing.
            changed(row);
            return true;
        }
    // The paging buttons.
    if (handler.startsWith(QLatin1String("BitBtn")) && handler.endsWith(QLatin1String("Click")))
        if (auto* button = qobject_cast<QPushButton*>(controls_.value(handler.chopped(5)))) {
            // "BitBtnNextPageClick" less its last five characters is the button's name. Going
            // through click() runs the connected code as a real press does, and does nothing on a
            // disabled button.
            button->click();
            return true;
        }
    return false;
}

void ChartPageBinder::SetByUser(const QString& name, const QVariant& value)
{
    QWidget* control = controls_.value(name);
    const ChartControlRow* row = rows_.value(name);
    if (!control || !row)
        return;
    switch (row->kind) {
    case ChartControlKind::Radio:
        static_cast<TChartRadioGroup*>(control)->Click(value.toInt());
        return;
    case ChartControlKind::Color:
    case ChartControlKind::Font:
    case ChartControlKind::Picture:
        // The value passed in is not used for these kinds; it comes from the dialog that the
        // button opens.
        static_cast<QPushButton*>(control)->click();
        return;
    default:
        // Check boxes, spin boxes and scroll bars report through their own signals, and only if
        // the value differs from the one shown; setting the same value again writes nothing to the
        // chart.
        setControl(*row, control, value);
        // A typed text and a list choice reach their handlers as the user's do.
        if (row->kind == ChartControlKind::Edit || row->kind == ChartControlKind::List)
            changed(*row);
    }
}
