/*
 * Runs a found tool through a ProcessJob as a coroutine, collecting its output in a capped buffer
 * and passing each block to the callback. The outcome and the program path are kept for the caller
 * to read after the await.
 */
#include "downloader/TExeCuter.h"

#include "platform/ToolLookup.h"

#include <QRegularExpression>

TExeCuter::TExeCuter(QString workingDirectory, JobFactory factory, QObject *owner)
    : m_workingDirectory(std::move(workingDirectory)), m_factory(std::move(factory)), m_owner(owner)
{
}

QCoro::Task<ProcessOutcome> TExeCuter::ExecuteApp(QString ACommand, QStringList AParameters, TArg CallBack)
{
    // Reset first, so that a missing tool reports no outcome left from an earlier run.
    m_outcome = ProcessOutcome{};
    m_programPath = findTool(ACommand);
    if (m_programPath.isEmpty()) {
        m_outcome.errorString = QStringLiteral("%1: program not found").arg(ACommand);
        co_return m_outcome;
    }
    // The job is the owner's child: it ends with the owner, which may go
    // while the run is under way.
    QObject *owner = m_owner.data();
    const QPointer<ProcessJob> job(m_factory ? m_factory(owner) : new ProcessJob(kReadSize, owner));
    job->setWorkingDirectory(m_workingDirectory);
    // The output of this run replaces the previous one once it has any.
    bool first = true;
    ProcessJob *const running = job.data();
    // first and CallBack are captured by reference; they live in this coroutine's frame, which
    // stays alive across the await.
    job->setChunkHandler([this, &first, &CallBack, running](const QString &chunk) {
        const qsizetype nul = chunk.indexOf(QChar(u'\0'));
        const QString block = nul >= 0 ? chunk.left(nul) : chunk;
        if (first) {
            m_output.clear();
            first = false;
        }
        // stop() is called once, at the block that crosses the cap, not at every later block.
        const bool wasOver = m_output.overflowed();
        m_output.append(block);
        if (!wasOver && m_output.overflowed() && m_stopWhenOverflowed)
            running->stop();
        if (CallBack)
            CallBack(block);
    });
    const ProcessOutcome end = co_await job->run(m_programPath, AParameters);
    // The QPointer is null once the owner has deleted the job; an empty outcome is returned and
    // m_outcome stays as it was reset.
    if (!job) // the owner went, and the job with it
        co_return ProcessOutcome{};
    delete job.data();
    m_outcome = end;
    co_return m_outcome;
}

QStringList TExeCuter::splitLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    // The empty tail is dropped: "a\r\nb\r\n" gives ["a", "b"], not three lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList TExeCuter::lines() const { return splitLines(m_output.text()); }

QString TExeCuter::Content() const
{
    QString text;
    for (const QString &line : lines())
        text += line + QStringLiteral("\r\n");
    return text;
}
