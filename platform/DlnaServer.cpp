#include "platform/DlnaServer.h"

#include "common/HttpClient.h"
#include "common/SafeFileWrite.h"
#include "platform/ToolLookup.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <chrono>
#include <qcoro/qcorotimer.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace DlnaServer {

namespace {

QString dlnaDir(const QString &workDir)
{
    QString d = workDir;
    if (!d.endsWith(u'/'))
        d += u'/';
    return d + QStringLiteral("dlna/");
}

QString outputPath(const QString &workDir)
{
    return dlnaDir(workDir) + QStringLiteral("minidlnad.out");
}

// A path goes into the config as one line: CR, LF or NUL would add lines.
bool isOneLine(const QString &text)
{
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

// minidlnad reads its config in pieces of 1 KiB: a longer line is cut and
// its rest read as an option of its own. A line, with its line break, must
// fit in one piece.
constexpr qsizetype kMaxConfigLineBytes = 1023;

bool fitsConfigLine(const QString &key, const QString &value)
{
    return key.size() + 1 + value.toLocal8Bit().size() + 1 <= kMaxConfigLineBytes;
}

QString mediaDirValue(const QString &folder) { return QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); }

// The text with its line breaks and NULs made visible, for a log line.
QString shown(QString text)
{
    text.replace(u'\r', QStringLiteral("\\r"));
    text.replace(u'\n', QStringLiteral("\\n"));
    text.replace(QChar(0), QStringLiteral("\\0"));
    return text;
}

// Blanks instead of control characters, for free texts of the config.
QString oneLineText(QString text)
{
    for (QChar &c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            c = u' ';
    return text.trimmed();
}

QByteArray readSmall(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(64 * 1024);
}

// Alive: the process exists and is no zombie.
bool alive(qint64 pid)
{
    const QByteArray stat = readSmall(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty())
        return false;
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0 || close + 2 >= stat.size())
        return false;
    const char state = stat.at(close + 2);
    return state != 'Z' && state != 'X';
}

qint64 pidInFile(const QString &path)
{
    bool ok = false;
    const qint64 pid = readSmall(path).trimmed().toLongLong(&ok);
    return ok && pid > 1 ? pid : 0;
}

// The process is minidlnad, run by this user, with our config.
bool isOurServer(qint64 pid, const QString &config)
{
    if (!alive(pid))
        return false;
    // Its program: /proc/<pid>/exe (" (deleted)" after a package update).
    QString exe = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    const QString tool = findTool(QStringLiteral("minidlnad"));
    const QString toolPath = tool.isEmpty() ? QString() : QFileInfo(tool).canonicalFilePath();
    if (toolPath.isEmpty() ? QFileInfo(exe).fileName() != u"minidlnad" : exe != toolPath)
        return false;
    // Its owner: the real user id of the status file.
    const QList<QByteArray> status = readSmall(QStringLiteral("/proc/%1/status").arg(pid)).split('\n');
    bool mine = false;
    for (const QByteArray &line : status) {
        if (line.startsWith("Uid:")) {
            const QList<QByteArray> ids = line.mid(4).simplified().split(' ');
            mine = !ids.isEmpty() && ids.first().toLongLong() == qint64(::getuid());
            break;
        }
    }
    if (!mine)
        return false;
    // Its command line names our config after "-f".
    const QList<QByteArray> args = readSmall(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
    for (qsizetype i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-f" && QString::fromLocal8Bit(args[i + 1]) == config)
            return true;
    return false;
}

// The line that tells best why the server ended: the last fatal or error
// line of what it wrote in this run, else its last line.
QString lastLogLine(const QString &workDir, qint64 logOffset)
{
    QByteArray text = readSmall(outputPath(workDir));
    QFile log(logPath(workDir));
    if (log.open(QIODevice::ReadOnly)) {
        log.seek(logOffset);
        text += '\n' + log.read(64 * 1024);
    }
    QString last, worst;
    for (const QByteArray &raw : text.split('\n')) {
        const QString line = oneLineText(QString::fromLocal8Bit(raw));
        if (line.isEmpty())
            continue;
        last = line;
        if (line.contains(QLatin1String("fatal:")) || line.contains(QLatin1String("error:")))
            worst = line;
    }
    return worst.isEmpty() ? last : worst;
}

// A device description is a few KiB; more is not the server's answer.
constexpr qint64 kMaxRootDescBytes = 1024 * 1024;

QCoro::Task<bool> answersRootDesc(HttpClient &http, int port)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/rootDesc.xml").arg(port));
    const HttpResult answer = co_await http.get(url, 500, kMaxRootDescBytes);
    co_return answer.ok && answer.status == 200 && answer.body.contains("<root");
}

// A start that did not happen: the English message and its lang.ini key.
void refuse(StartResult &result, const QString &key, const QString &english, const QStringList &details = {})
{
    result.messageKey = key;
    result.details = details;
    result.message = result.messageIn(english);
}

} // namespace

bool installed() { return !findTool(QStringLiteral("minidlnad")).isEmpty(); }

QString StartResult::messageIn(const QString &keyText) const
{
    // One arg() call fills all places at once: a detail holding "%2" stays as it is.
    switch (details.size()) {
    case 0: return keyText;
    case 1: return keyText.arg(details.at(0));
    default: return keyText.arg(details.at(0), details.at(1));
    }
}

QString notInstalledMessage()
{
    return QStringLiteral("The DLNA server is not installed: install the Debian package minidlna.");
}

int portFromSetting(const QString &text)
{
    bool ok = false;
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port < 65536 ? port : kDefaultPort;
}

QString configPath(const QString &workDir) { return dlnaDir(workDir) + QStringLiteral("minidlna.conf"); }
QString pidFilePath(const QString &workDir) { return dlnaDir(workDir) + QStringLiteral("minidlnad.pid"); }
QString logPath(const QString &workDir) { return dlnaDir(workDir) + QStringLiteral("minidlna.log"); }

qint64 runningPid(const QString &workDir)
{
    const qint64 pid = pidInFile(pidFilePath(workDir));
    return pid && isOurServer(pid, configPath(workDir)) ? pid : 0;
}

QCoro::Task<StopResult> stop(QString workDir)
{
    StopResult result;
    const QString pidFile = pidFilePath(workDir);
    if (!QFile::exists(pidFile))
        co_return result;
    const qint64 pid = pidInFile(pidFile);
    if (!pid || !isOurServer(pid, configPath(workDir))) {
        // Stale: the server would refuse to start while it names a live process.
        QFile::remove(pidFile);
        co_return result;
    }
    result.wasRunning = true;
    ::kill(pid_t(pid), SIGTERM);
    QElapsedTimer clock;
    clock.start();
    while (alive(pid) && clock.elapsed() < 2000)
        co_await QCoro::sleepFor(10ms);
    if (alive(pid)) {
        result.killed = true;
        ::kill(pid_t(pid), SIGKILL);
        clock.restart();
        while (alive(pid) && clock.elapsed() < 1000)
            co_await QCoro::sleepFor(10ms);
    }
    result.stopped = !alive(pid);
    if (result.stopped && pidInFile(pidFile) == pid)
        QFile::remove(pidFile);
    co_return result;
}

QCoro::Task<StartResult> start(Options options)
{
    StartResult result;
    const QString tool = findTool(QStringLiteral("minidlnad"));
    if (tool.isEmpty()) {
        refuse(result, kNotInstalledKey, notInstalledMessage());
        co_return result;
    }
    const QString folder = options.mediaDir;
    if (folder.isEmpty() || !isOneLine(folder) || !QDir::isAbsolutePath(folder)
        || !fitsConfigLine(QStringLiteral("media_dir"), mediaDirValue(folder))) {
        refuse(result, QStringLiteral("DlnaFolderNotUsable"),
               QStringLiteral("DLNA server not started: the folder must be an absolute path on one line: %1"),
               QStringList() << shown(folder));
        co_return result;
    }
    // The longest line made of the work folder is db_dir's.
    if (options.workDir.isEmpty() || !isOneLine(options.workDir) || !QDir::isAbsolutePath(options.workDir)
        || !fitsConfigLine(QStringLiteral("db_dir"), dlnaDir(options.workDir) + QStringLiteral("db"))) {
        refuse(result, QStringLiteral("DlnaWorkFolderNotUsable"),
               QStringLiteral("DLNA server not started: the work folder must be an absolute path on one line: %1"),
               QStringList() << shown(options.workDir));
        co_return result;
    }
    if (!QFileInfo(folder).isDir()) {
        refuse(result, QStringLiteral("DlnaFolderMissing"),
               QStringLiteral("DLNA server not started: the folder does not exist: %1"), QStringList() << folder);
        co_return result;
    }

    const QString workDir = options.workDir;
    co_await stop(workDir);

    const QString dir = dlnaDir(workDir);
    if (!QDir().mkpath(dir + QStringLiteral("db"))) {
        refuse(result, QStringLiteral("DlnaCannotMakeFolder"),
               QStringLiteral("DLNA server not started: cannot make the folder %1"), QStringList() << dir);
        co_return result;
    }
    QString conf;
    conf += QStringLiteral("media_dir=") + mediaDirValue(folder) + u'\n';
    conf += QStringLiteral("port=%1\n").arg(options.port);
    conf += QStringLiteral("db_dir=") + dir + QStringLiteral("db\n");
    conf += QStringLiteral("log_dir=") + QDir::cleanPath(dir) + u'\n';
    conf += QStringLiteral("friendly_name=") + oneLineText(options.friendlyName) + u'\n';
    conf += QStringLiteral("inotify=yes\n");
    const QString iface = oneLineText(options.networkInterface);
    if (!iface.isEmpty())
        conf += QStringLiteral("network_interface=") + iface + u'\n';
    const QString written = writeFileSafely(configPath(workDir), conf.toLocal8Bit());
    if (!written.isEmpty()) {
        refuse(result, QStringLiteral("DlnaCannotWrite"), QStringLiteral("DLNA server not started: cannot write %1: %2"),
               QStringList() << configPath(workDir) << oneLineText(written));
        co_return result;
    }

    const qint64 logOffset = QFileInfo(logPath(workDir)).size();
    QProcess process;
    process.setProgram(tool);
    process.setArguments(QStringList() << QStringLiteral("-S") << QStringLiteral("-f") << configPath(workDir)
                                       << QStringLiteral("-P") << pidFilePath(workDir) << QStringLiteral("-r"));
    process.setWorkingDirectory(dir);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(outputPath(workDir));
    process.setStandardErrorFile(outputPath(workDir), QIODevice::Append);
    qint64 pid = 0;
    if (!process.startDetached(&pid) || pid <= 0) {
        refuse(result, QStringLiteral("DlnaNotStarted"), QStringLiteral("DLNA server not started: %1"),
               QStringList() << process.errorString());
        co_return result;
    }

    HttpClient http;
    http.setProxyUsed(false);
    http.setTimeoutOnSilence(true);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        if (!alive(pid)) {
            refuse(result, QStringLiteral("DlnaNotStarted"), QStringLiteral("DLNA server not started: %1"),
                   QStringList() << lastLogLine(workDir, logOffset));
            co_return result;
        }
        if (co_await answersRootDesc(http, options.port)) {
            result.started = true;
            co_return result;
        }
        if (clock.elapsed() >= 2000)
            break;
        co_await QCoro::sleepFor(50ms);
    }
    // It lives but does not serve: do not leave a server that reports nothing.
    refuse(result, QStringLiteral("DlnaNoAnswer"), QStringLiteral("DLNA server not started (no answer within 2 s): %1"),
           QStringList() << lastLogLine(workDir, logOffset));
    co_await stop(workDir);
    co_return result;
}

} // namespace DlnaServer
