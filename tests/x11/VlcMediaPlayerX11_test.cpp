#include "common/MediaPlayer.h"
#include "common/PlayerPanel.h"
#include <qcoro/qcorotask.h>
#include "common/VlcHandles.h"
#include "core/TFrKezelorekordF.h"
#include "support/TestSupport.h"
#include "support/VlcPlayerChecks.h"

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QToolButton>

// Under a real X server the video is drawn into a native child panel.
class VlcPlayerX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the xcb platform";
        window.resize(320, 240);
        panel = new QWidget(&window);
        panel->setGeometry(0, 0, 320, 240);
        window.show();
        pumpEvents(50);
    }
    QWidget window;
    QWidget *panel = nullptr;
    QTemporaryDir dir;
};

TEST_F(VlcPlayerX11, NoDummyOutputOnX)
{
    EXPECT_TRUE(vlc::canBindXWindow());
    EXPECT_EQ(vlc::instanceArguments(PlayerArgs::kPreview), PlayerArgs::kPreview);
}

TEST_F(VlcPlayerX11, PlaysInANativePanel)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    const QString clip = dir.path() + QStringLiteral("/clip.mp4");
    ASSERT_TRUE(makeClip(clip, 2.0));
    playClipThroughLibvlc(clip, panel);
    EXPECT_TRUE(panel->testAttribute(Qt::WA_NativeWindow));
    EXPECT_FALSE(window.testAttribute(Qt::WA_NativeWindow) && window.internalWinId() == 0);
}

TEST_F(VlcPlayerX11, FileNamesWithAddressCharactersOpenAsFiles)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    const QString clip = trickyClipPath(dir.path());
    ASSERT_TRUE(makeClip(clip, 2.0));
    playClipThroughLibvlc(clip, panel);
}

// Destroying the panel's owner right after a player was released while it
// drew must not crash the X connection.
TEST_F(VlcPlayerX11, ReleasedWhileDrawingThenPanelGoes)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    const QString clip = dir.path() + QStringLiteral("/clip.mp4");
    ASSERT_TRUE(makeClip(clip, 6.0)); // long enough to be still playing on a loaded machine
    auto player = mediaPlayers().create(PlayerArgs::kPreview, MediaSource::file(clip));
    ASSERT_TRUE(player);
    player->bindToWindow(panel);
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->time() > 100; }));
    player.reset();
    delete panel;
    panel = nullptr;
    pumpEvents(100);
    SUCCEED();
}

// The item frame's own preview on X: plays in its panel, and the frame can
// go while the video is drawn (the player is stopped and released first).
TEST_F(VlcPlayerX11, ItemFramePreviewPlaysAndTheFrameCanGoWhilePlaying)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    const QString clip = trickyClipPath(dir.path());
    ASSERT_TRUE(makeClip(clip, 6.0)); // long enough to be still playing on a loaded machine
    QPointer<TFrKezelorekordF> frame = new TFrKezelorekordF(&window);
    ConversionItem item;
    item.SourcePath = clip;
    frame->showItem(item);
    frame->setGeometry(0, 0, 451, 108);
    frame->show();
    pumpEvents(50);
    QCoro::waitFor(frame->ToolButton1Click()); // returns after its half-second start-up wait
    ASSERT_TRUE(frame->previewOpen());
    EXPECT_TRUE(frame->PanelVideoDisplay()->testAttribute(Qt::WA_NativeWindow));
    // On a loaded machine the player may still be starting after the wait.
    ASSERT_TRUE(waitFor([&] { return frame->previewPlaying(); }));
    frame->ToolButton3()->click(); // 10 s on in a 6 s clip: past the end, released
    EXPECT_FALSE(frame->previewOpen());
    QCoro::waitFor(frame->ToolButton1Click());
    ASSERT_TRUE(frame->previewOpen());
    delete frame.data();
    pumpEvents(200);
    SUCCEED();
}
