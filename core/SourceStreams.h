#pragma once
#include <QString>
#include <QStringList>

// What ffprobe tells of a media file: its streams and length. The editor
// asks it of its sources and of what it made; the conversion pass asks it
// of a source when the preset's output needs to know (see
// outputNeedsPicture()).
struct SourceStreams
{
    bool known = false;   // ffprobe read the file
    bool video = false;   // a moving picture (a cover picture of an MP3 is none)
    bool audio = false;
    double seconds = -1;  // the length, -1 when not known
};

// ffprobe's arguments for `file`, and what its JSON answer says.
QStringList probeArguments(const QString &file);
SourceStreams parseProbe(const QString &json);
