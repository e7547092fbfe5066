/*
 * Stamps usage records with the local wall-clock time relabelled as UTC seconds.
 */
#include "core/UsageStat.h"

#include <QDateTime>
#include <QTimeZone>

QString usageTimeNow()
{
    const QDateTime local = QDateTime::currentDateTime();
    const QDateTime asUtc(local.date(), local.time(), Qt::UTC);
    return QString::number(asUtc.toSecsSinceEpoch());
}
