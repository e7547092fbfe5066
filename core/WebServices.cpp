#include "core/WebServices.h"

#include "common/TextTrim.h"
#include "core/LangStore.h"

#include <QEventLoop>
#include <QHttpMultiPart>
#include <QImage>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QSaveFile>
#include <QTimer>
#include <memory>

namespace {

int g_requestTimeoutMs = 10000;
int g_uploadTimeoutMs = 5000;

} // namespace

// ---------------------------------------------------------------- HttpClient

int HttpClient::s_active = 0;

HttpClient::HttpClient(Profile profile)
    : m_profile(profile)
{
    if (m_profile == Profile::Named)
        m_nam.setCookieJar(new QNetworkCookieJar(&m_nam)); // cookies are kept for the run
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

HttpResult HttpClient::get(const QUrl &url, int timeoutMs, qint64 maxBytes)
{
    return wait(m_nam.get(request(url)), timeoutMs, maxBytes);
}

HttpResult HttpClient::postForm(const QUrl &url, const FormFields &fields, int timeoutMs)
{
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    for (const auto &[name, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(name));
        part.setBody(value.toUtf8());
        form->append(part);
    }
    QNetworkReply *reply = m_nam.post(request(url), form);
    form->setParent(reply);
    return wait(reply, timeoutMs, -1);
}

HttpResult HttpClient::wait(QNetworkReply *raw, int timeoutMs, qint64 maxBytes)
{
    std::unique_ptr<QNetworkReply> reply(raw);
    ++s_active;
    struct Leave { ~Leave() { --HttpClient::s_active; } } leave;

    bool timedOut = false;
    bool tooLarge = false;
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(&timer, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    if (maxBytes >= 0) {
        QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                         [&](qint64 received, qint64 total) {
                             if (received > maxBytes || total > maxBytes) {
                                 tooLarge = true;
                                 reply->abort();
                             }
                         });
    }
    if (!reply->isFinished()) {
        timer.start(timeoutMs);
        // Clicks and keys wait until the request is over.
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }

    HttpResult result;
    if (!reply->isFinished()) { // the application is ending and left every loop
        reply->abort();
        result.error = QStringLiteral("interrupted");
        return result;
    }
    if (timedOut) {
        result.error = QStringLiteral("timed out");
        return result;
    }
    if (tooLarge) {
        result.error = QStringLiteral("answer too large");
        return result;
    }
    if (reply->error() != QNetworkReply::NoError) {
        result.error = reply->errorString();
        return result;
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299) {
        result.error = QStringLiteral("HTTP status %1").arg(status);
        return result;
    }
    result.body = reply->readAll();
    if (maxBytes >= 0 && result.body.size() > maxBytes) {
        result.body.clear();
        result.error = QStringLiteral("answer too large");
        return result;
    }
    result.ok = true;
    return result;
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

HttpResult WebServices::latestVersion()
{
    const QUrl url = address(QStringLiteral("/zuvovideoconverter.txt"));
    if (url.isEmpty())
        return {false, {}, QStringLiteral("no server address")};
    return Idhttpverzio.get(url, requestTimeoutMs());
}

HttpResult WebServices::news()
{
    const QUrl url = address(QStringLiteral("/zuvovideoconverter_ujdonsagok.txt"));
    if (url.isEmpty())
        return {false, {}, QStringLiteral("no server address")};
    return Idhttpverzio.get(url, requestTimeoutMs());
}

int WebServices::isNewVersionAvailable(const QString &caption)
{
    const HttpResult r = latestVersion();
    return r.ok ? compareVersion(r.text(), caption) : -1;
}

QString WebServices::newsText()
{
    const HttpResult r = news();
    return r.ok ? r.text() : QStringLiteral("-1");
}

WebServices::BannerFetch WebServices::fetchBanner(const QString &langCode, int startCounter,
                                                  const QString &programDir)
{
    BannerFetch out;
    if (!LangStore::isSafeCode(langCode))
        return out;
    const QUrl switchUrl = address(QStringLiteral("/media/") + langCode
                                   + QStringLiteral("_media_enabled.txt"));
    const QUrl pictureUrl = address(QStringLiteral("/media/") + langCode
                                    + QStringLiteral("_AdsAlapkepPng.png"));
    if (switchUrl.isEmpty() || pictureUrl.isEmpty())
        return out;

    HttpClient client(HttpClient::Profile::QtDefault); // made for this fetch only
    const HttpResult switchText = client.get(switchUrl, requestTimeoutMs());
    if (!switchText.ok || !bannerSwitchOn(switchText.text(), startCounter))
        return out;
    out.switchedOn = true;

    const HttpResult picture = client.get(pictureUrl, requestTimeoutMs(), kMaxBannerBytes);
    QImage check;
    if (!picture.ok || !check.loadFromData(picture.body))
        return out; // the cached file of an earlier fetch stays as it was

    const QString path = bannerCacheFile(programDir, langCode);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(picture.body) != picture.body.size()
        || !file.commit())
        return out;
    out.pictureFile = path;
    return out;
}

void WebServices::uploadUsage(const TUsageList &records)
{
    const QUrl url = address(QStringLiteral("/zuvovideoconverter/stat.php"));
    if (url.isEmpty())
        return;
    IdHTTP1.postForm(url, usageForm(records), uploadTimeoutMs()); // answer and failure ignored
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
    return announcement + QLatin1Char(' ') + news + QLatin1Char('\n') + question;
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
