/*
 * Tests the listing engine against the yt-dlp script written by writeFakeYtDlp. That script
 * records each run's arguments, read back with fakeRuns, and answers from files in the program
 * folder. A listing runs yt-dlp once for the ids, then once per id for its metadata, stores one
 * record per video and fetches thumbnails into the work folder's tmp. idsArgs and metaArgs are the
 * exact argument lists expected for those two kinds of run. The static helpers that name
 * thumbnails and flatten text are checked on their own at the end.
 */
#include "downloader/DownloaderTestSupport.h"
#include "downloader/TListProcessor.h"
#include "downloader/logic/LoggedEngine.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

QStringList idsArgs(const QString &address)
{
    // "--" ends the options, so an address that starts with '-' is still taken as the address.
    return {"--ignore-config", "-f", "best", "--no-warnings", "--ignore-errors", "--newline",
            "--get-id", "--simulate", "--skip-download", "--", address};
}

QStringList metaArgs(const QString &page)
{
    // Each -O prints one JSON value per line, in the order title, url, thumbnail and filename.
    // "%(thumbnail|)j" prints an empty string for a video that has no thumbnail.
    return {"--ignore-config", "-f", "best", "--no-warnings", "--ignore-errors", "--newline",
            "--simulate", "--skip-download", "-O", "%(title)j", "-O", "%(url)j", "-O",
            "%(thumbnail|)j", "-O", "%(filename)j", "--", page};
}

} // namespace

TEST(TListProcessor, ListingRunsYtDlpWithExactArgumentsAndKeepsTheRecords)
{
    TempProgramDir prog;
    writeFakeYtDlp(prog);
    // The second id starts with '-' and holds a blank, so it exercises both the "--" and the
    // encoding of the watch address.
    prog.writeFile("ids.txt", "abc\n-dash id\n");
    prog.writeFile("meta--dash%20id.txt",
                   "\"Dash \\\"quoted\\\"\\nsecond line\"\n\"http://m/x.mp4\"\n"
                   "\"http://127.0.0.1:1/vi/x/pic.jpg\"\n\"Dash [x].mp4\"\n");
    Engine e;
    e.engine.WatchAddressPrefix = "http://127.0.0.1:9/v/";
    // The thumbnail of the second video cannot be fetched (nothing listens
    // on port 1); the listing still ends normally.
    e.list("https://www.youtube.com/playlist?list=PL1");

    const QList<QStringList> runs = fakeRuns(prog);
    ASSERT_EQ(runs.size(), 3);
    EXPECT_EQ(runs[0], idsArgs("https://www.youtube.com/playlist?list=PL1"));
    EXPECT_EQ(runs[1], metaArgs("http://127.0.0.1:9/v/abc"));
    // The id "-dash id" goes into the watch address with its blank as %20.
    EXPECT_EQ(runs[2], metaArgs("http://127.0.0.1:9/v/-dash%20id"));

    ASSERT_EQ(e.engine.AVCollectorItemsCount(), 2);
    TListRecord *a = e.engine.AVCollectorGetItem(0);
    EXPECT_EQ(a->id, "abc");
    EXPECT_EQ(a->title, "Title abc");
    EXPECT_EQ(a->url, "http://media.invalid/abc.mp4");
    EXPECT_EQ(a->thumbnail, "");
    EXPECT_EQ(a->thumbnailLocalPath, ""); // no address, no fetch
    EXPECT_EQ(a->DownloadedLocalFileName, "Title abc [abc].mp4");
    EXPECT_EQ(a->webpage_url, "http://127.0.0.1:9/v/abc");
    EXPECT_FALSE(a->ListedItem);
    EXPECT_FALSE(a->DeletedItem);
    TListRecord *b = e.engine.AVCollectorGetItem(1);
    EXPECT_EQ(b->title, "Dash \"quoted\"\nsecond line");
    EXPECT_EQ(b->thumbnailFileName, "pic.jpg");
    // Unlike the address, the local name keeps the id's blank: "pic.jpg" + "-" + "-dash id" +
    // "pic.jpg" + ".jpg".
    EXPECT_EQ(b->thumbnailLocalPath, e.user.work() + "tmp/pic.jpg--dash idpic.jpg.jpg");
    // Indexes past either end throw std::out_of_range rather than giving back a record.
    EXPECT_THROW(e.engine.AVCollectorGetItem(2), std::out_of_range);
    EXPECT_THROW(e.engine.AVCollectorGetItem(-1), std::out_of_range);

    EXPECT_EQ(e.log.value(0),
              "Please wait, entering the realm of miracles: yt-dlp "
                  + idsArgs("https://www.youtube.com/playlist?list=PL1").join(' '));
    // The whole ids output is logged as one entry, newlines and all.
    EXPECT_TRUE(e.log.contains("dl proc:: abc\n-dash id\n"));
    EXPECT_TRUE(e.log.contains("abc metadata downloading yt-dlp " + metaArgs("http://127.0.0.1:9/v/abc").join(' ')));
    EXPECT_TRUE(e.log.contains("Get ids: \"Title abc\"\n\"http://media.invalid/abc.mp4\"\n\"\"\n\"Title abc [abc].mp4\"\n"));
    EXPECT_TRUE(e.log.contains("Stored in AVCollector:abc"));
    EXPECT_TRUE(e.log.contains("Stored in AVCollector:-dash id"));
    EXPECT_TRUE(e.log.contains("Start download: http://127.0.0.1:1/vi/x/pic.jpg"));
    // Only the second video's thumbnail fails, because the first has no thumbnail address and is
    // never fetched.
    EXPECT_EQ(e.count("ERROR in entry point: "), 1); // the one failed thumbnail
    EXPECT_EQ(e.engine.EntryPoint(), "https://www.youtube.com/playlist?list=PL1");

    // The same address again appends a second record per video.
    e.list("https://www.youtube.com/playlist?list=PL1");
    // Records are never merged by id: two listings of two videos make four records.
    EXPECT_EQ(e.engine.AVCollectorItemsCount(), 4);
}

