/*
 * A list widget set up as the editor's timeline: the constructor fixes icon mode, left-to-right
 * wrapping, single selection and drag-and-drop within the view. The drag handlers accept only
 * drags that start in this view. The drop handler does not let the base class move or insert
 * anything; it only emits droppedOnto with the item under the drop point, and the editor swaps the
 * clips itself. A double click runs the base handling first, then emits doubleClickedView.
 */
#include "editor/TimelineView.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>

TimelineView::TimelineView(QWidget *parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    setIconSize(QSize(200, 200));
    setSpacing(4);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::DragDrop);
    setDefaultDropAction(Qt::MoveAction);
}

void TimelineView::layOutAnew() { doItemsLayout(); }

// A drag from another widget or application is ignored here and again in dragMoveEvent, so only
// the view's own items can be dropped onto it.
void TimelineView::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TimelineView::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() == this)
        event->acceptProposedAction();
    else
        event->ignore();
}

void TimelineView::dropEvent(QDropEvent *event)
{
    if (event->source() != this) {
        event->ignore();
        return;
    }
    // The drop is ours: the view must not move or remove the dragged item.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit droppedOnto(itemAt(event->position().toPoint()));
}

void TimelineView::mouseDoubleClickEvent(QMouseEvent *event)
{
    QListWidget::mouseDoubleClickEvent(event);
    emit doubleClickedView();
}
