// The web tool bar of the main window: navigation of WebBrowser, the
// address box, printing, keeping the page shown as an information node, and
// the choice between the data tool bar and the web tool bar.
#include "params/main_window_web.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "params/web_panes_controller.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/print/printing.h"
#include "platform/web/web_browser.h"
#include "tree/main_window_tree.h"
#include "platform/when_shown.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <memory>

bool ShowsWebToolBar(const QVariant& reType, const QString& tableName)
{
    return reType.isValid() && !reType.isNull() && reType.toInt() == 2 &&
           !tableName.trimmed().startsWith(QLatin1Char('@'));
}

namespace {
QVariant currentTemplateValue(const QString& column)
{
    if (!DataMdl)
        return {};
    TADOTable* t = DataMdl->TableTemplate;
    if (!t->Active() || t->IsEmpty())
        return {};
    TField* f = t->FindField(column);
    return f && !f->IsNull() ? f->AsVariant() : QVariant();
}

// The tree node that carries a Template row: the selected node, or its owner
// when the selection is one of the node's input windows, reports or charts.
QTreeWidgetItem* selectedTemplateNode(QTreeWidget* tree)
{
    QTreeWidgetItem* node = tree->currentItem();
    const int image = node ? node->data(0, TreeItemImageRole).toInt() : 0;
    if (node && image >= 8 && image <= 10)
        node = node->parent();
    return node;
}

// Reopens TableTemplate so that it reads the rows just written, keeping the
// current node's filter (every other subsystem reads the current node from it).
void reopenTemplate()
{
    TADOTable* t = DataMdl->TableTemplate;
    t->Close();
    t->Open();
}

// Enter in the address box goes to the address; the key is taken here so the
// box does not treat it as choosing an entry of its list as well.
class AddressBoxKeys : public QObject {
public:
    explicit AddressBoxKeys(MainFrame* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                GuardedCall([this] { WebPanesOf(*form_).ComboBoxURLKeyDown(13); });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    MainFrame* form_;
};
}  // namespace

void SetupWebToolBar(MainFrame& form)
{
    MainFrame* f = &form;
    QToolBar* bar = form.toolBarWeb_;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The commands exist from the start (the window's commands are found by
    // name among its children); they go on the bar, which makes a tool button
    // for each, when the bar is first shown or read: it starts hidden.
    auto button = [f, bar](const char* name, const QString& caption, const QString& hint, void (WebPanesController::*handler)()) {
        auto* a = new QAction(caption, bar);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        QObject::connect(a, &QAction::triggered, f, [f, handler] { GuardedCall([f, handler] { (WebPanesOf(*f).*handler)(); }); });
        return a;
    };
    form.ToolButtonBack = button("ToolButtonBack", QStringLiteral("返回上页"), QStringLiteral("退回到上一页"),
                                 &WebPanesController::ToolButtonBackClick);
    form.ToolButtonForward = button("ToolButtonForward", QStringLiteral("前进下页"), QStringLiteral("前进到下一页"),
                                    &WebPanesController::ToolButtonForwardClick);
    form.ToolButtonStop = button("ToolButtonStop", QStringLiteral("停止刷新"), QStringLiteral("停止页面刷新"),
                                 &WebPanesController::ToolButtonStopClick);
    form.ToolButtonreRresh = button("ToolButtonreRresh", QStringLiteral("网页刷新"), QStringLiteral("刷新网页"),
                                    &WebPanesController::ToolButtonreRreshClick);
    form.ToolButtonHome = button("ToolButtonHome", QStringLiteral("起始网页"), QStringLiteral("起始网页"),
                                 &WebPanesController::ToolButtonHomeClick);
    form.ToolButtonFavorites = button("ToolButtonFavorites", QStringLiteral("收藏本页"), QStringLiteral("收藏当前网页"),
                                      &WebPanesController::ToolButtonFavoritesClick);
    form.ToolButtonPrint = button("ToolButtonPrint", QStringLiteral("打印本页"), QStringLiteral("打印当前网页"),
                                  &WebPanesController::ToolButtonPrintClick);

    form.PopupMenuAddType = new QMenu(f);
    form.PopupMenuAddType->setObjectName(QStringLiteral("PopupMenuAddType"));
    auto item = [f](const char* name, const QString& caption, void (WebPanesController::*handler)()) {
        QAction* a = f->PopupMenuAddType->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, f, [f, handler] { GuardedCall([f, handler] { (WebPanesOf(*f).*handler)(); }); });
        return a;
    };
    form.MenuItemAddSame = item("MenuItemAddSame", QStringLiteral("同当前节点并列"), &WebPanesController::MenuItemAddSameClick);
    form.MenuItemAddChild = item("MenuItemAddChild", QStringLiteral("在当前节点之下"), &WebPanesController::MenuItemAddChildClick);
    form.PopupMenuAddType->addSeparator();
    form.MenuItemUpdateCur = item("MenuItemUpdateCur", QStringLiteral("收藏在当前节点"), &WebPanesController::MenuItemUpdateCurClick);
    form.ToolButtonFavorites->setMenu(form.PopupMenuAddType);

    form.ToolButtonGoURL = button("ToolButtonGoURL", QStringLiteral("转到"), QStringLiteral("转到指定网址"),
                                  &WebPanesController::ToolButtonGoURLClick);

    form.fillToolBarWeb_ = [f, bar] {
        for (QAction* a : {f->ToolButtonBack, f->ToolButtonForward, f->ToolButtonStop, f->ToolButtonreRresh,
                           f->ToolButtonHome, f->ToolButtonFavorites, f->ToolButtonPrint, f->ToolButtonGoURL})
            bar->addAction(a);
        // A drop-down button: the arrow opens the menu, the button itself runs
        // ToolButtonFavoritesClick.
        if (auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(f->ToolButtonFavorites)))
            tb->setPopupMode(QToolButton::MenuButtonPopup);
    };

