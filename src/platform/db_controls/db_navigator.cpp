#include "platform/db_controls/db_navigator.h"

#include <QLayout>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <algorithm>

#include "platform/exception_path.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"

#include "platform/icons/lazy_icon.h"

#include <QAction>
#include <QApplication>
#include <QPointer>
#include <QStyle>

namespace {
const char* const kNames[] = {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
                              "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
// Each button's picture: the desktop's icon theme, else Qt's own picture.
struct ButtonIcon {
    const char* theme;
    QStyle::StandardPixmap standard;
};
const ButtonIcon kIcons[] = {
    {"go-first", QStyle::SP_MediaSkipBackward}, {"go-previous", QStyle::SP_ArrowLeft},
    {"go-next", QStyle::SP_ArrowRight},         {"go-last", QStyle::SP_MediaSkipForward},
    {"list-add", QStyle::SP_FileIcon},          {"list-remove", QStyle::SP_TrashIcon},
    {"document-edit", QStyle::SP_ArrowUp},      {"dialog-ok-apply", QStyle::SP_DialogApplyButton},
    {"dialog-cancel", QStyle::SP_DialogCancelButton}, {"view-refresh", QStyle::SP_BrowserReload},
};
const char* const kHints[] = {"第一条记录", "前一条记录", "下一条记录", "最后一条记录", "插入记录",
                              "删除记录",   "编辑记录",   "确认更新",   "取消更新",     "刷新数据"};
}  // namespace

QString TDBNavigator::ButtonName(Button b)
{
    return QString::fromLatin1(kNames[b]);
}

TDBNavigator::TDBNavigator(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("TDBNavigator"));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int i = 0; i < ButtonCount; ++i) {
        // Looked up when first painted (theme icons and pictures are slow to
        // read, and most navigators start hidden).
        const ButtonIcon b = kIcons[i];
        const QIcon icon = LazyIcon([b, self = QPointer<QWidget>(this)] {
            QStyle* s = self ? self->style() : QApplication::style();
            const QIcon standard = s->standardIcon(b.standard);
            // Without a desktop icon theme Qt searches "hicolor", the theme of
            // application icons, which has no pictures for these buttons; the
            // search alone takes longer than showing the window.
            const QString theme = QIcon::themeName();
            if (theme.isEmpty() || theme == QLatin1String("hicolor"))
                return FadedWhenDisabled(standard);
            return FadedWhenDisabled(QIcon::fromTheme(QString::fromLatin1(b.theme), standard));
        });
        QAction* a = addAction(icon, QString::fromUtf8(kHints[i]));
        a->setObjectName(QString::fromLatin1(kNames[i]));
        a->setToolTip(QString::fromUtf8(kHints[i]));
        connect(a, &QAction::triggered, this, [this, i] { BtnClick(Button(i)); });
        actions_[i] = a;
    }
    UpdateButtons();
}

void TDBNavigator::SetDataSource(TDataSource* source)
{
    QObject::disconnect(stateConnection_);
    QObject::disconnect(dataConnection_);
    QObject::disconnect(setConnection_);
    source_ = source;
    if (source) {
        stateConnection_ = connect(source, &TDataSource::StateChange, this, [this] { UpdateButtons(); });
        dataConnection_ = connect(source, &TDataSource::DataChange, this, [this] { UpdateButtons(); });
        setConnection_ = connect(source, &TDataSource::DataSetChanged, this, [this] { UpdateButtons(); });
    }
    UpdateButtons();
}

TDataSet* TDBNavigator::dataSet() const
{
    return source_ ? source_->DataSet() : nullptr;
}

void TDBNavigator::SetVisibleButtons(unsigned buttons)
{
    visible_ = buttons & AllButtons();
    for (int i = 0; i < ButtonCount; ++i)
        actions_[i]->setVisible(visible_ & (1u << i));
    fitButtons();
}

void TDBNavigator::SetFitButtonsToWidth(bool fit)
{
    fitToWidth_ = fit;
    if (fit) {
        setMovable(false);
        setContentsMargins(0, 0, 0, 0);
        if (layout())
            layout()->setSpacing(0);
    }
    fitButtons();
}

