/*
 * Drives the main window's convert pass end to end, with each encoder run replaced by a fake job,
 * then checks what the window and its items show during and after the pass. The fixture's SetUp
 * builds the window first and only then points the engine's job factory at the script `child`.
 * From then on `child.runs` records each run's arguments in order, and `during` is called while a
 * run is active. `chunks`, `chunksFor` and `exitCodeFor` choose what each run prints and how it
 * ends. Tests read results only after `convert()` has awaited the end of the pass.
 */
#include "EngineFixture.h"

#include "core/ConversionCommands.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace {

// The window fixture plus one fake-job script per test, shared by all runs of that test's passes.
class EngineTest : public EngineWindowTest
{
protected:
    // Holds the runs and the stop count that tests read after a pass, and the hooks that script
    // each run's output and exit code.
    FakeJobScript child;

    void SetUp() override
    {
        EngineWindowTest::SetUp();
        // Must follow the base SetUp because `w` does not exist before it; afterwards the engine's
        // runs go to fake jobs scripted by `child` instead of to an encoder.
        w->Engine->jobFactory = FakeProcessJob::factory(child);
    }

    // Expected text of status panel 1 when n items wait: the window's translated label, a colon
    // and the count, so waiting(2) is that label followed by ": 2" in whichever language is
    // active.
    QString waiting(int n) const { return w->LangText("VarakozoElemekSzama") + ": " + QString::number(n); }
};

} // namespace

TEST_F(EngineTest, QueueRunsNewestFirstWithTheWaitingCount)
{
    choosePreset();
    // A, B and C are added in that order; the engine takes the newest first, so the runs go C, B,
    // A.
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi"), *c = addItem("C.avi");
    QStringList panel1, panel2;
    QList<bool> konvertalEnabled, ownButtonsEnabled, bannerShown, busy;
    // Sampled once per run, so each list ends with one entry per item; the run number and
    // arguments are not needed here.
    child.during = [&](int, const QStringList &) {
        panel1 << w->statusPanel(1);
        panel2 << w->statusPanel(2);
        konvertalEnabled << w->Konvertal->isEnabled();
        // True if any of A's own buttons is usable; A runs last, so this stays false in all three
        // runs, even while A is only waiting.
        ownButtonsEnabled << (a->BtKonvertal()->isEnabled() || a->BtDelRecord()->isEnabled()
                              || a->BtOsszehasonlit()->isEnabled());
        bannerShown << bannerInList();
        busy << (a->isBusy() || b->isBusy() || c->isBusy());
    };
    convert();

    ASSERT_EQ(child.runs.size(), 3);
    EXPECT_EQ(inputOf(child.runs[0]), c->item().SourcePath);
    EXPECT_EQ(inputOf(child.runs[1]), b->item().SourcePath);
    EXPECT_EQ(inputOf(child.runs[2]), a->item().SourcePath);
    // Two items wait while C runs, one while B runs, none while A runs.
    EXPECT_EQ(panel1, (QStringList{waiting(2), waiting(1), waiting(0)}));
    // Only the first sample is checked: panel 2 names the item being processed by its file name.
    EXPECT_EQ(panel2[0], w->LangText("FeldolgozasAlatt") + ": C.avi");
    EXPECT_EQ(konvertalEnabled, (QList<bool>{false, false, false}));
    EXPECT_EQ(ownButtonsEnabled, (QList<bool>{false, false, false}));
    EXPECT_EQ(bannerShown, (QList<bool>{true, true, true}));
    EXPECT_EQ(busy, (QList<bool>{true, true, true}));

    // Output next to the source; the encoder writes a temporary name beside
    // it (the last argument of the run), put in place when it succeeded.
    EXPECT_EQ(c->item().ConvertedPath, mediaPath("C.aviTo.mp4"));
    EXPECT_EQ(child.runs[0].last(), temporaryOutputPath(c->item().ConvertedPath));
    EXPECT_TRUE(QFile::exists(c->item().ConvertedPath));
    EXPECT_FALSE(QFile::exists(temporaryOutputPath(c->item().ConvertedPath)));
    for (TFrKezelorekordF *f : {a, b, c}) {
        EXPECT_TRUE(isDone(f));
        EXPECT_FALSE(f->isBusy());
        EXPECT_TRUE(f->BtKonvertal()->isEnabled() && f->BtDelRecord()->isEnabled() && f->BtOsszehasonlit()->isEnabled());
        // Each item's log ends as these two lines, while its tooltip holds the fake's first chunk
        // whole.
        EXPECT_EQ(f->log()->toPlainText(), "line4\nlast line");
        EXPECT_EQ(f->log()->toolTip(), child.chunks.first());
    }
    EXPECT_TRUE(w->Konvertal->isEnabled());
    EXPECT_TRUE(bannerInList());
    EXPECT_TRUE(w->statusPanel(1).isEmpty());
    EXPECT_TRUE(w->statusPanel(2).isEmpty());
    EXPECT_TRUE(w->Engine->RequestedItemName.isEmpty());

    // One usage record per run; the first belongs to C because it ran first.
    ASSERT_EQ(w->Host.UsageList.size(), 3);
    const TUsageStat &first = w->Host.UsageList[0];
    EXPECT_EQ(first.VCodec, w->CmbVideoBeallitas->currentText());
    EXPECT_EQ(first.OutputPath, c->item().ConvertedPath);
    // The counter is stored as text and must match the host's counter as it stands after the pass.
    EXPECT_EQ(first.StartCounter, QString::number(w->Host.StartCounter));
    EXPECT_EQ(first.Bitrate, w->vbr->currentText());
    EXPECT_TRUE(first.ACodec.isEmpty());
    EXPECT_FALSE(first.starttime.isEmpty());
    // Both times are numeric strings, and the start is not after the end.
    EXPECT_LE(first.starttime.toLongLong(), first.endtime.toLongLong());

    // Everything done: convert starts nothing.
    convert();
    EXPECT_EQ(child.runs.size(), 3);
}

