#pragma once
#include "common/HttpClient.h"
#include "core/UsageStat.h"

#include <QString>
#include <QUrl>
#include <functional>
#include <qcoro/qcorotask.h>

// The converter's talks with the maker's web server: the version and news
// texts, the banner, the usage upload and the addresses of its pages. Every
// address is built from the base address that `baseAddress` gives at the time
// of the call; with no usable base address nothing is requested or opened.
class WebServices
{
public:
    explicit WebServices(std::function<QString()> baseAddress);

    // Time-outs of every request and of the exit upload, in milliseconds.
    static void setTimeouts(int requestMs, int uploadMs);
    static int requestTimeoutMs();
    static int uploadTimeoutMs();
    // Largest banner picture accepted, in bytes.
    static constexpr qint64 kMaxBannerBytes = 4 * 1024 * 1024;
    // Largest text answer (version, news, banner switch, upload answer).
    static constexpr qint64 kMaxTextBytes = 64 * 1024;
    // Longest news text shown in the new-version prompt, in characters.
    static constexpr int kMaxNewsChars = 4000;

    // The base address without trailing '/', or empty when it is not an
    // http or https address with a host.
    QString base() const;
    // The same rule for a given address.
    static QString usableBase(const QString &address);
    bool configured() const { return !base().isEmpty(); }

    // Pages; empty when there is no base address or the language code is not
    // safe to put into an address.
    QString downloadPage() const;
    QString bannerPage(const QString &langCode) const;
    QString donationPage() const;

    // GET of the published version text and of the news text.
    QCoro::Task<HttpResult> latestVersion();
    QCoro::Task<HttpResult> news();

    // 1 when the published version differs from `caption` (exactly, nothing
    // trimmed), 0 when equal, -1 when the request failed.
    QCoro::Task<int> isNewVersionAvailable(QString caption);
    // The news text, or "-1" when the request failed.
    QCoro::Task<QString> newsText();

    // What one banner fetch found. `switchedOn`: the switch was on and the
    // program has started often enough. `pictureFile`: the cached picture,
    // empty when the picture could not be fetched, decoded or written.
    // `writeFailure`: why the fetched picture could not be cached (the
    // earlier cached file then stays as it was). `cacheFile`: where a
    // fetched picture is cached (set once a picture was fetched).
    struct BannerFetch
    {
        bool switchedOn = false;
        QString pictureFile;
        QString writeFailure;
        QString cacheFile;
    };
    // Whether fetched bytes decode as a picture (set by the window, which has
    // the image decoders); a banner that does not is not cached.
    std::function<bool(const QByteArray &bytes)> isPicture;
    QCoro::Task<BannerFetch> fetchBanner(QString langCode, int startCounter, QString programDir);

    // Uploads the usage records; the answer and any failure are ignored.
    QCoro::Task<> uploadUsage(TUsageList records);

    // ---- rules without a network ----
    static int compareVersion(const QString &published, const QString &caption);
    static bool bannerSwitchOn(const QString &switchText, int startCounter);
    static QString newVersionPrompt(const QString &announcement, const QString &news,
                                    const QString &question);
    static FormFields usageForm(const TUsageList &records);
    static QString bannerCacheFile(const QString &programDir, const QString &langCode);

private:
    QUrl address(const QString &path) const;

    std::function<QString()> m_baseAddress;
    HttpClient Idhttpverzio; // version and news
    HttpClient IdHTTP1;      // usage upload
};
