#include "core/WebServices.h"

#include "common/SafeFileWrite.h"
#include "common/TextTrim.h"
#include "core/LangStore.h"

#include <QHttpMultiPart>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QTimer>
#include <QPointer>
#include <memory>
#include <qcoro/qcorosignal.h>
#include "common/JobRegistry.h"

namespace {

int g_requestTimeoutMs = 10000;
int g_uploadTimeoutMs = 5000;

} // namespace

// ---------------------------------------------------------------- HttpClient

int HttpClient::s_active = 0;

HttpClient::HttpClient(Profile profile)
    : m_profile(profile), m_nam(std::make_unique<QNetworkAccessManager>())
{
    if (m_profile == Profile::Named)
        m_nam->setCookieJar(new QNetworkCookieJar(m_nam.get())); // cookies are kept for the run
}

QNetworkRequest HttpClient::request(const QUrl &url) const
{
    QNetworkRequest req(url);
    if (m_profile == Profile::Named) {
        req.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/3.0 (compatible; Indy Library)"));
        req.setRawHeader("Accept", "text/html, */*");
    }
    return req;
}

QCoro::Task<HttpResult> HttpClient::get(QUrl url, int timeoutMs, qint64 maxBytes)
{
    co_return co_await wait(m_nam->get(request(url)), timeoutMs, maxBytes);
}

QCoro::Task<HttpResult> HttpClient::postForm(QUrl url, FormFields fields, int timeoutMs,
                                             qint64 maxBytes)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        form->append(part);
    }
    QNetworkReply *reply = m_nam->post(request(url), form);
    form->setParent(reply);
    co_return co_await wait(reply, timeoutMs, maxBytes);
}

QCoro::Task<HttpResult> HttpClient::wait(QNetworkReply *raw, int timeoutMs, qint64 maxBytes)
{
    // The reply is freed later, never from inside its own signals.
    QPointer<QNetworkReply> reply(raw);
    ++s_active;
    struct Leave
    {
        QPointer<QNetworkReply> r;
        ~Leave()
        {
            --HttpClient::s_active;
            if (r)
                r->deleteLater();
        }
    } leave{reply};

    struct State
    {
        bool timedOut = false;
        bool tooLarge = false;
        bool stopped = false;
        QByteArray body;
    };
    auto state = std::make_shared<State>();
    // Read as it arrives, so that no more than the cap is ever held.
    auto take = [reply, state, maxBytes] {
        if (!reply)
            return;
        const qint64 length =
            reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (maxBytes >= 0 && length > maxBytes) {
            state->tooLarge = true;
            reply->abort();
            return;
        }
        while (reply->bytesAvailable() > 0 && !state->tooLarge) {
            const QByteArray part = reply->read(64 * 1024);
            if (maxBytes >= 0 && state->body.size() + part.size() > maxBytes) {
                state->tooLarge = true;
                state->body.clear();
                reply->abort();
                return;
            }
            state->body += part;
        }
    };
    QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, take);
    QObject::connect(raw, &QNetworkReply::readyRead, raw, take);
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, raw, [reply, state] {
        state->timedOut = true;
        if (reply)
            reply->abort();
    });

    HttpResult result;
    {
        JobRegistration registration(raw, [reply, state] {
            state->stopped = true;
            if (reply)
                reply->abort();
        });
        if (!raw->isFinished()) {
            timer.start(timeoutMs);
            co_await qCoro(raw, &QNetworkReply::finished);
        }
        timer.stop();
    }
    if (!reply) { // the client went with its network access during the wait
        result.error = QStringLiteral("interrupted");
        co_return result;
    }
    take();
    if (state->stopped) {
        result.error = QStringLiteral("interrupted");
        co_return result;
    }
    if (state->timedOut) {
        result.error = QStringLiteral("timed out");
        co_return result;
    }
    if (state->tooLarge) {
        result.error = QStringLiteral("answer too large");
        co_return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
        co_return result;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        result.error = QStringLiteral("HTTP status %1").arg(status);
        co_return result;
    }
    result.body = std::move(state->body);
    result.ok = true;
    co_return result;
}

// --------------------------------------------------------------- WebServices

WebServices::WebServices(std::function<QString()> baseAddress)
    : m_baseAddress(std::move(baseAddress)),
      Idhttpverzio(HttpClient::Profile::Named),
      IdHTTP1(HttpClient::Profile::Named)
{
}

void WebServices::setTimeouts(int requestMs, int uploadMs)
{
    g_requestTimeoutMs = requestMs;
    g_uploadTimeoutMs = uploadMs;
}

int WebServices::requestTimeoutMs() { return g_requestTimeoutMs; }
int WebServices::uploadTimeoutMs() { return g_uploadTimeoutMs; }

