// The engine with the real encoder on small generated clips.
#include "EngineFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>

#include "common/JobRegistry.h"
#include "core/ConversionCommands.h"
#include "support/ScriptJob.h"

namespace {

class EngineFfmpegTest : public EngineWindowTest
{
protected:
    QString probeSize(const QString &file)
    {
        const QString ffprobe = requireTool("ffprobe");
        return runTool(ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                                 "-of", "csv=s=x:p=0", file})
            .trimmed();
    }
};

} // namespace

TEST_F(EngineFfmpegTest, QueueOfThreeConvertsWithAwkwardNames)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    const QStringList names{"A.avi", "-y \"q\" $HOME; b.avi", "C c.avi"};
    QList<TFrKezelorekordF *> frames;
    for (const QString &n : names) {
        ASSERT_TRUE(makeClip(mediaPath(n), 1));
        frames << addItem(n);
    }
    choosePreset();
    convert();
    for (TFrKezelorekordF *f : frames) {
        EXPECT_TRUE(isDone(f)) << f->item().SourcePath.toStdString() << "\n" << f->log()->toPlainText().toStdString();
        EXPECT_EQ(f->item().ConvertedPath, f->item().SourcePath + "To.mp4");
        EXPECT_EQ(probeSize(f->item().ConvertedPath), "160x120");
        EXPECT_FALSE(f->log()->toolTip().isEmpty()); // the encoder's output reached the log
    }
    EXPECT_EQ(w->Host.UsageList.size(), 3);
}

TEST_F(EngineFfmpegTest, LogoPlusRotationGivesTheRotatedSize)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    ASSERT_TRUE(makeClip(mediaPath("a.avi"), 1));
    QImage logo(20, 10, QImage::Format_ARGB32);
    logo.fill(QColor(255, 255, 255, 128));
    // Every character that means something to the filter syntax.
    const QString logoPath = mediaPath("logo ,;[x]=y: it's\\.png");
    ASSERT_TRUE(logo.save(logoPath, "PNG"));
    dialogs.fileAnswers.push_back({logoPath});
    w->Button6Click();
    w->Logo->setItemIndex(1);
    chooseOutputSize("320x240");
    chooseRotation("2");
    choosePreset();
    TFrKezelorekordF *f = addItem("a.avi");
    convert();
    ASSERT_TRUE(isDone(f)) << f->log()->toPlainText().toStdString();
    EXPECT_EQ(probeSize(f->item().ConvertedPath), "120x160");
}

TEST_F(EngineFfmpegTest, StillFrameIsWrittenNextToTheOutput)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(makeClip(mediaPath("100%d clip.avi"), 2));
    choosePreset();
    w->ChBKeplopas->setChecked(true);
    w->EdKeplopas->setText("1");
    TFrKezelorekordF *f = addItem("100%d clip.avi");
    convert();
    ASSERT_TRUE(isDone(f)) << f->log()->toPlainText().toStdString();
    const QImage still(f->item().ConvertedPath + ".png");
    EXPECT_EQ(still.size(), QSize(160, 120));
}

TEST_F(EngineFfmpegTest, CorruptSourceIsNotMarkedDone)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(makeClip(mediaPath("good.avi"), 1));
    TFrKezelorekordF *good = addItem("good.avi");
    TFrKezelorekordF *bad = addItem("bad.avi"); // a few bytes of text
    choosePreset();
    convert();
    EXPECT_TRUE(isToDo(bad));
    EXPECT_TRUE(bad->log()->toPlainText().contains("not converted")) << bad->log()->toPlainText().toStdString();
    EXPECT_TRUE(isDone(good));
}

