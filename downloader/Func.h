#pragma once
#include "platform/DlnaServer.h"

#include <QString>
#include <qcoro/qcorotask.h>

class QWidget;
class TDefParams;

// The downloader's routines that talk to the system: web pages and the DLNA
// media server over the output folder.

// Opens an http or https address in the default browser. Any other address
// is not handed on; a box says so.
void OpenUrlWithDefBrowser(const QString &address);

// The DLNA server is there (it stands in for the test of the server's
// runtime). When it is not, DlnaNotInstalledBox shows how to install it.
bool DlnaServerInstalled();
void DlnaNotInstalledBox(QWidget *owner);

// (Re)starts the DLNA server over the output folder (`OutPutDir`), with its
// files in the work folder and the port of the setting "DlnaPort" (else
// 8201). Not installed: the box above and no start. The result says whether
// it serves, else why not (one line for the log).
QCoro::Task<DlnaServer::StartResult> Execute_Sdnla(TDefParams *params, QWidget *owner);

// Stops the DLNA server this module started (checked by its PID file; no
// process is stopped by name). True when one was running and is gone.
QCoro::Task<bool> KillTask(TDefParams *params);
