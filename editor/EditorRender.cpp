#include "editor/EditorRender.h"

#include "core/WebServices.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace EditorRender {

namespace {

// The bitrate doubled, as maximum rate and buffer size ("1800k").
QString doubledRate(const RenderSetup &setup)
{
    return QString::number(setup.bitrate.toLongLong() * 2) + QLatin1Char('k');
}

} // namespace

QString extension(RenderPass pass)
{
    return pass == RenderPass::DivX ? QStringLiteral(".avi") : QStringLiteral(".mpg");
}

bool setupUsable(const RenderSetup &setup)
{
    if (setup.outputFolder.isEmpty() || !QFileInfo(setup.outputFolder).isDir())
        return false;
    bool whole = false;
    setup.bitrate.toLongLong(&whole);
    if (!whole)
        return false;
    return setup.processType == 0 || setup.processType == 1;
}

QString nextPrefix(const QString &prefix, int count)
{
    return prefix + QLatin1Char('_') + QString::number(count);
}

float seconds(qint64 tenths)
{
    return float(tenths) / 10.0f;
}

QString number(float value)
{
    return QString::number(double(value), 'f', 6);
}

qint64 fadeOutFrame(qint64 durationTenths)
{
    return std::max<qint64>(0, durationTenths * 25 / 10 - 35);
}

QString clipFilter(const TEditedElement &clip)
{
    QString f;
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
    return workFolder + QStringLiteral("clip_") + QString::number(position) + extension(pass);
}

QStringList cutArguments(RenderPass pass, const TEditedElement &clip, const RenderSetup &setup,
                         bool silentSource, const QString &workFile)
{
    const bool divx = pass == RenderPass::DivX;
    const QString rate = doubledRate(setup);
    QStringList a;
    a << QStringLiteral("-ss") << number(seconds(clip.StartTenths)) << QStringLiteral("-t")
      << number(seconds(clip.DurationTenths)) << QStringLiteral("-y") << QStringLiteral("-i")
      << clip.SourceFile;
    if (silentSource) // without a track of its own the DivX join would go silent from here on
        a << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
          << QStringLiteral("anullsrc=r=44100:cl=stereo") << QStringLiteral("-map")
          << QStringLiteral("0:v:0") << QStringLiteral("-map") << QStringLiteral("1:a:0")
          << QStringLiteral("-shortest");
    const QString filter = clipFilter(clip);
    if (!filter.isEmpty())
        a << QStringLiteral("-filter:v") << filter;
    if (divx)
        a << QStringLiteral("-vcodec") << QStringLiteral("libxvid");
    a << QStringLiteral("-b") << setup.bitrate + QLatin1Char('k') << QStringLiteral("-async")
      << QStringLiteral("1") << QStringLiteral("-r") << setup.fps;
    if (divx)
        a << QStringLiteral("-acodec") << QStringLiteral("libmp3lame");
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
        list += w + QLatin1Char('|');
    return list;
}

QStringList joinArguments(RenderPass pass, float totalSeconds, const QString &soundTrack,
                          const QStringList &workFiles, const RenderSetup &setup,
                          const QString &output)
{
    const bool sound = !soundTrack.trimmed().isEmpty();
    const QString rate = doubledRate(setup);
    QStringList a;
    a << QStringLiteral("-ss") << QStringLiteral("0") << QStringLiteral("-t")
      << number(totalSeconds) << QStringLiteral("-y");
    if (sound)
        a << QStringLiteral("-i") << soundTrack;
    a << QStringLiteral("-i") << concatInput(workFiles);
    if (sound) // the picture from the clips, the sound (any track, mono too) from the track
        a << QStringLiteral("-map") << QStringLiteral("1:v:0") << QStringLiteral("-map")
          << QStringLiteral("0:a:0?");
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
    return setup.outputFolder + QLatin1Char('/') + prefix + extension(pass);
}

QString pictureWorkFile(const QString &workFolder)
{
    return workFolder + QStringLiteral("pictureTo.mpg");
}

QString pictureVideo(const QString &workFolder, const QString &picturePath)
{
    return workFolder + QFileInfo(picturePath).fileName() + QStringLiteral("To2.mpg");
}

QStringList convertArguments(const QString &picturePath, const QString &workFile)
{
    QStringList a;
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
    const QString base = WebServices([webServiceBase] { return webServiceBase; }).base();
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
