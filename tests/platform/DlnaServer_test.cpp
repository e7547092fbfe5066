#include "platform/DlnaServer.h"
#include "support/OwnNetwork.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>
#include <chrono>
#include <qcoro/qcoronetworkreply.h>
#include <qcoro/qcorotimer.h>

#include <unistd.h>

using namespace std::chrono_literals;

namespace {

QCoro::Task<QByteArray> get(int port, QString path)
{
    // The manager lives in the coroutine frame, so it outlives the co_await until the body has
    // been read.
    QNetworkAccessManager nam;
    // Without NoProxy, a proxy set in the environment could take the loopback request.
    nam.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port).arg(path)));
    // After 3000 ms without transfer the reply ends, and readAll gives whatever arrived, possibly
    // nothing.
    request.setTransferTimeout(3000);
    QNetworkReply *reply = nam.get(request);
    co_await reply;
    const QByteArray body = reply->readAll();
    // The reply belongs to the caller of get(), so it is deleted once its body is copied.
    delete reply;
    co_return body;
}

// The titles in the server's "Browse Folders" container.
QCoro::Task<QByteArray> browse(int port)
{
    QNetworkAccessManager nam;
    nam.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/ctl/ContentDir").arg(port)));
    request.setTransferTimeout(3000);
    // The control endpoint expects an XML body and a SOAPACTION naming ContentDirectory Browse;
    // without both the request is not taken as a Browse call.
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=\"utf-8\""));
    request.setRawHeader("SOAPACTION", "\"urn:schemas-upnp-org:service:ContentDirectory:1#Browse\"");
    // StartingIndex 0 with RequestedCount 0 asks for every child in one answer.
    const QByteArray body =
        "<?xml version=\"1.0\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:Browse "
        "xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><ObjectID>64</ObjectID>"
        "<BrowseFlag>BrowseDirectChildren</BrowseFlag><Filter>*</Filter><StartingIndex>0</StartingIndex>"
        "<RequestedCount>0</RequestedCount><SortCriteria></SortCriteria></u:Browse></s:Body></s:Envelope>";
    QNetworkReply *reply = nam.post(request, body);
    co_await reply;
    const QByteArray answer = reply->readAll();
    delete reply;
    co_return answer;
}

// Waits (up to 60 s) until the server's listing holds every title: its scan
// runs after it has started.
QCoro::Task<QByteArray> browseUntil(int port, QList<QByteArray> titles)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray listing;
    for (;;) {
        listing = co_await browse(port);
        bool all = true;
        for (const QByteArray &t : titles)
            all = all && listing.contains("dc:title&gt;" + t + "&lt;/dc:title");
        // On timeout the last listing is still returned, so the caller's check fails and can print
        // it.
        if (all || clock.elapsed() > 60000)
            co_return listing;
        co_await QCoro::sleepFor(100ms);
    }
}

struct DlnaFixture
{
    QTemporaryDir root;
    // Both folder names hold a blank and end in a slash, so paths with spaces and trailing slashes
    // are exercised.
    QString work = root.path() + "/work folder/";
    QString media = root.path() + "/my media/";
    // Each call asks freePort again, so every Options value may carry a different port.
    DlnaServer::Options options()
    {
        DlnaServer::Options o;
        o.workDir = work;
        o.mediaDir = media;
        o.port = freePort();
        o.networkInterface = QStringLiteral("lo");
        return o;
    }
    DlnaFixture() { QDir().mkpath(media); }
    // waitFor blocks the destructor until the stop has finished.
    ~DlnaFixture() { QCoro::waitFor(DlnaServer::stop(work)); }
};

TEST(DlnaServer, PortSettingElseTheDefault)
{
    // Blanks and line ends are trimmed; empty, zero, above 65535 and non-numeric input all fall
    // back to 8201.
    EXPECT_EQ(DlnaServer::portFromSetting(""), 8201);
    EXPECT_EQ(DlnaServer::portFromSetting(" 9000\r\n"), 9000);
    EXPECT_EQ(DlnaServer::portFromSetting("0"), 8201);
    EXPECT_EQ(DlnaServer::portFromSetting("70000"), 8201);
    EXPECT_EQ(DlnaServer::portFromSetting("abc"), 8201);
}

// A folder `length` characters long under `base`, made of short segments,
// ending in `tail`.
QString deepFolder(const QString &base, int length, const QString &tail = QString())
{
    QString path = base;
    // Whole 100-character segments ("/" plus 99 d's) are added while more than 200 characters
    // remain. Example: base 20, length 1028, tail 15: eight segments make 820, leaving 193.
    while (length - int(path.size()) - int(tail.size()) > 200)
        path += "/" + QString(99, 'd');
    // The last segment fills the rest after its slash: 193 - 1 = 192 e's, and 820 + 1 + 192 + 15 =
    // 1028. Every name stays under the usual 255-byte limit.
    path += "/" + QString(length - int(path.size()) - int(tail.size()) - 1, 'e') + tail;
    EXPECT_TRUE(QDir().mkpath(path));
    return path;
}

