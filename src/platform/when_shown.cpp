/*
 * Hangs a one-shot event filter on the widget; at the first Show event it takes itself off and
 * runs the stored work.
 */
#include "platform/when_shown.h"

#include <QEvent>
#include <QWidget>

namespace {

class FirstShow : public QObject {
public:
    FirstShow(QWidget* widget, std::function<void()> work) : QObject(widget), work_(std::move(work)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            // The local keeps the callable alive even if the work deletes the widget and, with it,
            // this child filter.
            const std::function<void()> work = std::move(work_);
            deleteLater();
            work();
        }
        return false;
    }

private:
    std::function<void()> work_;
};

}  // namespace

void WhenFirstShown(QWidget* widget, std::function<void()> work)
{
    widget->installEventFilter(new FirstShow(widget, std::move(work)));
}
