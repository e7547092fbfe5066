/*
 * Tests the main window's web traffic against a local TestHttpServer: the manual and start-up
 * version checks, the banner switch, picture and click, the donation page, the usage upload on
 * both exit paths, and the behaviour with stalled servers or no base address. UrlOpener is pointed
 * at the opened list, so a test can compare the URLs the window would open. window() writes
 * WebServiceBase into the settings before building a fresh main window, then stops both timers, so
 * each test starts the version check and the banner fetch itself.
 */
#include "app/TFrmVelantrix_f.h"
#include <qcoro/qcorotask.h>
#include "common/JobRegistry.h"
#include <QElapsedTimer>
#include "core/SettingsStore.h"
#include "core/WebServices.h"
#include "platform/UrlOpener.h"
#include "support/TestHttpServer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QTimer>
#include <memory>

namespace {

// The window title; a version file holding exactly these bytes counts as the current version.
const QByteArray kCaption = "ZuvoVideoConverter 1.0.30.3";
// Paths the window asks for, below the base address; the two media paths carry the ENG code.
const QByteArray kVersion = "/zuvovideoconverter.txt";
const QByteArray kNews = "/zuvovideoconverter_ujdonsagok.txt";
const QByteArray kSwitch = "/media/ENG_media_enabled.txt";
const QByteArray kPicture = "/media/ENG_AdsAlapkepPng.png";
const QByteArray kStat = "/zuvovideoconverter/stat.php";

// A 7 x 5 blue image, so a shown picture can be recognised by its size.
QByteArray pngBytes()
{
    QImage img(7, 5, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    return bytes;
}

class WebWindow : public ::testing::Test
{
protected:
    TempProgramDir dir;
    TestHttpServer server;
    ScriptedDialogs dialogs;
    QStringList opened;
    std::unique_ptr<TFrmVelantrix_f> win;

    void SetUp() override
    {
        // The four ENG texts the expected dialog strings below are built from.
        dir.writeFile("lang.ini", "[ENG]\n"
                                  "UjVerzioErhetoEl=A new version is out:\n"
                                  "LetoltsukAzUjVezion=Download it?\n"
                                  "AJelenlegiALegfrissebb=You have the newest.\n"
                                  "NetError=No server.\n");
        // URLs are recorded instead of opened.
        UrlOpener::setOpener([this](const QString &url) { opened << url; });
    }
    void TearDown() override
    {
        // The window goes first, while the recording opener is still set for its teardown.
        win.reset();
        UrlOpener::setOpener({});
        // Restores 10000 and 5000 ms, so a test that shortened the limits does not affect the
        // next.
        WebServices::setTimeouts(10000, 5000);
    }

    // A fresh main window talking to `base`; its timers are left to the test.
    TFrmVelantrix_f &window(const QString &base)
    {
        // The old window is destroyed before the setting is rewritten and a new one is built.
        win.reset();
        SettingsStore(dir.path()).WriteSetting("WebServiceBase", base);
        win = std::make_unique<TFrmVelantrix_f>();
        win->newver->stop();
        win->logoget->stop();
        win->show();
        return *win;
    }
    TFrmVelantrix_f &window() { return window(server.base()); }
};

} // namespace

// The version file is compared whole, so the caption plus a line break counts as a different
// version. When the news request fails, -1 appears where the news text would be. A 404 on the
// version gives "No server.".
TEST_F(WebWindow, ManualCheckMessages)
{
    struct Case {
        QByteArray version; int status; QByteArray news;
        QStringList messages; QStringList questions;
    };
    const Case cases[] = {
        {kCaption, 200, "", {"You have the newest."}, {}},
        {kCaption + "\n", 200, "Faster.", {}, {"A new version is out: Faster.\nDownload it?"}},
        {"ZuvoVideoConverter 1.0.31.0", 200, "", {}, {"A new version is out: -1\nDownload it?"}},
        {"", 404, "", {"No server."}, {}},
    };
    for (const Case &c : cases) {
        server.set(kVersion, c.version, c.status);
        if (c.news.isEmpty())
            server.set(kNews, "missing", 404);
        else
            server.set(kNews, c.news);
        dialogs.messages.clear();
        dialogs.questions.clear();
        // A fresh window each case, and settleJobs lets its request finish.
        window().ToolButton5->trigger();
        settleJobs();
        EXPECT_EQ(dialogs.messages, c.messages) << c.version.constData();
        EXPECT_EQ(dialogs.questions, c.questions) << c.version.constData();
    }
    EXPECT_TRUE(opened.isEmpty()); // every prompt was answered No
}

// At start-up the current version and a 500 both show nothing, and the timer stops after one run.
// A different version asks, and a Yes opens the download page.
TEST_F(WebWindow, StartupCheckShowsOnlyANewVersion)
{
    server.set(kNews, "News.");
    for (const auto &[version, status] : {std::pair{kCaption, 200}, std::pair{QByteArray(), 500}}) {
        server.set(kVersion, version, status);
        TFrmVelantrix_f &w = window();
        w.newver->start();
        // The handler is awaited directly, so the test does not wait for the timer's interval.
        QCoro::waitFor(w.newverTimer());
        EXPECT_FALSE(w.newver->isActive());
    }
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.questions.isEmpty());

