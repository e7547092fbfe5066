/*
 * Checks the helpers that build a mencoder rip command and choose its file names. Each argument
 * must be its own list entry, and values with blanks, quotes or a leading "-o" must stay whole.
 * Language list entries map to lowercase codes, or to "-1" for "none". The output folder must
 * exist, be a folder and be writable. No process is started; every test only compares returned
 * values.
 */
#include "tools/RipCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// These are the encoder options each command carries between the language options and "-o". The
// string is split on single spaces, so a double blank would add an empty argument.
const QStringList kEncoderTail = QStringLiteral(
    "-oac mp3lame -lameopts q=0:aq=0 -ovc xvid -xvidencopts "
    "fixed_quant=4:autoaspect:max_key_interval=25:vhq=2:bvhq=1:trellis:hq_ac:chroma_me:chroma_opt:quant_type=mpeg")
                                     .split(u' ');

// One table row: the inputs given to ripArguments, through ripLanguageArgument for the two
// entries, and the language values the command must then hold.
struct ArgCase
{
    const char *what;
    int title;
    QString source, audioEntry, subtitleEntry, output;
    QString audioArg, subtitleArg;
};

} // namespace

TEST(RipCommand, OneArgumentPerTokenAndEachValueWhole)
{
    // The rows cover a blank in a folder, quotes in a file name, a title above 99, and an output
    // name that starts like the "-o" option.
    const QList<ArgCase> cases = {
        {"folder with blanks", 1, "/media/my disc/VIDEO_TS", "AA", "none", "/home/u/rip out/tmp1.avi", "aa", "-1"},
        {"ISO", 12, "/home/u/films/\"odd\" name.iso", "HU", "EN", "/r/x12.avi", "hu", "en"},
        {"drive", 100, "/dev/sr0", "UI", "ZU", "/r/-o 100.avi", "ui", "zu"},
        {"empty prefix", 3, "/dev/sr1", "ZU", "AA", "/r/3.avi", "zu", "aa"},
    };
    for (const ArgCase &c : cases) {
        const QStringList args = ripArguments(c.title, c.source, ripLanguageArgument(c.audioEntry),
                                              ripLanguageArgument(c.subtitleEntry), c.output);
        QStringList expected;
        // The fixed order is title, device, audio language, subtitle language, encoder options,
        // then the output last.
        expected << QStringLiteral("dvd://%1").arg(c.title) << "-dvd-device" << c.source << "-alang"
                 << c.audioArg << "-slang" << c.subtitleArg << kEncoderTail << "-o" << c.output;
        EXPECT_EQ(args, expected) << c.what;
    }
}

TEST(RipCommand, LanguageListsKeepTheirOwnOrder)
{
    const QStringList &codes = ripLanguageCodes();
    // Besides the count and both ends, "UI" must sit between "UZ" and "VO", so the list keeps its
    // own order rather than a sorted one.
    ASSERT_EQ(codes.size(), 141);
    EXPECT_EQ(codes.first(), "AA");
    EXPECT_EQ(codes.last(), "ZU");
    const qsizetype ui = codes.indexOf("UI");
    EXPECT_EQ(codes.at(ui - 1), "UZ");
    EXPECT_EQ(codes.at(ui + 1), "VO");
    QStringList unique = codes;
    EXPECT_EQ(unique.removeDuplicates(), 0);
    EXPECT_EQ(ripLanguageArgument("none"), "-1");
    EXPECT_EQ(ripLanguageArgument("AA"), "aa");
}

TEST(RipCommand, OutputNamesAndPrefixes)
{
    EXPECT_EQ(ripOutputPath("/rips", "tmp", 7), "/rips/tmp7.avi");
    // A folder that already ends in a slash gets no second one, and an empty prefix leaves only
    // the number.
    EXPECT_EQ(ripOutputPath("/rips/", "", 100), "/rips/100.avi");
    EXPECT_TRUE(ripPrefixAllowed(""));
    EXPECT_TRUE(ripPrefixAllowed("my film "));
    // A prefix that climbs out of the folder or names an absolute path is refused.
    EXPECT_FALSE(ripPrefixAllowed("../x"));
    EXPECT_FALSE(ripPrefixAllowed("/etc/x"));
}

TEST(RipCommand, OutputFolderMustExistAndBeWritable)
{
    QTemporaryDir dir;
    QFile file(dir.path() + "/a file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_EQ(ripFolderProblem(dir.path()), "");
    // An empty path, blanks only, a missing path and a plain file each give a non-empty problem
    // text.
    EXPECT_NE(ripFolderProblem(""), "");
    EXPECT_NE(ripFolderProblem("  "), "");
    EXPECT_NE(ripFolderProblem(dir.path() + "/missing"), "");
    EXPECT_NE(ripFolderProblem(dir.path() + "/a file"), "");
    // Not writable, even for root.
    EXPECT_NE(ripFolderProblem("/proc/1"), "");
}
