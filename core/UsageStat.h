#pragma once
#include <QList>
#include <QString>

// One usage record: what was made, when, and at which start of the program.
struct TUsageStat
{
    QString VCodec;      // preset label or tool mark
    QString ACodec;      // always empty
    QString DisplaySize; // output frame size text
    QString Bitrate;     // video bitrate text
    QString OutputPath;  // never uploaded
    QString starttime;   // seconds since 1970, local clock read as UTC
    QString endtime;
    QString StartCounter;
};

using TUsageList = QList<TUsageStat>;

// The current time as the usage records count it: the local clock's date and
// time taken as if they were UTC, in whole seconds since 1970-01-01.
QString usageTimeNow();