TEST(DlnaServer, FoldersThatWouldAddConfigLinesOrAreRelativeAreRefused)
{
    DlnaFixture f;
    // An embedded NUL character in the folder name.
    const QString nul = f.media + QChar(0) + "x";
    // minidlnad reads its config in 1 KiB pieces: the rest of a longer line
    // would be read as an option of its own ("media_dir=" and the line break
    // leave 1012 bytes for the folder).
    const QString cut = deepFolder(QDir::cleanPath(f.root.path()) + "/cut", 1013 + 15, "serial=INJECTED");
    // The folders are empty, relative, with a line feed, with a carriage return, with a NUL, and
    // too long. Each must be refused the same way.
    const QStringList bad = {"", "my media", f.media + "\nport=80", f.media + "\rx", nul, cut};
    for (const QString &folder : bad) {
        DlnaServer::Options o = f.options();
        o.mediaDir = folder;
        const DlnaServer::StartResult r = QCoro::waitFor(DlnaServer::start(o));
        EXPECT_FALSE(r.started);
        EXPECT_TRUE(r.message.startsWith("DLNA server not started: the folder must be an absolute path on one line"))
            << r.message.toStdString();
        EXPECT_FALSE(r.message.contains('\n') || r.message.contains('\r'));
        // The refusal comes before the config is written.
        EXPECT_FALSE(QFile::exists(DlnaServer::configPath(f.work))) << "nothing is written";
    }
    DlnaServer::Options o = f.options();
    // A folder that is absolute and on one line but missing gets its own reason.
    o.mediaDir = f.root.path() + "/missing";
    const DlnaServer::StartResult r = QCoro::waitFor(DlnaServer::start(o));
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(r.message.contains("does not exist")) << r.message.toStdString();
    // The window shows the same reason in its own language.
    EXPECT_EQ(r.messageKey, "DlnaFolderMissing");
    // messageIn puts the folder into the %1 of a translated template.
    EXPECT_EQ(r.messageIn("A mappa nem létezik: %1"), "A mappa nem létezik: " + o.mediaDir);
}

// The longest folder whose config line minidlnad reads whole.
TEST(DlnaServer, AFolderOnTheLongestConfigLineIsServed)
{
    IN_OWN_NETWORK();
    REQUIRE_TOOL(minidlnad, "minidlnad");
    DlnaFixture f;
    DlnaServer::Options o = f.options();
    // Exactly 1012 characters: the longest folder that still fits.
    o.mediaDir = deepFolder(QDir::cleanPath(f.root.path()) + "/fits", 1012);
    const DlnaServer::StartResult started = QCoro::waitFor(DlnaServer::start(o));
    ASSERT_TRUE(started.started) << started.message.toStdString();
    const QString conf = QString::fromUtf8(runTool("cat", {DlnaServer::configPath(f.work)}).toUtf8());
    EXPECT_TRUE(conf.contains("media_dir=" + o.mediaDir + "\n"));
}

TEST(DlnaServer, StaleOrForeignPidFileIsRemovedAndNothingIsSignalled)
{
    DlnaFixture f;
    QDir().mkpath(f.work + "dlna");
    // The test's own pid is alive but is not the server. 999999999 is above the Linux pid limit,
    // so no process has it.
    for (const qint64 pid : {qint64(::getpid()), qint64(999999999)}) {
        QFile pidFile(DlnaServer::pidFilePath(f.work));
        ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly));
        pidFile.write(QByteArray::number(pid) + "\n");
        pidFile.close();
        // runningPid gives 0 when the recorded pid is not a live server.
        EXPECT_EQ(DlnaServer::runningPid(f.work), 0);
        const DlnaServer::StopResult r = QCoro::waitFor(DlnaServer::stop(f.work));
        // Signalling the first pid would hit the test itself. stop only reports that nothing ran
        // and removes the file.
        EXPECT_FALSE(r.wasRunning);
        EXPECT_FALSE(QFile::exists(DlnaServer::pidFilePath(f.work)));
    }
}

