#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

QString g_programDir;

bool isWritableDir(const QString &dir)
{
    QFileInfo info(dir);
    return info.isDir() && info.isWritable();
}

// Copies the shipped files (not the executable) into a fresh per-user folder.
void seedFrom(const QString &shipped, const QString &target)
{
    QDir().mkpath(target);
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const QFileInfo &f : QDir(shipped).entryInfoList(QDir::Files)) {
        if (f.fileName() == exe || f.isExecutable())
            continue;
        const QString dst = target + f.fileName();
        if (!QFile::exists(dst))
            QFile::copy(f.absoluteFilePath(), dst);
    }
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

QString programDir()
{
    if (!g_programDir.isEmpty())
        return g_programDir;
    const QString exeDir = withSlash(QCoreApplication::applicationDirPath());
    if (isWritableDir(exeDir)) {
        g_programDir = exeDir;
    } else {
        g_programDir = withSlash(localAppData() + QStringLiteral("ZuvoVideoConverter"));
        seedFrom(exeDir, g_programDir);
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
