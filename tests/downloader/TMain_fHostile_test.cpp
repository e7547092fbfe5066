// The downloader window against hostile input: floods of output, huge
// titles, unusable settings, and closes in the middle of its work.
#include "DownloaderWindowSupport.h"
#include "downloader/DownloadNames.h"
#include "downloader/TItemFrame_f.h"
#include "downloader/TListProcessor.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QCheckBox>
#include <functional>
#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

namespace {

const QString kTooLong = QStringLiteral(
    "ERROR: the output of yt-dlp passed 1048576 characters; the run was stopped and its answer is not used.");

// A yt-dlp whose ids run answers "abc" and whose metadata run prints
// `metadata` (a shell command).
void writeYtDlp(const TempProgramDir &prog, const QByteArray &ids, const QByteArray &metadata)
{
    prog.writeProgram(QStringLiteral("yt-dlp"),
                      "#!/bin/sh\ncase \" $* \" in *\" --get-id \"*) " + ids + ";; *) " + metadata + ";; esac\n");
}

// A window over an existing output folder lists an address with the
// stand-in yt-dlp given by `ids` and `metadata`; how long it took and how
// much the peak memory of the test grew.
struct Listing
{
    std::unique_ptr<TMain_f> window;
    qint64 ms = 0;
    double grownMiB = 0;
};

Listing listWith(Fixture &f, const QByteArray &ids, const QByteArray &metadata)
{
    writeYtDlp(f.prog, ids, metadata);
    f.store("EditDestDir", f.makeOutput());
    Listing l;
    l.window = f.make();
    const double before = peakMemoryKiB() / 1024.0;
    l.window->EditVideoUrl->setText("http://127.0.0.1:9/feed");
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(l.window->ButtonExecClick());
    l.ms = clock.elapsed();
    l.grownMiB = peakMemoryKiB() / 1024.0 - before;
    return l;
}

} // namespace

TEST(TMain_fHostile, AFloodWithoutLineBreaksEndsTheListingWithOneClearLine)
{
    Fixture f(true);
    // 500 MB without a line break, as fast as the pipe takes it.
    const Listing l = listWith(
        f, "exec python3 -c \"import sys\nb = 'x' * 65536\nfor _ in range(8000): sys.stdout.write(b)\"",
        "echo never");
    const TMain_f *w = l.window.get();
    EXPECT_LT(l.grownMiB, 100);
    EXPECT_LT(l.ms, 60000); // generous: the run stops at the cap
    EXPECT_EQ(logLines(*w).last(), kTooLong);
    EXPECT_EQ(logLines(*w).count(kTooLong), 1);
    EXPECT_TRUE(w->frames().isEmpty());
}

TEST(TMain_fHostile, AHugeTitleFailsItsVideoAndAOneMegabyteTitleIsCutWhenRead)
{
    Fixture f(true);
    // 20 MB of title for "big"; 1,000,000 characters for "abc".
    const Listing l = listWith(f, "printf 'big\\nabc\\n'",
                               "case \"$*\" in *big) printf '\"'; head -c 20000000 /dev/zero | tr '\\000' T; "
                               "printf '\"\\n\"http://m/big.mp4\"\\n\"\"\\n\"big.mp4\"\\n';; "
                               "*) printf '\"'; head -c 1000000 /dev/zero | tr '\\000' t; "
                               "printf '\"\\n\"http://m/abc.mp4\"\\n\"\"\\n\"abc.mp4\"\\n';; esac");
    TMain_f *w = l.window.get();
    EXPECT_LT(l.ms, 20000); // generous
    EXPECT_LT(l.grownMiB, 100);
    EXPECT_EQ(logLines(*w).count(kTooLong), 1);
    ASSERT_EQ(w->frames().size(), 1) << "only abc is listed";
    const TListRecord *record = w->frames().first()->ListRecord();
    EXPECT_EQ(record->title, QString(TListProcessor::kMaxTitleChars, 't'));
    EXPECT_LE(w->frames().first()->LbTitle->text().size(), TListProcessor::kMaxTitleChars);

    // Shown, and named in linear time however long the names are.
    w->show();
    pumpEvents(20);
    QElapsedTimer clock;
    clock.start();
    const QString name = safeDownloadName(QString(1'000'000, QChar(0x0151)) + " [abc].mp4");
    const QString thumb = TListProcessor::thumbnailPath("/w/tmp/", QString(1'000'000, 'p') + ".jpg", "abc");
    EXPECT_LT(clock.elapsed(), 2000); // tens of milliseconds in fact, minutes when it was quadratic
    EXPECT_LE(name.toUtf8().size(), kMaxDownloadNameBytes);
    EXPECT_TRUE(name.endsWith(" [abc].mp4"));
    EXPECT_LE(thumb.mid(7).toUtf8().size(), TListProcessor::kMaxFileNameBytes);
}

