/*
 * Builds the library's inputs for the camera recorder and the cable as plain strings.
 * captureSource gives the v4l2 location and its options. networkPart and streamOutputOption
 * compose the ":sout" chain that shows, records and can also stream. recordingExtension and
 * baseName name the file that chain writes. None of the builders quotes or escapes what it is
 * given, so the checks screen outside text before it is spliced in. The key filters and
 * cableLocation serve the entry fields and the cable's RTP input.
 */
#include "tools/CameraCommands.h"

#include "core/Presets.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace CameraCommands {

// The index matches RecordMode: 0 is Mpeg2, 1 is Mpeg4 and 2 is H264.
QStringList recordModeCaptions()
{
    return QStringList() << QStringLiteral("Very slow Computer (MPEG2)")
                         << QStringLiteral("Slow Computer (MPEG4 - XVID)")
                         << QStringLiteral("Fast Computer (h.264)");
}

QStringList resolutionRows()
{
    // "auto" takes row 0, so the preset rows start at index 1.
    return QStringList() << QStringLiteral("auto") << Presets::toolFrameSizeRows();
}

CaptureSource captureSource(const QString &videoDevice, const QString &audioDevice,
                            const QString &size)
{
    CaptureSource s{MediaSource::location(QStringLiteral("v4l2://")), {}};
    // Without a named device libvlc opens its default camera.
    if (!videoDevice.isEmpty())
        s.options << QStringLiteral(":v4l2-dev=") + videoDevice;
    // Only a whole "WxH" counts. "640x480" adds ":v4l2-width=640" and ":v4l2-height=480". "auto",
    // an empty size or "640x480p" add no size option at all.
    static const QRegularExpression wxh(QStringLiteral("^(\\d+)x(\\d+)$"));
    const QRegularExpressionMatch m = wxh.match(size);
    if (m.hasMatch())
        s.options << QStringLiteral(":v4l2-width=") + m.captured(1)
                  << QStringLiteral(":v4l2-height=") + m.captured(2);
    if (!audioDevice.isEmpty())
        s.options << QStringLiteral(":input-slave=alsa://") + audioDevice;
    return s;
}

QString networkPart(bool streamRequested, const QString &ip, const QString &port)
{
    if (!streamRequested)
        return {};
    return QStringLiteral(",dst=rtp{mux=ts,dst=") + ip + QStringLiteral(",port=") + port
           + QStringLiteral("}");
}

QString streamOutputOption(int mode, const QString &bitrate, const QString &base,
                           const QString &network)
{
    const QString tab3 = QStringLiteral("\t\t\t");
    switch (mode) {
    case Mpeg2:
    case Mpeg4: {
        // Mpeg2 and Mpeg4 differ only in video codec and extension; both use 25 fps and MPEG audio
        // at 128 kbit/s, stereo, 44.1 kHz. For Mpeg2, bitrate "2000", base "/rec/a" and no
        // network, the file stage reads "dst=/rec/a.mpg}'}". The bitrate and base go in unquoted,
        // inside the single quote opened before transcode.
        const QString transcode = mode == Mpeg2 ? QStringLiteral("dst='transcode{vcodec=mp2v,fps=25,vb=")
                                                : QStringLiteral("dst='transcode{vcodec=mp4v,fps=25,vb=");
        const QString file = mode == Mpeg2 ? QStringLiteral(".mpg}") : QStringLiteral(".avi}");
        return QStringLiteral(":sout=#duplicate{") + tab3 + QStringLiteral("dst=display,") + tab3
               + transcode + bitrate
               + QStringLiteral(",scale=1,acodec=mpga,ab=128,channels=2,samplerate=44100}"
                                ":duplicate{dst=standard{access=file,dst=")
               + base + file + network + QStringLiteral("'}");
    }
    // H264 uses 29 fps, x264 with fixed VBV settings and mp4a audio. The file is muxed as MP4 yet
    // named ".avi", which matches recordingExtension for this mode.
    case H264:
        // One ":" between the transcode and the file stage: with two, libvlc
        // puts an empty stage between them and the file gets no streams.
        return QStringLiteral(":sout=#duplicate{") + tab3 + QStringLiteral("dst=display,")
               + QStringLiteral("\t\t ") + QStringLiteral("dst='transcode{vcodec=h264,fps=29,vb=")
               + bitrate
               + QStringLiteral(",venc=x264{vbv-maxrate=12000, vbv-bufsize=4000, bpyramid=none, "
                                "weightp=0},scale=1,acodec=mp4a,ab=128,channels=2,samplerate=44100}"
                                ":duplicate{dst=standard{access=file,mux=mp4,dst=")
               + base + QStringLiteral(".avi}") + network + QStringLiteral("'}");
    // An unknown mode yields an empty option, as recordingExtension does for the same mode.
    default:
        return {};
    }
}

