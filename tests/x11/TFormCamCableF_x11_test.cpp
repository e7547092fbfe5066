// The cable's auto-hide on a real X server: an RTP stream draws into its
// panel, and the pointer moved with QCursor drives the mouse handlers
// through the library's video window.
#include "tools/TFormCamCableF.h"

#include "common/PlayerPanel.h"
#include "support/FakeHost.h"
#include "support/TestSupport.h"
#include "tools/CameraWidgets.h"

#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QLineEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QToolButton>
#include <QUdpSocket>
#include <QWindow>

namespace {

quint16 freeEvenUdpPort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QUdpSocket probe;
        if (!probe.bind(QHostAddress::LocalHost, 0))
            continue;
        const quint16 port = probe.localPort() & ~quint16(1);
        probe.close();
        QUdpSocket a, b;
        if (port >= 1024 && a.bind(QHostAddress::LocalHost, port) && b.bind(QHostAddress::LocalHost, port + 1))
            return port;
    }
    return 0;
}


} // namespace

TEST(CableX11, ThePointerOverThePlayingVideoBringsTheControlsBack)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    TempProgramDir dir;
    ScriptedDialogs dialogs;
    FakeHost host(dir.path());
    const QString clip = dir.file("camera.mp4");
    // No sound: on a machine without a sound card the player would retry its
    // audio output on every block.
    ASSERT_TRUE(makeClip(clip, 2, "320x240", false));
    const quint16 port = freeEvenUdpPort();
    ASSERT_NE(port, 0);

    QCursor::setPos(1270, 790); // away from the window
    TFormCamCableF cable(host);
    cable.move(100, 100);
    cable.show();
    ASSERT_TRUE(waitFor([&] { return cable.isVisible() && cable.windowHandle()->isExposed(); }));
    cable.EditLocalIp->setText("127.0.0.1");
    cable.EditLocalPort->setText(QString::number(port));
    cable.ToolButton1->click();
    ASSERT_NE(cable.CablePlayer(), nullptr);

    // ffmpeg sends the stream (the camera's own RTP output is tested offscreen),
    // so that only the cable draws with OpenGL on the virtual display.
    QProcess sender;
    sender.setProcessChannelMode(QProcess::MergedChannels);
    sender.setStandardInputFile(QProcess::nullDevice());
    sender.start(ffmpeg, QStringList() << "-v" << "error" << "-re" << "-stream_loop" << "-1" << "-i" << clip
                                       << "-c:v" << "mpeg2video" << "-g" << "12" << "-f" << "rtp_mpegts"
                                       << QStringLiteral("rtp://127.0.0.1:%1").arg(port));
    ASSERT_TRUE(sender.waitForStarted());
    auto stopSender = qScopeGuard([&] {
        sender.kill();
        sender.waitForFinished();
    });
    // the picture on the screen proves the stream (a snapshot call from this
    // thread could block while the video output starts on a loaded machine)
    ASSERT_TRUE(waitFor([&] { return showsPicture(cable.Panel2); }, 90000));
    EXPECT_EQ(nativeWidgetsIn(&cable), 1); // the video panel, nothing else

    // no mouse activity: hidden and frameless from the seventh tick
    ASSERT_TRUE(waitFor([&] { return cable.Panel1->isHidden(); }));
    EXPECT_TRUE(cable.JvRollOut1->isHidden());
    EXPECT_FALSE(cable.bordered());
    EXPECT_TRUE(cable.isVisible());
    const int changes = cable.flagChanges();
    EXPECT_EQ(changes, 1);
    // a window with new flags may have a new native panel: the player follows
    EXPECT_EQ(cable.Panel2->boundWindow(), cable.Panel2->winId());

    // the pointer over the video: the count starts again and the controls return
    const QPoint centre = cable.Panel2->mapToGlobal(cable.Panel2->rect().center());
    QCursor::setPos(centre);
    ASSERT_TRUE(waitFor([&] { return !cable.Panel1->isHidden(); }));
    EXPECT_TRUE(cable.bordered());
    EXPECT_LT(cable.IdleTicks, 3);

    // moving over the video keeps resetting it
    for (int step = 0; step < 8; ++step) {
        QCursor::setPos(cable.Panel2->mapToGlobal(cable.Panel2->rect().center()) + QPoint(step % 2 ? 5 : -5, 0));
        pumpEvents(300);
        EXPECT_LT(cable.IdleTicks, 3) << step;
    }
    // a resting pointer lets them go again, and they stay gone
    ASSERT_TRUE(waitFor([&] { return cable.Panel1->isHidden(); }));
    const int afterHide = cable.flagChanges();
    pumpEvents(1500);
    EXPECT_TRUE(cable.Panel1->isHidden());
    EXPECT_EQ(cable.flagChanges(), afterHide);

    EXPECT_EQ(nativeWidgetsIn(&cable), 1);
    cable.ToolButton2->click();
    EXPECT_FALSE(cable.Panel1->isHidden());
    cable.hide();
}
