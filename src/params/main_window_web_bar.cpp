// The web tool bar of the main window: navigation of WebBrowser, the
// address box, printing, keeping the page shown as an information node, and
// the choice between the data tool bar and the web tool bar.
#include "params/main_window_web.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_window.h"
#include "core/system_info.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"
#include "platform/errors.h"
#include "platform/web/web_browser.h"
#include "tree/main_window_tree.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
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
    explicit AddressBoxKeys(TMainForm* form) : QObject(form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                GuardedCall([this] { form_->ComboBoxURLKeyDown(13); });
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    TMainForm* form_;
};
}  // namespace

void SetupWebToolBar(TMainForm& form)
{
    TMainForm* f = &form;
    QToolBar* bar = form.ToolBarWeb;
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto button = [f, bar](const char* name, const QString& caption, const QString& hint, void (TMainForm::*handler)()) {
        QAction* a = bar->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint);
        QObject::connect(a, &QAction::triggered, f, [f, handler] { GuardedCall([f, handler] { (f->*handler)(); }); });
        return a;
    };
    form.ToolButtonBack = button("ToolButtonBack", QStringLiteral("返回上页"), QStringLiteral("退回到上一页"),
                                 &TMainForm::ToolButtonBackClick);
    form.ToolButtonForward = button("ToolButtonForward", QStringLiteral("前进下页"), QStringLiteral("前进到下一页"),
                                    &TMainForm::ToolButtonForwardClick);
    form.ToolButtonStop = button("ToolButtonStop", QStringLiteral("停止刷新"), QStringLiteral("停止页面刷新"),
                                 &TMainForm::ToolButtonStopClick);
    form.ToolButtonreRresh = button("ToolButtonreRresh", QStringLiteral("网页刷新"), QStringLiteral("刷新网页"),
                                    &TMainForm::ToolButtonreRreshClick);
    form.ToolButtonHome = button("ToolButtonHome", QStringLiteral("起始网页"), QStringLiteral("起始网页"),
                                 &TMainForm::ToolButtonHomeClick);
    form.ToolButtonFavorites = button("ToolButtonFavorites", QStringLiteral("收藏本页"), QStringLiteral("收藏当前网页"),
                                      &TMainForm::ToolButtonFavoritesClick);
    form.ToolButtonPrint = button("ToolButtonPrint", QStringLiteral("打印本页"), QStringLiteral("打印当前网页"),
                                  &TMainForm::ToolButtonPrintClick);

    form.PopupMenuAddType = new QMenu(f);
    form.PopupMenuAddType->setObjectName(QStringLiteral("PopupMenuAddType"));
    auto item = [f](const char* name, const QString& caption, void (TMainForm::*handler)()) {
        QAction* a = f->PopupMenuAddType->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        QObject::connect(a, &QAction::triggered, f, [f, handler] { GuardedCall([f, handler] { (f->*handler)(); }); });
        return a;
    };
    form.MenuItemAddSame = item("MenuItemAddSame", QStringLiteral("同当前节点并列"), &TMainForm::MenuItemAddSameClick);
    form.MenuItemAddChild = item("MenuItemAddChild", QStringLiteral("在当前节点之下"), &TMainForm::MenuItemAddChildClick);
    form.PopupMenuAddType->addSeparator();
    form.MenuItemUpdateCur = item("MenuItemUpdateCur", QStringLiteral("收藏在当前节点"), &TMainForm::MenuItemUpdateCurClick);
    // A drop-down button: the arrow opens the menu, the button itself runs
    // ToolButtonFavoritesClick.
    form.ToolButtonFavorites->setMenu(form.PopupMenuAddType);
    if (auto* tb = qobject_cast<QToolButton*>(bar->widgetForAction(form.ToolButtonFavorites)))
        tb->setPopupMode(QToolButton::MenuButtonPopup);

    form.ComboBoxURL = new QComboBox(bar);
    form.ComboBoxURL->setObjectName(QStringLiteral("ComboBoxURL"));
    form.ComboBoxURL->setEditable(true);
    form.ComboBoxURL->setInsertPolicy(QComboBox::NoInsert);
    form.ComboBoxURL->setFixedWidth(352);
    form.ComboBoxURL->setToolTip(QStringLiteral("输入或选择网址..."));
    bar->addWidget(form.ComboBoxURL);
    form.ComboBoxURL->lineEdit()->installEventFilter(new AddressBoxKeys(f));
    QObject::connect(form.ComboBoxURL, &QComboBox::activated, f,
                     [f](int) { GuardedCall([f] { f->ComboBoxURLClick(); }); });
    form.ToolButtonGoURL = button("ToolButtonGoURL", QStringLiteral("转到"), QStringLiteral("转到指定网址"),
                                  &TMainForm::ToolButtonGoURLClick);

    form.WebBrowser->OnDocumentComplete = [f](TWebBrowser* sender, const QString& url) {
        GuardedCall([&] { f->WebBrowserDocumentComplete(sender, url); });
    };
}

