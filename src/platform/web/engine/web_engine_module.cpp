// The module holding the browser engine (Qt WebEngine): a view behind the
// WebEngineView interface, loaded by the program with the first page.
#include "platform/web/web_engine_view.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QPrinter>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <exception>

namespace {

class Page : public QWebEnginePage {
public:
    Page(WebEngineView& owner, QObject* parent) : QWebEnginePage(parent), owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // This runs inside the engine, where no exception may pass: a
        // handler that fails stops the navigation.
        try {
            return !owner_.acceptNavigation ||
                   owner_.acceptNavigation(url, isMainFrame, type == NavigationTypeLinkClicked);
        } catch (const std::exception& e) {
            qWarning("web pane: the before-navigate handler failed for %s: %s", qPrintable(url.toDisplayString()),
                     e.what());
        } catch (...) {
            qWarning("web pane: the before-navigate handler failed for %s", qPrintable(url.toDisplayString()));
        }
        return false;
    }

private:
    WebEngineView& owner_;
};

// Watches the user's own input on the page's widgets (the engine draws the
// page in a child widget it makes when it needs one).
class InputWatch : public QObject {
public:
    explicit InputWatch(WebEngineView& owner) : owner_(owner) {}

    void watch(QObject* object)
    {
        object->installEventFilter(this);
        for (QObject* child : object->children())
            if (child->isWidgetType())
                watch(child);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (QObject* child = static_cast<QChildEvent*>(event)->child(); child && child->isWidgetType())
                watch(child);
            break;
        case QEvent::MouseButtonRelease:
            if (owner_.userActivated && event->spontaneous())
                owner_.userActivated();
            break;
        case QEvent::KeyPress: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (owner_.userActivated && event->spontaneous() &&
                (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space))
                owner_.userActivated();
            break;
        }
        default: break;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    WebEngineView& owner_;
};

class View final : public WebEngineView {
public:
    explicit View(QWidget* parent) : view_(new QWebEngineView(parent))
    {
        page_ = new Page(*this, view_);
        view_->setPage(page_);
        input_ = new InputWatch(*this);
        input_->setParent(view_);
        input_->watch(view_);
        QObject::connect(view_, &QWebEngineView::urlChanged, view_, [this](const QUrl& url) {
            if (urlChanged)
                urlChanged(url);
        });
        QObject::connect(page_, &QWebEnginePage::loadingChanged, view_, [this](const QWebEngineLoadingInfo& info) {
            if ((info.status() == QWebEngineLoadingInfo::LoadSucceededStatus ||
                 info.status() == QWebEngineLoadingInfo::LoadFailedStatus) &&
                loadCompleted)
                loadCompleted();
        });
    }
    ~View() override
    {
        // The page must go before the view that shows it; the view goes
        // with its parent, or here when the parent keeps living.
        view_->setPage(nullptr);
        delete page_;
        delete view_;
    }
    QWidget* widget() override { return view_; }
    void load(const QUrl& url) override { view_->load(url); }
    QUrl url() const override { return view_->url(); }
    QString title() const override { return view_->title(); }
    bool canGoBack() const override { return view_->history()->canGoBack(); }
    bool canGoForward() const override { return view_->history()->canGoForward(); }
    void back() override { view_->back(); }
    void forward() override { view_->forward(); }
    void stop() override { view_->stop(); }
    void reload() override { view_->reload(); }
    // The printer is one of the print module's, a QPrinter.
    void print(QPagedPaintDevice* device, std::function<void(bool)> done) override
    {
        auto* printer = dynamic_cast<QPrinter*>(device);
        if (!printer) {
            if (done)
                done(false);
            return;
        }
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(view_, &QWebEngineView::printFinished, view_, [connection, done](bool ok) {
            QObject::disconnect(*connection);
            if (done)
                done(ok);
        });
        view_->print(printer);
    }

private:
    QWebEngineView* view_;
    Page* page_ = nullptr;
    InputWatch* input_ = nullptr;
};

}  // namespace

extern "C" Q_DECL_EXPORT WebEngineView* qelorCreateWebEngineView(QWidget* parent)
{
    return new View(parent);
}
