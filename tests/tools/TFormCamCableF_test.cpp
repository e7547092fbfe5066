/*
 * Tests the window that plays an RTP stream from a local address and port, using a fake player
 * factory instead of a real player. It covers settings restored on open, checks on the fields
 * before Play, volume handling, key filters and the error console. It also covers the auto-hiding
 * of the tool panels and the window border, and the notices shown while no picture arrives. Tests
 * call Timer1Timer directly through tick, so no real time passes. Between ticks they change the
 * fake player's state (playing, videoOutput, inputBytes, failed) to steer what the window sees.
 */
#include "tools/TFormCamCableF.h"

#include "common/PlayerPanel.h"
#include "support/FakeHost.h"
#include "support/FakeMediaPlayer.h"
#include "support/TestSupport.h"
#include "tools/CameraWidgets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace {

class CableWindow : public ::testing::Test
{
protected:
    // A fresh host is made for each test over the temporary program folder. The window is not
    // built here, so a test can write settings before the window reads them.
    void SetUp() override { host = std::make_unique<FakeHost>(dir.path()); }
    TFormCamCableF &window()
    {
        // The window is built on first use only. A test that uses win directly must call window()
        // or playOn first, or win is still null.
        if (!win)
            win = std::make_unique<TFormCamCableF>(*host);
        return *win;
    }
    // This is the player made by the most recent Play; after a rebuild, the earlier one stays
    // first in factory.players.
    FakePlayerState &player() { return *factory.players.last(); }
    // The controls count as shown only when both the roll-out and Panel1 are visible; either one
    // hidden gives false.
    bool controlsShown() { return !win->JvRollOut1->isHidden() && !win->Panel1->isHidden(); }
    // Each call runs the timer slot once. At the 500 ms interval checked in the first test,
    // tick(20) stands for ten seconds.
    void tick(int times)
    {
        for (int i = 0; i < times; ++i)
            win->Timer1Timer();
    }
    // The fields are reached through window(), so this can be the first call of a test.
    void playOn(const QString &ip, const QString &port)
    {
        window().EditLocalIp->setText(ip);
        window().EditLocalPort->setText(port);
        window().ToolButton1->click();
    }

    TempProgramDir dir{true}; // with the shipped language file
    std::unique_ptr<FakeHost> host;
    ScriptedDialogs dialogs;
    FakePlayerFactory factory;
    std::unique_ptr<TFormCamCableF> win;
};

} // namespace

TEST_F(CableWindow, StartsCollapsedStoppedAndRestoresPortIpAndVolume)
{
    // These settings are written before window() runs, so the constructor finds them.
    host->settings.WriteSetting("EditLocalPort->Text", "5004");
    host->settings.WriteSetting("EditLocalIp->Text", "127.0.0.1");
    host->settings.WriteSetting("TrackBarRecorderCable->Position", "70");
    TFormCamCableF &w = window();
    EXPECT_EQ(w.windowTitle(), "Virtual Video Cable");
    EXPECT_TRUE(w.JvRollOut1->isCollapsed());
    EXPECT_EQ(w.EditLocalPort->text(), "5004");
    EXPECT_EQ(w.EditLocalIp->text(), "127.0.0.1");
    EXPECT_EQ(w.TrackBarRecorderCable->value(), 70);
    EXPECT_EQ(w.TrackBarRecorderCable->maximum(), 150);
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 500);
    // No player exists until Play is pressed.
    EXPECT_EQ(w.CablePlayer(), nullptr);
    EXPECT_TRUE(w.bordered());
}

TEST_F(CableWindow, PlayOpensTheRtpLocationAndStoresTheFields)
{
    playOn("127.0.0.1", "5004");
    ASSERT_EQ(factory.players.size(), 1);
    EXPECT_EQ(player().source.text, "rtp://127.0.0.1:5004");
    EXPECT_FALSE(player().source.isFile);
    EXPECT_TRUE(player().options.isEmpty());
    EXPECT_EQ(player().instanceArgs, PlayerArgs::kQuiet);
    // Volume is set right after play and takes the slider's value, here 0 because no position was
    // stored.
    EXPECT_EQ(player().calls, QStringList({"play", "volume"}));
    EXPECT_EQ(player().volume, 0);
    EXPECT_EQ(player().panel, win->Panel2);
    EXPECT_TRUE(win->Timer1->isActive());
    // Pressing Play stores both fields.
    EXPECT_EQ(host->ReadSetting("EditLocalIp->Text"), "127.0.0.1");
    EXPECT_EQ(host->ReadSetting("EditLocalPort->Text"), "5004");

    // Play again rebuilds; the error console takes the six-entry table
    win->CheckBoxDebug->setChecked(true);
    // This second Play releases the first player before its replacement is made.
    win->ToolButton1->click();
    EXPECT_EQ(factory.players.size(), 2);
    EXPECT_TRUE(factory.players.first()->released);
    EXPECT_EQ(player().instanceArgs, PlayerArgs::kWithLogger);
}

