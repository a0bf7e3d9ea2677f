// Pictures of the system's real windows for the help set, drawn offscreen
// (QWidget::grab) and never shown on the screen. The windows of the common
// functions are created for their picture and closed again; input-window
// designs are drawn from their stored design; reports are laid out over the
// node's data read read-only. Nothing here writes to the library.
#include "docs/help_set.h"

#include "docs/help_chart_picture.h"

#include "core/data_module.h"
#include "core/form_options.h"
#include "core/form_users_logs.h"
#include "core/form_users_power.h"
#include "core/main_frame.h"
#include "core/subsystem_services.h"
#include "exchange/form_bak_and_res.h"
#include "exchange/form_grid_and_excel.h"
#include "inputdesign/design_blob.h"
#include "inputwindow/form_input.h"
#include "platform/components/components.h"
#include "platform/components/page_control_view.h"
#include "platform/components/persistent_types.h"
#include "platform/components/views.h"
#include "platform/db/dataset.h"
#include "platform/db_controls/db_navigator.h"
#include "platform/errors.h"
#include "platform/report/quick_rep.h"
#include "platform/report/report_bands.h"
#include "platform/report/report_render.h"
#include "reports/form_chart.h"
#include "reports/form_rpt_show.h"
#include "reports/report_blob.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>

namespace {

// A widget drawn as it would show, without appearing on the screen.
QImage drawn(QWidget* w)
{
    // A null widget gives a null image, so callers may pass a part of the main window without
    // testing it first.
    if (!w)
        return QImage();
    const bool wasHidden = w->isHidden();
    // A window that was not shown has had no layout yet, so it is shown with the attribute that
    // keeps it off the screen, grabbed, and hidden again. Child widgets and windows already
    // showing are grabbed as they stand.
    if (w->isWindow() && wasHidden) {
        w->setAttribute(Qt::WA_DontShowOnScreen, true);
        w->show();
    }
    w->ensurePolished();
    const QImage image = w->grab().toImage();
    if (w->isWindow() && wasHidden)
        w->hide();
    return image;
}

// A window created for its picture: shown offscreen, drawn, closed.
template <class Form>
QImage windowPicture(QWidget* owner)
{
    // The form is a local object and is destroyed on return. The QImage holds its own pixels, so
    // it outlives the form. FormShow is called by hand before the drawing and FormClose after it,
    // in that pair.
    Form w(owner);
    w.FormShow();
    w.setAttribute(Qt::WA_DontShowOnScreen, true);
    w.show();
    const QImage image = w.grab().toImage();
    w.hide();
    w.FormClose();
    return image;
}

// Describes one widget as a help button. A tool button takes its text from its default action if
// it has one, otherwise from itself. A widget that is neither a tool nor a push button gets a hint
// and a picture but no caption.
HelpPictures::Button buttonOf(QWidget* w)
{
    HelpPictures::Button b;
    b.name = w->objectName();
    if (auto* tool = qobject_cast<QToolButton*>(w)) {
        if (QAction* a = tool->defaultAction()) {
            // The widget's own object name wins. The action's name is the fallback for tool
            // buttons that carry none.
            if (b.name.isEmpty())
                b.name = a->objectName();
            b.caption = a->text();
            b.hint = a->toolTip();
        } else {
            b.caption = tool->text();
            b.hint = tool->toolTip();
        }
    } else if (auto* push = qobject_cast<QPushButton*>(w)) {
        b.caption = push->text();
        b.hint = push->toolTip();
    } else {
        b.hint = w->toolTip();
    }
    b.image = drawn(w);
    return b;
}

HelpPictures::Button actionButton(QToolBar* bar, QAction* a)
{
    HelpPictures::Button b;
    b.name = a->objectName();
    b.caption = a->text();
    b.hint = a->toolTip();
    // A null bar, or an action that has no widget on the bar, leaves w null. The picture is then
    // the action's 16 by 16 icon instead of the drawn button.
    QWidget* w = bar ? bar->widgetForAction(a) : nullptr;
    if (w)
        b.image = drawn(w);
    else
        b.image = a->icon().pixmap(16, 16).toImage();
    return b;
}

// Compares the exact class name, case included, so a TDBGridEh does not count as a TDBGrid.
// InputWindowPages relies on this to tell the two grid kinds apart.
bool isClass(const TComponent* c, const char* name) { return c->ClassName() == QLatin1String(name); }

// Takes the table part of a control's hint. A hint without one stands for the master table, which
// is returned under the fixed name used as its key.
QString dataSetOfHint(const QString& hint)
{
    const QString table = HintTablePart(hint);
    return table.isEmpty() ? QStringLiteral("(主表)") : table;
}

// Draws from two sources: parts of the live main window, and helper windows that are made at first
// use and then reused. The main window and the owner are not owned here and must outlive this
// object.
class WindowPictures : public HelpPictures {
public:
    WindowPictures(MainFrame& form, QWidget* owner) : form_(form), owner_(owner) {}

