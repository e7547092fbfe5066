// Download and conversion of one record: the real ffmpeg per type and the
// real yt-dlp against a local video site.
#include "DownloaderServer.h"
#include "DownloaderTestSupport.h"
#include "common/JobRegistry.h"
#include "common/OutputFiles.h"
#include "downloader/TConversionTypes.h"
#include "downloader/TListProcessor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// An engine over made-up user folders with an output folder, and one record
// with a frame holding its status label.
struct Bench
{
    // Made-up user folders; its temporary directory holds the default output folder and the clips
    // the tests make, and params() builds the engine's settings from it.
    UserFolders user;
    // Declared after user because members are initialised in declaration order, so the folders
    // exist before the settings are made from them.
    std::unique_ptr<TDefParams> params = user.params();
    TConversionTypes types;
    // Declared after params, so it is destroyed before the settings whose pointer it is given in
    // the constructor.
    TListProcessor engine;
    // Every line the engine reports, in order; find() and joined() read it, and tests clear it
    // between steps to check only the latest step.
    QStringList log;
    QWidget frame;
    // Owned by frame through the Qt parent, so it is deleted with the frame and needs no delete of
    // its own.
    QLabel *status = new QLabel(&frame);
    TListRecord record;

    // Empty means the default folder inside the user directory; a non-empty value puts the output
    // elsewhere, such as on a small mounted disk.
    QString outFolder;

    // The output folder is created before it is handed to the settings, and the engine gets those
    // settings before any download or conversion runs.
    explicit Bench(QString folder = {}) : outFolder(std::move(folder))
    {
        QDir().mkpath(out());
        params->SetOutPutDir(out());
        engine.SetDefParams(params.get());
        // Each log event is recorded, and any event with a level other than 10 fails the running
        // test.
        engine.LocLogEvent = [this](const QString &text, int value) {
            log << text;
            EXPECT_EQ(value, 10);
        };
        status->setObjectName("FrameStatus");
        record.ParentAVObj = &frame;
        // A default address that no test downloads from; tests that reach the network replace it
        // or make the file exist first.
        record.webpage_url = "http://127.0.0.1:9/v/abc";
        // Output names follow from this, for example Audio/clip-abc.mp4.mp3 and
        // AudioVideo/clip-abc.mp4_new.avi.
        record.DownloadedLocalFileName = "clip-abc.mp4";
    }
    // Always ends in a slash so callers can append "AudioVideo/..." directly; a folder "/m/out"
    // gives "/m/out/". The default name holds a space, so commands that name these paths must
    // quote them.
    QString out() const { return outFolder.isEmpty() ? user.dir.path() + "/out put/" : outFolder + "/"; }
    // Linear search by id; returns nullptr when no type matches, which convert() then stores as
    // the record's type.
    TConversionTypeRec *type(const char *id)
    {
        for (TConversionTypeRec *t : types.ConversionTypeItems())
            if (t->id == id)
                return t;
        return nullptr;
    }
    QString joined() const { return log.join('\n'); }
    // Index of the first line starting with prefix, or -1; tests use >= 0 for a line that must
    // appear and == -1 for one that must not.
    qsizetype find(const QString &prefix) const
    {
        for (qsizetype i = 0; i < log.size(); ++i)
            if (log[i].startsWith(prefix))
                return i;
        return -1;
    }
    // Runs the download to its end, with an event loop turning while it waits.
    void download() { QCoro::waitFor(engine.SetOneMediaItem(&record, status)); }
    void convert(const char *id)
    {
        // The type is set just before converting, so one record can be converted to several types
        // in turn.
        record.ConversionType = type(id);
        QCoro::waitFor(engine.ConvertMediaFile(&record, nullptr));
    }
};

// Asks ffprobe for each stream's codec, rate, channels and bit rate as JSON; output that does not
// parse gives an empty array, since the null document's object has no "streams".
QJsonArray streams(const QString &ffprobe, const QString &file)
{
    const QString json = runTool(ffprobe, {"-v", "error", "-show_entries",
                                           "stream=codec_type,codec_name,sample_rate,channels,bit_rate", "-of",
                                           "json", file});
    return QJsonDocument::fromJson(json.toUtf8()).object().value("streams").toArray();
}

