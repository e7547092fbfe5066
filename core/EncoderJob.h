#pragma once
#include "common/ProcessJob.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

// How one encoder run ended, as the conversion pass books it.
struct EncoderRun
{
    bool started = false;
    bool succeeded = false; // started, ended by itself with exit code 0 (and, with an
                            // output to put in place, a non-empty file that is now there)
    bool stopped = false;   // ended by stop()
    bool writeFailed = false; // the file was not written whole (full disk and the like)
    QString failure;        // the log line for a run that did not succeed
    QString tail;           // the run's last output (a few KiB), to show why it failed
    // The tool's own line on why its run failed (its temporary file named as
    // the output); empty when the tool gave none: it ended well, was stopped
    // or was never started.
    QString reason;

    // The failure line with the tool's reason after it, at most so long
    // that a log line can show it.
    QString failureWithReason() const;
};

// How long a tool's reason may be where a log line shows it.
constexpr qsizetype kShownReasonCap = 120;

// One run of a tool that makes a result file (ffmpeg, mencoder) as an
// awaitable job: the staged output run. The child is made by a replaceable
// factory, so tests act out the tool.
//
// With an output to put in place, the tool writes `temporary` (its
// arguments name that file; temporaryOutputPath() gives the usual hidden
// name beside the output) and the file is renamed over `output` only when
// the tool exited 0, wrote a non-empty file and its output reports no write
// failure (a full disk while closing the file still exits 0); a failed or
// stopped run removes the temporary file, and an earlier file of the
// output's name stays as it was. Callers that make names up pass an
// unusedFileName() as the output, so nothing earlier is replaced.
class EncoderJob : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<ProcessJob *(QObject *parent)>;

    explicit EncoderJob(Factory factory = {}, QObject *parent = nullptr);

    // Every chunk of output as it is read (pieces of at most the read size).
    void setChunkHandler(ProcessJob::ChunkHandler handler) { m_onChunk = std::move(handler); }
    // For a log that shows the latest chunk alone: the output is read in bulk
    // and `handler` gets, for each read, its last piece of at most the read
    // size, the chunk a log of single pieces would end with.
    void setLatestChunkHandler(ProcessJob::ChunkHandler handler) { m_onLatest = std::move(handler); }
    // The tool's name in failure lines ("ffmpeg" unless set).
    void setToolName(const QString &name) { m_toolName = name; }
    // The read size of the child's output (999 bytes unless set).
    void setReadSize(int bytes) { m_readSize = bytes; }
    // A tool's own test that a finished file is whole, given the run's last
    // output and the file (mencoder exits 0 and prints no error when the
    // disk fills; only the file and the stream sizes it reports tell). A
    // file that fails it counts as a write failure.
    using WholeFileCheck = std::function<bool(const QString &output, const QString &file)>;
    void setWholeFileCheck(WholeFileCheck check) { m_wholeFileCheck = std::move(check); }
    // Keeps the temporary file of a failed or stopped run, so the caller can
    // take something from the part written; it then calls discardTemporary().
    void setKeepTemporaryOnFailure(bool keep) { m_keepTemporary = keep; }
    void discardTemporary();

    QCoro::Task<EncoderRun> run(QString program, QStringList args, QString output = {},
                                QString temporary = {});
    void stop();
    bool isRunning() const { return m_job != nullptr; }

    // The encoder: ffmpeg found the usual way, else the program folder's.
    static QString encoderProgram(const QString &programDir);

private:
    Factory m_factory;
    ProcessJob::ChunkHandler m_onChunk;
    ProcessJob::ChunkHandler m_onLatest;
    QPointer<ProcessJob> m_job; // only while a run is under way
    QString m_temporary;
    bool m_keepTemporary = false;
    WholeFileCheck m_wholeFileCheck;
    QString m_toolName = QStringLiteral("ffmpeg");
    int m_readSize = 999;
};
