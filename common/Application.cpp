#include "common/Application.h"

#include "common/DialogService.h"

namespace {
Application::ExceptionHandler &handler()
{
    static Application::ExceptionHandler h;
    return h;
}
} // namespace

Application::Application(int &argc, char **argv) : QApplication(argc, argv)
{
    // Only the panels a player draws into are native X windows: Qt would
    // otherwise make every sibling of such a panel native too, and so every
    // frame of a long list, which X cannot place past 32,767 px and which
    // costs X requests on every layout. Set before any window exists, so
    // that every window, the tests' included, is built under the same rule.
    setAttribute(Qt::AA_DontCreateNativeWidgetSiblings);
}

bool Application::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        reportException(QString::fromUtf8(receiver ? receiver->metaObject()->className() : ""),
                        QString::fromUtf8(e.what()));
    } catch (...) {
        reportException(QString::fromUtf8(receiver ? receiver->metaObject()->className() : ""),
                        QString());
    }
    return false;
}

void Application::setExceptionHandler(ExceptionHandler h) { handler() = std::move(h); }

void Application::reportException(const QString &sender, const QString &what)
{
    if (handler()) {
        handler()(sender, what);
        return;
    }
    dialogs().error(nullptr, what);
}
