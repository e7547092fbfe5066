// Version and news check, banner, statistics upload and the web pages.
#include "app/TFrmVelantrix_f.h"

#include <QTimer>

void TFrmVelantrix_f::setupWebServices() {}
void TFrmVelantrix_f::SendUsageStatistics() {}
void TFrmVelantrix_f::newverTimer() { newver->stop(); }
void TFrmVelantrix_f::logogetTimer() { logoget->stop(); }
void TFrmVelantrix_f::Image1Click() {}
void TFrmVelantrix_f::ToolButton5Click() {}
void TFrmVelantrix_f::DonateZuvoVideoConverter2Click() {}
