#include "platform/web/web_browser.h"
#include "platform/web/web_engine_view.h"
#include "platform/program_module.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QOpenGLContext>
#include <QVBoxLayout>
#include <unistd.h>

// Qt's GUI library keeps the context every other shares through this
// function; it makes one itself when Qt::AA_ShareOpenGLContexts is set before
// the application object exists.
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);

namespace {
// The web engine draws with OpenGL contexts shared with the widgets'. The
// context they share is made here, before the engine is loaded, instead of
// with the application object: making it loads the system's OpenGL driver
// (on a display without a graphics card a software renderer), which a
// session that shows no web page never needs.
void ensureSharedOpenGLContext()
{
    if (QOpenGLContext::globalShareContext() || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    auto* context = new QOpenGLContext(QCoreApplication::instance());
    context->setFormat(QSurfaceFormat::defaultFormat());
    if (!context->create()) {
        // No OpenGL here (offscreen): the engine draws without it.
        delete context;
        return;
    }
    qt_gl_set_global_share_context(context);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

qint64 monotonicMs()
{
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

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

std::unique_ptr<WebEngineView> CreateWebEngineView(QWidget* parent, QString* why)
{
    // The shared OpenGL context must be there before the engine loads.
    static const bool prepared = (ensureSharedOpenGLContext(), true);
    (void)prepared;
    const auto create = ProgramModuleFunction<QelorCreateWebEngineView>("webengine", "qelorCreateWebEngineView", why);
    if (!create)
        return nullptr;
    return std::unique_ptr<WebEngineView>(create(parent));
}

TWebBrowser::TWebBrowser(QWidget* parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
}

// The engine's view goes while the pane (its parent) is still there.
TWebBrowser::~TWebBrowser() { view_.reset(); }

QWidget* TWebBrowser::View() const { return view_ ? view_->widget() : nullptr; }

bool TWebBrowser::Print(QPagedPaintDevice* printer, std::function<void(bool ok)> done)
{
    if (!view_ || location_.isEmpty())
        return false;
    view_->print(printer, std::move(done));
    return true;
}

bool TWebBrowser::ensureView()
{
    if (view_)
        return true;
    QString why;
    view_ = CreateWebEngineView(this, &why);
    if (!view_) {
        showUnavailable(QStringLiteral("网页地址: %1\n\n网页浏览器组件无法加载：%2").arg(location_, why));
        return false;
    }
    QWidget* w = view_->widget();
    w->setObjectName(objectName() + QStringLiteral("View"));
    layout_->addWidget(w);
    view_->acceptNavigation = [this](const QUrl& url, bool isMainFrame, bool linkClicked) {
        return acceptNavigation(url, isMainFrame, linkClicked);
    };
    view_->userActivated = [this] { gesture_.noteActivation(monotonicMs()); };
    view_->urlChanged = [this](const QUrl& url) {
        if (!cleared_ && !url.isEmpty() && !isEngineInternal(url))
            location_ = url.toString();
    };
    // A page is complete when it loaded or when the engine shows its error
    // page for it; a navigation that was cancelled or stopped completes
    // nothing.
    view_->loadCompleted = [this] {
        if (OnDocumentComplete && !location_.isEmpty())
            OnDocumentComplete(this, location_);
    };
    return true;
}

void TWebBrowser::showUnavailable(const QString& text)
{
    if (!unavailable_) {
        unavailable_ = new QLabel(this);
        unavailable_->setObjectName(objectName() + QStringLiteral("Unavailable"));
        unavailable_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        unavailable_->setWordWrap(true);
        unavailable_->setTextInteractionFlags(Qt::TextSelectableByMouse);
        layout_->addWidget(unavailable_);
    }
    unavailable_->setText(text);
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
    // page is not known here, so whatever happens inside a frame is the page's;
    // and only a click that follows the user's own input, never one a script
    // made.
    const bool byUser = linkClicked && isMainFrame && gesture_.takeFor(monotonicMs());
    origin_.kind = byUser ? WebNavigationOrigin::LinkClicked : WebNavigationOrigin::Page;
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
        showUnavailable(QStringLiteral("网页地址: %1\n\n以 root 身份运行时网页浏览器无法启动，请用普通用户运行本程序。")
                            .arg(url.toDisplayString()));
        return;
    }
    if (!ensureView())
        return;
    askedUrl_ = url;
    view_->load(url);
}

void TWebBrowser::LoadFromText(const QString& html)
{
    pageText_ = html;
    // A generated page has no address of its own.
    location_.clear();
    cleared_ = true;
    if (!WebEngineCanStart() && !view_) {
        showUnavailable(QStringLiteral("以 root 身份运行时网页浏览器无法启动，请用普通用户运行本程序。"));
        return;
    }
    if (!ensureView())
        return;
    askedUrl_ = QUrl(QStringLiteral("data:text/html;charset=utf-8;base64,") + QString::fromLatin1(html.toUtf8().toBase64()));
    view_->load(askedUrl_);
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
    if (!view_ || !view_->canGoBack())
        return false;
    cleared_ = false;
    view_->back();
    return true;
}

bool TWebBrowser::GoForward()
{
    if (!view_ || !view_->canGoForward())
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
