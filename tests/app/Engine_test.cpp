#include "EngineFixture.h"

#include "core/ConversionCommands.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>

namespace {

class EngineTest : public EngineWindowTest
{
protected:
    FakeJobScript child;

    void SetUp() override
    {
        EngineWindowTest::SetUp();
        w->Engine->jobFactory = FakeProcessJob::factory(child);
    }

    QString waiting(int n) const { return w->LangText("VarakozoElemekSzama") + ": " + QString::number(n); }
};

} // namespace

TEST_F(EngineTest, QueueRunsNewestFirstWithTheWaitingCount)
{
    choosePreset();
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi"), *c = addItem("C.avi");
    QStringList panel1, panel2;
    QList<bool> konvertalEnabled, ownButtonsEnabled, bannerShown, busy;
    child.during = [&](int, const QStringList &) {
        panel1 << w->statusPanel(1);
        panel2 << w->statusPanel(2);
        konvertalEnabled << w->Konvertal->isEnabled();
        ownButtonsEnabled << (a->BtKonvertal->isEnabled() || a->BtDelRecord->isEnabled()
                              || a->BtOsszehasonlit->isEnabled());
        bannerShown << bannerInList();
        busy << (a->isBusy() || b->isBusy() || c->isBusy());
    };
    convert();

    ASSERT_EQ(child.runs.size(), 3);
    EXPECT_EQ(inputOf(child.runs[0]), c->item().SourcePath);
    EXPECT_EQ(inputOf(child.runs[1]), b->item().SourcePath);
    EXPECT_EQ(inputOf(child.runs[2]), a->item().SourcePath);
    EXPECT_EQ(panel1, (QStringList{waiting(2), waiting(1), waiting(0)}));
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
        EXPECT_TRUE(f->BtKonvertal->isEnabled() && f->BtDelRecord->isEnabled() && f->BtOsszehasonlit->isEnabled());
        EXPECT_EQ(f->log->toPlainText(), "line4\nlast line");
        EXPECT_EQ(f->log->toolTip(), child.chunks.first());
    }
    EXPECT_TRUE(w->Konvertal->isEnabled());
    EXPECT_TRUE(bannerInList());
    EXPECT_TRUE(w->statusPanel(1).isEmpty());
    EXPECT_TRUE(w->statusPanel(2).isEmpty());
    EXPECT_TRUE(w->Engine->RequestedItemName.isEmpty());

    ASSERT_EQ(w->UsageList.size(), 3);
    const TUsageStat &first = w->UsageList[0];
    EXPECT_EQ(first.VCodec, w->CmbVideoBeallitas->currentText());
    EXPECT_EQ(first.OutputPath, c->item().ConvertedPath);
    EXPECT_EQ(first.StartCounter, QString::number(w->StartCounter));
    EXPECT_EQ(first.Bitrate, w->vbr->currentText());
    EXPECT_TRUE(first.ACodec.isEmpty());
    EXPECT_FALSE(first.starttime.isEmpty());
    EXPECT_LE(first.starttime.toLongLong(), first.endtime.toLongLong());

    // Everything done: convert starts nothing.
    convert();
    EXPECT_EQ(child.runs.size(), 3);
}

TEST_F(EngineTest, NothingToConvertEndsQuietly)
{
    choosePreset();
    convert();
    TFrKezelorekordF *a = addItem("A.avi");
    w->List->setState(a->objectName(), ConversionItem::State::Done);
    convert();
    EXPECT_TRUE(child.runs.isEmpty());
    EXPECT_TRUE(a->BtKonvertal->isEnabled() && a->BtOsszehasonlit->isEnabled());
    EXPECT_TRUE(dialogs.messages.isEmpty());
    EXPECT_TRUE(w->Konvertal->isEnabled());
    EXPECT_TRUE(bannerInList());
}

