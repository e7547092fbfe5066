/*
 * Tests WebServices in two groups. One covers pure rules: version comparison, the banner switch,
 * prompt text, the usage form, and the base address with its page links. The other covers network
 * behaviour against a local TestHttpServer. Each WebServices is built with a function returning
 * the configured base address, so a missing or malformed address is tested the same way as a live
 * server. The server records each request and connection, so tests can assert what was asked, in
 * what order, and that nothing was asked at all. Caps, time-outs and TLS checks are tested by
 * streaming, stalling or a self-signed certificate.
 */
#include "core/WebServices.h"
#include <qcoro/qcorotask.h>
#include "support/TestHttpServer.h"
#include "support/LogicSupport.h"

#include <QBuffer>
#include <QTimer>
#include "common/JobRegistry.h"
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>

namespace {

// The version string the server's answer is compared against.
const QString kCaption = QStringLiteral("ZuvoVideoConverter 1.0.30.3");

// A small solid red image encoded as PNG in memory, used as a picture the banner check accepts.
QByteArray pngBytes(int w = 7, int h = 5)
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

TUsageStat record(int n)
{
    const QString s = QString::number(n);
    // The first value becomes VCodec and the last StartCounter. The fifth, an output path, carries
    // a marker that the form and upload tests search for, since it must never be sent.
    return {"preset" + s, "", "640x480", "800", "/home/me/secret-out" + s + ".mp4",
            "1700000000", "1700000060", "3"};
}

// Short time-outs for the whole test program; the defaults come back after.
struct ShortTimeouts
{
    ShortTimeouts() { WebServices::setTimeouts(1500, 1500); }
    // Restoring in the destructor still runs when an ASSERT ends the test early.
    ~ShortTimeouts() { WebServices::setTimeouts(10000, 5000); }
};

} // namespace

TEST(WebServicesRules, VersionCompareIsExact)
{
    // Only an exact match counts as current (0). A trailing newline, a leading space or a
    // different case all count as a new version (1).
    EXPECT_EQ(WebServices::compareVersion(kCaption, kCaption), 0);
    EXPECT_EQ(WebServices::compareVersion(kCaption + "\n", kCaption), 1);
    EXPECT_EQ(WebServices::compareVersion(kCaption + "\r\n", kCaption), 1);
    EXPECT_EQ(WebServices::compareVersion(" " + kCaption, kCaption), 1);
    EXPECT_EQ(WebServices::compareVersion("zuvovideoconverter 1.0.30.3", kCaption), 1);
}