// ---------------------------------------------------------------------------
// Tool bar bands
// ---------------------------------------------------------------------------
bool TMainForm::CoolBarBandVisible(int Band) const
{
    return Band >= 0 && Band < 2 && CoolBarBands[Band];
}

void TMainForm::SetCoolBarBandVisible(int Band, bool Visible)
{
    if (Band < 0 || Band >= 2)
        return;
    CoolBarBands[Band] = Visible;
    QToolBar* bar = Band == 0 ? ToolBarMainForm : ToolBarWeb;
    bar->setVisible(CoolBarShown && Visible);
}

void TMainForm::ToolBarShow()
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
void TMainForm::ToolButtonBackClick()
{
    // No page to go back to is not an error.
    WebBrowser->GoBack();
}

void TMainForm::ToolButtonForwardClick()
{
    WebBrowser->GoForward();
}

void TMainForm::ToolButtonStopClick()
{
    WebBrowser->Stop();
}

void TMainForm::ToolButtonreRreshClick()
{
    WebBrowser->Refresh();
}

void TMainForm::ToolButtonHomeClick()
{
    // The address as stored, not resolved against the library's folder.
    WebBrowser->Navigate(currentTemplateValue(QStringLiteral("TableName")).toString());
}

void TMainForm::ToolButtonPrintClick()
{
    if (!WebBrowser->View() || WebBrowser->LocationURL().isEmpty()) {
        ShowMessage(QStringLiteral("打印机不能用!"));
        return;
    }
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer.get(), this);
    dialog.setObjectName(QStringLiteral("PrintDialog"));
    if (Dialogs().showModal(dialog) != mrOk)
        return;
    // The page prints asynchronously: the printer lives until it is done.
    WebBrowser->Print(printer.get(), [printer](bool) mutable { printer.reset(); });
}

void TMainForm::ToolButtonFavoritesClick()
{
    if (WebBrowser->LocationURL().isEmpty())
        return;
    QWidget* button = ToolBarWeb->widgetForAction(ToolButtonFavorites);
    const QPoint at = button ? button->mapToGlobal(QPoint(0, button->height())) : QCursor::pos();
    PopupMenuAddType->popup(at);
}

// ---------------------------------------------------------------------------
// Keeping the page as a node
// ---------------------------------------------------------------------------
void TMainForm::MenuItemAddSameClick()
{
    AddPageAsNode(false, WebBrowser->LocationURL(), WebBrowser->LocationName());
}

void TMainForm::MenuItemAddChildClick()
{
    AddPageAsNode(true, WebBrowser->LocationURL(), WebBrowser->LocationName());
}

void TMainForm::AddPageAsNode(bool AsChild, const QString& URL, const QString& Title)
{
    QTreeWidgetItem* node = selectedTemplateNode(TreeTemplate);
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
        TreeTemplate->insertTopLevelItem(TreeTemplate->indexOfTopLevelItem(node) + 1, item);
    reopenTemplate();
}

void TMainForm::MenuItemUpdateCurClick()
{
    UpdateNodeFromPage(WebBrowser->LocationURL(), WebBrowser->LocationName());
}

void TMainForm::UpdateNodeFromPage(const QString& URL, const QString& Title)
{
    QTreeWidgetItem* node = selectedTemplateNode(TreeTemplate);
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
void TMainForm::ToolButtonGoURLClick()
{
    const QString text = ComboBoxURL->currentText();
    const QString trimmed = text.trimmed();
    // A blank box goes nowhere: it would only clear the page.
    if (trimmed.isEmpty())
        return;
    bool listed = false;
    for (int i = 0; i < ComboBoxURL->count() && !listed; ++i)
        listed = ComboBoxURL->itemText(i).trimmed() == trimmed;
    if (!listed) {
        ComboBoxURL->addItem(text);
        ComboBoxURL->setEditText(text);
    }
    // The before-navigate handler sees the address first: a command link
    // typed here is run instead of loaded.
    WebBrowser->Navigate(text);
}

void TMainForm::ComboBoxURLClick()
{
    ToolButtonGoURLClick();
}

void TMainForm::ComboBoxURLKeyDown(int Key)
{
    if (Key == 13)
        ToolButtonGoURLClick();
}

void TMainForm::WebBrowserDocumentComplete(TWebBrowser* Sender, const QString& URL)
{
    Q_UNUSED(Sender);
    ComboBoxURL->setEditText(URL);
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
