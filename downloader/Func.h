#pragma once
#include <QString>

// Opens an http or https address in the default browser. Any other address
// is not handed on; a box says so. (The DLNA server is run through
// platform/DlnaServer.h.)
void OpenUrlWithDefBrowser(const QString &address);