// First stream of the given kind, or an empty object; its codec_name then reads as "", which
// matches a row's "" for no video stream.
QJsonObject stream(const QJsonArray &all, const QString &kind)
{
    for (const QJsonValue &s : all)
        if (s.toObject().value("codec_type").toString() == kind)
            return s.toObject();
    return {};
}

// A blank address is a no-op for the record and the log, yet the engine still takes the status
// label it was given.
TEST(TListProcessorMedia, EmptyAddressDoesNothingAndKeepsThePath)
{
    Bench b;
    b.record.webpage_url = "  ";
    b.record.DownloadedLocalFilePath = "/before";
    b.download();
    EXPECT_EQ(b.record.DownloadedLocalFilePath, "/before");
    EXPECT_TRUE(b.log.isEmpty());
    EXPECT_EQ(b.engine.FStatusbar, b.status);
}

// What converting the download to one type must produce, checked with ffprobe.
struct TypeRow
{
    const char *id;
    const char *output;    // relative to the output folder; "" for none
    const char *audio;     // codec of the audio stream
    // Compared as integers; ffprobe writes bit_rate and sample_rate as JSON strings.
    int bitRate, sampleRate;
    const char *video;     // codec of the video stream, "" for none
    // Whether the conversion removes the download after writing its output.
    bool downloadGoes;
};

TEST(TListProcessorMedia, EachTypeWithTheRealFfmpeg)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    TempProgramDir prog;
    Bench b;
    // The source clip's codecs are kept so the copying type can be checked against them.
    const QString clip = b.user.dir.path() + "/clip.mp4";
    ASSERT_TRUE(makeClip(clip, 2, "160x120"));
    const QString source = stream(streams(ffprobe, clip), "video").value("codec_name").toString();
    const QString sourceAudio = stream(streams(ffprobe, clip), "audio").value("codec_name").toString();

    // Rows with an empty output expect the conversion to leave everything as it was; rows that
    // share an output path rely on the removal at the end of each pass.
    const TypeRow rows[] = {
        {"10", "", "", 0, 0, "", false},
        {"12", "", "", 0, 0, "", false},
        {"18", "Audio/clip-abc.mp4.mp3", "mp3", 320000, 48000, "", false},
        // MPEG-2 layer III tops out at 160 kbit/s at 22050 Hz.
        {"20", "Audio/clip-abc.mp4.mp3", "mp3", 160000, 22050, "", false},
        {"30", "Audio/clip-abc.mp4.mp3", "mp3", 128000, 22050, "", false},
        {"40", "Audio/clip-abc.mp4.mp3", "mp3", 64000, 22050, "", false},
        {"60", "AudioVideo/clip-abc.mp4_new.avi", "mp3", 320000, 44100, "mpeg4", true},
        {"50", "AudioVideo/clip-abc.mp4_new.avi", "", 0, 0, "", true},
    };
    for (const TypeRow &row : rows) {
        SCOPED_TRACE(row.id);
        // A fresh copy each pass, since the types that make an AVI remove the download.
        const QString download = b.out() + "AudioVideo/clip-abc.mp4";
        // QFile::copy does not overwrite, so the old file goes first.
        QFile::remove(download);
        ASSERT_TRUE(QFile::copy(clip, download));
        b.log.clear();
        b.status->setText("before");
        // The status is set to "before" first so the text checked below must come from this
        // download.
        b.download(); // the file is there: no yt-dlp run
        // QStringList::value returns an empty string past the end, so a missing line fails the
        // comparison instead of reading out of range.
        EXPECT_EQ(b.log.value(1), "File exist, download stop: clip-abc.mp4 file stored:");
        EXPECT_EQ(b.record.DownloadedLocalFilePath, download);
        EXPECT_EQ(b.status->text(), "Download complett");
        b.log.clear();
        b.convert(row.id);

        // An empty output string starts with '\0', which selects the no-conversion branch.
        if (!*row.output) {
            EXPECT_TRUE(b.log.isEmpty()) << b.joined().toStdString();
            EXPECT_EQ(b.status->text(), "Download complett");
            EXPECT_TRUE(QFile::exists(download));
            EXPECT_EQ(b.record.DownloadedLocalFilePath, download);
            continue;
        }
        const QString output = b.out() + row.output;
        // The logged command must carry the download's path in double quotes, which the space in
        // the default folder name requires.
        ASSERT_GE(b.find("Please wait, convert processing: ffmpeg   -y -i \"" + download + "\""), 0)
            << b.joined().toStdString();
        EXPECT_GE(b.find("FFmpeg say: "), 0);
        EXPECT_EQ(b.status->text(), "Conversion ok") << b.joined().toStdString();
        ASSERT_TRUE(QFile::exists(output));
        // For example, type 60 has downloadGoes true, so the download must be gone; the MP3 types
        // keep it.
        EXPECT_EQ(QFile::exists(download), !row.downloadGoes);
        // The window hands on the download's path for every type; where the
        // AVI replaced the download, that file is gone and the list gets
        // nothing.
        EXPECT_EQ(b.record.DownloadedLocalFilePath, download);
        // A successful conversion leaves no temporary file beside its output.
        EXPECT_FALSE(QFile::exists(temporaryOutputPath(output)));
        const QJsonArray s = streams(ffprobe, output);
        // Type 50 must keep the source's video and audio codecs unchanged.
        if (QString(row.id) == "50") {
            EXPECT_EQ(stream(s, "video").value("codec_name").toString(), source);
            EXPECT_EQ(stream(s, "audio").value("codec_name").toString(), sourceAudio);
        } else {
            const QJsonObject a = stream(s, "audio");
            EXPECT_EQ(a.value("codec_name").toString(), row.audio);
            EXPECT_EQ(a.value("bit_rate").toString().toInt(), row.bitRate);
            EXPECT_EQ(a.value("sample_rate").toString().toInt(), row.sampleRate);
            // channels is a JSON number, unlike bit_rate and sample_rate, so it is read with toInt
            // directly.
            EXPECT_EQ(a.value("channels").toInt(), 2);
            EXPECT_EQ(stream(s, "video").value("codec_name").toString(), row.video);
        }
        // Removed so the next row writing the same path cannot pass on this row's file.
        QFile::remove(output);
    }
}

