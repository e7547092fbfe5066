/*
 * Holds the running jobs in start order, each with a guarded pointer, a raw key and its stop
 * function. remove() and dropDead() prune the list, and idle fires when a removal empties it;
 * waitIdle() sleeps on that signal.
 */
#include "common/JobRegistry.h"

#include <QTimer>
#include "common/SignalWait.h"

JobRegistry &JobRegistry::instance()
{
    static JobRegistry registry;
    return registry;
}

void JobRegistry::add(QObject *job, std::function<void()> stop)
{
    // A null or already registered job is ignored, so the first stop function stays.
    if (!job || contains(job))
        return;
    // The raw key still matches in remove() after the object is destroyed and its guarded pointer
    // has become null.
    m_jobs.append(Entry{job, job, std::move(stop)});
}

void JobRegistry::remove(const QObject *job)
{
    const qsizetype before = m_jobs.size();
    m_jobs.removeIf([job](const Entry &e) { return e.key == job; });
    dropDead();
    if (before > 0 && m_jobs.isEmpty())
        emit idle();
}

bool JobRegistry::contains(const QObject *job) const
{
    for (const Entry &e : m_jobs)
        if (e.key == job)
            return true;
    return false;
}

void JobRegistry::dropDead()
{
    m_jobs.removeIf([](const Entry &e) { return e.job.isNull(); });
}

void JobRegistry::stopAll()
{
    dropDead();
    // A stop function may end its job at once and so change the list.
    const QList<Entry> running = m_jobs;
    for (const Entry &e : running)
        if (!e.job.isNull() && e.stop)
            e.stop();
}

QCoro::Task<bool> JobRegistry::waitIdle(int timeoutMs)
{
    dropDead();
    if (m_jobs.isEmpty())
        co_return true;
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(timeoutMs);
    bool timedOut = false;
    // The deadline emits idle itself so that the loop below wakes and sees timedOut.
    QObject::connect(&deadline, &QTimer::timeout, this, [this, &timedOut] {
        timedOut = true;
        emit idle(); // wakes the waiter below
    });
    while (!m_jobs.isEmpty() && !timedOut) {
        co_await nextEmission(this, &JobRegistry::idle);
        dropDead();
    }
    co_return m_jobs.isEmpty();
}
