#pragma once
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

// What the window needs of the DLNA server. Empty hooks use the real
// server (minidlnad); tests give a stand-in.
struct DlnaHooks
{
    std::function<bool()> installed;
    // Starts or restarts the server over `folder`; resolves to "" when it
    // started, else to the line to log.
    std::function<QCoro::Task<QString>(QString workDir, QString folder, int port)> start;
    std::function<QCoro::Task<>(QString workDir)> stop;
};
