#pragma once
#include "common/MediaPlayer.h"

#include <QDialog>
#include <QPoint>
#include <memory>

class ErrorConsole;
class MainHost;
class PlayerPanel;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QSlider;
class QTimer;
class QToolButton;
class RollOut;

// The "Virtual Video Cable": receives an RTP stream, such as the one the
// camera recorder sends, and shows it. While it plays, the settings and the
// tool bar hide after a short time without mouse activity and the window
// loses its border, so that only the video remains; mouse activity brings
// them back. Made once at start-up; closing it stops the player.
class TFormCamCableF : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCamCableF(MainHost &host, QWidget *parent = nullptr);
    ~TFormCamCableF() override;

    // Builds, restarts or stops the player.
    void StartCablePlayer(bool play);
    MediaPlayer *CablePlayer() const { return m_player.get(); }

    int IdleTicks = 0; // timer ticks since the last mouse activity or command
    // How often the window's flags were set (each set hides and re-shows it).
    int flagChanges() const { return m_flagChanges; }
    bool bordered() const;

    // ---- controls ----
    RollOut *JvRollOut1 = nullptr;
    QWidget *eszkozp1 = nullptr;
    QGroupBox *GroupBoxIncoming = nullptr;
    QLineEdit *EditLocalIp = nullptr, *EditLocalPort = nullptr;
    QCheckBox *CheckBoxDebug = nullptr;
    QWidget *Panel1 = nullptr;
    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr;
    QSlider *TrackBarRecorderCable = nullptr;
    QLabel *Notice = nullptr; // waits for the stream, or says why nothing shows
    PlayerPanel *Panel2 = nullptr;
    QTimer *Timer1 = nullptr;
    ErrorConsole *console = nullptr;

public slots:
    void FormClose();
    void ToolButton1Click(); // Play
    void ToolButton2Click(); // Stop
    void Timer1Timer();
    void TrackBarRecorderCableChange();
    // mouse activity
    void eszkozp1MouseActivate();
    void Panel1MouseActivate();
    void Panel1MouseMove();
    void Panel1MouseLeave();
    void Panel2MouseActivate();
    void Panel2MouseMove();
    void Panel2MouseEnter();
    void Panel2MouseLeave();
    void Panel2MouseDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void FormCreate();
    void showControls(bool shown);
    bool showsStream() const; // a player that plays and has shown a picture
    void watchForPicture();
    void showNotice(const QString &text, bool alarm);
    void setBordered(bool bordered); // touches the flags only on a change

    MainHost &m_host;
    std::unique_ptr<MediaPlayer> m_player;
    int m_flagChanges = 0;
    bool m_pictureShown = false; // the player's first picture arrived
    int m_waitTicks = 0;         // ticks since Play without a picture
    bool m_waitNoticeShown = false;
    QPoint m_cursorAtHide{-1000000, -1000000}; // where the cursor rested when the controls went
};
