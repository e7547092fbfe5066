/*
 * Tests of the main window from start-up to exit, each in its own temporary program folder, with
 * ScriptedDialogs recording what would have been shown. They cover how settings are read from and
 * written to velantrix.ini, including the fix-ups for bad stored values, how language switching
 * recaptions the window and stores its code, and how the About box picks its text. The close tests
 * attach CloseRecorder hooks in place of the upload, encoder stop and quit, so the order and the
 * state each close step saw can be compared. The last test starts the window over broken settings
 * files.
 */
#include "app/TFrmVelantrix_f.h"
#include <qcoro/qcorotask.h>
#include "common/RadioGroup.h"
#include "core/TFrKezelorekordF.h"
#include "core/Tabout_f.h"
#include "support/ProgramSupport.h"
#include "core/TFormOsszehasonlitF.h"
#include "common/JobRegistry.h"
#include "support/FakeMediaPlayer.h"
#include <QElapsedTimer>
#include <QPointer>
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

namespace {

// A program folder made with true, as in the tests that expect real captions, but with no
// velantrix.ini yet.
TEST(MainWindow, FirstStartWithoutSettings)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    TFrmVelantrix_f w;
    EXPECT_EQ(w.Host.mainWindow(), &w); // what the other windows reach
    EXPECT_EQ(w.Host.StartCounter, 0);
    // Host.StartCounter keeps the count found at start (0 here) while the file already holds the
    // next one, 1.
    EXPECT_EQ(w.ReadSetting("StartCounter"), "1");
    EXPECT_EQ(w.Host.LangCode, "ENG");
    EXPECT_FALSE(w.BannerClickable);
    EXPECT_TRUE(w.Host.UsageList.isEmpty());
    EXPECT_TRUE(w.Engine->RequestedItemName.isEmpty());
    EXPECT_EQ(w.Host.ProgramDir, dir.path());
    EXPECT_EQ(w.RbKonvertaltMappa->itemIndex(), 0);
    EXPECT_EQ(w.Logo->itemIndex(), 0);
    // Each loop streams the widget's object name so a failure names the field.
    for (QCheckBox *c : {w.ChBKeplopas, w.ChEnabledExpertMode, w.CheckBoxCutting})
        EXPECT_FALSE(c->isChecked()) << c->objectName().toStdString();
    EXPECT_EQ(w.EditStartCut->text(), "0");
    EXPECT_EQ(w.EditEndCut->text(), "0");
    EXPECT_EQ(w.EdKeplopas->text(), "1");
    // the fix-ups store what they put into the fields
    EXPECT_EQ(w.ReadSetting("EditStartCut->Text"), "0");
    EXPECT_EQ(w.ReadSetting("EditEndCut->Text"), "0");
    EXPECT_EQ(w.ReadSetting("EdKeplopas->Text"), "1");
    for (QComboBox *c : {w.CmbVideoBeallitas, w.CbFps, w.vbr, w.CbSampler, w.ComboBoxRotate, w.bitrate,
                         w.sample, w.CmbBastBoost, w.CbDaeabol})
        EXPECT_EQ(c->currentIndex(), 0) << c->objectName().toStdString();
    // Row 0 of vbr is "50", so the default is the lowest rate listed.
    EXPECT_EQ(w.vbr->currentText(), "50");
    for (QLineEdit *e : {w.TeMyVideoDir, w.EdLogoPath, w.TeExpertcmd, w.EdExpertExtens})
        EXPECT_TRUE(e->text().isEmpty()) << e->objectName().toStdString();
    EXPECT_EQ(w.windowTitle(), "ZuvoVideoConverter 1.0.30.3");
    EXPECT_EQ(w.Konvertal->text(), "Convert");
    EXPECT_EQ(w.PageControl1->currentIndex(), 0);
    // Both the version-check timer and the banner timer are running once the constructor returns.
    EXPECT_TRUE(w.newver->isActive());
    EXPECT_TRUE(w.logoget->isActive());
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

// The first window lives only inside the braces, so it is destroyed before the second is built;
// whatever it stored on the way must come back in the second.
TEST(MainWindow, ChoicesMadeByTheUserComeBackAtTheNextStart)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    {
        TFrmVelantrix_f w;
        // setCurrentIndex alone does not emit activated in Qt, so the lambda emits it by hand as a
        // user pick would.
        auto choose = [](QComboBox *c, const QString &text) {
            const int row = c->findText(text);
            c->setCurrentIndex(row);
            emit c->activated(row);
        };
        choose(w.CmbVideoBeallitas, "MKV  (h.264 / AAC)");
        choose(w.CbFps, "25");
        choose(w.vbr, "1500");
        choose(w.CbSampler, "640x480");
        choose(w.ComboBoxRotate, "90 Clockwise");
        choose(w.bitrate, "192");
        choose(w.sample, "48000");
        choose(w.CmbBastBoost, "Bass boost high");
        choose(w.CbDaeabol, "700");
        w.CheckBoxCutting->setChecked(true);
        w.EditStartCut->setText("5");
        w.EditEndCut->setText("30");
        w.ChBKeplopas->setChecked(true);
        w.EdKeplopas->setText("7");
        w.RbKonvertaltMappa->setItemIndex(1);
        w.TeMyVideoDir->setText("/videos/out");
    }
    TFrmVelantrix_f w;
    // The second start reads the 1 that the first start wrote.
    EXPECT_EQ(w.Host.StartCounter, 1);
    EXPECT_EQ(w.CmbVideoBeallitas->currentText(), "MKV  (h.264 / AAC)");
    EXPECT_EQ(w.CbFps->currentText(), "25");
    EXPECT_EQ(w.vbr->currentText(), "1500");
    EXPECT_EQ(w.CbSampler->currentText(), "640x480");
    EXPECT_EQ(w.ComboBoxRotate->currentText(), "90 Clockwise");
    EXPECT_EQ(w.bitrate->currentText(), "192");
    EXPECT_EQ(w.sample->currentText(), "48000");
    EXPECT_EQ(w.CmbBastBoost->currentText(), "Bass boost high");
    EXPECT_EQ(w.CbDaeabol->currentText(), "700");
    EXPECT_TRUE(w.CheckBoxCutting->isChecked());
    EXPECT_EQ(w.EditStartCut->text(), "5");
    EXPECT_EQ(w.EditEndCut->text(), "30");
    EXPECT_TRUE(w.ChBKeplopas->isChecked());
    EXPECT_EQ(w.EdKeplopas->text(), "7");
    EXPECT_EQ(w.RbKonvertaltMappa->itemIndex(), 1);
    EXPECT_EQ(w.TeMyVideoDir->text(), "/videos/out");
    // a file listed now gets the restored choices in its template
    const QString clip = dir.file("a.avi");
    // The clip is written before it is listed.
    dir.writeFile("a.avi", "x");
    w.AddFileToList(clip);
    // The newest item frame holds the template built for the clip just added.
    const QString tmpl = w.itemFrames().last()->item().CommandTemplate;
    // Each piece traces back to a choice above: vbr 1500 gives "-b 1500k", CbFps 25 gives "-r 25",
    // bitrate 192 gives " -ab 192k", sample 48000 gives " -ar 48000", CbSampler gives "-s
    // 640x480", the MKV row gives libx264, and checked cutting gives the cut placeholders.
    for (const char *piece : {"-vcodec libx264", "-b 1500k", "-r 25", " -ab 192k", " -ar 48000", "-s 640x480",
                              "-fs 734003200", " -ss <cut_start> -t <cut_length> ", "g=+6"})
        EXPECT_TRUE(tmpl.contains(QString::fromLatin1(piece))) << piece;
}

