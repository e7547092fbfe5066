#include "common/OutputFiles.h"

#include <QFileInfo>
#include <QStringList>

QString temporaryOutputPath(const QString &outputPath)
{
    const QFileInfo out(outputPath);
    const QString suffix = out.suffix();
    const QString stem = suffix.isEmpty() ? out.fileName() : out.completeBaseName();
    return out.absolutePath() + QStringLiteral("/.") + stem + QStringLiteral(".converting")
           + (suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix);
}

QString freeBaseName(const QString &base, const QString &extension)
{
    if (!QFileInfo::exists(base + extension))
        return base;
    for (int n = 2;; ++n) {
        const QString candidate = base + QLatin1Char('-') + QString::number(n);
        if (!QFileInfo::exists(candidate + extension))
            return candidate;
    }
}

QString unusedFileName(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    if (suffix.isEmpty() || info.fileName() == QLatin1Char('.') + suffix)
        return freeBaseName(path, QString());
    const QString extension = QLatin1Char('.') + suffix;
    return freeBaseName(path.chopped(extension.size()), extension) + extension;
}

bool outputPrefixAllowed(const QString &prefix) { return !prefix.contains(QLatin1Char('/')); }

namespace {

const QStringList &writeFailureMarkers()
{
    // ffmpeg: "Error closing file out.avi: No space left on device",
    // "Error writing trailer of out.mp4: ..."; mencoder: "Error writing file"
    // and the system's own words for a full or read-only disk.
    static const QStringList markers = {
        QStringLiteral("No space left on device"), QStringLiteral("Error closing file"),
        QStringLiteral("Error writing trailer"),   QStringLiteral("Error writing file"),
        QStringLiteral("Disk quota exceeded"),     QStringLiteral("Read-only file system"),
        QStringLiteral("File too large"),
    };
    return markers;
}

} // namespace

bool reportsWriteFailure(QStringView output)
{
    for (const QString &marker : writeFailureMarkers())
        if (output.contains(marker))
            return true;
    return false;
}

qsizetype writeFailureMarkerLength()
{
    qsizetype longest = 0;
    for (const QString &marker : writeFailureMarkers())
        longest = std::max(longest, marker.size());
    return longest;
}