TEST_F(CableWindow, AWrongAddressOrPortShowsAMessageInsteadOfPlaying)
{
    // The five pairs are: both fields empty, an address with three parts, port 0, port 65536 (one
    // above the 16-bit range), and an empty port. Each must give exactly one message.
    const QList<QPair<QString, QString>> bad{{"", ""}, {"1.2.3", "5004"}, {"127.0.0.1", "0"},
                                             {"127.0.0.1", "65536"}, {"127.0.0.1", ""}};
    for (const auto &b : bad) {
        dialogs.messages.clear();
        playOn(b.first, b.second);
        EXPECT_EQ(dialogs.messages.size(), 1) << qPrintable(b.first + ":" + b.second);
    }
    // No player was made, and the timer never started.
    EXPECT_TRUE(factory.players.isEmpty());
    EXPECT_FALSE(win->Timer1->isActive());
    // Stop and close make no player on such a location either
    win->ToolButton2->click();
    // Stop, and close on a shown window, must not build a player either.
    win->show();
    win->close();
    EXPECT_TRUE(factory.players.isEmpty());
}

TEST_F(CableWindow, AutoHideShowsThroughTick6AndHidesFromTick7)
{
    playOn("127.0.0.1", "5004");
    win->show();
    // After six idle ticks the count is 6 and nothing has changed yet.
    tick(6);
    EXPECT_EQ(win->IdleTicks, 6);
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(win->bordered());
    EXPECT_EQ(win->flagChanges(), 0); // flags only on a transition
    // The seventh tick hides the panels and drops the border, which is the first window-flag
    // change.
    tick(1);
    EXPECT_FALSE(controlsShown());
    EXPECT_FALSE(win->bordered());
    EXPECT_TRUE(win->isVisible()); // re-shown after the flag change
    EXPECT_EQ(win->flagChanges(), 1);
    EXPECT_EQ(player().calls, QStringList({"play", "volume"})); // the hide-and-show stopped nothing
    // Further ticks while everything is hidden make no more flag changes.
    tick(5);
    EXPECT_EQ(win->flagChanges(), 1);
    EXPECT_FALSE(controlsShown());

    // a move over the video resets the count; the next tick brings them back
    win->Panel2MouseMove();
    // The mouse move resets the count without showing anything; the next tick shows the controls,
    // and that is flag change 2.
    EXPECT_EQ(win->IdleTicks, 0);
    EXPECT_FALSE(controlsShown());
    tick(1);
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(win->bordered());
    EXPECT_EQ(win->flagChanges(), 2);

    // entering the video shows everything at once
    tick(7);
    EXPECT_FALSE(win->bordered());
    // Tick seven above hid everything again, which was change 3. Entering the video restores the
    // controls and the border at once, which is change 4.
    win->Panel2MouseEnter();
    EXPECT_EQ(win->IdleTicks, 0);
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(win->bordered());
    EXPECT_EQ(win->flagChanges(), 4);

    // the tool bar's own handlers show the panels but leave the border
    tick(7);
    win->Panel1MouseMove();
    EXPECT_TRUE(controlsShown());
    EXPECT_FALSE(win->bordered());
    win->hide();
}

TEST_F(CableWindow, StopShowsThePanelsAndLeavesTheBorder)
{
    playOn("127.0.0.1", "5004");
    win->show();
    tick(7);
    // Stop shows the panels, keeps the border off, stops the timer, zeroes the count, and calls
    // stop on the player without releasing it.
    win->ToolButton2->click();
    EXPECT_TRUE(controlsShown());
    EXPECT_FALSE(win->bordered());
    EXPECT_FALSE(win->Timer1->isActive());
    EXPECT_EQ(win->IdleTicks, 0);
    EXPECT_EQ(player().calls, QStringList({"play", "volume", "stop"}));
    EXPECT_FALSE(player().released);
    win->hide();
}

TEST_F(CableWindow, CloseStopsThePlayerAndChangesNeitherPanelsNorBorder)
{
    playOn("127.0.0.1", "5004");
    win->show();
    tick(7);
    // Closing stops the timer and the player but leaves the panels and border as tick seven left
    // them.
    win->close();
    EXPECT_FALSE(win->isVisible());
    EXPECT_FALSE(win->Timer1->isActive());
    EXPECT_EQ(player().calls.last(), "stop");
    EXPECT_FALSE(controlsShown());
    EXPECT_FALSE(win->bordered());
    // shown again: still without them until the mouse is on the video
    win->show();
    EXPECT_FALSE(controlsShown());
    // A mouse press on the video brings both the controls and the border back.
    win->Panel2MouseDown();
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(win->bordered());
    win->hide();
}

