/*
 * Resolves a bare program name to an executable regular file. Paths::programDir() is tried first,
 * then each absolute PATH entry in order, then /usr/sbin and /usr/local/sbin, and the first match
 * wins. An empty name, or one holding '/', gives an empty result.
 */
#include "platform/ToolLookup.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace {

bool isProgram(const QString &path)
{
    QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}

} // namespace

QString findTool(const QString &name)
{
    if (name.isEmpty() || name.contains(u'/'))
        return QString();
    const QString local = Paths::programDir() + name;
    if (isProgram(local))
        return local;
    QStringList dirs = qEnvironmentVariable("PATH").split(u':', Qt::KeepEmptyParts);
    dirs << QStringLiteral("/usr/sbin") << QStringLiteral("/usr/local/sbin");
    for (const QString &dir : dirs) {
        if (dir.isEmpty() || !QDir::isAbsolutePath(dir))
            continue; // relative entries would search the current folder
        const QString candidate = Paths::withSlash(dir) + name;
        if (isProgram(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    }
    return QString();
}
