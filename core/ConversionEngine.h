#pragma once
#include "core/ConversionCommands.h"
#include "core/ConversionList.h"
#include "core/EncoderJob.h"
#include "core/SourceStreams.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class ConversionList;
class MainHost;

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

// Where the pass reads its settings, once for each item it takes.
class ConversionSettingsSource
{
public:
    virtual ~ConversionSettingsSource() = default;
    virtual ConversionSettings conversionSettings() const = 0;
};

// The conversion pass: takes the list's items one at a time, newest first or
// the requested one, and runs the encoder for each (then the still frame).
// One pass at a time: a convert request during a pass is handed to the
// running pass, which ends the running encoder and goes on with the request.
// While a pass runs it is a job of the job registry, so the close path can
// stop it and wait for its end. It keeps the list's items up to date and
// reports what a window shows by its signals.
class ConversionEngine : public QObject
{
    Q_OBJECT
public:
    ConversionEngine(MainHost &host, ConversionList &list, const ConversionSettingsSource &settings,
                     QObject *parent = nullptr);

    // The item asked for by its own convert button ("stop" after an abort,
    // empty: the newest unfinished item first).
    QString RequestedItemName;
    // Set by abort and by the close path: the running item stays to do.
    bool ConversionAborted = false;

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
    // The abort button: the running item stays to do and the pass ends.
    // False when nothing runs (no stop is left behind for the next pass).
    bool abort();
    // An item's own convert button: that item alone, also when it is done.
    QCoro::Task<> convertItem(const QString &name);
    // Convert all again: every item back to do, then a pass unless one runs.
    QCoro::Task<> convertAgain();

    // Makes each encoder's child; tests install a stand-in.
    EncoderJob::Factory jobFactory;
    // Makes ffprobe's child, for a source whose output format needs a
    // picture; tests install a stand-in.
    EncoderJob::Factory probeFactory;

signals:
    void started(const QString &item);
    void finished(const QString &item);
    // A setting keeps the pass from starting: the text of `key` is the reason.
    void refused(const QString &key);
    void statusText(int panel, const QString &text); // status panels 1 and 2
    // The list is walked: a window keeps only the items in the list area.
    void listWalk(bool walking);
    void convertEnabled(bool enabled);
    void passEnded();

private:
    enum class PassStep { Refused, Ended, Next };
    QCoro::Task<PassStep> convertNextItem(QSet<QString> *failedThisPass);
    struct SourceProbe
    {
        SourceStreams streams; // not known when ffprobe is missing or failed
        EncoderRun run;
    };
    QCoro::Task<SourceProbe> probeSource(QString source);
    void enableItemButtons();
    void endPass();
    void refuse(const QString &key);

    MainHost &m_host;
    ConversionList &m_list;
    const ConversionSettingsSource &m_settings;
    QPointer<EncoderJob> m_encoder;       // the running child (probe, main or still-frame run)
    int m_passDepth = 0;                 // convert calls under way (requests included)
    bool m_passStopped = false;          // aborted or closing: the pass starts nothing more
    bool m_interruptedByRequest = false; // a convert request ended the running encoder
};
