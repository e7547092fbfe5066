/*
 * Tests the main window's conversion list. A fixture writes a two-language lang.ini into a
 * temporary program folder before the window is built, so the captions come from known keys. Its
 * helpers make media files of a chosen size, read back the frames' object names and source paths
 * and the first status panel, and hand many files over one at a time. The tests cover adding,
 * removing and clearing, including clearing while a job holds a frame or an import runs. They also
 * cover import and drop filtering, downloader hand-overs, the shared volume, preview shutdown,
 * imports listed in slices, and frames whose controls are made only when they come into view.
 */
#include "app/TFrmVelantrix_f.h"
#include "core/TFrKezelorekordF.h"
#include "support/FakeMediaPlayer.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QToolButton>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

// Members are built in declaration order and destroyed in reverse. The window, declared last, goes
// first, while the fake dialogs, the fake players and the temporary folder still exist.
class ConversionListWindow : public ::testing::Test
{
protected:
    ConversionListWindow()
    {
        // The file must exist before the window is made below, since the window reads it. ENG
        // holds every caption the tests check, while HUN holds only two keys, so one test can see
        // how a missing key shows.
        dir.writeFile("lang.ini",
                      "[ENG]\n"
                      "BetoltottElemekSzama=Loaded items\n"
                      "FrKezelorekordF->BtDelRecord->Caption=Remove\n"
                      "FrKezelorekordF->BtKonvertal->Caption=Convert\n"
                      "FrKezelorekordF->BtOsszehasonlit->Caption=Compare\n"
                      "FrKezelorekordF->ListView1->Columns->Items[1]->Caption=Name\n"
                      "FrKezelorekordF->ListView1->Columns->Items[2]->Caption=Path\n"
                      "FrKezelorekordF->ListView1->Columns->Items[3]->Caption=Size\n"
                      "[HUN]\n"
                      "BetoltottElemekSzama=Betoltott elemek\n"
                      "FrKezelorekordF->BtDelRecord->Caption=Torles\n");
        window = std::make_unique<TFrmVelantrix_f>();
    }