// Downloads whose pictures XviD cannot take as they are: an odd size and
// RGB pixels. Both convert, to 4:2:0 at an even size.
TEST(TListProcessorMedia, XvidTypeConvertsOddSizedAndRgbDownloads)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    TempProgramDir prog;
    // A file to make: its name, a lavfi picture source, the video coding options and the picture
    // size the AVI must have.
    struct Download { const char *name; const char *picture; QStringList coding; const char *size; };
    // 213x283 is expected as 212x282: each odd side drops by one to the even size below it, while
    // 64x48 stays as it is.
    const Download downloads[] = {
        {"odd.mkv", "testsrc=size=213x283:rate=10:duration=1", {"-c:v", "ffv1", "-pix_fmt", "yuv420p"}, "212x282"},
        {"rgb.avi", "testsrc=size=64x48:rate=10:duration=1", {"-c:v", "png", "-pix_fmt", "rgb24"}, "64x48"},
    };
    for (const Download &d : downloads) {
        SCOPED_TRACE(d.name);
        Bench b;
        b.record.DownloadedLocalFileName = d.name;
        const QString download = b.out() + "AudioVideo/" + d.name;
        // Starts at -1 so a run that never sets the exit code fails the check.
        int code = -1;
        // One second of picture and sine tone with PCM audio; -shortest ends the file at the
        // shorter input.
        const QString made = runTool(ffmpeg,
                                     QStringList{"-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i", d.picture,
                                                 "-f", "lavfi", "-i", "sine=duration=1"}
                                         + d.coding + QStringList{"-c:a", "pcm_s16le", "-shortest", download},
                                     &code);
        ASSERT_EQ(code, 0) << made.toStdString();
        // The file already exists, so this only records its path before the conversion.
        b.download();
        b.convert("60");
        const QString output = b.out() + "AudioVideo/" + d.name + "_new.avi";
        EXPECT_EQ(b.status->text(), "Conversion ok") << b.joined().toStdString();
        ASSERT_TRUE(QFile::exists(output)) << b.joined().toStdString();
        EXPECT_FALSE(QFile::exists(download));
        // csv=p=0 prints only the values, for example "mpeg4,212,282,yuv420p", with a trailing
        // newline that trimmed() removes.
        const QString picture = runTool(ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                                  "stream=codec_name,pix_fmt,width,height", "-of", "csv=p=0", output})
                                    .trimmed();
        const QStringList size = QString(d.size).split('x');
        EXPECT_EQ(picture, QString("mpeg4,%1,%2,yuv420p").arg(size[0], size[1])) << picture.toStdString();
    }
}