TEST_F(EngineTest, RefusalsShowTheirMessageAndStartNothing)
{
    TFrKezelorekordF *a = addItem("A.avi");
    // No preset outside expert mode.
    convert();
    EXPECT_EQ(dialogs.messages, QStringList{w->LangText("VideoKodekNemLettKivalasztva")});
    // The output folder chosen but empty: refused instead of writing into "/".
    choosePreset();
    w->RbKonvertaltMappa->setItemIndex(1);
    convert();
    EXPECT_EQ(dialogs.messages.value(1), w->LangText("KimenetiMappaUres"));
    // Logo on with the output size "auto".
    QDir().mkpath(mediaPath("out"));
    w->TeMyVideoDir->setText(mediaPath("out"));
    w->Logo->setItemIndex(1);
    chooseOutputSize("auto");
    convert();
    EXPECT_EQ(dialogs.messages.value(2), w->LangText("LogoKepMereteNagyobb"));
    EXPECT_TRUE(child.runs.isEmpty());
    EXPECT_TRUE(bannerInList());
    EXPECT_TRUE(isToDo(a));

    // Logo on with no logo picture: any width x height passes, no overlay.
    chooseOutputSize("640x480");
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_FALSE(child.runs[0].contains("-vf"));
    EXPECT_EQ(a->item().ConvertedPath, mediaPath("out/A.aviTo.mp4"));
    EXPECT_EQ(child.runs[0].last(), temporaryOutputPath(a->item().ConvertedPath));
    EXPECT_EQ(dialogs.messages.size(), 3);
}

TEST_F(EngineTest, ExpertExtensionWithAPathIsRefused)
{
    TFrKezelorekordF *a = addItem("A.avi");
    for (const char *text : {"mp4/../../escaped.mp4", "../x", "mp4/x", "..", "a..b"}) {
        const QString extension = QString::fromUtf8(text);
        useExpertMode(QStringLiteral(" -y -i <input_file> <output_file> "), extension);
        convert();
        EXPECT_EQ(dialogs.messages.last(), w->LangText("KimenetiKiterjesztesHibas")) << extension.toStdString();
        EXPECT_TRUE(child.runs.isEmpty()) << extension.toStdString();
        EXPECT_TRUE(isToDo(a));
        EXPECT_TRUE(bannerInList());
    }
    EXPECT_EQ(dialogs.messages.size(), 5);
    // a plain extension, also an unusual one, converts
    useExpertMode(QStringLiteral(" -y -i <input_file> <output_file> "), "mp4.part");
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(a->item().ConvertedPath, mediaPath("A.aviTo.mp4.part"));
    EXPECT_EQ(dialogs.messages.size(), 5);
}

TEST_F(EngineTest, LogoChoiceCopyPreviewHintAndFilter)
{
    QImage picture(40, 20, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    const QString logo = mediaPath("my logo, [1]: it's=ok.png");
    ASSERT_TRUE(picture.save(logo, "PNG"));
    dialogs.fileAnswers.push_back({logo});
    w->Button6Click();
    EXPECT_EQ(dialogs.fileFilters.value(0),
              qtFileFilter("támogatott képformátumok (*.png;*.jpg;*.jpeg;*.bmp)|*.png;*.jpg;*.jpeg;*.bmp"));
    EXPECT_EQ(w->EdLogoPath->text(), logo);
    EXPECT_EQ(w->ReadSetting("EdLogoPath->Text"), logo);
    EXPECT_EQ(dialogs.messages, QStringList{w->LangText("HaKesobbModositaniSzeretneAKepet")});
    EXPECT_EQ(w->Image2->pixmap().size(), QSize(40, 20));
    // A byte copy in the program folder's logo folder.
    const QString copy = w->ProgramDir + "logos/my logo, [1]: it's=ok.png";
    QFile original(logo), copied(copy);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly) && copied.open(QIODevice::ReadOnly));
    EXPECT_EQ(copied.readAll(), original.readAll());

    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->Image2, &move);
    EXPECT_EQ(w->Image2->toolTip(), QString::fromUtf8("Méret: 40 X 20"));

    // Logo plus rotation: turned by transpose=1 whatever rotation is chosen,
    // the logo by the absolute path of its copy.
    choosePreset();
    w->Logo->setItemIndex(1);
    chooseOutputSize("640x480");
    chooseRotation("2");
    addItem("A.avi");
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    const QStringList &args = child.runs[0];
    const int vf = int(args.indexOf("-vf"));
    ASSERT_GE(vf, 0);
    EXPECT_EQ(args[vf + 1], logoFilterArguments(copy, true).at(1));
    EXPECT_TRUE(args[vf + 1].contains("[in]transpose=1 [rotate]"));

    // A logo larger than the output size is refused.
    chooseOutputSize("32x480");
    convert();
    EXPECT_EQ(dialogs.messages.last(), w->LangText("LogoKepMereteNagyobb"));

    // Rotation alone; in expert mode the logo is ignored, the rotation kept.
    w->Logo->setItemIndex(0);
    chooseRotation("3");
    convertAgain();
    ASSERT_EQ(child.runs.size(), 2);
    EXPECT_EQ(child.runs[1].mid(child.runs[1].indexOf("-vf"), 2), (QStringList{"-vf", "transpose=3"}));
    w->Logo->setItemIndex(1);
    useExpertMode();
    convertAgain();
    ASSERT_EQ(child.runs.size(), 3);
    EXPECT_EQ(child.runs[2].mid(child.runs[2].indexOf("-vf"), 2), (QStringList{"-vf", "transpose=3"}));

    // Choosing the copy itself leaves it as it is.
    dialogs.fileAnswers.push_back({copy});
    w->Button6Click();
    EXPECT_EQ(w->EdLogoPath->text(), copy);
    EXPECT_EQ(QFileInfo(copy).size(), QFileInfo(logo).size());
}