TEST_F(EngineFfmpegTest, ChosenPresetConvertsAnImportedFileEndToEnd)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    const QString source = mediaPath("holiday clip.avi");
    ASSERT_TRUE(makeClip(source, 1));
    dialogs.fileAnswers.push_back({source});
    w->ToolButton1Click(); // import
    ASSERT_EQ(w->itemFrames().size(), 1);
    TFrKezelorekordF *f = w->itemFrames().first();

    // The user picks "MP4 (h.264 / AAC)" and the frame rate "25".
    ASSERT_NO_FATAL_FAILURE(choosePresetNamed("MP4 (h.264 / AAC)"));
    const int h264 = w->CmbVideoBeallitas->currentIndex();
    chooseFrameRate("25");
    ASSERT_TRUE(f->item().CommandTemplate.contains("-vcodec libx264"));

    w->Konvertal->click();
    awaitPassEnd();
    ASSERT_TRUE(isDone(f)) << f->log()->toPlainText().toStdString();
    EXPECT_EQ(f->item().ConvertedPath, source + "To.mp4");
    const QString codecs = runTool(ffprobe, {"-v", "error", "-show_entries", "stream=codec_name,r_frame_rate",
                                             "-of", "csv=p=0", f->item().ConvertedPath});
    EXPECT_TRUE(codecs.contains("h264,25/1")) << codecs.toStdString();
    EXPECT_TRUE(codecs.contains("aac")) << codecs.toStdString();
    EXPECT_EQ(w->ReadSetting("CmbVideoBeallitas->ItemIndex"), QString::number(h264));
    ASSERT_EQ(w->Host.UsageList.size(), 1);
    EXPECT_EQ(w->Host.UsageList[0].VCodec, "MP4 (h.264 / AAC)");
}

TEST_F(EngineFfmpegTest, CutStartAndLengthReachTheEncoderAsOneArgumentEach)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    ASSERT_TRUE(makeClip(mediaPath("a.avi"), 2));
    TFrKezelorekordF *f = addItem("a.avi");
    choosePreset();
    w->CheckBoxCutting->setChecked(true); // rebuilds the frame's template with the cut part
    w->EditStartCut->setText("0.5");
    w->EditEndCut->setText("1");
    convert();
    ASSERT_TRUE(isDone(f)) << f->log()->toPlainText().toStdString();
    const double seconds = runTool(ffprobe, {"-v", "error", "-show_entries", "format=duration", "-of",
                                             "csv=p=0", f->item().ConvertedPath}).trimmed().toDouble();
    EXPECT_NEAR(seconds, 1.0, 0.25);

    // Options typed into a cut field stay one (invalid) duration: the
    // encoder refuses it instead of taking them as options.
    QFile::remove(f->item().ConvertedPath);
    w->List->setState(f->objectName(), ConversionItem::State::ToDo);
    w->EditStartCut->setText("0 -t 0.5");
    convert();
    EXPECT_TRUE(isToDo(f)) << f->log()->toPlainText().toStdString();
    EXPECT_FALSE(QFile::exists(f->item().ConvertedPath));
}

// A long job started first (a sleeping child) does not hold the pass: both
// items are converted while it still sleeps.
TEST_F(EngineFfmpegTest, APassConvertsWhileAnotherLongJobRuns)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(makeClip(mediaPath("a.avi"), 1));
    ASSERT_TRUE(makeClip(mediaPath("b.avi"), 1));
    TFrKezelorekordF *a = addItem("a.avi"), *b = addItem("b.avi");
    choosePreset();
    ProcessJob sleeper;
    QStringList sleepArgs;
    sleepArgs << "-c" << "sleep 60";
    auto sleeping = sleeper.run("/bin/sh", sleepArgs);
    ASSERT_TRUE(sleeper.isRunning());
    convert();
    EXPECT_TRUE(isDone(a) && isDone(b));
    EXPECT_TRUE(sleeper.isRunning()) << "the pass waited for the other job";
    sleeper.stop();
    EXPECT_TRUE(QCoro::waitFor(sleeping).crashed);
}