TEST(MainWindow, FourthStartRestoresStoredSettingsWithFixUps)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    // Valid values mixed with bad ones: row 7 for Logo is past its end, "yes" for a check box, "0"
    // and a quoted "0" for text fields, an empty start cut and a non-numeric combo row.
    dir.writeFile("velantrix.ini", "[Settings]\n"
                                   "StartCounter=3\n"
                                   "MyLang=HUN\n"
                                   "RbKonvertaltMappa->ItemIndex=1\n"
                                   "Logo->ItemIndex=7\n"
                                   "TeMyVideoDir->Text=/videos/out\n"
                                   "ChBKeplopas->Checked=-1\n"
                                   "CheckBoxCutting->Checked=yes\n"
                                   "EdLogoPath->Text=0\n"
                                   "TeExpertcmd->Text=\"0\"\n"
                                   "EdExpertExtens->Text=mkv\n"
                                   "EditStartCut->Text=\n"
                                   "EditEndCut->Text=12\n"
                                   "CmbVideoBeallitas->ItemIndex=abc\n");
    TFrmVelantrix_f w;
    EXPECT_EQ(w.Host.StartCounter, 3);
    // Stored 3, read back as 3, and the file now holds 4.
    EXPECT_EQ(w.ReadSetting("StartCounter"), "4");
    EXPECT_EQ(w.Host.LangCode, "HUN");
    EXPECT_EQ(w.Konvertal->text(), QString::fromUtf8("Konvertálás"));
    EXPECT_EQ(w.RbKonvertaltMappa->itemIndex(), 1);
    EXPECT_EQ(w.Logo->itemIndex(), 0) << "a row past the end falls back to row 0";
    EXPECT_EQ(w.TeMyVideoDir->text(), "/videos/out");
    // A stored -1 counts as checked, while "yes" in the next line leaves the box unchecked.
    EXPECT_TRUE(w.ChBKeplopas->isChecked());
    EXPECT_FALSE(w.CheckBoxCutting->isChecked());
    // A stored 0, plain or quoted, comes back as an empty field.
    EXPECT_EQ(w.EdLogoPath->text(), "");
    EXPECT_EQ(w.TeExpertcmd->text(), "");
    EXPECT_EQ(w.EdExpertExtens->text(), "mkv");
    // The empty start cut is filled with "0" and the unreadable combo row falls back to 0.
    EXPECT_EQ(w.EditStartCut->text(), "0");
    EXPECT_EQ(w.EditEndCut->text(), "12");
    EXPECT_EQ(w.CmbVideoBeallitas->currentIndex(), 0);
}

