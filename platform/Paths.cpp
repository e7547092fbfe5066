#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString g_programDir;

bool isWritableDir(const QString &dir)
{
    QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

// `source` written over `target` in one step, with the source's time.
void copyWithTime(const QFileInfo &source, const QString &target)
{
    QFile in(source.absoluteFilePath());
    if (!in.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        return;
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        return;
    QFile done(target);
    if (done.open(QIODevice::ReadOnly))
        done.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
}

} // namespace

namespace Paths {

QString withSlash(const QString &dir)
{
    QString d = QDir::cleanPath(dir);
    if (!d.endsWith(u'/'))
        d += u'/';
    return d;
}

void setProgramDir(const QString &dir) { g_programDir = withSlash(dir); }

SeedStep seedStepFor(const QString &fileName, bool copyExists, const QDateTime &shippedTime,
                     const QDateTime &copyTime)
{
    if (!copyExists)
        return SeedStep::Copy;
    // The settings are the user's own, whatever is shipped.
    if (fileName == QLatin1String("velantrix.ini"))
        return SeedStep::Keep;
    return shippedTime.isValid() && copyTime.isValid() && shippedTime > copyTime ? SeedStep::Refresh
                                                                                : SeedStep::Keep;
}

void seedShippedFiles(const QString &shipped, const QString &target)
{
    const QString dir = withSlash(target);
    QDir().mkpath(dir);
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const QFileInfo &f : QDir(shipped).entryInfoList(QDir::Files)) {
        if (f.fileName() == exe || f.isExecutable())
            continue;
        const QFileInfo copy(dir + f.fileName());
        if (copy.exists() && !copy.isFile())
            continue; // not ours to replace
        if (seedStepFor(f.fileName(), copy.exists(), f.lastModified(), copy.lastModified()) != SeedStep::Keep)
            copyWithTime(f, copy.absoluteFilePath());
    }
}

QString programDir()
{
    if (!g_programDir.isEmpty())
        return g_programDir;
    const QString exeDir = withSlash(QCoreApplication::applicationDirPath());
    if (isWritableDir(exeDir)) {
        g_programDir = exeDir;
    } else {
        g_programDir = withSlash(localAppData() + QStringLiteral("ZuvoVideoConverter"));
        seedShippedFiles(exeDir, g_programDir);
    }
    return g_programDir;
}

QString localAppData()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

QString documents()
{
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation));
}

} // namespace Paths
