/*
 * Builds a tool bar of record buttons and turns their clicks into calls on the data set behind a
 * data source. The name, theme icon and hint tables and the action array are all indexed by the
 * Button value, so their order must match the enum. A click goes to BtnClick, which runs the data
 * set call under GuardedCall, recomputes the enabled states and then reports to OnClick. Signals
 * of the data source lead to UpdateButtons as well, which derives the states afresh from the data
 * set. Visibility is kept apart as a bit mask, which fitButtons reads when it shares out the
 * width.
 */
#include "platform/db_controls/db_navigator.h"

#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionToolBar>
#include <algorithm>
#include <initializer_list>

#include "platform/exception_path.h"
#include "platform/db/ado.h"
#include "platform/dialogs/dialog_service.h"

#include "platform/icons/drawn_icon.h"
#include "platform/icons/lazy_icon.h"

#include <QAction>
#include <QStyle>

namespace {
const char* const kNames[] = {"nbFirst", "nbPrior", "nbNext", "nbLast", "nbInsert",
                              "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
// Each button's picture in the desktop's icon theme; without a theme the
// program's own.
const char* const kThemeIcons[] = {"go-first", "go-previous", "go-next", "go-last", "list-add",
                                   "list-remove", "document-edit", "dialog-ok-apply", "dialog-cancel",
                                   "view-refresh"};

// The program's own pictures, drawn in a square of side 16: arrows to move,
// a plus and a minus to insert and delete, a raised arrow to edit, a tick
// and a cross to post and cancel, a round arrow to refresh.
void drawButton(QPainter& p, TDBNavigator::Button b)
{
    const QColor move(46, 84, 140), add(40, 140, 60), remove(190, 50, 40), refresh(40, 110, 190);
    auto fill = [&p](const QColor& colour, std::initializer_list<QPointF> points) {
        p.setPen(QPen(colour.darker(130), 0.8));
        p.setBrush(colour);
        p.drawPolygon(QPolygonF(QList<QPointF>(points)));
    };
    auto box = [&p](const QColor& colour, const QRectF& r) {
        p.setPen(QPen(colour.darker(130), 0.8));
        p.setBrush(colour);
        p.drawRect(r);
    };
    // Broad round-ended lines, each through its points.
    auto stroke = [&p](const QColor& colour, QPainterPath path) {
        p.setPen(QPen(colour, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    };
    // Builds one path from several separate lines, so the cross is stroked in a single pass. Each
    // inner list needs at least one point, because its first is read without a test.
    auto lines = [&stroke](const QColor& colour, std::initializer_list<std::initializer_list<QPointF>> polylines) {
        QPainterPath path;
        for (const auto& points : polylines) {
            path.moveTo(*points.begin());
            for (auto point = points.begin() + 1; point != points.end(); ++point)
                path.lineTo(*point);
        }
        stroke(colour, path);
    };
    switch (b) {
    case TDBNavigator::nbFirst:
        box(move, QRectF(2.5, 3, 2, 10));
        fill(move, {{12.5, 3}, {12.5, 13}, {5.5, 8}});
        break;
    case TDBNavigator::nbPrior:
        fill(move, {{11, 3}, {11, 13}, {4.5, 8}});
        break;
    case TDBNavigator::nbNext:
        fill(move, {{5, 3}, {5, 13}, {11.5, 8}});
        break;
    case TDBNavigator::nbLast:
        fill(move, {{3.5, 3}, {3.5, 13}, {10.5, 8}});
        box(move, QRectF(11.5, 3, 2, 10));
        break;
    case TDBNavigator::nbInsert:
        fill(add, {{7, 3}, {9, 3}, {9, 7}, {13, 7}, {13, 9}, {9, 9}, {9, 13}, {7, 13}, {7, 9}, {3, 9}, {3, 7}, {7, 7}});
        break;
    case TDBNavigator::nbDelete:
        box(remove, QRectF(3, 7, 10, 2));
        break;
    case TDBNavigator::nbEdit:
        fill(move, {{3, 11.5}, {13, 11.5}, {8, 4}});
        break;
    case TDBNavigator::nbPost:
        lines(add, {{{3, 8.5}, {6.5, 12}, {13, 4.5}}});
        break;
    case TDBNavigator::nbCancel:
        lines(remove, {{{4, 4}, {12, 12}}, {{12, 4}, {4, 12}}});
        break;
    case TDBNavigator::nbRefresh: {
        QPainterPath round;
        // Angles run counter-clockwise from three o'clock: the arc starts at 60 degrees and sweeps
        // 270, ending at 330. That leaves the gap at the upper right. The 60 degree end lies near
        // (10.5, 3.7), which is where the arrow head below is placed.
        round.arcMoveTo(QRectF(3, 3, 10, 10), 60);
        round.arcTo(QRectF(3, 3, 10, 10), 60, 270);
        stroke(refresh, round);
        // The arrow's head at the open end, pointing on round the circle.
        fill(refresh, {{9.2, 1.2}, {13.4, 4.2}, {9.0, 6.4}});
        break;
    }
    }
}

const char* const kHints[] = {"第一条记录", "前一条记录", "下一条记录", "最后一条记录", "插入记录",
                              "删除记录",   "编辑记录",   "确认更新",   "取消更新",     "刷新数据"};
}  // namespace

QIcon NavigatorButtonPicture(TDBNavigator::Button b)
{
    return DrawnIcon([b](QPainter& p) { drawButton(p, b); });
}

QString TDBNavigator::ButtonName(Button b)
{
    // The value indexes the table unchecked, so it must be one of the enum's buttons.
    return QString::fromLatin1(kNames[b]);
}

TDBNavigator::TDBNavigator(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("TDBNavigator"));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    for (int i = 0; i < ButtonCount; ++i) {
        // Looked up when first painted (theme icons and pictures are slow to
        // read, and most navigators start hidden).
        const QIcon icon = LazyIcon([i] {
            // Runs when the icon is first needed, long after the loop has ended, which is why i is
            // captured by value.
            const QIcon own = NavigatorButtonPicture(Button(i));
            // Without a desktop icon theme Qt searches "hicolor", the theme of
            // application icons, which has no pictures for these buttons; the
            // search alone takes longer than showing the window.
            // A theme without the picture leaves the program's own, drawn at
            // the size shown, rather than copies of it at fixed sizes.
            const QString theme = QIcon::themeName();
            const QString name = QString::fromLatin1(kThemeIcons[i]);
            if (theme.isEmpty() || theme == QLatin1String("hicolor") || !QIcon::hasThemeIcon(name))
                return own;
            return FadedWhenDisabled(QIcon::fromTheme(name));
        });
        QAction* a = addAction(icon, QString::fromUtf8(kHints[i]));
        a->setObjectName(QString::fromLatin1(kNames[i]));
        a->setToolTip(QString::fromUtf8(kHints[i]));
        connect(a, &QAction::triggered, this, [this, i] { BtnClick(Button(i)); });
        actions_[i] = a;
    }
    // No source is set yet, so this disables all the buttons until SetDataSource is called. It
    // must follow the loop, as it uses the whole action array.
    UpdateButtons();
}

void TDBNavigator::SetDataSource(TDataSource* source)
{
    // Dropping the former source's connections keeps it from refreshing this navigator. On the
    // first call they are empty and disconnecting them does nothing.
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
    // source_ is a QPointer and turns null when the source is destroyed, so callers get nullptr
    // rather than a dangling source.
    return source_ ? source_->DataSet() : nullptr;
}

void TDBNavigator::SetVisibleButtons(unsigned buttons)
{
    // Bits above the last button are cut off: ten buttons give the mask 0x3FF. fitButtons can
    // therefore count the shown buttons from visible_ alone.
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
    // The shares depend on the current width and height, so they are worked out again after the
    // tool bar has handled the new size.
    fitButtons();
}

void TDBNavigator::fitButtons()
{
    if (!fitToWidth_)
        return;
    int shown = 0;
    for (int i = 0; i < ButtonCount; ++i)
        shown += (visible_ >> i) & 1u;
    // With no button shown there is nothing to size, and the division by shown below would be by
    // zero.
    if (shown == 0)
        return;
    QStyleOptionToolBar opt;
    initStyleOption(&opt);
    const int frame = style()->pixelMetric(QStyle::PM_ToolBarFrameWidth, &opt, this) +
                      style()->pixelMetric(QStyle::PM_ToolBarItemMargin, &opt, this);
    const int spacing = style()->pixelMetric(QStyle::PM_ToolBarItemSpacing, &opt, this);
    // The width left after the frame on both sides and the gaps between buttons. For a width of
    // 250, a frame of 2, no spacing and ten buttons, room is 246 and each button gets 24; the 6
    // pixels left over stay unused.
    const int room = width() - 2 * frame - spacing * (shown - 1);
    const int each = std::max(1, room / shown);
    // The icon is 6 pixels smaller than the tighter of button width and inner height, but at least
    // 8, and capped at 24 below. With each at 24 and a height of 28 with a frame of 2, side is 18.
    const int side = std::max(8, std::min(each, height() - 2 * frame) - 6);
    setIconSize(QSize(std::min(side, 24), std::min(side, 24)));
    // Hidden buttons get the width too, though only shown ones were counted; showing one later
    // runs this again through SetVisibleButtons.
    for (int i = 0; i < ButtonCount; ++i)
        if (QWidget* b = widgetForAction(actions_[i])) {
            b->setMinimumSize(0, 0);
            b->setFixedWidth(each);
        }
}

void TDBNavigator::SetButtonVisible(Button b, bool visible)
{
    // Changes one bit and leaves the others: hiding nbDelete (value 5) in the full mask 0x3FF
    // clears 0x20 and gives 0x3DF.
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
    // The later flags all start from active, so ds is not dereferenced when it is null or closed.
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
    // Cancel does not depend on canModify, so an edit already begun can still be abandoned after
    // the navigator is made read-only.
    actions_[nbCancel]->setEnabled(editing);
    actions_[nbRefresh]->setEnabled(active);
}

void TDBNavigator::BtnClick(Button b)
{
    TDataSet* ds = dataSet();
    // Needed although UpdateButtons disables the buttons, because BtnClick is public and can be
    // called without a click.
    if (!ds || !ds->Active())
        return;
    // Becomes true only when the switch finishes. An exception, or a declined deletion, leaves it
    // false and OnClick is not called.
    bool ran = false;
    GuardedCall([&] {
        // Runs inside the guard, so an exception thrown here prevents the button's action.
        if (BeforeAction)
            BeforeAction(b);
        switch (b) {
        case nbFirst: ds->First(); break;
        case nbPrior: ds->Prior(); break;
        case nbNext: ds->Next(); break;
        case nbLast: ds->Last(); break;
        case nbInsert:
            // A direct call bypasses the disabled action, so the read-only switch is tested again.
            // The exception leaves through GuardedCall like an error of the data set itself.
            if (readOnly_)
                throw EDatabaseError(QStringLiteral("当前信息为只读，不能修改。"));
            ds->Insert();
            break;
        case nbDelete:
            if (readOnly_)
                throw EDatabaseError(QStringLiteral("当前信息为只读，不能修改。"));
            // The return leaves only the lambda: UpdateButtons below still runs, but the data set
            // is untouched. With ConfirmDelete off the record is deleted without a question.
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
    // Done whether or not the action succeeded, since a failed call may still have changed the
    // state. It comes before OnClick, so the handler sees current buttons.
    UpdateButtons();
    // The handler has a guard of its own, apart from the action that has already completed.
    if (ran && OnClick)
        GuardedCall([&] { OnClick(b); });
}

TDataSource* TDBNavigator::DataSource() const
{
    return source_;
}
