#pragma once
#include <QString>

// What a player plays: a file (opened as a path, never as a location, so
// "://", "#" or "?" in a file name mean nothing) or one of the program's
// own locations ("rtp://...", "v4l2://...").
struct MediaSource
{
    QString text;
    bool isFile = true;
    static MediaSource file(const QString &path) { return {path, true}; }
    static MediaSource location(const QString &mrl) { return {mrl, false}; }
};
