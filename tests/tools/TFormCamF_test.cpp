/*
 * Tests the camera window, TFormCamF, against a fake host, a fake media player factory and
 * scripted dialogs, with no real device or library. The fixture builds the window only on first
 * use, so a test can store settings before the constructor restores them. Clicking a start button
 * makes the factory create one fake player, which records its argument table, source, options and
 * calls. The tests check the player state, the host's stored settings, usage records and
 * handed-over files, the dialog messages and the notice label. Together they cover restoring
 * settings, building option chains, refusing bad input, and the stop, naming and failure rules.
 */
#include "tools/TFormCamF.h"

#include "common/PlayerPanel.h"
#include "common/RadioGroup.h"
#include "support/FakeHost.h"
#include "support/FakeMediaPlayer.h"
#include "support/FakeProcessJob.h"
#include "support/TestSupport.h"
#include "platform/ToolLookup.h"
#include "tools/CameraWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <qcoro/qcorotask.h>

namespace {

// Per-test fixture: a temporary program folder with a "rec" subfolder, a FakeHost on that folder,
// scripted dialogs and a fake player factory. The window stays unbuilt until window() is first
// called.
class CameraWindow : public ::testing::Test
{
protected:
    // The host must exist before any window, because the window reads its settings from the host
    // in its constructor. The "rec" folder is created here so that recording tests have an
    // existing target.
    void SetUp() override
    {
        host = std::make_unique<FakeHost>(dir.path());
        QDir(dir.path()).mkpath(QStringLiteral("rec"));
        folder = dir.path() + QStringLiteral("rec");
    }
    // Lazy construction lets a test call store() first and window() after. Later calls return the
    // same window.
    TFormCamF &window()
    {
        if (!win)
            win = std::make_unique<TFormCamF>(*host);
        return *win;
    }
    // Writes straight into the host's settings, the same store that the window restores from on
    // construction and writes to as its widgets change.
    void store(const QString &key, const QString &value) { host->settings.WriteSetting(key, value); }
    // The most recently created fake player. Callers use it only after a start or stop has created
    // at least one player.
    FakePlayerState &player() { return *factory.players.last(); }
    // What a recording that works leaves: more than a few bytes.
    static void writeRecording(const QString &path)
    {
        // The 64 KiB written here count as a real recording in the hand-over and recording-proof
        // checks. The four bytes written in the failed-recording test do not.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64 * 1024, 'v'));
    }
    // Yields the last option of the latest player only when it is the ":sout=" chain. A preview's
    // last option is the audio slave, so a preview gives an empty string.
    QString sout() const
    {
        const QStringList &o = factory.players.last()->options;
        return o.isEmpty() || !o.last().startsWith(QStringLiteral(":sout=")) ? QString() : o.last();
    }
    // Sends one key press per character, with key code 0 and the character as its text. The edit's
    // key filter therefore sees each character, which setText would bypass.
    void type(QLineEdit *edit, const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(edit, &press);
        }
    }

    TempProgramDir dir{true}; // with the shipped language file
    std::unique_ptr<FakeHost> host;
    QString folder;
    ScriptedDialogs dialogs;
    FakePlayerFactory factory;
    // Declared last, so it is destroyed first, before the factory, dialogs and host it uses.
    std::unique_ptr<TFormCamF> win;
};

} // namespace

// Defaults with nothing stored: mode 0 with its display text, bitrate "2000", 21 sampler rows
// showing "auto", and a volume of 0 on a 0–150 slider. The network button is enabled, the notice
// is hidden and the roll-out is expanded. No player exists until a button is clicked.
TEST_F(CameraWindow, NothingStoredOpensInMode0With2000AutoAndVolume0)
{
    TFormCamF &w = window();
    EXPECT_EQ(w.windowTitle(), "Camera Recorder & Streamer");
    EXPECT_EQ(w.RadioGroupRecordMode->itemIndex(), 0);
    EXPECT_EQ(w.RadioGroupRecordMode->itemText(0), "Very slow Computer (MPEG2)");
    EXPECT_EQ(w.EditMaxVbr->text(), "2000");
    EXPECT_EQ(w.CbSampler->count(), 21);
    EXPECT_EQ(w.CbSampler->currentText(), "auto");
    EXPECT_EQ(w.TrackBarRecorder->value(), 0);
    EXPECT_EQ(w.TrackBarRecorder->maximum(), 150);
    EXPECT_TRUE(w.ToolButton4->isEnabled());
    EXPECT_FALSE(w.CheckBoxSendList->isChecked());
    EXPECT_FALSE(w.Label5->isVisibleTo(&w));
    EXPECT_FALSE(w.JvRollOut1->isCollapsed());
    // the row it shows is written back once
    EXPECT_EQ(host->ReadSetting("CbSampler->ItemIndex"), "0");
    EXPECT_EQ(w.CamPlayer(), nullptr);
    EXPECT_TRUE(factory.players.isEmpty());
}

