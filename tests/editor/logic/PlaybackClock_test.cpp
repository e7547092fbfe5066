#include "editor/PlaybackClock.h"

#include <QList>
#include <gtest/gtest.h>

TEST(PlaybackClock, RunsOnBetweenTheLibrarysUpdates)
{
    struct Step { qint64 reported; bool playing; qint64 now; qint64 time; };
    const QList<Step> steps = {
        {500, true, 0, 500},      // right after a seek: the target, not run on
        {500, true, 200, 500},
        {651, true, 300, 651},    // the library's first update
        {651, true, 340, 691},
        {651, true, 500, 851},
        {651, false, 520, 651},   // paused: held
        {651, true, 900, 651},    // playing again: runs on from here
        {651, true, 950, 701},
        {651, true, 1000, 751},
        {651, true, 5000, 1651},  // never more than a second past an update
    };
    PlaybackClock clock;
    clock.restart();
    for (const Step &s : steps)
        EXPECT_EQ(clock.time(s.reported, s.playing, s.now), s.time) << s.now;
}
