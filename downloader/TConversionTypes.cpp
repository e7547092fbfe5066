/*
 * Builds the eight conversion types the window lists, and maps each type id to an ffmpeg recipe:
 * its argument text, target folder and file ending. A run's arguments put overwrite and the input
 * first, then the recipe's tokens, then the output. conversionRunArguments passes them through
 * withOutputGuarantees, while conversionArgumentsText writes the same run as one quoted line for
 * the log.
 */
#include "downloader/TConversionTypes.h"

#include "core/OutputGuarantees.h"

TConversionTypes::TConversionTypes()
{
    // Each entry holds an id, a label and whether the download is deleted after conversion; only
    // the two AVI types delete it.
    const struct
    {
        const char *id;
        const char *value;
        bool del;
    } types[] = {
        {"10", "Download and convert later with ZuvoVideoConverter", false},
        {"12", "Only download", false},
        {"18", "Convert to AUDIO Very high quality (mp3  320 Kbps)", false},
        {"20", "Convert to AUDIO High quality (mp3  198 Kbps)", false},
        {"30", "Convert to AUDIO Normal quality (mp3  128 Kbps)", false},
        {"40", "Convert to AUDIO Low quality (mp3  64 Kbps)", false},
        {"60", "Convert to AVI (XViD 1.2.2  AVI (XVID / MP3))", true},
        {"50", "Convert to AVI (re-packaging (Very Fast))", true},
    };
    // Add hands out ownership; release() passes it to the list, which the destructor frees.
    for (const auto &t : types)
        ConversionList << Add(QString::fromLatin1(t.id), QString::fromLatin1(t.value), t.del).release();
}

TConversionTypes::~TConversionTypes()
{
    qDeleteAll(ConversionList);
}

std::unique_ptr<TConversionTypeRec> TConversionTypes::Add(const QString &id, const QString &value,
                                                          bool DeleteLocalFileIfConverted)
{
    auto rec = std::make_unique<TConversionTypeRec>();
    rec->id = id;
    rec->value = value;
    rec->DeleteLocalFileIfConverted = DeleteLocalFileIfConverted;
    return rec;
}

// Ids are matched as exact text, so "18 " or "018" give no recipe.
std::optional<ConversionRecipe> conversionRecipe(const QString &id)
{
    using R = ConversionRecipe;
    // The middle texts keep their blanks exactly; they are split into tokens
    // once, when the arguments are made.
    if (id == u"18")
        return R{QStringLiteral(" -vn  -acodec libmp3lame -ab  320k -ar 48000 -ac 2 "), R::AudioDir,
                 QStringLiteral(".mp3")};
    if (id == u"20")
        return R{QStringLiteral(" -vn  -acodec libmp3lame -ab  198k -ar 22050 -ac 2 "), R::AudioDir,
                 QStringLiteral(".mp3")};
    if (id == u"30")
        return R{QStringLiteral(" -vn  -acodec libmp3lame -ab  128k -ar 22050 -ac 2 "), R::AudioDir,
                 QStringLiteral(".mp3")};
    if (id == u"40")
        return R{QStringLiteral(" -vn  -acodec libmp3lame -ab  64k -ar 22050 -ac 2 "), R::AudioDir,
                 QStringLiteral(".mp3")};
    // The streams are copied without re-encoding; the ending "_new.avi" is appended to the
    // download's name.
    if (id == u"50")
        return R{QStringLiteral(" -vcodec copy -acodec copy -scodec mov_text  "), R::AudioVideoDir,
                 QStringLiteral("_new.avi")};
    if (id == u"60")
        return R{QStringLiteral(" -vcodec libxvid  -b 1600k -ar 44100 -acodec libmp3lame -ab 320k -vsync 1 "
                                "-async 1 -ac 2 "),
                 R::AudioVideoDir, QStringLiteral("_new.avi")};
    return std::nullopt;
}

QStringList conversionArguments(const QString &download, const ConversionRecipe &recipe,
                                const QString &output)
{
    QStringList args;
    // "-y" lets ffmpeg overwrite an output left by an earlier run without asking.
    args << QStringLiteral("-y") << QStringLiteral("-i") << download;
    // tokens() splits at blanks and drops the empty pieces, so " -vn  -acodec" gives "-vn" and
    // "-acodec".
    args << recipe.tokens();
    args << output;
    return args;
}

QStringList conversionRunArguments(const QString &download, const ConversionRecipe &recipe,
                                   const QString &output)
{
    return withOutputGuarantees(conversionArguments(download, recipe, output));
}

QString conversionArgumentsText(const QString &download, const ConversionRecipe &recipe,
                                const QString &output)
{
    // middle already starts and ends with a blank, so it sits between the quoted paths; id 50
    // gives '  -y -i "in" -vcodec copy ... "out" '.
    return QStringLiteral("  -y -i \"") + download + u'"' + recipe.middle + u'"' + output + QStringLiteral("\" ");
}