TEST(TListProcessor, IdLinesShorterThan20CharactersAndNotBlank)
{
    TempProgramDir prog;
    writeFakeYtDlp(prog);
    const QString id19(19, 'a'), id20(20, 'b');
    // Kept: the 19-character id and "xyz". Dropped: the 20-character id, the empty and blank
    // lines, and the long WARNING line.
    prog.writeFile("ids.txt", (id19 + "\n" + id20 + "\n\n   \nWARNING: something long went wrong\nxyz\n").toUtf8());
    Engine e;
    e.list("http://127.0.0.1:9/feed");
    const QList<QStringList> runs = fakeRuns(prog);
    ASSERT_EQ(runs.size(), 3);
    // Without WatchAddressPrefix set, the watch address is the engine's default prefix followed by
    // the id.
    EXPECT_EQ(runs[1].last(), "https://www.youtube.com/watch?v=" + id19);
    EXPECT_EQ(runs[2].last(), "https://www.youtube.com/watch?v=xyz");
    EXPECT_EQ(e.engine.AVCollectorItemsCount(), 2);
}

TEST(TListProcessor, AFailedMetadataRunLogsOneLineAndTheListingGoesOn)
{
    TempProgramDir prog;
    writeFakeYtDlp(prog);
    prog.writeFile("ids.txt", "one\ntwo\nthree\n");
    prog.writeFile("meta-two.txt", "ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found\n");
    Engine e;
    e.list("http://127.0.0.1:9/feed");
    // The failed run for "two" leaves no record, and "one" and "three" keep their order.
    ASSERT_EQ(e.engine.AVCollectorItemsCount(), 2);
    EXPECT_EQ(e.engine.AVCollectorGetItem(0)->id, "one");
    EXPECT_EQ(e.engine.AVCollectorGetItem(1)->id, "three");
    EXPECT_EQ(e.count("ERROR in entry point: "), 1);
    // The failure line is the id followed by yt-dlp's own output, without its trailing newline.
    EXPECT_TRUE(e.log.contains(
        "ERROR in entry point: two: ERROR: [generic] Unable to download webpage: HTTP Error 404: Not Found"));
    EXPECT_FALSE(e.log.contains("Stored in AVCollector:two"));
}

TEST(TListProcessor, OnlyHttpAddressesAreListed)
{
    TempProgramDir prog;
    writeFakeYtDlp(prog);
    prog.writeFile("ids.txt", "abc\n");
    Engine e;
    e.list("HTTPS://Example.org/watch?v=abc");
    EXPECT_EQ(fakeRuns(prog).size(), 2);
    EXPECT_EQ(e.engine.AVCollectorItemsCount(), 1);

    for (const QString &bad : {QString("www.example.org/watch?v=abc"), QString("ftp://x/y"), QString("htt")}) {
        e.log.clear();
        e.list(bad);
        // Each bad address gives exactly one log line and starts no yt-dlp run, yet is still kept
        // as the entry point.
        EXPECT_EQ(e.log, QStringList({"ERROR: Not valid ulrl: " + bad}));
        EXPECT_EQ(e.engine.EntryPoint(), bad);
    }
    EXPECT_EQ(fakeRuns(prog).size(), 2);
    EXPECT_EQ(e.engine.AVCollectorItemsCount(), 1);
}