TEST(TMain_fHostile, TheLogKeepsItsLatestLinesEachCut)
{
    Fixture f;
    auto w = f.make();
    w->LogProcEvent(QString(10'000'000, 'L'), 10);
    EXPECT_EQ(logLines(*w).last().size(), TMain_f::kMaxLogLineChars + 1); // and an ellipsis
    for (int i = 0; i < TMain_f::kMaxLogLines + 500; ++i)
        w->LogProcEvent(QStringLiteral("line %1").arg(i), 10);
    w->LogProcEvent(QString(TMain_f::kMaxLogLines * 2, '\n') + "last", 10);
    const QStringList lines = logLines(*w);
    EXPECT_EQ(lines.size(), TMain_f::kMaxLogLines);
    EXPECT_EQ(lines.last(), "last");
}

TEST(TMain_fHostile, TheLogFollowsItsLastLine)
{
    Fixture f;
    f.store("EditDestDir", f.makeOutput());
    // Lines while hidden, after the first show, or both.
    for (const auto &[hidden, shown] : {std::pair(200, 0), std::pair(0, 200), std::pair(100, 100),
                                        std::pair(3, 60), std::pair(60, 3)}) {
        auto w = f.make();
        for (int i = 0; i < hidden; ++i)
            w->LogProcEvent(QStringLiteral("hidden %1").arg(i), 10);
        w->show();
        pumpEvents(20);
        for (int i = 0; i < shown; ++i)
            w->LogProcEvent(QStringLiteral("shown %1").arg(i), 10);
        pumpEvents(20);
        QScrollBar *bar = w->mmLog->verticalScrollBar();
        EXPECT_GT(bar->maximum(), 0) << hidden << "/" << shown;
        EXPECT_EQ(bar->value(), bar->maximum()) << hidden << "/" << shown;
    }
    // A user who scrolled up keeps his place until he scrolls down again.
    auto w = f.make();
    w->show();
    for (int i = 0; i < 100; ++i)
        w->LogProcEvent(QStringLiteral("line %1").arg(i), 10);
    pumpEvents(20);
    QScrollBar *bar = w->mmLog->verticalScrollBar();
    bar->setValue(0);
    w->LogProcEvent("more", 10);
    EXPECT_EQ(bar->value(), 0);
    bar->setValue(bar->maximum());
    w->LogProcEvent("and more", 10);
    EXPECT_EQ(bar->value(), bar->maximum());
}

