#pragma once
#include "core/VideoReszletek.h"
#include "editor/EditorRules.h"

#include <QFileInfo>

// A timeline clip of `source` from `start` for `duration` tenths, made as
// "Cut selection" makes it.
inline TEditedElement renderClip(const QString &source, qint64 start, qint64 duration)
{
    TVideoReszletek s;
    s.VideoPath = source;
    s.VideoName = QFileInfo(source).fileName();
    return EditorRules::makeClip(s, start, start + duration, QString());
}
