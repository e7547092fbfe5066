/*
 * Supplies the rows of the editor's setup lists and the rules that turn stored texts back into
 * rows. It also holds the source chooser's filter and makeClip, which builds a timeline clip from
 * a source and two marks in tenths, with its id, length and captions. The functions are stateless;
 * the rows come from fixed texts and Presets.
 */
#include "editor/EditorRules.h"

#include "core/Presets.h"
#include "core/VideoReszletek.h"

namespace EditorRules {

QStringList resolutionRows()
{
    // "800x600" goes in front of the tool's frame sizes.
    return QStringList() << QStringLiteral("800x600") << Presets::toolFrameSizeRows();
}

QStringList bitrateRows()
{
    const qint64 open = std::numeric_limits<qint64>::max();
    // The largest qint64 as the last bound leaves the 1000 step open.
    return Presets::steppedBitrateRows(130, {{4000, 50}, {10000, 200}, {open, 1000}});
}

QStringList fpsRows()
{
    return QStringList() << QStringLiteral("25") << QStringLiteral("12.5")
                         << QStringLiteral("14.985") << QStringLiteral("23.976")
                         << QStringLiteral("24") << QStringLiteral("25") << QStringLiteral("29.97")
                         << QStringLiteral("30");
}

namespace {
bool wholeNumber(const QString &text, int &value)
{
    bool ok = false;
    // Spaces around the text are trimmed first, so " 3 " reads as 3.
    value = text.trimmed().toInt(&ok);
    return ok;
}
} // namespace

int bitrateRowFor(const QString &stored, int count)
{
    int row = 0;
    // Row 0 counts as a bad value. With 130 rows, stored "200" is out of range and gives 17; a
    // list of 17 rows or fewer gives -1 instead.
    if (!wholeNumber(stored, row) || row == 0 || row < 0 || row >= count)
        return kDefaultBitrateRow < count ? kDefaultBitrateRow : -1;
    return row;
}

int processTypeRowFor(const QString &stored, int count)
{
    int row = 0;
    if (count <= 0)
        return -1;
    // With 2 rows, "5" gives row 1 and "-1" gives row 0.
    if (!wholeNumber(stored, row) || row < 0)
        return 0;
    return row >= count ? count - 1 : row;
}

QString sourceFileFilter()
{
    const QString shown = QStringLiteral(
        "*.webm;*.avi;*.dvx;*.xvid;*.mpg;*.mpeg;*.mpe;*.wmv;*.asf;*.mp4;*.m4v;*.mov;*.qt;*.3gp;"
        "*.3g2;*.3gpp;*.mkv;*.flv;*.swf;*.vob;*.dat;*.ogg");
    // The display part lists only the video patterns, while the patterns after "|" also accept
    // "*.mp3".
    return shown + QStringLiteral("|") + shown + QStringLiteral(";*.mp3");
}

QString clipId(const QString &sourceName, qint64 startTenths, qint64 endTenths)
{
    return sourceName + QStringLiteral("-") + QString::number(startTenths) + QStringLiteral("-")
           + QString::number(endTenths);
}

QString workFolder(const QString &programDir)
{
    return programDir + QStringLiteral("videos/tmp/");
}

TEditedElement makeClip(const TVideoReszletek &source, qint64 startTenths, qint64 endTenths,
                        const QString &programDir)
{
    TEditedElement clip;
    clip.SourceFile = source.VideoPath;
    clip.SourceName = source.VideoName;
    clip.StartTenths = startTenths;
    clip.EndTenths = endTenths;
    // Marks 125 and 480 give 355 tenths, which is captioned "length: 355".
    clip.DurationTenths = endTenths - startTenths;
    clip.ClipId = clipId(source.VideoName, startTenths, endTenths);
    // programDir must end in '/'. Only the path text is set here; no picture file is made.
    clip.BitmapPath = workFolder(programDir) + clip.ClipId + QStringLiteral(".bmp");
    clip.LengthCaption = QStringLiteral("length: ") + QString::number(clip.DurationTenths);
    // Sliced by characters, so a character outside the basic plane is never cut in two.
    const QList<uint> chars = clip.ClipId.toUcs4();
    // Each caption takes up to 30 code points, and a slice that starts past the end is empty. Code
    // points after the 90th appear in no caption.
    const auto slice = [&chars](int from) {
        const QList<uint> part = chars.mid(from, 30);
        return QString::fromUcs4(reinterpret_cast<const char32_t *>(part.constData()), part.size());
    };
    clip.IdCaption1 = slice(0);
    clip.IdCaption2 = slice(30);
    clip.IdCaption3 = slice(60);
    return clip;
}

QString effectLine(const TEditedElement &clip)
{
    QString line;
    if (clip.FadeInOn)
        line += QStringLiteral(" Fade in,");
    if (clip.FadeOutOn)
        line += QStringLiteral(" Fade out,");
    if (clip.MirrorOn)
        line += QStringLiteral(" Mirror,");
    if (clip.DeshakeOn)
        line += QStringLiteral(" Deshake,");
    // Each label starts with a space and ends with a comma, so two effects read " Fade in,
    // Mirror".
    line.chop(1);
    return line;
}

} // namespace EditorRules