// Each way the window used to go dead: it ends with types, an engine that
// lists, and a stored type that is never -1.
TEST(TMain_fHostile, DeadEndsLeaveAWorkingWindow)
{
    struct Case
    {
        const char *name;
        std::function<void(Fixture &)> prepare;
        QString picked;    // the folder chosen with Open ("" none; "out" the output folder)
        QString logged;    // a log line holds this (with the folder's path)
        QString message;   // the last box shown
    };
    const QString unreadable = "cannot be read";
    const QList<Case> cases = {
        {"missing folder, then Open",
         [](Fixture &f) {
             f.store("EditDestDir", f.user.dir.path() + "/gone");
             f.store("ComboBoxConvertType", "3");
         },
         "out", "", "Please set correct output folder."},
        {"a line break", [](Fixture &f) { f.store("EditDestDir", f.makeOutput()); }, "line\nbreak", "",
         "The folder name contains a line break, which the settings cannot keep. Please choose another folder."},
        {"cbDlnaStarOnBoot a folder",
         [](Fixture &f) {
             f.store("EditDestDir", f.makeOutput());
             QDir().mkpath(f.user.work() + "Configs/cbDlnaStarOnBoot");
         },
         "", "Configs/cbDlnaStarOnBoot cannot be read (Is a directory)", ""},
        {"EditDestDir a folder", [](Fixture &f) { QDir().mkpath(f.user.work() + "Configs/EditDestDir"); }, "",
         "Configs/EditDestDir cannot be read (Is a directory)", "Please set Zuvo Youtube Downloader output folder."},
        {"Configs a file",
         [](Fixture &f) {
             QDir().mkpath(f.user.work());
             ASSERT_TRUE(writeBytes(f.user.work() + "Configs", "x"));
         },
         "", "Configs cannot be read (Not a directory)", "Please set Zuvo Youtube Downloader output folder."},
        {"tmp a file",
         [](Fixture &f) {
             f.store("EditDestDir", f.makeOutput());
             QDir(f.user.work() + "tmp").removeRecursively();
             ASSERT_TRUE(writeBytes(f.user.work() + "tmp", "x"));
         },
         "", "tmp/ cannot be made (File exists); the videos are listed without pictures.", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(true);
        writeFakeYtDlp(f.prog);
        f.prog.writeFile("ids.txt", "abc\n");
        c.prepare(f);
        auto w = f.make();
        if (!c.picked.isEmpty()) {
            const QString before = f.stored("EditDestDir");
            f.dialogs.folderAnswers.push_back(c.picked == "out" ? f.makeOutput() : f.user.dir.path() + "/" + c.picked);
            w->Button1->click();
            if (c.picked == "out") {
                EXPECT_EQ(f.stored("EditDestDir"), f.makeOutput() + "\r\n");
            } else {
                EXPECT_EQ(f.stored("EditDestDir"), before) << "a refused folder is not stored";
            }
        }
        if (!c.message.isEmpty()) {
            EXPECT_EQ(f.dialogs.messages.value(f.dialogs.messages.size() - 1), c.message);
        }
        if (!c.logged.isEmpty()) {
            const QString text = w->mmLog->toPlainText();
            EXPECT_TRUE(text.contains(f.user.work()) && text.contains(c.logged)) << text.toStdString();
        }
        ASSERT_NE(w->ListProcessor(), nullptr);
        EXPECT_EQ(w->ComboBoxConvertType->count(), 8);
        w->EditVideoUrl->setText("http://127.0.0.1:9/feed");
        QCoro::waitFor(w->ButtonExecClick());
        EXPECT_EQ(w->frames().size(), 1) << w->mmLog->toPlainText().toStdString();
        w->close();
        EXPECT_NE(f.stored("ComboBoxConvertType"), "-1\r\n");
    }
}

TEST(TMain_fHostile, ClosingOrDeletingAWindowEndsItsChildren)
{
    enum Step { Listing, Download, DeleteDuringListing, DeleteDuringDownload };
    for (const Step step : {Listing, Download, DeleteDuringListing, DeleteDuringDownload}) {
        SCOPED_TRACE(int(step));
        Fixture f;
        // The run to hold records its PID and sleeps in place of yt-dlp.
        f.prog.writeProgram("yt-dlp",
                    "#!/bin/sh\ndir=\"$(dirname \"$0\")\"\n"
                    "case \" $* \" in\n"
                    "  *\" --get-id \"*) if [ -f \"$dir/hold-ids\" ]; then echo $$ > \"$dir/pid\"; exec sleep 30; fi; "
                    "echo abc;;\n"
                    "  *\" -o \"*) echo $$ > \"$dir/pid\"; exec python3 -c \"import time\n"
                    "while True: print('[download] 1.0%', flush=True); time.sleep(0.05)\";;\n"
                    "  *) printf '\"Title\"\\n\"http://m/abc.mp4\"\\n\"\"\\n\"Title [abc].mp4\"\\n';;\n"
                    "esac\n");
        f.store("EditDestDir", f.makeOutput());
        auto w = f.make();
        w->EditVideoUrl->setText("http://127.0.0.1:9/feed");
        QCoro::Task<> job;
        const bool download = step == Download || step == DeleteDuringDownload;
        if (download) {
            QCoro::waitFor(w->ButtonExecClick());
            ASSERT_EQ(w->frames().size(), 1);
            job = w->DownloadItem(w->frames().first()->BtDownload);
        } else {
            f.prog.writeFile("hold-ids", "");
            job = w->ButtonExecClick();
        }
        ASSERT_TRUE(waitFor([&] { return pidWrittenTo(f.prog.file("pid")) > 0; }, 10000));
        const qint64 pid = pidWrittenTo(f.prog.file("pid"));
        ASSERT_TRUE(processRuns(pid));
        QElapsedTimer clock;
        clock.start();
        if (step == DeleteDuringListing || step == DeleteDuringDownload)
            w.reset(); // its engine and records go while the child still prints
        else
            w->close();
        QCoro::waitFor(std::move(job));
        EXPECT_LT(clock.elapsed(), 10000);
        EXPECT_TRUE(waitFor([&] { return !processRuns(pid); }, 10000)) << "no child left";
        if (w) {
            EXPECT_EQ(w->busy(), 0);
            EXPECT_EQ(w->ListProcessor(), nullptr); // released once its jobs returned
        }
        pumpEvents(20);
    }
}

// A setting written to a full disk keeps its earlier value, and the log
// says which file could not be written.
TEST(TMain_fHostile, ASettingWrittenOnAFullDiskKeepsItsValueAndSaysSo)
{
    if (!privateMountDir().isEmpty()) {
        Fixture f;
        const QString root = privateMountDir();
        const QString out = root + "/out";
        QDir().mkpath(out);
        auto params = [&] { return new TDefParams(root + "/data", root + "/docs"); };
        {
            std::unique_ptr<TDefParams> p(params());
            p->SaveParam("EditDestDir", out);
            p->SaveParam("cbRestarIfDownloaded", "-1");
        }
        TMain_f w(&f.host, nullptr, params, f.dlna.hooks());
        ASSERT_TRUE(w.cbRestarIfDownloaded->isChecked());
        QFile filler(root + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        while (filler.write(QByteArray(4096, 'f')) == 4096 && filler.flush()) {
        }
        w.cbRestarIfDownloaded->setChecked(false);
        const QString setting = root + "/data/VevoRurArodOzururirad/Configs/cbRestarIfDownloaded";
        QFile kept(setting);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), "-1\r\n");
        const QString last = logLines(w).last();
        EXPECT_TRUE(last.contains(setting) && last.contains("No space left on device")) << last.toStdString();
        return;
    }
    QTemporaryDir dir;
    EXPECT_EQ(rerunInPrivateMount(dir.path(), "size=64k", "TMain_fHostile.ASettingWrittenOnAFullDiskKeepsItsValueAndSaysSo"),
              0);
}