TEST_F(EngineTest, LogoChoiceCopyPreviewHintAndFilter)
{
    // A 40 by 20 red picture; its size is what the preview, the tooltip and the later size check
    // see.
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The name holds a comma, square brackets, a colon, an apostrophe and an equals sign; the copy
    // below keeps that name unchanged.
    const QString logo = mediaPath("my logo, [1]: it's=ok.png");
    ASSERT_TRUE(picture.save(logo, "PNG"));
    dialogs.fileAnswers.push_back({logo});
    // Takes the queued file answer, sets and stores the path, shows one hint and previews the
    // picture.
    w->Button6Click();
    EXPECT_EQ(dialogs.fileFilters.value(0),
              qtFileFilter("támogatott képformátumok (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp"));
    EXPECT_EQ(w->EdLogoPath->text(), logo);
    EXPECT_EQ(w->ReadSetting("EdLogoPath->Text"), logo);
    EXPECT_EQ(dialogs.messages, QStringList{w->LangText("HaKesobbModositaniSzeretneAKepet")});
    EXPECT_EQ(w->Image2->pixmap().size(), QSize(40, 20));
    // A byte copy in the program folder's logo folder.
    const QString copy = w->Host.ProgramDir + "logos/my logo, [1]: it's=ok.png";
    QFile original(logo), copied(copy);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), original.readAll());

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // A mouse move over the preview sets its tooltip to the picture's size.
    QCoreApplication::sendEvent(w->Image2, &move);
    EXPECT_EQ(w->Image2->toolTip(), QString::fromUtf8("Méret: 40 X 20"));

    // Logo plus rotation: turned by transpose=1 whatever rotation is chosen,
    // the logo by the absolute path of its copy.
    choosePreset();
    // Item 1 turns the logo on; item 0 further down turns it off.
    w->Logo->setItemIndex(1);
    chooseOutputSize("640x480");
    chooseRotation("2");
    addItem("A.avi");
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    const QStringList &args = child.runs[0];
    // Position of the -vf option; the filter graph is the argument after it.
    const int vf = int(args.indexOf("-vf"));
    ASSERT_GE(vf, 0);
    // This template chooses no output size, so an odd-sized source would
    // lose its last column or row at the chain's end.
    QString logoGraph = logoFilterArguments(copy, true).at(1);
    ASSERT_TRUE(logoGraph.endsWith("[out]"));
    // Drops the five characters of the trailing "[out]" so that the crop can be appended and the
    // label restored.
    logoGraph.chop(5);
    logoGraph += ",crop=trunc(iw/2)*2:trunc(ih/2)*2:0:0[out]";
    EXPECT_EQ(args[vf + 1], logoGraph);
    EXPECT_TRUE(args[vf + 1].contains("[in]transpose=1 [rotate]"));

    // A logo larger than the output size is refused.
    chooseOutputSize("32x480");
    // 32 pixels is narrower than the 40-pixel logo, so the pass shows the message and starts no
    // run, as the later count of 2 shows.
    convert();
    EXPECT_EQ(dialogs.messages.last(), w->LangText("LogoKepMereteNagyobb"));

    // Rotation alone; in expert mode the logo is ignored, the rotation kept.
    w->Logo->setItemIndex(0);
    chooseRotation("3");
    // The item is already done, so convertAgain runs it a second time.
    convertAgain();
    ASSERT_EQ(child.runs.size(), 2);
    EXPECT_EQ(child.runs[1].mid(child.runs[1].indexOf("-vf"), 2),
              (QStringList{"-vf", "transpose=3,crop=trunc(iw/2)*2:trunc(ih/2)*2:0:0"}));
    w->Logo->setItemIndex(1);
    // The expert command sets no output size, and its graph below is the transpose alone, without
    // the crop.
    useExpertMode();
    convertAgain();
    ASSERT_EQ(child.runs.size(), 3);
    EXPECT_EQ(child.runs[2].mid(child.runs[2].indexOf("-vf"), 2), (QStringList{"-vf", "transpose=3"}));

    // Choosing the copy itself leaves it as it is.
    dialogs.fileAnswers.push_back({copy});
    w->Button6Click();
    EXPECT_EQ(w->EdLogoPath->text(), copy);
    // Same size as the original, so choosing the copy did not copy it onto itself.
    EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(logo).size());
}

