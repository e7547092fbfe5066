// The conversion list: adding, removing, clearing items and the hand-over
// from the downloader.
#include "app/TFrmVelantrix_f.h"

#include "core/TFrKezelorekordF.h"

void TFrmVelantrix_f::setupListHandlers() {}
void TFrmVelantrix_f::AddFileToList(const QString &) {}
TFrKezelorekordF *TFrmVelantrix_f::ListabaPakol(const TVideoReszletek &) { return nullptr; }
void TFrmVelantrix_f::RecountItems() {}
void TFrmVelantrix_f::OnDownloaderConverted(const QString &) {}
QList<TFrKezelorekordF *> TFrmVelantrix_f::itemFrames() const
{
    QList<TFrKezelorekordF *> frames;
    for (const auto &f : m_frames)
        if (f)
            frames << f.data();
    return frames;
}
void TFrmVelantrix_f::parkBanner() {}
void TFrmVelantrix_f::restoreBanner() {}
void TFrmVelantrix_f::ToolButton1Click() {}
void TFrmVelantrix_f::ToolButton7Click() {}
void TFrmVelantrix_f::ToolButton12Click() {}
void TFrmVelantrix_f::PanelClick() {}
