#include "support/LogicSupport.h"

#include "common/JobRegistry.h"

#include <QElapsedTimer>
#include <qcoro/qcorotask.h>

#include "platform/Paths.h"
#include "platform/ToolLookup.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>

TempProgramDir::TempProgramDir(bool withShippedFiles)
{
    Paths::setProgramDir(m_dir.path());
    if (withShippedFiles) {
        for (const QFileInfo &f : QDir(QStringLiteral(ZVC_SOURCE_DIR "/data")).entryInfoList(QDir::Files))
            QFile::copy(f.absoluteFilePath(), path() + f.fileName());
    }
}

TempProgramDir::~TempProgramDir() = default;

QString TempProgramDir::path() const { return Paths::withSlash(m_dir.path()); }

void TempProgramDir::writeFile(const QString &name, const QByteArray &content) const
{
    QFile f(file(name));
    if (f.open(QIODevice::WriteOnly))
        f.write(content);
}

QString requireTool(const QString &name) { return findTool(name); }

QString runTool(const QString &program, const QStringList &args, int *exitCode, int timeoutMs)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(10000)) {
        if (exitCode)
            *exitCode = -1;
        return QString();
    }
    p.waitForFinished(timeoutMs);
    if (exitCode)
        *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

bool makeClip(const QString &path, double seconds, const QString &size, bool audio)
{
    const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
    if (ffmpeg.isEmpty())
        return false;
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-y"),
                     QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                     QStringLiteral("testsrc=size=%1:rate=25:duration=%2").arg(size).arg(seconds)};
    if (audio)
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << QStringLiteral("sine=frequency=440:duration=%1").arg(seconds);
    args << QStringLiteral("-pix_fmt") << QStringLiteral("yuv420p") << QStringLiteral("-shortest")
         << path;
    int code = -1;
    runTool(ffmpeg, args, &code);
    return code == 0 && QFile::exists(path);
}

void pumpEvents(int ms)
{
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

void settleJobs(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (jobs().count() > 0 && clock.elapsed() < ms)
        QCoro::waitFor(jobs().waitIdle(int(ms - clock.elapsed())));
}
