// The camera recorder and the cable on the real player library, under the
// offscreen platform (dummy outputs). A generated clip played over and over
// stands in for the camera.
#include "tools/TFormCamCableF.h"
#include "tools/TFormCamF.h"

#include "common/RadioGroup.h"
#include "support/FakeHost.h"
#include "support/TestSupport.h"
#include "platform/ToolLookup.h"
#include "tools/CameraCommands.h"
#include "tools/CameraWidgets.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>

namespace {

// A free even UDP port on 127.0.0.1 whose odd neighbour (RTCP) is free too.
quint16 freeEvenPort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::LocalHost, 0))
            continue;
        const quint16 port = probe.localPort() & ~quint16(1);
        probe.close();
        if (port < 1024)
            continue;
        QUdpSocket a, b;
        if (a.bind(QHostAddress::LocalHost, port) && b.bind(QHostAddress::LocalHost, port + 1))
            return port;
    }
    return 0;
}

// "key=value" lines of ffprobe for the streams and the container.
QString probe(const QString &ffprobe, const QString &file)
{
    return runTool(ffprobe, QStringList()
                                << "-v" << "error" << "-show_entries"
                                << "stream=codec_type,codec_name,r_frame_rate,sample_rate,channels"
                                << "-show_entries" << "format=format_name" << "-of" << "default=nw=1"
                                << file);
}

class CameraOnLibvlc : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ffprobe = requireTool("ffprobe");
        if (ffprobe.isEmpty() || findTool("ffmpeg").isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                FAIL() << "missing ffmpeg/ffprobe";
            GTEST_SKIP() << "missing ffmpeg/ffprobe";
        }
        host = std::make_unique<FakeHost>(dir.path());
        folder = dir.path() + "rec";
        QDir().mkpath(folder);
        clip = dir.file("camera.mp4");
        ASSERT_TRUE(makeClip(clip, 2, "320x240"));
        host->settings.WriteSetting("EditCamDir->Text", folder);
        host->settings.WriteSetting("CheckBoxSendList->Checked", "-1");
    }

    std::unique_ptr<TFormCamF> camera()
    {
        auto w = std::make_unique<TFormCamF>(*host);
        w->testSource = MediaSource::file(clip);
        w->testSourceOptions = QStringList() << ":input-repeat=65535";
        return w;
    }

    // Records in `mode` until the file has grown for `ms`, then stops.
    void recordFor(TFormCamF &w, int mode, bool network, int ms)
    {
        w.RadioGroupRecordMode->setItemIndex(mode);
        (network ? w.ToolButton4 : w.ToolButton3)->click();
        ASSERT_NE(w.CamPlayer(), nullptr);
        // The muxer writes once it has waited for both streams; on a busy
        // machine that takes a while.
        ASSERT_TRUE(waitFor([&] { return QFileInfo(w.RecordedFilePath).size() > 0; }, 90000))
            << qPrintable(w.RecordedFilePath);
        pumpEvents(ms); // the length of the recording itself
        EXPECT_FALSE(w.captureFailed());
        EXPECT_FALSE(w.streamLost()) << qPrintable(w.Label5->text());
        w.ToolButton2->click();
    }

    // Starts `cable` receiving at `address`:`port`; the player exists after.
    void listen(TFormCamCableF &cable, const QString &address, const QString &port)
    {
        cable.EditLocalIp->setText(address);
        cable.EditLocalPort->setText(port);
        cable.ToolButton1->click();
        ASSERT_NE(cable.CablePlayer(), nullptr);
    }

    TempProgramDir dir{true}; // with the shipped language file
    ScriptedDialogs dialogs;
    std::unique_ptr<FakeHost> host;
    QString ffprobe, folder, clip;
};

struct ModeCase
{
    int mode;
    QStringList expected;
};

class CameraModes : public CameraOnLibvlc, public ::testing::WithParamInterface<ModeCase>
{
};

} // namespace

