#include "core/ConversionEngine.h"

#include "common/JobRegistry.h"
#include "common/MemoChunk.h"
#include "common/OutputFiles.h"
#include "common/OutputTail.h"
#include "common/TextTrim.h"
#include "core/ConversionCommands.h"
#include "core/ConversionQueue.h"
#include "core/MainHost.h"
#include "core/OutputGuarantees.h"
#include "core/SourceStreams.h"
#include "platform/ToolLookup.h"

#include <QFileInfo>
#include <optional>

namespace {

// ffprobe's answer is read in larger pieces than the encoder's output: it is
// parsed whole, never shown.
constexpr int kProbeReadSize = 64 * 1024;

bool isUsableOutput(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// The tool's reason as an item's line shows it: the item names the source's
// folder already, and a narrow log box shows only the start of a line.
QString shownReason(const EncoderRun &run, const QString &source)
{
    QString reason = run.reason;
    reason.replace(source, QFileInfo(source).fileName());
    return elidedInMiddle(reason, kShownReasonCap);
}

QString asSentence(const QString &text)
{
    if (text.isEmpty() || text.endsWith(u'.') || text.endsWith(u'!') || text.endsWith(u'?'))
        return text;
    return text + u'.';
}

} // namespace

ConversionEngine::ConversionEngine(MainHost &host, ConversionList &list,
                                   const ConversionSettingsSource &settings, QObject *parent)
    : QObject(parent), m_host(host), m_list(list), m_settings(settings)
{
}

void ConversionEngine::stopPass()
{
    if (!m_encoder || m_passStopped)
        return;
    m_passStopped = true;
    m_encoder->stop();
}

bool ConversionEngine::abort()
{
    if (!encoderRunning())
        return false;
    ConversionAborted = true;
    stopPass();
    RequestedItemName = QStringLiteral("stop");
    return true;
}

QCoro::Task<> ConversionEngine::convertItem(const QString &name)
{
    m_list.setState(name, ConversionItem::State::ToDo);
    RequestedItemName = name;
    co_await convert();
}

QCoro::Task<> ConversionEngine::convertAgain()
{
    RequestedItemName.clear();
    emit listWalk(true);
    for (const QString &name : m_list.names())
        m_list.setState(name, ConversionItem::State::ToDo);
    if (!encoderRunning())
        co_await convert();
}

void ConversionEngine::refuse(const QString &key)
{
    emit listWalk(false);
    emit refused(key);
}

QCoro::Task<> ConversionEngine::convert()
{
    // While an aborted or closing pass winds down, a request starts nothing
    // and must not lift the stop.
    if (m_encoder && m_passStopped)
        co_return;
    // One pass at a time: between two encoder runs (a message box of the
    // pass) a request has nothing to end.
    if (m_passDepth > 0 && !m_encoder)
        co_return;
    QPointer<ConversionEngine> self(this);
    struct Depth
    {
        QPointer<ConversionEngine> e;
        explicit Depth(ConversionEngine *engine) : e(engine) { ++e->m_passDepth; }
        ~Depth()
        {
            if (e && --e->m_passDepth == 0)
                e->m_passStopped = false;
        }
    } depth(this);

    // Items whose encoder failed are not tried again in this pass.
    QSet<QString> failedThisPass;
    if (m_passDepth > 1) {
        // Handed to the running pass: this step ends its encoder and returns
        // at once.
        co_await convertNextItem(&failedThisPass);
        co_return;
    }
    JobRegistration registration(this, [self] {
        if (self)
            self->stopPass();
    });
    PassStep step = co_await convertNextItem(&failedThisPass);
    if (!self)
        co_return;
    // Refused at once: the request stays for the next convert.
    if (step == PassStep::Next) {
        while (self && step == PassStep::Next)
            step = co_await convertNextItem(&failedThisPass);
        if (!self)
            co_return;
        // A setting changed during the run may refuse the next item; the
        // pass still ends as every pass does, without the last item's status
        // texts.
        if (step == PassStep::Refused)
            endPass();
    }
    emit passEnded();
}

QCoro::Task<ConversionEngine::PassStep> ConversionEngine::convertNextItem(QSet<QString> *failedThisPass)
{
    QPointer<ConversionEngine> self(this);
    const ConversionSettings s = m_settings.conversionSettings();

    // The logo must fit into the chosen output size.
    if (s.logoChoice != 0 && !s.expert && !logoFitsOutputSize(s.outputSize, s.logoPicture)) {
        refuse(QStringLiteral("LogoKepMereteNagyobb"));
        co_return PassStep::Refused;
    }
    // The list area holds only item frames while it is walked.
    emit listWalk(true);
    if (!s.presetChosen && !s.expert) {
        refuse(QStringLiteral("VideoKodekNemLettKivalasztva"));
        co_return PassStep::Refused;
    }
    if (s.toChosenFolder && s.outputFolder.trimmed().isEmpty()) {
        refuse(QStringLiteral("KimenetiMappaUres"));
        co_return PassStep::Refused;
    }
    if (s.expert && !isSafeOutputExtension(s.extension)) {
        refuse(QStringLiteral("KimenetiKiterjesztesHibas"));
        co_return PassStep::Refused;
    }

    // Pick the item: the newest unfinished one, or the requested one.
    QList<QueueEntry> entries;
    emit convertEnabled(false);
    for (const ConversionItem &item : m_list.items()) {
        m_list.setButtonsLocked(item.name, true);
        entries << QueueEntry{item.name, item.ItemFinished() || failedThisPass->contains(item.name)};
    }
    const QueueChoice choice = chooseQueueItem(entries, RequestedItemName);
    if (choice.waiting >= 0)
        emit statusText(1, m_host.LangText(QStringLiteral("VarakozoElemekSzama")) + QStringLiteral(": ")
                               + QString::number(choice.waiting));
    if (choice.candidate < 0) {
        enableItemButtons();
        endPass();
        co_return PassStep::Ended;
    }
    const ConversionItem taken = m_list.items()[choice.candidate];
    const QString itemName = taken.name;

    // Names and arguments.
    const QString source = QFileInfo(taken.SourcePath).absoluteFilePath();
    const QString output = convertedOutputPath(source, s.toChosenFolder ? s.outputFolder : QString(),
                                               s.extension);
    const QString temporary = temporaryOutputPath(output);
    m_list.setConvertedPath(itemName, output);

    QStringList filter;
    if (!s.logoPath.trimmed().isEmpty() && s.logoChoice == 1 && QFileInfo(s.logoPath).isFile()
        && !s.expert)
        filter = logoFilterArguments(s.logoForEncoder, s.rotated);
    else if (s.rotated)
        filter = rotationFilterArguments(s.transposeValue);
    QStringList args = fillCommandArguments(s.expert ? s.expertCommand : taken.CommandTemplate,
                                            source, temporary, filter, s.expert ? std::nullopt : s.cut);

    // A request that arrives while the encoder runs ends the running
    // encoder and starts nothing itself.
    if (m_encoder) {
        m_interruptedByRequest = true;
        m_encoder->stop();
        enableItemButtons();
        endPass();
        co_return PassStep::Ended;
    }

    // Run the item.
    m_list.setState(itemName, ConversionItem::State::Running);
    emit started(itemName);
    emit statusText(2, m_host.LangText(QStringLiteral("FeldolgozasAlatt")) + QStringLiteral(": ")
                           + QFileInfo(source).fileName());
    emit listWalk(false);

    // A preset's output is what the preset promises, whatever the source (a
    // format that needs a picture first asks ffprobe whether the source has
    // one); an expert command runs as the user typed it.
    m_interruptedByRequest = false;
    std::optional<EncoderRun> stoppedProbe;
    if (!s.expert) {
        SourceStreams streams;
        if (outputNeedsPicture(args)) {
            const SourceProbe probe = co_await probeSource(source);
            if (!self)
                co_return PassStep::Ended;
            streams = probe.streams;
            if (probe.run.stopped)
                stoppedProbe = probe.run;
        }
        args = withOutputGuarantees(args, streams);
    }

    TUsageStat record;
    record.VCodec = s.videoCodecText;
    record.OutputPath = output;
    record.DisplaySize = s.outputSize;
    record.starttime = usageTimeNow();

    const QString program = EncoderJob::encoderProgram(m_host.programDir());
    // The item's log shows the latest chunk, a few times a second at most:
    // a flood of output is not laid out piece by piece.
    const LatestChunkThrottle::Show show = [self, itemName](const QString &text) {
        if (!self)
            return;
        const MemoChunk memo = memoChunk(text);
        self->m_list.showChunk(itemName, memo.text, memo.hint);
    };
    LatestChunkThrottle logThrottle(show);
    const ProcessJob::ChunkHandler toLog = [&logThrottle](const QString &text) { logThrottle.offer(text); };

    auto *encoder = new EncoderJob(jobFactory, this);
    encoder->setLatestChunkHandler(toLog);
    // An aborted first run's part may still give the still frame (below).
    encoder->setKeepTemporaryOnFailure(s.stillFrame && !s.expert);
    m_encoder = encoder;
    // An abort, the close path or a request that ended the probe leaves the
    // encoder unstarted: the item ends as a stopped run.
    // (GCC 12 destroys the result twice when co_await stands in a ?: .)
    EncoderRun main;
    if (stoppedProbe)
        main = *stoppedProbe;
    else
        main = co_await encoder->run(program, args, output, temporary);
    if (!self)
        co_return PassStep::Ended;
    logThrottle.flush();
    m_encoder = nullptr;
    const bool interrupted = m_interruptedByRequest;
    m_interruptedByRequest = false;

    record.endtime = usageTimeNow();
    record.StartCounter = QString::number(m_host.startCounter());
    record.Bitrate = s.bitrateText;
    m_host.appendUsage(record);

    emit listWalk(true);

    const bool aborted = ConversionAborted;
    const bool converted = main.succeeded && isUsableOutput(output);
    // The still frame belongs to the video beside it. A new output gets a
    // new picture. A run that made nothing (aborted, failed or cut off by
    // another item's request) keeps the earlier output and never replaces
    // its picture: only where no picture of that name exists is one taken,
    // from the earlier output that stays, or, after an abort with nothing
    // earlier, from the part the aborted run wrote (which then goes).
    const QString picture = stillFramePath(output);
    QString stillFrom;
    if (converted)
        stillFrom = output;
    else if (!QFileInfo::exists(picture) && isUsableOutput(output))
        stillFrom = output;
    else if (!QFileInfo::exists(picture) && aborted && !interrupted && isUsableOutput(temporary))
        stillFrom = temporary;
    if (s.stillFrame && !s.expert && !stillFrom.isEmpty()) {
        // Staged like the video, so a disk that fills keeps an earlier picture.
        const QString pictureTemporary = temporaryOutputPath(picture);
        auto *still = new EncoderJob(jobFactory, this);
        still->setLatestChunkHandler(toLog);
        m_encoder = still;
        const EncoderRun run = co_await still->run(
            program, stillFrameArguments(stillFrom, s.stillSecond, pictureTemporary), picture,
            pictureTemporary);
        if (!self)
            co_return PassStep::Ended;
        logThrottle.flush();
        m_encoder = nullptr;
        still->deleteLater();
        if (!run.succeeded && !run.failure.isEmpty()) {
            // The video stays as the run made it. The line names the picture
            // that could not be made and says first whether an earlier one
            // stands beside the video (it stays where it is), then why.
            const QString reason = shownReason(run, source);
            const QString key = QFileInfo::exists(picture) ? QStringLiteral("ItemStillFrameFailedEarlier")
                                                           : QStringLiteral("ItemStillFrameFailed");
            m_list.showFailure(itemName, memoTail(run.tail),
                               m_host.LangText(key).arg(QFileInfo(picture).fileName(),
                                                        asSentence(reason.isEmpty() ? run.failure : reason)));
        }
    }
    encoder->discardTemporary();
    encoder->deleteLater();

    // An item removed during its run stays removed.
    if (ConversionAborted || interrupted) {
        m_list.setState(itemName, ConversionItem::State::ToDo);
    } else if (!converted) {
        m_list.setState(itemName, ConversionItem::State::ToDo);
        if (m_list.item(itemName))
            failedThisPass->insert(itemName);
        // The tool's reason leads the line: a log box scrolled to its end
        // shows the start of its last line.
        const QString reason = shownReason(main, source);
        m_list.showFailure(itemName, memoTail(main.tail),
                           (reason.isEmpty() ? QString() : reason + QStringLiteral(" \u2014 "))
                               + (main.failure.isEmpty() ? QStringLiteral("ffmpeg made no output file.") : main.failure)
                               + u' ' + m_host.LangText(QStringLiteral("ItemNotConverted")));
    } else {
        m_list.setState(itemName, ConversionItem::State::Done);
    }
    emit finished(itemName);
    ConversionAborted = false;

    enableItemButtons();

    // Go on with the next item unless one item was requested or the pass
    // was stopped.
    bool anyLeft = false;
    for (const ConversionItem &item : m_list.items())
        if (!item.ItemFinished() && !failedThisPass->contains(item.name))
            anyLeft = true;
    if (anyLeft && RequestedItemName.isEmpty() && !m_passStopped)
        co_return PassStep::Next;
    endPass();
    co_return PassStep::Ended;
}

QCoro::Task<ConversionEngine::SourceProbe> ConversionEngine::probeSource(QString source)
{
    SourceProbe probe;
    const QString ffprobe = findTool(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        co_return probe; // not known: the run takes the source as it comes
    QPointer<ConversionEngine> self(this);
    auto *job = new EncoderJob(probeFactory, this);
    job->setToolName(QStringLiteral("ffprobe"));
    job->setReadSize(kProbeReadSize);
    CappedText answer;
    const ProcessJob::ChunkHandler collect = [&answer](const QString &chunk) { answer.append(chunk); };
    job->setChunkHandler(collect);
    // The probe is the pass's running child while it runs: abort, the close
    // path and a request end it as they end the encoder.
    m_encoder = job;
    probe.run = co_await job->run(ffprobe, probeArguments(source));
    if (!self)
        co_return probe;
    m_encoder = nullptr;
    job->deleteLater();
    if (probe.run.succeeded && !answer.overflowed())
        probe.streams = parseProbe(answer.text());
    co_return probe;
}

void ConversionEngine::releaseButtons()
{
    if (m_passDepth > 0)
        return;
    // A pass that ended by a throw left its encoder behind.
    if (m_encoder) {
        m_encoder->deleteLater();
        m_encoder = nullptr;
    }
    enableItemButtons();
}

void ConversionEngine::enableItemButtons()
{
    for (const ConversionItem &item : m_list.items())
        m_list.setButtonsLocked(item.name, false);
    emit convertEnabled(true);
}

void ConversionEngine::endPass()
{
    RequestedItemName.clear();
    emit statusText(1, QString());
    emit statusText(2, QString());
    emit listWalk(false);
}
