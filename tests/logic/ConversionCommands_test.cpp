/*
 * Checks the pieces that turn a built template into an encoder run: the output name and filling a
 * template with paths, cut values and filter arguments. It also covers filter-path escaping,
 * still-frame arguments, the logo size check and the choice of the next queue item. Filling is
 * tested with paths and typed values full of quotes, dollar signs and option-like words, each of
 * which must stay one argument. The queue test walks a three-item list as its items finish one by
 * one.
 */
#include "core/CommandTemplate.h"
#include "core/ConversionCommands.h"
#include "core/Presets.h"
#include "core/ConversionQueue.h"

#include <gtest/gtest.h>

namespace {
// A template as the presets write it: tabs and blanks between the pieces.
const QString kPresetTemplate = QStringLiteral(
    "\t    \t-y -i <input_file> \t\t-vcodec mpeg4 \t\t-b 900k  \t\t-r 25 \t\t -acodec aac   "
    "-vsync 1 -async 1  \t\t -ab 128k \t\t -ar 44100 \t\t-ac 2 \t\t \t\t \t\t \t\t \t\t"
    "<logo_string> \t\t<output_file>  \t");
} // namespace

TEST(OutputNaming, SourceNameWithExtensionThenToAndTheExtension)
{
    struct Case { QString source, folder, ext, expected; };
    const Case cases[] = {
        {"/v/a.avi", "", "mp4", "/v/a.aviTo.mp4"},
        {"/v/a.avi", "/out", "mp4", "/out/a.aviTo.mp4"},
        {"/v/a.avi", "/out/", "mp4", "/out/a.aviTo.mp4"},
        {"/v/my clip \"1\".avi", "", "webm", "/v/my clip \"1\".aviTo.webm"},
        {"/v/noext", "", "mkv", "/v/noextTo.mkv"},
        {"/v/a.avi", "/o", "", "/o/a.aviTo."}, // expert mode with no extension
    };
    // The output keeps the whole source name, extension included, and adds To. plus the new
    // extension. With no folder it lands beside the source, and a trailing slash on the folder is
    // not doubled.
    for (const Case &c : cases)
        EXPECT_EQ(convertedOutputPath(c.source, c.folder, c.ext), c.expected) << c.source.toStdString();
    // The still frame is the output path with .png appended.
    EXPECT_EQ(stillFramePath("/v/a.aviTo.mp4"), "/v/a.aviTo.mp4.png");
    // A relative output folder becomes absolute, so the name can never read as an option.
    EXPECT_TRUE(convertedOutputPath("/v/a.avi", "-out", "mp4").startsWith('/'));
}

TEST(CommandFilling, EveryPlaceholderIsOneArgumentAndPathsNeverAddOptions)
{
    // Both paths mix a word with a leading minus, quotes, a shell substitution, a semicolon and
    // -i.
    const QString in = "/v/-y \"x\" $(rm) ; -i.avi";
    const QString out = "/o/-y \"x\" $(rm) ; -i.aviTo.mp4";
    // With no logo the fill gives the template's 22 arguments, each path as exactly one of them.
    EXPECT_EQ(fillCommandArguments(kPresetTemplate, in, out, {}),
              (QStringList{"-y", "-i", in, "-vcodec", "mpeg4", "-b", "900k", "-r", "25", "-acodec", "aac",
                           "-vsync", "1", "-async", "1", "-ab", "128k", "-ar", "44100", "-ac", "2", out}));
    const QStringList withLogo =
        fillCommandArguments(kPresetTemplate, in, out, logoFilterArguments("/p/logo.png", false));
    // 24 is the 22 plain arguments plus the two logo arguments, which go just before the output.
    ASSERT_EQ(withLogo.size(), 24);
    EXPECT_EQ(withLogo.mid(21), (QStringList{"-vf", "movie=/p/logo.png [watermark]; [in][watermark] overlay=0:0[out]", out}));

    // Expert mode: a placeholder written twice (and quoted) is filled both times.
    EXPECT_EQ(fillCommandArguments(" -y -i \"<input_file>\" -i <input_file> <logo_string> \"<output_file>\" ", in,
                                   out, rotationFilterArguments("3")),
              (QStringList{"-y", "-i", in, "-i", in, "-vf", "transpose=3", out}));
}

TEST(OutputNaming, ExpertExtensionWithoutPathParts)
{
    // Plain and dotted names, an empty name, a trailing blank and a backslash all pass. Every
    // rejected case has a slash or two dots in a row.
    for (const char *ok : {"mp4", "", "tar.gz", "mkv ", "m\\p4"})
        EXPECT_TRUE(isSafeOutputExtension(QString::fromUtf8(ok))) << ok;
    for (const char *bad : {"mp4/../../escaped.mp4", "/mp4", "mp4/", "..", "../mp4", "mp4..", "a..b"})
        EXPECT_FALSE(isSafeOutputExtension(QString::fromUtf8(bad))) << bad;
}

