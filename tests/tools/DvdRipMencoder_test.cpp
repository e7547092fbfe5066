// The rip window with the real mencoder on small generated DVDs.
#include "common/OutputFiles.h"
#include "platform/Paths.h"
#include "platform/ToolLookup.h"
#include "support/FakeHost.h"
#include "support/TestSupport.h"
#include "tools/RipCommand.h"
#include "tools/TFrmFileOrDevice_f.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

// Makes a PAL DVD of `titles` titles, each the same `seconds` long clip, as
// the disc folder `dir`/"my disc" and the image `dir`/"my disc.iso".
QString makeDvd(const QString &dir, const QString &source, int seconds, int titles)
{
    const QString ffmpeg = findTool("ffmpeg"), dvdauthor = findTool("dvdauthor"),
                  genisoimage = findTool("genisoimage");
    const QString clip = dir + "/clip.mpg", disc = dir + "/my disc";
    int code = -1;
    QString log = runTool(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", source, "-f", "lavfi", "-i",
                                   "sine", "-t", QString::number(seconds), "-target", "pal-dvd", "-aspect",
                                   "4:3", clip},
                          &code);
    if (code != 0)
        return "ffmpeg: " + log;
    // dvdauthor needs the video format for the menus, or it fails.
    qputenv("VIDEO_FORMAT", "PAL");
    QStringList titleArgs{"-o", disc};
    for (int i = 0; i < titles; ++i)
        titleArgs << "-t" << clip;
    log = runTool(dvdauthor, titleArgs, &code);
    if (code == 0)
        log = runTool(dvdauthor, {"-o", disc, "-T"}, &code);
    qunsetenv("VIDEO_FORMAT");
    if (code != 0)
        return "dvdauthor: " + log;
    log = runTool(genisoimage, {"-quiet", "-dvd-video", "-o", disc + ".iso", disc}, &code);
    if (code != 0)
        return "genisoimage: " + log;
    return QString();
}

// A real job that notes each title's arguments and outcome.
class RecordingJob : public ProcessJob
{
public:
    RecordingJob(QList<QStringList> &runs, QList<ProcessOutcome> &ends, QObject *parent)
        : ProcessJob(999, parent), m_runs(runs), m_ends(ends)
    {
    }
    QCoro::Task<ProcessOutcome> run(QString program, QStringList args) override
    {
        m_runs << args;
        const ProcessOutcome end = co_await ProcessJob::run(program, args);
        m_ends << end;
        co_return end;
    }

private:
    QList<QStringList> &m_runs;
    QList<ProcessOutcome> &m_ends;
};

class DvdRipMencoder : public ::testing::Test
{
protected:
    static inline QTemporaryDir *shortDisc = nullptr; // two 2 s titles
    static inline QString shortError;

    static void SetUpTestSuite()
    {
        if (findTool("ffmpeg").isEmpty() || findTool("dvdauthor").isEmpty() || findTool("genisoimage").isEmpty())
            return;
        shortDisc = new QTemporaryDir;
        shortError = makeDvd(shortDisc->path(), "testsrc=size=720x576:rate=25", 2, 2);
    }
    static void TearDownTestSuite()
    {
        delete shortDisc;
        shortDisc = nullptr;
    }

    void SetUp() override
    {
        Paths::setProgramDir(program.path());
        QFile::copy(ZVC_SOURCE_DIR "/data/lang.ini", program.path() + "/lang.ini"); // the messages
        w = std::make_unique<TFrmFileOrDevice_f>(host);
        w->titlePause = 0ms;
        w->openFailPause = 0ms;
        w->sysBlockRoot = program.path() + "/no drives";
        w->jobFactory = [this](QObject *parent) { return new RecordingJob(runs, ends, parent); };
        QDir(out.path()).mkdir("rip out");
        w->EdRippedRir->setText(folder());
        w->ChKesobbListahozAd->setChecked(true);
    }

    QString folder() const { return out.path() + "/rip out"; }
    QString output(const QString &name) const { return folder() + "/" + name; }
    QString probe(const QString &file)
    {
        return runTool(findTool("ffprobe"), {"-v", "error", "-show_entries", "stream=codec_name,codec_tag_string",
                                             "-of", "csv=p=0", file});
    }

    QTemporaryDir program; // a program folder without a mencoder of its own
    ScriptedDialogs dialogs;
    FakeHost host{Paths::withSlash(program.path())};
    QTemporaryDir out;
    std::unique_ptr<TFrmFileOrDevice_f> w;
    QList<QStringList> runs;
    QList<ProcessOutcome> ends;
};

} // namespace