    // Rebuilds the stored design as components under a throwaway form, makes a view of its panel
    // and grabs one picture per tab sheet, or a single one without tabs. Every returned page lists
    // all the placed controls, with their position filled in where the picture shows them.
    QList<InputPage> InputWindowPages(const QByteArray& design) override
    {
        std::unique_ptr<TComponent> root(CreateComponent(QStringLiteral("TForm"), nullptr));
        const InputDesignParts parts = CreateInputDesignParts(root.get());
        try {
            ReadInputDesignBlob(design, parts);
        } catch (const Exception&) {
            // A damaged design is drawn as far as it could be read.
        }
        // Declared after root, so the view is destroyed before the components it draws.
        std::unique_ptr<QWidget> view(CreateControlView(parts.PanelInputDesign, TViewMode::Design, nullptr));
        view->setAttribute(Qt::WA_DontShowOnScreen, true);
        // A damaged design may leave the panel without a size, and qMax keeps both sides at one
        // pixel or more so that there is something to grab.
        view->resize(qMax(1, parts.PanelInputDesign->Width()), qMax(1, parts.PanelInputDesign->Height()));
        view->show();
        auto* tabs = qobject_cast<TPageControlView*>(FindControlView(view.get(), parts.PageControlInput));
        // The position of a sheet in this list serves as the tab index below, so the list must
        // keep the order of the tabs.
        QList<TControl*> sheets;
        for (int i = 0; i < parts.PageControlInput->ControlCount(); ++i)
            if (isClass(parts.PageControlInput->Controls(i), "TTabSheet"))
                sheets << parts.PageControlInput->Controls(i);
        // Every designed control with the page it sits on.
        struct Placed {
            TControl* control;
            int sheet;  // -1 on the panel
        };
        QList<Placed> placed;
        // Controls owned by the panel and by DBCtrlGridDocTable are taken first, all marked as
        // lying on no sheet.
        for (TComponent* owner : {static_cast<TComponent*>(parts.PanelInputDesign),
                                  static_cast<TComponent*>(parts.DBCtrlGridDocTable)})
            for (int i = 0; i < owner->ComponentCount(); ++i)
                if (auto* c = dynamic_cast<TControl*>(owner->Components(i)))
                    placed.append({c, -1});
        for (int i = 0; i < parts.PageControlInput->ComponentCount(); ++i) {
            auto* c = dynamic_cast<TControl*>(parts.PageControlInput->Components(i));
            if (!c || isClass(c, "TTabSheet"))
                continue;
            // Climbs the parents until one is a tab sheet, so a control nested in a group box
            // still finds its page. indexOf gives -1 for any other parent, which keeps the loop
            // going, and -1 remains if no sheet is reached.
            int sheet = -1;
            for (TControl* p = c->Parent(); p && sheet < 0; p = p->Parent())
                sheet = int(sheets.indexOf(p));
            placed.append({c, sheet});
        }
        QList<InputPage> pages;
        // Without sheets, or without a view of the page control, the whole panel makes the only
        // page and is not marked as tabbed.
        const int count = sheets.isEmpty() || !tabs ? 1 : int(sheets.size());
        for (int n = 0; n < count; ++n) {
            InputPage page;
            page.tabbed = !sheets.isEmpty() && tabs;
            QWidget* shown = view.get();
            // The first picture shows the whole panel with tab 0 open. Later ones show the tab
            // control alone, and shown is then also the origin for the control positions.
            if (page.tabbed) {
                tabs->SetCurrentIndex(n);
                page.caption = sheets[n]->Caption();
                if (n > 0)
                    shown = tabs;
            }
            page.picture = shown->grab().toImage();
            for (const Placed& p : placed) {
                InputControl c;
                c.name = p.control->Name();
                c.kind = isClass(p.control, "TDBGridEh") ? InputControl::GridEh
                         : isClass(p.control, "TDBGrid") ? InputControl::Grid
                                                         : InputControl::Edit;
                // A control bound to data gets the field named by its hint. Grids, and other
                // controls that hold no data, get a data set name instead, so a filled field marks
                // a real input control.
                if (c.kind == InputControl::Edit && IsDesignDataControl(p.control))
                    c.field = HintToFieldName(p.control->Hint());
                else
                    c.dataSet = dataSetOfHint(p.control->Hint());
                if (p.sheet >= 0)
                    c.pageCaption = sheets[p.sheet]->Caption();
                // A control outside the sheets counts for the first picture, one on a sheet for
                // the picture of that sheet. With three tabs, a control on sheet 2 gives false,
                // false, true.
                c.onPicture = p.sheet < 0 ? n == 0 : p.sheet == n;
                // mapTo needs shown to be an ancestor of w. The onPicture test ensures this,
                // because a panel control is measured only when shown is the whole view.
                if (QWidget* w = FindControlView(view.get(), p.control); w && c.onPicture)
                    c.place = QRect(w->mapTo(shown, QPoint(0, 0)), w->size());
                page.controls << c;
            }
            pages << page;
        }
        return pages;
    }

