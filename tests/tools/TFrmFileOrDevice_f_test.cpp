/*
 * Tests the DVD rip window TFrmFileOrDevice_f through a RipWindow fixture that builds it over a
 * FakeHost and hands its runs to FakeProcessJob, which records each mencoder run's program and
 * arguments in a FakeJobScript and replays that run's chunks, exit code and output file. A test
 * queues answers in ScriptedDialogs, calls BtRippelesClick and waits for the coroutine with
 * QCoro::waitFor. It then checks the recorded runs, the files handed to the host, the usage
 * records, the log text and the buttons. Settings are read when the window is built, so a test
 * writes them first and then calls make(); the job factory and pauses are set after each build.
 */
#include "app/TFrmVelantrix_f.h"
#include "common/JobRegistry.h"
#include "common/OutputFiles.h"
#include "support/FakeHost.h"
#include "support/FakeProcessJob.h"
#include "support/TestSupport.h"
#include "tools/RipCommand.h"
#include "tools/TFrmFileOrDevice_f.h"
#include "support/ProgramSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <optional>
#include <optional>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotask.h>

using namespace std::chrono_literals;

namespace {

// A rip window over a stand-in host and a scripted mencoder: a program named
// mencoder lies in the program folder (so it is found), the jobs are fakes
// and the pauses are zero.
struct RipWindow
{
    // Declared before host because members are built in declaration order and host is built from
    // dir.path().
    TempProgramDir dir{true};
    ScriptedDialogs dialogs;
    FakeHost host{dir.path()};
    // The job factory reads this script, and it outlives w because members are destroyed in
    // reverse order and w is declared last.
    FakeJobScript script;
    QTemporaryDir out;
    // Each subfolder created here appears in the device menu as /dev/<name>, as the drive test
    // shows with sr0 and sr1.
    QTemporaryDir sysBlock; // no drives
    // Held by pointer so that make() can build a new window that reads the stored settings again,
    // like a new start.
    std::unique_ptr<TFrmFileOrDevice_f> w;

    RipWindow()
    {
        // The no-mencoder case later deletes this file and empties PATH so that no mencoder is
        // found.
        EXPECT_TRUE(dir.writeProgram("mencoder", "#!/bin/sh\nexit 0\n"));
        // Whole AVI bytes make each title count as ripped; the damaged-file test cuts 10 bytes off
        // them instead.
        script.outputBytes = wholeAviBytes(); // each title's file, as mencoder makes it
        make();
    }
    void make()
    {
        // The constructor restores the stored settings, so anything written to host before this
        // call shows up in the new window.
        w = std::make_unique<TFrmFileOrDevice_f>(host);
        // The parameterized stop test clears this to get the real process job.
        w->jobFactory = FakeProcessJob::factory(script);
        // Zero pauses let a run of many titles finish at once; the stop tests set long pauses to
        // show that Stop does not wait them out.
        w->titlePause = 0ms;
        w->openFailPause = 0ms;
        w->sysBlockRoot = sysBlock.path();
    }
    // A device, an output folder and the add-to-list box.
    void ready(bool addToList = true)
    {
        w->lbDvdpath->setText("/dev/sr0");
        w->EdRippedRir->setText(out.path());
        // With the box checked, each ripped title's file goes to host.addedFiles.
        w->ChKesobbListahozAd->setChecked(addToList);
    }
    // Blocks until the whole run, including its summary and usage record, has finished.
    void rip() { QCoro::waitFor(w->BtRippelesClick()); }
    QString output(const QString &name) const { return out.path() + "/" + name; }
    // Titles 1..good rip; every later one prints mencoder's failure.
    void disc(int good)
    {
        // The run number counts from zero, so run n rips title n+1. With disc(2), runs 0 and 1
        // print a title line and a Pos line and exit 0; every later run prints the open failure
        // and exits 1.
        script.chunksFor = [good](int run) {
            if (run < good)
                return QStringList{QString("MEncoder title %1\n").arg(run + 1), QString("Pos: %1\n").arg(run + 1)};
            return QStringList{"There are 2 titles on this DVD.\nCannot open file/device.\n\nExiting...\n"};
        };
        // Keeps the exit codes in step with the chunks: 0 for the good titles, 1 for each failing
        // one.
        script.exitCodeFor = [good](int run) { return run < good ? 0 : 1; };
    }
    QStringList outputs() const
    {
        QStringList o;
        // The last argument of each run is the output path mencoder was given.
        for (const QStringList &args : script.runs)
            o << args.last();
        return o;
    }
    void expectOneUsageRecord() const
    {
        // Every finished run, whether ripped, stopped or failed, adds exactly one usage record.
        ASSERT_EQ(host.usage.size(), 1);
        const TUsageStat &r = host.usage.first();
        EXPECT_EQ(r.VCodec, "RIP");
        EXPECT_EQ(r.StartCounter, "3");
        EXPECT_FALSE(r.starttime.isEmpty());
        // Times are compared as numbers, so the end may equal the start.
        EXPECT_LE(r.starttime.toLongLong(), r.endtime.toLongLong());
        // A rip record fills only the codec, counter and times; the audio, size, bitrate and
        // output fields stay empty.
        EXPECT_TRUE(r.ACodec.isEmpty() && r.DisplaySize.isEmpty() && r.Bitrate.isEmpty() && r.OutputPath.isEmpty());
    }
};

} // namespace

