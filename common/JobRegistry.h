#pragma once
#include <QObject>
#include <QPointer>
#include <QList>
#include <functional>
#include <qcoro/qcorotask.h>

// Knows every long job that runs: child processes, web requests, renders,
// rips, downloads. The close path asks them all to stop and waits until
// they have ended (or its time is up), so that nothing a job still uses is
// freed under it.
//
// A job registers itself when it starts and unregisters when it ends; the
// registration's stop function ends the job early (terminate a child, abort
// a request). Jobs are identified by the QObject that runs them.
class JobRegistry : public QObject
{
    Q_OBJECT
public:
    static JobRegistry &instance();

    void add(QObject *job, std::function<void()> stop);
    void remove(const QObject *job);
    bool contains(const QObject *job) const;
    int count() const { return int(m_jobs.size()); }

    // Asks every running job to stop (in the order they started).
    void stopAll();
    // Resolves true once no job runs, false when `timeoutMs` passed first.
    QCoro::Task<bool> waitIdle(int timeoutMs);

signals:
    void idle(); // the last running job has ended

private:
    struct Entry
    {
        QPointer<QObject> job;
        const QObject *key = nullptr;
        std::function<void()> stop;
    };
    QList<Entry> m_jobs;
    void dropDead();
};

inline JobRegistry &jobs() { return JobRegistry::instance(); }

// Registers `job` for the lifetime of this guard (a scope inside a coroutine).
class JobRegistration
{
public:
    JobRegistration(QObject *job, std::function<void()> stop) : m_job(job)
    {
        JobRegistry::instance().add(job, std::move(stop));
    }
    ~JobRegistration() { JobRegistry::instance().remove(m_key); }
    JobRegistration(const JobRegistration &) = delete;
    JobRegistration &operator=(const JobRegistration &) = delete;

private:
    QPointer<QObject> m_job;
    const QObject *m_key = m_job.data();
};