// A failed run and an aborted run (close during the pass) beside an earlier
// good output: the earlier output survives byte for byte and no temporary
// file stays. The close ends the encoder and quits within its limit.
TEST_F(EngineFfmpegTest, FailedAndAbortedRunsLeaveTheEarlierOutputAsItWas)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    const QByteArray earlier("an earlier good output");
    // Failed: the source is no video.
    {
        TFrKezelorekordF *bad = addItem("bad.avi"); // a few bytes of text
        const QString out = mediaPath("bad.aviTo.mp4");
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
        f.close();
        choosePreset();
        convert();
        EXPECT_TRUE(isToDo(bad));
        EXPECT_EQ(fileBytes(out), earlier);
        EXPECT_FALSE(QFile::exists(temporaryOutputPath(out)));
        w->ToolButton7Click(); // clear
    }
    // Aborted by the close: a real-time encode of a 20 s clip.
    ASSERT_TRUE(makeClip(mediaPath("long.avi"), 20));
    TFrKezelorekordF *item = addItem("long.avi");
    const QString out = mediaPath("long.aviTo.mp4");
    {
        QFile f(out);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
    }
    useExpertMode(" -y -re -i <input_file> -c:v mpeg4 <output_file> ");
    int quits = 0;
    w->quitHook = [&] { ++quits; };
    auto pass = w->KonvertalClick();
    ASSERT_TRUE(waitFor([&] { return QFileInfo(temporaryOutputPath(out)).size() > 0; }, 20000))
        << item->log()->toPlainText().toStdString();
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(w->ToolButton4Click());
    EXPECT_LT(clock.elapsed(), TFrmVelantrix_f::kCloseWaitMs + 500);
    EXPECT_EQ(quits, 1);
    EXPECT_FALSE(w->Engine->encoderRunning());
    EXPECT_FALSE(w->Engine->passRunning());
    EXPECT_EQ(jobs().count(), 0);
    QCoro::waitFor(pass);
    EXPECT_TRUE(isToDo(item));
    EXPECT_EQ(fileBytes(out), earlier);
    EXPECT_FALSE(QFile::exists(temporaryOutputPath(out)));
}

namespace {
// The real encoder, reading its input at its own pace ("-re"), so that a
// run lasts as long as its clip.
class RealTimeJob : public ProcessJob
{
public:
    using ProcessJob::ProcessJob;
    QCoro::Task<ProcessOutcome> run(QString program, QStringList args) override
    {
        args.insert(args.indexOf("-i"), "-re");
        co_return co_await ProcessJob::run(program, args);
    }
};
} // namespace

// "Save at" on: an item is converted, then converted again from another
// clip and aborted midway. The earlier video and its still frame stay byte
// for byte, and nothing of the aborted run is left.
TEST_F(EngineFfmpegTest, AnAbortedRerunKeepsTheEarlierVideoAndItsStillFrame)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(makeClip(mediaPath("a.avi"), 2, "160x120"));
    choosePreset();
    w->ChBKeplopas->setChecked(true);
    w->EdKeplopas->setText("1");
    TFrKezelorekordF *item = addItem("a.avi");
    convert();
    ASSERT_TRUE(isDone(item)) << item->log()->toPlainText().toStdString();
    const QString out = item->item().ConvertedPath;
    const QByteArray earlier = fileBytes(out), earlierStill = fileBytes(stillFramePath(out));
    ASSERT_FALSE(earlier.isEmpty());
    ASSERT_EQ(QImage(stillFramePath(out)).size(), QSize(160, 120));

    // Another picture under the same name, converted in real time.
    ASSERT_TRUE(makeClip(mediaPath("a.avi"), 30, "320x240"));
    w->Engine->jobFactory = [](QObject *parent) { return new RealTimeJob(999, parent); };
    auto pass = w->ToolButton6Click();
    // Aborted once ffmpeg reports two seconds done, so that the part written
    // holds the still frame's second.
    const QRegularExpression progress("time=(\\d+):(\\d+):(\\d+\\.\\d+)");
    auto secondsDone = [&] {
        double done = 0;
        for (auto it = progress.globalMatch(item->log()->toolTip()); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            done = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toDouble();
        }
        return done;
    };
    ASSERT_TRUE(waitFor([&] { return secondsDone() >= 2.0; }, 60000)) << item->log()->toPlainText().toStdString();
    w->ToolButton2Click();
    QCoro::waitFor(pass);
    EXPECT_TRUE(isToDo(item)) << item->log()->toPlainText().toStdString();
    EXPECT_EQ(fileBytes(out), earlier);
    EXPECT_EQ(fileBytes(stillFramePath(out)), earlierStill);
    EXPECT_EQ(QDir(media.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.avi", "a.aviTo.mp4", "a.aviTo.mp4.png"}));
}

// The reason of a failure stays in view: the log shows its newest lines.
TEST_F(EngineFfmpegTest, AFailedItemsLogShowsItsNewestLines)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    w->show();
    TFrKezelorekordF *bad = addItem("bad.avi");
    choosePreset();
    convert();
    ASSERT_TRUE(isToDo(bad));
    QScrollBar *bar = bad->log()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(bad->log()->document()->lastBlock().text().contains("The item is not converted."));
}