// With kMuxWaitMs at 5000 this yields "--sout-mux-caching=5000".
QString muxWaitArgument() { return QStringLiteral("--sout-mux-caching=%1").arg(kMuxWaitMs); }

bool reportsLostStream(const QString &libraryLine)
{
    // This is a plain, case-sensitive substring match anywhere in the line.
    return libraryLine.contains(QLatin1String("cannot add a new stream"));
}

QString recordingExtension(int mode)
{
    switch (mode) {
    case Mpeg2:
        return QStringLiteral(".mpg");
    case Mpeg4:
    case H264:
        return QStringLiteral(".avi");
    default:
        return {};
    }
}

QString baseName(const QString &folder, const QDateTime &now)
{
    // The time text appears twice. At 14:05:09 the name is the folder, "/", the date,
    // "-14-05-09-14-05-09". A folder ending in "/" gives a doubled slash.
    return folder + QLatin1Char('/') + now.toString(QStringLiteral("yyyy-MM-dd-HH-mm-ss"))
           + QLatin1Char('-') + now.toString(QStringLiteral("HH-mm-ss"));
}

bool isBitrate(const QString &text)
{
    // "[0-9]" is ASCII only, so digits of other scripts fail, and so does empty text. There is no
    // upper bound: "99999999999" passes.
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    return digits.match(text).hasMatch();
}

bool isIpv4Address(const QString &text)
{
    static const QRegularExpression quad(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch m = quad.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}

bool isPort(const QString &text)
{
    // At most five digits keeps toInt in range before the bounds check. "0" and "65536" fail the
    // bounds, while "00080" passes as 80.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    if (!digits.match(text).hasMatch())
        return false;
    const int port = text.toInt();
    return port >= 1 && port <= 65535;
}

QString storageFolderProblem(const QString &folder, const LangLookup &text)
{
    // The order fixes which message wins: no folder, then a refused character, then missing, then
    // read-only. The last two fill their %1 with the folder.
    if (folder.isEmpty())
        return text(QStringLiteral("CamNoStorageFolder"));
    for (const QChar c : kFolderRefused)
        if (folder.contains(c))
            return text(QStringLiteral("CamFolderRefusedChars"));
    const QFileInfo info(folder);
    if (!info.isDir())
        return text(QStringLiteral("CamFolderMissing")).arg(folder);
    if (!info.isWritable())
        return text(QStringLiteral("CamFolderReadOnly")).arg(folder);
    return {};
}

namespace {
bool controlKey(QChar c) { return c.category() == QChar::Other_Control; }
// This accepts every Unicode number category, so Arabic-Indic digits, Roman numerals or "½" pass
// while typing. isBitrate and isPort still refuse them later.
bool numberCategory(QChar c)
{
    return c.category() == QChar::Number_DecimalDigit || c.category() == QChar::Number_Letter
           || c.category() == QChar::Number_Other;
}
} // namespace

bool numberKey(QChar c) { return controlKey(c) || numberCategory(c); }
// Only "." is added to the number keys, so a ":" cannot be typed into an address field.
bool addressKey(QChar c) { return numberKey(c) || c == QLatin1Char('.'); }

QString cableLocation(const QString &ip, const QString &port)
{
    return QStringLiteral("rtp://") + ip + QLatin1Char(':') + port;
}

} // namespace CameraCommands