// Every key follows the "Widget->Property" form. A ticked box is stored as "-1", and row 7 of the
// sampler list reads back as "640x480".
TEST_F(CameraWindow, RestoresStoredSettings)
{
    store("audioe->Text", "plughw:1,0");
    store("videoe->Text", "/dev/video3");
    store("EditRemotePort->Text", "5004");
    store("EditRemoteIp->Text", "10.0.0.7");
    store("EditMaxVbr->Text", "900");
    store("RadioGroupRecordMode->ItemIndex", "2");
    store("TrackBarRecorder->Position", "80");
    store("CheckBoxSendList->Checked", "-1");
    store("EditCamDir->Text", folder);
    store("CbSampler->ItemIndex", "7");
    TFormCamF &w = window();
    EXPECT_EQ(w.audioe->text(), "plughw:1,0");
    EXPECT_EQ(w.videoe->text(), "/dev/video3");
    EXPECT_EQ(w.EditRemotePort->text(), "5004");
    EXPECT_EQ(w.EditRemoteIp->text(), "10.0.0.7");
    EXPECT_EQ(w.EditMaxVbr->text(), "900");
    EXPECT_EQ(w.RadioGroupRecordMode->itemIndex(), 2);
    EXPECT_EQ(w.TrackBarRecorder->value(), 80);
    EXPECT_TRUE(w.CheckBoxSendList->isChecked());
    EXPECT_EQ(w.EditCamDir->text(), folder);
    EXPECT_EQ(w.CbSampler->currentText(), "640x480");
}

// An empty stored bitrate does not replace the built-in "2000"; only a non-empty stored value
// does.
TEST_F(CameraWindow, AnEmptyStoredBitrateKeeps2000)
{
    store("EditMaxVbr->Text", "");
    EXPECT_EQ(window().EditMaxVbr->text(), "2000");
}

// Row 25 lies past the 21-row list. The combo selects nothing (-1), and the constructor leaves the
// stored key as it was rather than writing -1 over it.
TEST_F(CameraWindow, ARowBeyondTheListSelectsNothingAndKeepsTheKey)
{
    store("CbSampler->ItemIndex", "25"); // the main window's longer list
    TFormCamF &w = window();
    EXPECT_EQ(w.CbSampler->currentIndex(), -1);
    EXPECT_EQ(host->ReadSetting("CbSampler->ItemIndex"), "25");
    // no size options follow
    w.StartCapturePipeline(false, false);
    for (const QString &o : player().options)
        EXPECT_FALSE(o.startsWith(":v4l2-width") || o.startsWith(":v4l2-height")) << qPrintable(o);
}

// Mode 1 disables the network button both on restore and when chosen, and choosing mode 2 enables
// it again and stores "2". Forcing the button on and then sending an Enter event shows that the
// window turns it off again on hover while mode 1 holds.
TEST_F(CameraWindow, Mode1TurnsTheNetworkButtonOffAlsoAfterTheRestore)
{
    store("RadioGroupRecordMode->ItemIndex", "1");
    TFormCamF &w = window();
    EXPECT_EQ(w.RadioGroupRecordMode->itemIndex(), 1);
    EXPECT_FALSE(w.ToolButton4->isEnabled());
    w.RadioGroupRecordMode->setItemIndex(2);
    EXPECT_TRUE(w.ToolButton4->isEnabled());
    EXPECT_EQ(host->ReadSetting("RadioGroupRecordMode->ItemIndex"), "2");
    w.RadioGroupRecordMode->setItemIndex(1);
    EXPECT_FALSE(w.ToolButton4->isEnabled());
    w.ToolButton4->setEnabled(true);
    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(w.ToolButton4, &enter);
    EXPECT_FALSE(w.ToolButton4->isEnabled());
}

// Each edit, the box and the sampler are written to the host as they change, with a ticked box
// stored as "-1". The debug box is the exception.
TEST_F(CameraWindow, SettingsAreStoredAsTheyChange)
{
    TFormCamF &w = window();
    w.EditMaxVbr->setText("1500");
    w.EditRemoteIp->setText("10.1.1.1");
    w.EditRemotePort->setText("6000");
    w.CheckBoxSendList->setChecked(true);
    w.videoe->setText("/dev/video1");
    w.audioe->setText("plughw:0,0");
    w.CbSampler->setCurrentIndex(5);
    // setCurrentIndex alone does not emit activated, which comes only from user choice, so the
    // signal is emitted by hand to reach the code that stores the row.
    emit w.CbSampler->activated(5);
    EXPECT_EQ(host->ReadSetting("EditMaxVbr->Text"), "1500");
    EXPECT_EQ(host->ReadSetting("EditRemoteIp->Text"), "10.1.1.1");
    EXPECT_EQ(host->ReadSetting("EditRemotePort->Text"), "6000");
    EXPECT_EQ(host->ReadSetting("CheckBoxSendList->Checked"), "-1");
    EXPECT_EQ(host->ReadSetting("videoe->Text"), "/dev/video1");
    EXPECT_EQ(host->ReadSetting("audioe->Text"), "plughw:0,0");
    EXPECT_EQ(host->ReadSetting("CbSampler->ItemIndex"), "5");
    w.CheckBoxDebug->setChecked(true);
    EXPECT_EQ(host->ReadSetting("CheckBoxDebug->Checked"), "0"); // not stored
}