// DE is kept as the code and used as the section name in the language file; that section has no
// entries, so every looked-up text reads "0".
TEST(MainWindow, UnknownLanguageCodeIsUsedAsSection)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    dir.writeFile("velantrix.ini", "[Settings]\nMyLang=DE\n");
    TFrmVelantrix_f w;
    EXPECT_EQ(w.Host.LangCode, "DE");
    EXPECT_EQ(w.Konvertal->text(), "0");
    EXPECT_EQ(w.GroupBox1->title(), "0");
    EXPECT_EQ(w.onlyAudioText(), "0");
}

TEST(MainWindow, WithoutLanguageFileEveryCaptionIsZero)
{
    // No true here, so every caption looked up reads "0".
    TempProgramDir dir;
    ScriptedDialogs dialogs;
    TFrmVelantrix_f w;
    EXPECT_EQ(w.ToolButton1->text(), "0");
    EXPECT_EQ(w.ToolButton4->text(), "0");
    EXPECT_EQ(w.PageControl1->tabText(0), "0");
    EXPECT_EQ(w.BtDvdRip->text(), "dvd rip"); // not translated
}

// Each language item must set and store the code, recaption the window and start the banner timer
// again.
TEST(MainWindow, LanguageSwitchChangesCaptionsAndStoresTheCode)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    TFrmVelantrix_f w;
    // Taken before any switch, so the English text is checked against the first start.
    const QString audioAtStart = w.onlyAudioText();
    struct Step
    {
        QAction *item;
        const char *code, *convert, *exit, *tab;
    };
    const Step steps[] = {
        {w.HUN, "HUN", "Konvertálás", "Kilépés", "Konvertálás"},
        {w.Romanian1, "RO", "Convertește", "Ieșire", "Conversie"},
        {w.ENG, "ENG", "Convert", "Exit", "Conversion"},
    };
    for (const Step &s : steps) {
        // Stopped first, so isActive afterwards proves the trigger started it.
        w.logoget->stop();
        s.item->trigger();
        EXPECT_EQ(w.Host.LangCode, s.code);
        EXPECT_EQ(w.ReadSetting("MyLang"), s.code);
        EXPECT_EQ(w.Konvertal->text(), QString::fromUtf8(s.convert));
        EXPECT_EQ(w.ToolButton4->text(), QString::fromUtf8(s.exit));
        EXPECT_EQ(w.PageControl1->tabText(0), QString::fromUtf8(s.tab));
        EXPECT_TRUE(w.logoget->isActive()) << "the banner is fetched again";
    }
    // The menu title stays the same in each language, led by two U+200B characters.
    EXPECT_EQ(w.languages1->title(), QString::fromUtf8("\u200B\u200Blanguages"));
    EXPECT_EQ(audioAtStart, "Audio only");
}

