#pragma once
#include "core/ComparePlayers.h"

#include <QDialog>
#include <QString>
#include <qcoro/qcorotask.h>

class PlayerPanel;
class QLabel;
class QProgressBar;
class QSlider;
class QSplitter;
class QTimer;
class QToolButton;
class RadioGroup;

// Plays the source and the converted file of one list item side by side.
// Made once at start-up and only hidden when closed; an item's compare
// button sets the two paths and shows it modally.
class TFormOsszehasonlitF : public QDialog
{
    Q_OBJECT
public:
    explicit TFormOsszehasonlitF(QWidget *parent = nullptr);
    ~TFormOsszehasonlitF() override;

    QString OrigVideoPath;
    QString ConvertedVideoPath; // empty for an item never converted

    // Rebuilds both players, then stops them or plays them.
    void StartComparePlayers(bool play);

    // What an item's compare button does: the window, set to the item's
    // source and result, shown modally.
    void openFor(const QString &orig, const QString &converted);

    // Play: both players start, then half a second for them to come up
    // before the mute choice applies (the button is off meanwhile).
    QCoro::Task<> ToolButton1Click();

    MediaPlayer *OrigPlayer() const { return m_players.orig(); }
    MediaPlayer *ConvertedPlayer() const { return m_players.converted(); }

    // controls
    QLabel *Label1 = nullptr;
    QSplitter *Splitter1 = nullptr;
    PlayerPanel *PanelOrig = nullptr;
    PlayerPanel *PanelConverted = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QSlider *TrackBar1 = nullptr; // seek, whole seconds
    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton4 = nullptr,
                *ToolButton3 = nullptr;
    RadioGroup *RadioGroup1 = nullptr;
    QSlider *TrackBar2 = nullptr; // volume
    QTimer *Timer1 = nullptr;

public slots:
    void FormShow();
    void FormClose();
    void FormResize();
    void ToolButton2Click(); // stop
    void ToolButton4Click(); // pause
    void ToolButton3Click(); // resume
    void TrackBar1Change();
    void Timer1Timer();
    void RadioGroup1Click();
    void TrackBar2Change();

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildWindow();
    void applyMuteChoice();

    ComparePlayers m_players;
    bool m_seeking = false; // TrackBar1Change is running
};
