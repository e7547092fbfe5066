#pragma once
#include <QApplication>
#include <QPointer>
#include <QWidget>

// Each widget shown in a visible window under the pointer makes Qt ask the
// X server where the pointer is, to send enter and leave events to what
// came under it: one round trip a widget, most of the cost of listing
// hundreds of frames on a display. Qt asks nothing while a widget holds the
// mouse, so a list holds it while it shows a batch of frames without
// returning to the event loop (no input is read meanwhile), and lets it go
// at the end of the scope.
class PointerHold
{
public:
    explicit PointerHold(QWidget *holder)
    {
        // Only while the pointer rests over this window (elsewhere Qt asks
        // nothing), and never over another hold, an open menu or a pressed
        // button.
        if (!holder->isVisible() || !holder->window()->underMouse() || QWidget::mouseGrabber()
            || QApplication::activePopupWidget() || QGuiApplication::mouseButtons() != Qt::NoButton)
            return;
        holder->grabMouse();
        m_holder = holder;
    }
    ~PointerHold()
    {
        if (m_holder && QWidget::mouseGrabber() == m_holder)
            m_holder->releaseMouse();
    }
    PointerHold(const PointerHold &) = delete;
    PointerHold &operator=(const PointerHold &) = delete;

private:
    QPointer<QWidget> m_holder;
};