TEST(CommandFilling, EachCutValueIsExactlyOneArgument)
{
    TemplateInputs inputs;
    // Same preset as the worked example, now with the cut part at the front.
    inputs.preset = Presets::presetRows("Only audio").at(2).codecs; // MP4 (MPEG-4 / AAC)
    inputs.cutting = true;
    const QString tmpl = buildCommandTemplate(inputs);
    const QString in = "/v/a.avi", out = "/v/a.aviTo.mp4";
    struct Case { QString start, length; };
    // Typed values with blanks and -i, stray and paired quotes, a tab, placeholder text, and empty
    // values.
    const Case cases[] = {
        {"10", "20"},
        {"0 -i /etc/hostname -map 0:v -map 1:a", "5"},
        {"1\"", "2"},          // a stray quote swallows nothing
        {"\"1 2\"", "\t"},
        {"<logo_string>", "<input_file>"}, // placeholders typed as values stay text
        {"", ""},
    };
    for (const Case &c : cases) {
        const QStringList args = fillCommandArguments(tmpl, in, out, logoFilterArguments("/p/l.png", false),
                                                      CutValues{c.start, c.length});
        ASSERT_GE(args.size(), 7) << c.start.toStdString();
        // Whatever was typed, arguments 0 to 3 are -ss, the start, -t and the length, so even an
        // empty value stays as one empty argument.
        EXPECT_EQ(args.mid(0, 7), (QStringList{"-ss", c.start, "-t", c.length, "-y", "-i", in}))
            << c.start.toStdString();
        // Only one -i: the -i typed into the start value stays inside that argument and adds no
        // option.
        EXPECT_EQ(args.count("-i"), 1) << c.start.toStdString();
        EXPECT_EQ(args.count("-vf"), 1) << c.start.toStdString();
        EXPECT_EQ(args.last(), out) << c.start.toStdString();
    }
    // Expert commands get no cut values: their text stays as typed.
    EXPECT_EQ(fillCommandArguments("-i <input_file> <cut_start> <output_file>", in, out, {}),
              (QStringList{"-i", in, "<cut_start>", out}));
}

TEST(Filters, LogoWithAndWithoutRotationAndRotationAlone)
{
    EXPECT_EQ(logoFilterArguments("/p/logo.png", false),
              (QStringList{"-vf", "movie=/p/logo.png [watermark]; [in][watermark] overlay=0:0[out]"}));
    // Any rotation turns the picture by transpose=1 under the logo.
    EXPECT_EQ(logoFilterArguments("/p/logo.png", true),
              (QStringList{"-vf", "movie=/p/logo.png [watermark]; [in]transpose=1 [rotate];[rotate][watermark] overlay=0:0[out]"}));
    // With no logo, the rotation text goes straight into transpose.
    EXPECT_EQ(rotationFilterArguments("3"), (QStringList{"-vf", "transpose=3"}));
}

TEST(Filters, LogoPathIsEscapedForOptionAndGraph)
{
    // Option level turns ':' into "\:", graph level then escapes both characters.
    EXPECT_EQ(escapeFilterPath("/a:b"), "/a\\\\\\:b");
    // A path with none of the special characters passes unchanged.
    EXPECT_EQ(escapeFilterPath("/p/plain_logo-1.png"), "/p/plain_logo-1.png");
    // Backslash, quote, colon, equals, comma, semicolon, both brackets and blank each get three
    // backslashes in front, just as the colon in /a:b does.
    for (const QChar c : QStringLiteral("\\':=,;[] "))
        EXPECT_TRUE(escapeFilterPath(QString("/p/") + c).endsWith(QString("\\\\\\") + c)) << QString(c).toStdString();
}

TEST(StillFrame, PictureAtTheSecondNextToTheOutput)
{
    // Takes one frame (-vframes 1) at the given second, without sound (-an), and writes it beside
    // the video under the still-frame name.
    EXPECT_EQ(stillFrameArguments("/v/a b.aviTo.mp4", 10),
              (QStringList{"-y", "-i", "/v/a b.aviTo.mp4", "-vframes", "1", "-an", "-ss", "10", "-update", "1",
                           "/v/a b.aviTo.mp4.png"}));
}

TEST(LogoSizeCheck, SizeTextMustReadAsTwoNumbersAtLeastTheLogo)
{
    struct Case { QString size; QSize logo; bool fits; };
    // The size must read as two numbers joined by x, and the logo fits when neither side is
    // larger. So 640x480 takes a 640x480 logo but not one 700 wide or 500 high, while auto, a
    // missing height and empty text never fit.
    const Case cases[] = {
        {"auto", {0, 0}, false},   {"640x480", {700, 100}, false}, {"640x480", {100, 500}, false},
        {"640x480", {0, 0}, true}, {"640x480", {640, 480}, true},  {"640x", {1, 1}, false},
        {"", {0, 0}, false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(logoFitsOutputSize(c.size, c.logo), c.fits) << c.size.toStdString();
}

TEST(ConversionQueue, NewestUnfinishedFirstAndTheWaitingCount)
{
    // Items are kept in the order they were added, so the newest is last.
    QList<QueueEntry> list{{"A", false}, {"B", false}, {"C", false}};
    QueueChoice c = chooseQueueItem(list, {});
    // With no request, the newest unfinished item is chosen. In each step here, waiting is one
    // less than the number of unfinished items.
    EXPECT_EQ(c.candidate, 2);
    EXPECT_EQ(c.waiting, 2);
    list[2].finished = true;
    c = chooseQueueItem(list, {});
    EXPECT_EQ(c.candidate, 1);
    EXPECT_EQ(c.waiting, 1);
    list[1].finished = true; // removed
    c = chooseQueueItem(list, {});
    EXPECT_EQ(c.candidate, 0);
    EXPECT_EQ(c.waiting, 0);
    // A requested item is taken whatever its state; "stop" names no item.
    c = chooseQueueItem(list, "C");
    EXPECT_EQ(c.candidate, 2);
    // "stop" falls back to the newest unfinished item, here item 0.
    EXPECT_EQ(chooseQueueItem(list, "stop").candidate, 0);
    list[0].finished = true;
    c = chooseQueueItem(list, {});
    // With nothing unfinished both values are -1, and an empty list also gives -1.
    EXPECT_EQ(c.candidate, -1);
    EXPECT_EQ(c.waiting, -1);
    EXPECT_EQ(chooseQueueItem({}, {}).candidate, -1);
}
