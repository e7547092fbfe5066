/*
 * Derives the paths and argument lists around one conversion. These are the output path beside the
 * source or in a chosen folder, the logo and rotation filter arguments, the filled encoder
 * arguments, and the still-frame run that takes a picture from a video. The argument builders hand
 * their placeholders to splitCommandTemplate, so each path stays one argument.
 */
#include "core/ConversionCommands.h"

#include "core/CommandLine.h"
#include "core/CommandTemplate.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kInput = QStringLiteral("<input_file>");
const QString kOutput = QStringLiteral("<output_file>");
const QString kLogo = QStringLiteral("<logo_string>");

// The still-frame run, in the templates' own text form.
const QString kStillFrameTemplate =
    QStringLiteral(" -y -i <output_file>   -vframes 1 -an  -ss <second>   -update 1 <picture_file> ");

QString backslashEscape(const QString &text)
{
    static const QString special = QStringLiteral("\\':=,;[]");
    QString out;
    out.reserve(text.size() * 2);
    for (const QChar c : text) {
        // Each listed character and each blank gets a backslash in front, so "a:b" becomes "a\:b".
        if (special.contains(c) || c.isSpace())
            out += u'\\';
        out += c;
    }
    return out;
}

} // namespace

QString convertedOutputPath(const QString &sourcePath, const QString &outputFolder,
                            const QString &extension)
{
    const QFileInfo source(sourcePath);
    const QString folder = outputFolder.isEmpty() ? source.absolutePath()
                                                  : QFileInfo(outputFolder).absoluteFilePath();
    // The suffix follows the whole source name: "/v/clip.mp4" with no folder and "avi" gives
    // "/v/clip.mp4To.avi".
    return QDir::cleanPath(folder + u'/' + source.fileName() + QStringLiteral("To.") + extension);
}

bool isSafeOutputExtension(const QString &extension)
{
    // False when the extension holds a slash or "..", either of which, once joined into the path,
    // could point into another folder.
    return !extension.contains(u'/') && !extension.contains(QStringLiteral(".."));
}

QString escapeFilterPath(const QString &path)
{
    // Escaped twice, once for the filter's option value and once for the filter graph around it:
    // "a:b" becomes "a\:b" and then "a\\\:b".
    return backslashEscape(backslashEscape(path));
}

QStringList logoFilterArguments(const QString &logoPath, bool rotated)
{
    // The logo is overlaid at the top-left corner; when rotated, the input is transposed first and
    // the logo is laid on the rotated picture.
    const QString graph = QStringLiteral("movie=") + escapeFilterPath(logoPath)
                          + (rotated ? QStringLiteral(" [watermark]; [in]transpose=1 [rotate];[rotate][watermark] overlay=0:0[out]")
                                     : QStringLiteral(" [watermark]; [in][watermark] overlay=0:0[out]"));
    return {QStringLiteral("-vf"), graph};
}

QStringList rotationFilterArguments(const QString &transposeValue)
{
    return {QStringLiteral("-vf"), QStringLiteral("transpose=") + transposeValue};
}

QStringList fillCommandArguments(const QString &commandTemplate, const QString &inputPath,
                                 const QString &outputPath, const QStringList &filterArgs,
                                 const std::optional<CutValues> &cut)
{
    // The cut placeholders are added only when cut values are given; the template holds them only
    // when it was built for cutting.
    QHash<QString, QStringList> placeholders{
        {kInput, {inputPath}}, {kOutput, {outputPath}}, {kLogo, filterArgs}};
    if (cut) {
        placeholders.insert(kCutStartPlaceholder, {cut->start});
        placeholders.insert(kCutLengthPlaceholder, {cut->length});
    }
    return splitCommandTemplate(commandTemplate, placeholders);
}

QString stillFramePath(const QString &outputPath) { return outputPath + QStringLiteral(".png"); }

QStringList stillFrameArguments(const QString &outputPath, int second)
{
    return stillFrameArguments(outputPath, second, stillFramePath(outputPath));
}

QStringList stillFrameArguments(const QString &videoPath, int second, const QString &picturePath)
{
    return splitCommandTemplate(kStillFrameTemplate,
                                {{kOutput, {videoPath}},
                                 {QStringLiteral("<second>"), {QString::number(second)}},
                                 {QStringLiteral("<picture_file>"), {picturePath}}});
}

bool logoFitsOutputSize(const QString &sizeText, const QSize &logoSize)
{
    const QStringList parts = sizeText.split(u'x');
    // "auto", or any text without an "x", has one part and does not fit; "640x480" fits a 100x50
    // logo, and non-numeric parts fail.
    if (parts.size() < 2)
        return false;
    bool okW = false, okH = false;
    const int width = parts[0].trimmed().toInt(&okW);
    const int height = parts[1].trimmed().toInt(&okH);
    return okW && okH && width >= logoSize.width() && height >= logoSize.height();
}

QString logoFolder(const QString &programDir)
{
    QString dir = programDir;
    if (!dir.endsWith(u'/'))
        dir += u'/';
    return dir + QStringLiteral("logos/");
}

QString logoCopyPath(const QString &programDir, const QString &logoPath)
{
    return logoFolder(programDir) + QFileInfo(logoPath).fileName();
}

QString logoForEncoder(const QString &programDir, const QString &logoPath)
{
    const QFileInfo copy(logoCopyPath(programDir, logoPath));
    // A file of the same name in the logos folder wins over the original path.
    return copy.isFile() ? copy.absoluteFilePath() : QFileInfo(logoPath).absoluteFilePath();
}
