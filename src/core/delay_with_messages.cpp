/*
 * Waits in a nested event loop that a single-shot timer ends, or sleeps the thread when there is
 * no application object.
 */
#include "core/delay_with_messages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

void DelayWithMessages(int Milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(Milliseconds));
        return;
    }
    // Starts another loop with the remaining time if one ends before the clock has reached
    // Milliseconds.
    for (qint64 left = Milliseconds; left > 0; left = Milliseconds - clock.elapsed()) {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(int(left));
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}
