#include "core/EncoderJob.h"

#include "platform/ToolLookup.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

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
    if (m_job) {
        run.failure = QStringLiteral("ffmpeg could not be started: another run is under way.");
        co_return run;
    }
    QPointer<EncoderJob> self(this);
    const bool staged = !output.isEmpty() && !temporary.isEmpty();
    m_temporary = staged ? temporary : QString();
    if (staged)
        QFile::remove(temporary); // a leftover of an earlier run is no output of this one

    ProcessJob *job = m_factory ? m_factory(this) : new ProcessJob(999, this);
    job->setChunkHandler(m_onChunk);
    m_job = job;
    const ProcessOutcome end = co_await job->run(program, args);
    if (!self)
        co_return run; // the owner went during the run; its job went with it
    m_job = nullptr;
    job->deleteLater();

    run.started = end.started;
    run.stopped = end.stopRequested;
    run.succeeded = end.succeeded();
    if (!end.started)
        run.failure = QStringLiteral("ffmpeg could not be started: %1").arg(end.errorString);
    else if (end.crashed)
        run.failure = QStringLiteral("ffmpeg ended abnormally.");
    else if (end.exitCode != 0)
        run.failure = QStringLiteral("ffmpeg ended with an error (exit code %1).").arg(end.exitCode);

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
                run.failure = QStringLiteral("ffmpeg made no output file.");
            }
            if (!m_keepTemporary)
                discardTemporary();
        }
    }
    co_return run;
}
