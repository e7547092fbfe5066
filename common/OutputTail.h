#pragma once
#include <QString>
#include <QStringView>
#include <QTimer>
#include <functional>

// How much of a child's output the program keeps for parsing (an id list,
// metadata, an encoder list): more than any honest answer, little enough
// that a flood cannot fill the memory.
constexpr qsizetype kParsedOutputCap = 1024 * 1024;

// Collects a child's output for parsing, up to a cap. Past the cap the rest
// is dropped and overflowed() says so; the caller then fails the run with a
// clear line instead of parsing a cut answer.
class CappedText
{
public:
    explicit CappedText(qsizetype cap = kParsedOutputCap) : m_cap(cap) {}

    void append(QStringView chunk)
    {
        if (m_overflowed)
            return;
        if (m_text.size() + chunk.size() > m_cap) {
            m_overflowed = true;
            return;
        }
        m_text += chunk;
    }
    bool overflowed() const { return m_overflowed; }
    const QString &text() const { return m_text; }
    void clear()
    {
        m_text.clear();
        m_overflowed = false;
    }

private:
    qsizetype m_cap;
    QString m_text;
    bool m_overflowed = false;
};

// Keeps the latest part of a child's output (at most `keep` characters,
// starting at a line where it can), so a failure can show its reason.
class OutputTail
{
public:
    explicit OutputTail(qsizetype keep = 4096) : m_keep(keep) {}

    void append(QStringView chunk)
    {
        if (chunk.size() >= 2 * m_keep) { // a large chunk alone holds the tail
            m_text = chunk.right(2 * m_keep).toString();
            return;
        }
        m_text += chunk;
        if (m_text.size() > 2 * m_keep) // cut now and then, so appends stay linear
            m_text = m_text.right(m_keep);
    }
    QString text() const
    {
        QString tail = m_text.size() > m_keep ? m_text.right(m_keep) : m_text;
        if (m_text.size() > m_keep) { // start at a whole line
            const qsizetype lineStart = tail.indexOf(QLatin1Char('\n'));
            if (lineStart >= 0 && lineStart + 1 < tail.size())
                tail.remove(0, lineStart + 1);
        }
        return tail;
    }
    void clear() { m_text.clear(); }

private:
    qsizetype m_keep;
    QString m_text;
};

// Passes the latest chunk of a child's output on to a log at most once per
// interval: the first chunk at once, and of those that follow within the
// interval only the latest, when the interval is over. flush() passes on a
// chunk that still waits (the run's last one) at once.
class LatestChunkThrottle
{
public:
    using Show = std::function<void(const QString &chunk)>;
    static constexpr int kIntervalMs = 250;

    explicit LatestChunkThrottle(Show show, int intervalMs = kIntervalMs) : m_show(std::move(show))
    {
        m_timer.setSingleShot(true);
        m_timer.setInterval(intervalMs);
        m_timer.callOnTimeout([this] {
            if (m_waits)
                showNow();
        });
    }

    void offer(const QString &chunk)
    {
        m_latest = chunk;
        m_waits = true;
        if (!m_timer.isActive())
            showNow();
    }
    void flush()
    {
        m_timer.stop();
        if (m_waits) {
            m_waits = false;
            m_show(m_latest);
        }
    }

private:
    void showNow()
    {
        m_waits = false;
        m_timer.start(); // before showing: the log may offer again from inside
        m_show(m_latest);
    }

    Show m_show;
    QTimer m_timer;
    QString m_latest;
    bool m_waits = false;
};