TEST(DvdRipWindow, CaptionsFollowTheLanguageOfEachShow)
{
    RipWindow r;
    // Before the first show the window carries its built-in Hungarian title; each show reads the
    // captions from the language file in the host's current code.
    EXPECT_EQ(r.w->windowTitle(), "ZuvoVideoConverter - könnyű rippelés"); // before the first show
    // CmSlang has one more item than CbAlang because it starts with none, so index 1 of CmSlang is
    // AA, the same as index 0 of CbAlang.
    EXPECT_EQ(r.w->CbAlang->count(), 141);
    EXPECT_EQ(r.w->CmSlang->count(), 142);
    EXPECT_EQ(r.w->CmSlang->itemText(0), "none");
    // Read before the show, this already is the text the later shows keep.
    EXPECT_EQ(r.w->BtIso->text(), "DVD ISO file");

    r.w->show();
    EXPECT_EQ(r.w->Grdvdeszk->title(), "DVD device");
    EXPECT_EQ(r.w->BtRippeles->text(), "GO RIP");
    EXPECT_EQ(r.w->BtMegszakit->text(), "Stop");
    EXPECT_EQ(r.w->windowTitle(), r.host.lang.LangText("ENG", "FrmFileOrDevice_f->Caption"));
    EXPECT_EQ(r.w->RipPrefixPrompt, r.host.lang.LangText("ENG", "FeldolgozandoFileNeveMiLegyen"));
    r.w->hide();

    // Only the host's code changes; the next show reads every caption again in Hungarian.
    r.host.code = "HUN";
    r.w->show();
    EXPECT_EQ(r.w->Grdvdeszk->title(), "DVD eszköz");
    EXPECT_EQ(r.w->BtMegszakit->text(), "Megszakít");
    EXPECT_EQ(r.w->BtDevice->text(), "DVD eszköz vagy VIDEO_TS könyvtár");
    EXPECT_EQ(r.w->RipPrefixPrompt, r.host.lang.LangText("HUN", "FeldolgozandoFileNeveMiLegyen"));
    EXPECT_EQ(r.w->BtIso->text(), "DVD ISO file"); // never translated
    r.w->hide();

    // Without a language file every caption reads "0".
    QFile::remove(r.dir.file("lang.ini"));
    // LangText is still called with lang.ini deleted, and the prompt read at this show changes
    // with the captions.
    r.w->show();
    EXPECT_EQ(r.w->LbRippedFiles->text(), "0");
    EXPECT_EQ(r.w->RipPrefixPrompt, "0");
}

TEST(DvdRipWindow, FirstStartRestoresDefaultsAndStoresTheFolder)
{
    RipWindow r;
    // With no stored settings every field takes its default: empty paths, the first audio
    // language, none for subtitles and the box unchecked.
    EXPECT_EQ(r.w->lbDvdpath->text(), "");
    EXPECT_EQ(r.w->LbIsoPath->text(), "");
    EXPECT_EQ(r.w->EdRippedRir->text(), "");
    EXPECT_EQ(r.w->CbAlang->currentText(), "AA");
    EXPECT_EQ(r.w->CmSlang->currentText(), "none");
    EXPECT_FALSE(r.w->ChKesobbListahozAd->isChecked());
    // The restore changed the edit, so its handler stored it.
    EXPECT_TRUE(r.host.settings.ReadSetting("EdRippedRir->Text").isEmpty());
    // The settings file exists after the first build because restoring the defaults wrote the
    // output folder.
    EXPECT_TRUE(QFile(r.dir.file("velantrix.ini")).exists());
}

TEST(DvdRipWindow, SettingsComeBackAndEveryChangeIsStored)
{
    RipWindow r;
    // Written before make(), so the rebuilt window restores these values.
    r.host.WriteSetting("lbDvdpath->Caption", "/media/my disc");
    r.host.WriteSetting("EdRippedRir->Text", "/home/u/rips");
    r.host.WriteSetting("CbAlang->ItemIndex", "24");
    r.host.WriteSetting("CmSlang->ItemIndex", "1");
    // A stored -1 restores the box as checked; unchecking it later stores 0.
    r.host.WriteSetting("ChKesobbListahozAd->Checked", "-1");
    r.make();
    EXPECT_EQ(r.w->lbDvdpath->text(), "/media/my disc");
    EXPECT_EQ(r.w->EdRippedRir->text(), "/home/u/rips");
    EXPECT_EQ(r.w->CbAlang->currentText(), "EN");
    // Stored index 1 gives AA because index 0 of this box is none.
    EXPECT_EQ(r.w->CmSlang->currentText(), "AA");
    EXPECT_TRUE(r.w->ChKesobbListahozAd->isChecked());

    // setCurrentIndex does not emit activated, so the test emits the user signal by hand to reach
    // the handler that stores the index.
    r.w->CbAlang->setCurrentIndex(43);
    emit r.w->CbAlang->activated(43);
    r.w->CmSlang->setCurrentIndex(0);
    emit r.w->CmSlang->activated(0);
    // A text change alone is enough for the edit; no user signal is needed for it to be stored.
    r.w->EdRippedRir->setText("/x");
    // The click turns the restored checked box off, so 0 is stored.
    r.w->ChKesobbListahozAd->click();
    EXPECT_EQ(r.host.ReadSetting("CbAlang->ItemIndex"), "43");
    EXPECT_EQ(r.host.ReadSetting("CmSlang->ItemIndex"), "0");
    EXPECT_EQ(r.host.ReadSetting("EdRippedRir->Text"), "/x");
    EXPECT_EQ(r.host.ReadSetting("ChKesobbListahozAd->Checked"), "0");
}

