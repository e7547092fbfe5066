#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

class QProcess;
class QStringDecoder;

// How a child program's run ended.
struct ProcessOutcome
{
    bool started = false;  // false: it could not be started (errorString says why)
    bool crashed = false;  // ended by a signal (also after stop())
    int exitCode = -1;     // valid when it started and did not crash
    bool stopRequested = false;
    QString errorString;
    // Started and ended by itself with exit code 0.
    bool succeeded() const { return started && !crashed && exitCode == 0; }
};

// One child program run as a job that a coroutine awaits:
//
//     ProcessJob job;
//     job.setChunkHandler([&](const QString &chunk) { log(chunk); });
//     const ProcessOutcome end = co_await job.run(program, args);
//
// The program gets its arguments as a list (never a shell), the null device
// as standard input, and its standard output and error merged into one
// stream. Output is handed on as it arrives, in chunks of at most
// readSize() bytes (bulk reads, below, take more at once), decoded as UTF-8 by a decoder that keeps its state
// between chunks (a character split across two reads comes out whole).
// While it runs the job is known to the job registry, so the close path can
// stop it. stop() asks the child to terminate and kills it after 3 s.
//
// Callers that keep only a tail of the output and show its latest chunk
// switch on bulk reads: all output that waits is then read at once and
// handed on as one chunk, so a flood of output costs little per megabyte.
//
// Nothing waits in a nested event loop: handlers of the program run while
// the job runs, and two jobs started one during the other each end when
// their own child ends. Tests derive from it and override run() and stop().
class ProcessJob : public QObject
{
    Q_OBJECT
public:
    using ChunkHandler = std::function<void(const QString &chunk)>;

    explicit ProcessJob(int readSize = 999, QObject *parent = nullptr);
    ~ProcessJob() override;

    void setChunkHandler(ChunkHandler handler) { m_onChunk = std::move(handler); }
    // Bulk reads: each read takes all output that waits (up to
    // kBulkReadBytes at a time) and hands it to the chunk handler whole;
    // `onLatest` then gets the part of it that pieces of readSize() bytes
    // would have ended with: the latest chunk, as a log shows it.
    void setBulkReads(ChunkHandler onLatest) { m_onLatest = std::move(onLatest); }
    void setWorkingDirectory(const QString &dir) { m_workingDirectory = dir; }
    int readSize() const { return m_readSize; }

    // Runs `program` with `args` to its end. One run at a time per job.
    virtual QCoro::Task<ProcessOutcome> run(QString program, QStringList args);

    // Ends the running child: terminate, then kill after a 3 s grace. Safe
    // from any handler; a no-op when nothing runs.
    virtual void stop();

    bool isRunning() const { return m_running; }
    // Why `program` could not be started: the program file's own fault
    // (missing, a folder, not executable) when it has one, else QProcess's.
    static QString startFailureReason(const QString &program, const QString &processError);
    // The outcome of the last run.
    const ProcessOutcome &outcome() const { return m_outcome; }

signals:
    void chunk(const QString &text); // each chunk, as also given to the handler
    void ended();                    // the run is over (outcome() holds how)

protected:
    // Hands on one read: `text` to the chunk handler, then `latest` (its
    // last piece) to the bulk reader's handler. A stand-in child's chunk is
    // one read of its own.
    void deliverChunk(const QString &text, const QString &latest);
    void deliverChunk(const QString &text) { deliverChunk(text, text); }
    void setRunning(bool running) { m_running = running; }
    ProcessOutcome m_outcome;

private:
    void drain();
    int m_readSize;
    ChunkHandler m_onChunk;
    ChunkHandler m_onLatest; // set: bulk reads
    QString m_workingDirectory;
    QProcess *m_process = nullptr; // only while a run is under way
    QStringDecoder *m_decoder = nullptr;
    bool m_running = false;
};

// The most a bulk read takes at once (a pipe holds 64 KiB).
constexpr int kBulkReadBytes = 256 * 1024;

// How long a child may take to end after it was asked to terminate.
constexpr int kTerminateGraceMs = 3000;
