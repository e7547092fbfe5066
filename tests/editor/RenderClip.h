#pragma once
#include "core/VideoReszletek.h"
#include "editor/EditorRules.h"

#include <QFileInfo>

// The source list's record of the file `path`.
inline TVideoReszletek sourceVideo(const QString &path)
{
    TVideoReszletek s;
    s.VideoPath = path;
    s.VideoName = QFileInfo(path).fileName();
    return s;
}

// A timeline clip of `source` from `start` for `duration` tenths, made as
// "Cut selection" makes it.
inline TEditedElement renderClip(const QString &source, qint64 start, qint64 duration)
{
    return EditorRules::makeClip(sourceVideo(source), start, start + duration, QString());
}