TEST(DvdRipWindow, DeviceChoiceFromTheDrivesOrAFolder)
{
    RipWindow r;
    r.w->LbIsoPath->setText("/x.iso");
    // No drives: the folder chooser at once; cancel changes nothing.
    r.w->BtDevice->click();
    // The ISO path kept its value, which shows the cancelled chooser changed neither source.
    EXPECT_EQ(r.w->LbIsoPath->text(), "/x.iso");
    r.dialogs.folderAnswers.push_back("/media/disc/VIDEO_TS");
    r.w->BtDevice->click();
    // A folder answer becomes the device path and clears the ISO path, because only one source is
    // kept at a time.
    EXPECT_EQ(r.w->lbDvdpath->text(), "/media/disc/VIDEO_TS");
    EXPECT_EQ(r.w->LbIsoPath->text(), "");
    EXPECT_EQ(r.host.ReadSetting("lbDvdpath->Caption"), "/media/disc/VIDEO_TS");

    // With drives: they are offered, and the chooser after them.
    QDir(r.sysBlock.path()).mkdir("sr0");
    QDir(r.sysBlock.path()).mkdir("sr1");
    r.w->BtDevice->click();
    QStringList offered;
    // Separators are skipped so that only the offered entries are compared.
    for (QAction *a : r.w->DeviceMenu->actions())
        if (!a->isSeparator())
            offered << a->text();
    // Drives come in name order, followed by the entry that opens the folder chooser.
    EXPECT_EQ(offered, (QStringList{"/dev/sr0", "/dev/sr1", "Select DVD device..."}));
    // Action 1 is /dev/sr1, since no separator comes before the two drives.
    r.w->DeviceMenu->actions().at(1)->trigger();
    r.w->DeviceMenu->hide();
    EXPECT_EQ(r.w->lbDvdpath->text(), "/dev/sr1");
    EXPECT_EQ(r.host.ReadSetting("lbDvdpath->Caption"), "/dev/sr1");
    r.dialogs.folderAnswers.push_back("/media/other");
    r.w->BtDevice->click();
    // The last action opens the folder chooser, which takes the queued answer.
    r.w->DeviceMenu->actions().last()->trigger();
    r.w->DeviceMenu->hide();
    EXPECT_EQ(r.w->lbDvdpath->text(), "/media/other");
}

