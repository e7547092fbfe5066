#pragma once
#include "editor/EditorRender.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class ProcessJob;

// What ffprobe tells of the editor's files. A source is probed once, in the
// background, when it joins the sources or the timeline, and its answer is
// kept while the file stays as it was: the same size, modification time and
// status change time. A render takes the kept answer and probes only a
// source that is new or has changed. (A copy that keeps the times, "cp" and
// then "touch -r", can give another file the same size and modification
// time; writing it still sets the status change time.)
class SourceProbes : public QObject
{
    Q_OBJECT
public:
    using JobFactory = std::function<ProcessJob *(QObject *parent)>;

    struct Answer
    {
        SourceStreams streams;
        bool tooLong = false; // ffprobe's answer passed the cap and was not read
    };

    // `factory` makes ffprobe's child (tests install fakes).
    explicit SourceProbes(JobFactory factory, QObject *parent = nullptr);

    // Probes `source` in the background unless its kept answer still holds.
    void learn(const QString &source);
    // The answer for `source`: the kept one while it holds, else that of the
    // probe under way, else a new probe's.
    QCoro::Task<Answer> answerFor(QString source);
    // One probe of `file` whose answer is not kept (a file just made).
    QCoro::Task<Answer> probe(QString file);
    // Ends the probes under way; their answers are not kept.
    void stop();

signals:
    void sourceProbed(const QString &source); // a probe of a source is over

private:
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        qint64 modifiedMs = 0;
        qint64 statusChangedMs = 0; // set by every write, rename and time change
        bool operator==(const Stamp &) const = default;
    };
    struct Kept
    {
        Stamp stamp;
        Answer answer;
    };
    struct Run
    {
        Answer answer;
        bool complete = false; // ran to its end: the answer may be kept
    };
    static Stamp stampOf(const QString &file);
    bool keptHolds(const QString &source) const;
    QCoro::Task<Run> runProbe(QString file);
    QCoro::Task<Answer> probeAndKeep(QString source);
    QCoro::Task<> probeInBackground(QString source);

    JobFactory m_factory;
    QHash<QString, Kept> m_kept;
    QSet<QString> m_underWay;            // sources whose probe runs
    QList<QPointer<ProcessJob>> m_jobs;  // the probes that run
};
