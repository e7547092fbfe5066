// The editor's preview and the camera's picture on a real X server: each
// draws into its own panel, and no other widget of the window becomes an X
// window of its own.
#include "common/MediaPlayer.h"
#include "common/PlayerPanel.h"
#include "editor/TFormVideoEditorF.h"
#include "support/FakeHost.h"
#include "support/TestSupport.h"
#include "tools/TFormCamF.h"

#include <QGuiApplication>
#include <QTreeWidget>
#include <QWindow>

namespace {

// Members are built in declaration order, so host gets the path of a dir that already exists.
class PlayerWindowsX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both tests count X windows, so they run only under xcb. GTEST_SKIP in SetUp skips the
        // test body.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the xcb platform";
    }
    TempProgramDir dir{true};
    ScriptedDialogs dialogs;
    FakeHost host{dir.path()};
};

TEST_F(PlayerWindowsX11, TheEditorsPreviewDrawsInItsPanelAlone)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    const QString clip = dir.file("source.mp4");
    // A 20 s, 320x240 clip without sound stays playing through the resize checks.
    ASSERT_TRUE(makeClip(clip, 20.0, QStringLiteral("320x240"), false));
    TFormVideoEditorF editor(host);
    editor.show();
    // Counts are taken only after the window is exposed. Before playing, no picture shows and no
    // widget has an X window of its own.
    ASSERT_TRUE(waitFor([&] { return editor.windowHandle() && editor.windowHandle()->isExposed(); }));
    pumpEvents(100);
    EXPECT_FALSE(showsPicture(editor.PanelPlayer));
    EXPECT_EQ(nativeWidgetsIn(&editor), 0);
    editor.AddSourceVideo(clip);
    // Double-clicking the selected first row opens the preview player for the added clip.
    editor.ListView2->topLevelItem(0)->setSelected(true);
    editor.ListView2DblClick();
    ASSERT_TRUE(editor.PreviewPlayer);
    editor.ToolButton7Click(); // play
    // The 60 s limit allows for a slow start on a loaded machine.
    ASSERT_TRUE(waitFor([&] { return showsPicture(editor.PanelPlayer); }, 60000));
    // Once playing, exactly one widget has an X window, and internalWinId confirms it is the panel
    // itself.
    EXPECT_EQ(nativeWidgetsIn(&editor), 1);
    EXPECT_TRUE(editor.PanelPlayer->internalWinId());
    // A new size moves the panel: its window goes with it.
    editor.resize(editor.width() + 120, editor.height() + 80);
    // After the resize the picture must come back with still only one X window.
    ASSERT_TRUE(waitFor([&] { return showsPicture(editor.PanelPlayer); }));
    EXPECT_EQ(nativeWidgetsIn(&editor), 1);
}

TEST_F(PlayerWindowsX11, TheCamerasPictureDrawsInItsPanelAlone)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    const QString clip = dir.file("camera.mp4");
    ASSERT_TRUE(makeClip(clip, 2.0, QStringLiteral("320x240"), false));
    TFormCamF camera(host);
    // The camera reads a 2 s file instead of a device. The repeat option keeps it playing through
    // the long wait.
    camera.testSource = MediaSource::file(clip);
    camera.testSourceOptions = QStringList() << ":input-repeat=65535";
    camera.show();
    ASSERT_TRUE(waitFor([&] { return camera.windowHandle() && camera.windowHandle()->isExposed(); }));
    pumpEvents(100);
    EXPECT_FALSE(showsPicture(camera.Panel2));
    EXPECT_EQ(nativeWidgetsIn(&camera), 0);
    camera.ToolButton1Click(); // the picture, without recording
    ASSERT_TRUE(camera.CamPlayer());
    ASSERT_TRUE(waitFor([&] { return showsPicture(camera.Panel2); }, 60000));
    EXPECT_EQ(nativeWidgetsIn(&camera), 1);
    EXPECT_TRUE(camera.Panel2->internalWinId());
    camera.ToolButton2Click();
}

} // namespace