// Opens the About box and closes it as soon as it shows; returns its text.
QString openAbout(const TestProgram &program)
{
    // The zero-delay timer is queued before the trigger. It sets shown only if the box is visible
    // when the timer fires, then closes it with reject.
    Tabout_f &about = program.windows.about();
    bool shown = false;
    QTimer::singleShot(0, &about, [&] {
        shown = about.isVisible();
        about.reject();
    });
    program.main().ToolButton3->trigger();
    EXPECT_TRUE(shown);
    return about.RichEdit1->toPlainText();
}

// The About box reads "<code>about.txt" from the program folder as plain text. A missing file
// leaves the text it showed last, and a code holding a slash reads no file.
TEST(AboutBox, ShowsTheFileOfTheCurrentLanguageOrKeepsItsText)
{
    TempProgramDir dir;
    ScriptedDialogs dialogs;
    // The markup is expected back as typed, so the text is not read as rich text.
    dir.writeFile("ENGabout.txt", "English about\n<b>not rich</b>");
    QDir(dir.path()).mkdir("sub");
    // The folder gets a file that a code such as "sub/HUN" would reach.
    dir.writeFile("sub/HUNabout.txt", "must not be read");
    TestProgram program;
    TFrmVelantrix_f &w = program.main();
    Tabout_f &about = program.windows.about();
    ASSERT_EQ(about.parentWidget(), &w); // made at start-up, with the main window
    EXPECT_EQ(about.windowTitle(), "About ZuvoVideoConverter");
    EXPECT_EQ(about.size(), QSize(591, 377));
    EXPECT_TRUE(about.RichEdit1->isReadOnly());

    w.HUN->trigger(); // no HUN file: first opening is empty
    EXPECT_EQ(openAbout(program), "");
    w.ENG->trigger();
    EXPECT_EQ(openAbout(program), "English about\n<b>not rich</b>");
    w.HUN->trigger(); // keeps what it showed last
    EXPECT_EQ(openAbout(program), "English about\n<b>not rich</b>");
    // The code is set directly, bypassing the language items.
    w.Host.LangCode = "sub/HUN"; // a code unfit for a file name reads no file
    EXPECT_EQ(openAbout(program), "English about\n<b>not rich</b>");
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(AboutBox, ShippedTextsLoad)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    TestProgram program;
    TFrmVelantrix_f &w = program.main();
    for (QAction *lang : {w.ENG, w.HUN, w.Romanian1}) {
        lang->trigger();
        // Every shipped About text opens with the program name, and a failure names the language
        // code.
        EXPECT_TRUE(openAbout(program).startsWith("ZuvoVideoConverter")) << w.Host.LangCode.toStdString();
    }
}

