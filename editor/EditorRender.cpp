/*
 * Builds the ffmpeg and convert argument lists and file names for a two-step render. Each timeline
 * clip is cut, filtered and re-encoded into a numbered work clip, and the work clips are then
 * joined through a "concat:" input into the output file. The functions keep no state. The caller
 * checks its RenderSetup with setupUsable first, picks a CutInput from a probe of each source, and
 * afterwards compares the join's summary time with the summed expected clip lengths. The DivX pass
 * differs from the MPEG pass in its ".avi" extension and in the libxvid and libmp3lame codecs.
 */
#include "editor/EditorRender.h"

#include "core/WebServices.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>

namespace EditorRender {

namespace {

// The bitrate doubled, as maximum rate and buffer size ("1800k").
QString doubledRate(const RenderSetup &setup)
{
    // With bitrate "900" this gives "1800k". A bitrate that is not a number reads as 0 and gives
    // "0k", which setupUsable keeps from reaching a render.
    return QString::number(setup.bitrate.toLongLong() * 2) + QLatin1Char('k');
}

} // namespace

QString extension(RenderPass pass)
{
    return pass == RenderPass::DivX ? QStringLiteral(".avi") : QStringLiteral(".mpg");
}

bool setupUsable(const RenderSetup &setup)
{
    // QFileInfo of a path that does not exist is not a directory, so a typed folder that is
    // missing, or that names a file, fails here too.
    if (setup.outputFolder.isEmpty() || !QFileInfo(setup.outputFolder).isDir())
        return false;
    bool whole = false;
    // The parsed value is dropped. Only whether the whole text reads as an integer matters, so
    // "900k" or an empty text fails.
    setup.bitrate.toLongLong(&whole);
    if (!whole)
        return false;
    // processType -1, the value before a choice, stops the render like any value other than 0 and
    // 1.
    return setup.processType == 0 || setup.processType == 1;
}

QString nextPrefix(const QString &prefix, int count)
{
    // "VideoEdition" with count 2 gives "VideoEdition_2".
    return prefix + QLatin1Char('_') + QString::number(count);
}

float seconds(qint64 tenths)
{
    // 125 tenths gives 12.5; the result stays a float because the passes add clip lengths in
    // single precision.
    return float(tenths) / 10.0f;
}

QString number(float value)
{
    return QString::number(double(value), 'f', 6);
}

qint64 fadeOutFrame(qint64 durationTenths)
{
    // Tenths times 25 over 10 is the clip's frame count at 25 fps, and the fade starts 35 frames
    // before that. 100 tenths gives 250 - 35 = 215; 10 tenths gives 25 - 35, held at 0.
    return std::max<qint64>(0, durationTenths * 25 / 10 - 35);
}

QString clipFilter(const TEditedElement &clip)
{
    QString f;
    // The fade-in covers 25 frames from frame 0, one second at 25 fps.
    if (clip.FadeInOn)
        f += QStringLiteral(" fade=in:0:25,");
    if (clip.FadeOutOn)
        f += QStringLiteral(" fade=out:") + QString::number(fadeOutFrame(clip.DurationTenths))
             + QStringLiteral(":35,");
    if (clip.MirrorOn)
        f += QStringLiteral("crop=iw/2:ih:0:0,split[tmp],pad=2*iw[left]; [tmp]hflip[right]; "
                            "[left][right] overlay=W/2,");
    if (clip.DeshakeOn)
        f += QStringLiteral("deshake,");
    f.chop(1); // the last comma (nothing when no effect is on)
    return f;
}

QString workClip(const QString &workFolder, int position, RenderPass pass)
{
    // workFolder must end in a separator; position 3 of the MPEG pass gives "clip_3.mpg" inside
    // it.
    return workFolder + QStringLiteral("clip_") + QString::number(position) + extension(pass);
}

CutInput cutInputFor(const SourceStreams &source)
{
    if (!source.known)
        return CutInput::AsIs; // unreadable: cut as it is, the cut says why it fails
    // A known source with both streams, or with neither, is cut as it is.
    if (source.video && !source.audio)
        return CutInput::AddSilence;
    if (source.audio && !source.video)
        return CutInput::AddBlackPicture;
    return CutInput::AsIs;
}

double expectedClipSeconds(const TEditedElement &clip, const SourceStreams &source)
{
    const double length = double(seconds(clip.DurationTenths));
    // A negative source length means the length is unknown, so the whole clip length is expected.
    if (source.seconds < 0)
        return length;
    // A 30 s source with start 250 tenths and duration 100 tenths gives clamp(30 - 25, 0, 10) = 5
    // s. A start past the source's end gives 0.
    return std::clamp(source.seconds - double(seconds(clip.StartTenths)), 0.0, length);
}

bool joinCutShort(double madeSeconds, double expectedSeconds)
{
    // There is one second of slack. 58.5 s made against 60 expected is short (58.5 < 59); 59.2 s
    // is not.
    return madeSeconds < expectedSeconds - 1.0;
}

double summarySeconds(const QString &output)
{
    // The last line that reports a time: progress lines end in a lone CR.
    const qsizetype at = output.lastIndexOf(QLatin1String("time="));
    if (at < 0)
        return -1;
    // lastIndexOf gives -1 when no break comes before, so adding 1 makes the line start 0 for a
    // one-line output.
    const qsizetype lineStart = std::max(output.lastIndexOf(u'\n', at), output.lastIndexOf(u'\r', at)) + 1;
    // Only the final summary line carries "Lsize=" before its time.
    if (!QStringView(output).mid(lineStart, at - lineStart).contains(QLatin1String("Lsize=")))
        return -1; // a progress line, not the summary
    static const QRegularExpression time(QStringLiteral(R"(time=(\d+):(\d\d):(\d\d(?:\.\d+)?))"));
    const QRegularExpressionMatch m =
        time.match(output, at, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return -1; // "time=N/A"
    // The time is hours, minutes and seconds with a fraction: "time=00:01:02.50" gives 62.5.
    return m.captured(1).toDouble() * 3600 + m.captured(2).toDouble() * 60 + m.captured(3).toDouble();
}

QStringList cutArguments(RenderPass pass, const TEditedElement &clip, const RenderSetup &setup,
                         CutInput input, const QString &workFile)
{
    const bool divx = pass == RenderPass::DivX;
    const QString rate = doubledRate(setup);
    QStringList a;
    // Putting -ss and -t before -i makes ffmpeg seek in the input and read only the clip's span.
    a << QStringLiteral("-ss") << number(seconds(clip.StartTenths)) << QStringLiteral("-t")
      << number(seconds(clip.DurationTenths)) << QStringLiteral("-y") << QStringLiteral("-i")
      << clip.SourceFile;
    if (input == CutInput::AddSilence)
        a << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
          << QStringLiteral("anullsrc=r=44100:cl=stereo") << QStringLiteral("-map")
          << QStringLiteral("0:v:0") << QStringLiteral("-map") << QStringLiteral("1:a:0")
          << QStringLiteral("-shortest");
    else if (input == CutInput::AddBlackPicture)
        a << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
          << QStringLiteral("color=c=black:s=") + setup.frameSize + QStringLiteral(":r=") + setup.fps
          << QStringLiteral("-map") << QStringLiteral("1:v:0") << QStringLiteral("-map")
          << QStringLiteral("0:a:0") << QStringLiteral("-shortest");
    const QString filter = clipFilter(clip);
    if (!filter.isEmpty())
        a << QStringLiteral("-filter:v") << filter;
    if (divx)
        a << QStringLiteral("-vcodec") << QStringLiteral("libxvid");
    a << QStringLiteral("-b") << setup.bitrate + QLatin1Char('k') << QStringLiteral("-async")
      << QStringLiteral("1") << QStringLiteral("-r") << setup.fps;
    if (divx)
        a << QStringLiteral("-acodec") << QStringLiteral("libmp3lame");
    // Each work clip gets the same sound format (44.1 kHz stereo at 128k), frame size and rate
    // limits, so the clips match one another for the join.
    a << QStringLiteral("-ab") << QStringLiteral("128k") << QStringLiteral("-ar")
      << QStringLiteral("44100") << QStringLiteral("-ac") << QStringLiteral("2")
      << QStringLiteral("-s") << setup.frameSize << QStringLiteral("-maxrate") << rate
      << QStringLiteral("-bufsize") << rate << workFile;
    return a;
}

QString concatInput(const QStringList &workFiles)
{
    QString list = QStringLiteral("concat:");
    for (const QString &w : workFiles)
        list += QFileInfo(w).fileName() + QLatin1Char('|');
    return list;
}

QStringList joinArguments(RenderPass pass, float totalSeconds, const QString &soundTrack,
                          const QStringList &workFiles, const RenderSetup &setup,
                          const QString &output)
{
    // A track of spaces only counts as no track.
    const bool sound = !soundTrack.trimmed().isEmpty();
    const QString rate = doubledRate(setup);
    QStringList a;
    // -t cuts the join at the summed clip lengths, so a longer sound track does not lengthen the
    // output.
    a << QStringLiteral("-ss") << QStringLiteral("0") << QStringLiteral("-t")
      << number(totalSeconds) << QStringLiteral("-y");
    // The sound track becomes input 0 and the concat list input 1; the maps below depend on this
    // order.
    if (sound)
        a << QStringLiteral("-i") << soundTrack;
    a << QStringLiteral("-i") << concatInput(workFiles);
    if (sound) // the picture from the clips, the sound (any track, mono too) from the track
        a << QStringLiteral("-map") << QStringLiteral("1:v:0") << QStringLiteral("-map")
          << QStringLiteral("0:a:0?");
    // -vsync 1 duplicates or drops frames to hold the constant rate given by -r.
    a << QStringLiteral("-vsync") << QStringLiteral("1") << QStringLiteral("-async")
      << QStringLiteral("1") << QStringLiteral("-r") << setup.fps << QStringLiteral("-b")
      << setup.bitrate + QLatin1Char('k');
    if (pass == RenderPass::DivX)
        a << QStringLiteral("-vcodec") << QStringLiteral("libxvid") << QStringLiteral("-acodec")
          << QStringLiteral("libmp3lame");
    a << QStringLiteral("-maxrate") << rate << QStringLiteral("-bufsize") << rate
      << QStringLiteral("-ac") << QStringLiteral("2") << QStringLiteral("-s") << setup.frameSize
      << output;
    return a;
}

QString outputPath(const RenderSetup &setup, const QString &prefix, RenderPass pass)
{
    // The folder is used as typed, with "/" added. Folder "/home/v", prefix "VideoEdition_2" and
    // the DivX pass give "/home/v/VideoEdition_2.avi".
    return setup.outputFolder + QLatin1Char('/') + prefix + extension(pass);
}

QString pictureWorkFile(const QString &workFolder)
{
    return workFolder + QStringLiteral("pictureTo.mpg");
}

QString pictureVideo(const QString &workFolder, const QString &picturePath)
{
    // "beach.jpg" gives the work folder plus "beach.jpgTo2.mpg".
    return workFolder + QFileInfo(picturePath).fileName() + QStringLiteral("To2.mpg");
}

QStringList convertArguments(const QString &picturePath, const QString &workFile)
{
    QStringList a;
    // convert counts -delay in hundredths of a second, so 1000 holds the picture for 10 s.
    a << QStringLiteral("-delay") << QStringLiteral("1000") << QStringLiteral("-quality")
      << QStringLiteral("95") << picturePath << workFile;
    return a;
}

QStringList blankTrackArguments(const QString &blankTrack, const QString &workFile,
                                const QString &output)
{
    QStringList a;
    // The silent track (20 s) outlasts the picture video: end with the picture.
    a << QStringLiteral("-y") << QStringLiteral("-i") << blankTrack << QStringLiteral("-i")
      << workFile << QStringLiteral("-shortest") << output;
    return a;
}

QString helpPage(const QString &webServiceBase)
{
    const QString base = WebServices::usableBase(webServiceBase);
    // An empty base from usableBase yields no page.
    if (base.isEmpty())
        return {};
    return base + QStringLiteral("/langs/eng/videoconverter/#demo");
}

QString helpQuestion(const QString &page)
{
    return QStringLiteral("Open ") + page + QStringLiteral(" ?");
}

QString chosenSoundTrack(const QStringList &names, const QString &current)
{
    QString track = current;
    for (const QString &name : names)
        if (!name.isEmpty() && QFileInfo(name).isFile())
            track = name;
    return track;
}

} // namespace EditorRender