TEST(WebServicesRules, BannerSwitchAndStartCounterGate)
{
    struct Case { const char *text; int counter; bool on; };
    // The switch text, trimmed, must be exactly "1" and the start counter at least 3. Counters 3
    // and 10 turn it on and 2 and 0 do not, while "01", "yes", empty or "1 1" never do.
    const Case cases[] = {
        {" 1\r\n", 3, true}, {"1", 3, true}, {"\t1 \n", 10, true},
        {"01", 3, false},    {"yes", 3, false}, {"", 3, false}, {"1 1", 3, false},
        {"1", 2, false},     {"1", 0, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(WebServices::bannerSwitchOn(QString::fromLatin1(c.text), c.counter), c.on)
            << '"' << c.text << "\" counter " << c.counter;
}

TEST(WebServicesRules, PromptText)
{
    // Title and news are joined by a space, and the question follows on a new line; the "-1" that
    // newsText gives for no news is shown as it is.
    EXPECT_EQ(WebServices::newVersionPrompt("New!", "news here", "Download?"),
              "New! news here\nDownload?");
    EXPECT_EQ(WebServices::newVersionPrompt("New!", "-1", "Download?"), "New! -1\nDownload?");
}

TEST(WebServicesRules, UsageFormNamesInOrderWithoutOutputPath)
{
    EXPECT_TRUE(WebServices::usageForm({}).isEmpty());

    const FormFields two = WebServices::usageForm({record(0), record(1)});
    QStringList names;
    for (const auto &[name, value] : two) {
        names << name;
        EXPECT_FALSE(value.contains("secret-out")) << name.toStdString();
    }
    const QStringList base = {"VCodec", "ACodec", "DisplaySize", "Bitrate",
                              "starttime", "endtime", "StartCounter"};
    QStringList expected;
    for (int i = 0; i < 2; ++i)
        for (const QString &b : base)
            expected << b + "[" + QString::number(i) + "]";
    EXPECT_EQ(names, expected);
    // Seven fields per record, so index 7 is VCodec[1] and index 13 is StartCounter[1].
    EXPECT_EQ(two.at(7).second, "preset1");
    EXPECT_EQ(two.at(13).second, "3");
}

TEST(WebServicesRules, BaseAddressAndPages)
{
    QString setting;
    WebServices web([&] { return setting; });
    struct Case { QString in; QString base; };
    // Only http or https with a host is taken. Surrounding spaces and trailing slashes are
    // dropped, so a padded address ending in two slashes loses both.
    const Case cases[] = {
        {"", ""}, {"   ", ""}, {"ftp://example.org", ""}, {"example.org", ""},
        {"file:///tmp", ""}, {"http://", ""},
        {"http://example.org", "http://example.org"},
        {"https://example.org/zvc/", "https://example.org/zvc"},
        {" http://127.0.0.1:8080// ", "http://127.0.0.1:8080"},
    };
    for (const Case &c : cases) {
        setting = c.in;
        EXPECT_EQ(web.base(), c.base) << c.in.toStdString();
    }

    setting = "https://example.org";
    EXPECT_EQ(web.downloadPage(), "https://example.org/page/videovelantrix/");
    EXPECT_EQ(web.donationPage(), "https://example.org/langs/eng/donate/");
    EXPECT_EQ(web.bannerPage("HUN"), "https://example.org/media/index.php?lang=HUN");
    // The banner link takes only a safe language code; "../x" and "EN G" give no link.
    EXPECT_EQ(web.bannerPage("../x"), "");
    EXPECT_EQ(web.bannerPage("EN G"), "");

    // Without a base address every page link is empty.
    setting.clear();
    EXPECT_EQ(web.downloadPage(), "");
    EXPECT_EQ(web.donationPage(), "");
    EXPECT_EQ(web.bannerPage("ENG"), "");
}

TEST(WebServicesNet, VersionAndNews)
{
    TestHttpServer server;
    WebServices web([&] { return server.base(); });

    server.set("/zuvovideoconverter.txt", kCaption.toUtf8());
    // 0 means the answer equals the caption, 1 that it differs, and -1 that the request failed, as
    // for the 404 and 500 answers.
    EXPECT_EQ(QCoro::waitFor(web.isNewVersionAvailable(kCaption)), 0);
    server.set("/zuvovideoconverter.txt", kCaption.toUtf8() + "\r\n");
    EXPECT_EQ(QCoro::waitFor(web.isNewVersionAvailable(kCaption)), 1);
    server.set("/zuvovideoconverter.txt", "gone", 404);
    EXPECT_EQ(QCoro::waitFor(web.isNewVersionAvailable(kCaption)), -1);
    server.set("/zuvovideoconverter.txt", "oops", 500);
    EXPECT_EQ(QCoro::waitFor(web.isNewVersionAvailable(kCaption)), -1);

    // Paths not set on the server answer 404, so unpublished news comes back as "-1".
    EXPECT_EQ(QCoro::waitFor(web.newsText()), "-1"); // not published
    server.set("/zuvovideoconverter_ujdonsagok.txt", "Faster <b>H.264</b>\r\nárvíztűrő");
    // The news is passed on as sent, markup and CRLF included, and decoded from UTF-8.
    EXPECT_EQ(QCoro::waitFor(web.newsText()), QString::fromUtf8("Faster <b>H.264</b>\r\nárvíztűrő"));
}

TEST(WebServicesNet, NamedClientsSendTheirHeadersAndKeepCookies)
{
    TestHttpServer server;
    WebServices web([&] { return server.base(); });
    TestHttpServer::Answer withCookie;
    withCookie.body = kCaption.toUtf8();
    withCookie.headers << qMakePair(QByteArray("Set-Cookie"), QByteArray("sid=abc123; Path=/"));
    server.set("/zuvovideoconverter.txt", withCookie);
    server.set("/zuvovideoconverter_ujdonsagok.txt", "news");

    QCoro::waitFor(web.isNewVersionAvailable(kCaption));
    QCoro::waitFor(web.newsText());
    ASSERT_EQ(server.requests.size(), 2);
    for (const auto &r : server.requests) {
        EXPECT_EQ(r.method, "GET");
        // Each request carries the same fixed User-Agent and Accept headers.
        EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_EQ(r.header("Accept"), "text/html, */*");
    }
    // Both requests share one cookie store: the cookie set by the first answer goes out with the
    // second.
    EXPECT_EQ(server.requests[1].header("Cookie"), "sid=abc123");
}

TEST(WebServicesNet, BannerFetch)
{
    TempProgramDir dir;
    TestHttpServer server;
    WebServices web([&] { return server.base(); });
    // The picture check used by fetchBanner: bytes count as a picture only if QImage can decode
    // them.
    web.isPicture = [](const QByteArray &bytes) { return !QImage::fromData(bytes).isNull(); };
    const QString cached = dir.file("HUN_AdsAlapkepPng.png");
    const QByteArray png = pngBytes();

    // Switch off, or on too early: the picture is not even asked for.
    server.set("/media/HUN_media_enabled.txt", "yes");
    // The trimmed switch text "yes" is not "1", so the banner stays off even with counter 5.
    EXPECT_FALSE(QCoro::waitFor(web.fetchBanner("HUN", 5, dir.path())).switchedOn);
    server.set("/media/HUN_media_enabled.txt", " 1\r\n");
    // The switch is on, but counter 2 is below 3.
    EXPECT_FALSE(QCoro::waitFor(web.fetchBanner("HUN", 2, dir.path())).switchedOn);
    EXPECT_EQ(server.targets(), (QList<QByteArray>{"/media/HUN_media_enabled.txt",
                                                   "/media/HUN_media_enabled.txt"}));

    // On, but the picture is missing: nothing cached.
    WebServices::BannerFetch f = QCoro::waitFor(web.fetchBanner("HUN", 3, dir.path()));
    EXPECT_TRUE(f.switchedOn);
    EXPECT_TRUE(f.pictureFile.isEmpty());
    // The picture was asked for and got a 404.
    EXPECT_EQ(server.targets().last(), "/media/HUN_AdsAlapkepPng.png");
    EXPECT_FALSE(QFile::exists(cached));

    // A good picture is cached under the language's name.
    server.set("/media/HUN_AdsAlapkepPng.png", png);
    f = QCoro::waitFor(web.fetchBanner("HUN", 3, dir.path()));
    EXPECT_EQ(f.pictureFile, cached);
    // The cached file is named by the language code plus the picture name, inside the given
    // folder.
    EXPECT_EQ(f.cacheFile, cached);
    QFile file(cached);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), png);
    file.close();

    // Not a picture, or too large: the earlier cached file stays.
    server.set("/media/HUN_AdsAlapkepPng.png", "<html>not a picture</html>");
    f = QCoro::waitFor(web.fetchBanner("HUN", 3, dir.path()));
    EXPECT_TRUE(f.switchedOn);
    EXPECT_TRUE(f.pictureFile.isEmpty());
    // The PNG plus kMaxBannerBytes zero bytes is over the cap by the PNG's own length.
    server.set("/media/HUN_AdsAlapkepPng.png", png + QByteArray(WebServices::kMaxBannerBytes, '\0'));
    EXPECT_TRUE(QCoro::waitFor(web.fetchBanner("HUN", 3, dir.path())).pictureFile.isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Neither rejected answer overwrote the good cached copy.
    EXPECT_EQ(file.readAll(), png);
}

TEST(WebServicesNet, UnsafeLanguageCodeAsksNothing)
{
    TempProgramDir dir;
    TestHttpServer server;
    WebServices web([&] { return server.base(); });
    // Codes with dots, slashes, question marks or nothing at all are refused before any connection
    // is made.
    for (const QString code : {"../ENG", "EN/G", "", "ENG?x=1"})
        EXPECT_FALSE(QCoro::waitFor(web.fetchBanner(code, 9, dir.path())).switchedOn);
    settleJobs(); // any request made runs to its end
    EXPECT_EQ(server.connections, 0);
    // A safe code after them asks its switch, and nothing came before it.
    QCoro::waitFor(web.fetchBanner("ENG", 9, dir.path()));
    // The unset switch answers 404, so the fetch stops before the picture is asked for.
    EXPECT_EQ(server.targets(), QList<QByteArray>{"/media/ENG_media_enabled.txt"});
    EXPECT_EQ(server.connections, 1);
}

TEST(WebServicesNet, UsageUploadBody)
{
    TestHttpServer server;
    server.set("/zuvovideoconverter/stat.php", "thanks");
    WebServices web([&] { return server.base(); });

    // Counts 0, 1 and 2: even an empty list is posted once, with no parts.
    for (int count : {0, 1, 2}) {
        TUsageList list;
        for (int i = 0; i < count; ++i)
            list << record(i);
        server.requests.clear();
        QCoro::waitFor(web.uploadUsage(list));
        ASSERT_EQ(server.requests.size(), 1) << count;
        const auto &r = server.requests[0];
        EXPECT_EQ(r.method, "POST");
        EXPECT_EQ(r.target, "/zuvovideoconverter/stat.php");
        EXPECT_EQ(r.header("User-Agent"), "Mozilla/3.0 (compatible; Indy Library)");
        EXPECT_TRUE(r.header("Content-Type").startsWith("multipart/form-data"));
        EXPECT_FALSE(r.body.contains("secret-out"));

        const QList<FormPart> parts = parseMultipart(r.header("Content-Type"), r.body);
        // Seven parts per record, in the order of the form.
        ASSERT_EQ(parts.size(), 7 * count);
        QStringList names;
        for (const FormPart &p : parts) {
            names << QString::fromUtf8(p.name());
            // Parts are plain fields: no content type, file name or charset.
            EXPECT_FALSE(p.headers.contains("content-type"));
            EXPECT_FALSE(p.headers.value("content-disposition").contains("filename"));
            EXPECT_FALSE(p.headers.value("content-disposition").contains("charset"));
        }
        QStringList expected;
        for (int i = 0; i < count; ++i)
            for (const char *b : {"VCodec", "ACodec", "DisplaySize", "Bitrate", "starttime",
                                  "endtime", "StartCounter"})
                expected << QString::fromLatin1(b) + "[" + QString::number(i) + "]";
        EXPECT_EQ(names, expected);
        if (count == 2) {
            EXPECT_EQ(parts[7].body, "preset1");
            // ACodec[0] is the empty second value of record(0), sent as an empty part.
            EXPECT_EQ(parts[1].body, "");
            EXPECT_EQ(parts[2].body, "640x480");
            EXPECT_EQ(parts[4].body, "1700000000");
        }
    }
}

TEST(WebServicesNet, UploadFailureIsIgnored)
{
    TestHttpServer server; // stat.php answers 404
    WebServices web([&] { return server.base(); });
    QCoro::waitFor(web.uploadUsage({record(0)}));
    // A single request: the 404 is not retried.
    EXPECT_EQ(server.requests.size(), 1);
}

// Each request on a stalled server fails by its own time-out (no total time
// is asserted: the machine may be loaded).
TEST(WebServicesNet, StalledServerHitsTheTimeout)
{
    // Each request gives up after 1.5 s instead of the defaults.
    ShortTimeouts shortTimeouts;
    TestHttpServer server;
    server.stall("/zuvovideoconverter.txt");
    server.stall("/zuvovideoconverter_ujdonsagok.txt");
    server.stall("/zuvovideoconverter/stat.php");
    WebServices web([&] { return server.base(); });

    const HttpResult version = QCoro::waitFor(web.latestVersion());
    EXPECT_FALSE(version.ok);
    EXPECT_EQ(version.error, "timed out");
    const HttpResult news = QCoro::waitFor(web.news());
    EXPECT_FALSE(news.ok);
    EXPECT_EQ(news.error, "timed out");
    EXPECT_EQ(QCoro::waitFor(web.isNewVersionAvailable(kCaption)), -1);
    // The upload is repeated through HttpClient directly so that its error can be checked.
    HttpClient client(HttpClient::Profile::Named);
    const HttpResult upload = QCoro::waitFor(client.postForm(
        QUrl(server.base() + "/zuvovideoconverter/stat.php"), WebServices::usageForm({record(0)}),
        WebServices::uploadTimeoutMs(), WebServices::kMaxTextBytes));
    EXPECT_FALSE(upload.ok);
    EXPECT_EQ(upload.error, "timed out");
    QCoro::waitFor(web.uploadUsage({record(0)}));
    // Version, news, the version check, the direct post and the upload make five requests, each
    // timed out.
    EXPECT_EQ(server.requests.size(), 5);
    // No client request or job is left running after the time-outs.
    EXPECT_FALSE(HttpClient::busy());
    EXPECT_EQ(jobs().count(), 0);
}

// A hostile server streams 1 GB for the texts and the banner: each request
// fails as soon as its cap is passed (by Content-Length, or while reading
// an answer without one) and the memory stays put.
TEST(WebServicesNet, AnswersAreCappedWhileTheyAreRead)
{
    TempProgramDir dir;
    TestHttpServer server;
    const qint64 gigabyte = qint64(1) << 30;
    // announced sends a Content-Length of 1 GiB, so it can be refused before reading. unannounced
    // omits it, so the cap must stop the read midway.
    TestHttpServer::Answer announced;
    announced.streamBytes = gigabyte;
    TestHttpServer::Answer unannounced = announced;
    unannounced.announce = false;
    server.set("/zuvovideoconverter.txt", announced);
    server.set("/zuvovideoconverter_ujdonsagok.txt", unannounced);
    server.set("/media/ENG_media_enabled.txt", "1");
    server.set("/media/ENG_AdsAlapkepPng.png", unannounced);
    WebServices web([&] { return server.base(); });

    const qint64 before = residentKiB();
    qint64 peak = before;
    QTimer sampler;
    // Samples resident memory every 10 ms to catch the peak while the answers stream.
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKiB()); });
    sampler.start(10);
    const HttpResult version = QCoro::waitFor(web.latestVersion());
    const HttpResult news = QCoro::waitFor(web.news());
    // Counter 5 and switch "1" turn the banner on, so the picture is asked for.
    const WebServices::BannerFetch banner = QCoro::waitFor(web.fetchBanner("ENG", 5, dir.path()));
    server.set("/media/ENG_AdsAlapkepPng.png", announced);
    const WebServices::BannerFetch banner2 = QCoro::waitFor(web.fetchBanner("ENG", 5, dir.path()));
    sampler.stop();
    peak = std::max(peak, residentKiB());

    EXPECT_EQ(version.error, "answer too large");
    EXPECT_EQ(news.error, "answer too large");
    EXPECT_TRUE(banner.switchedOn);
    EXPECT_TRUE(banner.pictureFile.isEmpty());
    EXPECT_TRUE(banner2.pictureFile.isEmpty());
    // 100 × 1024 kB is about 100 MB, roughly a tenth of one streamed answer.
    EXPECT_LT(peak - before, 100 * 1024) << "kB";

    // Just under the caps is still read whole.
    server.set("/zuvovideoconverter.txt", QByteArray(WebServices::kMaxTextBytes, 'v'));
    // The cap is inclusive: exactly kMaxTextBytes is read, one byte more fails.
    EXPECT_TRUE(QCoro::waitFor(web.latestVersion()).ok);
    server.set("/zuvovideoconverter.txt", QByteArray(WebServices::kMaxTextBytes + 1, 'v'));
    EXPECT_EQ(QCoro::waitFor(web.latestVersion()).error, "answer too large");
}

