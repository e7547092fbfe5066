/*
 * Builds the size text and list record of a source file and filters names down to existing regular
 * files.
 */
#include "core/VideoReszletek.h"

#include <QFileInfo>

QString sizeTextFor(qint64 bytes)
{
    // Integer division rounds down: 1,572,864 bytes give "1 MB", and anything under 1,048,576
    // gives " < 1 MB".
    const qint64 mb = bytes / 1024 / 1024;
    return mb == 0 ? QStringLiteral(" < 1 MB") : QString::number(mb) + QStringLiteral(" MB");
}

TVideoReszletek videoDetailsFor(const QString &path)
{
    TVideoReszletek r;
    const QFileInfo info(path);
    r.VideoName = info.fileName();
    r.VideoPath = path;
    r.SizeText = sizeTextFor(info.isFile() ? info.size() : 0);
    return r;
}

QStringList listableFiles(const QStringList &names)
{
    QStringList files;
    for (const QString &name : names)
        if (!name.isEmpty() && QFileInfo(name).isFile())
            files << name;
    return files;
}
