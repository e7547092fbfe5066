#pragma once
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <coroutine>
#include <memory>

// Awaits the next emission of `signal` on `sender`, once:
//
//     co_await nextEmission(process, &QProcess::stateChanged);
//
// Unlike QCoro's signal awaiter, which queues one resumption per emission
// (a second emission before the first is handled then calls into an
// awaiter that is gone), only the first emission counts here, and the
// coroutine resumes from the event loop, never from inside the emission.
// A sender that is already gone resumes at once.
template <typename Sender, typename Signal>
class NextEmission
{
public:
    NextEmission(Sender *sender, Signal signal) : m_sender(sender), m_signal(signal) {}

    bool await_ready() const noexcept { return m_sender.isNull(); }

    void await_suspend(std::coroutine_handle<> waiting)
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(
            m_sender.data(), m_signal, m_sender.data(),
            [connection, waiting](auto &&...) {
                if (!*connection)
                    return; // only the first emission resumes
                QObject::disconnect(*connection);
                *connection = QMetaObject::Connection();
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [waiting] { waiting.resume(); },
                    Qt::QueuedConnection);
            },
            Qt::DirectConnection);
    }

    void await_resume() const noexcept {}

private:
    QPointer<Sender> m_sender;
    Signal m_signal;
};

template <typename Sender, typename Signal>
NextEmission<Sender, Signal> nextEmission(Sender *sender, Signal signal)
{
    return NextEmission<Sender, Signal>(sender, signal);
}