TEST(TListProcessorMedia, RepackagingThatFailsKeepsTheDownload)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    TempProgramDir prog;
    Bench b;
    // A download with a mov_text subtitle, which an AVI cannot hold.
    const QString clip = b.user.dir.path() + "/clip.mp4";
    const QString srt = b.user.dir.path() + "/sub.srt";
    ASSERT_TRUE(makeClip(clip, 2, "160x120"));
    QFile sub(srt);
    ASSERT_TRUE(sub.open(QIODevice::WriteOnly));
    sub.write("1\n00:00:00,000 --> 00:00:01,500\nHello\n\n");
    sub.close();
    const QString download = b.out() + "AudioVideo/clip-abc.mp4";
    int code = -1;
    runTool(ffmpeg, {"-v", "error", "-y", "-i", clip, "-i", srt, "-map", "0", "-map", "1", "-c", "copy", "-c:s",
                     "mov_text", download},
            &code);
    ASSERT_EQ(code, 0);
    // The download's bytes before converting, to prove the failure left it unchanged.
    const QByteArray original = fileBytes(download);
    // An old output from an earlier run must not pass for this one's.
    const QString output = b.out() + "AudioVideo/clip-abc.mp4_new.avi";
    // A stale result that the failed run must neither replace nor let count as its output.
    ASSERT_TRUE(writeBytes(output, "old"));

    b.download();
    b.convert("50");
    EXPECT_EQ(b.status->text(), "Conversion failed");
    // The log line names the full output path and ffmpeg's exit code.
    EXPECT_GE(b.find("ERROR Conversion failed: " + output + ": ffmpeg ended with an error (exit code "), 0)
        << b.joined().toStdString();
    EXPECT_EQ(fileBytes(download), original) << "the only good copy stays";
    EXPECT_EQ(fileBytes(output), QByteArray("old")) << "the earlier result stays as it was";
    // QDir::Hidden includes dot files, so a temporary file left anywhere in the folder would show
    // up in this list.
    EXPECT_EQ(QDir(b.out() + "AudioVideo").entryList(QDir::Files | QDir::Hidden),
              QStringList({"clip-abc.mp4", "clip-abc.mp4_new.avi"}));
    EXPECT_EQ(b.record.DownloadedLocalFilePath, download); // the kept download is handed on
}