TEST_F(EngineTest, StillFrameFollowsTheConversionOutsideExpertMode)
{
    choosePreset();
    w->ChBKeplopas->setChecked(true);
    w->EdKeplopas->setText("7");
    TFrKezelorekordF *a = addItem("A.avi");
    convert();
    ASSERT_EQ(child.runs.size(), 2);
    // the picture is staged like the video and then put in place
    const QString picture = stillFramePath(a->item().ConvertedPath);
    EXPECT_EQ(child.runs[1], stillFrameArguments(a->item().ConvertedPath, 7, temporaryOutputPath(picture)));
    EXPECT_TRUE(QFile::exists(picture));
    EXPECT_FALSE(QFile::exists(temporaryOutputPath(picture)));
    EXPECT_TRUE(isDone(a));

    useExpertMode();
    convertAgain();
    EXPECT_EQ(child.runs.size(), 3);
}

TEST_F(EngineTest, AbortLeavesTheItemToDoAndStartsNothingMore)
{
    useExpertMode();
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi");
    child.during = [&](int run, const QStringList &) {
        if (run == 0)
            w->ToolButton2Click();
    };
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(child.stops, 1);
    EXPECT_TRUE(isToDo(b));
    EXPECT_TRUE(isToDo(a));
    EXPECT_EQ(w->UsageList.size(), 1); // the aborted run is still booked
    EXPECT_FALSE(w->Engine->ConversionAborted);
    EXPECT_TRUE(w->Engine->RequestedItemName.isEmpty());
    EXPECT_TRUE(w->Konvertal->isEnabled());

    // Convert again: the same item first, then the rest.
    child.during = nullptr;
    convert();
    ASSERT_EQ(child.runs.size(), 3);
    EXPECT_EQ(inputOf(child.runs[1]), b->item().SourcePath);
    EXPECT_EQ(inputOf(child.runs[2]), a->item().SourcePath);
    EXPECT_TRUE(isDone(a) && isDone(b));

    // Abort while nothing runs leaves nothing behind for the next pass.
    w->ToolButton2Click();
    EXPECT_FALSE(w->Engine->ConversionAborted);
    EXPECT_TRUE(w->Engine->RequestedItemName.isEmpty());
    convertAgain();
    EXPECT_EQ(child.runs.size(), 5);
    EXPECT_TRUE(isDone(a) && isDone(b));
}

TEST_F(EngineTest, ARequestWhileAStoppedPassWindsDownStartsNothing)
{
    choosePreset();
    w->ChBKeplopas->setChecked(true);
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi");
    child.during = [&](int run, const QStringList &) {
        if (run == 0) {
            w->ToolButton2Click();
            (void)w->KonvertalClick(); // the abort enabled the button again
        } else {
            (void)w->KonvertalClick();
        }
    };
    convert();
    // The aborted item's run and its still frame (from the part written);
    // nothing else started, and the part is gone.
    ASSERT_EQ(child.runs.size(), 2);
    EXPECT_EQ(child.runs[1], stillFrameArguments(temporaryOutputPath(b->item().ConvertedPath),
                                                 w->EdKeplopas->text().toInt(),
                                                 temporaryOutputPath(stillFramePath(b->item().ConvertedPath))));
    EXPECT_TRUE(QFile::exists(stillFramePath(b->item().ConvertedPath)));
    EXPECT_FALSE(QFile::exists(temporaryOutputPath(b->item().ConvertedPath)));
    EXPECT_EQ(child.stops, 1);
    EXPECT_TRUE(isToDo(a) && isToDo(b));
    EXPECT_TRUE(w->Engine->RequestedItemName.isEmpty());
}

