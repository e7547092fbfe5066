#pragma once
#include <QString>

// The one way to find an external program: the program folder first, then
// the folders of PATH (and /usr/sbin for system daemons such as the DLNA
// server). The current folder is never searched, not even through an empty
// or "." entry of PATH. Returns the absolute path, or an empty text.
QString findTool(const QString &name);
