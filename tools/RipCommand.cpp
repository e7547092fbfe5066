#include "tools/RipCommand.h"

#include "platform/Paths.h"

#include <QFileInfo>

namespace {

// mencoder's command line for one title: MP3 audio through LAME, Xvid video
// at the fixed quantiser 4 with at most 25 frames between key frames. %i is
// the title number, each %S one value, in order: source, audio code,
// subtitle code, output file. The quotes mark a value, not part of it.
const char kRipTemplate[] =
    " dvd://%i -dvd-device %S -alang %S -slang %S  -oac mp3lame -lameopts q=0:aq=0 -ovc xvid "
    "-xvidencopts fixed_quant=4:autoaspect:max_key_interval=25:vhq=2:bvhq=1:trellis:hq_ac:"
    "chroma_me:chroma_opt:quant_type=mpeg -o \"%S\"  ";

} // namespace

const QStringList &ripLanguageCodes()
{
    static const QStringList codes = QStringLiteral(
        "AA AB AF AM AR AS AY AZ BA BE BG BH BI BN BO BR CA CO CS CY DA DE DZ EL EN EO ES ET EU FA "
        "FI FJ FO FR FY GA GD GL GN GU HA HE HI HR HU IA ID IE IK IN IS IT IU IW JA JI JW KA KK KL "
        "KM KN KO KS KU KY LA LN LO LT LV MG MI MK ML MN MO MR MS MT MY NA NE NL NO OC OM OR PA PL "
        "PS PT QU RM RN RO RU RW SA SD SG SH SI SK SL SM SN SO SQ SR SS ST SU SV SW TA TE TG TH TI "
        "TK TL TN TO TR TS TT TW UG UK UR UZ UI VO WO XH YI YO ZA ZH ZU")
                                          .split(u' ');
    return codes;
}

QString ripLanguageArgument(const QString &entry)
{
    if (entry == ripNoSubtitle())
        return QStringLiteral("-1");
    return entry.toLower();
}

QStringList ripArguments(int title, const QString &source, const QString &audioCode,
                         const QString &subtitleCode, const QString &outputPath)
{
    // The template is split into tokens once; a placeholder token becomes
    // exactly one argument, so a path with blanks stays one path.
    static const QStringList tokens =
        QString::fromLatin1(kRipTemplate).split(u' ', Qt::SkipEmptyParts);
    const QStringList values{source, audioCode, subtitleCode, outputPath};
    QStringList args;
    int next = 0;
    for (const QString &token : tokens) {
        QString t = token;
        if (t.size() >= 2 && t.startsWith(u'"') && t.endsWith(u'"'))
            t = t.mid(1, t.size() - 2);
        if (t == QLatin1String("%S"))
            args << values.value(next++);
        else
            args << QString(t).replace(QLatin1String("%i"), QString::number(title));
    }
    return args;
}

QString ripOutputPath(const QString &folder, const QString &prefix, int title)
{
    return Paths::withSlash(folder) + prefix + QString::number(title) + QStringLiteral(".avi");
}

bool ripPrefixAllowed(const QString &prefix) { return !prefix.contains(u'/'); }

QString ripFolderProblem(const QString &folder)
{
    if (folder.trimmed().isEmpty())
        return QStringLiteral("No output folder is set. Choose the folder for the ripped files.");
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return QStringLiteral("The output folder does not exist: %1").arg(folder);
    if (!info.isWritable())
        return QStringLiteral("The output folder cannot be written to: %1").arg(folder);
    return QString();
}
