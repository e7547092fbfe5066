/*
 * Builds every server address from the base address read at call time, after checking it (trimmed,
 * trailing slashes dropped, http or https with a host), and runs the fetches as coroutines.
 * Version and news share one client, the usage upload uses another, and each banner fetch makes
 * its own. Time-outs sit in file-wide values, so setTimeouts changes them for every instance at
 * once.
 */
#include "core/WebServices.h"

#include "common/SafeFileWrite.h"
#include "common/TextTrim.h"
#include "core/LangStore.h"

namespace {

// Defaults until setTimeouts is called: 10 s for each request, 5 s for the upload.
int g_requestTimeoutMs = 10000;
int g_uploadTimeoutMs = 5000;

} // namespace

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
    // With no provider set, the empty text fails usableBase and every address comes out empty.
    return usableBase(m_baseAddress ? m_baseAddress() : QString());
}

QString WebServices::usableBase(const QString &address)
{
    QString b = address.trimmed();
    // Dropping every trailing slash lets paths that begin with '/' be appended without doubling
    // it; a base ending in "//" loses both.
    while (b.endsWith(QLatin1Char('/')))
        b.chop(1);
    if (b.isEmpty())
        return {};
    const QUrl url(b, QUrl::StrictMode);
    const QString scheme = url.scheme();
    // Strict parsing plus the scheme and host checks turn an ftp address or a bare word into an
    // empty base, so no request is built from it.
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
    // The path is joined as text, so bannerPage's query part stays intact; an invalid result
    // becomes an empty QUrl, which callers test with isEmpty.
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
    // An empty URL means no usable base, so the result fails without any request.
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
    // Both addresses are checked before any request, so a missing base fetches nothing.
    const QUrl switchUrl = address(QStringLiteral("/media/") + langCode
                                   + QStringLiteral("_media_enabled.txt"));
    const QUrl pictureUrl = address(QStringLiteral("/media/") + langCode
                                    + QStringLiteral("_AdsAlapkepPng.png"));
    if (switchUrl.isEmpty() || pictureUrl.isEmpty())
        co_return out;

    // This client serves both requests of this fetch and is gone when the coroutine ends.
    HttpClient client(HttpClient::Profile::QtDefault); // made for this fetch only
    const HttpResult switchText = co_await client.get(switchUrl, requestTimeoutMs(), kMaxTextBytes);
    // When the request fails or the switch is off, out keeps its defaults, switchedOn false.
    if (!switchText.ok || !bannerSwitchOn(switchText.text(), startCounter))
        co_return out;
    out.switchedOn = true;

    const HttpResult picture = co_await client.get(pictureUrl, requestTimeoutMs(), kMaxBannerBytes);
    // When isPicture is unset, any non-empty body counts as a picture.
    if (!picture.ok || picture.body.isEmpty() || (isPicture && !isPicture(picture.body)))
        co_return out; // the cached file of an earlier fetch stays as it was

    out.cacheFile = bannerCacheFile(programDir, langCode);
    // An empty failure text means success; only then is pictureFile set, while cacheFile is set
    // either way.
    out.writeFailure = writeFileSafely(out.cacheFile, picture.body);
    if (out.writeFailure.isEmpty())
        out.pictureFile = out.cacheFile;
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
    // The switch text must equal "1" after trimmedOfControls, and startCounter must be 3 or more;
    // a count of 2 keeps the banner off.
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
    // Seven fields per record, so two records make fourteen.
    fields.reserve(records.size() * 7);
    for (qsizetype i = 0; i < records.size(); ++i) {
        const TUsageStat &r = records.at(i);
        // Each field name carries the record's position, so the second record's codec goes as
        // "VCodec[1]".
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
    // Unlike aboutFilePath, no separator is added, so programDir must already end with one.
    return programDir + langCode + QStringLiteral("_AdsAlapkepPng.png");
}
