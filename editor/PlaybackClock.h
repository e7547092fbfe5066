#pragma once
#include <QElapsedTimer>
#include <QtGlobal>

// A player's time, read finer than the library updates it (two to four
// times a second), so that a play can stop close to a mark. Between two
// updates the time runs on with the wall clock while the player plays, at
// most kMaxRunMs past the last update (a stalled player is not run away
// from). The first time seen after restart() is not run on: right after a
// seek the library reports the target before playback has got there.
class PlaybackClock
{
public:
    static constexpr qint64 kMaxRunMs = 1000;

    PlaybackClock() { m_clock.start(); }

    // Forget the last update (after a seek or a new play).
    void restart()
    {
        m_reported = -1;
        m_updated = false;
        m_playing = false;
    }

    // `reported`: the library's time in ms; `nowMs`: a steady clock in ms.
    qint64 time(qint64 reported, bool playing, qint64 nowMs)
    {
        const bool resumed = playing && !m_playing;
        m_playing = playing;
        if (reported != m_reported || !playing || resumed) {
            m_updated = m_updated || (m_reported >= 0 && reported != m_reported);
            m_reported = reported;
            m_reportedAt = nowMs; // a pause holds the time where it is
            return reported;
        }
        if (!m_updated)
            return reported;
        return reported + qBound(qint64(0), nowMs - m_reportedAt, kMaxRunMs);
    }
    qint64 time(qint64 reported, bool playing) { return time(reported, playing, m_clock.elapsed()); }

private:
    QElapsedTimer m_clock;
    qint64 m_reported = -1;
    qint64 m_reportedAt = 0;
    bool m_updated = false; // the library updated the time since restart()
    bool m_playing = false; // at the last reading
};
