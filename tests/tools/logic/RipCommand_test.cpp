/*
 * Checks the DVD rip helpers: the mencoder argument list, the language codes, the output path, the
 * folder checks, and whether a finished title's file is whole. It also checks the run summaries,
 * read from the shipped language file. The argument test builds the whole expected list, so any
 * change to the argument order or to the fixed encoder options shows here. Wholeness is tested in
 * two layers: ripStreamsFit compares a size with the stream sizes in mencoder's closing lines, and
 * ripFileWhole also needs a whole AVI on disk.
 */
#include "core/LangStore.h"
#include "support/LogicSupport.h"
#include "tools/RipCommand.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The fixed encoder options, split at blanks; none holds a blank, so each becomes one argument.
const QStringList kEncoderTail = QStringLiteral(
    "-oac mp3lame -lameopts q=0:aq=0 -ovc xvid -xvidencopts "
    "fixed_quant=4:autoaspect:max_key_interval=25:vhq=2:bvhq=1:trellis:hq_ac:chroma_me:chroma_opt:quant_type=mpeg")
                                     .split(u' ');

// One argument case: the entries as chosen in the lists, and the arguments expected for them.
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
    // The values hold blanks, quotes and even "-o 100" inside the output name; each must stay one
    // whole argument. "none" gives "-1" and a code gives its lower case.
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
        // Order: the title URL, the device, the audio and subtitle languages, the encoder tail,
        // then the output last.
        expected << QStringLiteral("dvd://%1").arg(c.title) << "-dvd-device" << c.source << "-alang"
                 << c.audioArg << "-slang" << c.subtitleArg << kEncoderTail << "-o" << c.output;
        EXPECT_EQ(args, expected) << c.what;
    }
}

TEST(RipCommand, LanguageListsKeepTheirOwnOrder)
{
    const QStringList &codes = ripLanguageCodes();
    // 141 codes from AA to ZU, kept in their own order, not sorted: UI sits between UZ and VO.
    ASSERT_EQ(codes.size(), 141);
    EXPECT_EQ(codes.first(), "AA");
    EXPECT_EQ(codes.last(), "ZU");
    const qsizetype ui = codes.indexOf("UI");
    EXPECT_EQ(codes.at(ui - 1), "UZ");
    EXPECT_EQ(codes.at(ui + 1), "VO");
    QStringList unique = codes;
    // removeDuplicates returns how many it removed, so 0 means no code repeats.
    EXPECT_EQ(unique.removeDuplicates(), 0);
    EXPECT_EQ(ripLanguageArgument("none"), "-1");
    EXPECT_EQ(ripLanguageArgument("AA"), "aa");
}

TEST(RipCommand, OutputNamesAndPrefixes)
{
    EXPECT_EQ(ripOutputPath("/rips", "tmp", 7), "/rips/tmp7.avi");
    // A trailing slash on the folder is not doubled, and an empty prefix leaves just the title
    // number.
    EXPECT_EQ(ripOutputPath("/rips/", "", 100), "/rips/100.avi");
}

TEST(RipCommand, OutputFolderMustExistAndBeWritable)
{
    QTemporaryDir dir;
    QFile file(dir.path() + "/a file");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const LangLookup key = [](const QString &k) { return k + " %1"; };
    EXPECT_EQ(ripFolderProblem(dir.path(), key), "");
    EXPECT_EQ(ripFolderProblem("", key), "RipNoOutputFolder %1");
    // A folder of blanks alone counts as none. That message keeps "%1", while the missing and
    // read-only ones fill it with the folder.
    EXPECT_EQ(ripFolderProblem("  ", key), "RipNoOutputFolder %1");
    EXPECT_EQ(ripFolderProblem(dir.path() + "/missing", key), "RipOutputFolderMissing " + dir.path() + "/missing");
    EXPECT_EQ(ripFolderProblem(dir.path() + "/a file", key), "RipOutputFolderMissing " + dir.path() + "/a file");
    // Not writable, even for root.
    EXPECT_EQ(ripFolderProblem("/proc/1", key), "RipOutputFolderReadOnly /proc/1");
}

