/*
 * Builds the main window's usage guide on demand and refills it each time its tab becomes current.
 * SetupUsageGuide registers builders for the web pane and the picture column, and the tab change
 * leads to TabSheetHelpShow. That loads the text page, empties the column and then draws the
 * node's controls, the picture held by FormPP or a grab of the main window. Column items go
 * through DrawHelp, and clearColumn has to run before a new set is drawn because it resets the
 * shared SystemInfo.HelpTop. For a selected node, the text page also takes in the state of the
 * grid and the node's calculation and validation rules.
 */
#include "params/main_window_usage_guide.h"
#include "params/form_pp.h"

#include "core/data_module.h"
#include "core/main_frame.h"
#include "core/current_node.h"
#include "params/web_panes_controller.h"
#include "core/system_info.h"
#include "platform/db_controls/db_navigator.h"
#include "inputwindow/help_strip.h"
#include "inputwindow/usage_guide.h"
#include "platform/db/dataset.h"
#include "platform/web/web_browser.h"
#include "platform/when_shown.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>
#include <utility>

namespace {
// The guide's column is drawn on a pale background. A style sheet is costly
// to set up, so the column gets it when the guide is first shown or filled.
void styleHelpColumn(QScrollArea& box)
{
    // The test makes repeated calls cheap, which matters because DrawHelp comes through here for
    // each item it adds.
    if (box.styleSheet().isEmpty())
        box.setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: #FFFBF0; }"));
}

}  // namespace

namespace {
// The guide's page: the web pane and the picture column beside it.
std::pair<TWebBrowser*, QScrollArea*> buildGuidePage(MainFrame& form)
{
    auto* splitter = new QSplitter(Qt::Horizontal, form.TabSheetHelp);
    splitter->setObjectName(QStringLiteral("Splitter4"));
    splitter->setHandleWidth(4);
    auto* web = new TWebBrowser(splitter);
    web->setObjectName(QStringLiteral("WebBrowserHelp"));
    auto* box = new QScrollArea(splitter);
    box->setObjectName(QStringLiteral("ScrollBoxHelp"));
    box->setFrameShape(QFrame::NoFrame);
    WhenFirstShown(box, [box] { styleHelpColumn(*box); });
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("ScrollBoxHelpColumn"));
    box->setWidget(column);
    // The scroll area leaves the column's size alone, so the column does not follow the width of
    // the view.
    box->setWidgetResizable(false);
    splitter->addWidget(web);
    splitter->addWidget(box);
    // Only the web pane has a stretch factor, so it takes the extra width when the window grows
    // and the column keeps its own.
    splitter->setStretchFactor(0, 1);
    // These act as proportions when the splitter has another width: with 524 pixels to share, half
    // of 1048, the panes start near 300 and 224.
    splitter->setSizes({600, 448});
    form.TabSheetHelp->layout()->addWidget(splitter);
    // Made while its tab shows, the page shows at once.
    if (form.TabSheetHelp->isVisible())
        splitter->show();
    return {web, box};
}
}  // namespace

void SetupUsageGuide(MainFrame& form)
{
    // The page is made when the guide is first shown or first used: most
    // sessions never open it.
    MainFrame* f = &form;
    // Both builders share this pair and it outlives this function. Whichever runs first makes both
    // widgets, and the other finds them already there, so the page is built once.
    auto parts = std::make_shared<std::pair<TWebBrowser*, QScrollArea*>>();
    auto page = [f, parts] {
        if (!parts->first)
            *parts = buildGuidePage(*f);
        return *parts;
    };
    form.WebBrowserHelp.setBuilder([page] { return page().first; });
    form.ScrollBoxHelp.setBuilder([page] { return page().second; });
    // The page is compared by widget, not by index, so moving tabs does not break the test. With
    // form as the context object, the connection ends when the form is destroyed.
    QObject::connect(form.PageControlPaD, &QTabWidget::currentChanged, &form, [f](int index) {
        if (f->PageControlPaD->widget(index) == f->TabSheetHelp)
            WebPanesOf(*f).TabSheetHelpShow();
    });
}