TEST_F(CableWindow, VolumeIsStoredAndAppliedOnlyWhilePlaying)
{
    TFormCamCableF &w = window();
    // A value set before any Play is not stored, so the setting stays empty.
    w.TrackBarRecorderCable->setValue(20);
    EXPECT_EQ(host->ReadSetting("TrackBarRecorderCable->Position"), "");
    playOn("127.0.0.1", "5004");
    // The stored slider value is applied when Play runs.
    EXPECT_EQ(player().volume, 20);
    w.TrackBarRecorderCable->setValue(60);
    // While playing, each change is both stored and sent to the player.
    EXPECT_EQ(host->ReadSetting("TrackBarRecorderCable->Position"), "60");
    EXPECT_EQ(player().volume, 60);
}

TEST_F(CableWindow, KeyFilters)
{
    TFormCamCableF &w = window();
    // Each character goes in as a key press with no key code, only text, so the filter must decide
    // by the text.
    auto type = [](QLineEdit *e, const QString &text) {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(e, &press);
        }
    };
    type(w.EditLocalIp, "127.x0.0.1:");
    // The letter and the colon are dropped, while digits and dots are kept.
    EXPECT_EQ(w.EditLocalIp->text(), "127.0.0.1");
    type(w.EditLocalPort, "5o004");
    EXPECT_EQ(w.EditLocalPort->text(), "5004");
}

TEST_F(CableWindow, TheControlsStayWhileNothingPlays)
{
    // While the player never reports playing, idle ticks must not hide anything.
    factory.defaults.playOnPlay = false; // the stream never starts
    playOn("127.0.0.1", "5004");
    win->show();
    // Ten ticks is past the seven that would otherwise hide the controls, and still no flag
    // changes.
    tick(10);
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(win->bordered());
    EXPECT_EQ(win->flagChanges(), 0);
    // Once it plays, they go as ever.
    player().playing = 1;
    // The idle count kept rising while nothing played, so a single tick after playback starts
    // hides everything.
    tick(1);
    EXPECT_FALSE(controlsShown());
    EXPECT_FALSE(win->bordered());
    win->hide();
}

TEST_F(CableWindow, UntickingTheErrorConsoleClosesIt)
{
    TFormCamCableF &w = window();
    // The language code is set so the console caption is read for "RO".
    host->code = "RO";
    w.CheckBoxDebug->setChecked(true);
    // With the box ticked, an appended line shows the console.
    w.console->appendLine("main input error: cannot open");
    EXPECT_TRUE(w.console->isVisible());
    EXPECT_EQ(w.console->windowTitle(), host->lang.LangText("RO", "ErrorConsoleCaption"));
    w.CheckBoxDebug->setChecked(false);
    EXPECT_FALSE(w.console->isVisible());
}

TEST_F(CableWindow, WithNoPictureTheControlsAndTheWaitingNoticeStayThenTheRedNoticeComes)
{
    factory.defaults.videoOutput = false; // it plays, but no sender: no picture
    playOn("127.0.0.1", "5004");
    win->show();
    // The notice comes from the language file, with the address and port filled in.
    const QString waiting = host->LangText("CableWaiting").arg("127.0.0.1", "5004");
    EXPECT_TRUE(waiting.contains("127.0.0.1") && waiting.contains("5004")) << qPrintable(waiting);
    // The waiting notice appears right after Play and is not red.
    EXPECT_TRUE(win->Notice->isVisible());
    EXPECT_EQ(win->Notice->text(), waiting);
    EXPECT_FALSE(win->Notice->styleSheet().contains("red"));
    tick(20); // ten seconds: far past the time the controls go
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(win->bordered());
    EXPECT_EQ(win->flagChanges(), 0);
    EXPECT_EQ(win->Notice->text(), waiting);
    // The 21st tick, at ten and a half seconds, swaps in the red no-stream notice.
    tick(1);
    EXPECT_EQ(win->Notice->text(), host->LangText("CableNoStream").arg("127.0.0.1", "5004"));
    EXPECT_TRUE(win->Notice->styleSheet().contains("red"));
    EXPECT_TRUE(win->Notice->isVisible());
    // The controls stay while the red notice shows.
    tick(10);
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(win->bordered());

    // A sender that starts late still gets the video shown alone.
    player().videoOutput = true;
    // The idle count is long past seven, so the picture hides the notice, the controls and the
    // border in one tick.
    tick(1);
    EXPECT_FALSE(win->Notice->isVisible());
    EXPECT_FALSE(controlsShown());
    EXPECT_FALSE(win->bordered());

    // Stop keeps the controls; the next Play waits again.
    win->ToolButton2->click();
    EXPECT_TRUE(controlsShown());
    // The next Play makes a new player from the factory defaults, so those defaults must again
    // give no picture.
    factory.defaults.videoOutput = false;
    win->ToolButton1->click();
    EXPECT_EQ(win->Notice->text(), waiting);
    EXPECT_TRUE(win->Notice->isVisible());
    // Stopping while it waits takes the waiting notice away; the red one stays.
    win->ToolButton2->click();
    EXPECT_FALSE(win->Notice->isVisible());
    win->ToolButton1->click();
    // After 21 ticks the red notice is up, and Stop leaves it showing.
    tick(21);
    win->ToolButton2->click();
    EXPECT_TRUE(win->Notice->isVisible());
    EXPECT_TRUE(win->Notice->styleSheet().contains("red"));
    win->hide();
}

