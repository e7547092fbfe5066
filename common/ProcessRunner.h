#pragma once
#include "common/MemoChunk.h"
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QProcess;

// Runs one child program to its end inside a synchronous loop that keeps
// pumping the event queue, so that every handler of the program (an abort
// button among them) can run while the child works. Standard output and
// standard error arrive merged, standard input is the null device, and the
// program gets its arguments as a list: no shell is ever involved.
//
// Each caller picks its variant: how many bytes one chunk holds at most and
// what a chunk does. The loop needs no poll interval: it sleeps until the
// child writes or ends or an event arrives, so it looks at the child as soon
// as any fixed interval would, without waking while nothing happens. The
// output is decoded as UTF-8 with a decoder that keeps its state between
// chunks, so a character split across two reads still comes out whole.
//
// Tests derive from this class and override run() and stop() to act out a
// child without starting one.
class ProcessRunner
{
public:
    using ChunkHandler = std::function<void(const QString &chunk)>;

    explicit ProcessRunner(int readSize = 999);
    virtual ~ProcessRunner();
    ProcessRunner(const ProcessRunner &) = delete;
    ProcessRunner &operator=(const ProcessRunner &) = delete;

    void setChunkHandler(ChunkHandler handler) { m_onChunk = std::move(handler); }

    // Runs `program` with `args` to its end. False when it could not be
    // started (then errorString() says why); true after it has ended.
    virtual bool run(const QString &program, const QStringList &args);

    // Ends the running child: asks it to terminate, and kills it when it has
    // not gone after a short grace. Safe from a handler that runs inside
    // run()'s loop, and a no-op when nothing runs.
    virtual void stop();

    bool isRunning() const { return m_running; }

    // The outcome of the last run().
    bool started() const { return m_started; }
    bool crashed() const { return m_crashed; }   // ended by a signal (also after stop())
    int exitCode() const { return m_exitCode; }  // valid when it did not crash
    bool stopRequested() const { return m_stopRequested; }
    QString errorString() const { return m_errorString; }
    // True when the child started and ended by itself with exit code 0.
    bool succeeded() const { return m_started && !m_crashed && m_exitCode == 0; }

    int readSize() const { return m_readSize; }

protected:
    // For runners that act out a child: record the outcome as run() would.
    void setOutcome(bool started, bool crashed, int exitCode, const QString &error = {});
    void setRunning(bool running) { m_running = running; }
    void markStopRequested() { m_stopRequested = true; }
    void deliverChunk(const QString &chunk);

private:
    int m_readSize;
    ChunkHandler m_onChunk;
    QProcess *m_process = nullptr; // only while run() is in its loop
    bool m_running = false;
    bool m_started = false;
    bool m_crashed = false;
    int m_exitCode = -1;
    bool m_stopRequested = false;
    QString m_errorString;
};