    // Lays the stored report out over the given data and renders its last page at scale 1. A blob
    // that cannot be read and a report without pages both give a null image.
    QImage ReportLastPage(const QByteArray& blob, TDataSet* data) override
    {
        TQuickRep report;
        if (!ReadReportBlob(blob, report.Report()))
            return QImage();
        // The node's data stands in for the data set of the open node.
        report.DataSourceResolver = [&report, data](QObject* ds) -> TReportDataSource* {
            // Only references to the main window's Tabledoc are redirected to the given data. Any
            // other object resolves to null here.
            if (data && DataMdl && ds == DataMdl->Tabledoc)
                return report.DataSourceOf(data);
            return nullptr;
        };
        // A report with a detail band runs over its own DataSet. An empty reference or one to
        // Tabledoc is pointed at the given data, while a reference to some other data set is left
        // alone. This must be done before Prepare.
        if (HasBand(report.Report(), TQRBandType::rbDetail)) {
            const TPropInfo* p = report.Report()->FindProp(QStringLiteral("DataSet"));
            if (p && (!report.Report()->slotReference(p->Index) ||
                      (DataMdl && report.Report()->slotReference(p->Index) == DataMdl->Tabledoc)))
                report.Report()->setSlotReference(p->Index, data);
        }
        report.Prepare();
        const TReportDocument& pages = report.Pages();
        if (pages.pages.empty())
            return QImage();
        return RenderPageImage(pages.pages.back(), 1.0);
    }

    QImage ChartPicture(const DocObjectRow& chart, TDataSet* data, TADOConnection& library) override
    {
        return HelpChartPicture(chart.design.toByteArray(), chart.grid.toByteArray(), data, library);
    }

