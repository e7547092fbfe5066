// Version and news check, banner, statistics upload and the web pages.
#include "app/TFrmVelantrix_f.h"

#include "common/DialogService.h"
#include "core/WebServices.h"
#include "platform/UrlOpener.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>

namespace {

// Turns a left click on the banner into a call, leaving the event to others.
class ClickFilter : public QObject
{
public:
    ClickFilter(QWidget *target, std::function<void()> onClick)
        : QObject(target), m_onClick(std::move(onClick))
    {
        target->installEventFilter(this);
    }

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
    new ClickFilter(Image1, [this] { Image1Click(); });
}

int TFrmVelantrix_f::IsNewVersionAvailable()
{
    return m_web->isNewVersionAvailable(windowTitle());
}

QString TFrmVelantrix_f::GetNewsText() { return m_web->newsText(); }

void TFrmVelantrix_f::showNewVersionPrompt()
{
    const QString text = WebServices::newVersionPrompt(
        LangText(QStringLiteral("UjVerzioErhetoEl")), GetNewsText(),
        LangText(QStringLiteral("LetoltsukAzUjVezion")));
    if (dialogs().question(this, text))
        openWebPage(m_web->downloadPage());
}

void TFrmVelantrix_f::openWebPage(const QString &url)
{
    if (!url.isEmpty())
        UrlOpener::open(url);
}

void TFrmVelantrix_f::newverTimer()
{
    // A timer can tick while another request waits; the check then comes at
    // a later tick.
    if (HttpClient::busy())
        return;
    newver->stop();
    if (IsNewVersionAvailable() == 1)
        showNewVersionPrompt();
}

void TFrmVelantrix_f::ToolButton5Click()
{
    if (HttpClient::busy())
        return;
    const HttpResult published = m_web->latestVersion();
    if (!published.ok) {
        if (!m_closing)
            dialogs().message(this, LangText(QStringLiteral("NetError")));
        return;
    }
    if (WebServices::compareVersion(published.text(), windowTitle()) == 0) {
        dialogs().message(this, LangText(QStringLiteral("AJelenlegiALegfrissebb")));
        return;
    }
    if (IsNewVersionAvailable() == 1)
        showNewVersionPrompt();
}

void TFrmVelantrix_f::logogetTimer()
{
    if (HttpClient::busy())
        return; // fetched at a later tick
    logoget->stop();
    const WebServices::BannerFetch fetch = m_web->fetchBanner(LangCode, StartCounter, ProgramDir);
    if (fetch.switchedOn) {
        BannerClickable = true;
        Image1->setCursor(Qt::PointingHandCursor);
    }
    if (!fetch.pictureFile.isEmpty()) {
        const QPixmap picture(fetch.pictureFile);
        if (!picture.isNull())
            Image1->setPixmap(picture);
    }
}

void TFrmVelantrix_f::Image1Click()
{
    if (BannerClickable)
        openWebPage(m_web->bannerPage(LangCode));
}

void TFrmVelantrix_f::DonateZuvoVideoConverter2Click()
{
    openWebPage(m_web->donationPage());
}

void TFrmVelantrix_f::SendUsageStatistics()
{
    m_web->uploadUsage(UsageList); // waits for the answer; a failure is ignored
}