    // An address box costs its list, its edit line and its place on the bar
    // at once: the box is made on its first use or the bar's first show, in
    // its place before "转到".
    form.prepareComboBoxURL_ = [f, bar] {
        f->ToolBarWeb();  // the buttons it stands among
        auto* box = new QComboBox(bar);
        f->comboBoxURL_ = box;
        box->setObjectName(QStringLiteral("ComboBoxURL"));
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setFixedWidth(352);
        box->setToolTip(QStringLiteral("输入或选择网址..."));
        bar->insertWidget(f->ToolButtonGoURL, box);
        // Tab reaches the box where it stands on the bar.
        if (QWidget* before = bar->widgetForAction(f->ToolButtonPrint))
            QWidget::setTabOrder(before, box);
        box->setEditable(true);
        box->lineEdit()->installEventFilter(new AddressBoxKeys(f));
        QObject::connect(box, &QComboBox::activated, f, [f](int) { GuardedCall([f] { WebPanesOf(*f).ComboBoxURLClick(); }); });
        // Made while the bar shows, it shows with it (a widget added to a
        // shown parent stays hidden until told).
        if (bar->isVisible())
            box->show();
    };
    // The bar's first show, whatever shows it, puts its buttons and the box on it.
    WhenFirstShown(bar, [f] { f->ComboBoxURL(); });

    form.WebBrowser->OnDocumentComplete = [f](TWebBrowser* sender, const QString& url) {
        GuardedCall([&] { WebPanesOf(*f).WebBrowserDocumentComplete(sender, url); });
    };
}

// ---------------------------------------------------------------------------
// Tool bar bands
// ---------------------------------------------------------------------------
bool WebPanesController::CoolBarBandVisible(int Band) const
{
    return Band >= 0 && Band < 2 && frame_.CoolBarBands[Band];
}

void WebPanesController::SetCoolBarBandVisible(int Band, bool Visible)
{
    if (Band < 0 || Band >= 2)
        return;
    frame_.CoolBarBands[Band] = Visible;
    QToolBar* bar = Band == 0 ? frame_.ToolBarMainForm : frame_.toolBarWeb_;
    bar->setVisible(frame_.CoolBarShown && Visible);
}

