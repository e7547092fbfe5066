#include "downloader/TExeCuter.h"

#include "platform/ToolLookup.h"

#include <QRegularExpression>
#include <memory>

TExeCuter::TExeCuter(QString workingDirectory, JobFactory factory)
    : m_workingDirectory(std::move(workingDirectory)), m_factory(std::move(factory))
{
}

QCoro::Task<ProcessOutcome> TExeCuter::ExecuteApp(QString ACommand, QStringList AParameters, TArg CallBack)
{
    m_outcome = ProcessOutcome{};
    m_programPath = findTool(ACommand);
    if (m_programPath.isEmpty()) {
        m_outcome.errorString = QStringLiteral("%1: program not found").arg(ACommand);
        co_return m_outcome;
    }
    std::unique_ptr<ProcessJob> job(m_factory ? m_factory(nullptr) : new ProcessJob(kReadSize));
    job->setWorkingDirectory(m_workingDirectory);
    // The output of this run replaces the previous one once it has any.
    bool first = true;
    job->setChunkHandler([this, &first, &CallBack](const QString &chunk) {
        const qsizetype nul = chunk.indexOf(QChar(u'\0'));
        const QString block = nul >= 0 ? chunk.left(nul) : chunk;
        if (first) {
            m_output.clear();
            first = false;
        }
        m_output += block;
        if (CallBack)
            CallBack(block);
    });
    m_outcome = co_await job->run(m_programPath, AParameters);
    co_return m_outcome;
}

QStringList TExeCuter::splitLines(const QString &text)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(breaks);
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList TExeCuter::lines() const { return splitLines(m_output); }

QString TExeCuter::Content() const
{
    QString text;
    for (const QString &line : lines())
        text += line + QStringLiteral("\r\n");
    return text;
}
