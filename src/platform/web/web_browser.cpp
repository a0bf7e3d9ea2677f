#include "platform/web/web_browser.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <exception>
#include <unistd.h>

namespace {
bool hasScheme(const QUrl& url, std::initializer_list<const char*> schemes)
{
    const QString s = url.scheme().toLower();
    for (const char* scheme : schemes)
        if (s == QLatin1String(scheme))
            return true;
    return false;
}

// Pages the engine loads by itself (the page shown for a failed load).
bool isEngineInternal(const QUrl& url)
{
    return hasScheme(url, {"chrome-error"});
}

// The engine may report a loaded URL slightly normalised ("http://host" as
// "http://host/").
bool sameTarget(const QUrl& a, const QUrl& b)
{
    const auto form = QUrl::StripTrailingSlash | QUrl::NormalizePathSegments;
    return a.adjusted(form) == b.adjusted(form);
}
}  // namespace

QString WebNavigationText(const QUrl& url)
{
    // Every escape undone, so a link's fields read as they were written.
    return QUrl::fromPercentEncoding(url.toString(QUrl::FullyEncoded).toUtf8());
}

QUrl WebAddressUrl(const QString& address)
{
    const QString a = address.trimmed();
    if (a.startsWith(QLatin1Char('/')) || a.startsWith(QLatin1Char('\\')))
        return QUrl::fromLocalFile(QString(a).replace(QLatin1Char('\\'), QLatin1Char('/')));
    const QUrl url(a, QUrl::TolerantMode);
    // A one-letter "scheme" is a drive letter, not a scheme.
    if (url.isValid() && url.scheme().size() > 1)
        return url;
    return QUrl::fromUserInput(a);
}

bool WebEngineCanStart()
{
    if (geteuid() != 0)
        return true;
    return qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").contains("--no-sandbox")
        || qgetenv("QTWEBENGINE_DISABLE_SANDBOX") == "1";
}

bool IsFollowedWebScheme(const QUrl& url)
{
    return hasScheme(url, {"http", "https", "file", "about", "data"});
}

bool AllowWebNavigation(const WebNavigation& navigation,
                        const std::function<bool(const QString& address)>& beforeNavigate)
{
    const QUrl& url = navigation.url;
    if (navigation.text.isNull() && !url.isValid())
        return false;
    if (hasScheme(url, {"data"}) || isEngineInternal(url))
        return true;
    if (!navigation.alreadyAsked && beforeNavigate) {
        const QString text = navigation.text.isNull() ? WebNavigationText(url) : navigation.text;
        if (beforeNavigate(text))
            return false;
    }
    return url.isValid() && IsFollowedWebScheme(url);
}

// The engine's page of a pane: hands every navigation request to the pane.
class WebPanePage : public QWebEnginePage {
public:
    WebPanePage(TWebBrowser* pane, QObject* parent) : QWebEnginePage(parent), pane_(pane) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        // This runs inside the engine, where no exception may pass: a handler
        // that fails stops the navigation.
        try {
            return pane_->acceptNavigation(url, isMainFrame, type == NavigationTypeLinkClicked);
        } catch (const std::exception& e) {
            qWarning("web pane: the before-navigate handler failed for %s: %s", qPrintable(url.toDisplayString()),
                     e.what());
        } catch (...) {
            qWarning("web pane: the before-navigate handler failed for %s", qPrintable(url.toDisplayString()));
        }
        return false;
    }

private:
    TWebBrowser* pane_;
};

