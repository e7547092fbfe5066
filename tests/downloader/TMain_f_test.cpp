/*
 * Drives the downloader window TMain_f through a Fixture that stores settings, scripts message and
 * folder dialogs, and fakes the DLNA server, a media player and the host program. Most tests store
 * settings with f.store, build a window with f.make(), run its coroutine handlers to completion
 * with QCoro::waitFor, and then check the log (logLines), the status panels, the stored settings
 * and what the fakes recorded. A stored value read back with f.stored ends in "\r\n", and a ticked
 * box is stored as "-1" and an unticked one as "0". The close-path tests start a handler without
 * awaiting it and stop every job through the shared jobs() registry. They wait for it to go idle
 * and only then await the task.
 */
#include "DownloaderServer.h"
#include "DownloaderWindowSupport.h"
#include "app/TFrmVelantrix_f.h"
#include "core/TFrKezelorekordF.h"
#include "support/FakeMediaPlayer.h"
#include "support/ProgramSupport.h"
#include "DownloaderTestSupport.h"
#include "common/Application.h"
#include "common/JobRegistry.h"
#include "core/WebServices.h"
#include "downloader/TConversionTypes.h"
#include "downloader/TItemFrame_f.h"
#include "downloader/TListProcessor.h"
#include "downloader/TMain_f.h"
#include "support/FakeHost.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <qcoro/qcorotimer.h>