// A disk that fills during the conversion: ffmpeg's result does not count,
// nothing of it is left or handed on, the download stays whole and the log
// says why.
TEST(TListProcessorMedia, AConversionOnAFullDiskLeavesNothingAndKeepsTheDownload)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    // A non-empty private mount means this is the rerun inside the small disk; otherwise the test
    // reruns itself below.
    if (!privateMountDir().isEmpty()) {
        TempProgramDir prog;
        // The clip is made outside the small disk and removed once copied, so only the download
        // takes space there.
        const QString clip = prog.file("clip.mp4"); // made beside, not on the small disk
        ASSERT_TRUE(makeClip(clip, 1, "64x48"));
        Bench b(privateMountDir() + "/out");
        const QString download = b.out() + "AudioVideo/clip-abc.mp4";
        QFile::remove(download);
        ASSERT_TRUE(QFile::copy(clip, download));
        QFile::remove(clip);
        const QByteArray original = fileBytes(download);
        // The mount is 64 KiB, so a download under 40 KiB fits while the AVI cannot.
        ASSERT_LT(original.size(), 40 * 1024) << "the download must fit the small disk";
        b.download();
        b.convert("60");
        const QString output = b.out() + "AudioVideo/clip-abc.mp4_new.avi";
        EXPECT_EQ(b.status->text(), "Conversion failed") << b.joined().toStdString();
        const qsizetype error = b.find("ERROR Conversion failed: " + output + ": ffmpeg ");
        ASSERT_GE(error, 0) << b.joined().toStdString();
        // The line gives ffmpeg's reason, the output named as the user knows it.
        EXPECT_TRUE(b.log[error].endsWith(": Error closing file clip-abc.mp4_new.avi: No space left on device"))
            << b.log[error].toStdString();
        EXPECT_EQ(fileBytes(download), original);
        // Only the download is left: no output and no temporary file.
        EXPECT_EQ(QDir(b.out() + "AudioVideo").entryList(QDir::Files | QDir::Hidden), QStringList{"clip-abc.mp4"});
        EXPECT_EQ(b.record.DownloadedLocalFilePath, download) << "the kept download is handed on";
        return;
    }
    QTemporaryDir dir;
    // Runs this same test again inside a 64 KiB private mount; a non-zero exit means the inner run
    // failed.
    EXPECT_EQ(rerunInPrivateMount(dir.path(), "size=64k",
                                  "TListProcessorMedia.AConversionOnAFullDiskLeavesNothingAndKeepsTheDownload"),
              0);
}

// The program's close stops a conversion: its partial file goes, the
// earlier result and the download stay.
TEST(TListProcessorMedia, AStoppedConversionLeavesNothingOfItself)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    TempProgramDir prog;
    Bench b;
    const QString download = b.out() + "AudioVideo/clip-abc.mp4";
    // Thirty seconds at 640x360 so the conversion is still running when it is stopped.
    ASSERT_TRUE(makeClip(download, 30, "640x360"));
    const QString output = b.out() + "AudioVideo/clip-abc.mp4_new.avi";
    ASSERT_TRUE(writeBytes(output, "old"));
    b.download();
    b.record.ConversionType = b.type("60");
    // Started but not awaited, so the conversion proceeds while the test watches its temporary
    // file.
    QCoro::Task<bool> run = b.engine.ConvertMediaFile(&b.record, nullptr);
    const QString temporary = temporaryOutputPath(output);
    // Waits up to 60000 ms until the temporary output has data, proving the stop hits a conversion
    // in progress.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(temporary).size() > 0; }, 60000)) << b.joined().toStdString();
    ASSERT_GT(QFileInfo(temporary).size(), 0) << b.joined().toStdString();
    // Stops every registered job, as closing the program does.
    jobs().stopAll();
    // Awaited so the conversion's cleanup has run before the files are checked.
    QCoro::waitFor(run);
    EXPECT_EQ(b.status->text(), "Conversion failed");
    EXPECT_EQ(fileBytes(output), QByteArray("old"));
    EXPECT_TRUE(QFileInfo(download).isFile());
    EXPECT_EQ(QDir(b.out() + "AudioVideo").entryList(QDir::Files | QDir::Hidden),
              QStringList({"clip-abc.mp4", "clip-abc.mp4_new.avi"}));
    EXPECT_EQ(b.record.DownloadedLocalFilePath, download); // the kept download is handed on
}

