#pragma once
#include "common/SettingsBinding.h"
#include "core/EncoderJob.h"
#include "core/UsageStat.h"
#include "tools/RipCommand.h"

#include <QPointer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

class MainHost;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTimer;

// The DVD rip window: rips the titles of a DVD drive, a disc folder
// (VIDEO_TS) or an ISO image into AVI files with mencoder, one run of
// mencoder per title, and hands each ripped title to the conversion list
// when asked to. Made once at start-up; closing it only hides it, and a rip
// goes on while it is hidden.
class TFrmFileOrDevice_f : public QWidget
{
    Q_OBJECT
public:
    explicit TFrmFileOrDevice_f(MainHost &host, QWidget *parent = nullptr);
    ~TFrmFileOrDevice_f() override;

    // ---- run state ----
    int RipChunkCount = 0;    // chunks of output since the run started
    int RipStopFlag = 0;      // 1: stop after the current title
    int RipOpenFailCount = 0; // chunks holding "Cannot open file" in this run
    QString RipPrefixPrompt;  // the prefix box's prompt, from the language store
    bool ripRunning() const { return m_running; }

    // ---- seams for tests and the benchmark ----
    // Makes the job that runs one title; tests install a fake.
    EncoderJob::Factory jobFactory;
    // The pauses after each title and after each "Cannot open file" chunk.
    std::chrono::milliseconds titlePause{2500};
    std::chrono::milliseconds openFailPause{1000};
    // Where the drives are listed (the kernel's block devices).
    QString sysBlockRoot = QStringLiteral("/sys/block");

    // ---- handlers ----
    void FormCreate();
    void FormShow();
    void BtDeviceClick();
    void BtIsoClick();
    void BtRibbedDirValasztClick();
    QCoro::Task<> BtRippelesClick(); // the rip run; returns when it has ended
    void BtMegszakitClick();         // stop
    // Used by the main window's exit paths: stop the run and its mencoder.
    void RipStop();

    // Runs one title with mencoder into `temporary`, put in place as
    // `output` when the title is whole; the outcome of its run.
    QCoro::Task<EncoderRun> RunRipTool(QString program, QStringList args, QString output, QString temporary);

    // ---- controls (object names as the handlers know them) ----
    QGroupBox *Grdvdeszk = nullptr, *GrdvdFile = nullptr, *GrBeallitas = nullptr;
    QPushButton *BtDevice = nullptr, *BtIso = nullptr, *BtRibbedDirValaszt = nullptr,
                *BtRippeles = nullptr, *BtMegszakit = nullptr;
    QLabel *lbDvdpath = nullptr, *LbIsoPath = nullptr, *LbRipNyelvValasztas = nullptr,
           *LbNyelSzoveg = nullptr, *LbRippedFiles = nullptr, *Image1 = nullptr;
    QComboBox *CbAlang = nullptr, *CmSlang = nullptr;
    QLineEdit *EdRippedRir = nullptr, *Edit1 = nullptr;
    QCheckBox *ChKesobbListahozAd = nullptr;
    QPlainTextEdit *MeRipLog = nullptr;
    QMenu *DeviceMenu = nullptr; // the drives found and the folder chooser

signals:
    void ripEnded(); // a run has returned (after its usage record)

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildFrame();
    QList<SettingBinding> settingBindings();
    void chooseDevice(const QString &path);
    void setRunning(bool running);
    void showChunk(const QString &chunk);  // counts a chunk and shows it
    // Books a title that neither made its file nor was stopped.
    void noteFailedTitle(RipRunReport &report, int title, const EncoderRun &run, const QString &output);
    // A pause of the run that a stop cuts short.
    QCoro::Task<> ripPause(std::chrono::milliseconds length);
    void showLatest(const QString &chunk); // the log, at most once an interval
    void showLog(const QString &text);     // the log, at once

    MainHost &m_host;
    bool m_running = false;
    bool m_placed = false;
    bool m_stopRequested = false; // the stop button or the exit, not the failure limit
    QPointer<EncoderJob> m_encoder; // the running title's run
    QPointer<QTimer> m_pause;       // the running pause
    int m_titleOpenFailures = 0;    // chunks of this title holding "Cannot open file"
    int m_titleFailPauses = 0;      // of these, the ones that cost a pause
    QTimer *m_logTimer = nullptr;
    QString m_latestChunk; // waits for the log's next turn
    bool m_chunkWaits = false;
};
