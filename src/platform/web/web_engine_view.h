#pragma once
// The browser engine behind a web pane. The engine and the many libraries it
// needs take long to load, so it lives in a module of its own
// (libqelor_webengine.so beside the program), loaded with the first page a
// pane shows; a session that shows no page never loads it.
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QWidget;

class WebEngineView {
public:
    virtual ~WebEngineView() = default;
    // The view, a child of the parent it was made for.
    virtual QWidget* widget() = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void stop() = 0;
    virtual void reload() = 0;
    // Prints the page on a printer of the print module (platform/print/);
    // `done` is called when the page has been printed (the printer must live
    // until then), with false at once for any other device.
    virtual void print(QPagedPaintDevice* printer, std::function<void(bool ok)> done) = 0;

    // Set by the pane. Every navigation request of the page (links, forms,
    // redirects, loads) is put to `acceptNavigation`, saying whether it is
    // the main frame's and whether the user clicked a link; false stops it.
    std::function<bool(const QUrl& url, bool isMainFrame, bool linkClicked)> acceptNavigation;
    std::function<void(const QUrl& url)> urlChanged;
    // The user pressed and released a mouse button on the page, or pressed
    // Enter or the space bar in it: a link navigation that follows may be
    // theirs. Scripts cannot cause this.
    std::function<void()> userActivated;
    // A load ended: loaded, or the engine shows its error page for it.
    std::function<void()> loadCompleted;
};

// Makes a view in `parent`, loading the module on first use; nullptr when
// it cannot be loaded (`why` says why).
std::unique_ptr<WebEngineView> CreateWebEngineView(QWidget* parent, QString* why);

// What the module exports.
extern "C" {
using QelorCreateWebEngineView = WebEngineView* (*)(QWidget* parent);
}