TEST_F(CameraWindow, PlayPreviewsTheCameraWithItsOptions)
{
    TFormCamF &w = window();
    w.videoe->setText("/dev/video1");
    w.audioe->setText("plughw:1,0");
    w.CbSampler->setCurrentIndex(5); // 320x240
    w.TrackBarRecorder->setValue(30);
    w.ToolButton1->click();
    ASSERT_EQ(factory.players.size(), 1);
    EXPECT_EQ(player().instanceArgs, PlayerArgs::kQuiet);
    EXPECT_FALSE(player().source.isFile);
    EXPECT_EQ(player().source.text, "v4l2://");
    EXPECT_EQ(player().options, QStringList({":v4l2-dev=/dev/video1", ":v4l2-width=320", ":v4l2-height=240",
                                             ":input-slave=alsa://plughw:1,0"}));
    EXPECT_EQ(player().calls, QStringList({"play", "volume"}));
    EXPECT_EQ(player().volume, 30);
    EXPECT_EQ(player().panel, w.Panel2);
    EXPECT_TRUE(w.CaptureRunning);
    EXPECT_TRUE(w.RecordedFilePath.isEmpty());
    EXPECT_TRUE(w.Label5->isVisibleTo(&w));
    EXPECT_EQ(w.Label5->text(), "Wait 5-8 seconds...");
    EXPECT_TRUE(w.Timer1->isActive());
    EXPECT_EQ(w.Timer1->interval(), 10000);
    // Calling the slot directly runs what Timer1's timeout would. It hides the notice and stops
    // the one-shot wait.
    w.Timer1Timer();
    EXPECT_FALSE(w.Label5->isVisibleTo(&w));
    EXPECT_FALSE(w.Timer1->isActive());
    EXPECT_TRUE(host->usage.isEmpty());

    // the error console: the six-entry table
    w.CheckBoxDebug->setChecked(true);
    // With the debug box ticked, the next start takes the logger argument table. The previous
    // player is released before the new one is made.
    w.ToolButton1->click();
    EXPECT_EQ(player().instanceArgs, PlayerArgs::kWithLogger);
    EXPECT_TRUE(factory.players.first()->released); // the old pipeline went first
}

namespace {
// One chain case: the record-mode row, and whether the network button (ToolButton4) or the record
// button (ToolButton3) starts the capture.
struct WindowChainCase
{
    int mode;
    bool network;
};
// Combines the window fixture with the chain cases, so each case gets a fresh host, folder and
// window.
class CameraChains : public CameraWindow, public ::testing::WithParamInterface<WindowChainCase>
{
};
} // namespace

TEST_P(CameraChains, EachModeAndButtonBuildsItsChain)
{
    const WindowChainCase c = GetParam();
    store("EditRemoteIp->Text", "10.0.0.2");
    store("EditRemotePort->Text", "5004");
    store("EditCamDir->Text", folder);
    store("RadioGroupRecordMode->ItemIndex", QString::number(c.mode));
    TFormCamF &w = window();
    w.EditMaxVbr->setText("1200");
    (c.network ? w.ToolButton4 : w.ToolButton3)->click();
    ASSERT_EQ(factory.players.size(), 1);
    const QString ext = c.mode == 0 ? ".mpg" : ".avi";
    // Asserted rather than expected, because chopped(4) below needs the four-character extension
    // to be present.
    ASSERT_TRUE(w.RecordedFilePath.startsWith(folder + "/")) << qPrintable(w.RecordedFilePath);
    ASSERT_TRUE(w.RecordedFilePath.endsWith(ext));
    // Strips ".mpg" or ".avi" to get the time-based base name, which is then put back into the
    // expected chain.
    const QString base = w.RecordedFilePath.chopped(4);
    const QString n = c.network ? ",dst=rtp{mux=ts,dst=10.0.0.2,port=5004}" : "";
    QString expected;
    if (c.mode == 0)
        expected = ":sout=#duplicate{\t\t\tdst=display,\t\t\tdst='transcode{vcodec=mp2v,fps=25,vb=1200,scale=1,"
                   "acodec=mpga,ab=128,channels=2,samplerate=44100}:duplicate{dst=standard{access=file,dst="
                   + base + ".mpg}" + n + "'}";
    else if (c.mode == 1)
        expected = ":sout=#duplicate{\t\t\tdst=display,\t\t\tdst='transcode{vcodec=mp4v,fps=25,vb=1200,scale=1,"
                   "acodec=mpga,ab=128,channels=2,samplerate=44100}:duplicate{dst=standard{access=file,dst="
                   + base + ".avi}" + n + "'}";
    else
        expected = ":sout=#duplicate{\t\t\tdst=display,\t\t dst='transcode{vcodec=h264,fps=29,vb=1200,"
                   "venc=x264{vbv-maxrate=12000, vbv-bufsize=4000, bpyramid=none, weightp=0},scale=1,"
                   "acodec=mp4a,ab=128,channels=2,samplerate=44100}:duplicate{dst=standard{access=file,mux=mp4,dst="
                   + base + ".avi}" + n + "'}";
    EXPECT_EQ(sout(), expected);
    // StreamRequested follows the button used, not the mode.
    EXPECT_EQ(w.StreamRequested, c.network);
    EXPECT_EQ(player().calls, QStringList({"play", "volume"}));
    // a usage record at the start
    ASSERT_EQ(host->usage.size(), 1);
    // The usage record written at start carries the mode's display text as its codec. Its start
    // and end times are equal and non-empty, since the record is made before any stop.
    EXPECT_EQ(host->usage[0].VCodec, w.RadioGroupRecordMode->itemText(c.mode));
    EXPECT_EQ(host->usage[0].starttime, host->usage[0].endtime);
    EXPECT_FALSE(host->usage[0].starttime.isEmpty());
    EXPECT_EQ(host->usage[0].StartCounter, "3");
}

