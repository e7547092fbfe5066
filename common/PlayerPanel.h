#pragma once
#include <QWidget>

class MediaPlayer;

// The black panel a player draws its video into. On X (the xcb platform
// with a display) it is a native child window that libvlc draws into;
// elsewhere players get dummy outputs (see the media-player wrapper) and
// the panel just stays black. Used by the item frames, the compare player,
// the editor preview, the camera and the cable.
class PlayerPanel : public QWidget
{
    Q_OBJECT
public:
    explicit PlayerPanel(QWidget *parent = nullptr);

    // Lets `player` draw into this panel. Call again when winId() changed
    // (a window that changes its flags gets a new native window).
    void bind(MediaPlayer &player);
    // The native window the last bind() used (0 when none).
    WId boundWindow() const { return m_bound; }
    // Paints the panel black again after a player stopped drawing into it.
    void clear();

private:
    WId m_bound = 0;
};