TEST_F(DvdRipMencoder, RipsEveryTitleOfTheFolderOrTheIsoInOrder)
{
    REQUIRE_TOOL(mencoder, "mencoder");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    ASSERT_TRUE(shortDisc) << "ffmpeg, dvdauthor or genisoimage is missing";
    ASSERT_EQ(shortError, "");
    const QString disc = shortDisc->path() + "/my disc";
    for (const QString &source : {disc, disc + ".iso"}) {
        SCOPED_TRACE(source.toStdString());
        runs.clear();
        ends.clear();
        host.addedFiles.clear();
        for (const QString &name : QDir(folder()).entryList(QDir::Files))
            QFile::remove(output(name));
        // A title 3 left by another disc.
        {
            QFile stale(output("tmp3.avi"));
            ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
            stale.write("an earlier rip");
        }
        if (source.endsWith(".iso")) {
            dialogs.fileAnswers.push_back({source});
            w->BtIso->click();
        } else {
            dialogs.folderAnswers.push_back(source);
            w->BtDevice->click();
        }
        QCoro::waitFor(w->BtRippelesClick());

        EXPECT_EQ(host.addedFiles, (QStringList{output("tmp1.avi"), output("tmp2.avi")}));
        ASSERT_EQ(runs.size(), 8); // titles 3 to 8 cannot be opened: the sixth ends the run
        EXPECT_EQ(runs.at(0).at(2), source);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(ends.at(i).exitCode, i < 2 ? 0 : 1) << i;
        for (const char *name : {"tmp1.avi", "tmp2.avi"}) {
            const QString streams = probe(output(name));
            EXPECT_TRUE(streams.contains("mpeg4,XVID")) << streams.toStdString();
            EXPECT_TRUE(streams.contains("mp3")) << streams.toStdString();
            EXPECT_TRUE(aviFileWhole(output(name)));
        }
        QFile stale(output("tmp3.avi"));
        ASSERT_TRUE(stale.open(QIODevice::ReadOnly));
        EXPECT_EQ(stale.readAll(), "an earlier rip");
        EXPECT_EQ(w->RipOpenFailCount, 6);
        EXPECT_FALSE(w->Edit1->text().isEmpty());
        // The disc had no more titles: a good rip.
        EXPECT_FALSE(w->Image1->isHidden());
        // The disc has no title 3: no line names a tmp3-2.avi, which was never made.
        EXPECT_EQ(w->MeRipLog->toPlainText(), "Ripping finished after title 8. Titles ripped: 1, 2.");
        EXPECT_FALSE(QFile::exists(output("tmp3-2.avi")));
        EXPECT_TRUE(w->BtRippeles->isEnabled());
    }
    EXPECT_EQ(host.usage.size(), 2);
}