TEST(WebServicesRules, ThePromptShowsAtMost4000CharactersOfTheNews)
{
    const QString news(10 * 1024 * 1024, QChar(u'n'));
    const QString prompt = WebServices::newVersionPrompt("New:", news, "Download?");
    // News is cut to its first 4000 characters; shorter news is kept whole.
    EXPECT_EQ(prompt, "New: " + QString(4000, QChar(u'n')) + "\nDownload?");
    EXPECT_EQ(WebServices::newVersionPrompt("New:", "short", "Q"), "New: short\nQ");
}

TEST(WebServicesNet, NoBaseAddressNoRequest)
{
    TempProgramDir dir;
    TestHttpServer server;
    server.set("/zuvovideoconverter.txt", kCaption.toUtf8());
    // An empty base, one without a scheme, and an ftp one are all refused as unconfigured.
    for (const QString base : {"", "127.0.0.1", "ftp://127.0.0.1"}) {
        WebServices web([&] { return base; });
        // Every call below gives its failure value without making a connection.
        EXPECT_FALSE(web.configured());
        EXPECT_FALSE(QCoro::waitFor(web.latestVersion()).ok);
        EXPECT_EQ(QCoro::waitFor(web.isNewVersionAvailable(kCaption)), -1);
        EXPECT_EQ(QCoro::waitFor(web.newsText()), "-1");
        EXPECT_FALSE(QCoro::waitFor(web.fetchBanner("ENG", 9, dir.path())).switchedOn);
        QCoro::waitFor(web.uploadUsage({record(0)}));
    }
    settleJobs(); // any request made runs to its end
    EXPECT_EQ(server.connections, 0);
}

