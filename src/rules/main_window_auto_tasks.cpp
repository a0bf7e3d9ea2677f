// The main window's side of the auto tasks: loading them, the one thread's
// start and stop, the blinking of status panel 0 and the clicks on it.
#include "rules/main_window_auto_tasks.h"

#include "platform/exception_path.h"
#include "core/data_module.h"
#include "core/main_frame.h"
#include "rules/rules_controller.h"
#include "core/system_info.h"
#include "rules/auto_tasks.h"
#include "rules/form_auto_hints.h"
#include "platform/icons/drawn_icon.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QPolygonF>
#include <QSizeGrip>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOption>
#include <QTimer>

namespace {
// Threads let go while one of their own synchronised calls was running (the
// library closed from inside a task's script): joined at the next chance.
QList<QPointer<TAutoHint>>& releasedThreads()
{
    static QList<QPointer<TAutoHint>> threads;
    return threads;
}

void joinReleasedThreads()
{
    QList<QPointer<TAutoHint>>& threads = releasedThreads();
    for (int i = threads.size() - 1; i >= 0; --i) {
        TAutoHint* t = threads.at(i);
        if (t && t->InSynchronizedCall())
            continue;
        threads.removeAt(i);
        if (t) {
            t->WaitServing();
            delete t;
        }
    }
}

// Panel 0 is the status bar's message area; its width for clicks.
constexpr int kPanel0Width = 160;

// The pictures of the two owner-drawn panels, drawn by the program: an
// information sign before panel 0's message, a house on the other panel.
QIcon panelIcon(int panel)
{
    if (panel == 0)
        return DrawnIcon([](QPainter& p) {
            const QColor blue(40, 110, 200);
            p.setPen(QPen(blue.darker(140), 0.8));
            p.setBrush(blue);
            p.drawEllipse(QRectF(1.5, 1.5, 13, 13));
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(8, 4.9), 1.3, 1.3);
            p.drawRect(QRectF(6.9, 6.9, 2.2, 5.6));
        });
    return DrawnIcon([](QPainter& p) {
        const QColor roof(170, 60, 40), wall(232, 184, 74);
        p.setPen(QPen(wall.darker(160), 0.8));
        p.setBrush(wall);
        p.drawRect(QRectF(3.5, 7.5, 9, 7));
        p.setBrush(wall.darker(150));
        p.drawRect(QRectF(7, 10.5, 2.5, 4));
        p.setPen(QPen(roof.darker(130), 0.8));
        p.setBrush(roof);
        p.drawPolygon(QPolygonF({QPointF(1, 8.5), QPointF(8, 1.5), QPointF(15, 8.5)}));
    });
}

// Paints the status bar as the style does, with panel 0 drawn by
// StatusBarDrawPanel (its icon before the text).
class StatusBarPainter : public QObject {
public:
    explicit StatusBarPainter(MainFrame& form) : QObject(&form), form_(form) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* bar = qobject_cast<QStatusBar*>(watched);
        if (!bar)
            return false;
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPoint p = e->position().toPoint();
            QPointer<QStatusBar> guard(bar);
            GuardedCall([&] { RulesOf(form_).StatusBarMouseDown(e->button(), e->modifiers(), p.x(), p.y()); });
            return !guard;
        }
        if (event->type() != QEvent::Paint || bar->currentMessage().isEmpty())
            return false;
        QPainter p(bar);
        QStyleOption opt;
        opt.initFrom(bar);
        bar->style()->drawPrimitive(QStyle::PE_PanelStatusBar, &opt, &p, bar);
        int right = bar->width() - 12;
        for (QWidget* w : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible() || qobject_cast<QSizeGrip*>(w))
                continue;
            QStyleOption item;
            item.rect = w->geometry().adjusted(-2, -1, 2, 1);
            item.palette = bar->palette();
            item.state = QStyle::State_None;
            bar->style()->drawPrimitive(QStyle::PE_FrameStatusBarItem, &item, &p, w);
            right = qMin(right, w->x() - 4);
        }
        RulesOf(form_).StatusBarDrawPanel(p, 0, QRect(0, 0, qMax(0, right), bar->height()));
        return true;
    }

