// Download and conversion of one listed video.
#include "downloader/DownloadNames.h"
#include "downloader/TConversionTypes.h"
#include "downloader/TDefParams.h"
#include "downloader/TListProcessor.h"

#include "common/OutputFiles.h"
#include "core/EncoderJob.h"
#include "platform/ToolLookup.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <stdexcept>

namespace {

// The record's progress label: the "FrameStatus" of its item frame. Looked up
// at every write, so a frame freed meanwhile is simply skipped.
void setStatus(const TListRecord *record, const QString &text)
{
    // Records that were never placed in a frame have no parent object, and their status is not
    // shown.
    if (!record->ParentAVObj)
        return;
    if (QObject *label = record->ParentAVObj->findChild<QObject *>(QStringLiteral("FrameStatus")))
        label->setProperty("text", text);
}

QString lastNonEmptyLine(const QString &block)
{
    // The scan runs from the end, so "a\nb\n\n" yields "b", the newest progress line of the block.
    const QStringList lines = TExeCuter::splitLines(block);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (!lines[i].trimmed().isEmpty())
            return lines[i].trimmed();
    return QString();
}

QString exitText(const TListProcessor &engine, const ProcessOutcome &end)
{
    // A run that never started reports the process error text and not an exit code.
    if (!end.started)
        return end.errorString;
    if (end.crashed)
        return engine.langLine(QStringLiteral("DownloaderEndedBySignal"), QStringLiteral("ended by a signal"));
    return engine.langLine(QStringLiteral("DownloaderExitCode"), QStringLiteral("exit code %1")).arg(end.exitCode);
}

// Marks the record busy for one download or conversion. The record is the
// engine's: once the engine is gone, so is the record.
struct MediaBusyMark
{
    QPointer<TListProcessor> engine;
    TListRecord *record;
    // The flag is set on construction and cleared on destruction, and because the mark lives in
    // the coroutine frame, it covers every await of the run.
    MediaBusyMark(TListProcessor *e, TListRecord *r) : engine(e), record(r) { record->MediaBusy = true; }
    ~MediaBusyMark()
    {
        // The record belongs to the engine's collection, so after the engine is destroyed the
        // pointer must not be touched.
        if (engine)
            record->MediaBusy = false;
    }
    MediaBusyMark(const MediaBusyMark &) = delete;
    MediaBusyMark &operator=(const MediaBusyMark &) = delete;
};

} // namespace

QCoro::Task<TListRecord *> TListProcessor::SetOneMediaItem(TListRecord *ListRecord, QObject *Progress)
{
    QPointer<TListProcessor> self(this);
    FStatusbar = Progress;
    // An empty page address or a stopped engine returns the record unchanged, without logging.
    if (ListRecord->webpage_url.trimmed().isEmpty() || m_stopped)
        co_return ListRecord;
    // Two runs of one record would write one file.
    if (ListRecord->MediaBusy) {
        LogProcEvent(langLine(QStringLiteral("DownloaderDownloadBusy"),
                              QStringLiteral("Download already in progress: %1"))
                         .arg(ListRecord->DownloadedLocalFileName),
                     kLogValue);
        co_return ListRecord;
    }
    MediaBusyMark busy(this, ListRecord);
    // The flag is cleared before any step, so each failure path below leaves it false.
    ListRecord->DownloadOk = false;
    try {
        // The cleaned name is written back into the record, so the later conversion uses the same
        // name.
        ListRecord->DownloadedLocalFileName = safeDownloadName(ListRecord->DownloadedLocalFileName);
        const QString name = ListRecord->DownloadedLocalFileName;
        LogProcEvent(QStringLiteral("Start donloading: ") + name + QStringLiteral(", please wait"), kLogValue);
        if (!FDefParams)
            throw std::runtime_error("no settings object");
        const QString path = FDefParams->OutPutAudioVideoDir() + name;
        ListRecord->DownloadedLocalFilePath = path;

        // An existing file counts as a finished download, and yt-dlp is not run.
        if (QFileInfo::exists(path)) {
            LogProcEvent(QStringLiteral("File exist, download stop: ") + name + QStringLiteral(" file stored:"),
                         kLogValue);
            ListRecord->DownloadOk = true;
            setStatus(ListRecord, QStringLiteral("Download complett"));
            co_return ListRecord;
        }

        const QString program = ytDlpProgram();
        const QStringList args = downloadArguments(path, ListRecord->webpage_url);
        LogProcEvent(QStringLiteral("Please wait, Downloading metadata: ") + program + u' ' + args.join(u' '),
                     kLogValue);
        const std::unique_ptr<TExeCuter> runner = makeRunner();
        const ProcessOutcome end = co_await runner->ExecuteApp(
            program, args, [this, ListRecord](const QString &block) {
                LogProcEvent(QStringLiteral("Downloading media file : ") + block, kLogValue);
                const QString line = lastNonEmptyLine(block);
                if (!line.isEmpty())
                    setStatus(ListRecord, line);
            });
        // Callers get nullptr only here, when the engine and its records were destroyed during the
        // run.
        if (!self) // the engine went, and the record with it
            co_return nullptr;
        if (!end.started)
            LogProcEvent(missingYtDlpLine(end.errorString), kLogValue);

        // Only a run that ended well and left the file counts.
        if (end.succeeded() && QFileInfo(path).isFile()) {
            LogProcEvent(QStringLiteral("Ok, ") + name + QStringLiteral(" file stored:"), kLogValue);
            ListRecord->DownloadOk = true;
            setStatus(ListRecord, QStringLiteral("Download complett"));
        } else {
            // The "no file" note is added only when the file is missing, so a failed run that left
            // a file shows just its exit text.
            const QString noFile = QFileInfo(path).isFile()
                                       ? QString()
                                       : QStringLiteral(", ")
                                             + langLine(QStringLiteral("DownloaderNoFile"), QStringLiteral("no file"));
            LogProcEvent(langLine(QStringLiteral("DownloaderDownloadFailedLine"),
                                  QStringLiteral("ERROR Download failed: %1 (yt-dlp %2%3)"))
                             .arg(name, exitText(*this, end), noFile),
                         kLogValue);
            setStatus(ListRecord, langLine(QStringLiteral("DownloaderStatusDownloadFailed"),
                                          QStringLiteral("Download failed")));
        }
    } catch (const std::exception &e) {
        LogProcEvent(QStringLiteral("ERROR in SetOneMediaItem: ") + QString::fromUtf8(e.what()), kLogValue);
    }
    co_return ListRecord;
}

