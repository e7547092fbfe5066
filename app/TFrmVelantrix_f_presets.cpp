// The conversion tab: preset and value lists, command templates.
#include "app/TFrmVelantrix_f.h"

void TFrmVelantrix_f::setupPresetHandlers() {}
void TFrmVelantrix_f::FillPresetLists() {}
void TFrmVelantrix_f::BuildCommandTemplates() {}
void TFrmVelantrix_f::CmbVideoBeallitasChange() {}
void TFrmVelantrix_f::CbFpsChange() {}
void TFrmVelantrix_f::vbrChange() {}
void TFrmVelantrix_f::CbSamplerChange() {}
void TFrmVelantrix_f::ComboBoxRotateChange() {}
void TFrmVelantrix_f::bitrateChange() {}
void TFrmVelantrix_f::sampleChange() {}
void TFrmVelantrix_f::CmbBastBoostChange() {}
void TFrmVelantrix_f::CbDaeabolChange() {}
void TFrmVelantrix_f::CheckBoxCuttingClick() {}
void TFrmVelantrix_f::EditStartCutChange() {}
void TFrmVelantrix_f::EditEndCutChange() {}
void TFrmVelantrix_f::SpeedButton2Click() {}