    server.set(kVersion, kCaption + "\r\n");
    dialogs.questionAnswers = {true};
    TFrmVelantrix_f &w = window();
    w.newver->start();
    QCoro::waitFor(w.newverTimer());
    EXPECT_FALSE(w.newver->isActive());
    EXPECT_EQ(dialogs.questions, QStringList{"A new version is out: News.\nDownload it?"});
    EXPECT_EQ(opened, QStringList{server.base() + "/page/videovelantrix/"});
}

// Only a switch text that reads as 1 after trimming turns the banner on, and a counter of 2 keeps
// it off where 3 allows it. The picture is cached and shown only when it is a real image. A
// missing or bad picture leaves the old pixmap but keeps the banner clickable.
TEST_F(WebWindow, BannerSwitchGatePictureAndClick)
{
    struct Case {
        QByteArray switchText; int counter; bool pictureServed; QByteArray picture;
        bool clickable; bool pictureShown;
    };
    const QByteArray png = pngBytes();
    const Case cases[] = {
        {" 1\r\n", 3, true, png, true, true},
        {"1", 2, true, png, false, false},
        {"01", 3, true, png, false, false},
        {"yes", 3, true, png, false, false},
        {"", 3, true, png, false, false},
        {"1", 3, false, {}, true, false},                      // picture missing
        {"1", 3, true, "<html>sorry</html>", true, false},     // not a picture
    };
    // Removed each round, so its existence proves this round saved it.
    const QString cached = dir.file("ENG_AdsAlapkepPng.png");
    for (const Case &c : cases) {
        QFile::remove(cached);
        server.set(kSwitch, c.switchText);
        if (c.pictureServed)
            server.set(kPicture, c.picture);
        else
            server.set(kPicture, "", 404);
        TFrmVelantrix_f &w = window();
        w.Host.StartCounter = c.counter;
        // Taken before the fetch, to prove an unshown picture left the pixmap untouched.
        const qint64 before = w.Image1->pixmap().cacheKey();
        w.logoget->start();
        QCoro::waitFor(w.logogetTimer());
        const std::string label = c.switchText.toStdString() + " / " + std::to_string(c.counter);
        EXPECT_FALSE(w.logoget->isActive()) << label;
        EXPECT_EQ(w.BannerClickable, c.clickable) << label;
        EXPECT_EQ(w.Image1->cursor().shape() == Qt::PointingHandCursor, c.clickable) << label;
        EXPECT_EQ(QFile::exists(cached), c.pictureShown) << label;
        if (c.pictureShown)
            EXPECT_EQ(w.Image1->pixmap().size(), QSize(7, 5)) << label;
        else
            EXPECT_EQ(w.Image1->pixmap().cacheKey(), before) << label;

        opened.clear();
        // A click opens the media index with the current code, but only while the banner is
        // clickable.
        click(w.Image1);
        EXPECT_EQ(opened, c.clickable ? QStringList{server.base() + "/media/index.php?lang=ENG"}
                                      : QStringList{})
            << label;
    }
}

