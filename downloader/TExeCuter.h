#pragma once
#include "common/OutputTail.h"
#include "common/ProcessJob.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

// The block handler of a run: the text of one block of output.
using TArg = std::function<void(const QString &block)>;
// Makes the job that runs a child; tests install a stand-in.
using JobFactory = std::function<ProcessJob *(QObject *parent)>;

// Runs one console program of the downloader (yt-dlp) to its end:
// reads its merged output in blocks of at most 1024 bytes as they arrive,
// cuts each block at its first NUL, hands it to the callback and keeps the
// output of the run for `Content`, up to kParsedOutputCap characters (a
// flood cannot fill the memory; overflowed() then says the text is cut).
// The program is looked up with findTool and runs in the given working
// folder; its exit status is kept.
//
// The child belongs to `owner` (the object whose data the callback uses):
// when the owner goes, the child is killed and no callback runs any more.
//
//     TExeCuter runner(workDir);
//     co_await runner.ExecuteApp(QStringLiteral("yt-dlp"), args, [&](const QString &b) { ... });
//     const QStringList lines = runner.lines();
//
// A program that cannot be found or started calls nothing back, leaves
// `Content` as it was (empty for a new runner) and reports it in outcome().
class TExeCuter
{
public:
    static constexpr int kReadSize = 1024;

    explicit TExeCuter(QString workingDirectory = QString(), JobFactory factory = {},
                       QObject *owner = nullptr);

    QCoro::Task<ProcessOutcome> ExecuteApp(QString ACommand, QStringList AParameters, TArg CallBack);

    // The output of the latest run that produced any, as lines each followed
    // by CR LF. Setting it replaces the lines (split at CR LF, CR or LF).
    QString Content() const;
    void SetContent(const QString &text)
    {
        m_output.clear();
        m_output.append(text);
    }
    // The same lines, without their line breaks.
    QStringList lines() const;

    // The latest run's output passed the cap: Content holds only its head.
    bool overflowed() const { return m_output.overflowed(); }
    // For a run whose output is parsed: end the child once its output passes
    // the cap, since a cut answer is no answer.
    void setStopWhenOverflowed(bool stop) { m_stopWhenOverflowed = stop; }

    // How the latest run ended (not started: started is false).
    const ProcessOutcome &outcome() const { return m_outcome; }
    // The program's full path as found for the latest run (empty: not found).
    const QString &programPath() const { return m_programPath; }

    // Splits text into lines as a string list does: at CR LF, CR or LF, a
    // closing line break making no extra empty line.
    static QStringList splitLines(const QString &text);

private:
    QString m_workingDirectory;
    JobFactory m_factory;
    QPointer<QObject> m_owner;
    CappedText m_output; // appended per block; split only when read
    bool m_stopWhenOverflowed = false;
    QString m_programPath;
    ProcessOutcome m_outcome;
};