void WebPanesController::ToolBarShow()
{
    const bool web = ShowsWebToolBar(currentTemplateValue(QStringLiteral("ReType")),
                                     currentTemplateValue(QStringLiteral("TableName")).toString());
    if (CoolBarBandVisible(0) == web)
        SetCoolBarBandVisible(0, !web);
    if (CoolBarBandVisible(1) != web)
        SetCoolBarBandVisible(1, web);
}

// ---------------------------------------------------------------------------
// Navigation
// ---------------------------------------------------------------------------
void WebPanesController::ToolButtonBackClick()
{
    // No page to go back to is not an error.
    frame_.WebBrowser->GoBack();
}

void WebPanesController::ToolButtonForwardClick()
{
    frame_.WebBrowser->GoForward();
}

void WebPanesController::ToolButtonStopClick()
{
    frame_.WebBrowser->Stop();
}

void WebPanesController::ToolButtonreRreshClick()
{
    frame_.WebBrowser->Refresh();
}

void WebPanesController::ToolButtonHomeClick()
{
    // The address as stored, not resolved against the library's folder.
    frame_.WebBrowser->Navigate(currentTemplateValue(QStringLiteral("TableName")).toString());
}

void WebPanesController::ToolButtonPrintClick()
{
    if (!frame_.WebBrowser->View() || frame_.WebBrowser->LocationURL().isEmpty()) {
        ShowMessage(QStringLiteral("打印机不能用!"));
        return;
    }
    std::shared_ptr<SystemPrinter> printer = CreateSystemPrinter();
    {
        const std::unique_ptr<QDialog> dialog = CreatePrintDialog(*printer, &frame_);
        dialog->setObjectName(QStringLiteral("PrintDialog"));
        if (Dialogs().showModal(*dialog) != mrOk)
            return;
    }
    // The page prints asynchronously: the printer lives until it is done.
    frame_.WebBrowser->Print(&printer->device(), [printer](bool) mutable { printer.reset(); });
}

void WebPanesController::ToolButtonFavoritesClick()
{
    if (frame_.WebBrowser->LocationURL().isEmpty())
        return;
    QWidget* button = frame_.ToolBarWeb()->widgetForAction(frame_.ToolButtonFavorites);
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    frame_.PopupMenuAddType->popup(at);
}

// ---------------------------------------------------------------------------
// Keeping the page as a node
// ---------------------------------------------------------------------------
void WebPanesController::MenuItemAddSameClick()
{
    AddPageAsNode(false, frame_.WebBrowser->LocationURL(), frame_.WebBrowser->LocationName());
}

void WebPanesController::MenuItemAddChildClick()
{
    AddPageAsNode(true, frame_.WebBrowser->LocationURL(), frame_.WebBrowser->LocationName());
}