    // resize gives the file exactly `size` bytes without writing data, e.g. 1048576 bytes for a
    // size column of "1 MB". A failed open is reported, but the path is still returned.
    QString media(const QString &name, qint64 size = 10)
    {
        QFile f(dir.file(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.resize(size);
        return dir.file(name);
    }
    // The object names of the frames in list order, e.g. "Frmppnl0", "Frmppnl1".
    QStringList names() const
    {
        QStringList n;
        for (auto *f : window->itemFrames())
            n << f->objectName();
        return n;
    }
    QStringList sources() const
    {
        QStringList n;
        for (auto *f : window->itemFrames())
            n << f->item().SourcePath;
        return n;
    }
    // Status panel 0, e.g. "Loaded items: 2", or "" when no item is counted.
    QString loaded() const { return window->statusPanel(0); }
    // Hands `count` new files over one by one, without a return to the event loop.
    QStringList handOverMany(int count)
    {
        QStringList files;
        // The numbers are padded to three digits: 100 files run from "clip 000.mp4" to "clip
        // 099.mp4".
        for (int i = 0; i < count; ++i)
            files << media(QStringLiteral("clip %1.mp4").arg(i, 3, 10, QLatin1Char('0')));
        for (const QString &file : files)
            window->AddFileToList(file);
        return files;
    }

    TempProgramDir dir;
    ScriptedDialogs dialogs;
    FakePlayerFactory players;
    std::unique_ptr<TFrmVelantrix_f> window;
};

TEST_F(ConversionListWindow, AddMakesACaptionedFrameAboveTheBanner)
{
    // 1048576 bytes is exactly 1 MiB, which column 3 shows as "1 MB".
    const QString path = media("first clip.avi", 1048576);
    window->AddFileToList(path);
    ASSERT_EQ(window->itemFrames().size(), 1);
    TFrKezelorekordF *f = window->itemFrames().first();
    EXPECT_EQ(f->objectName(), "Frmppnl0");
    EXPECT_EQ(f->item().SourcePath, path);
    EXPECT_FALSE(f->item().ItemFinished());
    QTreeWidgetItem *row = f->ListView1()->topLevelItem(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(f->ListView1()->topLevelItemCount(), 1);
    // Column 0 stays empty; columns 1 to 3 hold the file name, the full path and the size.
    EXPECT_EQ(row->text(0), "");
    EXPECT_EQ(row->text(1), "first clip.avi");
    EXPECT_EQ(row->text(2), path);
    EXPECT_EQ(row->text(3), "1 MB");
    EXPECT_EQ(f->BtDelRecord()->text(), "Remove");
    EXPECT_EQ(f->BtKonvertal()->text(), "Convert");
    EXPECT_EQ(f->BtOsszehasonlit()->text(), "Compare");
    EXPECT_EQ(f->ListView1()->headerItem()->text(1), "Name");
    EXPECT_EQ(f->ListView1()->headerItem()->text(2), "Path");
    EXPECT_EQ(f->ListView1()->headerItem()->text(3), "Size");
    EXPECT_EQ(loaded(), "Loaded items: 1");
    // A new frame goes above Image1 in the list layout, so the banner stays below every item.
    EXPECT_LT(window->listLayout->indexOf(f), window->listLayout->indexOf(window->Image1));
    EXPECT_TRUE(players.players.isEmpty()); // no preview before play
}

TEST_F(ConversionListWindow, MissingFileStillGetsAFrame)
{
    window->AddFileToList(dir.file("gone.mp4"));
    ASSERT_EQ(window->itemFrames().size(), 1);
    // A file that does not exist still gets a size text, with its leading blank.
    EXPECT_EQ(window->itemFrames().first()->ListView1()->topLevelItem(0)->text(3), " < 1 MB");
}

TEST_F(ConversionListWindow, FramesMadeAfterALanguageChangeUseIt)
{
    window->AddFileToList(media("a.mp4"));
    // After the switch, the first frame keeps its ENG caption, while the second frame and the
    // count label use HUN.
    window->HUNClick();
    window->AddFileToList(media("b.mp4"));
    const auto frames = window->itemFrames();
    EXPECT_EQ(frames[0]->BtDelRecord()->text(), "Remove");
    EXPECT_EQ(frames[1]->BtDelRecord()->text(), "Torles");
    EXPECT_EQ(frames[1]->BtKonvertal()->text(), "0"); // key missing in that language
    EXPECT_EQ(loaded(), "Betoltott elemek: 2");
}

TEST_F(ConversionListWindow, NamesCountOnAfterClearAndTheBannerStays)
{
    window->AddFilesToList({media("a.mp4"), media("b.mp4")});
    EXPECT_EQ(names(), (QStringList{"Frmppnl0", "Frmppnl1"}));
    window->itemFrames()[0]->BtDelRecord()->click(); // removed ones are freed too
    // The frame removed above is hidden but stays in itemFrames, so index 0 is still that frame,
    // and the clear must then free it.
    QPointer<TFrKezelorekordF> removed = window->itemFrames()[0];
    window->ToolButton7->click();
    EXPECT_TRUE(window->itemFrames().isEmpty());
    EXPECT_FALSE(removed);
    EXPECT_TRUE(window->listArea->findChildren<TFrKezelorekordF *>().isEmpty());
    EXPECT_EQ(window->Image1->parentWidget(), window->listArea);
    EXPECT_EQ(loaded(), "");
    window->AddFileToList(media("c.mp4"));
    // Numbering goes on from 2 after the clear, so names are never reused.
    EXPECT_EQ(names(), (QStringList{"Frmppnl2"}));
}

TEST_F(ConversionListWindow, RemoveHidesUncountsAndFinishesTheItem)
{
    window->AddFilesToList({media("a.mp4"), media("b.mp4")});
    EXPECT_EQ(loaded(), "Loaded items: 2");
    TFrKezelorekordF *a = window->itemFrames()[0];
    // Playing makes the fake player whose release the removal must cause.
    a->ToolButton1()->click();
    auto p = players.players.last();
    a->BtDelRecord()->click();
    EXPECT_TRUE(a->isHidden());
    EXPECT_EQ(window->List->item(a->objectName()), nullptr); // off the list: the engine never takes it
    EXPECT_TRUE(p->released);     // a hidden item keeps no preview playing
    EXPECT_EQ(window->itemFrames().size(), 2); // stays until the list is cleared
    EXPECT_EQ(loaded(), "Loaded items: 1");
    window->itemFrames()[1]->BtDelRecord()->click();
    EXPECT_EQ(loaded(), ""); // never ": 0"
}

TEST_F(ConversionListWindow, OwnConvertButtonRequestsThatItem)
{
    window->AddFilesToList({media("a.mp4"), media("b.mp4")});
    TFrKezelorekordF *b = window->itemFrames()[1];
    // Marking b Done and showing its Image1 lets the test see that its own Convert button resets
    // the item, names it in the engine's request and hides the image.
    window->List->setState(b->objectName(), ConversionItem::State::Done);
    b->Image1()->show();
    b->BtKonvertal()->click();
    EXPECT_FALSE(b->item().ItemFinished());
    EXPECT_EQ(window->Engine->RequestedItemName, "Frmppnl1");
    EXPECT_TRUE(b->Image1()->isHidden());
}

TEST_F(ConversionListWindow, ClearDefersAFrameTheRunningJobHolds)
{
    window->AddFilesToList({media("a.mp4"), media("b.mp4")});
    QPointer<TFrKezelorekordF> running = window->itemFrames()[1];
    QPointer<TFrKezelorekordF> idle = window->itemFrames()[0];
    {
        // For this block a running job holds `running`. The clear frees the idle frame at once,
        // but only hides and unlists the held one, which still takes log text and KeszProgress.
        TFrKezelorekordF::BusyHold job(running);
        window->ToolButton7Click();
        EXPECT_FALSE(idle);
        ASSERT_TRUE(running);
        EXPECT_TRUE(running->isHidden());
        EXPECT_TRUE(window->itemFrames().isEmpty()); // gone from the list's walks
        EXPECT_EQ(loaded(), "");
        running->log()->setPlainText("frame=  10"); // the job still writes its log
        running->KeszProgress();
    }
    // Deferred deletes are delivered by hand once the hold has ended, and only then is the held
    // frame gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(running);
}

TEST_F(ConversionListWindow, ImportTakesExistingFilesInDialogOrder)
{
    const QString upper = media("LOUD.MP4"), plain = media("quiet.avi");
    QDir(dir.path()).mkdir("folder.mp4");
    // One dialog answer holds a file, an empty entry, a folder, a missing file and another file.
    // Only the two existing files are taken, in the answer's order.
    dialogs.fileAnswers.push_back(
        {upper, "", dir.file("folder.mp4"), dir.file("missing.mkv"), plain});
    window->ToolButton1->click();
    EXPECT_EQ(sources(), (QStringList{upper, plain}));
    EXPECT_EQ(loaded(), "Loaded items: 2");
    ASSERT_EQ(dialogs.fileFilters.size(), 1);
    const QString filter = dialogs.fileFilters.first();
    // readable; the dialog itself matches any letter case
    EXPECT_TRUE(filter.startsWith("*.mp3 *.webm *.avi ")) << qPrintable(filter);
    EXPECT_TRUE(filter.contains(" *.3gpp "));
    // Each extension appears once in the filter.
    EXPECT_EQ(filter.count("*.m4v"), 1);

    window->ToolButton1->click(); // cancelled: nothing changes
    EXPECT_EQ(sources().size(), 2);
}

TEST_F(ConversionListWindow, DropAddsExistingFilesInDropOrder)
{
    const QString b = media("b.mkv"), a = media("a #1?.mp4");
    QDir(dir.path()).mkdir("folder");
    QMimeData mime;
    // The drop mixes a file, a folder, a missing file, a web address, and a name with '#' and '?'
    // that a URL must percent-encode. Only b and a survive, in drop order.
    mime.setUrls({QUrl::fromLocalFile(b), QUrl::fromLocalFile(dir.file("folder")),
                  QUrl::fromLocalFile(dir.file("gone.mp4")), QUrl("https://example.invalid/x.mp4"),
                  QUrl::fromLocalFile(a)});
    // Drag and drop events go to the scroll box's viewport, where a drag over the list lands.
    QWidget *target = window->ScrollBox1->viewport();
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(sources(), (QStringList{b, a}));
    EXPECT_EQ(loaded(), "Loaded items: 2");
}

TEST_F(ConversionListWindow, DropOfOnlyFoldersAddsNothing)
{
    QDir(dir.path()).mkdir("folder");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(dir.file("folder"))});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // This drop goes to the scroll box itself, not its viewport.
    QApplication::sendEvent(window->ScrollBox1, &drop);
    EXPECT_TRUE(window->itemFrames().isEmpty());
    EXPECT_EQ(loaded(), "");
}

TEST_F(ConversionListWindow, DownloaderHandOverIsTrimmedAndChecked)
{
    const QString file = media("done video.mp4");
    // Blanks, a tab, CR LF and a control character around the path are stripped. A blank text, a
    // missing file and a folder are each ignored.
    window->OnDownloaderConverted(" \t" + file + "\r\n\x01 ");
    window->OnDownloaderConverted("  ");
    window->OnDownloaderConverted(dir.file("not there.mp4") + "\n");
    window->OnDownloaderConverted(" " + dir.path() + " ");
    EXPECT_EQ(sources(), (QStringList{file}));
}

TEST_F(ConversionListWindow, FramesShareTheVolumeSetting)
{
    window->AddFilesToList({media("a.mp4"), media("b.mp4")});
    // One frame's slider stores the shared setting, and a preview then started in another frame
    // takes that volume and shows it on its own slider.
    window->itemFrames()[0]->TrackBar1()->setValue(42);
    EXPECT_EQ(window->ReadSetting("TrackBar1->Position"), "42");
    window->itemFrames()[1]->ToolButton1()->click();
    EXPECT_EQ(players.players.last()->volume, 42);
    EXPECT_EQ(window->itemFrames()[1]->TrackBar1()->value(), 42);
}

TEST_F(ConversionListWindow, ClosingTheWindowStopsPlayingPreviewsFirst)
{
    window->AddFileToList(media("a.mp4"));
    window->itemFrames()[0]->ToolButton1()->click();
    auto p = players.players.last();
    // Destroying the window with a preview playing must stop the player before releasing it.
    window.reset();
    EXPECT_TRUE(p->released);
    EXPECT_EQ(p->calls.mid(p->calls.size() - 2), (QStringList{"stop", "released"}));
}

TEST_F(ConversionListWindow, FilesAddedBeforeTheWindowIsShownAreSeenOnceItShows)
{
    ASSERT_FALSE(window->isVisible());
    // Frames made while the window is hidden must still show once it appears.
    window->AddFilesToList({media("a.avi"), media("b.avi")});
    window->show();
    EXPECT_TRUE(window->listArea->isVisible());
    for (TFrKezelorekordF *f : window->itemFrames())
        EXPECT_TRUE(f->isVisible()) << f->objectName().toStdString();
    // and while shown, a batch leaves it shown as well
    window->AddFilesToList({media("c.avi")});
    EXPECT_TRUE(window->listArea->isVisible());
    EXPECT_TRUE(window->itemFrames().last()->isVisible());
}

TEST_F(ConversionListWindow, ABurstOfHandOversIsListedInSlicesInOrderWithTheCountGrowing)
{
    // The 100 files arrive without a return to the event loop, so only a first slice can be listed
    // before the wait.
    const QStringList files = handOverMany(100);
    // The first ones are listed at once, the others once the event loop runs.
    EXPECT_TRUE(window->addingFiles());
    EXPECT_GT(window->itemFrames().size(), 0);
    EXPECT_LT(window->itemFrames().size(), files.size());
    QList<int> counts{int(window->itemFrames().size())};
    ASSERT_TRUE(waitFor(
        [&] {
            // This takes the last word of the status text, e.g. 37 from "Loaded items: 37". A
            // value is recorded only when it changes, so counts holds each distinct count seen.
            const int shown = loaded().section(' ', -1).toInt();
            if (shown != counts.last())
                counts << shown;
            return !window->addingFiles();
        },
        120000));
    EXPECT_EQ(sources(), files);
    EXPECT_EQ(names().last(), "Frmppnl99");
    EXPECT_EQ(loaded(), "Loaded items: 100");
    // Two or more counts mean the list grew over several slices, and the sorted check means the
    // count never went down.
    ASSERT_GE(counts.size(), 2); // the count grew while they were listed
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end()));
    EXPECT_EQ(counts.last(), 100);

    // A later hand-over comes last.
    window->AddFileToList(media("later.mp4"));
    // A file handed over after the burst lands after all 100, which makes 101 sources.
    ASSERT_TRUE(waitFor([&] { return !window->addingFiles(); }, 120000));
    EXPECT_EQ(sources().last(), dir.file("later.mp4"));
    EXPECT_EQ(sources().size(), 101);
}

