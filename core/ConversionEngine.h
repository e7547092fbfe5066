#pragma once
#include "core/ConversionCommands.h"
#include "core/EncoderJob.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class MainHost;
class TFrKezelorekordF;

// The conversion settings as the pass uses them for one item: read from the
// window's controls once, when the item is taken.
struct ConversionSettings
{
    bool expert = false;          // expert mode: the expert command and extension
    bool presetChosen = false;    // a preset row other than the first
    int logoChoice = 0;           // 0 none, 1 the logo file
    QString logoPath;             // as typed
    QString logoForEncoder;       // the picture the encoder gets (absolute)
    QSize logoPicture;            // the logo preview's picture size (0 x 0: none)
    QString outputSize;           // the chosen output size text ("640x480", "auto")
    bool toChosenFolder = false;
    QString outputFolder;
    QString extension;            // the preset's or the expert extension
    bool rotated = false;
    QString transposeValue;
    QString expertCommand;
    std::optional<CutValues> cut; // the cut start and length (outside expert mode)
    bool stillFrame = false;
    int stillSecond = 1;
    QString videoCodecText;       // for the usage record
    QString bitrateText;
};

// What the pass needs of the window that shows the conversion list.
class ConversionWindow
{
public:
    virtual ~ConversionWindow() = default;
    virtual ConversionSettings conversionSettings() const = 0;
    virtual QList<TFrKezelorekordF *> itemFrames() const = 0;
    virtual void setStatusPanel(int panel, const QString &text) = 0;
    virtual void parkBanner() = 0;   // banner onto the lower panel while the list is walked
    virtual void restoreBanner() = 0; // banner back under the frames
    virtual bool bannerParked() const = 0;
    virtual void setConvertEnabled(bool enabled) = 0;
    virtual QString &requestedItem() = 0;  // frame name, "stop", or empty
    virtual bool &conversionAborted() = 0;
    virtual QWidget *boxParent() = 0;
};

// The conversion pass: takes the list's items one at a time, newest first or
// the requested one, and runs the encoder for each (then the still frame).
// One pass at a time: a convert request during a pass is handed to the
// running pass, which ends the running encoder and goes on with the request.
// While a pass runs it is a job of the job registry, so the close path can
// stop it and wait for its end.
class ConversionEngine : public QObject
{
    Q_OBJECT
public:
    ConversionEngine(MainHost &host, ConversionWindow &window, QObject *parent = nullptr);

    // What the convert button does. Ends when the pass has ended (at once
    // for a request handed to a running pass).
    QCoro::Task<> convert();
    bool passRunning() const { return m_passDepth > 0; }
    bool encoderRunning() const { return m_encoder != nullptr; }
    // Ends the running encoder and starts nothing more in this pass.
    void stopPass();
    // Enables the convert buttons again unless a pass runs (a pass that
    // ended by a throw leaves them as it had them, and its encoder).
    void releaseButtons();

    // Makes each encoder's child; tests install a stand-in.
    EncoderJob::Factory jobFactory;

signals:
    void passEnded();

private:
    enum class PassStep { Refused, Ended, Next };
    QCoro::Task<PassStep> convertNextItem(QSet<QString> *failedThisPass);
    void enableItemButtons();
    void endPass();
    void parkBannerOnce();
    void refuse(const QString &key);

    MainHost &m_host;
    ConversionWindow &m_window;
    QPointer<EncoderJob> m_encoder;       // the running encoder (main or still-frame run)
    int m_passDepth = 0;                 // convert calls under way (requests included)
    bool m_passStopped = false;          // aborted or closing: the pass starts nothing more
    bool m_interruptedByRequest = false; // a convert request ended the running encoder
};