namespace {
// An encoder stand-in that floods its output: 60 MB of text lines.
class FloodJob : public ProcessJob
{
public:
    using ProcessJob::ProcessJob;
    QCoro::Task<ProcessOutcome> run(QString, QStringList) override
    {
        QStringList args;
        args << "-c" << "yes 'frame=  100 fps= 25 q=2.0 size=  1024kB time=00:00:04.00' | head -c 60000000";
        co_return co_await ProcessJob::run("/bin/sh", args);
    }
};
} // namespace

// A child that writes a lot: the item's log keeps a short tail and the
// program's memory stays put.
TEST_F(EngineFfmpegTest, TheLogKeepsABoundedTailOfALargeOutput)
{
    TFrKezelorekordF *a = addItem("a.avi");
    choosePreset();
    w->Engine->jobFactory = [](QObject *parent) { return new FloodJob(999, parent); };
    const qint64 before = residentKiB();
    qint64 peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { peak = std::max(peak, residentKiB()); });
    sampler.start(20);
    convert();
    sampler.stop();
    EXPECT_LT(peak - before, 100 * 1024) << "kB";
    EXPECT_LE(a->log()->toPlainText().size(), 4096 + 200); // the run's tail and the failure line
    EXPECT_LE(a->log()->toolTip().size(), 999);
    EXPECT_TRUE(a->log()->toPlainText().contains("not converted")); // it wrote no output file
}


// A flood of warnings is read in bulk: the item ends as the run did, and its
// log shows the run's latest chunk, or the tail and one failure line.
TEST_F(EngineFfmpegTest, AFloodOfWarningsEndsAsTheRunDid)
{
    struct Case { int exitCode; bool done; QString lastLine; };
    const QList<Case> cases = {
        {0, true, "last words"},
        {1, false, "last words \u2014 ffmpeg ended with an error (exit code 1). The item is not converted."}};
    w->show();
    choosePreset();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.exitCode);
        TFrKezelorekordF *a = addItem(QStringLiteral("flood%1.avi").arg(c.exitCode));
        // 20 MB of warnings, the last words, the output, then the exit code.
        const QString script = QStringLiteral(
            "yes '[mpeg4 @ 0x5] ac-tex damaged at 12 7' | head -c 20000000 >&2; "
            "printf 'muxing overhead: 0.1%%\\nlast words\\n'; printf x > \"$1\"; exit %1").arg(c.exitCode);
        w->Engine->jobFactory = [script](QObject *parent) { return new ScriptJob(script, parent); };
        convert();
        EXPECT_EQ(isDone(a), c.done);
        const QString log = a->log()->toPlainText();
        EXPECT_EQ(log.split('\n').last(), c.lastLine) << log.right(300).toStdString();
        EXPECT_LE(log.size(), 4096 + 200);
        if (!c.done) { // the reason is in view, not only somewhere above it
            QScrollBar *bar = a->log()->verticalScrollBar();
            EXPECT_EQ(bar->value(), bar->maximum());
            EXPECT_TRUE(visibleLines(a->log()).join('\n').contains("last words"))
                << visibleLines(a->log()).join('\n').toStdString();
        }
        if (c.done) { // the latest chunk less its first two lines; the whole chunk as the hint
            EXPECT_LE(a->log()->toolTip().toUtf8().size(), 999);
            EXPECT_TRUE(a->log()->toolTip().endsWith("muxing overhead: 0.1%\nlast words\n"));
        }
    }
}