TEST(DvdRipWindow, IsoChoiceKeepsTheLastExistingFileAndIsNotStored)
{
    RipWindow r;
    r.ready();
    r.host.WriteSetting("lbDvdpath->Caption", "/dev/sr0");
    const QString a = r.output("a.iso"), b = r.output("my film.iso");
    // Only a and b are created, so gone.iso and the empty answer name files that do not exist.
    for (const QString &f : {a, b}) {
        QFile file(f);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The chooser returns four names; the window keeps b, the last one that exists, and skips the
    // missing and empty ones.
    r.dialogs.fileAnswers.push_back({a, b, r.output("gone.iso"), ""});
    r.w->BtIso->click();
    EXPECT_EQ(r.w->LbIsoPath->text(), b);
    // Choosing an ISO clears the device path shown on screen.
    EXPECT_EQ(r.w->lbDvdpath->text(), "");
    // The filter is given as a description|pattern pair and turned into Qt's form by qtFileFilter.
    EXPECT_EQ(r.dialogs.fileFilters.last(), qtFileFilter("*.iso|*.iso"));
    // The stored device is untouched, because the ISO choice is not saved.
    EXPECT_EQ(r.host.ReadSetting("lbDvdpath->Caption"), "/dev/sr0");

    // The ISO is passed as one argument, without quotes.
    r.disc(0);
    r.rip();
    ASSERT_FALSE(r.script.runs.isEmpty());
    EXPECT_EQ(r.script.runs.first().at(2), b);

    // The next start shows the stored device again, and it wins.
    r.make();
    // The rebuilt window restores the stored device, and the ISO path starts empty.
    EXPECT_EQ(r.w->lbDvdpath->text(), "/dev/sr0");
    EXPECT_EQ(r.w->LbIsoPath->text(), "");
}

TEST(DvdRipWindow, TitlesAreHandedOverInOrderUntilTheSixthOpenFailure)
{
    RipWindow r;
    r.ready();
    r.disc(2);
    QStringList shown; // every text of the log, in order
    // Collects every text the log takes, so the test can tell which chunks were drawn.
    QObject::connect(r.w->MeRipLog, &QPlainTextEdit::textChanged,
                     [&] { shown << r.w->MeRipLog->toPlainText(); });
    // Runs while each job is running: the GO button stays disabled, and the window is registered
    // in the job registry.
    r.script.during = [&](int, const QStringList &) {
        EXPECT_FALSE(r.w->BtRippeles->isEnabled());
        EXPECT_TRUE(jobs().contains(r.w.get()));
    };
    r.rip();
    ASSERT_EQ(r.script.runs.size(), 8); // titles 3 to 8 fail; the sixth failure ends the run
    EXPECT_EQ(r.script.programs.first(), r.dir.file("mencoder"));
    EXPECT_EQ(r.script.runs.at(0).first(), "dvd://1");
    EXPECT_EQ(r.script.runs.at(7).first(), "dvd://8");
    // aa is the default AA audio language in lower case, and -1 is passed for the subtitle choice
    // none.
    EXPECT_EQ(r.script.runs.at(0).mid(1, 6), (QStringList{"-dvd-device", "/dev/sr0", "-alang", "aa", "-slang", "-1"}));
    // Files are handed over in title order, under the tmp prefix used when the prefix box gets no
    // answer.
    EXPECT_EQ(r.host.addedFiles, (QStringList{r.output("tmp1.avi"), r.output("tmp2.avi")}));
    // The fail counter keeps its final value of 6 after the run, while the stop flag is back to 0.
    EXPECT_EQ(r.w->RipOpenFailCount, 6);
    EXPECT_EQ(r.w->RipStopFlag, 0);
    // Only the run's second chunk stands in Edit1; the log shows the latest chunk.
    EXPECT_EQ(r.w->Edit1->text(), "Pos: 1\n");
    // A chunk that another replaces within the log's interval is not drawn.
    ASSERT_GE(shown.size(), 7);
    // For each ripped title the log shows its chunk, then the working text, then an empty log
    // before the next title, so the first failure's text is the seventh entry.
    EXPECT_EQ(shown.mid(0, 7), (QStringList{"MEncoder title 1\n", "working ... ", "", "MEncoder title 2\n",
                                             "working ... ", "", "There are 2 titles on this DVD.\nCannot open "
                                                                 "file/device.\n\nExiting...\n"}));
    // Two chunks for each of the two good titles plus one for each of the six failing ones gives
    // 10.
    EXPECT_EQ(r.w->RipChunkCount, 2 * 2 + 6);
    // The disc had no more titles: a good rip, and it says so.
    EXPECT_FALSE(r.w->Image1->isHidden());
    EXPECT_EQ(r.w->MeRipLog->toPlainText(), "Ripping finished after title 8. Titles ripped: 1, 2.");
    EXPECT_TRUE(r.w->BtRippeles->isEnabled());
    // The window leaves the job registry when the run ends.
    EXPECT_FALSE(jobs().contains(r.w.get()));
    r.expectOneUsageRecord();

    // A second run counts afresh, and without the box nothing is handed over.
    r.w->ChKesobbListahozAd->setChecked(false);
    r.script.runs.clear();
    r.rip();
    // The fail counter starts from zero again, so the second run also stops after the sixth
    // failure, at 8 runs.
    EXPECT_EQ(r.script.runs.size(), 8);
    EXPECT_EQ(r.host.addedFiles.size(), 2);
    EXPECT_EQ(r.host.usage.size(), 2);
}

TEST(DvdRipWindow, SuccessOnlyForARunThatWentThroughAndMadeFiles)
{
    for (const int exitCode : {0, 1}) {
        RipWindow r;
        r.ready(false);
        // Without disc(), every run prints the script's default chunks and only the exit code is
        // varied.
        r.script.exitCodeFor = [exitCode](int) { return exitCode; };
        r.rip();
        // No run ever reports a failed open, so the run ends at title 100, which is the most it
        // tries.
        EXPECT_EQ(r.script.runs.size(), 100);
        // mencoder writes to temporaryOutputPath of the title's name, not to the final name.
        EXPECT_EQ(r.script.runs.last().last(), temporaryOutputPath(r.output("tmp100.avi")));
        // Exit code 0 on every title gives the success picture; exit code 1 hides it.
        EXPECT_EQ(r.w->Image1->isHidden(), exitCode != 0);
        const QString summary = r.w->MeRipLog->toPlainText();
        EXPECT_TRUE(summary.startsWith(exitCode == 0 ? "Ripping finished after title 100. Titles ripped: 1, 2, 3,"
                                                     : "Ripping ended after title 100: no file was made."))
            << summary.toStdString();
        // ready(false) leaves the add-to-list box unchecked, so nothing is handed over in either
        // case.
        EXPECT_TRUE(r.host.addedFiles.isEmpty());
        r.expectOneUsageRecord();
    }
}

// The summary takes the place of mencoder's output in the log: a title that
// failed keeps mencoder's reason there.
TEST(DvdRipWindow, AFailedTitleKeepsMencodersReasonInTheSummary)
{
    RipWindow r;
    r.ready(false);
    r.disc(0);
    // Title 1 prints its own reason and disc(0) keeps exit code 1 for every run, so the summary
    // shows the reason together with the code.
    r.script.chunksFor = [](int run) {
        if (run == 0)
            return QStringList{"MEncoder 1.5\nVideo stream is mandatory!\n\nExiting... (End of file)\n"};
        return QStringList{"There are 2 titles on this DVD.\nCannot open file/device.\n\nExiting...\n"};
    };
    r.rip();
    const QString summary = r.w->MeRipLog->toPlainText();
    EXPECT_TRUE(summary.contains(
        "Title 1 could not be ripped: mencoder ended with an error (exit code 1): Video stream is mandatory!"))
        << summary.toStdString();
}

TEST(DvdRipWindow, StopEndsTheRunAfterTheCurrentTitle)
{
    RipWindow r;
    r.ready();
    r.disc(100);
    r.script.during = [&](int run, const QStringList &) {
        // Stop is pressed only while title 2 is running.
        if (run != 1)
            return;
        r.w->BtMegszakit->click();
        EXPECT_EQ(r.w->RipStopFlag, 1);
        EXPECT_FALSE(r.w->BtRippeles->isEnabled()); // not before the run has returned
    };
    r.rip();
    EXPECT_EQ(r.script.runs.size(), 2);
    // One stop reached the running job, so title 2 was cut off and not handed over.
    EXPECT_EQ(r.script.stops, 1);
    EXPECT_EQ(r.host.addedFiles, QStringList{r.output("tmp1.avi")});
    EXPECT_TRUE(r.w->BtRippeles->isEnabled());
    EXPECT_EQ(r.w->RipStopFlag, 0);
    // A stopped run never shows the success picture, even though title 1 was ripped.
    EXPECT_TRUE(r.w->Image1->isHidden());
    EXPECT_EQ(r.w->MeRipLog->toPlainText(), "Ripping was stopped at title 2.\nTitles ripped: 1.");
    r.expectOneUsageRecord();
}

TEST(DvdRipWindow, AStopWhileIdleDoesNotEndTheNextRun)
{
    RipWindow r;
    r.ready();
    r.disc(2);
    r.w->BtMegszakit->click();
    // The flag is set while no run is active, but starting a run clears it, so all 8 runs still
    // happen.
    EXPECT_EQ(r.w->RipStopFlag, 1);
    r.rip();
    EXPECT_EQ(r.script.runs.size(), 8);
    EXPECT_EQ(r.host.addedFiles.size(), 2);
}

TEST(DvdRipWindow, OnlyFilesWrittenByAFinishedTitleAreHandedOver)
{
    RipWindow r;
    r.ready();
    // With writeOutput off, the job writes nothing itself; the during callback decides each
    // title's file.
    r.script.writeOutput = false;
    // An earlier run's title 3.
    {
        // A file of title 3's name is there before the run, so title 3 has to take another name.
        QFile stale(r.output("tmp3.avi"));
        ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
        stale.write("an earlier disc");
    }
    r.script.during = [&](int run, const QStringList &args) {
        QFile f(args.last());
        // Title 1 gets a whole AVI and is the only title that counts as ripped.
        if (run == 0 && f.open(QIODevice::WriteOnly))
            f.write(wholeAviBytes());
        // Title 2 gets an empty file, which is deleted and not handed over.
        if (run == 1 && f.open(QIODevice::WriteOnly))
            f.close(); // empty
        // Title 4 is stopped while it runs, so the run ends after 4 runs.
        if (run == 3)
            r.w->BtMegszakit->click();
    };
    r.rip();
    EXPECT_EQ(r.script.runs.size(), 4);
    EXPECT_EQ(r.host.addedFiles, QStringList{r.output("tmp1.avi")});
    EXPECT_TRUE(r.w->MeRipLog->toPlainText().contains("Titles ripped: 1."));
    // The earlier file stays as it was; title 3 had its own name.
    QFile stale(r.output("tmp3.avi"));
    ASSERT_TRUE(stale.open(QIODevice::ReadOnly));
    EXPECT_EQ(stale.readAll(), "an earlier disc");
    // Title 3 went to tmp3-2.avi because tmp3.avi was taken; it made no file.
    EXPECT_EQ(r.script.runs.at(2).last(), temporaryOutputPath(r.output("tmp3-2.avi")));
    EXPECT_FALSE(QFile::exists(r.output("tmp2.avi"))); // its empty file went
}

TEST(DvdRipWindow, PrefixBox)
{
    struct Case
    {
        const char *answer; // nullptr: cancelled
        QString first;
    };
    // A cancelled box keeps the prefix tmp, an empty answer gives no prefix, and a trailing space
    // in the answer is kept in the name.
    for (const Case &c : {Case{nullptr, "tmp1.avi"}, Case{"", "1.avi"}, Case{"my film ", "my film 1.avi"}}) {
        RipWindow r;
        r.ready();
        r.disc(0);
        // An answer is queued only when the box should be answered; with nothing queued it counts
        // as cancelled.
        if (c.answer)
            r.dialogs.inputAnswers.push_back(c.answer);
        r.rip();
        ASSERT_FALSE(r.script.runs.isEmpty());
        EXPECT_EQ(r.script.runs.first().last(), temporaryOutputPath(r.output(c.first)));
    }
}

TEST(DvdRipWindow, RefusedRunsShowOneMessageAndRunNothing)
{
    struct Case
    {
        const char *what;
        std::function<void(RipWindow &)> arrange;
    };
    const QList<Case> cases = {
        {"no source", [](RipWindow &r) { r.w->lbDvdpath->setText(" "); r.w->LbIsoPath->setText(""); }},
        {"prefix with a slash", [](RipWindow &r) { r.dialogs.inputAnswers.push_back("../up"); }},
        {"empty folder", [](RipWindow &r) { r.w->EdRippedRir->setText(""); }},
        {"missing folder", [](RipWindow &r) { r.w->EdRippedRir->setText(r.output("gone")); }},
        {"folder not writable", [](RipWindow &r) { r.w->EdRippedRir->setText("/proc/1"); }},
        {"no mencoder",
         [](RipWindow &r) {
             // Removing the program and pointing PATH at the empty drive folder leaves no mencoder
             // to find.
             QFile::remove(r.dir.file("mencoder"));
             qputenv("PATH", r.sysBlock.path().toLocal8Bit());
         }},
    };
    // PATH is saved here and restored after each run, so later cases and tests search the usual
    // PATH.
    const QByteArray path = qgetenv("PATH");
    for (const Case &c : cases) {
        RipWindow r;
        r.ready();
        c.arrange(r);
        r.rip();
        qputenv("PATH", path);
        // Each refused case shows exactly one message box and then runs nothing.
        EXPECT_EQ(r.dialogs.messages.size(), 1) << c.what;
        EXPECT_TRUE(r.script.runs.isEmpty()) << c.what;
        EXPECT_TRUE(r.w->BtRippeles->isEnabled()) << c.what;
        // A refused run adds no usage record, unlike a run that started.
        EXPECT_TRUE(r.host.usage.isEmpty()) << c.what;
        EXPECT_TRUE(r.host.addedFiles.isEmpty()) << c.what;
    }
}

TEST(DvdRipWindow, AFolderThatGoesAwayEndsTheRun)
{
    RipWindow r;
    r.ready();
    r.disc(100);
    // During title 2 the output folder is switched to one that does not exist; the window checks
    // it before the next title.
    r.script.during = [&](int run, const QStringList &) {
        if (run == 1)
            r.w->EdRippedRir->setText(r.output("gone"));
    };
    r.rip();
    EXPECT_EQ(r.script.runs.size(), 2);
    // Titles 1 and 2 finished before the check, so both are handed over.
    EXPECT_EQ(r.host.addedFiles.size(), 2);
    EXPECT_EQ(r.dialogs.messages.size(), 1);
    EXPECT_TRUE(r.w->MeRipLog->toPlainText().contains("before title 3"));
    r.expectOneUsageRecord();
}

TEST(DvdRipWindow, ClosingTheMainWindowStopsTheRip)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    ASSERT_TRUE(dir.writeProgram("mencoder", "#!/bin/sh\nexit 0\n"));
    QTemporaryDir out;
    FakeJobScript script;
    script.outputBytes = wholeAviBytes();
    TestProgram program; // wired as at start-up
    TFrmVelantrix_f &main = program.main();
    // Both hooks are replaced, so closing the main window neither uploads statistics nor quits the
    // test.
    main.statsUploadHook = []() -> QCoro::Task<> { co_return; };
    main.quitHook = [] {};
    TFrmFileOrDevice_f &rip = program.windows.rip();
    rip.jobFactory = FakeProcessJob::factory(script);
    rip.titlePause = 0ms;
    rip.openFailPause = 0ms;
    rip.lbDvdpath->setText("/dev/sr0");
    rip.EdRippedRir->setText(out.path());
    rip.ChKesobbListahozAd->setChecked(true);
    // Optional because the closing task can only be created inside the callback, while title 2 is
    // running.
    std::optional<QCoro::Task<>> closing;
    script.during = [&](int run, const QStringList &) {
        if (run == 1)
            closing.emplace(main.ToolButton4Click());
    };
    QCoro::waitFor(rip.BtRippelesClick());
    ASSERT_TRUE(closing.has_value());
    // The rip run has already returned; this waits for the close to finish as well.
    QCoro::waitFor(*closing);
    EXPECT_EQ(script.runs.size(), 2);
    EXPECT_EQ(script.stops, 1);
    // Only title 1's file reached the main window as an item, because title 2 was stopped.
    ASSERT_EQ(main.itemFrames().size(), 1); // title 1 only
    ASSERT_FALSE(main.Host.UsageList.isEmpty());
    EXPECT_EQ(main.Host.UsageList.last().VCodec, "RIP");
    EXPECT_TRUE(rip.BtRippeles->isEnabled());
}