TEST(TMain_f, ControlsAndTexts)
{
    Fixture f;
    auto w = f.make();
    EXPECT_TRUE(w->windowTitle().startsWith("Zuvo YouTube Downloader - V1.3"));
    // The window has no maximise button; its size is checked separately after show.
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(w->findChild<QPushButton *>("ButtonExec")->text(), "Load playlis or video url");
    EXPECT_EQ(w->findChild<QPushButton *>("Button2")->text(), "Dowbload && progress");
    EXPECT_EQ(w->findChild<QCheckBox *>("CheckBox1")->text(), "Check all");
    EXPECT_EQ(w->findChild<QPushButton *>("Button1")->text(), "Open");
    EXPECT_EQ(w->findChild<QCheckBox *>("cbRestarIfDownloaded")->text(),
              "DLNA server rescean the destenation directory if the download was ready");
    EXPECT_EQ(w->findChild<QCheckBox *>("cbDlnaStarOnBoot")->text(), "Media content sharing for smart televisions");
    EXPECT_EQ(w->findChild<QPushButton *>("bnRescean")->text(), "Start / Rescean with restart DLNA");
    EXPECT_EQ(w->findChild<QPushButton *>("Button6")->text(), "Stop DLNA");
    EXPECT_EQ(w->findChild<QPushButton *>("Button3")->text(), "Update Youtube-dl engine");
    EXPECT_NE(w->findChild<QLineEdit *>("EditVideoUrl"), nullptr);
    EXPECT_NE(w->findChild<QScrollArea *>("ScrDetais"), nullptr);
    // The log does not wrap, and its first line is a fixed header that later tests use to tell an
    // otherwise empty log.
    EXPECT_EQ(w->mmLog->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(logLines(*w).first(), "Downloader logs");
    // Panels 0 and 2 are labels, and panels 1 and 3 hold the total and processed counts, both "0"
    // before any batch.
    EXPECT_EQ(w->panelText(0), "Total:");
    EXPECT_EQ(w->panelText(1), "0");
    EXPECT_EQ(w->panelText(2), "Processed:");
    EXPECT_EQ(w->panelText(3), "0");

    // A frame built on its own already has its fixed 700x113 size and its 142x100 picture area.
    TItemFrame_f frame;
    EXPECT_EQ(frame.size(), QSize(700, 113));
    EXPECT_EQ(frame.chDownload->text(), " Download");
    EXPECT_EQ(frame.BtDelete->text(), "Delet item");
    EXPECT_EQ(frame.BtDownload->text(), "Download");
    EXPECT_EQ(frame.Image1->size(), QSize(142, 100));
    // Titles are plain text, so an HTML-looking video title shows literally (see the listing
    // test).
    EXPECT_EQ(frame.LbTitle->textFormat(), Qt::PlainText);
}

TEST(TMain_f, AWholeItemFrameFitsTheWorkspaceAtTheWindowsSize)
{
    // The settings tabs keep their own height; the room left goes to the
    // frames, so that one frame with its delete button shows whole.
    Fixture f;
    // Storing an existing output folder avoids the folder message box that a window with nothing
    // stored shows.
    f.store("EditDestDir", f.makeOutput());
    auto w = f.make();
    w->show();
    w->layout()->activate();
    // After show and layout activation the window is 755x442, and the scroll viewport is at least
    // one frame height tall.
    EXPECT_EQ(w->size(), QSize(755, 442));
    EXPECT_GE(w->ScrDetais->viewport()->height(), TItemFrame_f::kHeight);
}

TEST(TMain_f, CreationWithNothingStoredUsesTheModulesOwnFolder)
{
    Fixture f;
    auto w = f.make();
    // With nothing stored, exactly one box asks for the folder, and the user's work folder is then
    // shown and written back to the settings.
    EXPECT_EQ(f.dialogs.messages, QStringList({"Please set Zuvo Youtube Downloader output folder."}));
    EXPECT_EQ(w->EditDestDir->text(), f.user.work());
    EXPECT_EQ(f.stored("EditDestDir"), f.user.work() + "\r\n");
    ASSERT_NE(w->ListProcessor(), nullptr);
    // All 8 conversion types are loaded, with index 0 selected by default.
    EXPECT_EQ(w->ComboBoxConvertType->count(), 8);
    EXPECT_EQ(w->ComboBoxConvertType->currentText(), "Download and convert later with ZuvoVideoConverter");
    // The update timer runs the version check (TmrUpdateTimer) every 3000 ms.
    EXPECT_TRUE(w->TmrUpdate->isActive());
    EXPECT_EQ(w->TmrUpdate->interval(), 3000);
    EXPECT_TRUE(QFileInfo(f.user.work() + "AudioVideo").isDir());
    // No DLNA start happens while the start-on-boot box was never stored as ticked.
    EXPECT_TRUE(f.dlna.starts.isEmpty());
}

TEST(TMain_f, AMissingOutputFolderLeavesTheWindowWithoutEngine)
{
    Fixture f;
    // The stored folder does not exist, so creation shows a different box, leaves the engine null,
    // the type list empty and the timer stopped.
    f.store("EditDestDir", f.user.dir.path() + "/gone");
    f.store("ComboBoxConvertType", "4");
    auto w = f.make();
    EXPECT_EQ(f.dialogs.messages, QStringList({"Please set correct output folder."}));
    EXPECT_EQ(w->ListProcessor(), nullptr);
    EXPECT_EQ(w->ComboBoxConvertType->count(), 0);
    EXPECT_FALSE(w->TmrUpdate->isActive());
    // Handlers that need the engine do nothing.
    w->EditVideoUrl->setText("http://127.0.0.1:9/x");
    // Without an engine the load handler returns at once and logs nothing past the header.
    QCoro::waitFor(w->ButtonExecClick());
    EXPECT_EQ(logLines(*w), QStringList({"Downloader logs"}));
    w->close();
    // No type was chosen: the stored one stays for the next window.
    EXPECT_EQ(f.stored("ComboBoxConvertType"), "4\r\n");
    // Closing the window stops the DLNA server once.
    EXPECT_EQ(f.dlna.stops, 1);
}

TEST(TMain_f, AnExistingFolderIsLaidOutAndTheStoredTypeSelected)
{
    struct Case
    {
        QString stored;
        int index;
    };
    // Stored "6" and "7" select those indices, while "8" (past the last index 7), "-1" and a
    // non-number all fall back to index 0.
    for (const Case &c : {Case{"6", 6}, Case{"7", 7}, Case{"8", 0}, Case{"-1", 0}, Case{"x", 0}}) {
        Fixture f;
        const QString out = f.makeOutput();
        // Blanks around the stored folder are trimmed: the engine's output folder is exactly out.
        f.store("EditDestDir", "  " + out + "  ");
        f.store("ComboBoxConvertType", c.stored);
        auto w = f.make();
        EXPECT_TRUE(f.dialogs.messages.isEmpty());
        EXPECT_EQ(w->ComboBoxConvertType->currentIndex(), c.index) << c.stored.toStdString();
        EXPECT_EQ(w->DefParams()->OutPutDir(), out);
        EXPECT_TRUE(QFileInfo(out + "/Audio").isDir());
        // Closing (here with Escape's reject) stores the index and frees the
        // engine at once (no job runs).
        w->reject();
        EXPECT_EQ(f.stored("ComboBoxConvertType"), QString::number(c.index) + "\r\n");
        EXPECT_EQ(w->ListProcessor(), nullptr);
        EXPECT_EQ(w->DefParams(), nullptr);
    }
}

TEST(TMain_f, RestoredDlnaBoxesStoreThemselvesAndStartTheServer)
{
    Fixture f(true);
    const QString out = f.makeOutput();
    f.store("EditDestDir", out);
    // The start-on-boot box is stored unticked, yet after creation both boxes are ticked and
    // stored as "-1". The server starts once on the output folder and logs its started line.
    f.store("cbDlnaStarOnBoot", "0");
    f.store("cbRestarIfDownloaded", "-1");
    auto w = f.make();
    EXPECT_TRUE(w->cbDlnaStarOnBoot->isChecked());
    EXPECT_TRUE(w->cbRestarIfDownloaded->isChecked());
    EXPECT_EQ(f.stored("cbDlnaStarOnBoot"), "-1\r\n");
    EXPECT_EQ(f.stored("cbRestarIfDownloaded"), "-1\r\n");
    EXPECT_EQ(f.dlna.starts, QStringList({out}));
    EXPECT_TRUE(logLines(*w).contains("DLNA started, started. Stream available within a few seconds."));

    // Unticking the restart box leaves the other one.
    w->cbRestarIfDownloaded->setChecked(false);
    EXPECT_TRUE(w->cbDlnaStarOnBoot->isChecked());
    EXPECT_EQ(f.stored("cbRestarIfDownloaded"), "0\r\n");

    // A start that fails logs its own line, not the started one.
    f.dlna.startWorks = false;
    w->mmLog->clear();
    w->bnRescean->click();
    EXPECT_EQ(logLines(*w), QStringList({"DLNA server failed: port busy"}));
    w->Button6->click();
    EXPECT_EQ(logLines(*w).last(), "DLNA stopped.");
    // When the server is not installed, the rescan button shows a message box instead of a log
    // line.
    f.dlna.installed = false;
    w->bnRescean->click();
    EXPECT_EQ(f.dialogs.messages.last(), "The DLNA server is not installed: install the Debian package minidlna.");
}

TEST(TMain_f, TheHookWritesIntoTheNewestWindowsLog)
{
    Fixture f;
    // Two windows exist, and the exception hook writes only into the newer one, w.
    auto older = f.make();
    auto w = f.make();
    QPushButton failing("fail");
    // The exception escapes a slot of a button outside both windows. It is logged as "<class>:
    // <message>", and w's address field is left read-only.
    QObject::connect(&failing, &QPushButton::clicked, [] { throw std::runtime_error("boom"); });
    click(&failing);
    EXPECT_EQ(logLines(*w).last(), "QPushButton: boom");
    EXPECT_TRUE(w->EditVideoUrl->isReadOnly());
    EXPECT_FALSE(logLines(*older).contains("QPushButton: boom"));
    // No box: only the folder box of the first creation.
    EXPECT_EQ(f.dialogs.messages, QStringList({"Please set Zuvo Youtube Downloader output folder."}));

    // A guarded handler of the window reports its sender's class the same way.
    w->close();
    // Even after w is closed, the hook still writes into its log, so the line is there twice.
    click(&failing);
    EXPECT_EQ(logLines(*w).count("QPushButton: boom"), 2);

    // The window goes: the hook falls back to nothing, no crash.
    w.reset();
    // Clears the application-wide handler before the Fixture goes, so no later code calls the hook
    // of a destroyed window.
    Application::setExceptionHandler({});
}

TEST(TMain_f, EmptyAddressAndABatchWithNothingMarked)
{
    Fixture f;
    f.store("EditDestDir", f.makeOutput());
    auto w = f.make();
    // An address of blanks only counts as empty, and the field stays editable afterwards.
    w->EditVideoUrl->setText("   ");
    QCoro::waitFor(w->ButtonExecClick());
    EXPECT_EQ(logLines(*w).last(), "URL address empty");
    EXPECT_FALSE(w->EditVideoUrl->isReadOnly());

    // With the restart box ticked, a batch with nothing marked still starts the server once
    // (starts was cleared first), and both counters stay "0".
    w->cbRestarIfDownloaded->setChecked(true);
    f.dlna.starts.clear();
    QCoro::waitFor(w->Button2Click());
    EXPECT_EQ(logLines(*w).last(), "Please, mark one or more elements (with checkbox)");
    EXPECT_EQ(f.dlna.starts.size(), 1);
    EXPECT_EQ(w->panelText(1), "0");
    EXPECT_EQ(w->panelText(3), "0");
}

TEST(TMain_f, OpenStoresThePickedFolderAndRefusesARelativeOne)
{
    Fixture f(true);
    auto w = f.make();
    const QString out = f.makeOutput();
    // Open takes the next scripted folder answer. That folder becomes the edit text, the stored
    // setting and the engine's output folder, and its AudioVideo subfolder is created.
    f.dialogs.folderAnswers.push_back(out);
    w->Button1->click();
    EXPECT_EQ(w->EditDestDir->text(), out);
    EXPECT_EQ(f.stored("EditDestDir"), out + "\r\n");
    EXPECT_EQ(w->DefParams()->OutPutDir(), out);
    EXPECT_TRUE(QFileInfo(out + "/AudioVideo").isDir());

    w->EditDestDir->setText("relative/folder");
    // With no scripted answer left, the dialog counts as cancelled and the typed relative path is
    // refused. The engine keeps the earlier folder.
    w->Button1->click(); // cancelled: the typed text is used, and refused
    EXPECT_EQ(w->DefParams()->OutPutDir(), out);
    EXPECT_TRUE(logLines(*w).last().startsWith("The output folder must be an absolute path: relative/folder"));
}

TEST(TMain_f, VersionCheck)
{
    Fixture f;
    TestHttpServer server;
    // The fake server serves the version file: only its first line, "1.3.7", is reported as the
    // release.
    server.set("/vevorurarodozururirad/version.txt", "1.3.7\r\n<b>news</b>\r\n");
    // The WebServiceBase setting is the base address that the version file path is appended to.
    f.host.settings.WriteSetting("WebServiceBase", server.base());
    auto w = f.make();
    QCoro::waitFor(w->TmrUpdateTimer());
    // One check also stops the timer, so the check runs once per window.
    EXPECT_FALSE(w->TmrUpdate->isActive());
    QStringList lines = logLines(*w);
    EXPECT_EQ(lines.mid(lines.size() - 2),
              QStringList({"Version check  start:", "Version check  ok, last release: 1.3.7"}));
    EXPECT_EQ(server.targets(), QList<QByteArray>({"/vevorurarodozururirad/version.txt"}));

    // No server address: no request, both lines.
    f.host.settings.WriteSetting("WebServiceBase", "");
    w->mmLog->clear();
    QCoro::waitFor(w->TmrUpdateTimer());
    EXPECT_EQ(logLines(*w), QStringList({"Version check  start:", "Version check  ok, last release: "}));
    EXPECT_EQ(server.requests.size(), 1);

    // A long answer with controls: one line, at most 100 characters.
    f.host.settings.WriteSetting("WebServiceBase", server.base());
    // A control byte followed by 301 further characters still comes back as at most 100
    // characters.
    server.set("/vevorurarodozururirad/version.txt", QByteArray("\x01v") + QByteArray(300, '9'));
    EXPECT_EQ(QCoro::waitFor(w->GetNewVersion(w->versionAddress())).size(), 100);
}

TEST(TMain_f, ClosingDuringAListingFreesNothingUntilItReturns)
{
    Fixture f;
    // The fake yt-dlp script in the program folder lists the ids in ids.txt; the test relies on
    // the listing still running at close (busy() is 1).
    writeFakeYtDlp(f.prog);
    f.prog.writeFile("ids.txt", "abc\n");
    f.prog.writeFile("sleep-feed", "1");
    f.store("EditDestDir", f.makeOutput());
    auto w = f.make();
    w->EditVideoUrl->setText("http://127.0.0.1:9/feed");
    // The task is not awaited: it runs until its first suspension and then holds the window busy.
    QCoro::Task<> listing = w->ButtonExecClick();
    EXPECT_EQ(w->busy(), 1);
    w->close();
    EXPECT_TRUE(w->closed());
    // Closing marks the window closed and stores type index 0. The engine stays alive because the
    // running listing still uses it.
    EXPECT_NE(w->ListProcessor(), nullptr); // still held by the listing
    EXPECT_EQ(f.stored("ComboBoxConvertType"), "0\r\n");
    QCoro::waitFor(std::move(listing));
    EXPECT_EQ(w->busy(), 0);
    // Once the listing returns, the engine, the settings and every frame are released.
    EXPECT_EQ(w->ListProcessor(), nullptr);
    EXPECT_EQ(w->DefParams(), nullptr);
    EXPECT_TRUE(w->frames().isEmpty());
    // The frames are removed with deferred deletes, so events are pumped before the window goes.
    pumpEvents(20); // the frames' deferred deletes
}

TEST(TMain_f, TheToolbarOpensANewModalWindowWhoseHandOverReachesTheList)
{
    // This test builds the whole program instead of a Fixture; the fake DLNA hooks are passed in
    // and the player factory is only created.
    TempProgramDir prog;
    ScriptedDialogs dialogs;
    FakeDlna dlna;
    FakePlayerFactory players;
    const QString file = prog.file("got.mp4");
    prog.writeFile("got.mp4", "video");
    {
        // The window's default folders are the user's: in a temporary home.
        TestProgram program(dlna.hooks());
        TFrmVelantrix_f &main = program.main();
        // Windows that exist before any toolbar click (a hidden one) are left out of the count
        // below.
        const QList<TMain_f *> atStart = main.findChildren<TMain_f *>(); // the hidden one
        int runs = 0;
        // finish runs inside the modal loop, because each single shot is queued before the
        // blocking ToolButton12Click call. It hands over one existing and one missing file and
        // then closes the window.
        auto finish = [&] {
            auto *w = qobject_cast<TMain_f *>(QApplication::activeModalWidget());
            ASSERT_NE(w, nullptr);
            ++runs;
            EXPECT_TRUE(w->isModal());
            w->Converted(file);
            w->Converted(prog.file("missing.mp4"));
            w->close();
        };
        QTimer::singleShot(0, &main, finish);
        main.ToolButton12Click();
        QTimer::singleShot(0, &main, finish);
        main.ToolButton12Click();
        // Each of the two openings ran finish once, and each left its own hidden, closed window
        // behind.
        EXPECT_EQ(runs, 2);
        QList<TMain_f *> windows = main.findChildren<TMain_f *>();
        for (TMain_f *w : atStart)
            windows.removeOne(w);
        ASSERT_EQ(windows.size(), 2); // one per opening, kept hidden
        for (TMain_f *w : windows) {
            EXPECT_TRUE(w->isHidden());
            EXPECT_TRUE(w->closed());
        }
        // Only the existing file reaches the list, once per opening: two frames, the first with
        // got.mp4 as its source.
        ASSERT_EQ(main.itemFrames().size(), 2);
        EXPECT_EQ(main.itemFrames()[0]->item().SourcePath, file);
        // Opening the window also creates the program's tmp folder under the temporary home's data
        // folder.
        EXPECT_TRUE(QFileInfo(program.home.path() + "/data/VevoRurArodOzururirad/tmp").isDir());
    }
}

TEST(TMain_fYtDlp, ListingMakesFramesThatDownloadAndConvert)
{
    // The test is skipped unless both real tools are installed.
    REQUIRE_TOOL(ytdlp, "yt-dlp");
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    Fixture f;
    TestHttpServer server;
    const QString clip = f.prog.file("clip.mp4");
    ASSERT_TRUE(makeClip(clip, 1));
    QFile clipFile(clip);
    ASSERT_TRUE(clipFile.open(QIODevice::ReadOnly));
    server.set("/media/abc.mp4", clipFile.readAll());
    server.set("/thumb/abc.jpg", jpegPicture(1280, 720));
    server.set("/thumb/def.jpg", jpegPicture(1280, 720, Qt::darkRed));
    // Two watch pages and a feed that lists both ids; def's page title is HTML-escaped.
    addPage(server, {"abc", "Clip abc", "/thumb/abc.jpg"});
    addPage(server, {"def", "Clip &lt;b&gt;def&lt;/b&gt;", "/thumb/def.jpg"});
    addFeed(server, "/feed.rss", {"abc", "def"});
    const QString out = f.makeOutput();
    f.store("EditDestDir", out);
    auto w = f.make();
    ASSERT_NE(w->ListProcessor(), nullptr);
    // Watch pages are fetched from the test server, as "<base>/v/<id>".
    w->ListProcessor()->WatchAddressPrefix = server.base() + "/v/";
    QStringList converted;
    QObject::connect(w.get(), &TMain_f::OnConverted, [&](const QString &p) { converted << p; });
    w->show();

    auto frame = [&](const char *name) { return w->findChild<TItemFrame_f *>(name); };
    // Activating the frames' container layout makes the y positions below current.
    auto settle = [&] { frame("n0")->parentWidget()->layout()->activate(); };
    w->EditVideoUrl->setText(server.base() + "/feed.rss");
    QCoro::waitFor(w->ButtonExecClick());
    ASSERT_EQ(w->frames().size(), 2) << w->mmLog->toPlainText().toStdString();
    // A finished listing clears the address field and makes it editable again.
    EXPECT_EQ(w->EditVideoUrl->text(), "");
    EXPECT_FALSE(w->EditVideoUrl->isReadOnly());
    settle();
    EXPECT_EQ(frame("n0")->y(), 0);
    // Frames are stacked every 115 pixels, the 113-pixel frame height plus 2, so n3 lands at 3 ×
    // 115 = 345.
    EXPECT_EQ(frame("n1")->y(), 115);
    EXPECT_EQ(frame("n0")->LbTitle->text(), "Clip abc");
    EXPECT_EQ(frame("n1")->LbTitle->text(), "Clip <b>def</b>"); // shown as plain text
    EXPECT_TRUE(frame("n0")->hasPicture());
    // The 1280x720 thumbnail is scaled to the 142x100 picture area.
    EXPECT_EQ(frame("n0")->Image1->pixmap().size(), QSize(142, 100));

    // The same address again: two more frames below.
    w->EditVideoUrl->setText(server.base() + "/feed.rss");
    // Loading the same address again adds frames n2 and n3 below the first two, and the counter
    // reaches 4.
    QCoro::waitFor(w->ButtonExecClick());
    ASSERT_EQ(w->frames().size(), 4);
    settle();
    EXPECT_EQ(frame("n3")->y(), 345);
    EXPECT_EQ(w->ItemCounter(), 4);

    // Delete n1: hidden, the others close up; it still follows the type,
    // but "Check all" passes it by.
    frame("n1")->BtDelete->click();
    settle();
    EXPECT_TRUE(frame("n1")->isHidden());
    EXPECT_EQ(frame("n2")->y(), 115);
    // Index 2 is type "18". The change is applied to all four records, the hidden n1 included.
    w->ComboBoxConvertType->setCurrentIndex(2);
    w->ComboBoxConvertTypeChange();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(w->ListProcessor()->AVCollectorGetItem(i)->ConversionType->id, "18");
    // Check all ticks only the frames still shown, and unticking it clears every mark again.
    w->CheckBox1->setChecked(true);
    EXPECT_TRUE(frame("n0")->chDownload->isChecked());
    EXPECT_FALSE(frame("n1")->chDownload->isChecked());
    EXPECT_FALSE(frame("n1")->ListRecord()->DownlodItem);
    EXPECT_TRUE(frame("n3")->ListRecord()->DownlodItem);
    w->CheckBox1->setChecked(false);
    EXPECT_FALSE(frame("n3")->ListRecord()->DownlodItem);

    // n0's own button as "18": the download, its MP3 and the hand-over.
    QCoro::waitFor(w->DownloadItem(frame("n0")->BtDownload));
    const QString download = out + "/AudioVideo/Clip abc [abc].mp4";
    EXPECT_TRUE(QFileInfo(download).isFile()) << w->mmLog->toPlainText().toStdString();
    EXPECT_TRUE(QFileInfo(out + "/Audio/Clip abc [abc].mp4.mp3").isFile());
    EXPECT_EQ(converted, QStringList({download}));
    EXPECT_FALSE(frame("n0")->ListRecord()->DownlodItem); // the button does not mark it

    // n2 (abc again) as "60": the AVI replaces the download; the download's
    // path is handed on all the same (the main window lists only files that
    // are there, so this one does not reach the list).
    converted.clear();
    // Index 6 is type "60", which deletes the download once converted and writes "<name>_new.avi"
    // next to it.
    w->ComboBoxConvertType->setCurrentIndex(6);
    QCoro::waitFor(w->DownloadItem(frame("n2")->BtDownload));
    const QString avi = out + "/AudioVideo/Clip abc [abc].mp4_new.avi";
    EXPECT_EQ(converted, QStringList({download})) << w->mmLog->toPlainText().toStdString();
    EXPECT_TRUE(QFileInfo(avi).isFile());
    EXPECT_FALSE(QFileInfo::exists(download));
    // The XviD bytes are kept so the later repackaging can be shown to have replaced the file.
    QFile xvid(avi);
    ASSERT_TRUE(xvid.open(QIODevice::ReadOnly));
    const QByteArray xvidBytes = xvid.readAll();
    xvid.close();

    // n0 marked, as "50" by the batch: downloaded anew, its repackaging
    // replaces the earlier AVI and the download; the download's path is
    // handed on; nothing else is left.
    converted.clear();
    // Index 7 is type "50" (repackaging). Run by the batch, it overwrites the same AVI with
    // different bytes and leaves that AVI as the only file.
    w->ComboBoxConvertType->setCurrentIndex(7);
    frame("n0")->chDownload->setChecked(true);
    QCoro::waitFor(w->Button2Click());
    EXPECT_EQ(converted, QStringList({download})) << w->mmLog->toPlainText().toStdString();
    EXPECT_FALSE(QFileInfo::exists(download));
    QFile repackaged(avi);
    ASSERT_TRUE(repackaged.open(QIODevice::ReadOnly));
    EXPECT_NE(repackaged.readAll(), xvidBytes);
    EXPECT_EQ(QDir(out + "/AudioVideo").entryList(QDir::Files | QDir::Hidden),
              QStringList({"Clip abc [abc].mp4_new.avi"}));
}

TEST(TMain_f, AVideoWithoutPictureGetsAPlaceholderAndItsMarkFollowsTheBox)
{
    Fixture f;
    writeFakeYtDlp(f.prog);
    f.prog.writeFile("ids.txt", "abc\ndef\n");
    // def's thumbnail cannot be fetched (nothing listens on port 1).
    f.prog.writeFile("meta-def.txt", "\"Def\"\n\"http://m/def.mp4\"\n\"http://127.0.0.1:1/def.jpg\"\n\"Def [def].mp4\"\n");
    f.store("EditDestDir", f.makeOutput());
    auto w = f.make();
    w->EditVideoUrl->setText("http://127.0.0.1:9/feed");
    QCoro::waitFor(w->ButtonExecClick());
    ASSERT_EQ(w->frames().size(), 2);
    EXPECT_EQ(w->ItemCounter(), 2);
    TItemFrame_f *abc = w->findChild<TItemFrame_f *>("n0");
    TItemFrame_f *def = w->findChild<TItemFrame_f *>("n1");
    ASSERT_TRUE(abc && def);
    EXPECT_FALSE(abc->hasPicture());
    EXPECT_FALSE(def->hasPicture());
    // Without a picture a frame still shows a 142x100 placeholder.
    EXPECT_EQ(abc->Image1->pixmap().size(), QSize(142, 100));
    EXPECT_EQ(def->LbTitle->text(), "Def");
    // Each record points back at the frame that shows it.
    EXPECT_EQ(def->ListRecord()->ParentAVObj.data(), def);
    EXPECT_FALSE(w->EditVideoUrl->isReadOnly());

    // The mark box marks and unmarks; it also takes the chosen type.
    w->ComboBoxConvertType->setCurrentIndex(3);
    def->chDownload->setChecked(true);
    EXPECT_TRUE(def->ListRecord()->DownlodItem);
    EXPECT_EQ(def->ListRecord()->ConversionType->id, "20");
    def->chDownload->setChecked(false);
    EXPECT_FALSE(def->ListRecord()->DownlodItem);
}

TEST(TMain_f, TheUpdateButtonOnlyTellsTheInstalledVersion)
{
    REQUIRE_TOOL(ytdlp, "yt-dlp");
    Fixture f(true);
    f.store("EditDestDir", f.makeOutput());
    auto w = f.make();
    QCoro::waitFor(w->Button3Click());
    const QString line = logLines(*w).last();
    // The button only logs the installed yt-dlp version with a note to update it through the
    // system's packages.
    EXPECT_TRUE(line.startsWith("yt-dlp 20")) << line.toStdString();
    EXPECT_TRUE(line.endsWith(" comes from the system's packages; update it with the package manager (apt)"));
}

TEST(TMain_f, TheBatchHandlesTheMarkedRecordsPresentAtItsStart)
{
    Fixture f;
    // The downloads write nothing, yet the batch still announces each path, counts it and goes on.
    writeFakeYtDlp(f.prog); // its "downloads" write nothing: each one fails
    f.prog.writeFile("ids.txt", "one\ntwo\nthree\n");
    f.store("EditDestDir", f.makeOutput());
    auto w = f.make();
    QStringList converted;
    QObject::connect(w.get(), &TMain_f::OnConverted, [&](const QString &p) { converted << p; });
    w->EditVideoUrl->setText("http://127.0.0.1:9/feed");
    QCoro::waitFor(w->ButtonExecClick());
    ASSERT_EQ(w->frames().size(), 3);
    // n1 is deleted before Check all, so only "one" and "three" are marked when the batch starts.
    w->findChild<TItemFrame_f *>("n1")->BtDelete->click();
    w->CheckBox1->setChecked(true);
    w->cbRestarIfDownloaded->setChecked(true);
    f.dlna.starts.clear();

    QCoro::waitFor(w->Button2Click());
    const QString dir = w->DefParams()->OutPutAudioVideoDir();
    // Every handled record is announced, the deleted one is passed by.
    EXPECT_EQ(converted, QStringList({dir + "Title one [one].mp4", dir + "Title three [three].mp4"}));
    const QStringList lines = logLines(*w);
    EXPECT_TRUE(lines.contains("Converted 1 element"));
    EXPECT_TRUE(lines.contains("Converted 2 element"));
    EXPECT_FALSE(lines.contains("Converted 3 element"));
    // Both the total and processed panels show the 2 marked records.
    EXPECT_EQ(w->panelText(1), "2");
    EXPECT_EQ(w->panelText(3), "2");
    // With the restart box ticked, the server starts once after the whole batch, not once per
    // item.
    EXPECT_EQ(f.dlna.starts.size(), 1); // once after the batch
}

TEST(TMain_f, TheProgramsCloseEndsABatchAndStartsNoFurtherDownload)
{
    Fixture f;
    writeFakeYtDlp(f.prog);
    f.prog.writeFile("ids.txt", "one\ntwo\nthree\n");
    f.store("EditDestDir", f.makeOutput());
    auto w = f.make();
    w->EditVideoUrl->setText("http://127.0.0.1:9/feed");
    QCoro::waitFor(w->ButtonExecClick());
    ASSERT_EQ(w->frames().size(), 3);
    w->CheckBox1->setChecked(true);
    w->cbRestarIfDownloaded->setChecked(true);
    f.dlna.starts.clear();
    // After this file is written, the next run must be the stopped one: at most one fake run
    // beyond runsBefore may appear.
    f.prog.writeFile("sleep-one", "5");
    const int runsBefore = fakeRuns(f.prog).size();

    QCoro::Task<> batch = w->Button2Click();
    // The close path: every job is asked to stop, then awaited.
    jobs().stopAll();
    EXPECT_TRUE(QCoro::waitFor(jobs().waitIdle(10000)));
    EXPECT_EQ(jobs().count(), 0);
    // The batch is already finished once the registry is idle; awaiting its task afterwards only
    // collects it.
    EXPECT_EQ(w->busy(), 0); // the batch has ended with the stopped download
    QCoro::waitFor(std::move(batch));
    EXPECT_LE(fakeRuns(f.prog).size(), runsBefore + 1); // only the stopped one ran
    // A batch ended by stopping starts no server, even with the restart box ticked.
    EXPECT_TRUE(f.dlna.starts.isEmpty());              // no server started while closing
}

TEST(TMain_f, TheProgramsCloseEndsAListingBeforeItsNextRun)
{
    Fixture f;
    writeFakeYtDlp(f.prog);
    f.prog.writeFile("ids.txt", "one\ntwo\nthree\n");
    f.prog.writeFile("sleep-one", "5");
    f.store("EditDestDir", f.makeOutput());
    auto w = f.make();
    w->EditVideoUrl->setText("http://127.0.0.1:9/feed");
    QCoro::Task<> listing = w->ButtonExecClick();
    // Until the first metadata run has begun (the ids run and its own start).
    auto started = [&]() -> QCoro::Task<bool> {
        for (int i = 0; i < 1500; ++i) { // 30 s
            QFile log(f.prog.file("args.log"));
            if (log.open(QIODevice::ReadOnly) && log.readAll().count("----") >= 2)
                co_return true;
            co_await QCoro::sleepFor(std::chrono::milliseconds(20));
        }
        co_return false;
    };
    ASSERT_TRUE(QCoro::waitFor(started()));
    jobs().stopAll();
    EXPECT_TRUE(QCoro::waitFor(jobs().waitIdle(10000)));
    EXPECT_EQ(w->busy(), 0); // the listing has ended
    QCoro::waitFor(std::move(listing));
    // Only those two fake runs happened, so the stopped listing made no frame.
    EXPECT_EQ(fakeRuns(f.prog).size(), 2); // no run for "two" or "three"
    EXPECT_TRUE(w->frames().isEmpty());
}

TEST(TMain_f, TheProgramsCloseDuringOneDownloadStartsNoServer)
{
    Fixture f;
    writeFakeYtDlp(f.prog);
    f.prog.writeFile("ids.txt", "one\n");
    f.store("EditDestDir", f.makeOutput());
    auto w = f.make();
    w->EditVideoUrl->setText("http://127.0.0.1:9/feed");
    QCoro::waitFor(w->ButtonExecClick());
    ASSERT_EQ(w->frames().size(), 1);
    w->cbRestarIfDownloaded->setChecked(true);
    f.dlna.starts.clear();
    f.prog.writeFile("sleep-one", "5");
    // A single download is started and stopped the same way; even with the restart box ticked, no
    // server starts.
    QCoro::Task<> download = w->DownloadItem(w->frames().first()->BtDownload);
    jobs().stopAll();
    EXPECT_TRUE(QCoro::waitFor(jobs().waitIdle(10000)));
    QCoro::waitFor(std::move(download));
    EXPECT_TRUE(f.dlna.starts.isEmpty());
}

TEST(TMain_f, AddedNoticesFollowTheLanguage)
{
    Fixture f(true);
    // The host language code "HUN" switches the added notices (the relative-folder refusal and the
    // not-installed box) to Hungarian.
    f.host.code = QStringLiteral("HUN");
    f.dlna.installed = false;
    auto w = f.make();
    w->EditDestDir->setText("relative/folder");
    w->Button1->click();
    EXPECT_EQ(logLines(*w).last(), "A kimeneti mappának abszolút útvonalnak kell lennie: relative/folder");
    w->bnRescean->click();
    EXPECT_EQ(f.dialogs.messages.last(), "A DLNA-kiszolgáló nincs telepítve: telepítse a minidlna Debian-csomagot.");
}