TEST(DlnaServer, ServesAFolderWithBlanksRestartsAndStops)
{
    IN_OWN_NETWORK();
    REQUIRE_TOOL(minidlnad, "minidlnad");
    DlnaFixture f;
    ASSERT_TRUE(makeClip(f.media + "first clip.mp4", 1));
    const DlnaServer::Options o = f.options();
    const DlnaServer::StartResult r = QCoro::waitFor(DlnaServer::start(o));
    ASSERT_TRUE(r.started) << r.message.toStdString();
    const qint64 pid = DlnaServer::runningPid(f.work);
    ASSERT_GT(pid, 0);

    const QString conf = QString::fromUtf8(runTool("cat", {DlnaServer::configPath(f.work)}).toUtf8());
    // cleanPath drops the trailing slash of "my media/", which is the form written to the config.
    EXPECT_TRUE(conf.contains("media_dir=" + QDir::cleanPath(f.media) + "\n")) << conf.toStdString();
    EXPECT_TRUE(conf.contains("network_interface=lo\n"));
    // The description document answers with the server's friendly name, showing that HTTP is up on
    // the chosen port.
    EXPECT_TRUE(QCoro::waitFor(get(o.port, "/rootDesc.xml")).contains("<friendlyName>Zuvo YouTube Downloader<"));
    EXPECT_TRUE(QCoro::waitFor(browseUntil(o.port, {"first clip"})).contains("first clip"));

    // A restart ends the old server and the new one sees the new file.
    ASSERT_TRUE(makeClip(f.media + "second clip.mp4", 1));
    // Starting again with the same options while the server runs ends the old process first.
    const DlnaServer::StartResult again = QCoro::waitFor(DlnaServer::start(o));
    ASSERT_TRUE(again.started) << again.message.toStdString();
    EXPECT_FALSE(processRuns(pid)) << "the old server is gone";
    const qint64 newPid = DlnaServer::runningPid(f.work);
    EXPECT_GT(newPid, 0);
    EXPECT_NE(newPid, pid);
    const QByteArray listing = QCoro::waitFor(browseUntil(o.port, {"first clip", "second clip"}));
    EXPECT_TRUE(listing.contains("dc:title&gt;second clip&lt;")) << listing.toStdString();

    QElapsedTimer clock;
    clock.start();
    const DlnaServer::StopResult stopped = QCoro::waitFor(DlnaServer::stop(f.work));
    // Stopping must take under a second.
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_TRUE(stopped.wasRunning);
    EXPECT_TRUE(stopped.stopped);
    // killed stays false when the server exited on SIGTERM without needing a harder signal.
    EXPECT_FALSE(stopped.killed) << "SIGTERM was enough";
    EXPECT_FALSE(processRuns(newPid));
    EXPECT_EQ(DlnaServer::runningPid(f.work), 0);
}

TEST(DlnaServer, BusyPortIsNoStart)
{
    IN_OWN_NETWORK();
    REQUIRE_TOOL(minidlnad, "minidlnad");
    DlnaFixture f;
    QTcpServer holder;
    // Port 0 lets the system pick a free port. Holding it on every address leaves the server
    // unable to bind.
    ASSERT_TRUE(holder.listen(QHostAddress::Any, 0));
    DlnaServer::Options o = f.options();
    o.port = holder.serverPort();
    const DlnaServer::StartResult r = QCoro::waitFor(DlnaServer::start(o));
    EXPECT_FALSE(r.started);
    EXPECT_TRUE(r.message.startsWith("DLNA server not started: ")) << r.message.toStdString();
    // The message carries the server's own reason, which names HTTP.
    EXPECT_TRUE(r.message.contains("HTTP")) << r.message.toStdString();
    EXPECT_EQ(DlnaServer::runningPid(f.work), 0);
}

TEST(DlnaServer, StalePidFileNamingALiveProcessIsReplacedAndThatProcessLives)
{
    IN_OWN_NETWORK();
    REQUIRE_TOOL(minidlnad, "minidlnad");
    DlnaFixture f;
    QProcess sleeper;
    sleeper.start("sleep", {"60"});
    ASSERT_TRUE(sleeper.waitForStarted());
    QDir().mkpath(f.work + "dlna");
    QFile pidFile(DlnaServer::pidFilePath(f.work));
    ASSERT_TRUE(pidFile.open(QIODevice::WriteOnly));
    // The pid file names a live process that is not the server.
    pidFile.write(QByteArray::number(sleeper.processId()) + "\n");
    pidFile.close();

    const DlnaServer::StartResult r = QCoro::waitFor(DlnaServer::start(f.options()));
    EXPECT_TRUE(r.started) << r.message.toStdString();
    EXPECT_EQ(sleeper.state(), QProcess::Running) << "a process that is not our server is never signalled";
    // start treats the file as stale, replaces it with the new server's pid, and sends no signal
    // to the sleeper.
    EXPECT_NE(DlnaServer::runningPid(f.work), sleeper.processId());
    sleeper.kill();
    sleeper.waitForFinished();
}

} // namespace
