// Download and conversion of one listed video.
#include "downloader/DownloadNames.h"
#include "downloader/TConversionTypes.h"
#include "downloader/TDefParams.h"
#include "downloader/TListProcessor.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <stdexcept>

namespace {

// The record's progress label: the "FrameStatus" of its item frame. Looked up
// at every write, so a frame freed meanwhile is simply skipped.
void setStatus(const TListRecord *record, const QString &text)
{
    if (!record->ParentAVObj)
        return;
    if (QObject *label = record->ParentAVObj->findChild<QObject *>(QStringLiteral("FrameStatus")))
        label->setProperty("text", text);
}

QString lastNonEmptyLine(const QString &block)
{
    const QStringList lines = TExeCuter::splitLines(block);
    for (qsizetype i = lines.size() - 1; i >= 0; --i)
        if (!lines[i].trimmed().isEmpty())
            return lines[i].trimmed();
    return QString();
}

QString exitText(const ProcessOutcome &end)
{
    if (!end.started)
        return end.errorString;
    if (end.crashed)
        return QStringLiteral("ended by a signal");
    return QStringLiteral("exit code %1").arg(end.exitCode);
}

// Marks the record busy for one download or conversion. The record is the
// engine's: once the engine is gone, so is the record.
struct BusyHold
{
    QPointer<TListProcessor> engine;
    TListRecord *record;
    BusyHold(TListProcessor *e, TListRecord *r) : engine(e), record(r) { record->MediaBusy = true; }
    ~BusyHold()
    {
        if (engine)
            record->MediaBusy = false;
    }
    BusyHold(const BusyHold &) = delete;
    BusyHold &operator=(const BusyHold &) = delete;
};

// Writes a converted file may get within the file system's clock step.
constexpr qint64 kClockSlackMs = 20;

} // namespace

QCoro::Task<TListRecord *> TListProcessor::SetOneMediaItem(TListRecord *ListRecord, QObject *Progress)
{
    QPointer<TListProcessor> self(this);
    FStatusbar = Progress;
    if (ListRecord->webpage_url.trimmed().isEmpty() || m_stopped)
        co_return ListRecord;
    // Two runs of one record would write one file.
    if (ListRecord->MediaBusy) {
        LogProcEvent(QStringLiteral("Download already in progress: ") + ListRecord->DownloadedLocalFileName,
                     kLogValue);
        co_return ListRecord;
    }
    BusyHold busy(this, ListRecord);
    ListRecord->DownloadOk = false;
    try {
        ListRecord->DownloadedLocalFileName = safeDownloadName(ListRecord->DownloadedLocalFileName);
        const QString name = ListRecord->DownloadedLocalFileName;
        LogProcEvent(QStringLiteral("Start donloading: ") + name + QStringLiteral(", please wait"), kLogValue);
        if (!FDefParams)
            throw std::runtime_error("no settings object");
        const QString path = FDefParams->OutPutAudioVideoDir() + name;
        ListRecord->DownloadedLocalFilePath = path;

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
            LogProcEvent(QStringLiteral("ERROR Download failed: ") + name + QStringLiteral(" (yt-dlp ")
                             + exitText(end) + (QFileInfo(path).isFile() ? QString() : QStringLiteral(", no file"))
                             + u')',
                         kLogValue);
            setStatus(ListRecord, QStringLiteral("Download failed"));
        }
    } catch (const std::exception &e) {
        LogProcEvent(QStringLiteral("ERROR in SetOneMediaItem: ") + QString::fromUtf8(e.what()), kLogValue);
    }
    co_return ListRecord;
}

QCoro::Task<bool> TListProcessor::ConvertMediaFile(TListRecord *ListRecord, QObject * /*Progress*/)
{
    const TConversionTypeRec *type = ListRecord->ConversionType;
    if (!type)
        throw std::runtime_error("The record has no conversion type");
    if (m_stopped)
        co_return false;
    QPointer<TListProcessor> self(this);
    const std::optional<ConversionRecipe> recipe = conversionRecipe(type->id);
    if (!recipe) // "10", "12": the download stays as it is
        co_return false;
    const QString name = ListRecord->DownloadedLocalFileName;
    if (ListRecord->MediaBusy) {
        LogProcEvent(QStringLiteral("Conversion already in progress: ") + name, kLogValue);
        co_return false;
    }
    if (!ListRecord->DownloadOk) {
        LogProcEvent(QStringLiteral("ERROR no conversion, the download failed: ") + name, kLogValue);
        co_return false;
    }
    if (!FDefParams)
        throw std::runtime_error("no settings object");
    BusyHold busy(this, ListRecord);

    const QString download = ListRecord->DownloadedLocalFilePath;
    const QString folder = recipe->folder == ConversionRecipe::AudioDir ? FDefParams->OutPutAudioDir()
                                                                        : FDefParams->OutPutAudioVideoDir();
    const QString output = folder + name + recipe->ending;
    const QString program = QStringLiteral("ffmpeg");
    LogProcEvent(QStringLiteral("Please wait, convert processing: ") + program + u' '
                     + conversionArgumentsText(download, *recipe, output),
                 kLogValue);

    const QDateTime start = QDateTime::currentDateTime().addMSecs(-kClockSlackMs);
    const std::unique_ptr<TExeCuter> runner = makeRunner();
    const ProcessOutcome end = co_await runner->ExecuteApp(
        program, conversionArguments(download, *recipe, output), [this, ListRecord](const QString &block) {
            LogProcEvent(QStringLiteral("FFmpeg say: ") + block, kLogValue);
            setStatus(ListRecord, QStringLiteral("Converting:") + block.trimmed());
        });
    if (!self) // the engine went, and the record with it
        co_return false;
    if (!end.started)
        LogProcEvent(QStringLiteral("ERROR: ffmpeg cannot be started (%1): install the Debian package ffmpeg.")
                         .arg(end.errorString),
                     kLogValue);

    // Done means: ffmpeg said so and wrote a fresh, non-empty file.
    const QFileInfo out(output);
    const bool ok = end.succeeded() && out.isFile() && out.size() > 0 && out.lastModified() >= start;
    if (ok) {
        setStatus(ListRecord, QStringLiteral("Conversion ok"));
        // Only a good conversion may replace the download.
        if (type->DeleteLocalFileIfConverted)
            QFile::remove(download);
    } else {
        LogProcEvent(QStringLiteral("ERROR Conversion failed: ") + output + QStringLiteral(" (ffmpeg ")
                         + exitText(end) + u')',
                     kLogValue);
        setStatus(ListRecord, QStringLiteral("Conversion failed"));
    }
    co_return false;
}