TEST_F(DvdRipMencoder, StopEndsMencoderAndHandsNothingOver)
{
    REQUIRE_TOOL(mencoder, "mencoder");
    QTemporaryDir longDisc;
    ASSERT_EQ(makeDvd(longDisc.path(), "color=c=gray:size=720x576:rate=25", 20, 1), "");
    dialogs.folderAnswers.push_back(longDisc.path() + "/my disc/VIDEO_TS"); // mencoder reads it too
    w->BtDevice->click();
    // Stop once mencoder is encoding.
    bool pressed = false;
    w->jobFactory = [&](QObject *parent) {
        auto *job = new RecordingJob(runs, ends, parent);
        QObject::connect(job, &ProcessJob::chunk, job, [&](const QString &chunk) {
            if (!pressed && chunk.contains("Pos:")) {
                pressed = true;
                w->BtMegszakit->click();
                EXPECT_FALSE(w->BtRippeles->isEnabled());
            }
        });
        return job;
    };
    QCoro::waitFor(w->BtRippelesClick());
    EXPECT_TRUE(pressed);
    ASSERT_EQ(runs.size(), 1);
    ASSERT_EQ(ends.size(), 1);
    EXPECT_TRUE(ends.first().started);
    EXPECT_FALSE(ends.first().succeeded());
    EXPECT_TRUE(host.addedFiles.isEmpty());
    EXPECT_TRUE(w->BtRippeles->isEnabled());
    EXPECT_EQ(w->MeRipLog->toPlainText(), "Ripping was stopped at title 1.\nNo file was made.");
    EXPECT_EQ(host.usage.size(), 1);
    // The stopped title's partial file went with it.
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(DvdRipMencoder, AFullDiskHandsNothingOverAndKeepsTheEarlierFile)
{
    REQUIRE_TOOL(mencoder, "mencoder");
    ASSERT_TRUE(shortDisc) << "ffmpeg, dvdauthor or genisoimage is missing";
    ASSERT_EQ(shortError, "");
    if (privateMountDir().isEmpty()) {
        // The work runs again on small disks of its own: one of 64 KiB, which
        // each title outgrows early, and one that fills a few KiB before a
        // title's end, where the frames end and the index mencoder writes
        // last begins, and where the stream sizes it reports still fit.
        QTemporaryDir plain;
        int code = -1;
        const QString made = plain.path() + "/title.avi";
        const QString log = runTool(mencoder, ripArguments(1, shortDisc->path() + "/my disc", "aa", "-1", made), &code);
        ASSERT_EQ(code, 0) << qPrintable(log);
        const qint64 page = 4096; // the disk counts whole pages
        const qint64 titlePages = (QFileInfo(made).size() + page - 1) / page;
        EXPECT_TRUE(ripStreamsFit(log, (titlePages - 1) * page)) << "a cut the stream sizes cannot tell";
        // The earlier file takes one page, the title one page less than it needs.
        for (const QString &size : {QString("64k"), QString("%1k").arg(titlePages * page / 1024)}) {
            QTemporaryDir small;
            EXPECT_EQ(rerunInPrivateMount(small.path(), "size=" + size,
                                          "DvdRipMencoder.AFullDiskHandsNothingOverAndKeepsTheEarlierFile"),
                      0)
                << qPrintable(size);
        }
        return;
    }
    const QString disk = privateMountDir();
    w->EdRippedRir->setText(disk);
    {
        QFile earlier(disk + "/tmp1.avi");
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray(2000, 'e'));
    }
    dialogs.folderAnswers.push_back(shortDisc->path() + "/my disc");
    w->BtDevice->click();
    QCoro::waitFor(w->BtRippelesClick());

    ASSERT_GE(ends.size(), 2);
    EXPECT_EQ(ends.at(0).exitCode, 0); // mencoder says nothing of the full disk
    EXPECT_TRUE(host.addedFiles.isEmpty());
    QFile earlier(disk + "/tmp1.avi");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), QByteArray(2000, 'e'));
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{"tmp1.avi"}); // no cut file left
    const QString summary = w->MeRipLog->toPlainText();
    EXPECT_TRUE(summary.startsWith("Ripping ended after title 8: no file was made.\n")) << qPrintable(summary);
    EXPECT_TRUE(summary.contains("\nTitle 1 was cut short (the disk may be full): its file was removed.\n"))
        << qPrintable(summary);
    EXPECT_TRUE(summary.contains("\nTitle 2 was cut short")) << qPrintable(summary);
    EXPECT_FALSE(summary.contains("already exists")) << qPrintable(summary); // tmp1-2.avi was never made
    EXPECT_TRUE(w->Image1->isHidden());
}

TEST_F(DvdRipMencoder, AnOutputThatCannotBeCreatedIsNamed)
{
    REQUIRE_TOOL(mencoder, "mencoder");
    ASSERT_TRUE(shortDisc) << "ffmpeg, dvdauthor or genisoimage is missing";
    ASSERT_EQ(shortError, "");
    // A folder where title 2's file is first written.
    ASSERT_TRUE(QDir().mkpath(temporaryOutputPath(output("tmp2.avi"))));
    dialogs.folderAnswers.push_back(shortDisc->path() + "/my disc");
    w->BtDevice->click();
    QCoro::waitFor(w->BtRippelesClick());
    EXPECT_EQ(host.addedFiles, QStringList{output("tmp1.avi")});
    EXPECT_EQ(w->MeRipLog->toPlainText(), "Ripping finished after title 8. Titles ripped: 1.\n"
                                          "Title 2: the output file could not be written: " + output("tmp2.avi"));
    EXPECT_TRUE(w->Image1->isHidden());
}

TEST_F(DvdRipMencoder, WithoutMencoderNothingRuns)
{
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", out.path().toLocal8Bit()); // an empty folder
    w->lbDvdpath->setText("/dev/sr0");
    w->jobFactory = {}; // the real job
    QCoro::waitFor(w->BtRippelesClick());
    qputenv("PATH", path);
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains("mencoder"));
    EXPECT_TRUE(QDir(folder()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(w->MeRipLog->toPlainText().isEmpty());
    EXPECT_TRUE(host.usage.isEmpty());
    EXPECT_TRUE(w->BtRippeles->isEnabled());
}
