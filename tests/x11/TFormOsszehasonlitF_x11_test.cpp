#include "core/TFormOsszehasonlitF.h"
#include "common/PlayerPanel.h"
#include <qcoro/qcorotask.h>

#include "common/RadioGroup.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QPixmap>
#include <QProgressBar>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>
#include <functional>

namespace {


TEST(CompareWindowLibvlc, PlaysTwoClipsSideBySide)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source clip.mp4"));
    const QString converted = dir.filePath(QStringLiteral("source clip (converted).avi"));
    ASSERT_TRUE(makeClip(source, 4.0, QStringLiteral("320x240")));
    ASSERT_TRUE(makeClip(converted, 3.0, QStringLiteral("160x120")));
    if (!mediaPlayers().create(PlayerArgs::kPreview, MediaSource::file(source)))
        GTEST_SKIP() << "no libvlc player in this build";

    TFormOsszehasonlitF win;
    win.OrigVideoPath = source;
    win.ConvertedVideoPath = converted;
    win.resize(700, 400);
    win.show();
    pumpEvents(200);
    ASSERT_NE(win.OrigPlayer(), nullptr);
    ASSERT_NE(win.ConvertedPlayer(), nullptr);
    EXPECT_EQ(win.OrigPlayer()->isPlaying(), 0);
    EXPECT_EQ(win.ConvertedPlayer()->isPlaying(), 0);
    EXPECT_FALSE(showsPicture(win.PanelOrig)); // opening plays nothing
    EXPECT_FALSE(showsPicture(win.PanelConverted));

    QCoro::waitFor(win.ToolButton1Click());
    ASSERT_TRUE(waitFor([&] {
        return win.OrigPlayer()->isPlaying() == 1 && win.ConvertedPlayer()->isPlaying() == 1 &&
               win.OrigPlayer()->time() > 0;
    }));
    EXPECT_TRUE(waitFor([&] { return showsPicture(win.PanelOrig) && showsPicture(win.PanelConverted); }));
    EXPECT_EQ(nativeWidgetsIn(&win), 2); // the two panels, nothing else

    // the position display follows the source in whole seconds
    EXPECT_TRUE(waitFor([&] { return win.ProgressBar1->maximum() >= 3; }));
    EXPECT_LE(win.ProgressBar1->maximum(), 4);
    EXPECT_EQ(win.TrackBar1->maximum(), win.ProgressBar1->maximum());

    // one slider moves both sides to the same second
    win.ToolButton4->click(); // pause, so that the clocks stay put
    ASSERT_TRUE(waitFor([&] { return win.OrigPlayer()->isPlaying() == 0; }));
    win.TrackBar1->setValue(2);
    EXPECT_TRUE(waitFor([&] {
        return qAbs(win.OrigPlayer()->time() - 2000) < 400 &&
               qAbs(win.ConvertedPlayer()->time() - 2000) < 400;
    })) << win.OrigPlayer()->time() << " " << win.ConvertedPlayer()->time();

    win.ToolButton3->click(); // resume
    // The converted clip ends a second later: each side is watched on its
    // own, since both playing at once may last too short for a busy poll.
    bool origPlayed = false, convertedPlayed = false;
    EXPECT_TRUE(waitFor([&] {
        origPlayed = origPlayed || win.OrigPlayer()->isPlaying() == 1;
        convertedPlayed = convertedPlayed || win.ConvertedPlayer()->isPlaying() == 1;
        return origPlayed && convertedPlayed;
    })) << origPlayed << " " << convertedPlayed;

    // closing leaves both sides loaded but stopped
    MediaPlayer *before = win.OrigPlayer();
    win.close();
    ASSERT_NE(win.OrigPlayer(), nullptr);
    EXPECT_NE(win.OrigPlayer(), before);
    pumpEvents(300);
    EXPECT_EQ(win.OrigPlayer()->isPlaying(), 0);
    EXPECT_EQ(win.ConvertedPlayer()->isPlaying(), 0);
}

} // namespace