// Mode 1 has no network button (it is off); the chain builder still knows it.
INSTANTIATE_TEST_SUITE_P(Camera, CameraChains,
                         ::testing::Values(WindowChainCase{0, false}, WindowChainCase{0, true},
                                           WindowChainCase{1, false}, WindowChainCase{2, false},
                                           WindowChainCase{2, true}));

// Checks real on-screen geometry with a shown window. First the wait notice, and then the longer
// "Capture failed" notice, must each fit inside the window's rect at their size hint.
TEST_F(CameraWindow, TheNoticesAreReadableInTheShownWindow)
{
    // On screen, not only "visible to" a hidden window: the notice must not
    // fall into a tool bar's overflow at the window's own size.
    TFormCamF &w = window();
    w.show();
    pumpEvents(50);
    w.ToolButton1->click();
    pumpEvents(50);
    ASSERT_EQ(w.Label5->text(), "Wait 5-8 seconds...");
    EXPECT_TRUE(w.Label5->isVisible());
    const QRect waitAt(w.Label5->mapTo(&w, QPoint(0, 0)), w.Label5->sizeHint());
    EXPECT_TRUE(w.rect().contains(waitAt)) << waitAt.x() << "," << waitAt.y() << " " << waitAt.width();


    // The longer notice of a capture that could not start at all.
    struct NoPlayer : MediaPlayerFactory {
        // A factory that never creates a player, so the start takes its capture-failed path.
        std::unique_ptr<MediaPlayer> create(const QStringList &, const MediaSource &, const QStringList &) override
        {
            return nullptr;
        }
    } none;
    // Installation is global. The fake factory is put back right after the one click so that no
    // later start in this test uses the failing one.
    MediaPlayerFactory::install(&none);
    w.ToolButton1->click();
    MediaPlayerFactory::install(&factory);
    pumpEvents(50);
    ASSERT_TRUE(w.Label5->text().startsWith("Capture failed"));
    EXPECT_TRUE(w.Label5->isVisible());
    const QRect failAt(w.Label5->mapTo(&w, QPoint(0, 0)), w.Label5->sizeHint());
    EXPECT_TRUE(w.rect().contains(failAt)) << failAt.x() << "," << failAt.y() << " " << failAt.width();
    w.hide();
}

// Each case must be refused with exactly one message, and must create no player, leave
// CaptureRunning false and write no usage record. The refused inputs are: a bitrate with a comma
// or an empty bitrate, a three-part address, ports 0 and 65536, and an empty folder. The folder
// cases are the characters , { } ' " and \, which belong to the chain syntax, a missing folder, an
// unwritable folder, and a folder text that carries a chain fragment.
TEST_F(CameraWindow, RefusedInputsShowAMessageAndChangeNothing)
{
    store("EditCamDir->Text", folder);
    TFormCamF &w = window();
    struct Case
    {
        QString bitrate, ip, port, dir;
        bool network;
    };
    const QList<Case> cases{
        {"20,0", "", "", folder, false},
        {"", "", "", folder, false},
        {"2000", "1.2.3", "5004", folder, true},
        {"2000", "127.0.0.1", "0", folder, true},
        {"2000", "127.0.0.1", "65536", folder, true},
        {"2000", "", "", "", false},
        {"2000", "", "", folder + "/a,b", false},
        {"2000", "", "", folder + "/a{b", false},
        {"2000", "", "", folder + "/a}b", false},
        {"2000", "", "", folder + "/a'b", false},
        {"2000", "", "", folder + "/a\"b", false},
        {"2000", "", "", folder + "/a\\b", false}, // the library would unescape it
        {"2000", "", "", folder + "/missing", false},
        {"2000", "", "", "/proc/1", false}, // not writable, even for root
        {"2000", "", "", "cam},dst=rtp{mux=ts,dst=127.0.0.1,port=5004}", false},
    };
    for (const Case &c : cases) {
        dialogs.messages.clear();
        w.EditMaxVbr->setText(c.bitrate); // as a paste would
        w.EditRemoteIp->setText(c.ip);
        w.EditRemotePort->setText(c.port);
        w.EditCamDir->setText(c.dir);
        (c.network ? w.ToolButton4 : w.ToolButton3)->click();
        // The case's fields are printed on failure, so the failing case can be told apart from the
        // others.
        EXPECT_EQ(dialogs.messages.size(), 1) << qPrintable(c.bitrate + "|" + c.ip + "|" + c.port + "|" + c.dir);
        EXPECT_TRUE(factory.players.isEmpty());
        EXPECT_FALSE(w.CaptureRunning);
        EXPECT_TRUE(host->usage.isEmpty());
    }
    // an empty address or port has the classic message
    dialogs.messages.clear();
    w.EditMaxVbr->setText("2000");
    w.EditCamDir->setText(folder);
    w.EditRemoteIp->setText("127.0.0.1");
    w.EditRemotePort->clear();
    // A valid address with an empty port takes the older fixed message rather than a port-range
    // one.
    w.ToolButton4->click();
    EXPECT_EQ(dialogs.messages, QStringList({"Error: Ip address and port empty!"}));
    EXPECT_TRUE(factory.players.isEmpty());
}

