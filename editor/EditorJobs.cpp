#include "editor/EditorJobs.h"

#include "common/DialogService.h"
#include "common/JobRegistry.h"
#include "common/MemoChunk.h"
#include "common/ProcessJob.h"
#include "core/MainHost.h"
#include "editor/EditorRules.h"
#include "platform/ToolLookup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

int g_toolProgressStep = 0; // one for the whole program, never reset

QStringList probeArguments(const QString &source)
{
    QStringList a;
    a << QStringLiteral("-v") << QStringLiteral("error") << QStringLiteral("-select_streams")
      << QStringLiteral("a") << QStringLiteral("-show_entries") << QStringLiteral("stream=index")
      << QStringLiteral("-of") << QStringLiteral("csv=p=0") << QStringLiteral("-i") << source;
    return a;
}

void removeFiles(const QStringList &files)
{
    for (const QString &f : files)
        QFile::remove(f);
}

} // namespace

EditorJobs::EditorJobs(MainHost &host, QObject *parent) : QObject(parent), m_host(host)
{
    jobFactory = [](QObject *owner) { return new ProcessJob(999, owner); };
    probeFactory = jobFactory;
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
    if (m_current)
        m_current->stop();
}

void EditorJobs::showChunk(const QString &chunk)
{
    const MemoChunk m = memoChunk(chunk);
    const QString text = m.text.isEmpty() ? ToolStatusLine : m.text + QLatin1Char('\n') + ToolStatusLine;
    emit memoReplaced(text, m.hint);
    g_toolProgressStep = g_toolProgressStep + 1 == 99 ? 0 : g_toolProgressStep + 1;
    emit progressChanged(g_toolProgressStep);
}

void EditorJobs::reportFailure(const QString &program, const ProcessOutcome &outcome)
{
    const QString name = program.isEmpty() ? QStringLiteral("the tool") : QFileInfo(program).fileName();
    if (!outcome.started)
        addMemoLine(name + QStringLiteral(" could not be started")
                    + (outcome.errorString.isEmpty() ? QString() : QStringLiteral(": ") + outcome.errorString));
    else if (outcome.crashed)
        addMemoLine(name + QStringLiteral(" was stopped"));
    else
        addMemoLine(name + QStringLiteral(" failed (exit code ") + QString::number(outcome.exitCode)
                    + QLatin1Char(')'));
}

QCoro::Task<ProcessOutcome> EditorJobs::runTool(QString program, QStringList args)
{
    if (program.isEmpty()) {
        ProcessOutcome missing;
        missing.errorString = QStringLiteral("program not found");
        co_return missing;
    }
    QPointer<EditorJobs> self(this);
    QPointer<ProcessJob> job = jobFactory(this);
    job->setChunkHandler([this](const QString &c) { showChunk(c); });
    m_current = job;
    const ProcessOutcome outcome = co_await job->run(program, args);
    if (!self)
        co_return outcome;
    m_current = nullptr;
    if (job)
        job->deleteLater();
    co_return outcome;
}

QCoro::Task<bool> EditorJobs::sourceIsSilent(QString source)
{
    if (m_silentSources.contains(source))
        co_return m_silentSources.value(source);
    const QString ffprobe = findTool(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        co_return false;
    QPointer<EditorJobs> self(this);
    QPointer<ProcessJob> job = probeFactory(this);
    QString output;
    job->setChunkHandler([&output](const QString &c) { output += c; });
    m_current = job;
    const ProcessOutcome outcome = co_await job->run(ffprobe, probeArguments(source));
    if (!self)
        co_return false;
    m_current = nullptr;
    if (job)
        job->deleteLater();
    // Only a source that ffprobe read and found without sound counts as
    // silent; anything unreadable is cut as it is and fails in the cut.
    const bool silent = outcome.succeeded() && output.trimmed().isEmpty();
    m_silentSources.insert(source, silent);
    co_return silent;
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
    if (OutputPrefix.isEmpty()) {
        QString prefix = EditorRender::kDefaultPrefix;
        if (!dialogs().inputBox(dialogParent, EditorRender::kPrefixCaption, QString(), prefix))
            prefix = EditorRender::kDefaultPrefix;
        if (!self)
            co_return false;
        OutputPrefix = prefix;
    }
    ++RenderCount;
    OutputPrefix = EditorRender::nextPrefix(OutputPrefix, RenderCount);
    const QString prefix = OutputPrefix;

    JobRegistration registration(this, [this] { interrupt(); });
    m_interrupted = false;
    m_silentSources.clear();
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
        addMemoLine(QStringLiteral("Rendering interrupted"));
        allMade = false;
    }
    emit progressChanged(0);
    m_interrupted = false;
    setBusy(false);
    co_return allMade;
}

