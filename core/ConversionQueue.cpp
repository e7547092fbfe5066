/*
 * Takes the unfinished entry added last and counts the other unfinished ones. A requested name
 * that is listed overrides that choice, whatever its state.
 */
#include "core/ConversionQueue.h"

QueueChoice chooseQueueItem(const QList<QueueEntry> &entries, const QString &requestedName)
{
    QueueChoice choice;
    for (int i = 0; i < entries.size(); ++i) {
        if (!entries[i].finished) {
            // Because waiting starts at -1, three unfinished entries give waiting 2.
            ++choice.waiting;
            choice.candidate = i;
        }
    }
    if (!requestedName.isEmpty()) {
        for (int i = 0; i < entries.size(); ++i)
            if (entries[i].name == requestedName)
                choice.candidate = i;
    }
    return choice;
}