// Records the close steps in order, with the state each step saw.
struct CloseRecorder
{
    // One entry per step, holding the values the step saw.
    QStringList steps;
    void attach(TFrmVelantrix_f &w, bool encoderThrows = false)
    {
        // Runs first, so ConversionAborted is still 0 when the upload starts.
        w.statsUploadHook = [this, &w]() -> QCoro::Task<> {
            steps << QString("upload aborted=%1").arg(w.Engine->ConversionAborted);
            co_return;
        };
        // Sees the abort already set and the item still "busy". With encoderThrows it throws, to
        // show that later steps still run.
        w.encoderStopHook = [this, &w, encoderThrows] {
            steps << QString("encoder aborted=%1 item=%2").arg(w.Engine->ConversionAborted).arg(w.Engine->RequestedItemName);
            if (encoderThrows)
                throw std::runtime_error("gone");
        };
        // By the time closingRuns is emitted the requested item has become "stop".
        QObject::connect(&w, &TFrmVelantrix_f::closingRuns, &w,
                         [this, &w] { steps << "rip item=" + w.Engine->RequestedItemName; });
        // Replaces the real quit so the test process keeps running.
        w.quitHook = [this] { steps << "quit"; };
    }
};

// The exact sequence one close must produce: upload, abort and encoder stop, the closingRuns
// signal, then quit.
const QStringList kCloseOrder = {"upload aborted=0", "encoder aborted=1 item=busy", "rip item=stop",
                                 "quit"};

TEST(ClosePath, ExitItemRunsTheStepsInOrderOnce)
{
    TempProgramDir dir;
    ScriptedDialogs dialogs;
    TFrmVelantrix_f w;
    settleJobs(); // the start-up jobs (the encoder list) are over
    CloseRecorder r;
    r.attach(w);
    // A marked item name shows when the close path replaces it.
    w.Engine->RequestedItemName = "busy";
    w.ToolButton4->trigger();
    EXPECT_EQ(r.steps, kCloseOrder);
    // The steps must not repeat after the exit item has run them.
    w.close(); // the window's close after the exit item runs nothing again
    EXPECT_EQ(r.steps, kCloseOrder);
}

// A close event must be accepted and run the same four steps. The throwing encoder step must not
// stop the later ones or show a message, and the exit item afterwards adds nothing.
TEST(ClosePath, CloseBoxRunsTheSameStepsAndErrorsAreIgnored)
{
    TempProgramDir dir;
    ScriptedDialogs dialogs;
    TFrmVelantrix_f w;
    settleJobs(); // the start-up jobs (the encoder list) are over
    CloseRecorder r;
    r.attach(w, true);
    w.Engine->RequestedItemName = "busy";
    w.show();
    QCloseEvent ev;
    QApplication::sendEvent(&w, &ev);
    EXPECT_TRUE(ev.isAccepted());
    EXPECT_EQ(r.steps, kCloseOrder);
    w.ToolButton4->trigger();
    EXPECT_EQ(r.steps, kCloseOrder);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST(ClosePath, ExitEndsTheMessageLoop)
{
    TempProgramDir dir;
    ScriptedDialogs dialogs;
    TFrmVelantrix_f w;
    settleJobs(); // the start-up jobs (the encoder list) are over
    w.statsUploadHook = nullptr;
    w.show();
    bool timedOut = false;
    // The trigger is queued so it runs inside the loop that exec starts below.
    QTimer::singleShot(0, &w, [&] { w.ToolButton4->trigger(); });
    // After 5000 ms the guard ends the loop with 1 and marks the test as timed out.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        timedOut = true;
        QApplication::exit(1);
    });
    guard.start(5000);
    QApplication::exec();
    EXPECT_FALSE(timedOut);
}

