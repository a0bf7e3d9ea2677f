/*
 * Shows a frameless modal window while long work runs in the same thread. The caller shows it with
 * showNow, gives the number of steps to setMaximum, then calls setPosition as it goes and reads
 * Cancelled, because a cancel request sets a flag and stops nothing by itself.
 */
#include "exchange/exchange_progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

namespace {
// A QPointer turns null when the window is destroyed, so Current does not return a dangling
// pointer.
QPointer<ExchangeProgressWindow> current;
}

ExchangeProgressWindow::ExchangeProgressWindow(QWidget* owner, const QString& text, bool showBar, bool cancellable)
    : QDialog(owner)
{
    setObjectName(QStringLiteral("ExchangeProgressWindow"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    setFixedSize(300, 100);
    QFont font(QStringLiteral("宋体"));
    font.setPointSize(9);
    setFont(font);
    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setGeometry(0, 0, 300, 100);
    Label = new QLabel(text, panel);
    Label->setObjectName(QStringLiteral("Label"));
    Label->move(25, 25);
    Label->adjustSize();
    if (showBar) {
        ProgressBar = new QProgressBar(panel);
        ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
        ProgressBar->setGeometry(20, 50, 260, 18);
        // The bar runs as a busy indicator until setMaximum gives it a real range.
        ProgressBar->setRange(0, 0);
        ProgressBar->setTextVisible(false);
    }
    if (cancellable) {
        ButtonCancel = new QPushButton(QStringLiteral("取消"), panel);
        ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
        ButtonCancel->setGeometry(200, 73, 80, 22);
        connect(ButtonCancel, &QPushButton::clicked, this, [this] { cancelled_ = true; });
    }
    if (const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void ExchangeProgressWindow::setMaximum(int maximum)
{
    // A maximum of 0 becomes 1, or the bar would fall back to the busy state.
    if (ProgressBar)
        ProgressBar->setRange(0, qMax(maximum, 1));
}

void ExchangeProgressWindow::setPosition(int position)
{
    // A position past the end is cut to the maximum: 12 of 10 shows as 10.
    if (ProgressBar)
        ProgressBar->setValue(qMin(position, ProgressBar->maximum()));
    if (position % 10 == 0)
        QCoreApplication::processEvents();
}

void ExchangeProgressWindow::showNow()
{
    current = this;
    show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

ExchangeProgressWindow* ExchangeProgressWindow::Current()
{
    return current && current->isVisible() ? current.data() : nullptr;
}

void ExchangeProgressWindow::reject()
{
    // QDialog sends Esc here. The base method is not called, so the window stays open, and without
    // a cancel button the key has no effect.
    if (ButtonCancel)
        cancelled_ = true;
}

void ExchangeProgressWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}
