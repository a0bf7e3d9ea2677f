#pragma once
// TWebBrowser: a web pane over Qt WebEngine with a cancelable before-navigate
// event.
//
// The browser engine is heavy to load and to start, so the pane creates its
// view (and the program loads the engine's module, web_engine_view.h) only on
// the first Navigate to a non-empty address; a pane that never shows a page
// never starts the engine. Every navigation (a Navigate call, a clicked link,
// a form, a redirect) passes through one decision, AllowWebNavigation: the
// before-navigate handler may cancel it, and only http, https, file, about and
// data addresses are followed inside the pane.
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>

class QLabel;
class QPagedPaintDevice;
class QVBoxLayout;
class WebEngineView;

// The address text a navigation hands to the before-navigate handler: the
// address as written (percent-encoding undone), local files as file URLs.
QString WebNavigationText(const QUrl& url);

// The URL a Navigate address loads: an absolute path (also "C:\"-style
// separators turned to "/") becomes a file URL, "about:blank" stays, an
// address with a scheme is taken as written, anything else is read as the
// user would type it (a host name becomes an http address).
QUrl WebAddressUrl(const QString& address);

// Whether the browser engine can start in this process. Its sandbox refuses
// to run as root and then ends the whole process; as root the engine only
// starts when its sandbox is switched off by the environment
// (QTWEBENGINE_CHROMIUM_FLAGS holding --no-sandbox, or
// QTWEBENGINE_DISABLE_SANDBOX=1).
bool WebEngineCanStart();

// Whether the pane follows addresses of this scheme (http, https, file,
// about, data).
bool IsFollowedWebScheme(const QUrl& url);

// What the pane knows about one navigation.
struct WebNavigation {
    WebNavigation(const QUrl& url, bool alreadyAsked = false, const QString& text = QString())
        : url(url), alreadyAsked(alreadyAsked), text(text)
    {
    }
    QUrl url;
    // The navigation was already put to the handler (Navigate asks before it
    // loads) or is the pane's own clearing to "about:blank".
    bool alreadyAsked = false;
    // The text the handler is asked with; null: the URL's address text.
    QString text;
};

// Decides whether a navigation goes. data: addresses (pages loaded from
// text) and the engine's own internal pages are let through without asking,
// an invalid address is stopped without asking;
// every other navigation asks `beforeNavigate` (may be empty) with its
// address text, and is stopped when the handler answers true (cancel).
// Addresses whose scheme the pane does not follow are stopped after the
// handler has seen them.
bool AllowWebNavigation(const WebNavigation& navigation,
                        const std::function<bool(const QString& address)>& beforeNavigate);

// Where the navigation the before-navigate handler is asked about comes from.
struct WebNavigationOrigin {
    enum Kind {
        Program,      // Navigate: the program (a node's address, the address box)
        LinkClicked,  // the user clicked a link of the page shown in the pane
        Page,         // the page itself: a script, a redirect, a form, a frame
    };
    Kind kind = Program;
    QUrl page;  // the page shown when the navigation started; empty: none
};

// Tells a link navigation the user caused from one a page's script caused:
// the engine reports a script's navigation after the page has loaded as a
// link click too. A click counts only when the user's own press and release
// (or Enter) on the page came shortly before it, and for one navigation.
class UserGestureGate {
public:
    // The user activated something on the page at `ms` (a monotonic clock).
    void noteActivation(qint64 ms)
    {
        lastMs_ = ms;
        armed_ = true;
    }
    // Whether a link navigation at `ms` follows the user's activation; it is
    // used up by the answer.
    bool takeFor(qint64 ms)
    {
        const bool yes = armed_ && ms >= lastMs_ && ms - lastMs_ <= kWindowMs;
        armed_ = false;
        return yes;
    }
    static constexpr qint64 kWindowMs = 1500;

private:
    qint64 lastMs_ = 0;
    bool armed_ = false;
};

class TWebBrowser : public QWidget {
    Q_OBJECT

public:
    explicit TWebBrowser(QWidget* parent = nullptr);
    ~TWebBrowser() override;

    // Called before every navigation with its address text; setting Cancel
    // stops it. A handler that throws from a page's own navigation (a
    // clicked link) stops that navigation; the handler reports its failures
    // itself.
    std::function<void(TWebBrowser* Sender, const QString& URL, bool& Cancel)> OnBeforeNavigate2;
    // Called when a page has finished loading, with the pane's address.
    std::function<void(TWebBrowser* Sender, const QString& URL)> OnDocumentComplete;

    // Shows an address: an absolute file path, "about:blank", or an http,
    // https or file URL. An empty address clears the pane ("about:blank")
    // without starting the engine when it has not started yet. The
    // before-navigate handler is asked first with the address as given.
    // Where the engine cannot start (WebEngineCanStart) the pane shows the
    // address and why no page is shown.
    void Navigate(const QString& address);
    // Shows a page the program generated, loaded from memory (no file is
    // written); its links still go through the before-navigate handler.
    void LoadFromText(const QString& html);
    // The text LoadFromText showed last; empty before.
    const QString& PageText() const { return pageText_; }
    // The address of the page shown (or being loaded); empty before the
    // first navigation.
    QString LocationURL() const;
    // The title of the page shown; empty when none.
    QString LocationName() const;
    // The origin of the navigation being asked about; read it inside
    // OnBeforeNavigate2.
    const WebNavigationOrigin& NavigationOrigin() const { return origin_; }

    // History and loading. Each does nothing while the engine has not
    // started; GoBack/GoForward return false when there is no page to go to.
    bool GoBack();
    bool GoForward();
    void Stop();
    void Refresh();

    // Whether the browser engine has been started for this pane.
    bool EngineStarted() const { return view_ != nullptr; }
    // The engine's view (a QWebEngineView), nullptr until the first page.
    QWidget* View() const;
    // Prints the page shown on a printer's device (platform/print/); false
    // when there is none. `done` is called when it has been printed (the
    // printer must live until then).
    bool Print(QPagedPaintDevice* printer, std::function<void(bool ok)> done);

private:
    bool ensureView();
    void showUnavailable(const QString& text);
    // The page's navigation request, answered through AllowWebNavigation.
    bool acceptNavigation(const QUrl& url, bool isMainFrame, bool linkClicked);
    bool askBeforeNavigate(const QString& address);

    QVBoxLayout* layout_ = nullptr;
    std::unique_ptr<WebEngineView> view_;
    QLabel* unavailable_ = nullptr;  // shown instead of pages where the engine cannot start
    QString location_;
    // The pane was cleared: the engine's "about:blank" is not its address.
    bool cleared_ = false;
    // The URL that Navigate has already put to the handler; its load is not
    // asked about again.
    QUrl askedUrl_;
    WebNavigationOrigin origin_;
    QString pageText_;
    UserGestureGate gesture_;
};
