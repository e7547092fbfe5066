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
    QString failure;        // the log line for a run that did not succeed
};

// One encoder (ffmpeg) run as an awaitable job. The conversion pass, the
// editor's render, the rip and the downloader use it. The child is made by
// a replaceable factory, so tests act out the encoder.
//
// With an output to put in place, the encoder writes `temporary` (its
// arguments name that file) and the file is renamed over `output` only when
// the encoder exited 0 and wrote a non-empty file; a failed or stopped run
// removes the temporary file, and an earlier file of the output's name stays
// as it was.
class EncoderJob : public QObject
{
    Q_OBJECT
public:
    using Factory = std::function<ProcessJob *(QObject *parent)>;

    explicit EncoderJob(Factory factory = {}, QObject *parent = nullptr);

    void setChunkHandler(ProcessJob::ChunkHandler handler) { m_onChunk = std::move(handler); }
    // Keeps the temporary file of a failed or stopped run (the caller takes
    // something from it, then calls discardTemporary()).
    void setKeepTemporaryOnFailure(bool keep) { m_keepTemporary = keep; }

    QCoro::Task<EncoderRun> run(QString program, QStringList args, QString output = {},
                                QString temporary = {});
    void stop();
    bool isRunning() const { return m_job != nullptr; }
    void discardTemporary();

    // The encoder: ffmpeg found the usual way, else the program folder's.
    static QString encoderProgram(const QString &programDir);

private:
    Factory m_factory;
    ProcessJob::ChunkHandler m_onChunk;
    QPointer<ProcessJob> m_job; // only while a run is under way
    QString m_temporary;
    bool m_keepTemporary = false;
};
