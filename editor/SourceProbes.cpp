/*
 * Runs ffprobe on editor sources as child jobs made by the injected factory. Each complete answer
 * is kept under the source's path with a stamp of its size, modification time and status change
 * time. learn starts a background probe. answerFor waits on sourceProbed while that source is
 * under way, then reuses the kept answer or probes anew. probe runs once and keeps nothing.
 * m_underWay marks the sources being probed, and m_jobs holds the running children so that stop
 * can end them.
 */
#include "editor/SourceProbes.h"

#include "common/HandlerTask.h"
#include "common/OutputTail.h"
#include "common/ProcessJob.h"
#include "common/SignalWait.h"
#include "platform/ToolLookup.h"

#include <QDateTime>
#include <QFileInfo>

SourceProbes::SourceProbes(JobFactory factory, QObject *parent)
    : QObject(parent), m_factory(std::move(factory))
{
}

SourceProbes::Stamp SourceProbes::stampOf(const QString &file)
{
    const QFileInfo info(file);
    Stamp stamp;
    stamp.exists = info.exists();
    if (stamp.exists) {
        stamp.size = info.size();
        stamp.modifiedMs = info.lastModified().toMSecsSinceEpoch();
        // A missing file keeps the default stamp, so two readings of a missing file compare equal.
        stamp.statusChangedMs = info.metadataChangeTime().toMSecsSinceEpoch();
    }
    return stamp;
}

bool SourceProbes::keptHolds(const QString &source) const
{
    const auto kept = m_kept.constFind(source);
    return kept != m_kept.cend() && kept->stamp == stampOf(source);
}

void SourceProbes::learn(const QString &source)
{
    if (source.isEmpty() || m_underWay.contains(source) || keptHolds(source))
        return;
    startHandler(this, probeInBackground(source));
}

QCoro::Task<> SourceProbes::probeInBackground(QString source)
{
    co_await probeAndKeep(source);
}

QCoro::Task<SourceProbes::Answer> SourceProbes::answerFor(QString source)
{
    QPointer<SourceProbes> self(this);
    while (m_underWay.contains(source)) {
        // Any source's signal wakes this wait, so the loop checks again for this one.
        co_await nextEmission(this, &SourceProbes::sourceProbed);
        if (!self)
            co_return Answer{};
    }
    // An incomplete probe keeps nothing, so a new probe follows here.
    if (keptHolds(source))
        co_return m_kept.value(source).answer;
    co_return co_await probeAndKeep(source);
}

QCoro::Task<SourceProbes::Answer> SourceProbes::probeAndKeep(QString source)
{
    QPointer<SourceProbes> self(this);
    // Taken before the probe: a file that changes meanwhile is probed again.
    const Stamp stamp = stampOf(source);
    m_underWay.insert(source);
    const Run run = co_await runProbe(source);
    // The object was destroyed during the probe, so the answer is returned without touching
    // members.
    if (!self)
        co_return run.answer;
    m_underWay.remove(source);
    if (run.complete) {
        Kept kept;
        kept.stamp = stamp;
        kept.answer = run.answer;
        m_kept.insert(source, kept);
    }
    // The signal is emitted whether or not the answer was kept, so each answerFor waiting on this
    // source wakes.
    emit sourceProbed(source);
    co_return run.answer;
}

QCoro::Task<SourceProbes::Answer> SourceProbes::probe(QString file)
{
    const Run run = co_await runProbe(file);
    co_return run.answer;
}

QCoro::Task<SourceProbes::Run> SourceProbes::runProbe(QString file)
{
    Run run;
    const QString ffprobe = findTool(QStringLiteral("ffprobe"));
    if (ffprobe.isEmpty())
        co_return run; // not known: a render goes on without the checks
    QPointer<SourceProbes> self(this);
    QPointer<ProcessJob> job = m_factory(this);
    CappedText text;
    const ProcessJob::ChunkHandler collect = [&text, job](const QString &c) {
        text.append(c);
        if (text.overflowed() && job)
            job->stop(); // nothing more of it is read
    };
    job->setChunkHandler(collect);
    m_jobs << job;
    const ProcessOutcome outcome = co_await job->run(ffprobe, probeArguments(file));
    if (!self)
        co_return run;
    m_jobs.removeAll(job);
    if (job)
        job->deleteLater();
    if (text.overflowed()) {
        run.answer.tooLong = true;
        run.complete = true; // the same file says as much again
    } else if (outcome.succeeded()) {
        run.answer.streams = parseProbe(text.text());
        run.complete = true;
    } else {
        // A failure of a probe that started and was not stopped is kept, since the same file would
        // fail again. A probe that could not start, or that stop() ended, is not kept.
        run.complete = outcome.started && !outcome.stopRequested;
    }
    co_return run;
}

void SourceProbes::stop()
{
    // The loop runs over a copy, so changes to m_jobs while the jobs stop leave it intact;
    // destroyed jobs are skipped.
    const QList<QPointer<ProcessJob>> running = m_jobs;
    for (const QPointer<ProcessJob> &job : running)
        if (job)
            job->stop();
}
