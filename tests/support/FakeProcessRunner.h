#pragma once
#include "common/ProcessRunner.h"

#include <QFile>
#include <QList>
#include <QStringList>
#include <functional>
#include <memory>

// A stand-in child: records every run, writes the file named by its last
// argument (as an encoder writes its output), shows one chunk of output and
// calls the test's hook while it "runs", so the test can press buttons,
// abort or close the window in the middle of a run.
struct FakeChildLog
{
    QList<QStringList> runs;                    // the arguments of every run, in order
    std::function<void(int run, const QStringList &args)> during; // acts while running
    std::function<int(int run)> exitCodeFor;     // default 0
    std::function<bool(int run)> startsFor;      // default true
    bool writeOutput = true;
    QString chunk = QStringLiteral("\nline2\nline3\nline4\nlast line\n");
    int stops = 0;
};

class FakeProcessRunner : public ProcessRunner
{
public:
    explicit FakeProcessRunner(FakeChildLog &log) : m_log(log) {}

    bool run(const QString &, const QStringList &args) override
    {
        const int index = int(m_log.runs.size());
        m_log.runs << args;
        m_stopped = false;
        if (m_log.startsFor && !m_log.startsFor(index)) {
            setOutcome(false, false, -1, QStringLiteral("No such file or directory"));
            return false;
        }
        setOutcome(true, false, -1);
        setRunning(true);
        if (m_log.writeOutput && !args.isEmpty()) {
            QFile out(args.last());
            if (out.open(QIODevice::WriteOnly))
                out.write("fake output");
        }
        deliverChunk(m_log.chunk);
        if (m_log.during)
            m_log.during(index, args);
        setRunning(false);
        if (m_stopped)
            setOutcome(true, true, -1); // ended by a signal
        else
            setOutcome(true, false, m_log.exitCodeFor ? m_log.exitCodeFor(index) : 0);
        return true;
    }

    void stop() override
    {
        if (!isRunning())
            return;
        m_stopped = true;
        markStopRequested();
        ++m_log.stops;
    }

    static std::function<std::unique_ptr<ProcessRunner>()> factory(FakeChildLog &log)
    {
        return [&log] { return std::make_unique<FakeProcessRunner>(log); };
    }

private:
    FakeChildLog &m_log;
    bool m_stopped = false;
};
