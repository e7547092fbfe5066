#pragma once
#include <QListWidget>

// The editor's timeline: clip thumbnails laid out left to right with
// wrapping. Items are dragged only within the view itself, and a drop is
// reported with the item under the mouse (nullptr where no item lies); the
// view moves nothing by itself.
class TimelineView : public QListWidget
{
    Q_OBJECT
public:
    explicit TimelineView(QWidget *parent = nullptr);

    // Lays the items out anew in their list order.
    void layOutAnew();

signals:
    void droppedOnto(QListWidgetItem *target);
    void doubleClickedView();

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