// HUN's switch file is not set on the server. The banner stays clickable from the ENG answer, the
// click then carries lang=HUN, and the last request shows the HUN switch was asked for.
TEST_F(WebWindow, BannerStaysClickableAfterSwitchingToALanguageWithoutOne)
{
    server.set(kSwitch, "1");
    TFrmVelantrix_f &w = window();
    w.Host.StartCounter = 4;
    QCoro::waitFor(w.logogetTimer());
    ASSERT_TRUE(w.BannerClickable);
    w.HUNClick(); // HUN's switch is not published
    EXPECT_TRUE(w.logoget->isActive());
    QCoro::waitFor(w.logogetTimer());
    EXPECT_TRUE(w.BannerClickable);
    click(w.Image1);
    EXPECT_EQ(opened, QStringList{server.base() + "/media/index.php?lang=HUN"});
    EXPECT_EQ(server.targets().last(), "/media/HUN_media_enabled.txt");
}

// With a code holding path characters, even a counter of 9 and a forced clickable banner make no
// connection and open nothing.
TEST_F(WebWindow, UnsafeLanguageCodeFetchesAndOpensNothing)
{
    TFrmVelantrix_f &w = window();
    w.Host.LangCode = "../../x";
    w.Host.StartCounter = 9;
    w.BannerClickable = true;
    QCoro::waitFor(w.logogetTimer());
    click(w.Image1);
    settleJobs(); // any request made runs to its end
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(WebWindow, DonationPage)
{
    window().DonateZuvoVideoConverter2->trigger();
    EXPECT_EQ(opened, QStringList{server.base() + "/langs/eng/donate/"});
}

// Each record has 8 values and the output path is left out, so two records give 2 x 7 = 14 parts,
// named field[index] from VCodec[0] to StartCounter[1].
TEST_F(WebWindow, BothExitPathsUploadWithoutTheOutputPath)
{
    server.set(kStat, "ok");
    // Exit item with two records.
    TFrmVelantrix_f &w = window();
    w.Host.UsageList << TUsageStat{"MP4", "", "640x480", "800", "/home/me/Videos/secret-out.mp4",
                              "1700000000", "1700000100", "3"}
                << TUsageStat{"Editor", "", "", "", "/home/me/Videos/secret-two.mp4",
                              "1700000200", "1700000300", "3"};
    w.ToolButton4->trigger();
    settleJobs();
    ASSERT_EQ(server.requests.size(), 1);
    const auto upload = server.requests[0];
    EXPECT_EQ(upload.target, kStat);
    EXPECT_FALSE(upload.body.contains("secret-"));
    const QList<FormPart> parts = parseMultipart(upload.header("Content-Type"), upload.body);
    ASSERT_EQ(parts.size(), 14);
    EXPECT_EQ(parts[0].name(), "VCodec[0]");
    EXPECT_EQ(parts[0].body, "MP4");
    EXPECT_EQ(parts[13].name(), "StartCounter[1]");
    EXPECT_EQ(w.Host.UsageList.size(), 2); // the records stay

    // Close box with an empty list: the request is still made.
    server.requests.clear();
    // window() builds a new window, so this close has an empty usage list.
    window().close();
    settleJobs();
    ASSERT_EQ(server.requests.size(), 1);
    EXPECT_EQ(server.requests[0].method, "POST");
    // The POST is still sent, with no form parts.
    EXPECT_TRUE(parseMultipart(server.requests[0].header("Content-Type"),
                               server.requests[0].body).isEmpty());
}

// Both limits at 1500 ms, with the version and stat paths stalled. The manual check must end with
// "No server.", the banner timer must keep ticking without starting a fetch during the stall, the
// fetch must follow afterwards, and the close must still send the upload.
TEST_F(WebWindow, StalledServerDoesNotHoldTheWindowOrTheExit)
{
    WebServices::setTimeouts(1500, 1500); // generous: the suite runs in parallel
    server.stall(kVersion);
    server.stall(kStat);
    TFrmVelantrix_f &w = window();

    // The banner timer ticks during the stalled request but starts nothing.
    // (this handler runs after the window's own on each tick)
    int ticksDuringTheStall = 0;
    bool keptTicking = true;
    // Counts only ticks while a request is in flight, and records whether the timer was still
    // active at each of them.
    QObject::connect(w.logoget, &QTimer::timeout, [&] {
        if (!HttpClient::busy())
            return;
        ++ticksDuringTheStall;
        keptTicking = keptTicking && w.logoget->isActive();
    });
    // A 20 ms interval, so it ticks many times within the stall.
    w.logoget->start(20);
    QCoro::waitFor(w.ToolButton5Click());
    EXPECT_EQ(dialogs.messages, QStringList{"No server."});
    EXPECT_GT(ticksDuringTheStall, 0);
    EXPECT_TRUE(keptTicking);
    // Through the whole stall the server saw the stalled request alone. (The
    // client closes the given-up connection on its own network thread, so
    // the server may see that close after the next request's connection:
    // the open connections it counts are no measure here.)
    EXPECT_EQ(server.targets(), QList<QByteArray>{kVersion});
    // One connection so far: the stalled one.
    EXPECT_EQ(server.connections, 1);
    // ...and runs once the request is over.
    EXPECT_TRUE(waitFor([&] { return !w.logoget->isActive(); }, 30000));
    settleJobs();
    EXPECT_EQ(server.targets(), (QList<QByteArray>{kVersion, kSwitch}));
    EXPECT_EQ(server.connections, 2);

    w.close();
    settleJobs();
    EXPECT_EQ(server.targets().last(), kStat);
}

// Close while a version check waits on a stalled server: the request is
// aborted, the upload ends within its own limit and the program quits.
TEST_F(WebWindow, CloseDuringAWebRequestQuitsWithinItsLimits)
{
    WebServices::setTimeouts(60000, 800);
    server.stall(kVersion);
    server.stall(kStat);
    TFrmVelantrix_f &w = window();
    int quits = 0;
    w.quitHook = [&] { ++quits; };
    // The check coroutine is left waiting on the stalled server.
    auto check = w.ToolButton5Click();
    EXPECT_FALSE(w.ToolButton5->isEnabled()); // not pressed twice while it waits
    EXPECT_TRUE(HttpClient::busy());
    QElapsedTimer clock;
    clock.start();
    // Awaiting the exit must abort the check, let the upload run out its 800 ms limit and quit
    // once.
    QCoro::waitFor(w.ToolButton4Click());
    EXPECT_LT(clock.elapsed(), 800 + TFrmVelantrix_f::kCloseWaitMs);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(HttpClient::busy());
    EXPECT_EQ(jobs().count(), 0);
    QCoro::waitFor(check);
    EXPECT_TRUE(dialogs.messages.isEmpty()); // no "No server." while closing
    // Both paths are sorted, since the order the server saw the two connections is not fixed.
    QList<QByteArray> asked = server.targets();
    std::sort(asked.begin(), asked.end());
    QList<QByteArray> expected{kVersion, kStat};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(asked, expected);
}

// With an empty base address no action reaches the server: the manual check reports "No server.",
// the timers, banner click and donation open nothing, and the close with a record uploads nothing.
TEST_F(WebWindow, NoBaseAddressNoRequest)
{
    server.set(kVersion, kCaption);
    server.set(kSwitch, "1");
    TFrmVelantrix_f &w = window("");
    w.Host.StartCounter = 9;
    QCoro::waitFor(w.ToolButton5Click());
    EXPECT_EQ(dialogs.messages, QStringList{"No server."});
    QCoro::waitFor(w.newverTimer());
    QCoro::waitFor(w.logogetTimer());
    w.BannerClickable = true;
    click(w.Image1);
    w.DonateZuvoVideoConverter2Click();
    w.Host.UsageList << TUsageStat{"MP4", "", "", "", "/x.mp4", "1", "2", "9"};
    w.close();
    settleJobs();
    EXPECT_EQ(server.connections, 0);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(dialogs.questions.isEmpty());
}
