/*
 * Tests the compare window, which plays a source and its converted result side by side through
 * fake players from FakePlayerFactory. Each player the window makes is appended to
 * factory.players, so the last two are the live pair. Showing the window makes a stopped, muted
 * pair, and play, stop and close each release the current pair and make a new one. The tests drive
 * the buttons, volume bar, mute choice, position slider and timer, then check what each fake
 * player was asked to do.
 */
#include "core/TFormOsszehasonlitF.h"
#include "common/PlayerPanel.h"
#include <QGuiApplication>
#include <qcoro/qcorotask.h>
#include "core/TFrKezelorekordF.h"

#include "common/RadioGroup.h"
#include "support/FakeMediaPlayer.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QSplitter>
#include <QTimer>
#include <QPushButton>
#include <QToolButton>

namespace {

// The compare window, opened on a source and a result, with fake players.
class CompareWindow : public ::testing::Test
{
protected:
    // Both paths are set before any test shows the window, since the players are made on show.
    void SetUp() override
    {
        win.OrigVideoPath = QStringLiteral("/videos/source #1.avi");
        win.ConvertedVideoPath = QStringLiteral("/videos/out/source #1.mp4");
    }
    void TearDown() override { win.hide(); }

    void open() { win.show(); }
    // left is the second-to-last player made, because the window makes the source side before the
    // result side.
    FakePlayerState &left() { return *factory.players.at(factory.players.size() - 2); }
    FakePlayerState &right() { return *factory.players.last(); }

