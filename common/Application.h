#pragma once
#include <QApplication>
#include <functional>

// The program's application object. Its notify() override is the
// program-wide exception hook: no C++ exception crosses Qt's event loop.
// Until a window installs its own handler, an escaped exception is shown in
// a plain error box.
class Application : public QApplication
{
public:
    // `what` is the exception's message (empty for a non-standard object),
    // `sender` the class name of the object that received the event.
    using ExceptionHandler = std::function<void(const QString &sender, const QString &what)>;

    Application(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;

    static void setExceptionHandler(ExceptionHandler handler);
    // Reports an exception caught outside notify() the same way.
    static void reportException(const QString &sender, const QString &what);
};

// Runs `body`, reporting any exception through the program-wide hook instead
// of letting it escape a slot.
template <typename F>
void guarded(const char *where, F &&body)
{
    try {
        body();
    } catch (const std::exception &e) {
        Application::reportException(QString::fromUtf8(where), QString::fromUtf8(e.what()));
    } catch (...) {
        Application::reportException(QString::fromUtf8(where), QString());
    }
}
