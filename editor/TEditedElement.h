#pragma once
#include <QImage>
#include <QString>

// One clip on the editor's timeline: a stretch of a source video between
// two cut marks, in tenths of a second, with its effects. Owned by the
// editor and carried by its timeline item.
struct TEditedElement
{
    QString SourceFile;        // full path of the source video
    QString SourceName;        // its file name
    QString ClipId;            // SourceName + "-" + start + "-" + end, in tenths (holiday.avi-125-480)
    qint64 StartTenths = 0;    // the slider's selection start
    qint64 EndTenths = 0;      // the slider's selection end
    qint64 DurationTenths = 0; // EndTenths - StartTenths (may be negative)
    QString BitmapPath;        // program folder + "videos/tmp/" + ClipId + ".bmp" (kept as text)
    QString LengthCaption;     // "length: " + DurationTenths
    QString IdCaption1, IdCaption2, IdCaption3; // ClipId characters 1-30, 31-60, 61-90
    bool FadeInOn = false;
    bool FadeOutOn = false;
    bool MirrorOn = false;
    bool DeshakeOn = false;
    unsigned Fps = 25;         // the frame rate the fades assume
    QImage Thumbnail;          // the clean 200x200 picture every redraw starts from
};
