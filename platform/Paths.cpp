#include "platform/Paths.h"

#include "common/SafeFileWrite.h"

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

// `source` written over `target` in one step, with the source's time.
// Returns "" when the copy is in place, else the reason (an earlier copy then
// stays as it was).
QString copyWithTime(const QFileInfo &source, const QString &target)
{
    const QString reason = copyFileSafely(source.absoluteFilePath(), target);
    if (!reason.isEmpty())
        return reason;
    QFile done(target);
    if (done.open(QIODevice::ReadOnly))
        done.setFileTime(source.lastModified(), QFileDevice::FileModificationTime);
    return QString();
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

QStringList seedShippedFiles(const QString &shipped, const QString &target)
{
    QStringList failures;
    const QString dir = withSlash(target);
    QDir().mkpath(dir);
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    for (const QFileInfo &f : QDir(shipped).entryInfoList(QDir::Files)) {
        if (f.fileName() == exe || f.isExecutable())
            continue;
        const QFileInfo copy(dir + f.fileName());
        if (copy.exists() && !copy.isFile())
            continue; // not ours to replace
        if (seedStepFor(f.fileName(), copy.exists(), f.lastModified(), copy.lastModified()) == SeedStep::Keep)
            continue;
        const QString reason = copyWithTime(f, copy.absoluteFilePath());
        if (!reason.isEmpty())
            failures << QStringLiteral("Unable to write to %1: %2").arg(copy.absoluteFilePath(), reason);
    }
    return failures;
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
        // No window is up yet; a copy that failed keeps its earlier file
        // and is tried again at the next start.
        for (const QString &failure : seedShippedFiles(exeDir, g_programDir))
            qWarning("%s", qPrintable(failure));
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