TWebBrowser::TWebBrowser(QWidget* parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

TWebBrowser::~TWebBrowser()
{
    // The page must go before the view that shows it.
    if (view_)
        view_->setPage(nullptr);
    delete page_;
    page_ = nullptr;
}

void TWebBrowser::ensureView()
{
    if (view_)
        return;
    view_ = new QWebEngineView(this);
    view_->setObjectName(objectName() + QStringLiteral("View"));
    page_ = new WebPanePage(this, view_);
    view_->setPage(page_);
    layout_->addWidget(view_);
    connect(view_, &QWebEngineView::urlChanged, this, [this](const QUrl& url) {
        if (!cleared_ && !url.isEmpty() && !isEngineInternal(url))
            location_ = url.toString();
    });
    // A page is complete when it loaded or when the engine shows its error
    // page for it; a navigation that was cancelled or stopped completes
    // nothing.
    connect(page_, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        const bool complete = info.status() == QWebEngineLoadingInfo::LoadSucceededStatus
            || info.status() == QWebEngineLoadingInfo::LoadFailedStatus;
        if (complete && OnDocumentComplete && !location_.isEmpty())
            OnDocumentComplete(this, location_);
    });
}

bool TWebBrowser::askBeforeNavigate(const QString& address)
{
    bool cancel = false;
    if (OnBeforeNavigate2)
        OnBeforeNavigate2(this, address, cancel);
    return cancel;
}

bool TWebBrowser::acceptNavigation(const QUrl& url, bool isMainFrame, bool linkClicked)
{
    // Only a click in the pane's own page counts as the user's: a frame's
    // page is not known here, so whatever happens inside a frame is the page's.
    origin_.kind = linkClicked && isMainFrame ? WebNavigationOrigin::LinkClicked : WebNavigationOrigin::Page;
    origin_.page = view_ ? view_->url() : QUrl();
    WebNavigation navigation(url);
    if (isMainFrame && !askedUrl_.isEmpty()) {
        navigation.alreadyAsked = sameTarget(url, askedUrl_);
        askedUrl_.clear();
    }
    return AllowWebNavigation(navigation, [this](const QString& address) { return askBeforeNavigate(address); });
}

void TWebBrowser::Navigate(const QString& address)
{
    if (address.trimmed().isEmpty()) {
        location_.clear();
        cleared_ = true;
        if (unavailable_)
            unavailable_->clear();
        if (view_) {
            askedUrl_ = QUrl(QStringLiteral("about:blank"));
            view_->load(askedUrl_);
        }
        return;
    }
    const QUrl url = WebAddressUrl(address);
    origin_ = WebNavigationOrigin{WebNavigationOrigin::Program, view_ ? view_->url() : QUrl()};
    const WebNavigation navigation(url, false, address);
    if (!AllowWebNavigation(navigation, [this](const QString& text) { return askBeforeNavigate(text); }))
        return;
    cleared_ = false;
    location_ = url.toString();
    if (!WebEngineCanStart() && !view_) {
        if (!unavailable_) {
            unavailable_ = new QLabel(this);
            unavailable_->setObjectName(objectName() + QStringLiteral("Unavailable"));
            unavailable_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
            unavailable_->setWordWrap(true);
            unavailable_->setTextInteractionFlags(Qt::TextSelectableByMouse);
            layout_->addWidget(unavailable_);
        }
        unavailable_->setText(QStringLiteral("网页地址: %1\n\n以 root 身份运行时网页浏览器无法启动，请用普通用户运行本程序。")
                                  .arg(url.toDisplayString()));
        return;
    }
    ensureView();
    askedUrl_ = url;
    view_->load(url);
}

QString TWebBrowser::LocationURL() const
{
    return location_;
}

QString TWebBrowser::LocationName() const
{
    return view_ && !location_.isEmpty() ? view_->title() : QString();
}

bool TWebBrowser::GoBack()
{
    if (!view_ || !view_->history()->canGoBack())
        return false;
    cleared_ = false;
    view_->back();
    return true;
}

bool TWebBrowser::GoForward()
{
    if (!view_ || !view_->history()->canGoForward())
        return false;
    cleared_ = false;
    view_->forward();
    return true;
}

void TWebBrowser::Stop()
{
    if (view_)
        view_->stop();
}

void TWebBrowser::Refresh()
{
    if (view_)
        view_->reload();
}