// The sizes on the "Video stream:" and "Audio stream:" lines are summed. Example: 120267 + 46320 =
// 166587, so 177066 fits, 166586 does not, and 65536 does not. The lowercase "audio stream: 0
// format" line gives no size, so only 83373 counts in the video-only case. With no closing lines
// there is nothing to compare, and the file fits.
TEST(RipCommand, AFileFitsWhenItHoldsTheStreamsMencoderReports)
{
    // mencoder's closing lines; a full disk changes nothing in them.
    const QString closing = "Pos:   3.8s    101f (100%) 26.57fps Trem:   0min   0mb  A-V:0.000 [253:91]\r\n"
                            "Flushing video frames.\nWriting index...\nWriting header...\n"
                            "ODML: vprp aspect is 16384:13107.\nSetting audio delay to 0.048s.\n\n"
                            "Video stream:  253.194 kbit/s  (31649 B/s)  size: 120267 bytes  3.800 secs  101 frames\n\n"
                            "Audio stream:   91.905 kbit/s  (11488 B/s)  size: 46320 bytes  4.032 secs\n";
    const QString videoOnly = "audio stream: 0 format: ac3 (mono) language: unknown aid: 128.\n"
                              "Video stream:  166.746 kbit/s  (20843 B/s)  size: 83373 bytes  4.000 secs  101 frames\n";
    struct Case
    {
        const char *what;
        QString output;
        qint64 size;
        bool whole;
    };
    const QList<Case> cases = {
        {"whole", closing, 177066, true},
        {"cut by a full disk", closing, 65536, false},
        {"one byte short of the streams", closing, 120267 + 46320 - 1, false},
        {"video only", videoOnly, 89950, true},
        {"video only, cut", videoOnly, 40960, false},
        {"no closing lines", "Pos: 1.0s 25f\r", 10, true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ripStreamsFit(c.output, c.size), c.whole) << c.what;
}

// A title's file is whole only when it holds the reported streams and is a
// whole AVI as well: a cut index passes the stream sizes.
TEST(RipCommand, AFileIsWholeWhenItFitsTheStreamsAndIsAWholeAvi)
{
    QTemporaryDir dir;
    // A whole AVI. Cutting its last 16 bytes gives a file whose index is cut.
    const QByteArray avi = wholeAviBytes();
    const QString file = dir.filePath("title.avi"), cut = dir.filePath("cut.avi");
    ASSERT_TRUE(writeBytes(file, avi));
    ASSERT_TRUE(writeBytes(cut, avi.chopped(16)));
    auto closing = [](qint64 video) {
        return QString("Video stream:  253.194 kbit/s  (31649 B/s)  size: %1 bytes  3.800 secs  101 frames\n").arg(video);
    };
    // 20 bytes of reported video fits in the whole file; one byte more than the file holds does
    // not, and a missing file is never whole.
    EXPECT_TRUE(ripFileWhole(closing(20), file));
    EXPECT_FALSE(ripFileWhole(closing(avi.size() + 1), file)) << "more streams than the file holds";
    EXPECT_FALSE(ripFileWhole(closing(20), cut)) << "the index cut";
    EXPECT_FALSE(ripFileWhole(closing(20), dir.filePath("missing.avi")));
}

TEST(RipCommand, RunSummaries)
{
    LangStore lang(QStringLiteral(ZVC_SOURCE_DIR "/data"));
    const LangLookup eng = [&lang](const QString &key) { return lang.LangText("ENG", key); };
    using End = RipRunReport::End;
    using Problem = RipRunReport::Problem;
    // Builds a report; problems and renamed files are empty unless given.
    auto report = [](End end, int last, QList<int> ripped, QList<int> missing, QList<Problem> problems = {},
                     QList<RipRunReport::Renamed> renamed = {}) {
        RipRunReport r;
        r.end = end;
        r.lastTitle = last;
        r.ripped = ripped;
        r.missing = missing;
        r.problems = problems;
        r.renamed = renamed;
        return r;
    };
    struct Case
    {
        const char *what;
        RipRunReport report;
        QString summary;
        bool success; // the SUCCESS picture
    };
    // Missing titles are listed only when no file was made. In these cases SUCCESS comes only for
    // runs that ripped titles, were not stopped and had no problem.
    const QList<Case> cases = {
        {"files made, the disc had no more titles", report(End::NoMoreTitles, 9, {1, 2, 3}, {4, 5, 6, 7, 8, 9}),
         "Ripping finished after title 9. Titles ripped: 1, 2, 3.", true},
        {"all 100 titles", report(End::AllTitles, 100, {1, 2}, {}), "Ripping finished after title 100. Titles ripped: 1, 2.",
         true},
        {"none made", report(End::NoMoreTitles, 6, {}, {1, 2, 3, 4, 5, 6}),
         "Ripping ended after title 6: no file was made.\nThese titles could not be opened (the disc does not "
         "hold them, or it cannot be read): 1, 2, 3, 4, 5, 6.",
         false},
        {"stopped after a title", report(End::Stopped, 2, {1}, {}),
         "Ripping was stopped at title 2.\nTitles ripped: 1.", false},
        {"stopped at once", report(End::Stopped, 1, {}, {}), "Ripping was stopped at title 1.\nNo file was made.",
         false},
        {"an output that could not be written",
         report(End::NoMoreTitles, 10, {1, 2, 3}, {5, 6, 7, 8, 9, 10}, {Problem{Problem::NotWritable, 4, "/r/tmp4.avi"}}),
         "Ripping finished after title 10. Titles ripped: 1, 2, 3.\nTitle 4: the output file could not be "
         "written: /r/tmp4.avi",
         false},
        {"a full disk",
         report(End::NoMoreTitles, 8, {}, {3, 4, 5, 6, 7, 8},
                {Problem{Problem::CutShort, 1, "/r/tmp1-2.avi"}, Problem{Problem::CutShort, 2, "/r/tmp2.avi"}},
                {RipRunReport::Renamed{1, "tmp1.avi", "tmp1-2.avi"}}),
         "Ripping ended after title 8: no file was made.\nThese titles could not be opened (the disc does not hold "
         "them, or it cannot be read): 3, 4, 5, 6, 7, 8.\nTitle 1 was cut short (the disk may be full): its file "
         "was removed.\nTitle 2 was cut short (the disk may be full): its file was removed.\ntmp1.avi already "
         "exists: title 1 is saved as tmp1-2.avi.",
         false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ripSummary(c.report, eng), c.summary) << c.what;
        EXPECT_EQ(ripSucceeded(c.report), c.success) << c.what;
    }
    // Every language has each of the texts.
    RipRunReport all = cases.last().report;
    all.problems << Problem{Problem::NotWritable, 9, "x"} << Problem{Problem::Failed, 10, "y"};
    for (const char *code : {"HUN", "RO"}) {
        const QString text = ripSummary(all, [&](const QString &key) { return lang.LangText(code, key); });
        // A line of "0" is the lookup's text for a missing key, and a "%" left over is an unfilled
        // placeholder.
        EXPECT_FALSE(text.split('\n').contains("0")) << code;
        EXPECT_FALSE(text.contains('%')) << code;
        // Differing from English shows that the language has its own texts.
        EXPECT_NE(text, ripSummary(all, eng)) << code;
    }
}
