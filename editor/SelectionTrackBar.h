#pragma once
#include <QSlider>

// A horizontal slider with a selection range, drawn as a band along the
// groove between its two ends, and a tooltip with the value above the thumb
// while it is dragged. The editor's cut marks are its selection.
class SelectionTrackBar : public QSlider
{
    Q_OBJECT
public:
    explicit SelectionTrackBar(QWidget *parent = nullptr);

    int selStart() const { return m_selStart; }
    int selEnd() const { return m_selEnd; }
    void setSelStart(int value);
    void setSelEnd(int value);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showValueTip();
    int m_selStart = 0;
    int m_selEnd = 0;
};
