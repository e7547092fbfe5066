/*
 * Wraps a handler's task in a detached coroutine that catches whatever the task throws and then
 * runs the release callback, reporting under the owner's class name.
 */
#include "common/HandlerTask.h"

namespace {

QCoro::Task<> runToEnd(QPointer<QObject> owner, QString ownerClass, QCoro::Task<> task,
                       std::function<void()> release)
{
    try {
        co_await std::move(task);
    } catch (const std::exception &e) {
        Application::reportException(ownerClass, QString::fromUtf8(e.what()));
    } catch (...) {
        Application::reportException(ownerClass, QString());
    }
    if (owner && release)
        guarded(ownerClass.toUtf8().constData(), release);
}

} // namespace

void startHandler(QObject *owner, QCoro::Task<> task, std::function<void()> release)
{
    // The class name is taken now because the owner may be gone by the time the task throws.
    const QString ownerClass = QString::fromUtf8(owner ? owner->metaObject()->className() : "");
    runToEnd(QPointer<QObject>(owner), ownerClass, std::move(task), std::move(release));
}