// A yt-dlp stand-in that writes the "-o" file (its template undone) and
// exits with the code in the file "code" (0 without it).
void writeWritingYtDlp(const TempProgramDir &prog)
{
    // Appends its arguments to args.log with a "----" line after each run, takes the value after
    // "-o", turns each %% back into %, writes that file and exits with the code stored in the file
    // "code".
    prog.writeProgram("yt-dlp", R"SH(#!/bin/sh
dir="$(dirname "$0")"
{ for a in "$@"; do printf '%s\n' "$a"; done; echo '----'; } >> "$dir/args.log"
out=""; prev=""
for a in "$@"; do [ "$prev" = "-o" ] && out="$a"; prev="$a"; done
out="$(printf '%s' "$out" | sed 's/%%/%/g')"
echo "[download] Destination: $out"
printf 'video' > "$out"
echo "[download] 100% of 5.00B"
code=0; [ -f "$dir/code" ] && code="$(cat "$dir/code")"
exit "$code"
)SH");
}

TEST(TListProcessorMedia, NestedClickOnARecordInARunIsRefused)
{
    TempProgramDir prog;
    writeWritingYtDlp(prog);
    Bench b;
    // The record asks for a conversion, so the conversion refused below is the one the first run
    // would also do.
    b.record.ConversionType = b.type("18");
    // The first run waits for its child; the click in between finds it busy.
    QCoro::Task<TListRecord *> first = b.engine.SetOneMediaItem(&b.record, b.status);
    // Refused while the first run is busy, with "Download already in progress".
    QCoro::waitFor(b.engine.SetOneMediaItem(&b.record, b.status));
    // Also refused on the busy record, with "Conversion already in progress".
    QCoro::waitFor(b.engine.ConvertMediaFile(&b.record, nullptr));
    QCoro::waitFor(first);
    // Only the first run started yt-dlp; the refused calls started none.
    EXPECT_EQ(fakeRuns(prog).size(), 1) << b.joined().toStdString();
    EXPECT_GE(b.find("Download already in progress: clip-abc.mp4"), 0) << b.joined().toStdString();
    EXPECT_GE(b.find("Conversion already in progress: clip-abc.mp4"), 0);
    EXPECT_GE(b.find("Ok, clip-abc.mp4 file stored:"), 0);
    EXPECT_EQ(b.status->text(), "Download complett");
    // The record is no longer busy once the first run ends.
    EXPECT_FALSE(b.record.MediaBusy);
}

TEST(TListProcessorMedia, DownloadThatExitsWithAnErrorIsAFailureEvenWithItsFile)
{
    TempProgramDir prog;
    writeWritingYtDlp(prog);
    // Makes the run exit with code 1 after writing its file.
    prog.writeFile("code", "1");
    Bench b;
    b.download();
    // The file is there, yet the non-zero exit makes the download a failure.
    EXPECT_TRUE(QFile::exists(b.record.DownloadedLocalFilePath));
    EXPECT_EQ(b.status->text(), "Download failed");
    EXPECT_GE(b.find("ERROR Download failed: clip-abc.mp4 (yt-dlp exit code 1)"), 0) << b.joined().toStdString();
    EXPECT_EQ(b.find("Ok, "), -1);
    b.log.clear();
    b.convert("60");
    // A failed download blocks any conversion, and this is the only line logged.
    EXPECT_EQ(b.log, QStringList{"ERROR no conversion, the download failed: clip-abc.mp4"});
    EXPECT_EQ(b.status->text(), "Download failed");
    EXPECT_TRUE(QFile::exists(b.record.DownloadedLocalFilePath));
}

