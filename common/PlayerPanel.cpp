#include "common/PlayerPanel.h"

#include "common/MediaPlayer.h"

#include <QGuiApplication>
#include <QPalette>

PlayerPanel::PlayerPanel(QWidget *parent) : QWidget(parent)
{
    QPalette black = palette();
    black.setColor(QPalette::Window, Qt::black);
    setPalette(black);
    setAutoFillBackground(true);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        // the player draws into the panel's own X window
        setAttribute(Qt::WA_DontCreateNativeAncestors);
        setAttribute(Qt::WA_NativeWindow);
    }
}

void PlayerPanel::bind(MediaPlayer &player)
{
    player.bindToWindow(this);
    m_bound = testAttribute(Qt::WA_NativeWindow) ? winId() : 0;
}

void PlayerPanel::clear()
{
    update();
}
