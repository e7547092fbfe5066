#include "app/ProgramWindows.h"
#include "app/Styles.h"
#include "app/TFrmVelantrix_f.h"
#include "common/Application.h"
#include "common/DialogService.h"
#include "platform/DisplayPlatform.h"

#include <exception>

namespace {

// Brings the program up and runs its one message loop.
void runProgram(Application &app)
{
    if (!Styles::applyStyle(QStringLiteral("Ruby Graphite")))
        dialogs().error(nullptr, QStringLiteral("Cannot load the style \"Ruby Graphite\"."));
    QApplication::setApplicationName(QStringLiteral("ZuvoVideoConverter"));

    ProgramWindows windows;
    windows.main().show();
    app.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    // The program takes no command-line arguments, not even Qt's own.
    int qtArgc = 1;
    // XWayland when an X display is there: the players draw into X windows.
    DisplayPlatform::Choice platform;
    Application app(qtArgc, argv);
    platform.restore();
    (void)argc;
    try {
        runProgram(app);
    } catch (const std::exception &e) {
        dialogs().error(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs().error(nullptr, QString());
    }
    return 0;
}
