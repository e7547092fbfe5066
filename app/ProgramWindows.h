#pragma once
#include "downloader/DlnaHooks.h"

#include <QObject>
#include <memory>

class TFormCamCableF;
class TFormCamF;
class TFormEditorSetupF;
class TFormOsszehasonlitF;
class TFormVideoEditorF;
class TFrmFileOrDevice_f;
class TFrmVelantrix_f;
class Tabout_f;

// The program's windows, made once and in start-up order: the main window,
// the About box, the compare player, the DVD rip window, the video editor,
// the camera recorder, the camera cable, the editor setup and last the
// hidden downloader window. Each lives until the end. The main window asks
// for the others by its signals; they reach it only through its host.
class ProgramWindows : public QObject
{
    Q_OBJECT
public:
    // `dlna` is the downloader windows' DLNA layer (empty: the real server).
    explicit ProgramWindows(DlnaHooks dlna = {});
    ~ProgramWindows() override;

    TFrmVelantrix_f &main() const { return *m_main; }
    Tabout_f &about() const { return *m_about; }
    TFormOsszehasonlitF &compare() const { return *m_compare; }
    TFrmFileOrDevice_f &rip() const { return *m_rip; }
    TFormVideoEditorF &editor() const { return *m_editor; }
    TFormCamF &camera() const { return *m_camera; }
    TFormCamCableF &cable() const { return *m_cable; }
    TFormEditorSetupF &editorSetup() const { return *m_editorSetup; }

    // The About box with the About file of the current language, modal.
    void showAbout();
    // A new downloader window for each opening, modal; it stays, hidden,
    // after it closes (its exception hook may still write into its log).
    void openDownloader();

private:
    DlnaHooks m_dlna;
    // Top-level windows of their own (the editor hides the main window),
    // freed in the reverse order: the setup before the editor that uses
    // it, the main window last. The others are the main window's children.
    std::unique_ptr<TFrmVelantrix_f> m_main;
    std::unique_ptr<TFormVideoEditorF> m_editor;
    std::unique_ptr<TFormEditorSetupF> m_editorSetup;
    Tabout_f *m_about = nullptr;
    TFormOsszehasonlitF *m_compare = nullptr;
    TFrmFileOrDevice_f *m_rip = nullptr;
    TFormCamF *m_camera = nullptr;
    TFormCamCableF *m_cable = nullptr;

    void wire();
};
