#include "core/SettingsStore.h"
#include "common/PlayerPanel.h"
#include <qcoro/qcorotask.h>
#include "core/TFrKezelorekordF.h"
#include "support/FakeMediaPlayer.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

class ItemFrame : public ::testing::Test
{
protected:
    ItemFrame() : settings(dir.path())
    {
        frame = new TFrKezelorekordF;
        frame->showItem(itemWithState(ConversionItem::State::ToDo));
        frame->Settings = &settings;
    }
    ConversionItem itemWithState(ConversionItem::State state) const
    {
        ConversionItem item;
        item.name = QStringLiteral("Frmppnl0");
        item.SourcePath = dir.file("clip #1?.mp4");
        item.state = state;
        return item;
    }
    ~ItemFrame() override { delete frame.data(); }

    std::shared_ptr<FakePlayerState> play()
    {
        QCoro::waitFor(frame->ToolButton1Click());
        return players.players.isEmpty() ? nullptr : players.players.last();
    }

    TempProgramDir dir;
    SettingsStore settings;
    FakePlayerFactory players;
    QPointer<TFrKezelorekordF> frame;
};

TEST_F(ItemFrame, MadeWithItsControlsAndNoPlayer)
{
    EXPECT_FALSE(frame->item().ItemFinished());
    EXPECT_TRUE(frame->item().SourcePath.size() > 0);
    EXPECT_TRUE(frame->item().ConvertedPath.isEmpty());
    EXPECT_TRUE(frame->item().CommandTemplate.isEmpty());
    EXPECT_FALSE(frame->BtOsszehasonlit()->isEnabled());
    EXPECT_FALSE(frame->Timer1->isActive());
    EXPECT_EQ(frame->Timer1->interval(), 100);
    EXPECT_EQ(frame->ProgressBar1()->maximum(), 50);
    EXPECT_TRUE(frame->Image1()->isHidden());
    EXPECT_EQ(frame->TrackBar1()->maximum(), 100);
    EXPECT_EQ(frame->TrackBar1()->toolTip(), "volume");
    const QStringList captions{frame->ToolButton1()->text(), frame->ToolButton2()->text(),
                               frame->ToolButton4()->text(), frame->ToolButton3()->text()};
    EXPECT_EQ(captions, (QStringList{"play", "stop", "< 10 sec", "10 sec >"}));
    for (const char *name : {"ListView1", "log", "BtDelRecord", "BtKonvertal", "BtOsszehasonlit",
                             "ProgressBar1", "Timer1", "PanelVideoDisplay", "Image1",
                             "ToolButton1", "ToolButton2", "ToolButton3", "ToolButton4", "TrackBar1"})
        EXPECT_TRUE(frame->findChild<QObject *>(name)) << name;
    EXPECT_FALSE(frame->previewOpen());
    EXPECT_TRUE(players.players.isEmpty()); // no player before play
}

TEST_F(ItemFrame, PlayOpensTheFileInThePanelAtTheStoredVolume)
{
    settings.WriteSetting("TrackBar1->Position", "35");
    auto p = play();
    ASSERT_TRUE(p);
    EXPECT_EQ(p->instanceArgs, PlayerArgs::kPreview);
    EXPECT_TRUE(p->source.isFile);
    EXPECT_EQ(p->source.text, frame->item().SourcePath);
    EXPECT_EQ(p->panel.data(), static_cast<QWidget *>(frame->PanelVideoDisplay()));
    EXPECT_EQ(p->calls.first(), "play");
    EXPECT_EQ(p->volume, 35);
    EXPECT_EQ(frame->TrackBar1()->value(), 35);
}

TEST_F(ItemFrame, BlankVolumeSettingPlaysMutedAndPlayAgainReplacesThePlayer)
{
    frame->TrackBar1()->setValue(60);
    settings.WriteSetting("TrackBar1->Position", "");
    auto first = play();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->volume, 0);
    EXPECT_EQ(frame->TrackBar1()->value(), 0);
    auto second = play();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->released);
    EXPECT_EQ(first->calls.mid(first->calls.size() - 2), (QStringList{"stop", "released"}));
    EXPECT_FALSE(second->released);
}

