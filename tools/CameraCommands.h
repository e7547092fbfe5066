#pragma once
#include "common/MediaSource.h"
#include "tools/LangLookup.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The rules of the camera recorder and the camera cable that know nothing of
// windows: capture locations and options, stream-output chains, recording
// names and the checks that keep outside text out of a chain.
namespace CameraCommands {

enum RecordMode { Mpeg2 = 0, Mpeg4 = 1, H264 = 2 };

// Captions of the record modes, by index.
QStringList recordModeCaptions();
// Rows of the camera's resolution list ("auto", then width x height).
QStringList resolutionRows();

// The camera and microphone as a media location with its options in order:
// "v4l2://" with ":v4l2-dev=" (when a device is named), ":v4l2-width=" and
// ":v4l2-height=" for a "WxH" size (none for "auto" or no size), and
// ":input-slave=alsa://<pcm>" only when a microphone is chosen.
struct CaptureSource
{
    MediaSource source;
    QStringList options;
};
CaptureSource captureSource(const QString &videoDevice, const QString &audioDevice,
                            const QString &size);

// ",dst=rtp{mux=ts,dst=IP,port=PORT}" when streaming, else empty.
QString networkPart(bool streamRequested, const QString &ip, const QString &port);

// The ":sout=" option of a record mode (TABs included); empty for an unknown
// mode. `bitrate` in kbit/s, `base` the base name, `network` its RTP part.
QString streamOutputOption(int mode, const QString &bitrate, const QString &base,
                           const QString &network);
// The instance argument that lets a recording's muxers wait this long (in
// stream time) for the streams before they write: an AVI or MP4 muxer that
// has begun cannot take a stream any more, and on a busy machine, or with
// a camera slower to open than its microphone, the picture came more than
// the library's default 1.5 s after the sound and was lost.
inline constexpr int kMuxWaitMs = 5000;
QString muxWaitArgument();
// True for the library's error line that says a stream came too late for
// its muxer: the recording (or the stream sent) lacks the picture or the
// sound.
bool reportsLostStream(const QString &libraryLine);

// ".mpg" for mode 0, ".avi" for modes 1 and 2, empty otherwise.
QString recordingExtension(int mode);

// folder "/" yyyy-MM-dd-HH-mm-ss "-" HH-mm-ss: the date and time, then the
// long time text (hours, minutes and seconds, without a zone), with "-" in
// place of the time separator, which cannot stand in a file name.
QString baseName(const QString &folder, const QDateTime &now);

// Checks of text that goes into a chain or a location. Typing is filtered,
// pasting is not, so each is checked before a pipeline is built.
bool isBitrate(const QString &text);    // ASCII digits only, at least one
bool isIpv4Address(const QString &text); // four dotted numbers 0..255
bool isPort(const QString &text);        // 1..65535
// Characters a storage folder may not hold: they end a value in a chain
// whatever the quoting, and the library unescapes a backslash, so the file
// would land elsewhere.
inline const QString kFolderRefused = QStringLiteral(",{}'\"\\");
// Empty when the folder may take a recording (chosen, no refused character,
// there, writable); else the message to show.
QString storageFolderProblem(const QString &folder, const LangLookup &text);

// Key filters: true when a typed character is kept. Control keys
// (Backspace, Delete, shortcuts such as Ctrl+V) always pass.
bool numberKey(QChar c);
bool addressKey(QChar c); // numbers and "."

// The cable's location: "rtp://" ip ":" port.
QString cableLocation(const QString &ip, const QString &port);

} // namespace CameraCommands