TEST(DvdRipWindow, TheJobRegistryStopsTheRun)
{
    RipWindow r;
    r.ready();
    r.disc(100);
    r.script.during = [&](int run, const QStringList &) {
        // Stopping every job through the registry during title 3 ends the run just as Stop does.
        if (run == 2)
            jobs().stopAll();
    };
    r.rip();
    EXPECT_EQ(r.script.runs.size(), 3);
    // Titles 1 and 2 had finished before the stop, so both were handed over.
    EXPECT_EQ(r.host.addedFiles.size(), 2);
    // No job is left in the registry after the run.
    EXPECT_EQ(jobs().count(), 0);
}

TEST(DvdRipWindow, TheMainWindowsButtonShowsItInTheCurrentLanguage)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    TestProgram program;
    TFrmVelantrix_f &main = program.main();
    TFrmFileOrDevice_f &rip = program.windows.rip();
    EXPECT_FALSE(rip.isVisible());
    main.BtDvdRip->click();
    EXPECT_TRUE(rip.isVisible());
    EXPECT_EQ(rip.BtMegszakit->text(), "Stop");
    rip.close(); // only hides it
    // Switching the main window to Hungarian and showing the rip window again gives it Hungarian
    // captions.
    main.HUN->trigger();
    main.BtDvdRip->click();
    EXPECT_TRUE(rip.isVisible());
    EXPECT_EQ(rip.BtMegszakit->text(), "Megszakít");
}

