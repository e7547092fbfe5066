#pragma once
// Owning handles for libvlc objects: each releases its object exactly once.
#include <QStringList>
#include <memory>
#include <vlc/vlc.h>

namespace vlc {

struct InstanceRelease
{
    void operator()(libvlc_instance_t *p) const { libvlc_release(p); }
};
struct MediaRelease
{
    void operator()(libvlc_media_t *p) const { libvlc_media_release(p); }
};
// A player is stopped before it is released, so nothing draws into its
// window once the handle is gone.
struct PlayerRelease
{
    void operator()(libvlc_media_player_t *p) const
    {
        libvlc_media_player_stop(p);
        libvlc_media_player_release(p);
    }
};

using Instance = std::unique_ptr<libvlc_instance_t, InstanceRelease>;
using Media = std::unique_ptr<libvlc_media_t, MediaRelease>;
using Player = std::unique_ptr<libvlc_media_player_t, PlayerRelease>;

// True when there is no X window to draw into (offscreen or another non-X
// platform, or no DISPLAY): libvlc must then be given dummy outputs, since
// it otherwise falls back to a terminal output and crashes.
bool needsDummyOutput();
// True when panels can be bound with libvlc_media_player_set_xwindow.
bool canBindXWindow();
// `args` with "--vout=dummy" and "--aout=dummy" added when needed.
QStringList instanceArguments(const QStringList &args);

// Null handles when libvlc refuses; the caller checks.
Instance makeInstance(const QStringList &args);
// A file is opened as a path (its name is never parsed as an address); a
// location only for the program's own "rtp://" and "v4l2://" addresses.
Media makeMedia(libvlc_instance_t *instance, const QString &text, bool isFile);

} // namespace vlc
