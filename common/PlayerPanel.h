#pragma once
#include <QEvent>
#include <QList>
#include <QPointer>
#include <QWidget>

class MediaPlayer;

// The black panel a player draws its video into. On X (the xcb platform
// with a display) it becomes a native child window once a player is bound
// to it; elsewhere players get dummy outputs (see the media-player wrapper)
// and the panel just stays black. Used by the item frames, the compare
// player, the editor preview, the camera and the cable.
//
// Only the panel is native: its ancestors and siblings stay ordinary
// (alien) widgets, so a list of thousands of frames holds no X window but
// the panels that have played. Qt places such a window only when the panel
// itself moves, and X clips it only to the window's edges, so the panel
// follows its ancestors' moves itself and cuts its window to the part that
// they leave in view (a list that scrolls it partly or wholly away).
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
    // The part of the panel its ancestors leave in view, in its own
    // coordinates (empty when scrolled or moved wholly out of view).
    QRect uncoveredRect() const;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Keeps the native window in place after a change of the panel or of
    // one of its ancestors.
    void follow(QEvent::Type change);
    void followAncestors();
    void placeNativeWindow();

    WId m_bound = 0;
    QList<QPointer<QWidget>> m_ancestors; // watched for moves while native
};
