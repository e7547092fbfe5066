#include "editor/EditorJobs.h"

#include "common/DialogService.h"
#include "common/JobRegistry.h"
#include "common/MemoChunk.h"
#include "common/OutputFiles.h"
#include "common/OutputTail.h"
#include "common/ProcessJob.h"
#include "core/EncoderJob.h"
#include "core/MainHost.h"
#include "editor/EditorRules.h"
#include "platform/ToolLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

int g_toolProgressStep = 0; // one for the whole program, never reset

// ffprobe's answers are read in larger pieces than the tools' output: only
// their end counts.
constexpr int kProbeReadSize = 64 * 1024;

void removeFiles(const QStringList &files)
{
    for (const QString &f : files)
        QFile::remove(f);
}

} // namespace

EditorJobs::EditorJobs(MainHost &host, QObject *parent) : QObject(parent), m_host(host)
{
    jobFactory = [](QObject *owner) { return new ProcessJob(999, owner); };
    probeFactory = [](QObject *owner) { return new ProcessJob(kProbeReadSize, owner); };
    const SourceProbes::JobFactory probeJob = [this](QObject *owner) { return probeFactory(owner); };
    m_probes = new SourceProbes(probeJob, this);
}

EditorJobs::~EditorJobs() = default;

int EditorJobs::toolProgressStep() { return g_toolProgressStep; }

void EditorJobs::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged(busy);
}

void EditorJobs::setStatusLine(const QString &line)
{
    ToolStatusLine = line;
    emit statusLineChanged(line);
}

void EditorJobs::interrupt()
{
    if (!m_busy)
        return;
    m_interrupted = true;
    if (m_encoder)
        m_encoder->stop();
    m_probes->stop();
}

void EditorJobs::stepProgress()
{
    g_toolProgressStep = g_toolProgressStep + 1 == 99 ? 0 : g_toolProgressStep + 1;
    emit progressChanged(g_toolProgressStep);
}

void EditorJobs::showChunk(const QString &chunk)
{
    const MemoChunk m = memoChunk(chunk);
    const QString text = m.text.isEmpty() ? ToolStatusLine : m.text + QLatin1Char('\n') + ToolStatusLine;
    emit memoReplaced(text, m.hint);
}

// The tool's last words stand above the failure line, so the reason shows.
void EditorJobs::reportFailure(const EncoderRun &run)
{
    const QString tail = run.tail.trimmed();
    if (!tail.isEmpty())
        addMemoLine(tail);
    // The memo shows its last few lines, and ffmpeg follows its reason with
    // more ("Conversion failed!"): the reason goes on the failure line too.
    addMemoLine(run.failureWithReason());
}

QCoro::Task<EncoderRun> EditorJobs::runStaged(QString program, QString toolName, QStringList args,
                                              QString output, QString workingDirectory)
{
    QPointer<EditorJobs> self(this);
    const JobFactory make = jobFactory;
    const EncoderJob::Factory factory = [make, workingDirectory](QObject *owner) {
        ProcessJob *job = make(owner);
        if (!workingDirectory.isEmpty())
            job->setWorkingDirectory(workingDirectory);
        return job;
    };
    QPointer<EncoderJob> encoder = new EncoderJob(factory, this);
    encoder->setToolName(toolName);
    // Every read moves the bar; the memo shows the latest chunk a few times a
    // second at most, so a flood of output is not laid out piece by piece.
    const LatestChunkThrottle::Show show = [self](const QString &c) {
        if (self)
            self->showChunk(c);
    };
    LatestChunkThrottle memo(show);
    const ProcessJob::ChunkHandler onChunk = [this, &memo](const QString &c) {
        stepProgress();
        memo.offer(c);
    };
    encoder->setLatestChunkHandler(onChunk);
    m_encoder = encoder;
    const EncoderRun run = co_await encoder->run(program, args, output, temporaryOutputPath(output));
    if (!self)
        co_return run;
    memo.flush();
    m_encoder = nullptr;
    if (encoder)
        encoder->deleteLater();
    co_return run;
}

void EditorJobs::reportProbeTooLong(const QString &file)
{
    addMemoLine(m_host.LangText(QStringLiteral("EditorProbeTooLong"))
                    .arg(QFileInfo(file).fileName(), QString::number(kParsedOutputCap / (1024 * 1024))));
}

