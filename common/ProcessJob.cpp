#include "common/ProcessJob.h"

#include "common/JobRegistry.h"

#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>
#include <algorithm>
#include <memory>
#include "common/SignalWait.h"

ProcessJob::ProcessJob(int readSize, QObject *parent)
    : QObject(parent), m_readSize(readSize > 0 ? readSize : 1)
{
}

ProcessJob::~ProcessJob()
{
    // The owner is going while its child runs: the child must not outlive
    // it. The run's coroutine wakes when the child is gone and touches
    // nothing of this job any more.
    if (m_process) {
        m_process->disconnect(this);
        m_process->kill();
    }
}

QString ProcessJob::startFailureReason(const QString &program, const QString &processError)
{
    // QProcess reports any failed exec of a path as a missing file; say what
    // is really wrong with the program file.
    if (!program.contains(u'/'))
        return processError;
    const QFileInfo info(program);
    if (!info.exists())
        return QStringLiteral("%1: No such file or directory").arg(program);
    if (info.isDir())
        return QStringLiteral("%1: Is a directory").arg(program);
    if (!info.isExecutable())
        return QStringLiteral("%1: Permission denied (the file is not executable)").arg(program);
    return processError;
}

void ProcessJob::deliverChunk(const QString &text, const QString &latest)
{
    if (text.isEmpty())
        return;
    if (m_onChunk)
        m_onChunk(text);
    emit chunk(text);
    if (m_onLatest && !latest.isEmpty())
        m_onLatest(latest);
}

void ProcessJob::drain()
{
    if (!m_process || !m_decoder)
        return;
    if (!m_onLatest) {
        while (m_process && m_process->bytesAvailable() > 0) {
            const QString text = m_decoder->decode(m_process->read(m_readSize));
            deliverChunk(text); // a handler may stop the job; m_process stays until the end
        }
        return;
    }
    // Blocks of whole pieces, so the last piece of the last block is the one
    // a reader of single pieces would have read last.
    const qint64 block = std::max<qint64>(1, kBulkReadBytes / m_readSize) * m_readSize;
    while (m_process && m_process->bytesAvailable() > 0) {
        const QByteArray bytes = m_process->read(block);
        if (m_process->bytesAvailable() > 0) {
            deliverChunk(m_decoder->decode(bytes), QString()); // more follows at once
            continue;
        }
        // The decoder keeps a character split between the two parts whole.
        const qsizetype lastPiece = (bytes.size() - 1) % m_readSize + 1;
        const QString head = m_decoder->decode(QByteArrayView(bytes).first(bytes.size() - lastPiece));
        const QString latest = m_decoder->decode(QByteArrayView(bytes).last(lastPiece));
        deliverChunk(head + latest, latest);
    }
}

QCoro::Task<ProcessOutcome> ProcessJob::run(QString program, QStringList args)
{
    if (m_running) {
        ProcessOutcome busy;
        busy.errorString = QStringLiteral("A run of this job is already under way.");
        co_return busy;
    }
    m_outcome = ProcessOutcome{};
    QPointer<ProcessJob> self(this);
    // The process wakes this coroutine from inside its own signals, so it is
    // freed later, never from within them.
    QProcess *process = new QProcess;
    QStringDecoder decoder(QStringDecoder::Utf8);
    process->setProcessChannelMode(QProcess::MergedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    if (!m_workingDirectory.isEmpty())
        process->setWorkingDirectory(m_workingDirectory);
    connect(process, &QProcess::readyRead, this, &ProcessJob::drain);

    m_process = process;
    m_decoder = &decoder;
    m_running = true;
    {
        JobRegistration registration(this, [this] { stop(); });
        process->start(program, args);
        // Both a failed start and the child's end leave the state NotRunning.
        while (process->state() != QProcess::NotRunning)
            co_await nextEmission(process, &QProcess::stateChanged);
        if (!self) { // the job was destroyed while its child ran
            process->deleteLater();
            co_return ProcessOutcome{};
        }
        drain();
        const bool failedToStart = process->error() == QProcess::FailedToStart;
        m_outcome.started = !failedToStart;
        if (failedToStart) {
            m_outcome.errorString = startFailureReason(program, process->errorString());
        } else {
            m_outcome.crashed = process->exitStatus() == QProcess::CrashExit;
            m_outcome.exitCode = m_outcome.crashed ? -1 : process->exitCode();
        }
        process->disconnect(this);
        process->deleteLater();
        m_process = nullptr;
        m_decoder = nullptr;
        m_running = false;
    }
    emit ended();
    co_return m_outcome;
}

void ProcessJob::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_outcome.stopRequested = true;
    m_process->terminate();
    // A child that ignores the request is killed after a grace period.
    QTimer::singleShot(kTerminateGraceMs, m_process, [process = m_process] { process->kill(); });
}