// A space, a colon and a non-ASCII name are allowed in folder names. Each is written into the
// chain after "dst=" as it stands, with no quotes, and shows no message.
TEST_F(CameraWindow, AcceptedFoldersRecordUnquoted)
{
    TFormCamF &w = window();
    for (const QString &name : {QString(" "), QString(":"), QString::fromUtf8("\xc3\xbc")}) {
        const QString sub = folder + "/a" + name + "b";
        ASSERT_TRUE(QDir().mkpath(sub));
        w.EditCamDir->setText(sub);
        w.ToolButton3->click();
        EXPECT_TRUE(dialogs.messages.isEmpty()) << qPrintable(dialogs.messages.join('|'));
        EXPECT_TRUE(w.RecordedFilePath.startsWith(sub + "/")) << qPrintable(w.RecordedFilePath);
        EXPECT_TRUE(sout().contains("dst=" + sub + "/")) << qPrintable(sout());
    }
}

// Each start rebuilds the chain. Record never adds the rtp part, even right after a network start,
// and the network start always adds it with the stored address and port.
TEST_F(CameraWindow, RecordNeverStreamsAndNetworkStreamDoes)
{
    store("EditRemoteIp->Text", "10.0.0.2");
    store("EditRemotePort->Text", "5004");
    store("EditCamDir->Text", folder);
    TFormCamF &w = window();
    w.ToolButton3->click();
    EXPECT_FALSE(sout().contains("rtp{"));
    EXPECT_FALSE(w.StreamRequested);
    w.ToolButton4->click();
    EXPECT_TRUE(sout().contains(",dst=rtp{mux=ts,dst=10.0.0.2,port=5004}"));
    w.ToolButton3->click();
    EXPECT_FALSE(sout().contains("rtp{"));
}

// Hand-over rules for Stop (ToolButton2), traced step by step. A Stop with nothing started creates
// one stopped player and calls nothing on it. After Play, Stop keeps the player. A recording is
// added to the host only if the box is ticked, the file exists and the recording has not yet been
// ended.
TEST_F(CameraWindow, StopHandsOverOnlyATickedExistingRecordingAndOnlyOnce)
{
    store("EditCamDir->Text", folder);
    TFormCamF &w = window();
    // Stop before any start: a stopped pipeline, nothing handed over
    w.ToolButton2->click();
    ASSERT_EQ(factory.players.size(), 1);
    EXPECT_TRUE(player().calls.isEmpty());
    EXPECT_TRUE(host->addedFiles.isEmpty());

    // Stop after Play alone: nothing
    w.CheckBoxSendList->setChecked(true);
    w.ToolButton1->click();
    w.ToolButton2->click();
    EXPECT_EQ(player().calls, QStringList({"play", "volume", "stop"}));
    EXPECT_FALSE(player().released); // kept for the next start
    EXPECT_FALSE(w.CaptureRunning);
    EXPECT_TRUE(host->addedFiles.isEmpty());

    // a recording whose file is there: handed over by the Stop that ends
    // it, and not again by the next Stop
    w.ToolButton3->click();
    // The file is written after the start, as the library would write it while recording, before
    // Stop checks that it exists.
    writeRecording(w.RecordedFilePath);
    w.ToolButton2->click();
    w.ToolButton2->click();
    EXPECT_EQ(host->addedFiles, QStringList({w.RecordedFilePath}));
    // The recording got its own player, whose calls show play and volume once but stop twice. The
    // second Stop reaches the player, yet it hands nothing over.
    EXPECT_EQ(player().calls, QStringList({"play", "volume", "stop", "stop"}));

    // the box clear: kept back, and ticking it later hands nothing over
    w.CheckBoxSendList->setChecked(false);
    w.ToolButton3->click();
    writeRecording(w.RecordedFilePath);
    w.ToolButton2->click();
    EXPECT_EQ(host->addedFiles.size(), 1);
    w.CheckBoxSendList->setChecked(true);
    w.ToolButton2->click();
    EXPECT_EQ(host->addedFiles.size(), 1);
    EXPECT_TRUE(QFile::exists(w.RecordedFilePath)); // kept in the folder

    // no file: nothing
    w.ToolButton3->click();
    // A recording whose file is gone by Stop is not handed over.
    QFile::remove(w.RecordedFilePath);
    w.ToolButton2->click();
    EXPECT_EQ(host->addedFiles.size(), 1);

    // Play after a recording: its Stop hands nothing over
    w.ToolButton3->click();
    writeRecording(w.RecordedFilePath);
    // Play after a recording clears RecordedFilePath, as the preview test shows, so the following
    // Stop has no recording to hand over.
    w.ToolButton1->click();
    w.ToolButton2->click();
    EXPECT_EQ(host->addedFiles.size(), 1);
}

// The injected clock returns one fixed moment, so a second start would reuse the first name. The
// first file already exists, so the second name gets "-2" before the extension.
TEST_F(CameraWindow, ASecondStartInTheSameSecondGetsItsOwnName)
{
    store("EditCamDir->Text", folder);
    TFormCamF &w = window();
    const QDateTime at(QDate(2026, 5, 6), QTime(7, 8, 9));
    w.clock = [at] { return at; };
    w.ToolButton3->click();
    const QString first = w.RecordedFilePath;
    EXPECT_EQ(first, folder + "/2026-05-06-07-08-09-07-08-09.mpg");
    writeRecording(first);
    w.ToolButton3->click();
    EXPECT_EQ(w.RecordedFilePath, first.chopped(4) + "-2.mpg");
}

