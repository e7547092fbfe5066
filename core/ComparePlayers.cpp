/*
 * Runs the compare window's two players in step, with most calls steered by the left player's
 * state. restart builds both sides anew through makeSide. Mute, pause and resume act only in given
 * left-side states, and release stops and drops the left side, then the right.
 */
#include "core/ComparePlayers.h"

#include "common/PlayerPanel.h"

#include <algorithm>
#include <limits>

namespace {
std::unique_ptr<MediaPlayer> makeSide(const QString &path, PlayerPanel *panel)
{
    // A side with nothing to show (an item never converted) stays blank.
    if (path.isEmpty())
        return nullptr;
    std::unique_ptr<MediaPlayer> p =
        mediaPlayers().create(PlayerArgs::kPreview, MediaSource::file(path));
    // Bound only once the player exists; a null panel leaves the player without a window.
    if (p && panel)
        panel->bind(*p);
    return p;
}

void dropSide(std::unique_ptr<MediaPlayer> &p)
{
    if (!p)
        return;
    p->stop();
    p.reset(); // releases player and instance
}

int wholeSeconds(qint64 ms)
{
    const qint64 s = ms / 1000;
    // Truncates and clamps to the int range: 90500 ms gives 90, and a negative time gives 0.
    return int(std::clamp<qint64>(s, 0, std::numeric_limits<int>::max()));
}
} // namespace

ComparePlayers::~ComparePlayers() { release(); }

void ComparePlayers::release()
{
    dropSide(m_orig);
    dropSide(m_converted);
}

void ComparePlayers::restart(const QString &origPath, PlayerPanel *origPanel,
                             const QString &convertedPath, PlayerPanel *convertedPanel, bool play)
{
    // The old players are dropped first, so old and new instances never exist side by side.
    release();
    m_orig = makeSide(origPath, origPanel);
    m_converted = makeSide(convertedPath, convertedPanel);
    if (origPlaying())
        return;
    if (play) {
        if (m_orig)
            m_orig->play();
        if (m_converted)
            m_converted->play();
    } else {
        if (m_orig)
            m_orig->stop();
        if (m_converted)
            m_converted->stop();
    }
    // both start silent; the mute choice decides what is heard
    if (m_orig)
        m_orig->setVolume(0);
    if (m_converted)
        m_converted->setVolume(0);
}

int ComparePlayers::origPlaying() const { return m_orig ? m_orig->isPlaying() : 0; }

void ComparePlayers::applyMute(int choice, int volume)
{
    if (origPlaying() == 0)
        return;
    // MuteLeft silences the left side and plays the right at `volume`; MuteRight does the reverse;
    // MuteAll, like any other row, leaves both sides at 0.
    const int left = choice == MuteRight ? volume : 0;
    const int right = choice == MuteLeft ? volume : 0;
    m_orig->setVolume(left);
    if (m_converted)
        m_converted->setVolume(right);
}

void ComparePlayers::pause()
{
    // Only at exactly 1, because togglePause on a paused pair would resume it instead.
    if (origPlaying() != 1)
        return;
    m_orig->togglePause();
    if (m_converted)
        m_converted->togglePause();
}

void ComparePlayers::resume()
{
    if (!m_orig || m_orig->isPlaying() != 0)
        return;
    m_orig->play();
    if (m_converted)
        m_converted->play();
}

void ComparePlayers::seek(int seconds)
{
    // The product is taken in 64 bits, so large second counts cannot overflow int.
    const qint64 ms = qint64(seconds) * 1000;
    if (m_orig)
        m_orig->seek(ms);
    if (m_converted)
        m_converted->seek(ms);
}

int ComparePlayers::lengthSeconds() const { return m_orig ? wholeSeconds(m_orig->length()) : 0; }

int ComparePlayers::timeSeconds() const { return m_orig ? wholeSeconds(m_orig->time()) : 0; }
