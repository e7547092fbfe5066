/*
 * Checks splitCommandTemplate, which splits a command template into arguments and puts placeholder
 * values in as whole arguments.
 */
#include "core/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, BlanksTabsAndQuotesSeparateAndGroup)
{
    // Blanks and tabs separate arguments, and double quotes group them and are removed; a template
    // of blanks only gives no arguments.
    EXPECT_EQ(splitCommandTemplate("\t  -y -i \"a b\"\t\t-vf \"movie=x [w]; [in][w] overlay=0:0[out]\" "),
              (QStringList{"-y", "-i", "a b", "-vf", "movie=x [w]; [in][w] overlay=0:0[out]"}));
    EXPECT_EQ(splitCommandTemplate("  "), QStringList());
}

TEST(CommandLine, PlaceholderIsWholeArgumentsWhateverThePathHolds)
{
    const QString nasty = "/tmp/-x \"q\" $HOME; ár.mp4";
    const QHash<QString, QStringList> ph{{"<input_file>", {nasty}},
                                         {"<output_file>", {nasty + "To.mp4"}},
                                         {"<logo_string>", {}}};
    // Each placeholder becomes its list of values. The path stays one argument despite its quotes,
    // blanks, $ and ;, and an empty list removes the argument.
    EXPECT_EQ(splitCommandTemplate(" -i <input_file> <logo_string> <output_file> -i <input_file>", ph),
              (QStringList{"-i", nasty, nasty + "To.mp4", "-i", nasty}));
    // A value that itself looks like a placeholder is not replaced again.
    const QHash<QString, QStringList> tricky{{"<input_file>", {"<output_file>"}},
                                             {"<output_file>", {"o"}}};
    EXPECT_EQ(splitCommandTemplate("x=<input_file> <input_file>", tricky),
              (QStringList{"x=<output_file>", "<output_file>"}));
}
