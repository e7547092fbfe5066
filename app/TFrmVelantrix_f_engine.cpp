// The conversion engine's handlers and its settings (output place, logo,
// still frame, expert mode).
#include "app/TFrmVelantrix_f.h"

void TFrmVelantrix_f::setupEngineHandlers() {}
void TFrmVelantrix_f::KonvertalClick() {}
bool TFrmVelantrix_f::encoderRunning() const { return false; }
void TFrmVelantrix_f::terminateEncoder() {}
void TFrmVelantrix_f::ToolButton2Click() {}
void TFrmVelantrix_f::ToolButton6Click() {}
void TFrmVelantrix_f::Button5Click() {}
void TFrmVelantrix_f::RbKonvertaltMappaClick() {}
void TFrmVelantrix_f::TeMyVideoDirChange() {}
void TFrmVelantrix_f::LogoClick() {}
void TFrmVelantrix_f::Button6Click() {}
void TFrmVelantrix_f::EdLogoPathChange() {}
void TFrmVelantrix_f::SpeedButton1Click() {}
void TFrmVelantrix_f::ChBKeplopasClick() {}
void TFrmVelantrix_f::EdKeplopasChange() {}
void TFrmVelantrix_f::ChEnabledExpertModeClick() {}
void TFrmVelantrix_f::TeExpertcmdChange() {}
void TFrmVelantrix_f::EdExpertExtensChange() {}