    // factory is declared before win, so it is built first and destroyed after the window.
    FakePlayerFactory factory;
    TFormOsszehasonlitF win;
};

TEST_F(CompareWindow, OpeningLoadsBothSidesStoppedAndSilent)
{
    // These texts and this starting state come from the window's constructor, before it is shown:
    // row 2 of the mute choice, volume 0 and a running timer.
    EXPECT_EQ(win.windowTitle(), "Video - compare");
    EXPECT_EQ(win.Label1->text(),
              "         original video <<                        >> converted video");
    EXPECT_EQ(win.RadioGroup1->itemIndex(), 2);
    EXPECT_EQ(win.TrackBar2->value(), 0);
    EXPECT_TRUE(win.Timer1->isActive());
    EXPECT_EQ(win.OrigPlayer(), nullptr);
    EXPECT_TRUE(factory.players.isEmpty());

    open();
    ASSERT_EQ(factory.players.size(), 2);
    EXPECT_EQ(left().source.text, win.OrigVideoPath);
    EXPECT_TRUE(left().source.isFile);
    EXPECT_EQ(right().source.text, win.ConvertedVideoPath);
    EXPECT_TRUE(right().source.isFile);
    for (FakePlayerState *p : {&left(), &right()}) {
        EXPECT_EQ(p->instanceArgs, PlayerArgs::kPreview);
        // Each side of a fresh pair is stopped and then set to volume 0.
        EXPECT_EQ(p->calls, QStringList({"stop", "volume"}));
        EXPECT_EQ(p->volume, 0);
        EXPECT_EQ(p->playing, 0);
    }
    EXPECT_EQ(left().panel, static_cast<QWidget *>(win.PanelOrig));
    EXPECT_EQ(right().panel, static_cast<QWidget *>(win.PanelConverted));
    // a native window only where the player can draw into one (X)
    EXPECT_EQ(win.PanelOrig->testAttribute(Qt::WA_NativeWindow), QGuiApplication::platformName() == "xcb");
}

TEST_F(CompareWindow, PlayStartsBothSilentlyAndASecondPlayStartsAgain)
{
    open();
    QCoro::waitFor(win.ToolButton1Click());
    // Play releases the opening pair and makes a new one, players 2 and 3.
    ASSERT_EQ(factory.players.size(), 4);
    auto firstLeft = factory.players[2], firstRight = factory.players[3];
    for (auto &p : {firstLeft, firstRight}) {
        EXPECT_EQ(p->calls, QStringList({"play", "volume", "volume"})); // muted twice: start, "mute all"
        EXPECT_EQ(p->volume, 0);
    }
    EXPECT_TRUE(factory.players[0]->released);
    EXPECT_TRUE(factory.players[1]->released);

    // A second play, with the left side at 4000 ms, stops and releases that pair and starts a
    // fresh one from 0, not from where the old pair was.
    firstLeft->timeMs = 4000;
    QCoro::waitFor(win.ToolButton1Click());
    ASSERT_EQ(factory.players.size(), 6);
    EXPECT_EQ(firstLeft->calls.mid(3), QStringList({"stop", "released"}));
    EXPECT_EQ(firstRight->calls.mid(3), QStringList({"stop", "released"}));
    EXPECT_EQ(left().timeMs, 0);
    EXPECT_EQ(left().playing, 1);
    EXPECT_EQ(right().playing, 1);
}

// (row of the mute choice, volume of the left side, volume of the right side) at volume 40
struct MuteCase
{
    int row;
    int leftVolume;
    int rightVolume;
};

class MuteChoice : public CompareWindow, public ::testing::WithParamInterface<MuteCase>
{
};

TEST_P(MuteChoice, AppliesWhileTheLeftSidePlays)
{
    const MuteCase c = GetParam();
    open();
    win.RadioGroup1->setItemIndex(c.row);
    win.TrackBar2->setValue(40);
    // stopped: nothing changes
    EXPECT_EQ(left().volume, 0);
    EXPECT_EQ(right().volume, 0);

    // Only once play starts does the mute choice pass the bar's 40 to the side it leaves heard.
    QCoro::waitFor(win.ToolButton1Click());
    EXPECT_EQ(left().volume, c.leftVolume);
    EXPECT_EQ(right().volume, c.rightVolume);

    // the volume bar changes the heard side at once
    win.TrackBar2->setValue(70);
    EXPECT_EQ(left().volume, c.leftVolume ? 70 : 0);
    EXPECT_EQ(right().volume, c.rightVolume ? 70 : 0);

    // any non-zero answer of the left side counts as playing
    left().playing = 2;
    win.TrackBar2->setValue(55);
    EXPECT_EQ(left().volume, c.leftVolume ? 55 : 0);
    EXPECT_EQ(right().volume, c.rightVolume ? 55 : 0);

    // the right side playing alone does not count
    left().playing = 0;
    win.TrackBar2->setValue(10);
    // The volumes stay at the 55 of the last change that counted, because the left side now
    // reports 0.
    EXPECT_EQ(left().volume, c.leftVolume ? 55 : 0);
    EXPECT_EQ(right().volume, c.rightVolume ? 55 : 0);
}

// Row 0 silences the left side, row 1 the right and row 2 both; with the bar at 40, row 0 gives
// left 0 and right 40.
INSTANTIATE_TEST_SUITE_P(Rows, MuteChoice,
                         ::testing::Values(MuteCase{0, 0, 40}, MuteCase{1, 40, 0},
                                           MuteCase{2, 0, 0}));

TEST_F(CompareWindow, PauseOnlyWhileLeftReportsOneResumeOnlyWhileItReportsZero)
{
    open();
    win.ToolButton4->click(); // pause while stopped
    EXPECT_FALSE(left().calls.contains("pause"));
    EXPECT_FALSE(right().calls.contains("pause"));

    struct Case
    {
        int leftAnswer;
        bool pauses;
        bool resumes;
    };
    // The left side's answer decides both buttons for both sides: 0 lets resume play, 1 lets pause
    // act and 2 does neither.
    for (const Case c : {Case{0, false, true}, Case{1, true, false}, Case{2, false, false}}) {
        SCOPED_TRACE(c.leftAnswer);
        left().calls.clear();
        right().calls.clear();
        left().playOnPlay = right().playOnPlay = false;
        left().playing = c.leftAnswer;
        win.ToolButton4->click();
        EXPECT_EQ(left().calls.contains("pause"), c.pauses);
        EXPECT_EQ(right().calls.contains("pause"), c.pauses);
        left().playing = c.leftAnswer;
        win.ToolButton3->click();
        EXPECT_EQ(left().calls.contains("play"), c.resumes);
        EXPECT_EQ(right().calls.contains("play"), c.resumes);
    }
}

TEST_F(CompareWindow, ResumeAfterStopPlaysBothAtVolumeZero)
{
    open();
    win.RadioGroup1->setItemIndex(0);
    win.TrackBar2->setValue(60);
    QCoro::waitFor(win.ToolButton1Click());
    EXPECT_EQ(right().volume, 60);
    // Stop then resume plays both sides again at volume 0, even though row 0 and the bar at 60 had
    // made the right side heard.
    win.ToolButton2->click();
    win.ToolButton3->click();
    EXPECT_EQ(left().playing, 1);
    EXPECT_EQ(right().playing, 1);
    EXPECT_EQ(left().volume, 0);
    EXPECT_EQ(right().volume, 0);
}

TEST_F(CompareWindow, SeekSendsBothSidesToTheSameSecondOnce)
{
    open();
    left().lengthMs = 10500;
    right().lengthMs = 4000; // the result is shorter than the source
    // The slider counts whole seconds. The left length of 10500 ms gives a maximum of 10, the
    // shorter right side does not lower it, and 7 becomes a seek to 7000 ms on both sides.
    win.TrackBar1->setValue(7);
    EXPECT_EQ(win.TrackBar1->maximum(), 10);
    EXPECT_EQ(left().seeks, QList<qint64>({7000}));
    EXPECT_EQ(right().seeks, QList<qint64>({7000}));

    // a position past the end is pulled back to the length: still one seek each
    win.TrackBar1->setMaximum(1000);
    left().seeks.clear();
    right().seeks.clear();
    // 30 is clamped to the 10 seconds of the length before any seek, so each side gets one seek to
    // 10000 rather than two seeks.
    win.TrackBar1->setValue(30);
    EXPECT_EQ(win.TrackBar1->value(), 10);
    EXPECT_EQ(left().seeks, QList<qint64>({10000}));
    EXPECT_EQ(right().seeks, QList<qint64>({10000}));
}

TEST_F(CompareWindow, TimerShowsTheLeftSideInWholeSecondsAndNeverSeeks)
{
    win.Timer1Timer(); // no player yet: nothing
    EXPECT_EQ(win.TrackBar1->maximum(), 1000);

    open();
    win.TrackBar1->setValue(9); // no length known yet: range 0
    EXPECT_EQ(win.TrackBar1->maximum(), 0);
    left().seeks.clear();
    right().seeks.clear();

    left().lengthMs = 12999;
    left().timeMs = 5999;
    // Lengths and times are cut down to whole seconds, so 12999 ms gives 12 and 5999 ms gives 5.
    // The slider stays at 0, because the timer only sets the ranges and the progress bar.
    win.Timer1Timer();
    EXPECT_EQ(win.TrackBar1->maximum(), 12);
    EXPECT_EQ(win.ProgressBar1->maximum(), 12);
    EXPECT_EQ(win.ProgressBar1->value(), 5);
    EXPECT_EQ(win.TrackBar1->value(), 0);

    win.TrackBar1->setValue(11);
    left().seeks.clear();
    left().lengthMs = 3000; // shrinking range pulls the slider back without seeking
    win.Timer1Timer();
    EXPECT_EQ(win.TrackBar1->value(), 3);
    EXPECT_TRUE(left().seeks.isEmpty());
}

TEST_F(CompareWindow, SourceShorterThanOneSecondGivesRangeZero)
{
    open();
    left().lengthMs = 800;
    left().timeMs = 500;
    // 800 ms cuts down to 0 seconds, so both bars get range 0 and the slider cannot move.
    win.Timer1Timer();
    EXPECT_EQ(win.TrackBar1->maximum(), 0);
    EXPECT_EQ(win.ProgressBar1->maximum(), 0);
    EXPECT_EQ(win.ProgressBar1->value(), 0);
    win.TrackBar1->setValue(1); // nowhere to go
    EXPECT_EQ(win.TrackBar1->value(), 0);
    EXPECT_TRUE(left().seeks.isEmpty());
}

TEST_F(CompareWindow, StopShowsWaitWhileRebuilding)
{
    // records the stop button's caption whenever a player is made
    struct WatchingFactory : FakePlayerFactory
    {
        QToolButton *button = nullptr;
        QStringList captions;
        std::unique_ptr<MediaPlayer> create(const QStringList &a, const MediaSource &s,
                                            const QStringList &o) override
        {
            captions << button->text();
            return FakePlayerFactory::create(a, s, o);
        }
    } watching;
    watching.button = win.ToolButton2;
    open();
    QCoro::waitFor(win.ToolButton1Click());
    watching.captions.clear();
    win.ToolButton2->click();
    // Stop rebuilds both sides, showing "wait....." while each is made, then puts "stop" back. The
    // six players are the opening pair, the played pair and this stopped pair, and the played
    // right side at index 3 is released.
    EXPECT_EQ(watching.captions, QStringList({"wait.....", "wait....."}));
    EXPECT_EQ(win.ToolButton2->text(), "stop");
    ASSERT_EQ(watching.players.size(), 6);
    EXPECT_EQ(watching.players.last()->playing, 0);
    EXPECT_TRUE(watching.players[3]->released);
}

TEST_F(CompareWindow, ClosingDuringPlaybackSilencesAndStopsBoth)
{
    open();
    win.RadioGroup1->setItemIndex(1);
    win.TrackBar2->setValue(80);
    QCoro::waitFor(win.ToolButton1Click());
    auto playingLeft = factory.players[2], playingRight = factory.players[3];
    EXPECT_EQ(playingLeft->volume, 80);

    // Closing while playing releases the played pair and makes a new stopped, silent pair, which
    // is why there are six players.
    win.close();
    EXPECT_FALSE(win.isVisible());
    EXPECT_TRUE(playingLeft->released);
    EXPECT_TRUE(playingRight->released);
    ASSERT_EQ(factory.players.size(), 6);
    for (FakePlayerState *p : {&left(), &right()}) {
        EXPECT_EQ(p->playing, 0);
        EXPECT_EQ(p->volume, 0);
    }
    // the volume bar does nothing while hidden and stopped
    win.TrackBar2->setValue(90);
    EXPECT_EQ(left().volume, 0);
}

TEST_F(CompareWindow, ItemNeverConvertedLeavesTheRightSideBlank)
{
    win.ConvertedVideoPath.clear();
    open();
    // With no converted path only the left player is made, and play replaces just that one.
    ASSERT_EQ(factory.players.size(), 1);
    EXPECT_EQ(factory.players[0]->source.text, win.OrigVideoPath);
    EXPECT_EQ(win.ConvertedPlayer(), nullptr);

    win.RadioGroup1->setItemIndex(0);
    win.TrackBar2->setValue(50);
    QCoro::waitFor(win.ToolButton1Click());
    auto &only = *factory.players.last();
    EXPECT_EQ(factory.players.size(), 2);
    EXPECT_EQ(only.playing, 1);
    only.lengthMs = 5000;
    // The timer and the slider work from the single player: 5000 ms gives a maximum of 5, and
    // position 2 gives a seek to 2000 ms. Pause, resume, stop and close then run with no right
    // side.
    win.Timer1Timer();
    EXPECT_EQ(win.TrackBar1->maximum(), 5);
    win.TrackBar1->setValue(2);
    EXPECT_EQ(only.seeks, QList<qint64>({2000}));
    win.ToolButton4->click();
    win.ToolButton3->click();
    win.ToolButton2->click();
    win.close();
    EXPECT_EQ(win.ConvertedPlayer(), nullptr);
}

TEST_F(CompareWindow, ResizeGivesTheLeftPanelHalfTheWidthLessThree)
{
    open();
    for (int w : {801, 640}) {
        win.resize(w, 400);
        // The left panel gets half the width, rounded down, less three: 801 gives 397 and 640
        // gives 317.
        EXPECT_EQ(win.PanelOrig->width(), w / 2 - 3) << w;
    }
}

} // namespace

TEST(CompareButton, OpensTheCompareWindowModallyOnTheItemsFiles)
{
    FakePlayerFactory factory;
    TFormOsszehasonlitF window;
    TFrKezelorekordF frame;
    QObject::connect(&frame, &TFrKezelorekordF::compareRequested, &window, &TFormOsszehasonlitF::openFor);
    ConversionItem item;
    item.SourcePath = QStringLiteral("/v/a.avi");
    item.ConvertedPath = QString(); // never converted
    frame.showItem(item);
    frame.BtOsszehasonlit()->setEnabled(true);

    bool wasModal = false;
    // The click blocks in the modal window, so this timer runs inside it. It records that the
    // window is shown modally and rejects it so the click can return.
    QTimer::singleShot(50, [&] {
        wasModal = window.isVisible() && window.isModal();
        window.reject();
    });
    frame.BtOsszehasonlit()->click();

    EXPECT_TRUE(wasModal);
    EXPECT_EQ(window.OrigVideoPath, "/v/a.avi");
    EXPECT_TRUE(window.ConvertedVideoPath.isEmpty());
    ASSERT_EQ(factory.players.size(), 2); // opened, then closed: left side twice, no right side
    EXPECT_EQ(window.ConvertedPlayer(), nullptr);
}