TEST_P(CameraModes, Records3SecondsThatFfprobeReads)
{
    const ModeCase c = GetParam();
    auto w = camera();
    recordFor(*w, c.mode, false, 3000);
    ASSERT_EQ(host->addedFiles, QStringList({w->RecordedFilePath}));
    const QString info = probe(ffprobe, w->RecordedFilePath);
    for (const QString &line : c.expected)
        EXPECT_TRUE(info.contains(line + "\n")) << qPrintable(line) << "\n" << qPrintable(info);
    EXPECT_TRUE(info.contains("sample_rate=44100\n")) << qPrintable(info);
    EXPECT_TRUE(info.contains("channels=2\n")) << qPrintable(info);
}

INSTANTIATE_TEST_SUITE_P(
    Camera, CameraModes,
    ::testing::Values(
        ModeCase{0, {"codec_name=mpeg2video", "r_frame_rate=25/1", "codec_name=mp2", "format_name=mpeg"}},
        ModeCase{1, {"codec_name=mpeg4", "codec_name=mp2", "format_name=avi"}},
        ModeCase{2, {"codec_name=h264", "codec_name=aac", "format_name=mov,mp4,m4a,3gp,3g2,mj2"}}));

TEST_F(CameraOnLibvlc, AFolderWithABlankAColonAndAnUmlautRecords)
{
    const QString odd = folder + QString::fromUtf8("/a b:c\xc3\xbc");
    ASSERT_TRUE(QDir().mkpath(odd));
    auto w = camera();
    w->EditCamDir->setText(odd);
    recordFor(*w, 0, false, 1000);
    ASSERT_EQ(host->addedFiles, QStringList({w->RecordedFilePath}));
    EXPECT_TRUE(w->RecordedFilePath.startsWith(odd + "/"));
    EXPECT_TRUE(probe(ffprobe, w->RecordedFilePath).contains("codec_name=mpeg2video\n"));
}

TEST_F(CameraOnLibvlc, AFullDiskGetsTheNoticeAndLeavesNoFile)
{
    if (privateMountDir().isEmpty()) {
        QTemporaryDir small;
        EXPECT_EQ(rerunInPrivateMount(small.path(), "size=64k", "CameraOnLibvlc.AFullDiskGetsTheNoticeAndLeavesNoFile"), 0);
        return;
    }
    const QString disk = privateMountDir();
    {
        QFile filler(disk + "/filler");
        ASSERT_TRUE(filler.open(QIODevice::WriteOnly));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size() && filler.flush()) {
        }
    }
    auto w = camera();
    w->EditCamDir->setText(disk);
    w->recordingProofTime = std::chrono::milliseconds(3000);
    w->ToolButton3->click();
    ASSERT_NE(w->CamPlayer(), nullptr);
    EXPECT_TRUE(waitFor([&] { return w->Label5->text() == host->LangText("CamRecordingFailed"); }, 20000))
        << qPrintable(w->Label5->text());
    w->ToolButton2->click();
    EXPECT_TRUE(host->addedFiles.isEmpty());
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{"filler"});
    EXPECT_TRUE(w->Label5->isVisibleTo(w.get()));
}

TEST_F(CameraOnLibvlc, RecordingsStreamToTheCableOverRtp)
{
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        const quint16 port = freeEvenPort();
        ASSERT_NE(port, 0);
        // the cable first: a viewer joining late waits for the next key frame
        TFormCamCableF cable(*host);
        ASSERT_NO_FATAL_FAILURE(listen(cable, "127.0.0.1", QString::number(port)));
        // it says it plays with no sender at all: only a picture proves anything
        ASSERT_TRUE(waitFor([&] { return cable.CablePlayer()->isPlaying() == 1; }));

        auto w = camera();
        w->EditRemoteIp->setText("127.0.0.1");
        w->EditRemotePort->setText(QString::number(port));
        w->RadioGroupRecordMode->setItemIndex(mode);
        w->ToolButton4->click();
        const QString png = dir.file(QStringLiteral("cable%1.png").arg(mode));
        EXPECT_TRUE(waitFor([&] { return cable.CablePlayer()->snapshot(png) == 0; }, 30000));
        EXPECT_TRUE(QFileInfo(png).size() > 0);
        w->ToolButton2->click();
        cable.ToolButton2->click();
        EXPECT_EQ(host->addedFiles.last(), w->RecordedFilePath);
    }
}