QCoro::Task<bool> TListProcessor::ConvertMediaFile(TListRecord *ListRecord, QObject * /*Progress*/)
{
    const TConversionTypeRec *type = ListRecord->ConversionType;
    // This throw comes before the stop check, so a record without a type throws even after a stop.
    if (!type)
        throw std::runtime_error("The record has no conversion type");
    if (m_stopped)
        co_return false;
    QPointer<TListProcessor> self(this);
    const std::optional<ConversionRecipe> recipe = conversionRecipe(type->id);
    if (!recipe) // "10", "12": the download stays as it is
        co_return false;
    const QString name = ListRecord->DownloadedLocalFileName;
    // The busy test comes before the download test, so a record still downloading is logged as
    // busy.
    if (ListRecord->MediaBusy) {
        LogProcEvent(langLine(QStringLiteral("DownloaderConversionBusy"),
                              QStringLiteral("Conversion already in progress: %1"))
                         .arg(name),
                     kLogValue);
        co_return false;
    }
    if (!ListRecord->DownloadOk) {
        LogProcEvent(QStringLiteral("ERROR no conversion, the download failed: ") + name, kLogValue);
        co_return false;
    }
    if (!FDefParams)
        throw std::runtime_error("no settings object");
    MediaBusyMark busy(this, ListRecord);

    const QString download = ListRecord->DownloadedLocalFilePath;
    const QString folder = recipe->folder == ConversionRecipe::AudioDir ? FDefParams->OutPutAudioDir()
                                                                        : FDefParams->OutPutAudioVideoDir();
    // The output name is the download's name with the recipe's ending added, placed in the audio
    // folder or the audio-video folder as the recipe says.
    const QString output = folder + name + recipe->ending;
    const QString program = QStringLiteral("ffmpeg");
    LogProcEvent(QStringLiteral("Please wait, convert processing: ") + program + u' '
                     + conversionArgumentsText(download, *recipe, output),
                 kLogValue);

    // The staged output run: ffmpeg writes a hidden file beside the output,
    // which replaces an earlier output only once the run counted as made.
    const std::unique_ptr<EncoderJob> encoder = makeEncoder();
    // The handler captures the guard rather than the engine itself, so a chunk that arrives after
    // the engine is gone is dropped.
    const ProcessJob::ChunkHandler onChunk = [self, ListRecord](const QString &block) {
        if (!self)
            return;
        self->LogProcEvent(QStringLiteral("FFmpeg say: ") + block, kLogValue);
        setStatus(ListRecord, QStringLiteral("Converting:") + block.trimmed());
    };
    encoder->setChunkHandler(onChunk);
    const QString found = findTool(program);
    const QString temporary = temporaryOutputPath(output);
    EncoderRun run;
    // Without ffmpeg found, the encoder is never run, and only the failure text is set on the
    // default result.
    if (found.isEmpty()) {
        run.failure = QStringLiteral("ffmpeg could not be started: program not found");
    } else {
        run = co_await encoder->run(found, conversionRunArguments(download, *recipe, temporary), output, temporary);
        if (!self)
            co_return false;
    }

    if (run.succeeded) {
        setStatus(ListRecord, QStringLiteral("Conversion ok"));
        // Only a conversion that counted as made may replace the download.
        if (type->DeleteLocalFileIfConverted)
            QFile::remove(download);
    } else {
        // The install hint is added only when the program never started.
        const QString install = run.started ? QString()
                                            : QStringLiteral(" (")
                                                  + langLine(QStringLiteral("DownloaderInstallFfmpeg"),
                                                             QStringLiteral("install the Debian package ffmpeg"))
                                                  + u')';
        LogProcEvent(langLine(QStringLiteral("DownloaderConversionFailedLine"),
                              QStringLiteral("ERROR Conversion failed: %1: %2%3"))
                         .arg(output, run.failureWithReason(), install),
                     kLogValue);
        setStatus(ListRecord, langLine(QStringLiteral("DownloaderStatusConversionFailed"),
                                          QStringLiteral("Conversion failed")));
    }
    co_return false;
}

std::unique_ptr<EncoderJob> TListProcessor::makeEncoder()
{
    // The factory ignores the object it is given and calls newJob, so each ffmpeg process is an
    // engine child in the work folder and is reached by stopAllJobs.
    auto encoder = std::make_unique<EncoderJob>([this](QObject *) { return newJob(); });
    encoder->setToolName(QStringLiteral("ffmpeg"));
    return encoder;
}
