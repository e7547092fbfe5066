#include "app/Styles.h"
#include "app/TFrmVelantrix_f.h"
#include "common/Application.h"
#include "common/DialogService.h"
#include "core/TFormOsszehasonlitF.h"
#include "core/TFrKezelorekordF.h"
#include "core/Tabout_f.h"
#include "editor/TFormEditorSetupF.h"
#include "editor/TFormVideoEditorF.h"
#include "platform/DisplayPlatform.h"
#include "tools/TFormCamCableF.h"
#include "tools/TFormCamF.h"
#include "tools/TFrmFileOrDevice_f.h"
#include "downloader/TMain_f.h"

#include <exception>

namespace {

// Shows a window beside the main one; an open one only comes forward.
void showModeless(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}

// Brings the program up and runs its one message loop.
void runProgram(Application &app)
{
    if (!Styles::applyStyle(QStringLiteral("Ruby Graphite")))
        dialogs().error(nullptr, QStringLiteral("Cannot load the style \"Ruby Graphite\"."));
    QApplication::setApplicationName(QStringLiteral("ZuvoVideoConverter"));

    // The windows, made once and in this order; each lives until the end.
    TFrmVelantrix_f mainWindow; // FrmVelantrix_f: its creation work runs first
    new Tabout_f(&mainWindow);  // about_f
    FormOsszehasonlitF = new TFormOsszehasonlitF(&mainWindow);
    // An item's compare button shows that item's source and result.
    TFrKezelorekordF::OpenCompare = &TFormOsszehasonlitF::openFor;
    // FrmFileOrDevice_f: the DVD rip window; the exit paths stop its run and its mencoder.
    auto *ripWindow = new TFrmFileOrDevice_f(mainWindow, &mainWindow);
    TFormVideoEditorF FormVideoEditorF(mainWindow);
    auto *formCamF = new TFormCamF(mainWindow, &mainWindow);           // FormCamF
    auto *formCamCableF = new TFormCamCableF(mainWindow, &mainWindow); // FormCamCableF
    TFormEditorSetupF FormEditorSetupF(mainWindow);
    // Last the hidden downloader window Main_f: never shown, its creation
    // installs the program-wide exception hook and may start the DLNA server.
    new TMain_f(&mainWindow, &mainWindow);

    mainWindow.ripStopHook = [ripWindow] { ripWindow->RipStop(); };
    FormVideoEditorF.setEditorSetup(&FormEditorSetupF);
    mainWindow.videoEditorHook = [&FormVideoEditorF] { FormVideoEditorF.showEditor(); };
    mainWindow.camRecorderShow = [formCamF] { showModeless(formCamF); };
    mainWindow.camCableShow = [formCamCableF] { showModeless(formCamCableF); };

    mainWindow.show();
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