// Close while the compare player waits for its players to start: the wait
// ends as it would, nothing of the compare window is freed, and the
// program quits.
TEST(ClosePath, CloseDuringTheComparePlayersWait)
{
    TempProgramDir dir;
    ScriptedDialogs dialogs;
    // The compare window's players are fakes from this factory.
    FakePlayerFactory players;
    TFrmVelantrix_f w;
    settleJobs(); // the start-up jobs (the encoder list) are over
    QPointer<TFormOsszehasonlitF> compare = new TFormOsszehasonlitF(&w);
    compare->OrigVideoPath = dir.file("a.avi");
    compare->ConvertedVideoPath = dir.file("a.aviTo.mp4");
    compare->show();
    int quits = 0;
    w.quitHook = [&] { ++quits; };
    w.statsUploadHook = nullptr;
    // The play coroutine is left running: it disables its button and holds one registered job
    // while it waits.
    auto play = compare->ToolButton1Click();
    EXPECT_FALSE(compare->ToolButton1->isEnabled());
    EXPECT_EQ(jobs().count(), 1);
    QElapsedTimer clock;
    clock.start();
    QCoro::waitFor(w.ToolButton4Click());
    // Closing must not sit out the full close wait.
    EXPECT_LT(clock.elapsed(), TFrmVelantrix_f::kCloseWaitMs);
    EXPECT_EQ(quits, 1);
    // The close leaves no registered job behind.
    EXPECT_EQ(jobs().count(), 0);
    // The play coroutine then runs to its end on a window that still exists, and enables its
    // button again.
    QCoro::waitFor(play);
    ASSERT_TRUE(compare);
    EXPECT_TRUE(compare->ToolButton1->isEnabled());
    compare->hide();
}

// name labels each failure, make damages the settings file, and messages is the expected number of
// dialogs.
struct CorruptCase
{
    const char *name;
    std::function<void(TempProgramDir &)> make;
    int messages;
};

// Three damaged settings files. Start-up must always fall back to counter 0 and English. Where the
// file cannot be written, exactly one "Unable to write to" message appears and the bytes stay
// unchanged. Where it can be written, nothing is shown and the next start reads 1.
TEST(CorruptSettings, StartUpNeverFails)
{
    const CorruptCase cases[] = {
        {"folder in its place", [](TempProgramDir &d) { QDir(d.path()).mkdir("velantrix.ini"); }, 1},
        {"binary junk", [](TempProgramDir &d) {
             // The explicit length keeps the embedded zero bytes, which would otherwise end the
             // string at the first one. The MyLang line inside is not honoured, since LangCode
             // stays ENG.
             d.writeFile("velantrix.ini", QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00\x00 MyLang=HUN\n", 21));
         }, 1},
        {"text junk", [](TempProgramDir &d) {
             // The section header is never closed, so StartCounter=x sits in no valid section.
             d.writeFile("velantrix.ini", "\xff\xfe garbage ]]][[[\n===\n[Settings\nStartCounter=x\n");
         }, 0},
    };
    for (const CorruptCase &c : cases) {
        TempProgramDir dir(true);
        ScriptedDialogs dialogs;
        c.make(dir);
        // Taken before the window touches the file, for the comparisons below.
        const QByteArray before = fileBytes(dir.file("velantrix.ini"));
        {
            TFrmVelantrix_f w;
            EXPECT_EQ(w.Host.StartCounter, 0) << c.name;
            EXPECT_EQ(w.Host.LangCode, "ENG") << c.name;
            EXPECT_EQ(w.Konvertal->text(), "Convert") << c.name;
            w.ENG->trigger(); // a second failing write shows nothing more
        }
        // Counted after the window is destroyed, so any write it makes while being destroyed is
        // counted too.
        EXPECT_EQ(dialogs.messages.size(), c.messages) << c.name;
        if (c.messages == 1) {
            EXPECT_EQ(dialogs.messages[0], "Unable to write to " + dir.file("velantrix.ini"));
            EXPECT_EQ(fileBytes(dir.file("velantrix.ini")), before) << c.name;
        } else {
            TFrmVelantrix_f again;
            EXPECT_EQ(again.Host.StartCounter, 1) << c.name;
            // The next start found 1, and the file still begins with the junk, so the setting was
            // written after it.
            EXPECT_TRUE(fileBytes(dir.file("velantrix.ini")).startsWith(before)) << c.name;
        }
    }
}

} // namespace