namespace {

QPixmap grabbed(QWidget* w, QSize size)
{
    // A pixmap with a zero side would be null and could not be painted on, so each side is at
    // least 1: 0 by 200 becomes 1 by 200.
    QPixmap p(size.expandedTo(QSize(1, 1)));
    // A new pixmap has undefined contents, so whatever the widget does not paint would otherwise
    // show as noise.
    p.fill(Qt::white);
    // The region starts at the widget's top left corner and cuts off what lies beyond size. A
    // widget smaller than size leaves the rest white.
    w->render(&p, QPoint(), QRegion(QRect(QPoint(), size)));
    return p;
}

// The picture of a tool button: its icon when it has one, else the button
// itself as it is drawn (most buttons here show only their caption).
QPixmap buttonPicture(QWidget* button, const QIcon& icon)
{
    if (!icon.isNull())
        return icon.pixmap(16, 16);
    if (!button)
        return QPixmap();
    // Takes the larger value for each side so the caption is not cut when the button has not been
    // laid out yet: a hint of 60 by 22 and a size of 40 by 30 give 60 by 30. The resize below acts
    // on the real button, not on a copy.
    const QSize size = button->sizeHint().expandedTo(button->size());
    button->resize(size);
    return grabbed(button, size);
}

// One strip item for a button of the grid tools: its picture, then its caption
// with what the button does.
void drawButtonItem(MainFrame& form, QAction* action, const QString& use)
{
    if (!action)
        return;
    // The button that shows the command (in a tool bar or the grid tools).
    QWidget* button = nullptr;
    // An action may be associated with menus and bars as well as buttons, so other objects are
    // passed over and the first button found wins.
    for (QObject* o : action->associatedObjects())
        if (auto* b = qobject_cast<QAbstractButton*>(o); b && !button)
            button = b;
    // With neither an icon nor a button the picture is null, and the item is drawn as text alone.
    const QPixmap picture = buttonPicture(button, action->icon());
    WebPanesOf(form).DrawHelp(picture.isNull() ? nullptr : &picture, action->text() + use, false, 5);
}

// Serves buttons that are widgets in their own right: there is no action to search from, so the
// icon, caption and picture come from the button itself.
void drawButtonItem(MainFrame& form, QAbstractButton* button, const QString& use)
{
    if (!button)
        return;
    const QPixmap picture = buttonPicture(button, button->icon());
    WebPanesOf(form).DrawHelp(picture.isNull() ? nullptr : &picture, button->text() + use, false, 5);
}

// The buttons of the tree panel's strip, in their order: caption, then the hint
// in brackets.
void drawLeftBarItems(MainFrame& form)
{
    auto* bar = form.Panel1 ? form.Panel1->findChild<QWidget*>(QStringLiteral("ToolBarLeft")) : nullptr;
    if (!bar || !bar->layout())
        return;
    for (int i = 0; i < bar->layout()->count(); ++i) {
        // Spacers and other layout items without a widget give null here and are skipped by the
        // next test.
        auto* button = qobject_cast<QAbstractButton*>(bar->layout()->itemAt(i)->widget());
        // isHidden is true only for a button that was itself hidden, so the buttons still count
        // while the panel around them is off screen.
        if (!button || button->isHidden())
            continue;
        QString caption = button->text();
        QString hint = button->toolTip();
        // A tool button with a default action is described by that action's text and hint instead
        // of its own.
        if (auto* tool = qobject_cast<QToolButton*>(button); tool && tool->defaultAction()) {
            caption = tool->defaultAction()->text();
            hint = tool->defaultAction()->toolTip();
        }
        const QPixmap picture = buttonPicture(button, button->icon());
        WebPanesOf(form).DrawHelp(picture.isNull() ? nullptr : &picture,
                      caption + QStringLiteral("(") + hint + QStringLiteral(")."), false, 5);
    }
}

// Frees the column's items and starts it again at the top.
void clearColumn(MainFrame& form)
{
    QWidget* column = form.ScrollBoxHelp->widget();
    // Direct children only: deleting a child also deletes what it contains, so a list with nested
    // widgets would lead to deleting some of them twice.
    const QList<QWidget*> items = column->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        delete *it;
    // Without this reset the next items would start from the position reached by the ones just
    // deleted.
    SystemInfo.HelpTop = 10;
}

// Draws the sections in the order of the figure numbers in their captions, so moving a block means
// renumbering them. Null buttons are skipped by drawButtonItem, but the panels, navigator and
// query boxes used directly must exist.
void drawNodeColumn(MainFrame& form)
{
    const QString rule(50, QLatin1Char('-'));
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("(图一)表格界面:"), true, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("表格界面在“信息操作”区中，用表格的方式显示和操作信息."), false, 40);
    WebPanesOf(form).DrawHelp(nullptr,
                  QStringLiteral("表格界面的有上方工具栏(表格信息操作工具栏)和左侧工具栏,用来实现信息操作，中间大部分空间均为表格方式显示的信息."),
                  false, 40);
    // Shows just the top left 500 by 200 pixels of the data page, enough for its tool bars and the
    // first rows.
    QPixmap page = grabbed(form.TabSheetData, QSize(500, 200));
    WebPanesOf(form).DrawHelp(&page, QString(), false, 5);
    // The tree section is left out when the user has the panel hidden, so the guide describes only
    // what can be seen.
    if (!form.Panel1->isHidden()) {
        WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("信息管理树:通过信息管理树可以直接访问系统的其它信息."), true, 5);
        QPixmap tree = grabbed(form.Panel1, QSize(form.Panel1->width(), 200));
        WebPanesOf(form).DrawHelp(&tree, QString(), false, 5);
        WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("信息管理树底部，可以访问当前信息的录入、报表和分析窗口."), false, 5);
        QPixmap objects = grabbed(form.Panel9, form.Panel9->size());
        WebPanesOf(form).DrawHelp(&objects, QString(), false, 5);
    }
    WebPanesOf(form).DrawHelp(nullptr, rule, false, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("(图二)记录导航栏:"), true, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("实现信息记录的移动和新增、修改、删除等操作."), false, 40);
    QPixmap navigator = grabbed(form.DBNavigatorDoc, form.DBNavigatorDoc->size());
    WebPanesOf(form).DrawHelp(&navigator, QString(), false, 5);
    // The text is made from the buttons the navigator has visible now, so it matches the picture
    // above it.
    WebPanesOf(form).DrawHelp(nullptr, NavigatorHelpText(form.DBNavigatorDoc->VisibleButtons()), false, 5);
    WebPanesOf(form).DrawHelp(nullptr, rule, false, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("(图三)表格信息操作工具栏:"), true, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("实现对表格界面的常用信息操."), false, 40);
    drawButtonItem(form, form.ToolButtonime,
                   QStringLiteral(":指定在系统中使用的输入法，设定后在系统的整个操作过程中均有效，除非手动改变成其他的输入法."));
    drawButtonItem(form, form.ToolButtonFiltForm, QStringLiteral(":刷新显示数据."));
    // The query combination, cut from the tool bar that holds it.
    QWidget* bar = form.ComboBoxField->parentWidget();
    // The cut runs from the left edge of the field box over the widths of the four controls plus 5
    // pixels for gaps: widths of 100, 60, 120 and 40 give 325. It relies on them standing side by
    // side in this order.
    const int left = form.ComboBoxField->x();
    const int width = form.ComboBoxField->width() + form.ComboBoxRelative->width() + form.ComboBoxVariable->width() +
                      form.ButtonExeFilt->width() + 5;
    QPixmap query = grabbed(bar, bar->size()).copy(left, 0, width, bar->height());
    WebPanesOf(form).DrawHelp(&query, QString(), false, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("查询组合:组合在一起完成筛选记录的条件设置,依次为："), false, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("“条件字段”下拉列表，用来选择构成条件表达式的字段名称."), false, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("“条件运算符”下拉列表，用来选择构成条件表达式的运算符号."), false, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("“条件值”下拉列表，用来选择构成条件表达式的值."), false, 5);
    drawButtonItem(form, form.ButtonExeFilt, QStringLiteral(":执行筛选，根据前面的查询条件，刷新表格信息."));
    drawButtonItem(form, form.ToolButtonExeTempFilt, QStringLiteral(":进行更高级的复合筛选."));
    drawButtonItem(form, form.BitBtnFiltCancel, QStringLiteral(":取消设置的所有筛选，刷新显示所有的记录."));
    drawButtonItem(form, form.BitBtnSortCancel,
                   QStringLiteral(":如果通过点击表格表头字段名称进行了排序，通过点击该按钮，则恢复正常顺序显示记录."));
    drawButtonItem(form, form.ToolButtonGridToPrint, QStringLiteral(":预览（打印）当前显示的信息记录."));
    WebPanesOf(form).DrawHelp(nullptr, rule, false, 5);
    WebPanesOf(form).DrawHelp(nullptr, QStringLiteral("(图四)左侧工具栏:提供其它常用功能"), true, 5);
    drawLeftBarItems(form);
}

}  // namespace