private:
    MainFrame& form_;
};
}  // namespace

void RulesController::IniAutoExes()
{
    // The array is not touched while a thread runs over it.
    frame_.FreeAutoHintThread();
    FreeAutoExes();
    if (!DataMdl)
        return;
    AutoExes = LoadAutoExes(*DataMdl->ADOQueryAuto, SystemInfo.UserName);
}

void RulesController::RestartAutoTasks()
{
    IniAutoExes();
    if (!AutoExes.empty() && !AutoHintThread) {
        AutoHintThread = new TAutoHint;
        AutoHintThread->start();
    }
}

void RulesController::TerminateAutoHintThread()
{
    if (AutoHintThread)
        AutoHintThread->Terminate();
}

void RulesController::FreeAutoHintThread()
{
    TAutoHint* t = AutoHintThread;
    if (t) {
        AutoHintThread = nullptr;
        t->Terminate();
        if (t->InSynchronizedCall()) {
            // Called from inside one of the thread's own calls: waiting here
            // would wait for ourselves. The thread ends as soon as the call
            // returns, without touching the tasks again, and frees itself;
            // what has not ended by the next stop is joined then.
            QObject::connect(t, &QThread::finished, t, &QObject::deleteLater);
            releasedThreads().append(t);
        } else {
            t->WaitServing();
            delete t;
        }
    }
    joinReleasedThreads();
}

void RulesController::FreeAutoExes()
{
    frame_.FreeAutoHintThread();
    AutoExes.clear();
    AutoTaskIndex = -1;
}

void RulesController::TimerTimer()
{
    if (!frame_.StatusBar)
        return;
    // The text blinks: one second shown, one second empty.
    if (!frame_.StatusBar->currentMessage().isEmpty()) {
        frame_.StatusBar->clearMessage();
        return;
    }
    const int count = CountedAutoHints(AutoExes);
    if (count == 0) {
        frame_.StatusBar->showMessage(QStringLiteral("准备"));
        frame_.Timer->stop();
        return;
    }
    frame_.StatusBar->showMessage(QStringLiteral("自动提示信息(共%1项)...").arg(count));
    if (SystemInfo.AutoOpen && !FormAutoHints) {
        SystemInfo.AutoOpen = false;
        ShowAutoHintsWindow(frame_);
    }
}

void RulesController::StatusBarDrawPanel(QPainter& Canvas, int Panel, const QRect& Rect)
{
    const QString text = Panel == 0 && frame_.StatusBar ? frame_.StatusBar->currentMessage() : QString();
    if (Panel == 0 && text.isEmpty())
        return;
    QPixmap& picture = panelPictures_[Panel == 0 ? 0 : 1];
    if (picture.isNull())
        picture = panelIcon(Panel).pixmap(20, 20);
    Canvas.drawPixmap(Rect.left() + 2, Rect.top() + 1, picture);
    Canvas.setPen(frame_.StatusBar->palette().windowText().color());
    Canvas.drawText(QRect(Rect.left() + 28, Rect.top() + 4, qMax(0, Rect.width() - 28), Rect.height() - 4),
                    Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

void RulesController::StatusBarMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)
{
    Q_UNUSED(Button);
    Q_UNUSED(Shift);
    Q_UNUSED(Y);
    if (X >= 0 && X < kPanel0Width && !SystemInfo.LibPath.isEmpty())
        ShowAutoHintsWindow(frame_);
}

void SetupAutoTaskCommands(MainFrame& form)
{
    form.Timer = new QTimer(&form);
    form.Timer->setObjectName(QStringLiteral("Timer"));
    form.Timer->setInterval(1000);
    MainFrame* f = &form;
    QObject::connect(form.Timer, &QTimer::timeout, &form, [f] { GuardedCall([f] { RulesOf(*f).TimerTimer(); }); });
    form.StatusBar->installEventFilter(new StatusBarPainter(form));
    form.StatusBar->showMessage(QStringLiteral("准备"));
}