QCoro::Task<bool> EditorJobs::render(QList<TEditedElement> clips,
                                     std::function<RenderSetup()> readSetup)
{
    if (m_busy || clips.isEmpty())
        co_return false;
    const RenderSetup first = readSetup();
    if (!EditorRender::setupUsable(first)) {
        dialogs().message(dialogParent, EditorRender::kFirstSetup);
        co_return false;
    }
    QPointer<EditorJobs> self(this);
    setBusy(true);
    // However the job ends (a return, a refusal or a throw), the jobs are idle again.
    const auto idleAgain = qScopeGuard([self] {
        if (self) {
            self->m_interrupted = false;
            self->setBusy(false);
        }
    });
    if (OutputPrefix.isEmpty()) {
        QString prefix = EditorRender::kDefaultPrefix;
        if (!dialogs().inputBox(dialogParent, EditorRender::kPrefixCaption, QString(), prefix))
            prefix = EditorRender::kDefaultPrefix;
        if (!self)
            co_return false;
        if (!outputPrefixAllowed(prefix)) {
            // Asked again at the next render; nothing is counted. The text is
            // the DVD rip window's refusal of the same prefix.
            dialogs().message(dialogParent, m_host.LangText(QStringLiteral("RipPrefixSlash")));
            co_return false;
        }
        OutputPrefix = prefix;
    }
    ++RenderCount;
    OutputPrefix = EditorRender::nextPrefix(OutputPrefix, RenderCount);
    const QString prefix = OutputPrefix;

    JobRegistration registration(this, [this] { interrupt(); });
    m_interrupted = false;
    m_reportedTooLong.clear();
    QDir().mkpath(EditorRules::workFolder(m_host.programDir()));

    bool allMade = true;
    bool ranDivX = false;
    RenderSetup second = first;
    if (first.processType == 0) {
        ranDivX = true;
        const PassEnd end = co_await runPass(RenderPass::DivX, clips, first, prefix);
        if (end == PassEnd::Gone)
            co_return false;
        allMade = end == PassEnd::Done;
        if (end != PassEnd::Interrupted)
            second = readSetup(); // the pass choice is read again after the DivX pass
    }
    if (!m_interrupted && second.processType == 1) {
        if (ranDivX && !EditorRender::setupUsable(second)) {
            addMemoLine(EditorRender::kFirstSetup);
            allMade = false;
        } else {
            const PassEnd end = co_await runPass(RenderPass::Mpeg, clips, second, prefix);
            if (end == PassEnd::Gone)
                co_return false;
            allMade = allMade && end == PassEnd::Done;
        }
    }
    if (m_interrupted) {
        addMemoLine(m_host.LangText(QStringLiteral("EditorRenderInterrupted")));
        allMade = false;
    }
    emit progressChanged(0);
    co_return allMade;
}