void WebPanesController::TabSheetHelpShow()
{
    styleHelpColumn(*frame_.ScrollBoxHelp);
    // Null when nothing is selected; the welcome page is then loaded and the node's rules are not
    // gathered at all.
    const QTreeWidgetItem* node = frame_.TreeTemplate->currentItem();
    frame_.WebBrowserHelp->LoadFromText(node ? HelpNodePage(node->text(0), CurrentTemplateText(QStringLiteral("CurNodeInfo")),
                                                     GetNodeGridUseInfo(), GetNodeInfoRFCRVDoc())
                                      : HelpWelcomePage());
    // Has to come before any drawing below, or each visit to the tab would add its items to those
    // of the last one.
    clearColumn(frame_);
    if (node) {
        drawNodeColumn(frame_);
    } else if (FormPP) {
        // The panel's picture at the size of its image control.
        DrawHelp(nullptr, QStringLiteral("请通过“系统导航”来使用系统，如下图所示："), false, 5);
        QPixmap panel = QPixmap::fromImage(FormPP->ShownPicture());
        if (!panel.isNull()) {
            // Scaling ignores the aspect ratio by default, so the picture gets exactly the
            // control's width and height.
            panel = panel.scaled(FormPP->Image->Width(), FormPP->Image->Height());
            DrawHelp(&panel, QString(), false, 5);
        }
    } else {
        DrawHelp(nullptr, QStringLiteral("请通过“信息操作”来使用系统，如下图所示："), false, 5);
        // Grabs the full width down to 100 pixels below the top of the page control: if that top
        // is at 120, the picture is 220 high.
        QPixmap self = frame_.grab(QRect(0, 0, frame_.width(), frame_.PageControlPaD->mapTo(&frame_, QPoint()).y() + 100));
        DrawHelp(&self, QString(), false, 5);
    }
}


