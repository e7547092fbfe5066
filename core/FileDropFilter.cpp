/*
 * Accepts a drag or drop onto any watched object only when it carries at least one local file URL,
 * and passes those paths to the handler; every other event goes on to QObject's own filtering.
 */
#include "core/FileDropFilter.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

FileDropFilter::FileDropFilter(Handler onDrop, QObject *parent)
    : QObject(parent), m_onDrop(std::move(onDrop))
{
}

QStringList FileDropFilter::droppedPaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    return paths;
}

bool FileDropFilter::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both event types.
        auto *drag = static_cast<QDragMoveEvent *>(event);
        // A drag that carries only remote URLs, or no URLs, is left unaccepted and falls through.
        if (!droppedPaths(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = droppedPaths(drop->mimeData());
        if (paths.isEmpty())
            break;
        drop->acceptProposedAction();
        // The drop is accepted and the event consumed even when no handler was given.
        if (m_onDrop)
            m_onDrop(paths);
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