TEST_F(CameraOnLibvlc, AFailingDeviceShowsTheNoticeAndHandsNothingOver)
{
    TFormCamF w(*host);
    w.videoe->setText("/nonexistent/video9");
    w.ToolButton3->click();
    ASSERT_TRUE(waitFor([&] { return w.captureFailed(); }, 20000));
    EXPECT_TRUE(waitFor([&] { return w.Label5->text().startsWith("Capture failed"); }, 2000));
    EXPECT_TRUE(w.Label5->isVisibleTo(&w));
    // the empty file the library made goes while the window stays open
    EXPECT_FALSE(w.RecordedFilePath.isEmpty());
    EXPECT_TRUE(waitFor([&] { return QDir(folder).isEmpty(); }, 5000))
        << qPrintable(QDir(folder).entryList(QDir::Files).join(' '));
    w.ToolButton2->click();
    EXPECT_TRUE(host->addedFiles.isEmpty());
}

TEST_F(CameraOnLibvlc, TheErrorConsoleShowsTheLibrarysErrors)
{
    TFormCamF w(*host);
    w.CheckBoxDebug->setChecked(true);
    w.videoe->setText("/nonexistent/video9");
    w.ToolButton1->click();
    auto *console = w.findChild<QWidget *>("ErrorConsole");
    ASSERT_NE(console, nullptr);
    EXPECT_TRUE(waitFor([&] { return console->isVisible(); }, 20000));
    w.ToolButton2->click();
}

TEST_F(CameraOnLibvlc, Mode2RecordingStaysReadableWhenTheProgramEnds)
{
    auto w = camera();
    w->RadioGroupRecordMode->setItemIndex(2);
    w->ToolButton3->click();
    ASSERT_TRUE(waitFor([&] { return QFileInfo(w->RecordedFilePath).size() > 0; }, 30000));
    pumpEvents(1500);
    // the program ends with the recording still running
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    qApp->exec();
    const QString info = probe(ffprobe, w->RecordedFilePath);
    EXPECT_TRUE(info.contains("codec_name=h264\n")) << qPrintable(info);
    EXPECT_TRUE(info.contains("codec_name=aac\n")) << qPrintable(info);
}

TEST_F(CameraOnLibvlc, ACableStreamThatCannotBeOpenedShowsTheNoticeAndKeepsTheControls)
{
    TFormCamCableF cable(*host);
    cable.show();
    // a documentation address: on no machine
    ASSERT_NO_FATAL_FAILURE(listen(cable, "192.0.2.1", QString::number(freeEvenPort())));
    EXPECT_TRUE(waitFor([&] { return cable.Notice->text() == host->LangText("CableOpenFailed"); }, 20000))
        << qPrintable(cable.Notice->text());
    EXPECT_TRUE(cable.Notice->isVisible());
    EXPECT_TRUE(cable.CablePlayer()->failed());
    // Past the time the controls would go: they stay, and so does the border.
    pumpEvents(4000);
    EXPECT_TRUE(cable.Panel1->isVisible());
    EXPECT_TRUE(cable.JvRollOut1->isVisible());
    EXPECT_TRUE(cable.bordered());
    cable.ToolButton2->click();
    cable.hide();
}

namespace {
bool cableControlsShown(const TFormCamCableF &cable)
{
    return cable.Panel1->isVisible() && cable.JvRollOut1->isVisible() && cable.bordered();
}
} // namespace

TEST_F(CameraOnLibvlc, ACableWithNoSenderKeepsItsControlsAndSaysWhatItWaitsForThenThatNothingCame)
{
    TFormCamCableF cable(*host);
    cable.show();
    const QString port = QString::number(freeEvenPort());
    ASSERT_NO_FATAL_FAILURE(listen(cable, "127.0.0.1", port));
    // Past the time the controls would go: they stay, with the border and the notice.
    ASSERT_TRUE(waitFor([&] { return cable.IdleTicks >= 8; }, 30000));
    EXPECT_TRUE(waitFor([&] { return cable.CablePlayer()->isPlaying() == 1; }, 30000)); // it says so all the same
    EXPECT_TRUE(cableControlsShown(cable));
    EXPECT_TRUE(cable.Notice->isVisible());
    EXPECT_EQ(cable.Notice->text(), host->LangText("CableWaiting").arg("127.0.0.1", port));
    // Then the red notice that nothing came, and the controls still there.
    EXPECT_TRUE(waitFor([&] { return cable.Notice->text() == host->LangText("CableNoStream").arg("127.0.0.1", port); },
                        90000))
        << qPrintable(cable.Notice->text());
    EXPECT_TRUE(cable.Notice->isVisible());
    EXPECT_TRUE(cableControlsShown(cable));
    EXPECT_FALSE(cable.CablePlayer()->failed());
    cable.ToolButton2->click();
    cable.hide();
}

