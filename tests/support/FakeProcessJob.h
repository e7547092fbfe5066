#pragma once
#include "common/ProcessJob.h"

#include <QFile>
#include <QPointer>
#include <QList>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <qcoro/qcorotimer.h>

// A stand-in child for window tests: records every run, optionally writes
// the file named by its last argument (as an encoder writes its output),
// hands on its chunks, and calls the test's hook while it "runs" (after the
// caller has had a turn of the event loop), so the test can press buttons,
// stop or close in the middle of a run. stop() ends the run as a signal would.
struct FakeJobScript
{
    QList<QStringList> runs;     // arguments of every run, in order
    QStringList programs;        // the program of every run
    std::function<void(int run, const QStringList &args)> during;
    std::function<int(int run)> exitCodeFor;      // default 0
    std::function<bool(int run)> startsFor;       // default true
    std::function<QStringList(int run)> chunksFor; // default: `chunks`
    QStringList chunks{QStringLiteral("\nline2\nline3\nline4\nlast line\n")};
    bool writeOutput = true;
    QByteArray outputBytes{"fake output"}; // what it writes
    int runMs = 0; // how long each run "takes" (a stop ends it sooner)
    std::function<int(int run)> runMsFor; // default: `runMs`
    int stops = 0;
};

// The value after "-i" in one of the recorded runs' arguments.
inline QString inputOf(const QStringList &args)
{
    const int i = int(args.indexOf(QStringLiteral("-i")));
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

class FakeProcessJob : public ProcessJob
{
public:
    explicit FakeProcessJob(FakeJobScript &script, QObject *parent = nullptr)
        : ProcessJob(999, parent), m_script(script)
    {
    }

    QCoro::Task<ProcessOutcome> run(QString program, QStringList args) override
    {
        const int index = int(m_script.runs.size());
        m_script.runs << args;
        m_script.programs << program;
        m_outcome = ProcessOutcome{};
        m_stopped = false;
        if (m_script.startsFor && !m_script.startsFor(index)) {
            m_outcome.errorString = QStringLiteral("No such file or directory");
            emit ended();
            co_return m_outcome;
        }
        m_outcome.started = true;
        setRunning(true);
        if (m_script.writeOutput && !args.isEmpty()) {
            QFile out(args.last());
            if (out.open(QIODevice::WriteOnly))
                out.write(m_script.outputBytes);
        }
        // Destroyed meanwhile (its owner went): ends as the real job does,
        // without touching the script, which may have gone too.
        QPointer<FakeProcessJob> self(this);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!self)
            co_return ProcessOutcome{};
        const QStringList chunks = m_script.chunksFor ? m_script.chunksFor(index) : m_script.chunks;
        for (const QString &c : chunks)
            if (!m_stopped)
                deliverChunk(c);
        if (m_script.during && !m_stopped)
            m_script.during(index, args);
        const int runMs = m_script.runMsFor ? m_script.runMsFor(index) : m_script.runMs;
        for (int waited = 0; waited < runMs && !m_stopped; waited += 10) {
            co_await QCoro::sleepFor(std::chrono::milliseconds(10));
            if (!self)
                co_return ProcessOutcome{};
        }
        setRunning(false);
        if (m_stopped) {
            m_outcome.crashed = true;
            m_outcome.stopRequested = true;
        } else {
            m_outcome.exitCode = m_script.exitCodeFor ? m_script.exitCodeFor(index) : 0;
        }
        emit ended();
        co_return m_outcome;
    }

    void stop() override
    {
        if (!isRunning() || m_stopped)
            return;
        m_stopped = true;
        ++m_script.stops;
    }

    // A factory for windows that make their jobs through one.
    static std::function<ProcessJob *(QObject *parent)> factory(FakeJobScript &script)
    {
        return [&script](QObject *parent) { return new FakeProcessJob(script, parent); };
    }

private:
    FakeJobScript &m_script;
    bool m_stopped = false;
};
