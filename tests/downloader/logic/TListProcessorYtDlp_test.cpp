// The listing engine with the real yt-dlp against a local video site.
#include "downloader/DownloaderServer.h"
#include "downloader/DownloaderTestSupport.h"
#include "downloader/TListProcessor.h"
#include "downloader/logic/LoggedEngine.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// QCoro::waitFor never returns for a task that throws: catch inside.
QCoro::Task<QString> downloadError(TListProcessor &engine, QString src, QString dst)
{
    // The co_await sits inside the try so that its error is caught here. The result is the text of
    // what(), or empty when the download ended normally.
    try {
        co_await engine.DownloadFile(src, dst);
    } catch (const std::exception &e) {
        co_return QString::fromUtf8(e.what());
    }
    co_return QString();
}

bool downloadThrows(TListProcessor &engine, const QString &src, const QString &dst)
{
    // Any non-empty error text counts as a throw, and a download that succeeds gives the empty
    // string.
    return !QCoro::waitFor(downloadError(engine, src, dst)).isEmpty();
}

} // namespace

TEST(TListProcessorYtDlp, AnRssPlaylistIsListedWithTitlesAndThumbnails)
{
    // Skips the test when yt-dlp cannot be found.
    REQUIRE_TOOL(ytdlp, "yt-dlp");
    TempProgramDir prog;
    TestHttpServer server;
    const QByteArray picture = jpegPicture();
    server.set("/thumb/abc.jpg", picture);
    // Three pages: one whose thumbnail the server has, one with no thumbnail, and one whose
    // thumbnail is missing. The last one's title holds an HTML line break and a yt-dlp style
    // template that must stay literal.
    addPage(server, {"abc", "Clip abc", "/thumb/abc.jpg"});
    addPage(server, {"plain", "No picture", ""});
    addPage(server, {"brk", "First line&#10;second %(id)s line", "/thumb/gone.jpg"});
    addFeed(server, "/feed.rss", {"abc", "plain", "brk"});

    Engine e(server.base());
    // The feed is the entry point: yt-dlp lists its three entries, and each page is then read for
    // its metadata.
    QCoro::waitFor(e.engine.GetEntryPoint(server.base() + "/feed.rss"));

    ASSERT_EQ(e.engine.AVCollectorItemsCount(), 3) << e.log.join('\n').toStdString();
    TListRecord *abc = e.engine.AVCollectorGetItem(0);
    EXPECT_EQ(abc->id, "abc");
    EXPECT_EQ(abc->title, "Clip abc");
    EXPECT_EQ(abc->url, server.base() + "/media/abc.mp4");
    EXPECT_EQ(abc->thumbnail, server.base() + "/thumb/abc.jpg");
    EXPECT_EQ(abc->DownloadedLocalFileName, "Clip abc [abc].mp4");
    EXPECT_EQ(abc->webpage_url, server.base() + "/v/abc");
    // The local name is tmp/ + thumbnail name + '-' + id + thumbnail name + extension, so
    // "abc.jpg" with id "abc" gives "abc.jpg-abcabc.jpg.jpg".
    EXPECT_EQ(abc->thumbnailLocalPath, e.user.work() + "tmp/abc.jpg-abcabc.jpg.jpg");
    QFile thumb(abc->thumbnailLocalPath);
    ASSERT_TRUE(thumb.open(QIODevice::ReadOnly));
    EXPECT_EQ(thumb.readAll(), picture);

    TListRecord *plain = e.engine.AVCollectorGetItem(1);
    EXPECT_EQ(plain->id, "plain");
    EXPECT_EQ(plain->thumbnail, "");
    EXPECT_EQ(plain->thumbnailLocalPath, "");

    TListRecord *brk = e.engine.AVCollectorGetItem(2);
    // &#10; became a real newline, while %(id)s was not filled in.
    EXPECT_EQ(brk->title, "First line\nsecond %(id)s line");
    EXPECT_EQ(brk->thumbnailLocalPath, e.user.work() + "tmp/gone.jpg-brkgone.jpg.jpg");
    // The local path for this thumbnail is still worked out although the fetch failed, and no file
    // is left there.
    EXPECT_FALSE(QFile::exists(brk->thumbnailLocalPath));
    // The 404: the error page's text, then "Downloaded: " with the address.
    const qsizetype error = e.find("ERROR EIdHTTPProtocolException: ");
    ASSERT_GE(error, 0) << e.log.join('\n').toStdString();
    EXPECT_EQ(e.log[error], "ERROR EIdHTTPProtocolException: not found");
    EXPECT_EQ(e.log.value(error + 1), "Downloaded: " + server.base() + "/thumb/gone.jpg");
    // An HTTP error status on a thumbnail is only logged as above, so it never shows up as an
    // entry point error.
    EXPECT_EQ(e.find("ERROR in entry point: "), -1);

    // The picture was asked for with the engine's user agent and no cookie.
    bool seen = false;
    // Every request the server took is scanned, and only those for the thumbnail are checked.
    for (const TestHttpServer::Request &r : server.requests)
        if (r.target == "/thumb/abc.jpg") {
            seen = true;
            EXPECT_EQ(r.header("User-Agent"), QByteArray(TListProcessor::kUserAgent));
            EXPECT_TRUE(r.header("Cookie").isEmpty());
        }
    EXPECT_TRUE(seen);
}