TEST(TListProcessor, AMissingYtDlpIsOneLineNamingThePackage)
{
    TempProgramDir prog; // no stand-in, and no PATH to find the real one
    QTemporaryDir emptyPath;
    const QByteArray savedPath = qgetenv("PATH");
    // PATH points at an empty folder and the program folder has no yt-dlp, so starting it fails.
    qputenv("PATH", emptyPath.path().toUtf8());
    Engine e;
    e.list("http://127.0.0.1:9/feed");
    // PATH is put back before any assertion, so a failing one cannot leave the remaining tests
    // without it.
    qputenv("PATH", savedPath);
    // Two lines: the opening "Please wait" line, then the single error.
    ASSERT_EQ(e.log.size(), 2);
    EXPECT_TRUE(e.log[1].startsWith("ERROR: yt-dlp cannot be started")) << e.log[1].toStdString();
    EXPECT_TRUE(e.log[1].contains("Debian package yt-dlp"));
    EXPECT_EQ(e.engine.AVCollectorItemsCount(), 0);
}

TEST(TListProcessor, ExtractUrl)
{
    // ExtractUrl keeps what follows the last '/', so a path ending in '/' gives an empty name.
    EXPECT_EQ(TListProcessor::ExtractUrl("a/b/c.jpg"), "c.jpg");
    EXPECT_EQ(TListProcessor::ExtractUrl("c.jpg"), "c.jpg");
    EXPECT_EQ(TListProcessor::ExtractUrl("a/b/"), "");
    EXPECT_EQ(TListProcessor::ExtractUrl(""), "");
}

TEST(TListProcessor, ThumbnailNamesStayInsideTheThumbnailFolder)
{
    const QString tmp = "/w/tmp/";
    struct Case
    {
        QString name, id, path;
    };
    // Each case is the thumbnail name, the id and the path made. The path is tmp + name + '-' + id
    // + name + extension, with leading dots dropped, query and fragment cut off, and control
    // characters and '/' turned into '_'. ".." is refused with an empty path. A name without an
    // extension gets none added: "hq" gives "hq-abchq".
    const QList<Case> cases = {
        {"pic.jpg", "abc", "/w/tmp/pic.jpg-abcpic.jpg.jpg"},
        {"hq", "abc", "/w/tmp/hq-abchq"},
        {"..", "abc", ""},
        {".hidden.png", "x", "/w/tmp/hidden.png-xhidden.png.png"},
        {"pic.jpg", "../../etc", "/w/tmp/pic.jpg-_.._etcpic.jpg.jpg"},
        {"a\nb\x01.jpg", "i\td", "/w/tmp/a_b_.jpg-i_da_b_.jpg.jpg"},
        {QString(150, 'p'), "id", "/w/tmp/" + QString(100, 'p') + "-id" + QString(100, 'p')},
        // The address's query is no part of the name or its extension.
        {"hqdefault.jpg?sqp=" + QString(250, 'q') + "&rs=x", "abc", "/w/tmp/hqdefault.jpg-abchqdefault.jpg.jpg"},
        {"pic.webp#frag", "abc", "/w/tmp/pic.webp-abcpic.webp.webp"},
        // Long pieces: the whole name stays within 255 bytes.
        {QString(150, 'p') + ".jpg", QString(100, 'i'),
         "/w/tmp/" + QString(75, 'p') + "-" + QString(100, 'i') + QString(75, 'p') + ".jpg"},
    };
    for (const Case &c : cases) {
        const QString path = TListProcessor::thumbnailPath(tmp, c.name, c.id);
        EXPECT_EQ(path, c.path) << c.name.toStdString();
        // The part after tmp must fit a 255-byte file name. In the last case 75 + 1 + 100 + 75 + 4
        // = 255 exactly, and 150 'p' with no extension is cut to 100 + 3 + 100 = 203.
        EXPECT_LE(path.mid(tmp.size()).toUtf8().size(), 255);
    }
    // With two-byte characters, 300 × ő and 100 × é, the result still fits in 255 bytes and the
    // extension survives the cut.
    const QString wide = TListProcessor::thumbnailPath(tmp, QString(300, QChar(0x0151)) + ".png?x=1",
                                                       QString(100, QChar(0x00e9)));
    EXPECT_LE(wide.mid(tmp.size()).toUtf8().size(), 255);
    EXPECT_TRUE(wide.endsWith(".png"));
    // safeNamePiece caps a piece at 100 UTF-8 bytes, so 60 two-byte characters (120 bytes) become
    // 50 characters.
    EXPECT_EQ(TListProcessor::safeNamePiece(QString(60, QChar(0x0151))).toUtf8().size(), 100);
    // oneLine turns each run of whitespace into one blank, whether "\r\n", a tab or a double
    // blank, and cuts the text to 300 characters.
    EXPECT_EQ(TListProcessor::oneLine("a\r\nb\tc  d" + QString(400, 'x')).left(8), "a b c dx");
    EXPECT_EQ(TListProcessor::oneLine(QString(400, 'x')).size(), 300);
}
