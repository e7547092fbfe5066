/*
 * Turns one DVD rip into plain data and text, with no windows involved. ripArguments fills a fixed
 * mencoder template for one title, and ripOutputPath names the file that title goes to.
 * ripFolderProblem checks the output folder before a run. ripFileWhole judges a finished file by
 * the stream sizes mencoder printed plus a whole-AVI check. ripSucceeded and ripSummary read the
 * RipRunReport gathered over a run. Every sentence shown to the user comes through the LangLookup
 * the caller passes, so the chosen language decides the wording.
 */
#include "tools/RipCommand.h"

#include "common/OutputFiles.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <QRegularExpression>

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
    // Built once, on the first call, by splitting the list on single blanks. The returned
    // reference stays valid for the rest of the program, and the order of the entries is the order
    // the lists show.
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
    // The comparison is exact. The subtitle list's first entry gives mencoder "-1". Any other
    // entry is only lower-cased, so "EN" becomes "en".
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
    // The values are in the order the %S tokens appear in the template. Each %S takes the next
    // value; if there were more %S tokens than values, value() would give an empty string rather
    // than read past the end.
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
    // For example, prefix "dvd" and title 7 give a name ending in "dvd7.avi" inside the folder.
    return Paths::withSlash(folder) + prefix + QString::number(title) + QStringLiteral(".avi");
}

QString ripFolderProblem(const QString &folder, const LangLookup &text)
{
    // The checks run in this order, and the first one that fails is the only one reported: blank
    // text, then a path that is missing or is not a directory, then a directory that cannot be
    // written. The last two put the folder into the message.
    if (folder.trimmed().isEmpty())
        return text(QStringLiteral("RipNoOutputFolder"));
    const QFileInfo info(folder);
    if (!info.exists() || !info.isDir())
        return text(QStringLiteral("RipOutputFolderMissing")).arg(folder);
    if (!info.isWritable())
        return text(QStringLiteral("RipOutputFolderReadOnly")).arg(folder);
    return QString();
}

bool ripStreamsFit(const QString &mencoderOutput, qint64 fileSize)
{
    // Each line starting "Video stream:" or "Audio stream:" adds its "size: N bytes". For example,
    // 700000000 and 50000000 need a file of at least 750000000 bytes. With no such line the sum
    // stays 0, and any size passes.
    static const QRegularExpression stream(
        QStringLiteral("(?:^|[\r\n])(?:Video|Audio) stream:[^\r\n]*size: (\\d+) bytes"));
    qint64 streams = 0;
    QRegularExpressionMatchIterator it = stream.globalMatch(mencoderOutput);
    while (it.hasNext())
        streams += it.next().captured(1).toLongLong();
    return fileSize >= streams;
}

bool ripFileWhole(const QString &mencoderOutput, const QString &path)
{
    // The AVI check runs only when the sizes fit. A missing file has size 0, so it fails whenever
    // any stream size was printed.
    return ripStreamsFit(mencoderOutput, QFileInfo(path).size()) && aviFileWhole(path);
}

namespace {

// Gives the titles joined by ", ", for example "1, 2, 5". An empty list gives an empty string,
// which ripSummary tests for.
QString titleList(const QList<int> &titles)
{
    QStringList numbers;
    for (int title : titles)
        numbers << QString::number(title);
    return numbers.join(QStringLiteral(", "));
}

} // namespace

bool ripSucceeded(const RipRunReport &report)
{
    // Renamed titles and unopened titles do not count against success. Only the way the run ended,
    // at least one ripped title and an empty problem list decide it.
    const bool toTheEnd =
        report.end == RipRunReport::End::NoMoreTitles || report.end == RipRunReport::End::AllTitles;
    return toTheEnd && !report.ripped.isEmpty() && report.problems.isEmpty();
}

QString ripRenamedLine(const RipRunReport::Renamed &renamed, const LangLookup &text)
{
    // The message gets the taken name as %1, the title number as %2 and the name used instead as
    // %3.
    return text(QStringLiteral("RipNameTaken")).arg(renamed.taken, QString::number(renamed.title), renamed.used);
}

QString ripSummary(const RipRunReport &report, const LangLookup &text)
{
    using End = RipRunReport::End;
    // The lines come in this order: how the run ended; then, for a run that did not finish, which
    // titles were ripped; then the unopened titles if nothing was made; then one line per problem;
    // then one line per renamed file.
    QStringList lines;
    const QString ripped = titleList(report.ripped);
    const QString title = QString::number(report.lastTitle);
    switch (report.end) {
    case End::NoMoreTitles:
    case End::AllTitles:
        if (report.ripped.isEmpty())
            lines << text(QStringLiteral("RipEndedNoFile")).arg(title);
        else
            lines << text(QStringLiteral("RipFinished")).arg(title, ripped);
        break;
    case End::Stopped:
        lines << text(QStringLiteral("RipStoppedAt")).arg(title);
        break;
    case End::FolderGone:
        // The sentence names the title after the last one tried: lastTitle 4 gives "5" as %1, with
        // the reason as %2.
        lines << text(QStringLiteral("RipEndedBeforeTitle")).arg(QString::number(report.lastTitle + 1), report.reason);
        break;
    case End::NotStarted:
        lines << text(QStringLiteral("RipMencoderNotStarted")).arg(report.reason);
        break;
    }
    // A finished run has said which titles it ripped; the others say it here.
    if (report.end != End::NoMoreTitles && report.end != End::AllTitles)
        lines << (ripped.isEmpty() ? text(QStringLiteral("RipNoFileMade"))
                                   : text(QStringLiteral("RipTitlesRipped")).arg(ripped));
    // Titles the disc does not have end every good run: named only when
    // nothing was made, where they are the reason.
    if (report.ripped.isEmpty() && !report.missing.isEmpty())
        lines << text(QStringLiteral("RipTitlesNotOpened")).arg(titleList(report.missing));
    for (const RipRunReport::Problem &p : report.problems) {
        const QString n = QString::number(p.title);
        switch (p.kind) {
        case RipRunReport::Problem::CutShort:
            lines << text(QStringLiteral("RipTitleCutShort")).arg(n);
            break;
        case RipRunReport::Problem::NotWritable:
            lines << text(QStringLiteral("RipTitleNotWritable")).arg(n, p.detail);
            break;
        case RipRunReport::Problem::Failed:
            lines << text(QStringLiteral("RipTitleFailed")).arg(n, p.detail);
            break;
        }
    }
    for (const RipRunReport::Renamed &r : report.renamed)
        lines << ripRenamedLine(r, text);
    return lines.join(QLatin1Char('\n'));
}
