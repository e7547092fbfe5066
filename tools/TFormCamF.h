#pragma once
#include "common/MediaPlayer.h"
#include "common/SettingsBinding.h"
#include "platform/CaptureDevices.h"
#include "tools/CameraCommands.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QDialog>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class ErrorConsole;
class MainHost;
class PlayerPanel;
class ProcessJob;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QTimer;
class QToolButton;
class RadioGroup;
class RollOut;

// The camera recorder and streamer: previews a camera and microphone,
// records them into a file in one of three quality modes and can send the
// recording over RTP at the same time; Stop hands the recording to the
// conversion list. Made once at start-up; closing only hides it, and a
// preview, recording or stream goes on while it is hidden.
class TFormCamF : public QDialog
{
    Q_OBJECT
public:
    explicit TFormCamF(MainHost &host, QWidget *parent = nullptr);
    ~TFormCamF() override;

    // Builds, restarts or stops the capture pipeline.
    void StartCapturePipeline(bool play, bool record);

    // The pipeline's player (instance, media and player in one); null: none.
    MediaPlayer *CamPlayer() const { return m_player.get(); }
    QString RecordedFilePath; // the file of the current or last recording
    bool CaptureRunning = false;
    bool StreamRequested = false;
    // The current pipeline reported a failed capture.
    bool captureFailed() const;
    // The current recording lost its picture or its sound: it came too late
    // for the muxer.
    bool streamLost() const { return m_streamLost; }

    // ---- seams for tests ----
    // Replaces the camera and microphone (a clip played with
    // ":input-repeat=65535" stands in for a camera).
    std::optional<MediaSource> testSource;
    QStringList testSourceOptions;
    std::function<QList<CaptureDevices::Device>()> listVideoDevices;
    std::function<QList<CaptureDevices::Device>()> listAudioDevices;
    // Shows `items` and returns the chosen row, or -1 when cancelled.
    std::function<int(QWidget *parent, const QString &title, const QStringList &items)> pickDevice;
    // The time the recording names are made from.
    std::function<QDateTime()> clock;
    // How long a started recording may take to write its first data: the
    // notice promises a start within 5-8 seconds, and the muxer writes
    // nothing before it has waited for the streams.
    std::chrono::milliseconds recordingProofTime{10000 + CameraCommands::kMuxWaitMs};
    // Makes the job that runs the device setup program.
    std::function<ProcessJob *(QObject *parent)> jobFactory;

    // ---- controls ----
    RollOut *JvRollOut1 = nullptr;
    QLineEdit *videoe = nullptr, *audioe = nullptr, *EditMaxVbr = nullptr, *EditCamDir = nullptr,
              *EditRemoteIp = nullptr, *EditRemotePort = nullptr;
    QPushButton *ButVid = nullptr, *SpeedButton3 = nullptr, *SpeedButton2 = nullptr,
                *SpeedButton4 = nullptr, *SpeedButton1 = nullptr, *ButtonValaszt = nullptr;
    QComboBox *CbSampler = nullptr;
    RadioGroup *RadioGroupRecordMode = nullptr;
    QCheckBox *CheckBoxSendList = nullptr, *CheckBoxDebug = nullptr;
    QGroupBox *GroupBoxRtp = nullptr;
    QToolButton *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr,
                *ToolButton4 = nullptr;
    QSlider *TrackBarRecorder = nullptr;
    QLabel *Label5 = nullptr;
    QTimer *Timer1 = nullptr;
    PlayerPanel *Panel2 = nullptr;
    ErrorConsole *console = nullptr;

public slots:
    void ToolButton1Click(); // Play
    void ToolButton2Click(); // Stop
    void ToolButton3Click(); // Record
    void ToolButton4Click(); // Record+Network Stream
    void ToolButton4MouseEnter();
    void RadioGroupRecordModeClick();
    void Timer1Timer();
    void ButVidClick();
    void SpeedButton1Click();
    QCoro::Task<> SpeedButton3Click(); // device setup
    void SpeedButton2Click();
    void SpeedButton4Click();
    void ButtonValasztClick();
    void CbSamplerChange();
    void TrackBarRecorderChange();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWindow();
    void FormCreate();
    QList<SettingBinding> bindings();
    void showWaitNotice();
    // The checks of what goes into a chain; shows the message and returns
    // false when something is refused.
    bool recordInputsAcceptable(bool network);
    void watchForFailure();
    void watchLibraryLine(int pipeline, const QString &line);
    void showFailureNotice(const QString &key); // in Label5, until the next start
    // Removes the file of a closed recording that wrote nothing (a failed
    // one leaves a few bytes); true when it did.
    bool dropEmptyRecording(const QString &path);
    std::function<QString(const QString &key)> langText() const;
    void stopOnExit();

    MainHost &m_host;
    std::unique_ptr<MediaPlayer> m_player;
    QTimer *m_failWatch = nullptr;
    bool m_failNoticeShown = false;
    bool m_streamLost = false;
    bool m_handOverPending = false;   // a recording that no Stop has settled yet
    int m_pipeline = 0;               // counts the pipelines made, so a late line of an old one is known
    bool m_recordingUnproven = false; // recording, and its file has not grown yet
    QElapsedTimer m_recordingClock;   // since the recording started
    QString m_liveRecording;          // the file of the pipeline's recording
    bool m_createFailed = false;
};