// The output folder's disk fills while an item is converted again: ffmpeg's
// run counts as failed whatever its exit code, the earlier output and its
// still frame stay byte for byte, no still frame is taken from the cut-off
// file, no temporary file stays, the item stays to do and its log says why.
TEST_F(EngineFfmpegTest, AFullOutputDiskLeavesTheEarlierOutputAndTheItemToDo)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    if (privateMountDir().isEmpty()) {
        QTemporaryDir dir;
        EXPECT_EQ(rerunInPrivateMount(dir.path(), "size=1m",
                                      "EngineFfmpegTest.AFullOutputDiskLeavesTheEarlierOutputAndTheItemToDo"),
                  0);
        return;
    }
    const QString folder = privateMountDir();
    w->show();
    ASSERT_TRUE(makeClip(mediaPath("holiday.avi"), 12, "320x240"));
    w->RbKonvertaltMappa->setItemIndex(1);
    w->TeMyVideoDir->setText(folder);
    w->ChBKeplopas->setChecked(true);
    w->EdKeplopas->setText("1");
    w->AddFileToList(mediaPath("holiday.avi"));
    TFrKezelorekordF *item = w->itemFrames().last();
    choosePresetNamed("DivX 3 AVI (MSMPEG4 / MP3)");
    chooseFrameRate("25");

    // The first conversion fits on the disk, with room for most of a second.
    convert();
    ASSERT_TRUE(isDone(item)) << item->log()->toPlainText().toStdString();
    const QString out = folder + "/holiday.aviTo.avi";
    ASSERT_EQ(item->item().ConvertedPath, out);
    const QByteArray earlier = fileBytes(out), earlierStill = fileBytes(stillFramePath(out));
    ASSERT_GT(earlier.size(), 512 * 1024) << "the second run must fill the disk";
    ASSERT_FALSE(earlierStill.isEmpty());

    convertAgain();
    const QString log = item->log()->toPlainText();
    EXPECT_TRUE(isToDo(item)) << log.toStdString();
    EXPECT_EQ(fileBytes(out), earlier);
    EXPECT_EQ(fileBytes(stillFramePath(out)), earlierStill);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({"holiday.aviTo.avi", "holiday.aviTo.avi.png"}));
    EXPECT_TRUE(log.contains("No space left on device")) << log.toStdString();
    EXPECT_TRUE(item->log()->document()->lastBlock().text().endsWith("The item is not converted."))
        << log.toStdString();
    // The reason is in view without scrolling: the box, scrolled to its end,
    // shows it at the start of the last line, the file named as the user
    // knows it.
    QScrollBar *bar = item->log()->verticalScrollBar();
    EXPECT_EQ(bar->value(), bar->maximum());
    const QString shown = visibleLines(item->log()).join('\n');
    EXPECT_TRUE(shown.contains("Error closing file holiday.aviTo.avi: No space left on device")) << shown.toStdString();
    EXPECT_TRUE(item->log()->document()->lastBlock().text().startsWith(
        "Error closing file holiday.aviTo.avi: No space left on device \u2014 ffmpeg "))
        << log.toStdString();
}

namespace {
// The real encoder; the disk is filled up just before the still frame's
// run, so the video fits and its picture does not.
class DiskFullForTheStillFrame : public ProcessJob
{
public:
    DiskFullForTheStillFrame(QString folder, QObject *parent) : ProcessJob(999, parent), m_folder(std::move(folder)) {}
    QCoro::Task<ProcessOutcome> run(QString program, QStringList args) override
    {
        fillBeforeStillFrame(args);
        co_return co_await ProcessJob::run(program, args);
    }

private:
    void fillBeforeStillFrame(const QStringList &args) const
    {
        if (!args.last().endsWith(QStringLiteral(".png")))
            return;
        QFile filler(m_folder + "/filler");
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return;
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }

    QString m_folder;
};
} // namespace

// Room for the video but not for its picture, with an earlier picture of
// that name beside it: the video is done, the earlier picture stays as it
// was, and the item's last line says that the picture could not be made,
// why, and that the one beside the video is an earlier one.
TEST_F(EngineFfmpegTest, AStillFrameThatCannotBeWrittenLeavesTheVideoDoneAndSaysSo)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    if (privateMountDir().isEmpty()) {
        QTemporaryDir dir;
        EXPECT_EQ(rerunInPrivateMount(dir.path(), "size=1m",
                                      "EngineFfmpegTest.AStillFrameThatCannotBeWrittenLeavesTheVideoDoneAndSaysSo"),
                  0);
        return;
    }
    const QString folder = privateMountDir();
    w->show();
    ASSERT_TRUE(makeClip(mediaPath("a.avi"), 2));
    w->RbKonvertaltMappa->setItemIndex(1);
    w->TeMyVideoDir->setText(folder);
    w->ChBKeplopas->setChecked(true);
    w->EdKeplopas->setText("1");
    const QString out = folder + "/a.aviTo.mp4";
    QImage earlierPicture(16, 12, QImage::Format_RGB32);
    earlierPicture.fill(Qt::darkRed);
    ASSERT_TRUE(earlierPicture.save(stillFramePath(out), "PNG"));
    const QByteArray earlierStill = fileBytes(stillFramePath(out));
    w->Engine->jobFactory = [folder](QObject *parent) { return new DiskFullForTheStillFrame(folder, parent); };
    TFrKezelorekordF *item = addItem("a.avi");
    choosePreset();
    convert();

    const QString log = item->log()->toPlainText();
    EXPECT_TRUE(isDone(item)) << log.toStdString();
    EXPECT_EQ(item->item().ConvertedPath, out);
    EXPECT_GT(QFileInfo(out).size(), 0);
    EXPECT_EQ(fileBytes(stillFramePath(out)), earlierStill);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden),
              QStringList({"a.aviTo.mp4", "a.aviTo.mp4.png", "filler"}));
    const QString last = item->log()->document()->lastBlock().text();
    EXPECT_TRUE(last.startsWith("The still frame could not be made, a.aviTo.mp4.png beside the video is an earlier "
                                "picture: "))
        << log.toStdString();
    EXPECT_TRUE(last.endsWith("No space left on device.")) << log.toStdString();
    EXPECT_FALSE(log.contains("not converted")) << log.toStdString();
    // What the line says first is in view.
    const QString shown = visibleLines(item->log()).join('\n');
    EXPECT_TRUE(shown.contains("a.aviTo.mp4.png beside the video is an earlier picture")) << shown.toStdString();
}

// ffmpeg refuses 12.5 frames per second for MPEG-2 in an early line of its
// output; the failed item's log shows that reason above the failure line.
TEST_F(EngineFfmpegTest, AFailedItemsLogShowsTheEncodersReason)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(makeClip(mediaPath("a.avi"), 1));
    w->AddFileToList(mediaPath("a.avi"));
    TFrKezelorekordF *item = w->itemFrames().last();
    choosePresetNamed("MPEG2 (MPEG2 / MPEGA)");
    chooseFrameRate("12.5");
    convert();
    const QString log = item->log()->toPlainText();
    EXPECT_TRUE(isToDo(item)) << log.toStdString();
    EXPECT_TRUE(log.contains("MPEG-1/2 does not support")) << log.toStdString();
    EXPECT_LT(log.indexOf("MPEG-1/2 does not support"), log.indexOf("The item is not converted."));
    EXPECT_TRUE(item->log()->document()->lastBlock().text().endsWith("The item is not converted."));
    EXPECT_LE(log.size(), 5000); // a bounded tail, not the whole output
}
