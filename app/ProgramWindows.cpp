#include "app/ProgramWindows.h"

#include "app/TFrmVelantrix_f.h"
#include "core/TFormOsszehasonlitF.h"
#include "core/Tabout_f.h"
#include "downloader/TMain_f.h"
#include "editor/TFormEditorSetupF.h"
#include "editor/TFormVideoEditorF.h"
#include "tools/TFormCamCableF.h"
#include "tools/TFormCamF.h"
#include "tools/TFrmFileOrDevice_f.h"

namespace {
// Shows a window beside the main one; an open one only comes forward.
void showModeless(QWidget *window)
{
    window->show();
    window->raise();
    window->activateWindow();
}
} // namespace

ProgramWindows::ProgramWindows(DlnaHooks dlna) : m_dlna(std::move(dlna))
{
    // The main window's creation work runs first.
    m_main = std::make_unique<TFrmVelantrix_f>();
    ProgramHost &host = m_main->Host;
    QWidget *mainWindow = m_main.get();
    m_about = new Tabout_f(mainWindow);
    m_compare = new TFormOsszehasonlitF(mainWindow);
    m_rip = new TFrmFileOrDevice_f(host, mainWindow);
    m_editor = std::make_unique<TFormVideoEditorF>(host);
    m_camera = new TFormCamF(host, mainWindow);
    m_cable = new TFormCamCableF(host, mainWindow);
    m_editorSetup = std::make_unique<TFormEditorSetupF>(host);
    m_editor->setEditorSetup(m_editorSetup.get());
    // Last the hidden downloader window: never shown, its creation installs
    // the program-wide exception hook and may start the DLNA server.
    new TMain_f(&host, mainWindow, {}, m_dlna);
    wire();
}

ProgramWindows::~ProgramWindows() = default;

void ProgramWindows::wire()
{
    TFrmVelantrix_f *w = m_main.get();
    connect(w, &TFrmVelantrix_f::aboutRequested, this, &ProgramWindows::showAbout);
    connect(w, &TFrmVelantrix_f::compareRequested, m_compare, &TFormOsszehasonlitF::openFor);
    connect(w, &TFrmVelantrix_f::dvdRipRequested, m_rip, [this] { showModeless(m_rip); });
    // The exit paths stop the rip's run and its mencoder.
    connect(w, &TFrmVelantrix_f::closingRuns, m_rip, &TFrmFileOrDevice_f::RipStop);
    connect(w, &TFrmVelantrix_f::videoEditorRequested, m_editor.get(), &TFormVideoEditorF::showEditor);
    connect(w, &TFrmVelantrix_f::camRecorderRequested, m_camera, [this] { showModeless(m_camera); });
    connect(w, &TFrmVelantrix_f::camCableRequested, m_cable, [this] { showModeless(m_cable); });
    connect(w, &TFrmVelantrix_f::downloaderRequested, this, &ProgramWindows::openDownloader);
}

void ProgramWindows::showAbout()
{
    // A code that is not fit for a file name gives no file: the box keeps
    // its earlier text, as for a missing file.
    const ProgramHost &host = m_main->Host;
    m_about->loadFile(Tabout_f::aboutFilePath(host.ProgramDir, host.LangCode));
    m_about->exec();
}

void ProgramWindows::openDownloader()
{
    auto *downloader = new TMain_f(&m_main->Host, m_main.get(), {}, m_dlna);
    connect(downloader, &TMain_f::OnConverted, m_main.get(), &TFrmVelantrix_f::OnDownloaderConverted);
    downloader->exec();
}