void TDBNavigator::resizeEvent(QResizeEvent* event)
{
    QToolBar::resizeEvent(event);
    fitButtons();
}

void TDBNavigator::fitButtons()
{
    if (!fitToWidth_)
        return;
    int shown = 0;
    for (int i = 0; i < ButtonCount; ++i)
        shown += (visible_ >> i) & 1u;
    if (shown == 0)
        return;
    QStyleOptionToolBar opt;
    initStyleOption(&opt);
    const int frame = style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, &opt, this) +
                      style()->pixelMetric(QStyle::PM_ToolBarItemMargin, &opt, this);
    const int spacing = style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, &opt, this);
    const int room = width() - 2 * frame - spacing * (shown - 1);
    const int each = std::max(1, room / shown);
    const int side = std::max(8, std::min(each, height() - 2 * frame) - 6);
    setIconSize(QSize(std::min(side, 24), std::min(side, 24)));
    for (int i = 0; i < ButtonCount; ++i)
        if (QWidget* b = widgetForAction(actions_[i])) {
            b->setMinimumSize(0, 0);
            b->setFixedWidth(each);
        }
}

void TDBNavigator::SetButtonVisible(Button b, bool visible)
{
    SetVisibleButtons(visible ? (visible_ | (1u << b)) : (visible_ & ~(1u << b)));
}

void TDBNavigator::SetReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
    UpdateButtons();
}

void TDBNavigator::UpdateButtons()
{
    TDataSet* ds = dataSet();
    const bool active = ds && ds->Active();
    const bool editing = active && (ds->State() == dsEdit || ds->State() == dsInsert);
    const bool canModify = active && !readOnly_ && ds->CanModify();
    const bool hasRows = active && !ds->IsEmpty();
    // Moving, inserting and refreshing post a pending edit first, so they stay
    // offered while a record is edited (typing into a cell starts the edit).
    actions_[nbFirst]->setEnabled(hasRows && (editing || !ds->Bof()));
    actions_[nbPrior]->setEnabled(hasRows && (editing || !ds->Bof()));
    actions_[nbNext]->setEnabled(hasRows && (editing || !ds->Eof()));
    actions_[nbLast]->setEnabled(hasRows && (editing || !ds->Eof()));
    actions_[nbInsert]->setEnabled(canModify);
    actions_[nbDelete]->setEnabled(canModify && hasRows);
    actions_[nbEdit]->setEnabled(canModify && hasRows && !editing);
    actions_[nbPost]->setEnabled(canModify && editing);
    actions_[nbCancel]->setEnabled(editing);
    actions_[nbRefresh]->setEnabled(active);
}

void TDBNavigator::BtnClick(Button b)
{
    TDataSet* ds = dataSet();
    if (!ds || !ds->Active())
        return;
    bool ran = false;
    GuardedCall([&] {
        if (BeforeAction)
            BeforeAction(b);
        switch (b) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert:
            if (readOnly_)
                throw EDatabaseError(QStringLiteral("当前信息为只读，不能修改。"));
            ds->Insert();
            break;
        case nbDelete:
            if (readOnly_)
                throw EDatabaseError(QStringLiteral("当前信息为只读，不能修改。"));
            if (ConfirmDelete &&
                MessageBox(QStringLiteral("删除记录吗?"), QStringLiteral("确认"), MB_YESNO | MB_ICONQUESTION) != IDYES)
                return;
            ds->Delete();
            break;
        case nbEdit:
            if (readOnly_)
                throw EDatabaseError(QStringLiteral("当前信息为只读，不能修改。"));
            ds->Edit();
            break;
        case nbPost: ds->Post(); break;
        case nbCancel: ds->Cancel(); break;
        case nbRefresh: ds->Refresh(); break;
        }
        ran = true;
    });
    UpdateButtons();
    if (ran && OnClick)
        GuardedCall([&] { OnClick(b); });
}

TDataSource* TDBNavigator::DataSource() const
{
    return source_;
}
