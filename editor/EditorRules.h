#pragma once
#include "editor/TEditedElement.h"

#include <QString>
#include <QStringList>

struct TVideoReszletek;

// The editor's rules that know nothing of its windows: the setup lists, the
// source file filter, time units and how a clip is named and captioned.
namespace EditorRules {

// "Video Output resolution:" rows; rows 0 and 12 are both "800x600".
QStringList resolutionRows();
// "Video bitrate:" rows in kbit/s: 130 rows, from "50" by 50 past 4000, by
// 200 past 10000, then by 1000.
QStringList bitrateRows();
// "Video FPS:" rows; rows 0 and 5 are both "25".
QStringList fpsRows();
// The bitrate row shown before anything is restored, and whenever the stored
// row is "0", no whole number or outside the list.
constexpr int kDefaultBitrateRow = 17;

// Rows to show for stored texts (`count` rows in the control).
int bitrateRowFor(const QString &stored, int count);
// The process type: no whole number or negative gives DivX (row 0), beyond
// the end the last row.
int processTypeRowFor(const QString &stored, int count);

// The source chooser's filter in the form "display text|patterns".
QString sourceFileFilter();

// The slider counts tenths of a second, the player milliseconds.
inline qint64 tenthsToMs(qint64 tenths) { return tenths * 100; }
inline qint64 msToTenths(qint64 ms) { return ms / 100; } // truncates toward zero

// holiday.avi cut from 125 to 480 tenths is "holiday.avi-125-480".
QString clipId(const QString &sourceName, qint64 startTenths, qint64 endTenths);

// A clip of the source between the marks, with its id, length, captions and
// the text of its picture path (`programDir` ends in '/').
TEditedElement makeClip(const TVideoReszletek &source, qint64 startTenths, qint64 endTenths,
                        const QString &programDir);

// The work folder of the editor: program folder + "videos/tmp/".
QString workFolder(const QString &programDir);

// " Fade in, Fade out, Mirror, Deshake" for all four; empty for none.
QString effectLine(const TEditedElement &clip);

} // namespace EditorRules