// The slider is stored and applied only while a capture runs. Before Play nothing is stored (the
// key reads ""). During Play, 90 is stored and sent to the player at once. After Stop, 10 is
// neither stored nor applied.
TEST_F(CameraWindow, VolumeIsStoredAndAppliedOnlyWhilePlaying)
{
    TFormCamF &w = window();
    w.TrackBarRecorder->setValue(40);
    EXPECT_EQ(host->ReadSetting("TrackBarRecorder->Position"), "");
    w.ToolButton1->click();
    EXPECT_EQ(player().volume, 40); // the next start uses the slider
    w.TrackBarRecorder->setValue(90);
    EXPECT_EQ(host->ReadSetting("TrackBarRecorder->Position"), "90");
    EXPECT_EQ(player().volume, 90);
    w.ToolButton2->click();
    w.TrackBarRecorder->setValue(10);
    EXPECT_EQ(host->ReadSetting("TrackBarRecorder->Position"), "90");
    EXPECT_EQ(player().volume, 90);
}

// The bitrate and port edits let only digits through, and the address edit lets only digits and
// dots through. A backspace, with its control character as text, still deletes.
TEST_F(CameraWindow, KeyFiltersDropLettersAndKeepBackspace)
{
    TFormCamF &w = window();
    w.EditMaxVbr->clear();
    type(w.EditMaxVbr, "1a2,3");
    EXPECT_EQ(w.EditMaxVbr->text(), "123");
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QString(QChar(0x08)));
    QCoreApplication::sendEvent(w.EditMaxVbr, &back);
    EXPECT_EQ(w.EditMaxVbr->text(), "12");
    w.EditRemoteIp->clear();
    type(w.EditRemoteIp, "10.a0,.1");
    EXPECT_EQ(w.EditRemoteIp->text(), "10.0.1");
    w.EditRemotePort->clear();
    type(w.EditRemotePort, "50.04");
    EXPECT_EQ(w.EditRemotePort->text(), "5004");
}

// SpeedButton4 shows the bitrate table and SpeedButton2 the camera-size note, each as one message,
// in click order.
TEST_F(CameraWindow, HelpTexts)
{
    TFormCamF &w = window();
    w.SpeedButton4->click();
    w.SpeedButton2->click();
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0],
              "Recommended bitrates \nMPEG2: 320x240 : ~ 600 Kbps\nMPEG2: 640x480 : ~ 2400 Kbps\n"
              "----------------------------\nMPEG4: 320x240 : ~ 400 Kbps\nMPEG4: 640x480 : ~ 1600 Kbps\n"
              "----------------------------\nH.264: 320x240 : ~ 250 Kbps\nH.264: 640x480 : ~ 1000 Kbps\n");
    EXPECT_EQ(dialogs.messages[1],
              "Not all digital cameras give you a choice of video sizes to select from but only take one "
              "size. \n To find out the resolution of your video check your camera's user's manual.");
}

// The scripted dialog answers in order. The name with a comma is refused with a message and leaves
// the edit empty. The plain folder is then put into the edit and stored.
TEST_F(CameraWindow, FolderChooserStoresAnAcceptedFolderOnly)
{
    TFormCamF &w = window();
    dialogs.folderAnswers = {folder + "/bad,name", folder};
    w.ButtonValaszt->click();
    EXPECT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(w.EditCamDir->text().isEmpty());
    w.ButtonValaszt->click();
    EXPECT_EQ(w.EditCamDir->text(), folder);
    EXPECT_EQ(host->ReadSetting("EditCamDir->Text"), folder);
}

// The picker is shown rows as "name (path)" and returns the last index. The chosen path goes into
// the edit and, for audio, into the settings. An empty device list shows a message instead.
TEST_F(CameraWindow, DeviceChoosersPutTheChosenDevice)
{
    TFormCamF &w = window();
    QStringList shown;
    w.listVideoDevices = [] {
        return QList<CaptureDevices::Device>{{"Cam A", "/dev/video0"}, {"Cam B", "/dev/video2"}};
    };
    w.listAudioDevices = [] { return QList<CaptureDevices::Device>{{"Mic", "plughw:1,0"}}; };
    w.pickDevice = [&](QWidget *, const QString &, const QStringList &items) {
        shown = items;
        return int(items.size()) - 1;
    };
    w.ButVid->click();
    EXPECT_EQ(shown, QStringList({"Cam A (/dev/video0)", "Cam B (/dev/video2)"}));
    EXPECT_EQ(w.videoe->text(), "/dev/video2");
    w.SpeedButton1->click();
    EXPECT_EQ(w.audioe->text(), "plughw:1,0");
    EXPECT_EQ(host->ReadSetting("audioe->Text"), "plughw:1,0");

    w.listVideoDevices = [] { return QList<CaptureDevices::Device>{}; };
    w.ButVid->click();
    EXPECT_EQ(dialogs.messages, QStringList({"No video capture device was found."}));
}