TEST(TListProcessorMediaYtDlp, DownloadsFromTheLocalSite)
{
    REQUIRE_TOOL(ytdlp, "yt-dlp");
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    TempProgramDir prog;
    Bench b;
    const QString clip = b.user.dir.path() + "/clip.mp4";
    ASSERT_TRUE(makeClip(clip, 1, "160x120"));
    QFile c(clip);
    ASSERT_TRUE(c.open(QIODevice::ReadOnly));
    const QByteArray bytes = c.readAll();
    // The served media bytes are the clip itself, so the downloaded file can be compared byte for
    // byte.
    TestHttpServer server;
    TestHttpServer::Answer media;
    media.body = bytes;
    media.headers << qMakePair(QByteArray("Content-Type"), QByteArray("video/mp4"));
    server.set("/media/abc.mp4", media);
    server.set("/media/pct.mp4", media);
    addPage(server, {"abc", "Clip abc", ""});
    addPage(server, {"pct", "100% done", ""});

    // A download, then an MP3 of it.
    b.record.webpage_url = server.base() + "/v/abc";
    // The name carries the id in brackets, as the window builds it.
    b.record.DownloadedLocalFileName = "Clip abc [abc].mp4";
    b.download();
    const QString path = b.out() + "AudioVideo/Clip abc [abc].mp4";
    EXPECT_EQ(b.record.DownloadedLocalFilePath, path);
    EXPECT_EQ(b.log.value(0), "Start donloading: Clip abc [abc].mp4, please wait");
    // The exact metadata command: the output path after -o, then "--" before the address.
    EXPECT_EQ(b.log.value(1), "Please wait, Downloading metadata: yt-dlp --ignore-config -f best --no-warnings "
                              "--ignore-errors --newline -o " + path + " -- " + server.base() + "/v/abc");
    EXPECT_GE(b.find("Downloading media file : "), 0);
    EXPECT_EQ(b.log.last(), "Ok, Clip abc [abc].mp4 file stored:") << b.joined().toStdString();
    EXPECT_EQ(b.status->text(), "Download complett");
    QFile got(path);
    ASSERT_TRUE(got.open(QIODevice::ReadOnly));
    EXPECT_EQ(got.readAll(), bytes);
    b.convert("18");
    EXPECT_EQ(b.status->text(), "Conversion ok");
    EXPECT_TRUE(QFile::exists(b.out() + "Audio/Clip abc [abc].mp4.mp3"));
    // Unlike the types that make an AVI, an MP3 leaves the download in place.
    EXPECT_TRUE(QFile::exists(path)) << "an MP3 keeps its download";

    // Already there: no run, nothing asked of the site.
    const qsizetype asked = server.requests.size();
    b.log.clear();
    b.download();
    EXPECT_EQ(b.log, QStringList({"Start donloading: Clip abc [abc].mp4, please wait",
                                  "File exist, download stop: Clip abc [abc].mp4 file stored:"}));
    EXPECT_EQ(server.requests.size(), asked);

    // A page that is not there.
    TListRecord missing;
    missing.webpage_url = server.base() + "/v/gone";
    missing.DownloadedLocalFileName = "Gone [gone].mp4";
    missing.ParentAVObj = &b.frame;
    missing.ConversionType = b.type("18");
    b.log.clear();
    QCoro::waitFor(b.engine.SetOneMediaItem(&missing, b.status));
    EXPECT_EQ(b.status->text(), "Download failed");
    EXPECT_GE(b.find("ERROR Download failed: Gone [gone].mp4 (yt-dlp exit code 1, no file)"), 0)
        << b.joined().toStdString();
    // yt-dlp's own output, passed into the log, names the site's 404 answer.
    EXPECT_TRUE(b.joined().contains("404")) << b.joined().toStdString();
    EXPECT_EQ(b.find("Ok, "), -1);
    b.log.clear();
    QCoro::waitFor(b.engine.ConvertMediaFile(&missing, nullptr));
    EXPECT_EQ(b.log, QStringList{"ERROR no conversion, the download failed: Gone [gone].mp4"});

    // A title with '%' and a template field lands under its own name.
    TListRecord pct;
    pct.webpage_url = server.base() + "/v/pct";
    // Holds '%' and a template field, which yt-dlp's output template would expand; the file must
    // still land under this exact name.
    pct.DownloadedLocalFileName = "100% %(id)s done [pct].mp4";
    b.log.clear();
    QCoro::waitFor(b.engine.SetOneMediaItem(&pct, b.status));
    EXPECT_TRUE(QFile::exists(b.out() + "AudioVideo/100% %(id)s done [pct].mp4")) << b.joined().toStdString();
    EXPECT_TRUE(pct.DownloadOk);
    // Exactly two files: the first download and the '%' one; the missing page left nothing behind.
    EXPECT_EQ(QDir(b.out() + "AudioVideo").entryList(QDir::Files).size(), 2);
}

} // namespace
