#pragma once
#include "core/ConversionList.h"

#include <QFrame>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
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
class TFrKezelorekordF : public QFrame
{
    Q_OBJECT
public:
    explicit TFrKezelorekordF(QWidget *parent = nullptr);
    ~TFrKezelorekordF() override;

    // Shows the item as it stands now: the log when it changed, the busy
    // indicator and the done marker when its state changed.
    void showItem(const ConversionItem &item);
    const ConversionItem &item() const { return m_item; }
    // Convert, remove and compare off while a pass runs; all on after it.
    void setButtonsLocked(bool locked);

    void StartProgress(); // busy indicator at 0, ticking
    void KeszProgress();  // busy indicator at 0, still
    void fitColumns();    // columns 1-3 to their contents, once the row is set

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

    // controls
    QTreeWidget *ListView1 = nullptr;
    QPlainTextEdit *log = nullptr;
    QPushButton *BtDelRecord = nullptr, *BtKonvertal = nullptr, *BtOsszehasonlit = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QTimer *Timer1 = nullptr;
    PlayerPanel *PanelVideoDisplay = nullptr;
    QLabel *Image1 = nullptr; // done marker
    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton4 = nullptr,
                *ToolButton3 = nullptr;
    QSlider *TrackBar1 = nullptr;

signals:
    void convertRequested();
    void removeRequested();
    // The compare button: the item's source and its result ("" when never
    // converted). The compare player is modal; the frame stays meanwhile.
    void compareRequested(const QString &orig, const QString &converted);

public slots:
    void Timer1Timer();
    void ToolButton2Click(); // stop
    void ToolButton4Click(); // back 10 s
    void ToolButton3Click(); // forward 10 s
    void TrackBar1Change(int position);
    void BtOsszehasonlitClick();

private:
    void buildFrame();
    void releasePreview();

    ConversionItem m_item; // as last shown
    std::unique_ptr<MediaPlayer> m_player; // only while a preview is open
    int m_busy = 0;
    bool m_discarded = false;
};
