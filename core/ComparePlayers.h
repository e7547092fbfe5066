#pragma once
#include "common/MediaPlayer.h"

#include <QString>
#include <memory>

class PlayerPanel;

// The two players of the compare window, driven together: the source video
// on the left, the converted video on the right. Each side has its own
// player and library instance. A side whose path is empty gets no player,
// and every operation tolerates a missing player on either side.
class ComparePlayers
{
public:
    // Rows of the mute choice.
    enum Mute { MuteLeft = 0, MuteRight = 1, MuteAll = 2 };

    ~ComparePlayers();

    // Drops both players and makes new ones bound to the panels. Unless the
    // new left player already plays, both are then played or stopped, and
    // left at volume 0 either way.
    void restart(const QString &origPath, PlayerPanel *origPanel, const QString &convertedPath,
                 PlayerPanel *convertedPanel, bool play);
    // Stops and releases both players (left first).
    void release();

    MediaPlayer *orig() const { return m_orig.get(); }
    MediaPlayer *converted() const { return m_converted.get(); }

    // The left player's own answer (1 while playing); 0 without a player.
    int origPlaying() const;

    // Applies the mute choice with `volume` for the heard side, but only
    // while the left side plays; any other row than left/right mutes both.
    void applyMute(int choice, int volume);
    // Pauses both, only when the left side reports exactly 1.
    void pause();
    // Plays (resumes) both, only when the left side reports 0.
    void resume();
    // Sends both sides to the same second.
    void seek(int seconds);

    // Length and time of the left side in whole seconds; 0 without a player.
    int lengthSeconds() const;
    int timeSeconds() const;

private:
    std::unique_ptr<MediaPlayer> m_orig;
    std::unique_ptr<MediaPlayer> m_converted;
};