TEST_F(ItemFrame, VolumeIsStoredUnderTheSharedKeyAndAppliedWhilePlaying)
{
    frame->TrackBar1()->setValue(20);
    EXPECT_EQ(settings.ReadSetting("TrackBar1->Position"), "20");
    EXPECT_TRUE(players.players.isEmpty());
    auto p = play();
    frame->TrackBar1()->setValue(75);
    EXPECT_EQ(p->volume, 75);
    EXPECT_EQ(settings.ReadSetting("TrackBar1->Position"), "75");
    p->playing = 0; // paused or ended: stored, not applied
    frame->TrackBar1()->setValue(10);
    EXPECT_EQ(p->volume, 75);
    EXPECT_EQ(settings.ReadSetting("TrackBar1->Position"), "10");
}

TEST_F(ItemFrame, SkipsClampAtZeroAndForwardPastTheEndReleases)
{
    players.defaults.lengthMs = 30000;
    auto p = play();
    p->timeMs = 4000;
    frame->ToolButton4()->click();
    EXPECT_EQ(p->seeks.last(), 0); // never before the start
    p->timeMs = 15000;
    frame->ToolButton4()->click();
    EXPECT_EQ(p->seeks.last(), 5000);

    p->timeMs = 20000; // lands exactly on the length: keeps playing
    frame->ToolButton3()->click();
    EXPECT_EQ(p->seeks.last(), 30000);
    EXPECT_FALSE(p->released);
    EXPECT_TRUE(frame->previewOpen());

    p->timeMs = 20001; // past the end: stopped and released
    frame->ToolButton3()->click();
    EXPECT_TRUE(p->released);
    EXPECT_FALSE(frame->previewOpen());
}

TEST_F(ItemFrame, SkipsDoNothingUnlessPlaying)
{
    frame->ToolButton3()->click();
    frame->ToolButton4()->click();
    auto p = play();
    p->playing = 0;
    frame->ToolButton3()->click();
    frame->ToolButton4()->click();
    EXPECT_TRUE(p->seeks.isEmpty());
}

TEST_F(ItemFrame, StopReleasesAndDestroyingTheFrameStopsItsPreviewFirst)
{
    auto p = play();
    frame->ToolButton2()->click();
    EXPECT_TRUE(p->released);
    EXPECT_FALSE(frame->previewOpen());
    frame->ToolButton2()->click(); // stop with no player: nothing happens

    auto q = play();
    delete frame.data();
    EXPECT_TRUE(q->released);
    EXPECT_EQ(q->calls.mid(q->calls.size() - 2), (QStringList{"stop", "released"}));
}

TEST_F(ItemFrame, BusyIndicatorSharesOneStep)
{
    frame->StartProgress();
    EXPECT_TRUE(frame->Timer1->isActive());
    EXPECT_EQ(frame->ProgressBar1()->value(), 0);
    TFrKezelorekordF other;
    other.ProgressBar1(); // its controls made, as for a frame in view
    QList<int> seen;
    for (int i = 0; i < 60; ++i) {
        (i % 2 ? other : *frame).Timer1Timer();
        seen << (i % 2 ? other : *frame).ProgressBar1()->value();
    }
    // consecutive ticks, whichever frame ticks, wrap from 50 to 1
    for (int i = 1; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], seen[i - 1] == 50 ? 1 : seen[i - 1] + 1) << i;
    frame->KeszProgress();
    EXPECT_FALSE(frame->Timer1->isActive());
    EXPECT_EQ(frame->ProgressBar1()->value(), 0);
}