TEST_F(ConversionListWindow, ClearingDuringAnImportEndsIt)
{
    handOverMany(100);
    ASSERT_TRUE(window->addingFiles());
    // Clearing in the middle of the sliced import ends it, with no frame left and an empty count.
    window->ToolButton7->click();
    ASSERT_TRUE(waitFor([&] { return !window->addingFiles(); }, 120000));
    EXPECT_TRUE(window->itemFrames().isEmpty());
    EXPECT_EQ(loaded(), "");
}

// Frames are made complete as they come into view, and nothing in the list
// moves when they are.
TEST_F(ConversionListWindow, FramesAreMadeCompleteAsTheyComeIntoView)
{
    // At 900 by 600 only the first frames fit in the viewport, so the later ones stay out of view.
    window->resize(900, 600);
    window->show();
    QStringList files;
    for (int i = 0; i < 60; ++i)
        files << media(QStringLiteral("clip %1.mp4").arg(i, 2, 10, QLatin1Char('0')), 2 * 1048576);
    window->AddFilesToList(files);
    ASSERT_TRUE(waitFor([&] { return !window->addingFiles(); }));
    const auto frames = window->itemFrames();
    ASSERT_EQ(frames.size(), 60);
    // The first frame gets its controls once it is in view, while frames 30 and 59 stay bare.
    ASSERT_TRUE(waitFor([&] { return frames.first()->controlsMade(); }));
    const QRect firstAt = frames.first()->geometry();
    EXPECT_FALSE(frames.last()->controlsMade());
    EXPECT_FALSE(frames[30]->controlsMade());

    // Scrolling to the last frame makes its controls, while frame 30, still out of view, stays
    // bare.
    window->ScrollBox1->ensureWidgetVisible(frames.last());
    ASSERT_TRUE(waitFor([&] { return frames.last()->controlsMade(); }));
    EXPECT_FALSE(frames[30]->controlsMade());
    QTreeWidgetItem *row = frames.last()->ListView1()->topLevelItem(0);
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(1), "clip 59.mp4");
    EXPECT_EQ(row->text(3), "2 MB");
    EXPECT_EQ(frames.last()->BtKonvertal()->text(), "Convert");
    EXPECT_TRUE(frames.last()->BtKonvertal()->isVisible());
    // Making a frame's controls must not move the frames above it.
    EXPECT_EQ(frames.first()->geometry(), firstAt);
    for (int i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i]->y(), frames[i - 1]->geometry().bottom() + 1 + window->listLayout->spacing());
}
