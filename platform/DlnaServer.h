#pragma once
#include <QString>
#include <QStringList>
#include <qcoro/qcorotask.h>

// The DLNA media server (minidlnad) over one folder, so that televisions on
// the network can play the downloads. It runs as the user, with a config of
// its own in `<work>/dlna/` (config, PID file, database, log), detached: it
// outlives the window and the program, and the next start or a stop ends it.
// Only the server this program started is ever stopped: the PID file's
// process must be that minidlnad, run by this user, with our config.
namespace DlnaServer {

// The packaged system service takes 8200.
constexpr int kDefaultPort = 8201;

struct Options
{
    QString workDir;   // the module's work folder; the server's files go into its "dlna/"
    QString mediaDir;  // the shared folder: absolute, on one line
    int port = kDefaultPort;
    QString friendlyName = QStringLiteral("Zuvo YouTube Downloader");
    QString networkInterface; // empty: the server chooses
};

struct StartResult
{
    bool started = false;
    QString message; // why it did not start (one line), empty on success
    // The same reason for the window's language: the lang.ini key of the
    // message and the details that fill its %1, %2.
    QString messageKey;
    QStringList details;
    // `keyText` (the key's text in some language) with the details filled in.
    QString messageIn(const QString &keyText) const;
};

struct StopResult
{
    bool wasRunning = false; // our server was running
    bool stopped = true;     // it is gone now
    bool killed = false;     // it needed SIGKILL after 2 s
};

bool installed(); // minidlnad is there (findTool)
QString notInstalledMessage();
inline const QString kNotInstalledKey = QStringLiteral("DlnaNotInstalled"); // its lang.ini key

// The port from the text of the setting "DlnaPort"; the default when it is
// empty or no port.
int portFromSetting(const QString &text);

QString configPath(const QString &workDir);
QString pidFilePath(const QString &workDir);
QString logPath(const QString &workDir);

// The PID of our running server, or 0. A PID file that names anything else
// (no process, another program, another user, another config) is stale.
qint64 runningPid(const QString &workDir);

// Stops the old server, writes the config and starts minidlnad. Started
// means: the process lives and answers /rootDesc.xml within 2 s.
QCoro::Task<StartResult> start(Options options);

// Stops our server: SIGTERM, up to 2 s, then SIGKILL. A stale PID file is
// removed and nothing is signalled.
QCoro::Task<StopResult> stop(QString workDir);

} // namespace DlnaServer