    // Maps a picture name used by the help pages to what is drawn for it. An unknown name gives a
    // null image, which HelpSet::savePicture stores as one white pixel.
    QImage Picture(const QString& name) override
    {
        if (name == QLatin1String("MainformGrid"))
            return drawn(form_.TabSheetData);
        if (name == QLatin1String("MTree")) {
            const QImage panel = drawn(form_.Panel1);
            // QImage::copy keeps the requested size, so the result is 200 rows high even if the
            // panel is lower. Rows beyond it are filled with zero.
            return panel.copy(0, 0, panel.width(), 200);
        }
        if (name == QLatin1String("IRD"))
            return drawn(form_.Panel9);
        if (name == QLatin1String("DBNavigatorDoc"))
            return drawn(form_.DBNavigatorDoc);
        if (name == QLatin1String("ToolBarMainForm")) {
            const QImage bar = drawn(form_.Panel10);
            return bar.copy(0, 0, 500, bar.height());
        }
        if (name == QLatin1String("RecFilt")) {
            const QImage bar = drawn(form_.Panel10);
            // Both ends of the filter group are needed to work out the cut, so either one missing
            // gives a null image.
            if (!form_.ComboBoxField || !form_.ButtonExeFilt)
                return QImage();
            // Both edges are measured in Panel10, the widget that was drawn, so they can be used
            // directly in its picture. A left edge of 300 and a right edge of 420 cut out 125
            // pixels, five of them as a margin.
            const int left = form_.ComboBoxField->mapTo(form_.Panel10, QPoint(0, 0)).x();
            const int right = form_.ButtonExeFilt->mapTo(form_.Panel10, QPoint(form_.ButtonExeFilt->width(), 0)).x();
            return bar.copy(left, 0, right - left + 5, bar.height());
        }
        if (name == QLatin1String("PanelInput"))
            return drawn(inputWindow()->PanelInput);
        if (name == QLatin1String("InputDBNavigator"))
            return drawn(inputWindow()->DBNavigator2);
        if (name == QLatin1String("ToolBarDocDisp"))
            return drawn(previewWindow()->ToolBar);
        if (name == QLatin1String("ToolBarDecision"))
            return drawn(chartWindow()->ToolBarDecision);
        if (name == QLatin1String("FormUsersPower"))
            return windowPicture<TFormUsersPower>(owner_);
        if (name == QLatin1String("FormUsersLogs"))
            return windowPicture<TFormUsersLogs>(owner_);
        if (name == QLatin1String("TabSheetLog")) {
            // Drawn here and not through windowPicture because one tab page is wanted, not the
            // whole window. The page is found by its tab caption, and the image stays null if no
            // tab has it.
            TFormOptions w(owner_);
            w.FormShow();
            w.setAttribute(Qt::WA_DontShowOnScreen, true);
            w.show();
            QImage image;
            for (int i = 0; i < w.PageControl->count(); ++i)
                if (w.PageControl->tabText(i) == QStringLiteral("日志设置")) {
                    // The page is made current before the grab, so that it is laid out at its real
                    // size.
                    w.PageControl->setCurrentIndex(i);
                    image = w.PageControl->widget(i)->grab().toImage();
                }
            w.hide();
            w.FormClose();
            return image;
        }
        if (name == QLatin1String("FormBakAndRes")) {
            // Drawn without its list: filling it would make the backup folder.
            TFormBakAndRes w(owner_);
            return drawn(&w);
        }
        if (name == QLatin1String("FormGridAndExcel")) {
            // Drawn as it opens, before it reads the node's fields.
            TFormGridAndExcel w(owner_);
            return drawn(&w);
        }
        return QImage();
    }