TEST_F(EngineTest, ExitDuringARunLeavesTheItemToDoAndBooksItAfterTheUpload)
{
    useExpertMode();
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi");
    qsizetype recordsAtExit = -1;
    child.during = [&](int, const QStringList &) {
        (void)w->ToolButton4Click();
        recordsAtExit = w->Host.UsageList.size();
    };
    convert();
    // No usage record exists yet when exit is asked for; there is one after the pass has ended.
    EXPECT_EQ(recordsAtExit, 0);
    EXPECT_EQ(w->Host.UsageList.size(), 1);
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(child.stops, 1);
    // B, the newest, was the item running; it stays to do, like A, which never started.
    EXPECT_TRUE(isToDo(b) && isToDo(a));
    EXPECT_FALSE(b->isBusy());
}

TEST_F(EngineTest, SettingsOfOutputPlaceStillFrameAndExpertModeAreStored)
{
    // Zero, letters, a negative number and empty text are each replaced by "1", both in the box
    // and in the stored setting.
    for (const char *typed : {"0", "abc", "-3", ""}) {
        w->EdKeplopas->setText(typed);
        EXPECT_EQ(w->EdKeplopas->text(), "1") << typed;
        EXPECT_EQ(w->ReadSetting("EdKeplopas->Text"), "1");
    }
    w->EdKeplopas->setText("15");
    EXPECT_EQ(w->ReadSetting("EdKeplopas->Text"), "15");

    w->ChBKeplopas->setChecked(true);
    // A checked box is stored as "-1", an unchecked one as "0".
    EXPECT_EQ(w->ReadSetting("ChBKeplopas->Checked"), "-1");
    w->ChBKeplopas->setChecked(false);
    EXPECT_EQ(w->ReadSetting("ChBKeplopas->Checked"), "0");
    w->ChEnabledExpertMode->setChecked(true);
    EXPECT_EQ(w->ReadSetting("ChEnabledExpertMode->Checked"), "-1");
    w->TeExpertcmd->setText("-i <input_file> <output_file>");
    EXPECT_EQ(w->ReadSetting("TeExpertcmd->Text"), "-i <input_file> <output_file>");
    w->EdExpertExtens->setText("mkv");
    EXPECT_EQ(w->ReadSetting("EdExpertExtens->Text"), "mkv");
    w->RbKonvertaltMappa->setItemIndex(1);
    EXPECT_EQ(w->ReadSetting("RbKonvertaltMappa->ItemIndex"), "1");
    w->Logo->setItemIndex(1);
    EXPECT_EQ(w->ReadSetting("Logo->ItemIndex"), "1");

    dialogs.folderAnswers.push_back(media.path());
    // The folder prompt takes the queued answer; the next call finds none left.
    w->Button5Click();
    EXPECT_EQ(w->TeMyVideoDir->text(), media.path());
    EXPECT_EQ(w->ReadSetting("TeMyVideoDir->Text"), media.path());
    w->Button5Click(); // cancelled: unchanged
    EXPECT_EQ(w->TeMyVideoDir->text(), media.path());

    w->SpeedButton1Click();
    EXPECT_EQ(dialogs.messages, QStringList{w->LangText("logohelp")});
}

