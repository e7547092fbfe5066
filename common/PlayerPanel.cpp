#include "common/PlayerPanel.h"

#include "common/MediaPlayer.h"

#include <QEvent>
#include <QPalette>
#include <QRegion>
#include <QWindow>

PlayerPanel::PlayerPanel(QWidget *parent) : QWidget(parent)
{
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
}

void PlayerPanel::bind(MediaPlayer &player)
{
    player.bindToWindow(this); // on X the panel becomes the native window it draws into
    m_bound = testAttribute(Qt::WA_NativeWindow) ? winId() : 0;
    if (m_bound) {
        followAncestors();
        placeNativeWindow();
    }
}

void PlayerPanel::clear()
{
    update();
}

void PlayerPanel::followAncestors()
{
    for (const QPointer<QWidget> &w : std::as_const(m_ancestors))
        if (w)
            w->removeEventFilter(this);
    m_ancestors.clear();
    for (QWidget *w = parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
        w->installEventFilter(this);
        m_ancestors.append(w);
    }
}

QRect PlayerPanel::uncoveredRect() const
{
    QRect shown = rect();
    for (QWidget *w = parentWidget(); w && !w->isWindow(); w = w->parentWidget())
        shown &= QRect(mapFrom(w, QPoint(0, 0)), w->size());
    return shown;
}

void PlayerPanel::placeNativeWindow()
{
    QWindow *native = windowHandle();
    QWidget *nativeParent = nativeParentWidget();
    if (!native || !nativeParent || isWindow())
        return;
    const QRect shown = uncoveredRect();
    if (shown.isEmpty()) {
        // Out of view: cut to nothing and parked inside its parent window.
        // Left outside it (where Qt puts a panel that moves meanwhile), the
        // player's video output stalls and draws nothing once it is back.
        native->setMask(QRegion(-1, -1, 1, 1)); // an empty mask would mean "whole"
        native->setGeometry(QRect(QPoint(0, 0), size()));
        return;
    }
    native->setGeometry(QRect(mapTo(nativeParent, QPoint(0, 0)), size()));
    native->setMask(shown == rect() ? QRegion() : QRegion(shown));
}

void PlayerPanel::follow(QEvent::Type change)
{
    switch (change) {
    case QEvent::ParentChange: // moved elsewhere: a new chain of ancestors to follow
        followAncestors();
        placeNativeWindow();
        break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::WinIdChange:
        placeNativeWindow();
        break;
    default:
        break;
    }
}

bool PlayerPanel::event(QEvent *event)
{
    const bool done = QWidget::event(event);
    if (testAttribute(Qt::WA_NativeWindow))
        follow(event->type());
    return done;
}

bool PlayerPanel::eventFilter(QObject *watched, QEvent *event)
{
    follow(event->type()); // one of its ancestors
    return QWidget::eventFilter(watched, event);
}
