/*
 * Checks splitCommandTemplate, which turns a command template into an argument list. Blanks and
 * tabs separate arguments, double quotes group text and are dropped, and an optional table swaps
 * placeholder tokens for lists of arguments. The template that buildCommandTemplate writes for one
 * preset is also fed through the same split. This tests both functions together on paths full of
 * shell and option characters.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, BlanksTabsAndQuotesSeparateAndGroup)
{
    // A run of tabs and blanks counts as one separator, and leading or trailing runs add nothing.
    // Blanks and semicolons inside quotes stay inside their argument.
    EXPECT_EQ(splitCommandTemplate("\t  -y -i \"a b\"\t\t-vf \"movie=x [w]; [in][w] overlay=0:0[out]\" "),
              (QStringList{"-y", "-i", "a b", "-vf", "movie=x [w]; [in][w] overlay=0:0[out]"}));
    // Only blanks: the result is an empty list, not one empty argument.
    EXPECT_EQ(splitCommandTemplate("  "), QStringList());
}

TEST(CommandLine, PlaceholderIsWholeArgumentsWhateverThePathHolds)
{
    // Holds a blank, quotes, a dollar sign and a semicolon. Since the value goes in after
    // splitting, none of these splits or regroups it.
    const QString nasty = "/tmp/-x \"q\" $HOME; ár.mp4";
    const QHash<QString, QStringList> ph{{"<input_file>", {nasty}},
                                         {"<output_file>", {nasty + "To.mp4"}},
                                         {"<logo_string>", {}}};
    // A placeholder mapped to an empty list removes its token, and a placeholder written twice is
    // filled both times.
    EXPECT_EQ(splitCommandTemplate(" -i <input_file> <logo_string> <output_file> -i <input_file>", ph),
              (QStringList{"-i", nasty, nasty + "To.mp4", "-i", nasty}));
    // A value that itself looks like a placeholder is not replaced again.
    const QHash<QString, QStringList> tricky{{"<input_file>", {"<output_file>"}},
                                             {"<output_file>", {"o"}}};
    // Substitution runs once. Inside a longer token the placeholder text is replaced in place, and
    // the value it brings in is left as written.
    EXPECT_EQ(splitCommandTemplate("x=<input_file> <input_file>", tricky),
              (QStringList{"x=<output_file>", "<output_file>"}));
}

#include "core/CommandTemplate.h"

namespace {

QString workedExampleTemplate()
{
    TemplateInputs in;
    // Index 2 is the third row. Every other input keeps its default choice, which gives the 900k,
    // 12.5, 128k and 44100 values expected below.
    in.preset = Presets::presetRows("Only audio").at(2).codecs; // "MP4 (MPEG-4 / AAC)"
    return buildCommandTemplate(in);
}

} // namespace

TEST(CommandLine, WorkedExampleGivesOneArgumentPerPathWhateverItHolds)
{
    const QStringList paths = {
        "/home/u/my videos/a b.avi",   // blanks
        "/home/u/\"quoted\" name.avi", // double quotes
        "/home/u/$HOME$(rm -rf x).avi", // dollar signs
        "-vcodec copy.avi",             // leading minus
        "/home/u/Árvíztűrő tükörfúrógép/видео.avi", // non-ASCII letters
        "/home/u/semi;colon\ttab.avi",
    };
    for (const QString &path : paths) {
        const QString out = path + "To.mp4";
        const QStringList args = splitCommandTemplate(
            workedExampleTemplate(),
            {{"<input_file>", {path}}, {"<output_file>", {out}}, {"<logo_string>", {}}});
        // Even a path that starts with a minus follows -i as one argument, and the output comes
        // last, after the empty logo slot.
        EXPECT_EQ(args, (QStringList{"-y", "-i", path, "-vcodec", "mpeg4", "-b", "900k", "-r", "12.5",
                                     "-acodec", "aac", "-vsync", "1", "-async", "1", "-ab", "128k",
                                     "-ar", "44100", "-ac", "2", out}))
            << path.toStdString();
    }
}

TEST(CommandLine, LogoPlaceholderMayStandForSeveralArguments)
{
    const QStringList args = splitCommandTemplate(
        workedExampleTemplate(), {{"<input_file>", {"in.avi"}},
                                  {"<output_file>", {"in.aviTo.mp4"}},
                                  {"<logo_string>", {"-vf", "transpose=1"}}});
    ASSERT_GE(args.size(), 3);
    // The two logo arguments go just before the output, in the order given.
    EXPECT_EQ(args.mid(args.size() - 3), (QStringList{"-vf", "transpose=1", "in.aviTo.mp4"}));
}

TEST(CommandLine, QuotedFilterChainStaysOneArgument)
{
    // Row 7's filter chain is quoted, so its inner blanks, such as the one after the first comma,
    // stay inside the second argument.
    const QStringList args = splitCommandTemplate(TemplateParts::audioFilter(7));
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0], "-af");
    EXPECT_TRUE(args[1].startsWith("afftdn,equalizer=f=31.5:width_type=o:width=1:g=-12, equalizer"));
    // Row 1 also has blanks inside its quotes and still yields exactly two arguments.
    EXPECT_EQ(splitCommandTemplate(TemplateParts::audioFilter(1)).size(), 2);
}