TEST_F(EngineTest, ClearingTheListDuringARunFreesTheRunningItemOnlyAfterIt)
{
    choosePreset();
    addItem("A.avi");
    // A QPointer turns null once the frame is deleted, so the test can tell when its deferred
    // delete happens.
    QPointer<TFrKezelorekordF> b = addItem("B.avi");
    bool stillThereAfterClear = false;
    child.during = [&](int run, const QStringList &) {
        // Only the first run clears the list.
        if (run != 0)
            return;
        w->ToolButton7Click();
        pumpEvents(20); // deferred deletes get their chance
        // B, the newest and the one running, is hidden but not yet deleted.
        stillThereAfterClear = !b.isNull() && b->isHidden();
    };
    convert();

    EXPECT_EQ(child.runs.size(), 1); // the cleared list has nothing left to do
    EXPECT_TRUE(stillThereAfterClear);
    EXPECT_TRUE(w->itemFrames().isEmpty());
    // Once the pass is over, delivering the posted deferred deletes removes B.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(w->Konvertal->isEnabled());
    EXPECT_TRUE(w->statusPanel(0).isEmpty());
}

// A long chunk and then a failure: the log shows the newest lines after each
// chunk, and the reason at the end.
TEST_F(EngineTest, TheLogShowsItsNewestLinesAfterEachChunk)
{
    // Shown so that the log's viewport has a real size and its scroll bar a range.
    w->show();
    choosePreset();
    TFrKezelorekordF *a = addItem("A.avi");
    QString lines;
    // Forty lines in one chunk, more than the box shows, so the bar's maximum is above zero.
    for (int i = 0; i < 40; ++i)
        lines += QString("line %1\n").arg(i);
    child.chunks = QStringList{lines};
    // Exit code 1 makes the run fail, so the log ends with the reason.
    child.exitCodeFor = [](int) { return 1; };
    bool newestInViewDuringRun = false;
    child.during = [&](int, const QStringList &) {
        QScrollBar *bar = a->log()->verticalScrollBar();
        newestInViewDuringRun = bar->maximum() > 0 && bar->value() == bar->maximum();
    };
    convert();
    EXPECT_TRUE(newestInViewDuringRun);
    QScrollBar *bar = a->log()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(a->log()->document()->lastBlock().text().endsWith("The item is not converted."));
}