QCoro::Task<EditorJobs::PassEnd> EditorJobs::runPass(RenderPass pass, QList<TEditedElement> clips,
                                                     RenderSetup setup, QString prefix)
{
    QPointer<EditorJobs> self(this);
    const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
    const QString ffmpegName = QStringLiteral("ffmpeg");
    const QString work = EditorRules::workFolder(m_host.programDir());
    float total = 0.0f;    // single precision, as the lengths are added up
    double expected = 0.0; // what the work clips can hold together
    QStringList workFiles;
    bool cutsMade = true;

    for (int i = 0; i < clips.size() && !m_interrupted; ++i) {
        const TEditedElement &clip = clips.at(i);
        if (clip.DurationTenths <= 0) {
            addMemoLine(m_host.LangText(QStringLiteral("EditorClipLeftOut")).arg(i + 1).arg(clip.ClipId));
            continue;
        }
        total = total + EditorRender::seconds(clip.DurationTenths);
        const SourceProbes::Answer source = co_await m_probes->answerFor(clip.SourceFile);
        if (!self)
            co_return PassEnd::Gone;
        if (m_interrupted)
            break;
        if (source.tooLong) {
            if (!m_reportedTooLong.contains(clip.SourceFile)) {
                m_reportedTooLong.insert(clip.SourceFile);
                reportProbeTooLong(clip.SourceFile);
            }
            cutsMade = false;
            continue;
        }
        expected += EditorRender::expectedClipSeconds(clip, source.streams);
        const QString workFile = EditorRender::workClip(work, i + 1, pass);
        setStatusLine(clip.ClipId);
        workFiles << workFile;
        const QStringList args = EditorRender::cutArguments(
            pass, clip, setup, EditorRender::cutInputFor(source.streams), temporaryOutputPath(workFile));
        const EncoderRun cut = co_await runStaged(ffmpeg, ffmpegName, args, workFile, QString());
        if (!self)
            co_return PassEnd::Gone;
        if (m_interrupted)
            break;
        if (!cut.succeeded) {
            reportFailure(cut);
            cutsMade = false;
        }
    }
    if (m_interrupted) {
        removeFiles(workFiles);
        co_return PassEnd::Interrupted;
    }

    // A join over a missing or broken work clip would hand over a render
    // without that clip as if it were whole. The output takes a free name:
    // an earlier file of the same name stays.
    bool made = false;
    EncoderRun join;
    const QString output = unusedFileName(EditorRender::outputPath(setup, prefix, pass));
    if (workFiles.isEmpty()) {
        addMemoLine(m_host.LangText(QStringLiteral("EditorNoClipToJoin")));
    } else if (!cutsMade) {
        addMemoLine(m_host.LangText(QStringLiteral("EditorClipNotCut")));
    } else {
        if (pass == RenderPass::DivX)
            setStatusLine(EditorRender::concatInput(workFiles).mid(7)); // the join list
        const QStringList args = EditorRender::joinArguments(pass, total, SoundTrackPath, workFiles,
                                                             setup, temporaryOutputPath(output));
        join = co_await runStaged(ffmpeg, ffmpegName, args, output, work);
        if (!self)
            co_return PassEnd::Gone;
        if (m_interrupted) {
            removeFiles(workFiles);
            co_return PassEnd::Interrupted;
        }
        made = join.succeeded;
        if (!made)
            reportFailure(join);
    }
    if (made) {
        // A join that stopped at a clip still exits 0: its length tells,
        // from ffmpeg's own summary where it gives one, else from a probe.
        double length = EditorRender::summarySeconds(join.tail);
        bool tooLong = false;
        if (length < 0) {
            const SourceProbes::Answer result = co_await m_probes->probe(output);
            if (!self)
                co_return PassEnd::Gone;
            if (m_interrupted) { // not checked: no render
                removeFiles(workFiles << output);
                co_return PassEnd::Interrupted;
            }
            tooLong = result.tooLong;
            if (tooLong)
                reportProbeTooLong(output);
            length = result.streams.seconds;
        }
        if (tooLong || (length >= 0 && EditorRender::joinCutShort(length, expected))) {
            if (!tooLong)
                addMemoLine(m_host.LangText(QStringLiteral("EditorJoinCutShort"))
                                .arg(EditorRender::number(float(length)), EditorRender::number(float(expected))));
            QFile::remove(output); // made by this render under a free name
            made = false;
        } else {
            addMemoLine(m_host.LangText(QStringLiteral("EditorRenderedFile")).arg(output));
        }
    }
    setStatusLine(kEndRendering);
    addMemoLine(kEndRendering);
    removeFiles(workFiles);
    if (made && setup.sendToList)
        m_host.AddFileToList(output);
    emit progressChanged(0);
    co_return made ? PassEnd::Done : PassEnd::Failed;
}

QCoro::Task<> EditorJobs::addImages(QStringList pictures)
{
    if (m_busy)
        co_return;
    QPointer<EditorJobs> self(this);
    setBusy(true);
    const auto idleAgain = qScopeGuard([self] {
        if (self) {
            self->m_interrupted = false;
            self->setBusy(false);
        }
    });
    JobRegistration registration(this, [this] { interrupt(); });
    m_interrupted = false;
    const QString work = EditorRules::workFolder(m_host.programDir());
    QDir().mkpath(work);
    const QString convert = findTool(QStringLiteral("convert"));
    const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
    const QString blank = m_host.programDir() + QStringLiteral("blank.mp3");
    const QString picture = EditorRender::pictureWorkFile(work);

    addMemoLine(kBeginImage);
    for (const QString &path : pictures) {
        if (m_interrupted)
            break;
        if (path.isEmpty() || !QFileInfo(path).isFile())
            continue;
        addMemoLine(kCreateImage);
        QFile::remove(picture); // no earlier picture stands in for a failed one
        const EncoderRun made = co_await runStaged(convert, QStringLiteral("convert"),
                                                   EditorRender::convertArguments(path, temporaryOutputPath(picture)),
                                                   picture, QString());
        if (!self)
            co_return;
        if (m_interrupted)
            break;
        // A step's success line shows only when its tool made its file;
        // otherwise the picture's lines end with the tool's reason.
        if (!made.succeeded) {
            reportFailure(made);
            continue;
        }
        addMemoLine(kImageCreated);
        addMemoLine(kCreateBlank);
        // A free name: clips cut from an earlier picture video keep their source.
        const QString video = unusedFileName(EditorRender::pictureVideo(work, path));
        const EncoderRun sound = co_await runStaged(
            ffmpeg, QStringLiteral("ffmpeg"),
            EditorRender::blankTrackArguments(blank, picture, temporaryOutputPath(video)), video, QString());
        if (!self)
            co_return;
        QFile::remove(picture);
        if (m_interrupted)
            break;
        if (sound.succeeded) {
            emit sourceVideoMade(video);
            addMemoLine(kBlankCreated);
        } else {
            reportFailure(sound);
        }
    }
    addMemoLine(kEndImage);
    emit progressChanged(0);
}