void WebPanesController::DrawHelp(const QPixmap* Picture, const QString& Caption, bool Bold, int Left)
{
    styleHelpColumn(*frame_.ScrollBoxHelp);
    AddHelpStripItem(*frame_.ScrollBoxHelp, Picture, Caption, Bold, Left);
}

QString WebPanesController::GetNodeGridUseInfo()
{
    // built() may give null, which counts as no detail tables being shown.
    const QTabWidget* details = frame_.PageControlDetailTable.built();
    return NodeGridUseInfo(DataMdl->Tabledoc->Active(), details && !details->isHidden());
}

QString WebPanesController::GetNodeInfoRFCRVDoc()
{
    HelpNodeRules rules;
    rules.tableName = CurrentTemplateText(QStringLiteral("TableName"));
    rules.recC = CurrentTemplateText(QStringLiteral("RecC"));
    rules.recV = CurrentTemplateText(QStringLiteral("RecV"));
    const QTabWidget* details = frame_.PageControlDetailTable.built();
    rules.detailsShown = details && !details->isHidden();
    // Detail rules are collected only while the detail pages are shown; otherwise the list stays
    // empty.
    if (rules.detailsShown) {
        for (int i = 0, count = DataMdl->Node().GetCurDetailTablesCount(); i < count; ++i) {
            const QString name = DataMdl->Node().GetCurDetailTablesName(i);
            HelpDetailRules detail;
            detail.pageCaption = DataMdl->Node().GetCurDetailTablesPageCaption(name);
            // Counts and rule texts are looked up by the table's name, not by its position i.
            for (int k = 0, n = DataMdl->Node().GetCurDetailTablesRCCount(name); k < n; ++k)
                detail.calcRules << DataMdl->Node().GetCurDetailTablesRCString(name, k);
            for (int k = 0, n = DataMdl->Node().GetCurDetailTablesRVCount(name); k < n; ++k)
                detail.validRules << DataMdl->Node().GetCurDetailTablesRVString(name, k);
            rules.details << detail;
        }
    }
    // The rules are read by row, so the list's cursor (and what follows its
    // scrolling) stays where the user left it.
    TDataSet* t = DataMdl->TableSQLRecCV;
    if (t->Active()) {
        // Rows are fetched in full first, so that rowCount covers the whole table and no rule is
        // missed.
        t->fetchAll();
        auto text = [t](int row, const char* column) {
            // A missing column gives an empty string instead of an error.
            const TField* f = t->FindField(QString::fromLatin1(column));
            return f ? t->valueAt(row, f->Index()).toString() : QString();
        };
        for (int row = 0; row < t->rowCount(); ++row) {
            // A row still being inserted is not yet a saved rule, so it is left out. Rows in any
            // other state are read.
            if (t->State() == dsInsert && row == t->currentRow())
                continue;
            HelpSqlRule r;
            r.CVName = text(row, "CVName");
            r.CVType = text(row, "CVType").trimmed();
            r.VHintText = text(row, "VHintText");
            r.UsedForTable = text(row, "UsedForTable");
            r.usedForCaption = DataMdl->Node().GetCurDetailTablesPageCaption(r.UsedForTable);
            r.touchCaption = DataMdl->Node().GetCurDetailTablesPageCaption(text(row, "TouchTable"));
            r.ExeTache = text(row, "ExeTache");
            r.CSQLRepFieldList = text(row, "CSQLRepFieldList");
            rules.sqlRules << r;
        }
    }
    return NodeInfoRFCRVDoc(rules);
}

QString WebPanesController::ExeFunctionStr(const QString& Value, const QString& FieldName)
{
    // The leading :: selects the free function; without it the method would call itself without
    // end.
    return ::ExeFunctionStr(Value, FieldName);
}
