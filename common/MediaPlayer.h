#pragma once
#include "common/MediaSource.h"

#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>

class QObject;

// Argument tables of the players' library instances.
namespace PlayerArgs {
// camera and cable with their error console on
const QStringList kWithLogger{QStringLiteral("-I"), QStringLiteral("dummy"),
                              QStringLiteral("--extraintf=logger"), QStringLiteral("--verbose=0"),
                              QStringLiteral("--no-video-title-show"),
                              QStringLiteral("--ignore-config")};
// camera and cable otherwise
const QStringList kQuiet{QStringLiteral("-I"), QStringLiteral("dummy"), QStringLiteral("--verbose=0"),
                         QStringLiteral("--no-video-title-show"), QStringLiteral("--ignore-config")};
// the editor preview: its snapshots (the cut's still picture) draw nothing
// over the video, neither the picture nor its path; and a picture that
// comes late is shown rather than dropped, so that a preview paused right
// after a seek on a busy machine still holds the picture it was sent to
const QStringList kEditorPreview = kQuiet + QStringList{QStringLiteral("--no-snapshot-preview"),
                                                        QStringLiteral("--no-osd"),
                                                        QStringLiteral("--no-drop-late-frames")};
// item previews and the compare player
const QStringList kPreview{QStringLiteral("-I"), QStringLiteral("dummy"),
                           QStringLiteral("--ignore-config")};
} // namespace PlayerArgs

// One player with its own library instance and media. Destroying it stops
// playback and releases player and instance. All calls come from the GUI
// thread.
class MediaPlayer
{
public:
    virtual ~MediaPlayer() = default;

    // Draws the video inside `panel` (a native child window on X11).
    virtual void bindToWindow(QWidget *panel) = 0;
    virtual void play() = 0;
    virtual void togglePause() = 0;
    virtual void stop() = 0;          // returns once playback (and any output) has ended
    virtual int isPlaying() const = 0; // 1 while playing, else 0
    virtual qint64 length() const = 0; // milliseconds, 0 when unknown
    virtual qint64 time() const = 0;   // milliseconds
    virtual void seek(qint64 ms) = 0;
    virtual void setVolume(int percent) = 0;
    // Writes the current frame of video output `output` (0 = the first) as
    // PNG, `width` x `height` (0 = the video's own size); 0 on success.
    virtual int snapshot(const QString &pngPath, unsigned width = 0, unsigned height = 0,
                         unsigned output = 0) = 0;
    // True once the library reported that the media could not be opened.
    virtual bool failed() const = 0;
    // False once playback was stopped or ran to its end: seeks and pauses
    // then do nothing until play() starts it again.
    virtual bool isActive() const { return true; }
    // True while a video output shows the media's picture.
    virtual bool hasVideoOutput() const { return true; }
    // True when the media has a picture to show (known once it plays).
    virtual bool hasVideoTrack() const { return true; }
    // Bytes the media's input has read so far as the library counts them
    // (its access or its demuxer, whichever counted more); 0 while it counted
    // none. An RTP receiver reads its own packets and may count none at all.
    virtual qint64 inputBytesRead() const { return 0; }
    // True once the library said that what arrived cannot be played, such as
    // RTP packets whose payload only a session description would explain.
    virtual bool inputRejected() const { return false; }
    // True once anything reached the media's input, playable or not.
    bool inputArrived() const { return inputBytesRead() > 0 || inputRejected(); }

    // The library's error messages, one line each, handed to `sink` on the
    // GUI thread (queued to `context`, which must outlive the player) until
    // the player is released. Call before play().
    virtual void setErrorLog(QObject * /*context*/, std::function<void(const QString &)> /*sink*/) {}
    // Leaves mouse and key input over the video to the panel instead of the
    // library's own video window. Call before play().
    virtual void setInputToPanel() {}
};

// Makes players. The program uses libvlc; tests install a fake.
class MediaPlayerFactory
{
public:
    virtual ~MediaPlayerFactory() = default;
    // A new instance from `instanceArgs`, a media from `source` with
    // `options` added in order, and a player from it. Returns nullptr when
    // the library cannot make one.
    virtual std::unique_ptr<MediaPlayer> create(const QStringList &instanceArgs,
                                                const MediaSource &source,
                                                const QStringList &options = {}) = 0;

    static MediaPlayerFactory &instance();
    static void install(MediaPlayerFactory *factory); // not owned; nullptr restores libvlc
};

inline MediaPlayerFactory &mediaPlayers() { return MediaPlayerFactory::instance(); }