TEST_F(EngineTest, OwnButtonConvertsThatItemAlone)
{
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi"), *c = addItem("C.avi");
    // No preset: the message; the request stays for the next toolbar convert.
    pressOwnConvert(b);
    EXPECT_EQ(dialogs.messages, QStringList{w->LangText("VideoKodekNemLettKivalasztva")});
    EXPECT_TRUE(child.runs.isEmpty());
    choosePreset();
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(inputOf(child.runs[0]), b->item().SourcePath);
    EXPECT_TRUE(isDone(b));
    EXPECT_TRUE(isToDo(a) && isToDo(c));
    EXPECT_TRUE(w->Engine->RequestedItemName.isEmpty());

    // A done item converts again, alone.
    pressOwnConvert(b);
    ASSERT_EQ(child.runs.size(), 2);
    EXPECT_EQ(inputOf(child.runs[1]), b->item().SourcePath);
    EXPECT_TRUE(isDone(b));
    EXPECT_TRUE(isToDo(a) && isToDo(c));
}

TEST_F(EngineTest, ConvertAgainDuringARunStartsNothingAndRequeuesTheRest)
{
    useExpertMode();
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi"), *c = addItem("C.avi");
    convert();
    ASSERT_EQ(child.runs.size(), 3);
    child.during = [&](int run, const QStringList &) {
        if (run == 3)
            (void)w->ToolButton6Click();
    };
    convertAgain();
    // C runs on and is booked done; B and A are converted again; nothing doubles.
    ASSERT_EQ(child.runs.size(), 6);
    EXPECT_EQ(inputOf(child.runs[3]), c->item().SourcePath);
    EXPECT_EQ(inputOf(child.runs[4]), b->item().SourcePath);
    EXPECT_EQ(inputOf(child.runs[5]), a->item().SourcePath);
    EXPECT_EQ(child.stops, 0);
    EXPECT_TRUE(isDone(a) && isDone(b) && isDone(c));
}

TEST_F(EngineTest, RequestFromAnItemAddedDuringAPassEndsTheRunningItemOnly)
{
    choosePreset();
    w->ChBKeplopas->setChecked(true);
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi");
    TFrKezelorekordF *d = nullptr;
    bool dButtonUsable = false, bBackToDo = false;
    QString panelAfterRequest = "unset";
    child.during = [&](int run, const QStringList &) {
        if (run == 0) {
            d = addItem("D.avi");
            dButtonUsable = d->BtKonvertal->isEnabled();
            d->BtKonvertal->click(); // handed to the running pass
            panelAfterRequest = w->statusPanel(2);
        } else if (run == 1) {
            bBackToDo = isToDo(b);
        }
    };
    convert();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(dButtonUsable);
    EXPECT_EQ(child.stops, 1);
    EXPECT_TRUE(panelAfterRequest.isEmpty());
    EXPECT_TRUE(bBackToDo);
    // B was cut off: no still frame from its file; the pass goes on newest first.
    ASSERT_EQ(child.runs.size(), 7);
    EXPECT_EQ(inputOf(child.runs[0]), b->item().SourcePath);
    EXPECT_EQ(inputOf(child.runs[1]), d->item().SourcePath);
    EXPECT_EQ(child.runs[2], stillFrameArguments(d->item().ConvertedPath, w->EdKeplopas->text().toInt(),
                                                 temporaryOutputPath(stillFramePath(d->item().ConvertedPath))));
    EXPECT_EQ(inputOf(child.runs[3]), b->item().SourcePath);
    EXPECT_EQ(inputOf(child.runs[5]), a->item().SourcePath);
    EXPECT_TRUE(isDone(a) && isDone(b) && isDone(d));
    EXPECT_EQ(w->UsageList.size(), 4);
}

TEST_F(EngineTest, ExitDuringARunLeavesTheItemToDoAndBooksItAfterTheUpload)
{
    useExpertMode();
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi");
    qsizetype recordsAtExit = -1;
    child.during = [&](int, const QStringList &) {
        (void)w->ToolButton4Click();
        recordsAtExit = w->UsageList.size();
    };
    convert();
    EXPECT_EQ(recordsAtExit, 0);
    EXPECT_EQ(w->UsageList.size(), 1);
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(child.stops, 1);
    EXPECT_TRUE(isToDo(b) && isToDo(a));
    EXPECT_FALSE(b->isBusy());
}

