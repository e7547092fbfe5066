#pragma once
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

// Which Qt platform the program runs on. libvlc draws video only into X
// windows, so on a Wayland desktop the program runs on XWayland (xcb)
// whenever an X display is there (DISPLAY set), also when Qt was asked for
// Wayland. Without one Qt keeps its own choice and the players run with
// dummy outputs (no picture, no sound). Any other platform asked for
// (offscreen, xcb, ...) is kept.
namespace DisplayPlatform {

// The value for QT_QPA_PLATFORM in `env`; empty: leave Qt's own choice.
QString choose(const QProcessEnvironment &env);

// Sets QT_QPA_PLATFORM by choose() for the application object made next;
// restore() gives child processes the environment the program started with.
class Choice
{
public:
    Choice();
    void restore();

private:
    bool m_wasSet = false;
    QByteArray m_was;
    bool m_changed = false;
};

} // namespace DisplayPlatform
