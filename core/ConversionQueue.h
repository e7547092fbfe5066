#pragma once
#include <QList>
#include <QString>

// One item of the conversion list as the queue sees it.
struct QueueEntry
{
    QString name;          // the item's name in the conversion list
    bool finished = false; // done, removed, or skipped for the rest of this pass
};

struct QueueChoice
{
    int candidate = -1; // index of the item to convert, -1 for none
    int waiting = -1;   // unfinished items other than the newest one; -1 when there is none
};

// The next item to convert: the unfinished item added last, unless
// an item is requested by name (`requestedName`), which is then taken
// whatever its state. `entries` are in the order the items were added.
QueueChoice chooseQueueItem(const QList<QueueEntry> &entries, const QString &requestedName);