TEST(WebServicesNet, HttpsChecksTheCertificate)
{
    // The test needs the openssl tool and a TLS backend, and is skipped without them.
    REQUIRE_TOOL(openssl, "openssl");
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    TempProgramDir dir;
    QSslConfiguration tls;
    ASSERT_TRUE(makeCertificate(dir.path(), tls));
    TestHttpServer server(&tls);
    server.set("/zuvovideoconverter.txt", kCaption.toUtf8());
    ASSERT_TRUE(server.base().startsWith("https://"));
    WebServices web([&] { return server.base(); });

    // An untrusted certificate fails the request: no answer is read.
    EXPECT_EQ(QCoro::waitFor(web.isNewVersionAvailable(kCaption)), -1);
    // The handshake fails before any request reaches the server.
    EXPECT_TRUE(server.requests.isEmpty());

    // Once the certificate is trusted, the same request goes through.
    const QSslConfiguration saved = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = saved;
    // Trust is added through the default configuration, which newly created connections pick up.
    trusting.addCaCertificate(tls.localCertificate());
    QSslConfiguration::setDefaultConfiguration(trusting);
    WebServices fresh([&] { return server.base(); }); // connections of `web` keep their settings
    const int result = QCoro::waitFor(fresh.isNewVersionAvailable(kCaption));
    // The default is restored before the checks, so a failed expectation cannot leave later tests
    // trusting this certificate.
    QSslConfiguration::setDefaultConfiguration(saved);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(server.requests.size(), 1);
}