// While a capture runs, the setup button only asks for Stop. After Stop, if qv4l2 is not found, a
// message naming it appears and no job runs. A program written into the program folder is found
// next time, and it runs with "-d" and the one listed device.
TEST_F(CameraWindow, DeviceSetupWaitsForStopThenRunsTheSetupProgram)
{
    TFormCamF &w = window();
    w.listVideoDevices = [] { return QList<CaptureDevices::Device>{{"Cam", "/dev/video0"}}; };
    w.pickDevice = [](QWidget *, const QString &, const QStringList &) { return 0; };
    FakeJobScript script;
    w.jobFactory = [&script](QObject *p) -> ProcessJob * { return new FakeProcessJob(script, p); };
    w.ToolButton1->click();
    // waitFor runs the coroutine to completion here, so its messages and job runs can be checked
    // straight after.
    QCoro::waitFor(w.SpeedButton3Click());
    EXPECT_EQ(dialogs.messages, QStringList({"Please first push the stop button"}));
    w.ToolButton2->click();
    dialogs.messages.clear();

    const bool installed = !findTool("qv4l2").isEmpty();
    if (!installed) {
        QCoro::waitFor(w.SpeedButton3Click());
        ASSERT_EQ(dialogs.messages.size(), 1);
        EXPECT_TRUE(dialogs.messages[0].contains("qv4l2"));
        EXPECT_TRUE(script.runs.isEmpty());
        // one in the program folder is found
        ASSERT_TRUE(dir.writeProgram("qv4l2", "#!/bin/sh\n"));
    }
    script.writeOutput = false;
    QCoro::waitFor(w.SpeedButton3Click());
    ASSERT_EQ(script.runs.size(), 1);
    EXPECT_TRUE(script.programs[0].endsWith("qv4l2"));
    EXPECT_EQ(script.runs[0], QStringList({"-d", "/dev/video0"}));
}

TEST_F(CameraWindow, ARecordingThatWritesNothingGetsTheNoticeAndItsFewBytesGo)
{
    store("EditCamDir->Text", folder);
    store("CheckBoxSendList->Checked", "-1");
    TFormCamF &w = window();
    // Shortens the wait after which a recording must have written something, so the check runs
    // well within the test's 5 s waits.
    w.recordingProofTime = std::chrono::milliseconds(300);
    w.ToolButton3->click();
    ASSERT_EQ(w.Label5->text(), "Wait 5-8 seconds...");
    {
        // Four bytes stay below what counts as a real recording. The proof check then shows
        // CamRecordingFailed, and Stop deletes the file, hands nothing over and leaves the folder
        // empty.
        QFile few(w.RecordedFilePath); // what the library leaves on a full disk
        ASSERT_TRUE(few.open(QIODevice::WriteOnly));
        few.write("RIFF");
    }
    EXPECT_TRUE(waitFor([&] { return w.Label5->text() == host->LangText("CamRecordingFailed"); }, 5000));
    EXPECT_TRUE(w.Label5->isVisibleTo(&w));
    w.ToolButton2->click();
    EXPECT_FALSE(QFile::exists(w.RecordedFilePath));
    EXPECT_TRUE(host->addedFiles.isEmpty());
    EXPECT_TRUE(QDir(folder).isEmpty());

    // A recording that is only slow to start clears the notice once it writes.
    w.ToolButton3->click();
    EXPECT_TRUE(waitFor([&] { return w.Label5->text() == host->LangText("CamRecordingFailed"); }, 5000));
    // A full-size write after the notice appears lets the next check hide the notice, and that
    // recording is then handed over on Stop.
    writeRecording(w.RecordedFilePath);
    EXPECT_TRUE(waitFor([&] { return !w.Label5->isVisibleTo(&w); }, 5000));
    w.ToolButton2->click();
    EXPECT_EQ(host->addedFiles, QStringList{w.RecordedFilePath});

    // Recording again over a failed recording removes the first one's bytes too.
    w.ToolButton3->click();
    const QString failed = w.RecordedFilePath;
    // An empty file for the first recording. The second start removes it before it builds its own
    // chain.
    QFile(failed).open(QIODevice::WriteOnly);
    w.ToolButton3->click();
    EXPECT_FALSE(QFile::exists(failed));
    w.ToolButton2->click();
    EXPECT_EQ(host->addedFiles.size(), 1);
}

TEST_F(CameraWindow, AReadOnlyStorageFolderIsRefusedBeforeTheChainStarts)
{
    // A read-only folder needs a private mount. Outside one, the test reruns itself inside a mount
    // of that kind and only checks that the rerun exits with 0.
    if (privateMountDir().isEmpty()) {
        QTemporaryDir ro;
        EXPECT_EQ(rerunInPrivateMount(ro.path(), "ro", "CameraWindow.AReadOnlyStorageFolderIsRefusedBeforeTheChainStarts"), 0);
        return;
    }
    const QString ro = privateMountDir();
    store("EditCamDir->Text", ro);
    store("CheckBoxSendList->Checked", "-1");
    // A different language code, so the expected message comes from the host's language lookup for
    // that code, not from a fixed string.
    host->code = "HUN";
    TFormCamF &w = window();
    // Both record buttons are refused before any player is made, and the notice stays hidden. A
    // Stop after that hands nothing over, writes nothing into the folder and leaves no usage
    // record.
    for (QToolButton *record : {w.ToolButton3, w.ToolButton4}) {
        dialogs.messages.clear();
        w.EditRemoteIp->setText("127.0.0.1");
        w.EditRemotePort->setText("5004");
        const qsizetype players = factory.players.size();
        record->click();
        EXPECT_EQ(dialogs.messages, QStringList{host->LangText("CamFolderReadOnly").arg(ro)});
        EXPECT_EQ(factory.players.size(), players); // no chain
        EXPECT_FALSE(w.Label5->isVisibleTo(&w));
        w.ToolButton2->click();
        EXPECT_TRUE(host->addedFiles.isEmpty());
        EXPECT_TRUE(QDir(ro).isEmpty());
        EXPECT_TRUE(host->usage.isEmpty());
    }
}