// The item's failure lines in each language: the tool's reason leads a
// failed conversion's line (its hidden file named as the output) and stays
// in view; a still frame that could not be made is named with its reason,
// and an earlier picture beside the video is said to be one.
TEST_F(EngineTest, TheItemsFailureLinesInEachLanguage)
{
    // A language's menu action and its three expected texts; %1 and %2 are filled in by arg.
    struct Language
    {
        QAction *item;
        const char *notConverted, *stillFailed, *stillFailedEarlier;
    };
    const Language languages[] = {
        {w->HUN, "Az elem nincs konvertálva.", "A(z) %1 állókép nem készülhetett el: %2",
         "Az állókép nem készülhetett el, a videó melletti %1 egy korábbi kép: %2"},
        {w->Romanian1, "Elementul nu este convertit.", "Cadrul static %1 nu a putut fi creat: %2",
         "Cadrul static nu a putut fi creat, %1 de lângă videoclip este o imagine mai veche: %2"},
        {w->ENG, "The item is not converted.", "The still frame %1 could not be made: %2",
         "The still frame could not be made, %1 beside the video is an earlier picture: %2"},
    };
    w->show();
    choosePreset();
    w->ChBKeplopas->setChecked(true);
    // The failing run says that the disk is full, naming the file it writes.
    int failing = -1;
    // Ordinary runs print progress; the failing run prints a disk-full error naming its own last
    // argument, the path it writes.
    child.chunksFor = [this, &failing](int run) {
        if (run != failing)
            return QStringList{"Stream mapping:\nframe=   25 fps=0.0 q=2.0 Lsize=  10kB time=00:00:01.00\n"};
        return QStringList{"Stream mapping:\nav_interleaved_write_frame(): No space left on device\nError closing file "
                           + child.runs[run].last() + ": No space left on device\nConversion failed!\n"};
    };
    child.exitCodeFor = [&failing](int run) { return run == failing ? 1 : 0; };
    for (const Language &l : languages) {
        // Switches the window's language before this language's items are added.
        l.item->trigger();
        w->logoget->stop(); // no banner from the web
        const QString code = w->Host.LangCode;
        SCOPED_TRACE(code.toStdString());

        // The conversion fails.
        TFrKezelorekordF *a = addItem("a" + code + ".avi");
        // The index of the next run, so this item's only run fails.
        failing = int(child.runs.size());
        convert();
        EXPECT_TRUE(isToDo(a));
        const QString name = QFileInfo(a->item().ConvertedPath).fileName();
        // The reason names the output's file name rather than the temporary path the run was
        // given, followed by the exit code and the language's not-converted text.
        EXPECT_EQ(a->log()->document()->lastBlock().text(),
                  "Error closing file " + name + ": No space left on device \u2014 ffmpeg ended with an error (exit code 1). "
                      + QString::fromUtf8(l.notConverted));
        // visibleLines proves the reason is in view, not merely in the document.
        EXPECT_TRUE(visibleLines(a->log()).join('\n').contains("Error closing file " + name + ": No space left on device"))
            << visibleLines(a->log()).join('\n').toStdString();
        // Marking the item done keeps it out of the later passes in this loop.
        w->List->setState(a->objectName(), ConversionItem::State::Done);

        // The video is made, its still frame is not: with an earlier picture
        // beside it, which stays, and without one.
        for (const bool earlier : {true, false}) {
            TFrKezelorekordF *b = addItem((earlier ? "b" : "c") + code + ".avi");
            // The still frame's path is the output path with .png appended.
            const QString picture = mediaPath((earlier ? "b" : "c") + code + ".aviTo.mp4.png");
            if (earlier) {
                QFile f(picture);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write("earlier picture") > 0);
            }
            const int video = int(child.runs.size());
            // Each item now takes two runs, the video and then the still frame, and the second one
            // fails.
            failing = video + 1;
            convert();
            ASSERT_EQ(child.runs.size(), video + 2);
            EXPECT_TRUE(isDone(b));
            // An earlier picture keeps its bytes; without one, the expected content is empty.
            EXPECT_EQ(fileBytes(picture), earlier ? QByteArray("earlier picture") : QByteArray());
            EXPECT_EQ(b->log()->document()->lastBlock().text(),
                      QString::fromUtf8(earlier ? l.stillFailedEarlier : l.stillFailed)
                          .arg(QFileInfo(picture).fileName(),
                               "Error closing file " + QFileInfo(picture).fileName() + ": No space left on device."));
            w->List->setState(b->objectName(), ConversionItem::State::Done);
        }
    }
}