QString WebServices::base() const
{
    QString b = m_baseAddress ? m_baseAddress().trimmed() : QString();
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    if (b.isEmpty())
        return {};
    const QUrl url(b, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    return b;
}

QUrl WebServices::address(const QString &path) const
{
    const QString b = base();
    if (b.isEmpty())
        return {};
    const QUrl url(b + path);
    return url.isValid() ? url : QUrl();
}

QString WebServices::downloadPage() const
{
    return address(QStringLiteral("/page/videovelantrix/")).toString();
}

QString WebServices::bannerPage(const QString &langCode) const
{
    if (!LangStore::isSafeCode(langCode))
        return {};
    return address(QStringLiteral("/media/index.php?lang=") + langCode).toString();
}

QString WebServices::donationPage() const
{
    return address(QStringLiteral("/langs/eng/donate/")).toString();
}

QCoro::Task<HttpResult> WebServices::latestVersion()
{
    const QUrl url = address(QStringLiteral("/zuvovideoconverter.txt"));
    if (url.isEmpty())
        co_return HttpResult{false, {}, QStringLiteral("no server address")};
    co_return co_await Idhttpverzio.get(url, requestTimeoutMs(), kMaxTextBytes);
}

QCoro::Task<HttpResult> WebServices::news()
{
    const QUrl url = address(QStringLiteral("/zuvovideoconverter_ujdonsagok.txt"));
    if (url.isEmpty())
        co_return HttpResult{false, {}, QStringLiteral("no server address")};
    co_return co_await Idhttpverzio.get(url, requestTimeoutMs(), kMaxTextBytes);
}

QCoro::Task<int> WebServices::isNewVersionAvailable(QString caption)
{
    const HttpResult r = co_await latestVersion();
    co_return r.ok ? compareVersion(r.text(), caption) : -1;
}

QCoro::Task<QString> WebServices::newsText()
{
    const HttpResult r = co_await news();
    co_return r.ok ? r.text() : QStringLiteral("-1");
}

QCoro::Task<WebServices::BannerFetch> WebServices::fetchBanner(QString langCode, int startCounter,
                                                               QString programDir)
{
    BannerFetch out;
    if (!LangStore::isSafeCode(langCode))
        co_return out;
    const QUrl switchUrl = address(QStringLiteral("/media/") + langCode
                                   + QStringLiteral("_media_enabled.txt"));
    const QUrl pictureUrl = address(QStringLiteral("/media/") + langCode
                                    + QStringLiteral("_AdsAlapkepPng.png"));
    if (switchUrl.isEmpty() || pictureUrl.isEmpty())
        co_return out;

    HttpClient client(HttpClient::Profile::QtDefault); // made for this fetch only
    const HttpResult switchText = co_await client.get(switchUrl, requestTimeoutMs(), kMaxTextBytes);
    if (!switchText.ok || !bannerSwitchOn(switchText.text(), startCounter))
        co_return out;
    out.switchedOn = true;

    const HttpResult picture = co_await client.get(pictureUrl, requestTimeoutMs(), kMaxBannerBytes);
    if (!picture.ok || picture.body.isEmpty() || (isPicture && !isPicture(picture.body)))
        co_return out; // the cached file of an earlier fetch stays as it was

    const QString path = bannerCacheFile(programDir, langCode);
    out.writeFailure = writeFileSafely(path, picture.body);
    if (out.writeFailure.isEmpty())
        out.pictureFile = path;
    co_return out;
}

QCoro::Task<> WebServices::uploadUsage(TUsageList records)
{
    const QUrl url = address(QStringLiteral("/zuvovideoconverter/stat.php"));
    if (url.isEmpty())
        co_return;
    // answer and failure ignored
    co_await IdHTTP1.postForm(url, usageForm(records), uploadTimeoutMs(), kMaxTextBytes);
}

int WebServices::compareVersion(const QString &published, const QString &caption)
{
    return published == caption ? 0 : 1;
}

bool WebServices::bannerSwitchOn(const QString &switchText, int startCounter)
{
    return trimmedOfControls(switchText) == QLatin1String("1") && startCounter > 2;
}

QString WebServices::newVersionPrompt(const QString &announcement, const QString &news,
                                      const QString &question)
{
    // A long news text would make the box larger than any screen and slow to lay out.
    return announcement + QLatin1Char(' ') + news.left(kMaxNewsChars) + QLatin1Char('\n') + question;
}

FormFields WebServices::usageForm(const TUsageList &records)
{
    FormFields fields;
    fields.reserve(records.size() * 7);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const TUsageStat &r = records.at(i);
        const QString index = QLatin1Char('[') + QString::number(i) + QLatin1Char(']');
        // OutputPath stays on this machine.
        fields.append({QStringLiteral("VCodec") + index, r.VCodec});
        fields.append({QStringLiteral("ACodec") + index, r.ACodec});
        fields.append({QStringLiteral("DisplaySize") + index, r.DisplaySize});
        fields.append({QStringLiteral("Bitrate") + index, r.Bitrate});
        fields.append({QStringLiteral("starttime") + index, r.starttime});
        fields.append({QStringLiteral("endtime") + index, r.endtime});
        fields.append({QStringLiteral("StartCounter") + index, r.StartCounter});
    }
    return fields;
}

QString WebServices::bannerCacheFile(const QString &programDir, const QString &langCode)
{
    return programDir + langCode + QStringLiteral("_AdsAlapkepPng.png");
}
