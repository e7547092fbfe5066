#include "common/ProcessRunner.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStringDecoder>
#include <QTimer>

namespace {
// How long a child may take to end after it was asked to terminate.
constexpr int kTerminateGraceMs = 3000;
} // namespace

ProcessRunner::ProcessRunner(int readSize) : m_readSize(readSize > 0 ? readSize : 1)
{
}

ProcessRunner::~ProcessRunner() = default;

void ProcessRunner::setOutcome(bool started, bool crashed, int exitCode, const QString &error)
{
    m_started = started;
    m_crashed = crashed;
    m_exitCode = exitCode;
    m_errorString = error;
}

void ProcessRunner::deliverChunk(const QString &chunk)
{
    if (m_onChunk)
        m_onChunk(chunk);
}

bool ProcessRunner::run(const QString &program, const QStringList &args)
{
    setOutcome(false, false, -1);
    m_stopRequested = false;

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, args);
    if (!process.waitForStarted(-1)) {
        setOutcome(false, false, -1, process.errorString());
        return false;
    }
    m_started = true;
    m_running = true;
    m_process = &process;

    QStringDecoder decoder(QStringDecoder::Utf8);
    auto drain = [&] {
        while (process.bytesAvailable() > 0) {
            const QString text = decoder.decode(process.read(m_readSize));
            QCoreApplication::processEvents();
            if (!text.isEmpty())
                deliverChunk(text);
            QCoreApplication::processEvents();
        }
    };

    // Each pass pumps the event queue, sleeping until something happens: the
    // child writes or ends (its pipe and exit notifiers are events too) or
    // the user acts. That is never later than a fixed poll interval would
    // look, and costs nothing while the child is quiet.
    for (;;) {
        if (process.state() != QProcess::NotRunning)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const bool ended = process.state() == QProcess::NotRunning;
        drain();
        if (ended)
            break;
    }
    m_process = nullptr;
    m_running = false;
    m_crashed = process.exitStatus() == QProcess::CrashExit;
    m_exitCode = m_crashed ? -1 : process.exitCode();
    return true;
}

void ProcessRunner::stop()
{
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    m_stopRequested = true;
    m_process->terminate();
    // A child that ignores the request is killed after a grace period.
    QTimer::singleShot(kTerminateGraceMs, m_process, [process = m_process] { process->kill(); });
}
