#include "core/EncoderJob.h"

#include "common/OutputFiles.h"
#include "common/OutputTail.h"
#include "common/TextTrim.h"
#include "platform/ToolLookup.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

QString EncoderRun::failureWithReason() const
{
    if (reason.isEmpty())
        return failure;
    QString line = failure;
    if (line.endsWith(u'.'))
        line.chop(1);
    return line + QStringLiteral(": ") + elidedInMiddle(reason, kShownReasonCap);
}

EncoderJob::EncoderJob(Factory factory, QObject *parent)
    : QObject(parent), m_factory(std::move(factory))
{
}

QString EncoderJob::encoderProgram(const QString &programDir)
{
    const QString found = findTool(QStringLiteral("ffmpeg"));
    return found.isEmpty() ? programDir + QStringLiteral("ffmpeg") : found;
}

void EncoderJob::stop()
{
    if (m_job)
        m_job->stop();
}

void EncoderJob::discardTemporary()
{
    if (!m_temporary.isEmpty())
        QFile::remove(m_temporary);
    m_temporary.clear();
}

QCoro::Task<EncoderRun> EncoderJob::run(QString program, QStringList args, QString output,
                                        QString temporary)
{
    EncoderRun run;
    const QString tool = m_toolName;
    if (m_job) {
        run.failure = QStringLiteral("%1 could not be started: another run is under way.").arg(tool);
        co_return run;
    }
    QPointer<EncoderJob> self(this);
    const bool staged = !output.isEmpty() && !temporary.isEmpty();
    m_temporary = staged ? temporary : QString();
    if (staged)
        QFile::remove(temporary); // a leftover of an earlier run is no output of this one

    ProcessJob *job = m_factory ? m_factory(this) : new ProcessJob(m_readSize, this);
    // Watch the output for a write failure (a marker may be split between two
    // chunks, so the end of the previous one is searched again) and keep its
    // tail for the failure line; then hand the chunk on.
    OutputTail tail;
    QString carry;
    bool writeFailed = false;
    const qsizetype keep = writeFailureMarkerLength();
    ProcessJob::ChunkHandler onChunk = m_onChunk;
    ProcessJob::ChunkHandler watch = [&tail, &carry, &writeFailed, keep, onChunk](const QString &chunk) {
        tail.append(chunk);
        if (!writeFailed) {
            carry += chunk;
            writeFailed = reportsWriteFailure(carry);
            carry = carry.right(keep);
        }
        if (onChunk)
            onChunk(chunk);
    };
    job->setChunkHandler(watch);
    if (m_onLatest)
        job->setBulkReads(m_onLatest);
    m_job = job;
    const ProcessOutcome end = co_await job->run(program, args);
    if (!self) {
        if (staged) // the owner went during the run; its job went with it
            QFile::remove(temporary);
        co_return run;
    }
    if (!m_job) {
        // The job's owner (a factory may give it another parent) went during
        // the run and ended the child with it: nothing was made.
        if (staged)
            discardTemporary();
        run.started = end.started;
        run.stopped = true;
        run.failure = QStringLiteral("%1 was stopped.").arg(tool);
        co_return run;
    }
    m_job = nullptr;
    job->deleteLater();

    run.started = end.started;
    run.stopped = end.stopRequested;
    run.tail = tail.text();
    // The tool says why only where its run failed by its own account.
    if (end.started && !end.stopRequested && (!end.succeeded() || writeFailed)) {
        run.reason = toolFailureLine(run.tail);
        if (staged) // the hidden name means nothing to the user
            run.reason.replace(temporary, QFileInfo(output).fileName());
    }
    if (end.succeeded() && !writeFailed && staged && m_wholeFileCheck) {
        const QFileInfo made(temporary);
        if (made.isFile() && made.size() > 0 && !m_wholeFileCheck(run.tail, temporary))
            writeFailed = true;
    }
    // A tool that ends its work early on a stop may still exit 0: what it
    // wrote is cut short all the same.
    run.succeeded = end.succeeded() && !writeFailed && !end.stopRequested;
    run.writeFailed = writeFailed;
    if (!end.started)
        run.failure = QStringLiteral("%1 could not be started: %2").arg(tool, end.errorString);
    else if (end.crashed)
        run.failure = QStringLiteral("%1 ended abnormally.").arg(tool);
    else if (end.exitCode != 0)
        run.failure = QStringLiteral("%1 ended with an error (exit code %2).").arg(tool).arg(end.exitCode);
    else if (writeFailed)
        run.failure = QStringLiteral("%1 could not write its output (the disk may be full).").arg(tool);
    else if (end.stopRequested)
        run.failure = QStringLiteral("%1 was stopped.").arg(tool);

    if (staged) {
        const QFileInfo made(temporary);
        if (run.succeeded && made.isFile() && made.size() > 0) {
            // rename() replaces an earlier output in one step
            if (std::rename(QFile::encodeName(temporary).constData(),
                            QFile::encodeName(output).constData()) != 0) {
                run.succeeded = false;
                run.failure = QStringLiteral("The output could not be put in place: %1").arg(output);
                QFile::remove(temporary);
            }
            m_temporary.clear();
        } else {
            if (run.succeeded) {
                run.succeeded = false;
                run.failure = QStringLiteral("%1 made no output file.").arg(tool);
            }
            if (!m_keepTemporary)
                discardTemporary();
        }
    }
    co_return run;
}
