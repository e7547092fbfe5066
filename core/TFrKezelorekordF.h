#pragma once
#include "core/ConversionList.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class QTreeWidget;
class QWidget;
class MediaPlayer;
class PlayerPanel;
class SettingsStore;

// Shows one item of the conversion list: the file's details, the encoder's
// latest output, a busy indicator, a done marker, its own buttons (whose
// requests it hands on) and a small preview player.
//
// A frame starts as a bare panel holding what it is to show; its controls
// are made when it is first painted (it came into view) or when one of them
// is asked for. A list of thousands of files so costs little more than the
// frames in view, and adding to it does not slow down with its length.
class TFrKezelorekordF : public QFrame
{
    Q_OBJECT
public:
    explicit TFrKezelorekordF(QWidget *parent = nullptr);
    ~TFrKezelorekordF() override;

    // The file's details row: name, folder path and size.
    void setDetails(const QString &name, const QString &path, const QString &size);
    // The translated captions, in this order: remove, convert, compare, and
    // the details columns 1 to 3.
    void setCaptions(const QStringList &captions);
    // Shows the item as it stands now: the log when it changed, the busy
    // indicator and the done marker when its state changed.
    void showItem(const ConversionItem &item);
    const ConversionItem &item() const { return m_item; }
    // Convert, remove and compare off while a pass runs; all on after it.
    void setButtonsLocked(bool locked);
    // Moves the volume bar to a stored volume without storing it again.
    void setVolume(int volume);

    void StartProgress(); // busy indicator at 0, ticking
    void KeszProgress();  // busy indicator at 0, still

    // Where the shared "TrackBar1->Position" volume is kept; set by the list
    // when the frame is made. Without it the preview plays at volume 0.
    SettingsStore *Settings = nullptr;

    // The preview volume every frame shares, as stored; blank or not a
    // number gives 0, and it is kept within the volume bar's 0..100.
    static int storedVolume(const SettingsStore &settings);

    // ---- keeping the frame alive for running jobs ----
    // A job that may still touch the frame after pumping events (the
    // conversion of this item, the preview's start-up wait) holds it busy.
    // Clearing the list then only hides a busy frame and frees it when the
    // last hold goes; code holding the frame must still use a QPointer,
    // since the frame is freed (deleteLater) right after that.
    class BusyHold
    {
    public:
        explicit BusyHold(TFrKezelorekordF *frame);
        ~BusyHold();
        BusyHold(const BusyHold &) = delete;
        BusyHold &operator=(const BusyHold &) = delete;
        TFrKezelorekordF *frame() const { return m_frame; }

    private:
        QPointer<TFrKezelorekordF> m_frame;
    };
    bool isBusy() const { return m_busy > 0; }
    // Taken off the list: the preview stops, the frame hides, and is freed
    // now or, while busy, once the last hold goes.
    void discard();
    bool isDiscarded() const { return m_discarded; }

    bool previewOpen() const { return m_player != nullptr; }
    bool previewPlaying() const; // the step buttons act only then

    // Play: the preview starts, then half a second for it to come up (the
    // play button is off meanwhile; the frame is held).
    QCoro::Task<> ToolButton1Click();

    // The controls, each made with the rest on first use.
    bool controlsMade() const { return m_controls != nullptr; }
    QTreeWidget *ListView1() { return controls().ListView1; }
    QPlainTextEdit *log() { return controls().log; }
    QPushButton *BtDelRecord() { return controls().BtDelRecord; }
    QPushButton *BtKonvertal() { return controls().BtKonvertal; }
    QPushButton *BtOsszehasonlit() { return controls().BtOsszehasonlit; }
    QProgressBar *ProgressBar1() { return controls().ProgressBar1; }
    PlayerPanel *PanelVideoDisplay() { return controls().PanelVideoDisplay; }
    QLabel *Image1() { return controls().Image1; } // done marker
    QToolButton *ToolButton1() { return controls().ToolButton1; }
    QToolButton *ToolButton2() { return controls().ToolButton2; }
    QToolButton *ToolButton4() { return controls().ToolButton4; }
    QToolButton *ToolButton3() { return controls().ToolButton3; }
    QSlider *TrackBar1() { return controls().TrackBar1; }
    // The busy indicator's clock ticks whether or not the controls exist.
    QTimer *Timer1 = nullptr;

signals:
    void convertRequested();
    void removeRequested();
    // The compare button: the item's source and its result ("" when never
    // converted). The compare player is modal; the frame stays meanwhile.
    void compareRequested(const QString &orig, const QString &converted);
    // The volume bar moved, by the user or by setVolume.
    void volumeChanged(int position);

public slots:
    void Timer1Timer();
    void ToolButton2Click(); // stop
    void ToolButton4Click(); // back 10 s
    void ToolButton3Click(); // forward 10 s
    void TrackBar1Change(int position);
    void BtOsszehasonlitClick();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Controls
    {
        QTreeWidget *ListView1 = nullptr;
        QPlainTextEdit *log = nullptr;
        QPushButton *BtDelRecord = nullptr, *BtKonvertal = nullptr, *BtOsszehasonlit = nullptr;
        QProgressBar *ProgressBar1 = nullptr;
        PlayerPanel *PanelVideoDisplay = nullptr;
        QLabel *Image1 = nullptr;
        QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton4 = nullptr,
                    *ToolButton3 = nullptr;
        QSlider *TrackBar1 = nullptr;
    };
    Controls &controls(); // makes them on the first call
    void makeControls();
    void showDetails();
    void showLog();
    void showDoneMarker(bool shown);
    void releasePreview();

    ConversionItem m_item; // as last shown
    QStringList m_details; // name, path, size
    QStringList m_captions;
    std::optional<bool> m_buttonsLocked; // unset: as the controls are made
    int m_volume = 0;
    bool m_doneMarkerShown = false;
    bool m_controlsQueued = false;
    std::unique_ptr<Controls> m_controls;
    std::unique_ptr<MediaPlayer> m_player; // only while a preview is open
    int m_busy = 0;
    bool m_discarded = false;
};