TEST(DvdRipWindow, TheLogShowsTheLatestChunkAtMostTenTimesASecond)
{
    RipWindow r;
    r.ready();
    r.script.chunksFor = [](int run) {
        // Title 1 prints three chunks at once, and every later title fails to open.
        return run == 0 ? QStringList{"a", "b", "c"} : QStringList{"Cannot open file/device."};
    };
    // Each title keeps running for 150 ms after its chunks, so the log's timer fires while the job
    // is still running.
    r.script.runMs = 150; // each title runs on after its chunks
    QStringList shown;
    QObject::connect(r.w->MeRipLog, &QPlainTextEdit::textChanged,
                     [&] { shown << r.w->MeRipLog->toPlainText(); });
    r.rip();
    ASSERT_GE(shown.size(), 3);
    // a is drawn first; b is replaced by c within the log's interval, so b is never drawn.
    EXPECT_EQ(shown.mid(0, 3), (QStringList{"a", "c", "working ... "}));
    // Edit1 holds the run's second chunk, which the log never showed.
    EXPECT_EQ(r.w->Edit1->text(), "b");
}

TEST(DvdRipWindow, AMencoderThatCannotStartEndsTheRun)
{
    RipWindow r;
    r.ready();
    r.disc(100);
    // Title 2's mencoder does not start; that attempt is still recorded as a run, and the run ends
    // there.
    r.script.startsFor = [](int run) { return run != 1; };
    r.rip();
    EXPECT_EQ(r.script.runs.size(), 2);
    EXPECT_EQ(r.host.addedFiles, QStringList{r.output("tmp1.avi")});
    EXPECT_TRUE(r.w->MeRipLog->toPlainText().contains("mencoder could not be started"));
    // A start failure hides the success picture even though title 1 was ripped.
    EXPECT_TRUE(r.w->Image1->isHidden());
    EXPECT_TRUE(r.w->BtRippeles->isEnabled());
    r.expectOneUsageRecord();
}

