/*
 * Paints a selection band over the standard slider drawing and shows the dragged position in a
 * tooltip above the thumb. The setters store the range ends and repaint only when one changes. The
 * paint maps values to pixels with the style's own groove and handle rectangles, so the band lines
 * up with the thumb.
 */
#include "editor/SelectionTrackBar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

SelectionTrackBar::SelectionTrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    connect(this, &QSlider::sliderMoved, this, &SelectionTrackBar::showValueTip);
}

void SelectionTrackBar::setSelStart(int value)
{
    // An unchanged value skips the repaint.
    if (value == m_selStart)
        return;
    m_selStart = value;
    update();
}

void SelectionTrackBar::setSelEnd(int value)
{
    if (value == m_selEnd)
        return;
    m_selEnd = value;
    update();
}

void SelectionTrackBar::paintEvent(QPaintEvent *event)
{
    QSlider::paintEvent(event);
    // An empty selection draws nothing over the slider.
    if (m_selStart == m_selEnd)
        return;
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // The handle's centre travels from half a handle inside the groove's left edge to half a
    // handle inside its right edge. Values are therefore mapped over the groove less one handle
    // width, then shifted by half a handle.
    const int span = groove.width() - handle.width();
    const auto xOf = [&](int v) {
        const int bounded = qBound(minimum(), v, maximum());
        return groove.left() + handle.width() / 2
               + QStyle::sliderPositionFromValue(minimum(), maximum(), bounded, span);
    };
    // The ends are sorted, so a start mark after the end mark still draws the band.
    const int a = xOf(qMin(m_selStart, m_selEnd)), b = xOf(qMax(m_selStart, m_selEnd));
    QPainter p(this);
    QColor band = palette().color(QPalette::Highlight);
    band.setAlpha(140);
    // The band is 7 pixels tall, centred on the groove, in a part-transparent highlight colour.
    p.fillRect(QRect(QPoint(a, groove.center().y() - 3), QPoint(b, groove.center().y() + 3)), band);
}

void SelectionTrackBar::showValueTip()
{
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    const QRect handle = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, this);
    // sliderPosition is the position being dragged, which can differ from value() while tracking
    // is off.
    QToolTip::showText(mapToGlobal(QPoint(handle.center().x(), handle.top() - 24)),
                       QString::number(sliderPosition()), this);
}