// MPEG-4 over RTP without a session description: packets arrive that the
// viewer cannot show, and the notice says so rather than that none came.
TEST_F(CameraOnLibvlc, ACableGivenAPayloadItCannotShowSaysThatAStreamArrives)
{
    const quint16 port = freeEvenPort();
    ASSERT_NE(port, 0);
    TFormCamCableF cable(*host);
    cable.show();
    ASSERT_NO_FATAL_FAILURE(listen(cable, "127.0.0.1", QString::number(port)));

    QProcess sender;
    sender.setProcessChannelMode(QProcess::MergedChannels);
    sender.setStandardInputFile(QProcess::nullDevice());
    sender.start(findTool("ffmpeg"), QStringList() << "-v" << "error" << "-re" << "-f" << "lavfi" << "-i"
                                                   << "testsrc=size=320x240:rate=25" << "-t" << "60"
                                                   << "-c:v" << "mpeg4" << "-f" << "rtp"
                                                   << QStringLiteral("rtp://127.0.0.1:%1").arg(port));
    ASSERT_TRUE(sender.waitForStarted());
    auto stopSender = qScopeGuard([&] {
        sender.kill();
        sender.waitForFinished();
    });
    const QString arrives = host->LangText("CableNoPicture").arg("127.0.0.1", QString::number(port));
    EXPECT_TRUE(waitFor([&] { return cable.Notice->text() == arrives; }, 90000))
        << qPrintable(cable.Notice->text());
    EXPECT_TRUE(cable.Notice->isVisible());
    EXPECT_TRUE(cable.Notice->styleSheet().contains("red"));
    EXPECT_TRUE(cableControlsShown(cable));
    EXPECT_FALSE(cable.CablePlayer()->failed());
    cable.ToolButton2->click();
    cable.hide();
}

TEST_F(CameraOnLibvlc, ACableHidesItsControlsOnlyAfterThePictureCame)
{
    const quint16 port = freeEvenPort();
    ASSERT_NE(port, 0);
    TFormCamCableF cable(*host);
    cable.show();
    ASSERT_NO_FATAL_FAILURE(listen(cable, "127.0.0.1", QString::number(port)));
    ASSERT_TRUE(waitFor([&] { return cable.IdleTicks >= 8; }, 30000));
    EXPECT_TRUE(cableControlsShown(cable));
    EXPECT_TRUE(cable.Notice->isVisible());

    // A sender: the clip over RTP in a transport stream, as the camera sends.
    std::unique_ptr<MediaPlayer> sender = mediaPlayers().create(
        PlayerArgs::kQuiet, MediaSource::file(clip),
        QStringList() << ":input-repeat=65535"
                      << QStringLiteral(":sout=#rtp{mux=ts,dst=127.0.0.1,port=%1}").arg(port));
    ASSERT_TRUE(sender);
    sender->play();
    EXPECT_TRUE(waitFor([&] { return !cableControlsShown(cable); }, 90000));
    // The window goes by its first picture; the library's video output may
    // vanish for a moment after that (seen right after it was made), so
    // this waits for it rather than reading it once.
    EXPECT_TRUE(waitFor([&] { return cable.CablePlayer()->hasVideoOutput(); }, 30000));
    EXPECT_FALSE(cable.Notice->isVisible());
    EXPECT_FALSE(cable.Panel1->isVisible());
    EXPECT_FALSE(cable.JvRollOut1->isVisible());
    EXPECT_FALSE(cable.bordered());
    const QString png = dir.file("cable.png");
    EXPECT_TRUE(waitFor([&] { return cable.CablePlayer()->snapshot(png) == 0; }, 30000));
    sender->stop();
    cable.ToolButton2->click();
    EXPECT_TRUE(cable.Panel1->isVisible());
    EXPECT_TRUE(cable.JvRollOut1->isVisible());
    cable.hide();
}
