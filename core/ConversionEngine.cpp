#include "core/ConversionEngine.h"

#include "common/DialogService.h"
#include "common/JobRegistry.h"
#include "common/MemoChunk.h"
#include "common/OutputFiles.h"
#include "core/ConversionCommands.h"
#include "core/ConversionQueue.h"
#include "core/MainHost.h"
#include "core/TFrKezelorekordF.h"

#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <optional>

namespace {

bool isUsableOutput(const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && info.size() > 0;
}

// The encoder's chunk in the item's log, the newest lines in view.
void showChunk(QPlainTextEdit *log, const QString &chunk)
{
    const MemoChunk memo = memoChunk(chunk);
    log->setToolTip(memo.hint);
    log->setPlainText(memo.text);
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

// A run that failed: its last output lines (where the encoder says why),
// then the failure line, with the end in view.
void showFailure(QPlainTextEdit *log, const EncoderRun &run, const QString &line)
{
    log->setPlainText(memoTail(run.tail));
    log->appendPlainText(line);
    log->verticalScrollBar()->setValue(log->verticalScrollBar()->maximum());
}

} // namespace

ConversionEngine::ConversionEngine(MainHost &host, ConversionWindow &window, QObject *parent)
    : QObject(parent), m_host(host), m_window(window)
{
}

void ConversionEngine::stopPass()
{
    if (!m_encoder || m_passStopped)
        return;
    m_passStopped = true;
    m_encoder->stop();
}

void ConversionEngine::parkBannerOnce()
{
    if (!m_window.bannerParked())
        m_window.parkBanner();
}

void ConversionEngine::refuse(const QString &key)
{
    m_window.restoreBanner();
    dialogs().message(m_window.boxParent(), m_host.LangText(key));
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
    const ConversionSettings s = m_window.conversionSettings();

    // The logo must fit into the chosen output size.
    if (s.logoChoice != 0 && !s.expert && !logoFitsOutputSize(s.outputSize, s.logoPicture)) {
        refuse(QStringLiteral("LogoKepMereteNagyobb"));
        co_return PassStep::Refused;
    }
    // The list area holds only item frames while it is walked.
    parkBannerOnce();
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

    // Pick the item: the newest unfinished visible one, or the requested one.
    const QList<TFrKezelorekordF *> frames = m_window.itemFrames();
    QList<QueueEntry> entries;
    for (TFrKezelorekordF *f : frames) {
        const bool visible = !f->isHidden();
        if (visible) {
            f->BtKonvertal->setEnabled(false);
            f->BtOsszehasonlit->setEnabled(false);
            f->BtDelRecord->setEnabled(false);
            m_window.setConvertEnabled(false);
        }
        entries << QueueEntry{f->objectName(), visible,
                              f->ItemFinished || failedThisPass->contains(f->objectName())};
    }
    const QueueChoice choice = chooseQueueItem(entries, m_window.requestedItem());
    if (choice.waiting >= 0)
        m_window.setStatusPanel(1, m_host.LangText(QStringLiteral("VarakozoElemekSzama"))
                                       + QStringLiteral(": ") + QString::number(choice.waiting));
    if (choice.candidate < 0) {
        enableItemButtons();
        endPass();
        co_return PassStep::Ended;
    }
    const QPointer<TFrKezelorekordF> frame = frames[choice.candidate];
    const QString itemName = frame->objectName();

    // Names and arguments.
    const QString source = QFileInfo(frame->SourcePath).absoluteFilePath();
    const QString output = convertedOutputPath(source, s.toChosenFolder ? s.outputFolder : QString(),
                                               s.extension);
    const QString temporary = temporaryOutputPath(output);
    frame->ConvertedPath = output;

    QStringList filter;
    if (!s.logoPath.trimmed().isEmpty() && s.logoChoice == 1 && QFileInfo(s.logoPath).isFile()
        && !s.expert)
        filter = logoFilterArguments(s.logoForEncoder, s.rotated);
    else if (s.rotated)
        filter = rotationFilterArguments(s.transposeValue);
    const QStringList args = fillCommandArguments(s.expert ? s.expertCommand : frame->CommandTemplate,
                                                  source, temporary, filter,
                                                  s.expert ? std::nullopt : s.cut);

    // A request that arrives while the encoder runs ends the running
    // encoder and starts nothing itself.
    if (m_encoder) {
        m_interruptedByRequest = true;
        m_encoder->stop();
        enableItemButtons();
        endPass();
        co_return PassStep::Ended;
    }

    // Run the item. The hold keeps a list cleared during the run from
    // freeing the frame under this pass; it is freed once the hold goes.
    std::optional<TFrKezelorekordF::BusyHold> hold(std::in_place, frame.data());
    frame->StartProgress();
    m_window.setStatusPanel(2, m_host.LangText(QStringLiteral("FeldolgozasAlatt"))
                                   + QStringLiteral(": ") + QFileInfo(source).fileName());
    m_window.restoreBanner();

    TUsageStat record;
    record.VCodec = s.videoCodecText;
    record.OutputPath = output;
    record.DisplaySize = s.outputSize;
    record.starttime = usageTimeNow();

    const QString program = EncoderJob::encoderProgram(m_host.programDir());
    QPointer<QPlainTextEdit> log = frame->log;
    auto toLog = [log](const QString &chunk) {
        if (log)
            showChunk(log, chunk);
    };

    m_interruptedByRequest = false;
    auto *encoder = new EncoderJob(jobFactory, this);
    encoder->setChunkHandler(toLog);
    // An aborted run's partial file still gives the still frame.
    encoder->setKeepTemporaryOnFailure(s.stillFrame && !s.expert);
    m_encoder = encoder;
    const EncoderRun main = co_await encoder->run(program, args, output, temporary);
    if (!self)
        co_return PassStep::Ended;
    m_encoder = nullptr;
    const bool interrupted = m_interruptedByRequest;
    m_interruptedByRequest = false;

    record.endtime = usageTimeNow();
    record.StartCounter = QString::number(m_host.startCounter());
    record.Bitrate = s.bitrateText;
    m_host.appendUsage(record);

    parkBannerOnce();

    const bool aborted = m_window.conversionAborted();
    const bool converted = main.succeeded && isUsableOutput(output);
    // The still frame: also after an abort (from the part written), never
    // from a file cut off by another item's request or from a failed run.
    QString stillFrom;
    if (converted)
        stillFrom = output;
    else if (aborted && isUsableOutput(temporary))
        stillFrom = temporary;
    if (s.stillFrame && !s.expert && !interrupted && !stillFrom.isEmpty()) {
        // Staged like the video, so a disk that fills keeps an earlier picture.
        const QString picture = stillFramePath(output);
        const QString pictureTemporary = temporaryOutputPath(picture);
        auto *still = new EncoderJob(jobFactory, this);
        still->setChunkHandler(toLog);
        m_encoder = still;
        const EncoderRun run = co_await still->run(
            program, stillFrameArguments(stillFrom, s.stillSecond, pictureTemporary), picture,
            pictureTemporary);
        if (!self)
            co_return PassStep::Ended;
        m_encoder = nullptr;
        still->deleteLater();
        if (!run.succeeded && frame && !run.failure.isEmpty())
            showFailure(frame->log, run, run.failure);
    }
    encoder->discardTemporary();
    encoder->deleteLater();

    if (frame) {
        frame->KeszProgress();
        if (!frame->isHidden()) { // an item removed during its run stays removed
            if (m_window.conversionAborted() || interrupted) {
                frame->ItemFinished = false;
                frame->Image1->hide();
            } else if (!converted) {
                frame->ItemFinished = false;
                frame->Image1->hide();
                failedThisPass->insert(itemName);
                showFailure(frame->log, main,
                            (main.failure.isEmpty() ? QStringLiteral("ffmpeg made no output file.") : main.failure)
                                + QStringLiteral(" The item is not converted."));
            } else {
                frame->ItemFinished = true;
                frame->Image1->show();
            }
        }
    }
    hold.reset();
    m_window.conversionAborted() = false;

    enableItemButtons();

    // Go on with the next item unless one item was requested or the pass
    // was stopped.
    bool anyLeft = false;
    for (TFrKezelorekordF *f : m_window.itemFrames())
        if (!f->ItemFinished && !f->isHidden() && !failedThisPass->contains(f->objectName()))
            anyLeft = true;
    if (anyLeft && m_window.requestedItem().isEmpty() && !m_passStopped)
        co_return PassStep::Next;
    endPass();
    co_return PassStep::Ended;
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
    for (TFrKezelorekordF *f : m_window.itemFrames()) {
        f->BtKonvertal->setEnabled(true);
        f->BtDelRecord->setEnabled(true);
        f->BtOsszehasonlit->setEnabled(true);
    }
    m_window.setConvertEnabled(true);
}

void ConversionEngine::endPass()
{
    m_window.requestedItem().clear();
    m_window.setStatusPanel(1, QString());
    m_window.setStatusPanel(2, QString());
    m_window.restoreBanner();
}