TEST(TListProcessorYtDlp, ASelfSignedServerIsRefusedByYtDlpAndByDownloadFile)
{
    REQUIRE_TOOL(ytdlp, "yt-dlp");
    REQUIRE_TOOL(openssl, "openssl");
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    TempProgramDir prog;
    QSslConfiguration tls;
    ASSERT_TRUE(makeCertificate(prog.path(), tls));
    // Given a TLS configuration, the server speaks https with the certificate just made, which
    // nothing trusts.
    TestHttpServer server(&tls);
    ASSERT_TRUE(server.base().startsWith("https://"));
    server.set("/thumb/abc.jpg", jpegPicture());
    addPage(server, {"abc", "Clip abc", "/thumb/abc.jpg"});

    Engine e(server.base());
    // yt-dlp verifies certificates, so nothing is listed and its error reaches the log.
    QCoro::waitFor(e.engine.GetEntryPoint(server.base() + "/v/abc"));
    EXPECT_EQ(e.engine.AVCollectorItemsCount(), 0) << e.log.join('\n').toStdString();
    EXPECT_TRUE(e.log.join('\n').contains("CERTIFICATE_VERIFY_FAILED")) << e.log.join('\n').toStdString();

    const QString dst = e.user.work() + "tmp/x.jpg";
    // DownloadFile refuses the certificate too: it throws and leaves no file at the target.
    EXPECT_TRUE(downloadThrows(e.engine, server.base() + "/thumb/abc.jpg", dst));
    EXPECT_FALSE(QFile::exists(dst));
    // The handshake fails before any request is sent, so the server never saw the picture's path.
    for (const TestHttpServer::Request &r : server.requests)
        EXPECT_NE(r.target, "/thumb/abc.jpg");
}