TEST_F(EngineTest, FailedRunsAreNotMarkedDoneAndNotRetriedInThePass)
{
    useExpertMode();
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi"), *c = addItem("C.avi");
    child.exitCodeFor = [](int run) { return run == 0 ? 1 : 0; };
    child.startsFor = [](int run) { return run != 1; };
    convert();
    ASSERT_EQ(child.runs.size(), 3);
    EXPECT_TRUE(isToDo(c));
    EXPECT_TRUE(c->log->toPlainText().contains("exit code 1"));
    // the run's last output stays, whole, above the failure line
    EXPECT_TRUE(c->log->toPlainText().startsWith("line2\nline3\nline4\nlast line\n"));
    EXPECT_TRUE(isToDo(b));
    EXPECT_TRUE(b->log->toPlainText().contains("could not be started"));
    EXPECT_TRUE(isDone(a));
    EXPECT_TRUE(w->Konvertal->isEnabled());

    // No output file although the encoder said all was well.
    child.exitCodeFor = nullptr;
    child.startsFor = nullptr;
    child.writeOutput = false;
    QFile::remove(c->item().ConvertedPath);
    pressOwnConvert(c);
    EXPECT_TRUE(isToDo(c));
    EXPECT_TRUE(c->log->toPlainText().contains("no output file"));
}

TEST_F(EngineTest, SettingsOfOutputPlaceStillFrameAndExpertModeAreStored)
{
    for (const char *typed : {"0", "abc", "-3", ""}) {
        w->EdKeplopas->setText(typed);
        EXPECT_EQ(w->EdKeplopas->text(), "1") << typed;
        EXPECT_EQ(w->ReadSetting("EdKeplopas->Text"), "1");
    }
    w->EdKeplopas->setText("15");
    EXPECT_EQ(w->ReadSetting("EdKeplopas->Text"), "15");

    w->ChBKeplopas->setChecked(true);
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
    QPointer<TFrKezelorekordF> b = addItem("B.avi");
    bool stillThereAfterClear = false;
    child.during = [&](int run, const QStringList &) {
        if (run != 0)
            return;
        w->ToolButton7Click();
        pumpEvents(20); // deferred deletes get their chance
        stillThereAfterClear = !b.isNull() && b->isHidden();
    };
    convert();

    EXPECT_EQ(child.runs.size(), 1); // the cleared list has nothing left to do
    EXPECT_TRUE(stillThereAfterClear);
    EXPECT_TRUE(w->itemFrames().isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
    EXPECT_TRUE(w->Konvertal->isEnabled());
    EXPECT_TRUE(w->statusPanel(0).isEmpty());
}

TEST_F(EngineTest, ANextItemRefusedAfterASettingChangeStillEndsThePass)
{
    choosePreset();
    TFrKezelorekordF *a = addItem("A.avi"), *b = addItem("B.avi");
    child.during = [&](int run, const QStringList &) {
        if (run == 0)
            w->CmbVideoBeallitas->setCurrentIndex(0); // no preset for the next item
    };
    convert();
    ASSERT_EQ(child.runs.size(), 1);
    EXPECT_EQ(dialogs.messages, QStringList{w->LangText("VideoKodekNemLettKivalasztva")});
    EXPECT_TRUE(isDone(b));
    EXPECT_TRUE(isToDo(a));
    EXPECT_TRUE(w->statusPanel(1).isEmpty());
    EXPECT_TRUE(w->statusPanel(2).isEmpty());
    EXPECT_TRUE(bannerInList());
    EXPECT_TRUE(w->Konvertal->isEnabled());
    EXPECT_TRUE(a->BtKonvertal->isEnabled() && a->BtDelRecord->isEnabled());
}

// A long chunk and then a failure: the log shows the newest lines after each
// chunk, and the reason at the end.
TEST_F(EngineTest, TheLogShowsItsNewestLinesAfterEachChunk)
{
    w->show();
    choosePreset();
    TFrKezelorekordF *a = addItem("A.avi");
    QString lines;
    for (int i = 0; i < 40; ++i)
        lines += QString("line %1\n").arg(i);
    child.chunks = QStringList{lines};
    child.exitCodeFor = [](int) { return 1; };
    bool newestInViewDuringRun = false;
    child.during = [&](int, const QStringList &) {
        QScrollBar *bar = a->log->verticalScrollBar();
        newestInViewDuringRun = bar->maximum() > 0 && bar->value() == bar->maximum();
    };
    convert();
    EXPECT_TRUE(newestInViewDuringRun);
    QScrollBar *bar = a->log->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_TRUE(a->log->document()->lastBlock().text().endsWith("The item is not converted."));
}
