#include "app/TFrmVelantrix_f.h"
#include "common/Application.h"
#include "common/DialogService.h"

#include <exception>

int main(int argc, char *argv[])
{
    Application app(argc, argv);
    try {
        QApplication::setApplicationName(QStringLiteral("ZuvoVideoConverter"));
        // Windows made at start-up, in their order.
        TFrmVelantrix_f mainWindow;
        mainWindow.show();
        app.exec();
    } catch (const std::exception &e) {
        dialogs().message(nullptr, QString::fromUtf8(e.what()));
    } catch (...) {
        dialogs().message(nullptr, QString());
    }
    return 0;
}
