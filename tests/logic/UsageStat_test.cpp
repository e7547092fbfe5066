/*
 * Checks that usageTimeNow gives the local wall-clock time read as UTC, in whole seconds within 2
 * s, and that a new usage record starts with empty fields.
 */
#include "core/UsageStat.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(UsageStat, TimeIsTheLocalClockReadAsUtcInWholeSeconds)
{
    const QDateTime local = QDateTime::currentDateTime();
    const qint64 expected = QDateTime(local.date(), local.time(), Qt::UTC).toSecsSinceEpoch();
    const QString text = usageTimeNow();
    bool ok = false;
    const qint64 got = text.toLongLong(&ok);
    ASSERT_TRUE(ok) << text.toStdString();
    EXPECT_LE(qAbs(got - expected), 2);
    TUsageStat record;
    EXPECT_TRUE(record.VCodec.isEmpty() && record.ACodec.isEmpty() && record.StartCounter.isEmpty());
}
