// Version and news check, banner, statistics upload and the web pages.
#include "app/TFrmVelantrix_f.h"

#include "common/DialogService.h"
#include "core/WebServices.h"
#include "platform/UrlOpener.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QAction>

namespace {

// Turns a left click on the banner into a call, leaving the event to others.
class ClickFilter : public QObject
{
public:
    // Parented to the banner, so the filter is freed together with it; it installs itself, so
    // creating it is all a caller does.
    ClickFilter(QWidget *target, std::function<void()> onClick)
        : QObject(target), m_onClick(std::move(onClick))
    {
        target->installEventFilter(this);
    }

    // Fires only on a left-button release that lands inside the widget's rectangle, so a press
    // dragged off the banner calls nothing. Returning false lets the widget still get the event.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            auto *widget = qobject_cast<QWidget *>(watched);
            if (mouse->button() == Qt::LeftButton && widget
                && widget->rect().contains(mouse->position().toPoint()))
                m_onClick();
        }
        return false;
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

void TFrmVelantrix_f::setupWebServices()
{
    // The server's address is read anew for every request, so a changed
    // setting counts at once.
    m_web = std::make_shared<WebServices>(
        [this] { return ReadSetting(QStringLiteral("WebServiceBase")); });
    // A reply counts as a picture only if QImage can decode it; empty or unknown bytes give a null
    // image and so false.
    m_web->isPicture = [](const QByteArray &bytes) { return !QImage::fromData(bytes).isNull(); };
    new ClickFilter(Image1, [this] { Image1Click(); });
}

QCoro::Task<int> TFrmVelantrix_f::IsNewVersionAvailable()
{
    // Every request method goes through m_web, so setupWebServices has to run before the first of
    // them.
    co_return co_await m_web->isNewVersionAvailable(windowTitle());
}

QCoro::Task<QString> TFrmVelantrix_f::GetNewsText() { co_return co_await m_web->newsText(); }

QCoro::Task<> TFrmVelantrix_f::showNewVersionPrompt()
{
    QPointer<TFrmVelantrix_f> self(this);
    const QString news = co_await GetNewsText();
    // The window may have been destroyed or started closing while the news was awaited; then no
    // question is shown.
    if (!self || m_closing)
        co_return;
    const QString text = WebServices::newVersionPrompt(
        LangText(QStringLiteral("UjVerzioErhetoEl")), news,
        LangText(QStringLiteral("LetoltsukAzUjVezion")));
    if (dialogs().question(this, text))
        openWebPage(m_web->downloadPage());
}

void TFrmVelantrix_f::openWebPage(const QString &url)
{
    if (!url.isEmpty())
        UrlOpener::open(url);
}

QCoro::Task<> TFrmVelantrix_f::newverTimer()
{
    // A timer can tick while another request waits; the check then comes at
    // a later tick.
    if (HttpClient::busy())
        co_return;
    // Stopped before the request, so this check runs once; a busy client returns before the stop,
    // leaving the timer to try again.
    newver->stop();
    QPointer<TFrmVelantrix_f> self(this);
    const int newer = co_await IsNewVersionAvailable();
    // Only a result of 1 leads to the prompt; any other value ends the check silently.
    if (self && newer == 1 && !m_closing)
        co_await showNewVersionPrompt();
}

QCoro::Task<> TFrmVelantrix_f::ToolButton5Click()
{
    if (HttpClient::busy())
        co_return;
    QPointer<TFrmVelantrix_f> self(this);
    // Not pressed twice while its request waits.
    ToolButton5->setEnabled(false);
    const HttpResult published = co_await m_web->latestVersion();
    if (!self)
        co_return;
    // Re-enabled before the closing check, so the button is usable again after each awaited
    // request.
    ToolButton5->setEnabled(true);
    if (m_closing)
        co_return;
    if (!published.ok) {
        dialogs().message(this, LangText(QStringLiteral("NetError")));
        co_return;
    }
    // A result of 0 means the published version equals the window title's; any other result goes
    // on to the fuller check, which alone decides on the prompt.
    if (WebServices::compareVersion(published.text(), windowTitle()) == 0) {
        dialogs().message(this, LangText(QStringLiteral("AJelenlegiALegfrissebb")));
        co_return;
    }
    ToolButton5->setEnabled(false);
    const int newer = co_await IsNewVersionAvailable();
    if (!self)
        co_return;
    ToolButton5->setEnabled(true);
    if (newer == 1 && !m_closing)
        co_await showNewVersionPrompt();
}

QCoro::Task<> TFrmVelantrix_f::logogetTimer()
{
    if (HttpClient::busy())
        co_return; // fetched at a later tick
    // As with the version timer, the banner is fetched once per successful start.
    logoget->stop();
    QPointer<TFrmVelantrix_f> self(this);
    const WebServices::BannerFetch fetch =
        co_await m_web->fetchBanner(Host.LangCode, Host.StartCounter, Host.ProgramDir);
    if (!self)
        co_return;
    if (fetch.switchedOn) {
        // Nothing here switches the banner back off; once clickable it stays so.
        BannerClickable = true;
        Image1->setCursor(Qt::PointingHandCursor);
    }
    if (!fetch.writeFailure.isEmpty())
        showWriteFailure(fetch.cacheFile, fetch.writeFailure);
    if (!fetch.pictureFile.isEmpty()) {
        const QPixmap picture(fetch.pictureFile);
        // A picture file that fails to load leaves the current pixmap in place.
        if (!picture.isNull())
            Image1->setPixmap(picture);
    }
}

void TFrmVelantrix_f::Image1Click()
{
    // Until a fetch has switched the banner on, a click does nothing.
    if (BannerClickable)
        openWebPage(m_web->bannerPage(Host.LangCode));
}

void TFrmVelantrix_f::DonateZuvoVideoConverter2Click()
{
    openWebPage(m_web->donationPage());
}

QCoro::Task<> TFrmVelantrix_f::SendUsageStatistics()
{
    // The client outlives the window's members while its request runs.
    std::shared_ptr<WebServices> web = m_web;
    co_await web->uploadUsage(Host.UsageList); // a failure is ignored
}