// After the wait the red notice tells silence from a stream that arrives
// but gives no picture, and follows what arrives later.
struct ArrivalCase
{
    // This name becomes the test's name.
    const char *name;
    // The byte count the player reports as received.
    qint64 inputBytes;
    // Set when the library refused the payload.
    bool inputRejected;
    // The language key of the expected red notice.
    const char *notice;
};

// The window fixture run once per arrival case.
class CableArrival : public CableWindow, public ::testing::WithParamInterface<ArrivalCase>
{
};

TEST_P(CableArrival, TheRedNoticeSaysWhetherAStreamArrives)
{
    const ArrivalCase c = GetParam();
    factory.defaults.videoOutput = false;
    playOn("127.0.0.1", "5004");
    win->show();
    // The arrival state is set before the wait, so the 21st tick judges it.
    player().inputBytes = c.inputBytes;
    player().inputRejected = c.inputRejected;
    const QString waiting = host->LangText("CableWaiting").arg("127.0.0.1", "5004");
    tick(20);
    EXPECT_EQ(win->Notice->text(), waiting); // the wait is the same for both
    tick(1);
    const QString notice = host->LangText(c.notice).arg("127.0.0.1", "5004");
    EXPECT_TRUE(notice.contains("127.0.0.1") && notice.contains("5004")) << qPrintable(notice);
    EXPECT_EQ(win->Notice->text(), notice);
    EXPECT_TRUE(win->Notice->styleSheet().contains("red"));
    EXPECT_TRUE(win->Notice->isVisible());
    EXPECT_TRUE(controlsShown());

    // Packets that start after the wait change the notice at the next tick.
    player().inputBytes = 1316;
    tick(1);
    EXPECT_EQ(win->Notice->text(), host->LangText("CableNoPicture").arg("127.0.0.1", "5004"));
    EXPECT_TRUE(win->Notice->styleSheet().contains("red"));
    // A picture takes it away.
    player().videoOutput = true;
    tick(1);
    EXPECT_FALSE(win->Notice->isVisible());
    win->hide();
}

// Zero bytes that were not rejected give no-stream. Received bytes, or a rejected payload with
// zero bytes, give no-picture.
INSTANTIATE_TEST_SUITE_P(
    Cable, CableArrival,
    ::testing::Values(ArrivalCase{"Silence", 0, false, "CableNoStream"},
                      ArrivalCase{"BytesButNoPicture", 4096, false, "CableNoPicture"},
                      ArrivalCase{"APayloadTheLibraryRejects", 0, true, "CableNoPicture"}),
    [](const ::testing::TestParamInfo<ArrivalCase> &info) { return std::string(info.param.name); });

TEST_F(CableWindow, TheControlsGoOnlyOnceThePictureCame)
{
    factory.defaults.videoOutput = false;
    playOn("127.0.0.1", "5004");
    win->show();
    // Seven idle ticks without a picture leave the controls in place.
    tick(7);
    EXPECT_TRUE(controlsShown());
    EXPECT_TRUE(win->bordered());
    player().videoOutput = true;
    tick(1); // idle long enough already: they go with the picture
    EXPECT_FALSE(win->Notice->isVisible());
    EXPECT_FALSE(controlsShown());
    EXPECT_FALSE(win->bordered());
    // the mouse brings them back, and they go again as ever
    win->Panel2MouseMove();
    tick(1);
    EXPECT_TRUE(controlsShown());
    tick(6);
    EXPECT_FALSE(controlsShown());
    win->hide();
}

TEST_F(CableWindow, APlayerThatCannotOpenTheStreamShowsTheRedNoticeAtOnce)
{
    playOn("127.0.0.1", "5004");
    // The failure is set after Play, so the very next tick shows the open-failed notice instead of
    // waiting twenty.
    player().failed = true;
    player().videoOutput = false;
    tick(1);
    EXPECT_EQ(win->Notice->text(), host->LangText("CableOpenFailed"));
    EXPECT_TRUE(win->Notice->styleSheet().contains("red"));
    tick(25); // the no-stream notice does not replace it
    EXPECT_EQ(win->Notice->text(), host->LangText("CableOpenFailed"));
    EXPECT_TRUE(controlsShown());
}