QCoro::Task<EditorJobs::PassEnd> EditorJobs::runPass(RenderPass pass, QList<TEditedElement> clips,
                                                     RenderSetup setup, QString prefix)
{
    QPointer<EditorJobs> self(this);
    const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
    const QString work = EditorRules::workFolder(m_host.programDir());
    float total = 0.0f; // single precision, as the lengths are added up
    QStringList workFiles;
    bool cutsMade = true;

    for (int i = 0; i < clips.size() && !m_interrupted; ++i) {
        const TEditedElement &clip = clips.at(i);
        if (clip.DurationTenths <= 0) {
            addMemoLine(QStringLiteral("Clip ") + QString::number(i + 1) + QStringLiteral(" (")
                        + clip.ClipId + QStringLiteral(") left out: its length is not above 0"));
            continue;
        }
        total = total + EditorRender::seconds(clip.DurationTenths);
        const bool silent = co_await sourceIsSilent(clip.SourceFile);
        if (!self)
            co_return PassEnd::Gone;
        if (m_interrupted)
            break;
        const QString workFile = EditorRender::workClip(work, i + 1, pass);
        setStatusLine(clip.ClipId);
        workFiles << workFile;
        const ProcessOutcome cut =
            co_await runTool(ffmpeg, EditorRender::cutArguments(pass, clip, setup, silent, workFile));
        if (!self)
            co_return PassEnd::Gone;
        if (m_interrupted)
            break;
        if (!cut.succeeded()) {
            reportFailure(ffmpeg, cut);
            cutsMade = false;
        }
    }
    if (m_interrupted) {
        removeFiles(workFiles);
        co_return PassEnd::Interrupted;
    }

    // A join over a missing or broken work clip would hand over a render
    // without that clip as if it were whole.
    bool joined = false;
    const QString output = EditorRender::outputPath(setup, prefix, pass);
    if (workFiles.isEmpty()) {
        addMemoLine(QStringLiteral("No clip to join"));
    } else if (!cutsMade) {
        addMemoLine(QStringLiteral("A clip could not be cut: the clips were not joined"));
    } else {
        if (pass == RenderPass::DivX)
            setStatusLine(EditorRender::concatInput(workFiles).mid(7)); // the join list
        const ProcessOutcome join = co_await runTool(
            ffmpeg, EditorRender::joinArguments(pass, total, SoundTrackPath, workFiles, setup, output));
        if (!self)
            co_return PassEnd::Gone;
        if (m_interrupted) {
            // A stopped join leaves a half-written file: none stays in the
            // output folder as if it were a render.
            removeFiles(workFiles << output);
            co_return PassEnd::Interrupted;
        }
        joined = join.succeeded();
        if (!joined)
            reportFailure(ffmpeg, join);
    }
    setStatusLine(kEndRendering);
    addMemoLine(kEndRendering);
    removeFiles(workFiles);
    const bool made = joined && QFileInfo(output).isFile();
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
        const ProcessOutcome made =
            co_await runTool(convert, EditorRender::convertArguments(path, picture));
        if (!self)
            co_return;
        if (m_interrupted) {
            QFile::remove(picture);
            break;
        }
        if (!made.succeeded())
            reportFailure(convert, made);
        addMemoLine(kImageCreated);
        addMemoLine(kCreateBlank);
        const QString video = EditorRender::pictureVideo(work, path);
        const ProcessOutcome sound =
            co_await runTool(ffmpeg, EditorRender::blankTrackArguments(blank, picture, video));
        if (!self)
            co_return;
        if (m_interrupted) {
            QFile::remove(picture);
            QFile::remove(video); // half made
            break;
        }
        if (!sound.succeeded())
            reportFailure(ffmpeg, sound);
        if (made.succeeded() && sound.succeeded() && QFileInfo(video).size() > 0)
            emit sourceVideoMade(video);
        addMemoLine(kBlankCreated);
        QFile::remove(picture);
    }
    addMemoLine(kEndImage);
    emit progressChanged(0);
    m_interrupted = false;
    setBusy(false);
}