TEST(DvdRipWindow, ATakenNameIsKeptAndTheTitleGetsTheNextFreeOne)
{
    RipWindow r;
    r.ready();
    r.disc(1);
    // Both tmp1.avi and tmp1-2.avi are taken, so title 1 has to use tmp1-3.avi.
    for (const char *name : {"tmp1.avi", "tmp1-2.avi"}) {
        QFile earlier(r.output(name));
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write(QByteArray("earlier ") + name);
    }
    QStringList shown;
    QObject::connect(r.w->MeRipLog, &QPlainTextEdit::textChanged, [&] { shown << r.w->MeRipLog->toPlainText(); });
    r.rip();
    EXPECT_EQ(r.host.addedFiles, QStringList{r.output("tmp1-3.avi")});
    for (const char *name : {"tmp1.avi", "tmp1-2.avi"}) {
        QFile earlier(r.output(name));
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), QByteArray("earlier ") + name);
    }
    // The log says which name was used once the title's file is there, and at the end.
    const QString line = "tmp1.avi already exists: title 1 is saved as tmp1-3.avi.";
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.first(), "MEncoder title 1\n");
    // The line comes after the title's chunk, at index above 0, once the title's file is there.
    EXPECT_GT(shown.indexOf(line), 0);
    EXPECT_TRUE(r.w->MeRipLog->toPlainText().endsWith("\n" + line)) << r.w->MeRipLog->toPlainText().toStdString();
    // Titles 2 on had free names.
    EXPECT_EQ(r.script.runs.at(1).last(), temporaryOutputPath(r.output("tmp2.avi")));
}

// A title whose file is no whole AVI (mencoder exits 0 when the disk fills
// in its index) is not ripped: nothing handed over, the earlier file of its
// name stays, and no line names the file it did not make.
TEST(DvdRipWindow, ATitleWithADamagedFileIsNotRippedAndItsNameIsNotClaimed)
{
    RipWindow r;
    r.ready();
    r.disc(2);
    // Earlier files hold both names, so a ripped title must take a free name.
    for (const char *name : {"tmp1.avi", "tmp2.avi"})
        ASSERT_TRUE(writeBytes(r.output(name), QByteArray("earlier ") + name));
    r.script.writeOutput = false;
    r.script.during = [&](int run, const QStringList &args) {
        if (run < 2) {
            // Title 1 gets an AVI cut 10 bytes short, which counts as damaged; title 2 gets a
            // whole one.
            EXPECT_TRUE(writeBytes(args.last(), run == 0 ? wholeAviBytes().chopped(10) : wholeAviBytes()));
        }
    };
    QStringList shown;
    QObject::connect(r.w->MeRipLog, &QPlainTextEdit::textChanged, [&] { shown << r.w->MeRipLog->toPlainText(); });
    r.rip();
    // Only title 2 is handed over, under tmp2-2.avi because tmp2.avi was taken.
    EXPECT_EQ(r.host.addedFiles, QStringList{r.output("tmp2-2.avi")});
    for (const char *name : {"tmp1.avi", "tmp2.avi"})
        EXPECT_EQ(fileBytes(r.output(name)), QByteArray("earlier ") + name);
    EXPECT_EQ(fileBytes(r.output("tmp2-2.avi")), wholeAviBytes());
    // Hidden files are listed too, so a leftover temporary or cut file would show up here.
    EXPECT_EQ(QDir(r.out.path()).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"tmp1.avi", "tmp2-2.avi", "tmp2.avi"})); // no cut file left
    EXPECT_EQ(r.w->MeRipLog->toPlainText(),
              "Ripping finished after title 8. Titles ripped: 2.\n"
              "Title 1 was cut short (the disk may be full): its file was removed.\n"
              "tmp2.avi already exists: title 2 is saved as tmp2-2.avi.");
    // No text ever named tmp1-2.avi, so the damaged title never claimed a name.
    for (const QString &text : shown)
        EXPECT_FALSE(text.contains("tmp1-2.avi")) << text.toStdString();
    // With a title lost to damage, the success picture stays hidden.
    EXPECT_TRUE(r.w->Image1->isHidden());
}

TEST(DvdRipWindow, ATitleThatFinishedIsHandedOverWhenStopComesInThePauseAfterIt)
{
    RipWindow r;
    r.ready();
    r.disc(100);
    r.w->titlePause = 30s; // cut short by the stop
    bool pressed = false;
    QObject::connect(r.w->MeRipLog, &QPlainTextEdit::textChanged, [&] {
        // The working text appears once title 1 has ended, during the pause before title 2.
        if (!pressed && r.w->MeRipLog->toPlainText() == "working ... ") {
            pressed = true;
            // The zero-delay timer clicks Stop from the event loop after this handler has
            // returned, not inside the textChanged signal.
            QTimer::singleShot(0, r.w->BtMegszakit, &QPushButton::click);
        }
    });
    QElapsedTimer clock;
    clock.start();
    r.rip();
    // Well under the 30 s pause, which shows that the stop cut the pause short.
    EXPECT_LT(clock.elapsed(), 10000);
    ASSERT_TRUE(pressed);
    EXPECT_EQ(r.script.runs.size(), 1);
    EXPECT_EQ(r.script.stops, 0); // mencoder had ended
    EXPECT_EQ(r.host.addedFiles, QStringList{r.output("tmp1.avi")});
    EXPECT_EQ(r.w->MeRipLog->toPlainText(), "Ripping was stopped at title 1.\nTitles ripped: 1.");
    r.expectOneUsageRecord();
}