TEST(TListProcessorNet, DownloadFileRules)
{
    TempProgramDir prog;
    TestHttpServer server;
    // The server keys paths in their encoded form, so this download only succeeds if the client
    // sends "/a%20b/pic%C3%A9.jpg".
    server.set("/a%20b/pic%C3%A9.jpg", QByteArray("picture"));
    server.set("/err", QByteArray("<h1>Bad\r\nthing</h1>\t") + QByteArray(500, 'e'), 500);
    Engine e(server.base());
    const QString dir = e.user.work() + "tmp/";

    // Blanks and non-ASCII characters are percent-encoded.
    QCoro::waitFor(e.engine.DownloadFile(server.base() + "/a b/pic\u00e9.jpg", dir + "one"));
    QFile one(dir + "one");
    ASSERT_TRUE(one.open(QIODevice::ReadOnly));
    EXPECT_EQ(one.readAll(), "picture");
    EXPECT_EQ(e.log.first(), "Start download: " + server.base() + "/a%20b/pic%C3%A9.jpg");
    EXPECT_EQ(e.log.last(), "Downloaded: " + server.base() + "/a%20b/pic%C3%A9.jpg");

    // An error status: one line of at most 300 characters; the file stays.
    e.log.clear();
    QCoro::waitFor(e.engine.DownloadFile(server.base() + "/err", dir + "one"));
    const qsizetype at = e.find("ERROR EIdHTTPProtocolException: ");
    ASSERT_GE(at, 0);
    // "ERROR EIdHTTPProtocolException: " is 32 characters long, so mid(32) is the body text, cut
    // to 300.
    EXPECT_EQ(e.log[at].mid(32).size(), 300);
    // Each run of whitespace becomes one blank, so "\r\n" and the tab each collapse. The body then
    // starts "<h1>Bad thing</h1> " (19 characters), and 281 'e' fill it to 300.
    EXPECT_TRUE(e.log[at].startsWith("ERROR EIdHTTPProtocolException: <h1>Bad thing</h1> eee"));
    EXPECT_EQ(e.log.last(), "Downloaded: " + server.base() + "/err");
    one.seek(0);
    // The error answer did not overwrite the file written earlier.
    EXPECT_EQ(one.readAll(), "picture");

    // More than 20 MB announced: refused, nothing written. (A server that
    // announces the size, sends a little and waits.)
    QTcpServer big;
    ASSERT_TRUE(big.listen(QHostAddress::LocalHost, 0));
    // The server never sends the rest, so the download has to be refused from the announced
    // length, not by reading on.
    QObject::connect(&big, &QTcpServer::newConnection, &big, [&big] {
        QTcpSocket *s = big.nextPendingConnection();
        s->write("HTTP/1.1 200 OK\r\nContent-Length: "
                 + QByteArray::number(TListProcessor::kMaxDownloadBytes + 1) + "\r\n\r\n"
                 + QByteArray(1000, 'x'));
    });
    EXPECT_TRUE(downloadThrows(e.engine, QStringLiteral("http://127.0.0.1:%1/big").arg(big.serverPort()),
                               dir + "big"));
    EXPECT_FALSE(QFile::exists(dir + "big"));

    // Other schemes are never fetched.
    QFile local(dir + "secret");
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write("secret");
    local.close();
    // file:, data: and qrc: are each refused by a throw, before anything is read or written.
    for (const QString &src : {"file://" + dir + "secret", QString("data:text/plain,abc"), QString("qrc:/x")})
        EXPECT_TRUE(downloadThrows(e.engine, src, dir + "copy")) << src.toStdString();
    EXPECT_FALSE(QFile::exists(dir + "copy"));
}

TEST(TListProcessorNet, ProgressLinesForMultiplesOf100)
{
    TempProgramDir prog;
    TestHttpServer server;
    server.set("/thousand", QByteArray(1000, 'x'));
    server.set("/odd", QByteArray(1010, 'x'));
    Engine e(server.base());
    const QString dir = e.user.work() + "tmp/";
    QCoro::waitFor(e.engine.DownloadFile(server.base() + "/thousand", dir + "a"));
    // 1000 is a multiple of 100, so the final count shows as a progress line.
    EXPECT_TRUE(e.log.contains("Downloaded 1000")) << e.log.join('\n').toStdString();
    e.log.clear();
    QCoro::waitFor(e.engine.DownloadFile(server.base() + "/odd", dir + "b"));
    // 1010 is not a multiple of 100, so no progress line ever shows the exact total.
    EXPECT_FALSE(e.log.contains("Downloaded 1010"));
    for (const QString &l : e.log) {
        if (l.startsWith("Downloaded ") && !l.startsWith("Downloaded: ")) {
            // "Downloaded " is 11 characters, and what follows it is a byte count that must be a
            // whole multiple of 100. Lines starting "Downloaded: " are address lines and are
            // skipped.
            EXPECT_EQ(l.mid(11).toLongLong() % 100, 0) << l.toStdString();
        }
    }
}