TEST_F(ItemFrame, CompareRequestGetsSourceAndConvertedPath)
{
    frame->BtOsszehasonlit()->setEnabled(true);
    frame->BtOsszehasonlit()->click(); // no compare player yet: nothing happens
    QStringList got;
    bool heldBusy = false;
    QObject::connect(frame, &TFrKezelorekordF::compareRequested, frame, [&](const QString &o, const QString &c) {
        got << o << c;
        heldBusy = frame->isBusy(); // the modal compare player pumps events
    });
    frame->BtOsszehasonlit()->click();
    EXPECT_EQ(got, (QStringList{frame->item().SourcePath, QString()})); // never converted
    EXPECT_TRUE(heldBusy);
}

TEST_F(ItemFrame, DiscardWaitsForTheLastBusyHold)
{
    auto p = play();
    {
        TFrKezelorekordF::BusyHold job(frame);
        EXPECT_TRUE(frame->isBusy());
        frame->discard();
        ASSERT_TRUE(frame); // still held by the job
        EXPECT_TRUE(frame->isHidden());
        EXPECT_TRUE(frame->isDiscarded()); // off the list: no pass takes it
        EXPECT_TRUE(p->released); // preview stopped at once
        frame->log()->setPlainText("the job still writes"); // safe while held
    }
    pumpEvents(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
}

TEST_F(ItemFrame, DiscardWhileIdleFreesAtOnce)
{
    frame->discard();
    EXPECT_FALSE(frame);
}

// Clearing the list during the preview's start-up wait must not free the
// frame under the running handler.
TEST_F(ItemFrame, DiscardDuringThePlayWaitIsDeferred)
{
    QTimer::singleShot(100, [this] { frame->discard(); });
    QCoro::waitFor(frame->ToolButton1Click());
    ASSERT_TRUE(frame);
    EXPECT_TRUE(players.players.last()->released);
    pumpEvents(10);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
}

// The preview takes the panel while it plays; stop clears the panel and a
// converted item's done marker shows again.
TEST_F(ItemFrame, StopClearsThePanelAndTheDoneMarkerShowsAgain)
{
    frame->showItem(itemWithState(ConversionItem::State::Done));
    frame->Image1()->show();
    frame->show();
    auto p = play();
    ASSERT_TRUE(p);
    EXPECT_TRUE(frame->Image1()->isHidden());
    frame->ToolButton2()->click();
    EXPECT_TRUE(p->released);
    EXPECT_FALSE(frame->Image1()->isHidden());

    frame->showItem(itemWithState(ConversionItem::State::ToDo)); // an item not converted shows no marker
    play();
    frame->ToolButton2()->click();
    EXPECT_TRUE(frame->Image1()->isHidden());
}

// The play button is off while the preview starts up, and the frame is held.
TEST_F(ItemFrame, PlayIsOffDuringItsStartUpWait)
{
    auto task = frame->ToolButton1Click();
    EXPECT_FALSE(frame->ToolButton1()->isEnabled());
    EXPECT_TRUE(frame->isBusy());
    QCoro::waitFor(task);
    EXPECT_TRUE(frame->ToolButton1()->isEnabled());
    EXPECT_FALSE(frame->isBusy());
}

// A frame's controls are made when first needed; what it was told before
// shows once they are: details, captions, log, done marker, locked buttons,
// the busy indicator and the volume (which is not stored again).
TEST(ItemFrameControls, MadeLaterShowWhatTheFrameWasToldBefore)
{
    TempProgramDir dir;
    SettingsStore settings(dir.path());
    settings.WriteSetting("TrackBar1->Position", "70");
    TFrKezelorekordF frame;
    frame.Settings = &settings;
    frame.setDetails("clip.mp4", "/videos/clip.mp4", "3 MB");
    frame.setCaptions({"Remove", "Convert", "Compare", "Name", "Path", "Size"});
    ConversionItem item;
    item.name = QStringLiteral("Frmppnl0");
    item.state = ConversionItem::State::Done;
    item.logText = QStringLiteral("frame=  25 fps=0.0 size=12kB");
    item.logHint = QStringLiteral("the whole chunk");
    item.logRevision = 3;
    frame.showItem(item);
    frame.setButtonsLocked(true);
    frame.setVolume(30);
    ASSERT_FALSE(frame.controlsMade());

    QTreeWidgetItem *row = frame.ListView1()->topLevelItem(0);
    ASSERT_TRUE(frame.controlsMade());
    ASSERT_TRUE(row);
    EXPECT_EQ(frame.ListView1()->topLevelItemCount(), 1);
    EXPECT_EQ((QStringList{row->text(1), row->text(2), row->text(3)}),
              (QStringList{"clip.mp4", "/videos/clip.mp4", "3 MB"}));
    EXPECT_EQ(frame.ListView1()->headerItem()->text(3), "Size");
    EXPECT_EQ(frame.BtKonvertal()->text(), "Convert");
    EXPECT_EQ(frame.log()->toPlainText(), item.logText);
    EXPECT_EQ(frame.log()->toolTip(), item.logHint);
    EXPECT_FALSE(frame.Image1()->isHidden());
    EXPECT_FALSE(frame.BtKonvertal()->isEnabled());
    EXPECT_FALSE(frame.BtDelRecord()->isEnabled());
    EXPECT_EQ(frame.TrackBar1()->value(), 30);
    EXPECT_EQ(settings.ReadSetting("TrackBar1->Position"), "70"); // not stored by the making

    // Once made, the controls follow at once.
    frame.setButtonsLocked(false);
    EXPECT_TRUE(frame.BtOsszehasonlit()->isEnabled());
    item.state = ConversionItem::State::ToDo;
    frame.showItem(item);
    EXPECT_TRUE(frame.Image1()->isHidden());
    item.state = ConversionItem::State::Running;
    frame.showItem(item);
    EXPECT_TRUE(frame.Timer1->isActive());
}

// A running item's busy indicator ticks before its controls exist and
// shows the shared step once they do.
TEST(ItemFrameControls, BusyIndicatorTicksBeforeTheControlsExist)
{
    TFrKezelorekordF frame;
    ConversionItem item;
    item.state = ConversionItem::State::Running;
    frame.showItem(item);
    ASSERT_TRUE(frame.Timer1->isActive());
    frame.Timer1Timer();
    frame.Timer1Timer();
    EXPECT_FALSE(frame.controlsMade());
    const int bar = frame.ProgressBar1()->value(); // made now, at the step reached
    EXPECT_GT(bar, 0);
    EXPECT_LE(bar, 50);
    frame.Timer1Timer();
    EXPECT_EQ(frame.ProgressBar1()->value(), bar); // the next tick shows that step
}

// A failed item whose frame comes into view only later: once its controls
// are laid out, the log shows its newest lines, the failure line last.
TEST(ItemFrameControls, AFailureToldBeforeTheControlsExistShowsItsNewestLines)
{
    QWidget list;
    list.resize(700, 200);
    auto *frame = new TFrKezelorekordF(&list);
    frame->setGeometry(0, 0, 700, 108);
    ConversionItem item;
    item.name = QStringLiteral("Frmppnl0");
    item.logText = QStringLiteral("line 1\nline 2\nline 3\nline 4\nthe reason");
    item.failureLine = QStringLiteral("the reason \u2014 ffmpeg ended with an error (exit code 1).");
    item.logRevision = 1;
    frame->showItem(item);
    ASSERT_FALSE(frame->controlsMade());
    list.show();
    QScrollBar *bar = frame->log()->verticalScrollBar();
    ASSERT_TRUE(waitFor([&] { return bar->maximum() > 0 && frame->log()->viewport()->height() < 60; }));
    EXPECT_EQ(bar->value(), bar->maximum());
    const QRect last = frame->log()->cursorRect(QTextCursor(frame->log()->document()->lastBlock()));
    EXPECT_GE(last.top(), 0);
    EXPECT_LE(last.bottom(), frame->log()->viewport()->height());
}