// Ticking the debug box makes a logged line show the "Error console" window. Unticking the box
// hides it.
TEST_F(CameraWindow, UntickingTheErrorConsoleClosesIt)
{
    TFormCamF &w = window();
    w.CheckBoxDebug->setChecked(true);
    w.console->appendLine("main input error: cannot open");
    EXPECT_TRUE(w.console->isVisible());
    EXPECT_EQ(w.console->windowTitle(), "Error console");
    w.CheckBoxDebug->setChecked(false);
    EXPECT_FALSE(w.console->isVisible());
}

// For an empty file and a 1 KiB file, marking the player failed makes the watch delete the file
// while the window stays open, with the CamCaptureFailed notice shown. Stop keeps the notice and
// hands nothing over.
TEST_F(CameraWindow, AFailedCapturesEmptyFileGoesAtOnce)
{
    store("EditCamDir->Text", folder);
    store("CheckBoxSendList->Checked", "-1");
    TFormCamF &w = window();
    for (const qint64 size : {qint64(0), qint64(1024)}) {
        SCOPED_TRACE(size);
        w.ToolButton3->click();
        {
            QFile empty(w.RecordedFilePath); // what the library leaves when the device fails
            ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
            empty.write(QByteArray(size, 'x'));
        }
        player().failed = true;
        // gone while the window stays open, with the capture notice
        EXPECT_TRUE(waitFor([&] { return !QFile::exists(w.RecordedFilePath); }, 5000));
        EXPECT_EQ(w.Label5->text(), host->LangText("CamCaptureFailed"));
        EXPECT_TRUE(w.Label5->isVisibleTo(&w));
        EXPECT_TRUE(QDir(folder).isEmpty());
        w.ToolButton2->click();
        EXPECT_TRUE(host->addedFiles.isEmpty());
        EXPECT_EQ(w.Label5->text(), host->LangText("CamCaptureFailed"));
    }

    // A capture that failed after it wrote keeps its file, handed nowhere.
    w.ToolButton3->click();
    // A 64 KiB file written before the failure is kept through a few rounds of the watch and
    // through Stop, but it is never handed over.
    writeRecording(w.RecordedFilePath);
    player().failed = true;
    EXPECT_TRUE(waitFor([&] { return w.Label5->text() == host->LangText("CamCaptureFailed"); }, 5000));
    pumpEvents(300); // a few rounds of the watch
    EXPECT_TRUE(QFile::exists(w.RecordedFilePath));
    w.ToolButton2->click();
    EXPECT_TRUE(QFile::exists(w.RecordedFilePath));
    EXPECT_TRUE(host->addedFiles.isEmpty());
}

// A preview keeps the plain argument table. Each recording, with or without the console, adds
// "--sout-mux-caching=5000" and installs an errorLog callback on its player. That callback's
// stream-lost line sets streamLost, shows CamStreamLost and blocks the hand-over, while other
// error lines do not.
TEST_F(CameraWindow, ARecordingWaitsForItsStreamsAndOneThatCameTooLateGetsTheNotice)
{
    store("EditCamDir->Text", folder);
    store("CheckBoxSendList->Checked", "-1");
    TFormCamF &w = window();
    // A preview has no muxer to wait.
    w.ToolButton1->click();
    EXPECT_EQ(player().instanceArgs, PlayerArgs::kQuiet);
    // A recording's muxers wait for the picture and the sound, with or without the console.
    for (const bool console : {false, true}) {
        w.CheckBoxDebug->setChecked(console);
        w.ToolButton3->click();
        const QStringList &table = console ? PlayerArgs::kWithLogger : PlayerArgs::kQuiet;
        EXPECT_EQ(player().instanceArgs, table + QStringList{"--sout-mux-caching=5000"});
        ASSERT_TRUE(player().errorLog);
    }
    w.CheckBoxDebug->setChecked(false);

    // The library's line for a stream that came after the muxer began.
    w.ToolButton3->click();
    writeRecording(w.RecordedFilePath);
    player().errorLog("main input error: something else");
    EXPECT_FALSE(w.streamLost());
    // Keeps this pipeline's callback so that it can be called after the next start, as a late line
    // from an old pipeline would arrive.
    const auto oldLog = player().errorLog;
    player().errorLog("cannot add a new stream (unsupported while muxing to this format). You can try "
                      "increasing sout-mux-caching value");
    EXPECT_TRUE(w.streamLost());
    EXPECT_EQ(w.Label5->text(), host->LangText("CamStreamLost"));
    EXPECT_TRUE(w.Label5->isVisibleTo(&w));
    // The file is already full-size, yet the stream-lost notice is not cleared by the growth check
    // the way a slow start's notice is.
    pumpEvents(300); // the file grew: the notice stays all the same
    EXPECT_EQ(w.Label5->text(), host->LangText("CamStreamLost"));
    EXPECT_TRUE(w.Label5->isVisibleTo(&w));
    w.ToolButton2->click();
    EXPECT_TRUE(host->addedFiles.isEmpty()); // a recording without its picture is not done
    EXPECT_TRUE(QFile::exists(w.RecordedFilePath));

    // A late line of an earlier pipeline marks nothing.
    w.ToolButton3->click();
    // A line from the earlier pipeline leaves the new recording unmarked, so that recording is
    // handed over on Stop.
    oldLog("cannot add a new stream (unsupported while muxing to this format).");
    EXPECT_FALSE(w.streamLost());
    writeRecording(w.RecordedFilePath);
    w.ToolButton2->click();
    EXPECT_EQ(host->addedFiles, QStringList{w.RecordedFilePath});
}
