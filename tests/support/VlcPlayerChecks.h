#pragma once
// Shared checks of the real libvlc player, run under the offscreen platform
// (dummy outputs) and under a real X server (video bound into a panel).
#include "common/MediaPlayer.h"
#include "support/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QWidget>
#include <functional>

// Plays `clip` (2 s long) in a real player bound to `panel`: reads length and
// time, seeks, pauses and stops.
inline void playClipThroughLibvlc(const QString &clip, QWidget *panel)
{
    std::unique_ptr<MediaPlayer> player =
        mediaPlayers().create(PlayerArgs::kPreview, MediaSource::file(clip));
    ASSERT_TRUE(player);
    player->bindToWindow(panel);
    player->play();
    ASSERT_TRUE(waitFor([&] { return player->isPlaying() == 1; })) << qPrintable(clip);
    EXPECT_FALSE(player->failed());
    ASSERT_TRUE(waitFor([&] { return player->length() > 0; }));
    EXPECT_NEAR(double(player->length()), 2000.0, 150.0);
    ASSERT_TRUE(waitFor([&] { return player->time() > 0; }));
    player->setVolume(40);

    player->seek(1500);
    EXPECT_TRUE(waitFor([&] { return player->time() >= 1400; })) << player->time();

    player->togglePause();
    EXPECT_TRUE(waitFor([&] { return player->isPlaying() == 0; }));
    player->togglePause();
    EXPECT_TRUE(waitFor([&] { return player->isPlaying() == 1 || player->time() >= 1900; }));

    player->stop();
    EXPECT_EQ(player->isPlaying(), 0);
    player.reset(); // release after stop
}

// A folder whose names look like addresses: they must still open as files.
inline QString trickyClipPath(const QString &root)
{
    QDir(root).mkpath(QStringLiteral("http:"));
    return root + QStringLiteral("/http:/clip #1 ?x=2.mp4");
}
