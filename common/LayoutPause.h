#pragma once
#include <QLayout>

// Keeps a layout from arranging its widgets until the scope ends; the
// layout request it has posted arranges them then, once. Without it, each
// widget shown in a visible list lays out the whole list again.
class LayoutPause
{
public:
    explicit LayoutPause(QLayout *layout) : m_layout(layout), m_was(layout->isEnabled())
    {
        m_layout->setEnabled(false);
    }
    ~LayoutPause()
    {
        m_layout->setEnabled(m_was);
        m_layout->invalidate();
    }
    LayoutPause(const LayoutPause &) = delete;
    LayoutPause &operator=(const LayoutPause &) = delete;

private:
    QLayout *m_layout;
    bool m_was;
};