TEST(DvdRipWindow, AnOutputThatCannotBeWrittenIsNamedApartFromTitlesTheDiscLacks)
{
    RipWindow r;
    r.ready();
    // Title 3 fails to write its output, and titles 4 on fail to open the disc.
    r.script.chunksFor = [&](int run) {
        if (run < 2)
            return QStringList{"Pos: 1\n"};
        if (run == 2)
            return QStringList{QString("File not found: '%1'\nFailed to open %1.\nCannot open output file '%1'.\n\n"
                                       "Exiting...\n")
                                   .arg(temporaryOutputPath(r.output("tmp3.avi")))};
        return QStringList{"Cannot open file/device.\n\nExiting...\n"};
    };
    r.script.exitCodeFor = [](int run) { return run < 2 ? 0 : 1; };
    r.rip();
    // The write failure is not counted as a failed open: the six open failures of titles 4 to 9
    // end the run at 9 runs.
    EXPECT_EQ(r.script.runs.size(), 9);
    EXPECT_EQ(r.host.addedFiles, (QStringList{r.output("tmp1.avi"), r.output("tmp2.avi")}));
    // The summary names the final output path, not the temporary path mencoder reported.
    EXPECT_EQ(r.w->MeRipLog->toPlainText(), "Ripping finished after title 9. Titles ripped: 1, 2.\nTitle 3: the output "
                                            "file could not be written: " + r.output("tmp3.avi"));
    EXPECT_TRUE(r.w->Image1->isHidden()); // no SUCCESS with a title lost
}

TEST(DvdRipWindow, TheRunsTextsFollowTheLanguage)
{
    RipWindow r;
    // Notes the prefix box's caption (and replaces the window's dialogs).
    struct Dialogs : ScriptedDialogs
    {
        QStringList inputCaptions;
        // Records each caption before the normal scripted answer is given.
        bool inputBox(QWidget *parent, const QString &caption, const QString &prompt, QString &value) override
        {
            inputCaptions << caption;
            return ScriptedDialogs::inputBox(parent, caption, prompt, value);
        }
    } dialogs;
    r.host.code = "HUN";
    r.ready();
    r.disc(1);
    QStringList shown;
    QObject::connect(r.w->MeRipLog, &QPlainTextEdit::textChanged, [&] { shown << r.w->MeRipLog->toPlainText(); });
    r.w->show(); // the prompt is read at each show
    r.rip();
    r.w->hide();
    ASSERT_EQ(dialogs.inputCaptions.size(), 1);
    // The prefix box's caption comes from the language file in the host's code at the time of the
    // run.
    EXPECT_EQ(dialogs.inputCaptions.first(), r.host.lang.LangText("HUN", "RipPrefixCaption"));
    EXPECT_TRUE(shown.contains(r.host.lang.LangText("HUN", "RipWorking")));
    EXPECT_TRUE(r.w->MeRipLog->toPlainText().startsWith("A rippelés")) << r.w->MeRipLog->toPlainText().toStdString();

    // The error boxes as well.
    r.host.code = "RO";
    r.w->EdRippedRir->setText(r.output("gone"));
    r.rip();
    ASSERT_EQ(dialogs.messages.size(), 1);
    // The message inserts the missing folder's path into the translated text.
    EXPECT_EQ(dialogs.messages.first(), r.host.lang.LangText("RO", "RipOutputFolderMissing").arg(r.output("gone")));
}

namespace {

// A stand-in mencoder in the program folder that prints "Cannot open file"
// lines until it is stopped: as fast as it can, or a few a second.
struct FloodCase
{
    // Names the case in failure output.
    const char *what;
    // Shell program written over the mencoder in the program folder.
    const char *script;
};

// Parameterized over FloodCase, so one test body runs for each mencoder script.
class RipStopWithQueuedFailures : public ::testing::TestWithParam<FloodCase>
{
};

} // namespace

// Stop ends the run at once: it waits out neither the title's pause nor the
// pause after a failed open (each far longer than a busy machine's delays).
TEST_P(RipStopWithQueuedFailures, StopEndsTheRunWithoutWaitingOutItsPauses)
{
    RipWindow r;
    {
        QFile f(r.dir.file("mencoder"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(GetParam().script);
    }
    r.w->jobFactory = {}; // the real job
    // Pauses this long would make the run take at least 10 s if Stop waited for them.
    r.w->titlePause = 20000ms;
    r.w->openFailPause = 10000ms;
    r.ready();
    QElapsedTimer sinceStart, sinceStop;
    sinceStart.start();
    QTimer stopper; // stops 2 s on, once a failed open was counted
    stopper.setInterval(20);
    QObject::connect(&stopper, &QTimer::timeout, r.w->BtMegszakit, [&] {
        // Waits 2 s and for at least one counted failed open, and clicks only once, since
        // sinceStop becomes valid on the first click.
        if (sinceStart.elapsed() < 2000 || r.w->RipOpenFailCount == 0 || sinceStop.isValid())
            return;
        sinceStop.start();
        r.w->BtMegszakit->click();
    });
    stopper.start();
    r.rip();
    ASSERT_TRUE(sinceStop.isValid());
    // Measured from the click, so the time spent before the stop is not counted.
    EXPECT_LT(sinceStop.elapsed(), 10000) << GetParam().what;
    EXPECT_TRUE(r.w->BtRippeles->isEnabled());
    EXPECT_GT(r.w->RipOpenFailCount, 0);
    // No title was ripped, so the summary says no file was made.
    EXPECT_EQ(r.w->MeRipLog->toPlainText(), "Ripping was stopped at title 1.\nNo file was made.");
    // The output folder is left empty, hidden files included.
    EXPECT_TRUE(QDir(r.out.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    r.expectOneUsageRecord();
}

// One script prints failures as fast as it can, the other every 0.05 s, so the stop is checked
// both with a flood of queued lines and with a slow stream.
INSTANTIATE_TEST_SUITE_P(
    DvdRipWindow, RipStopWithQueuedFailures,
    ::testing::Values(FloodCase{"a flood", "#!/bin/sh\nwhile :; do echo 'Cannot open file/device.'; done\n"},
                      FloodCase{"a few a second",
                                "#!/bin/sh\nwhile :; do echo 'Cannot open file/device.'; sleep 0.05; done\n"}));