    // Collects the buttons of one bar in the order the help lists them. Parts that do not exist
    // are skipped, and an unknown bar name gives an empty list.
    QList<Button> Buttons(const QString& bar) override
    {
        QList<Button> out;
        if (bar == QLatin1String("ToolBarMainForm")) {
            for (QAction* a : {form_.ToolButtonime, form_.ToolButtonFiltForm})
                if (a)
                    out << actionButton(form_.ToolBarMainForm, a);
            for (QWidget* w : std::initializer_list<QWidget*>{form_.ButtonExeFilt, form_.ToolButtonExeTempFilt,
                                                              form_.BitBtnFiltCancel, form_.BitBtnSortCancel})
                if (w)
                    out << buttonOf(w);
            // Passed without a bar, so its picture is the plain action icon.
            if (form_.ToolButtonGridToPrint)
                out << actionButton(nullptr, form_.ToolButtonGridToPrint);
        } else if (bar == QLatin1String("ToolBarLeft")) {
            // The bar is looked up by object name, and only its direct tool buttons are taken, not
            // those inside nested widgets.
            if (auto* left = form_.findChild<QWidget*>(QStringLiteral("ToolBarLeft")))
                for (auto* b : left->findChildren<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
                    if (!b->isHidden())
                        out << buttonOf(b);
        } else if (bar == QLatin1String("PanelInput")) {
            TFormInput* w = inputWindow();
            // isHidden is used and not isVisible. The window itself is not shown, so its children
            // are not visible, yet isHidden stays false unless a button was hidden on purpose.
            if (w->ButtonSaveAndAdd && !w->ButtonSaveAndAdd->isHidden())
                out << buttonOf(w->ButtonSaveAndAdd);
            for (QWidget* b : std::initializer_list<QWidget*>{w->SpeedButtonPrintRpt, w->SpeedButtonPrint,
                                                              w->SpeedButtonFiltSet, w->SpeedButtonExeFilt,
                                                              w->SpeedButtonFiltForm})
                if (b)
                    out << buttonOf(b);
        } else if (bar == QLatin1String("ToolBarDecision")) {
            TFormChart* w = chartWindow();
            // An action's visibility is its own property, so it can be read although the chart
            // window is not shown.
            for (QAction* a : w->ToolBarDecision->actions())
                if (a->isVisible() && !a->isSeparator())
                    out << actionButton(w->ToolBarDecision, a);
        } else if (bar == QLatin1String("ToolBarDocDisp")) {
            TFormRptShow* w = previewWindow();
            for (QAction* a : w->ToolBar->actions()) {
                if (!a->isVisible() || a->isSeparator())
                    continue;
                QWidget* widget = w->ToolBar->widgetForAction(a);
                // Labels on the preview bar do nothing when clicked and are left out.
                if (qobject_cast<QLabel*>(widget))
                    continue;
                // A slider has no text, so it passes on just its name and picture.
                if (auto* slider = qobject_cast<QSlider*>(widget)) {
                    Button b;
                    b.name = slider->objectName();
                    b.image = drawn(slider);
                    out << b;
                } else if (widget) {
                    out << buttonOf(widget);
                }
            }
        }
        return out;
    }

    // Any name but DBNavigator2 is answered from the main window's navigator, or with 0 if there
    // is none.
    unsigned NavigatorButtons(const QString& navigator) override
    {
        if (navigator == QLatin1String("DBNavigator2"))
            return inputWindow()->DBNavigator2->VisibleButtons();
        return form_.DBNavigatorDoc ? form_.DBNavigatorDoc->VisibleButtons() : 0;
    }

    bool TreePanelVisible() override { return form_.Panel1 && !form_.Panel1->isHidden(); }

    // A fixed size makes the main window's pictures independent of how the user has sized it. Call
    // it once before the pictures and pair it with RestoreMainWindow, since a second call in a row
    // would remember 800 by 600 as the size to restore.
    void PrepareMainWindow() override
    {
        savedSize_ = form_.size();
        form_.resize(800, 600);
    }

    void RestoreMainWindow() override
    {
        // savedSize_ is invalid until PrepareMainWindow has run, so a restore without it changes
        // nothing.
        if (savedSize_.isValid())
            form_.resize(savedSize_);
    }

private:
    // An input window and a preview window created only for the pictures of
    // their tool bars; they are never shown and hold no design or report.
    TFormInput* inputWindow()
    {
        // Made at the first request and kept, so PanelInput, the navigator and the button list all
        // come from one window. The chart and preview windows work the same way.
        if (!input_)
            input_ = std::make_unique<TFormInput>(owner_);
        return input_.get();
    }
    TFormChart* chartWindow()
    {
        if (!chart_)
            chart_ = std::make_unique<TFormChart>(owner_);
        return chart_.get();
    }
    TFormRptShow* previewWindow()
    {
        if (!preview_)
            preview_ = std::make_unique<TFormRptShow>(owner_);
        return preview_.get();
    }

    MainFrame& form_;
    QWidget* owner_;
    QSize savedSize_;
    std::unique_ptr<TFormInput> input_;
    std::unique_ptr<TFormRptShow> preview_;
    std::unique_ptr<TFormChart> chart_;
};

}  // namespace

// The result keeps a reference to the form and the owner pointer, so both must live longer than it
// does.
std::unique_ptr<HelpPictures> CreateHelpPictures(MainFrame& form, QWidget* owner)
{
    return std::make_unique<WindowPictures>(form, owner);
}
