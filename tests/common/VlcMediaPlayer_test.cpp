/*
 * Exercises the libvlc-backed player under the offscreen platform. It covers the argument list,
 * playback of a generated clip, file names that could read as addresses, a missing file, byte
 * counting of the input and a PNG snapshot.
 */
#include "common/MediaPlayer.h"
#include "common/VlcHandles.h"
#include "support/TestSupport.h"
#include "support/VlcPlayerChecks.h"

#include <QGuiApplication>
#include <QTemporaryDir>

TEST(VlcPlayer, OffscreenAddsDummyOutputsAfterTheTable)
{
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("offscreen"));
    // Offscreen, the dummy video and audio outputs come after the preview table's own arguments.
    EXPECT_EQ(vlc::instanceArguments(PlayerArgs::kPreview),
              (QStringList{"-I", "dummy", "--ignore-config", "--vout=dummy", "--aout=dummy"}));
    // No X window can be bound on this platform.
    EXPECT_FALSE(vlc::canBindXWindow());
}

TEST(VlcPlayer, PlaysSeeksAndStopsAClipOffscreen)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    QTemporaryDir dir;
    const QString clip = dir.path() + QStringLiteral("/clip.mp4");
    ASSERT_TRUE(makeClip(clip, 2.0));
    QWidget panel; // never bound offscreen; the dummy output draws nothing
    playClipThroughLibvlc(clip, &panel);
}

TEST(VlcPlayer, FileNamesWithAddressCharactersOpenAsFiles)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    QTemporaryDir dir;
    // trickyClipPath gives a name in that folder whose characters could be taken as part of an
    // address; the clip must still open as a file.
    const QString clip = trickyClipPath(dir.path());
    ASSERT_TRUE(makeClip(clip, 2.0));
    playClipThroughLibvlc(clip, nullptr);
}

TEST(VlcPlayer, MissingFileReportsFailure)
{
    QTemporaryDir dir;
    auto player = mediaPlayers().create(PlayerArgs::kPreview,
                                        MediaSource::file(dir.path() + QStringLiteral("/none.mp4")));
    ASSERT_TRUE(player);
    player->play();
    EXPECT_TRUE(waitFor([&] { return player->failed(); }));
    EXPECT_EQ(player->isPlaying(), 0);
    EXPECT_FALSE(player->inputArrived()); // it failed: nothing came to be refused
}

TEST(VlcPlayer, CountsTheBytesItsInputRead)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    QTemporaryDir dir;
    const QString clip = dir.path() + QStringLiteral("/clip.mp4");
    ASSERT_TRUE(makeClip(clip, 2.0));
    auto player = mediaPlayers().create(PlayerArgs::kPreview, MediaSource::file(clip));
    ASSERT_TRUE(player);
    // The count is zero before play and is then waited on until reading begins.
    EXPECT_EQ(player->inputBytesRead(), 0);
    player->play();
    EXPECT_TRUE(waitFor([&] { return player->inputBytesRead() > 0; }));
    EXPECT_TRUE(player->inputArrived());
    EXPECT_FALSE(player->inputRejected());
}

TEST(VlcPlayer, SnapshotWritesAPngWithTheDummyOutput)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    QTemporaryDir dir;
    const QString clip = dir.path() + QStringLiteral("/clip.mp4");
    ASSERT_TRUE(makeClip(clip, 2.0));
    auto player = mediaPlayers().create(PlayerArgs::kPreview, MediaSource::file(clip));
    ASSERT_TRUE(player);
    player->play();
    // Playback must be past time 200 before a snapshot. snapshot returns 0 on success and is
    // retried until it does, and the file's size is then polled on its own.
    ASSERT_TRUE(waitFor([&] { return player->time() > 200; }));
    const QString png = dir.path() + QStringLiteral("/shot.png");
    EXPECT_TRUE(waitFor([&] { return player->snapshot(png, 0, 0) == 0; }));
    EXPECT_TRUE(waitFor([&] { return QFileInfo(png).size() > 0; }));
}