void WebPanesController::AddPageAsNode(bool AsChild, const QString& URL, const QString& Title)
{
    QTreeWidgetItem* node = selectedTemplateNode(frame_.TreeTemplate);
    if (!node || !DataMdl)
        return;
    QTreeWidgetItem* parentItem = AsChild ? node : node->parent();
    const int parent = parentItem ? parentItem->data(0, TreeItemIdRole).toInt() : 0;

    // The new ID is taken and the row written in one transaction, so two
    // windows keeping pages at once never share an ID.
    TADOConnection& library = *DataMdl->ADOConnection;
    int newId = 1;
    {
        TransactionGuard guard(library);
        TADOQuery q;
        q.setConnection(&library);
        q.SQL.setText(QStringLiteral("SELECT MAX([ID]) AS [MaxID] FROM [Template]"));
        q.Open();
        if (!q.IsEmpty() && !q.Fields[0]->IsNull())
            newId = q.Fields[0]->AsInteger() + 1;
        q.Close();
        library.Execute(QStringLiteral("INSERT INTO [Template] ([ID],[InputTypeID],[QuickRepID],[DecisionID],[ParentID],"
                                       "[Name],[Connection],[TableName],[ReType],[IsTemplate],[NodeVisible],"
                                       "[GridVisible],[Panel],[Replort],[Chart],[ChartCanEdit],[GridReadOnly],"
                                       "[PanelReadOnly]) VALUES (:ID,:ID,:ID,:ID,:ParentID,:Name,:Connection,"
                                       ":TableName,2,:On,:On,:On,:On,:On,:On,:On,:Off,:Off)"),
                        {{QStringLiteral("ID"), newId},
                         {QStringLiteral("ParentID"), parent},
                         {QStringLiteral("Name"), Title},
                         {QStringLiteral("Connection"), QString(QLatin1String(""))},
                         {QStringLiteral("TableName"), URL},
                         {QStringLiteral("On"), true},
                         {QStringLiteral("Off"), false}});
        guard.commit();
    }

    auto* item = new QTreeWidgetItem(QStringList{Title});
    item->setData(0, TreeItemIdRole, newId);
    SetTreeNodeImages(item, 2, 3);
    if (AsChild)
        node->addChild(item);
    else if (parentItem)
        parentItem->insertChild(parentItem->indexOfChild(node) + 1, item);
    else
        frame_.TreeTemplate->insertTopLevelItem(frame_.TreeTemplate->indexOfTopLevelItem(node) + 1, item);
    reopenTemplate();
}

void WebPanesController::MenuItemUpdateCurClick()
{
    UpdateNodeFromPage(frame_.WebBrowser->LocationURL(), frame_.WebBrowser->LocationName());
}

void WebPanesController::UpdateNodeFromPage(const QString& URL, const QString& Title)
{
    QTreeWidgetItem* node = selectedTemplateNode(frame_.TreeTemplate);
    if (!node || !DataMdl)
        return;
    const int id = node->data(0, TreeItemIdRole).toInt();
    DataMdl->ADOConnection->Execute(
        QStringLiteral("UPDATE [Template] SET [Name]=:Name,[Connection]=:Connection,[TableName]=:TableName,[ReType]=2 "
                       "WHERE [ID]=:ID"),
        {{QStringLiteral("Name"), Title},
         {QStringLiteral("Connection"), QString(QLatin1String(""))},
         {QStringLiteral("TableName"), URL},
         {QStringLiteral("ID"), id}});
    node->setText(0, Title);
    reopenTemplate();
}

// ---------------------------------------------------------------------------
// Address box
// ---------------------------------------------------------------------------
void WebPanesController::ToolButtonGoURLClick()
{
    const QString text = frame_.ComboBoxURL()->currentText();
    const QString trimmed = text.trimmed();
    // A blank box goes nowhere: it would only clear the page.
    if (trimmed.isEmpty())
        return;
    bool listed = false;
    for (int i = 0; i < frame_.ComboBoxURL()->count() && !listed; ++i)
        listed = frame_.ComboBoxURL()->itemText(i).trimmed() == trimmed;
    if (!listed) {
        frame_.ComboBoxURL()->addItem(text);
        frame_.ComboBoxURL()->setEditText(text);
    }
    // The before-navigate handler sees the address first: a command link
    // typed here is run instead of loaded.
    frame_.WebBrowser->Navigate(text);
}

void WebPanesController::ComboBoxURLClick()
{
    ToolButtonGoURLClick();
}

void WebPanesController::ComboBoxURLKeyDown(int Key)
{
    if (Key == 13)
        ToolButtonGoURLClick();
}

void WebPanesController::WebBrowserDocumentComplete(TWebBrowser* Sender, const QString& URL)
{
    Q_UNUSED(Sender);
    frame_.ComboBoxURL()->setEditText(URL);
    if (!DataMdl || !DataMdl->TableTemplate->Active() || SystemInfo.LibPath.isEmpty())
        return;
    if (!currentTemplateValue(QStringLiteral("TableName")).toString().isEmpty())
        return;
    bool page = false;
    for (const QString& candidate : LibraryPageFiles(SystemInfo.LibPath))
        page = page || QFileInfo::exists(candidate);
    if (page)
        SystemInfo.BackgroundURL = URL;
}
