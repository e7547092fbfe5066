/*
 * Unit tests for the EditorRender helpers that build ffmpeg command lines, first to cut each
 * edited clip and then to join the clips into one video, and for the small pure functions around
 * them. These cover number formatting, fade frames, filter text, probe parsing, expected lengths,
 * summary parsing, file names, setup checks and help links. Each test builds inputs with the clip
 * and setup helpers below and compares the returned lists or values exactly. The probe test shows
 * the intended chain: parseProbe gives SourceStreams, cutInputFor picks a CutInput from them, and
 * cutArguments takes that CutInput.
 */
#include "editor/EditorRender.h"
#include "support/LogicSupport.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

// The mirror filter exactly as clipFilter must emit it; in combinations it comes after the fades
// and before deshake.
const QString kMirror = QStringLiteral(
    "crop=iw/2:ih:0:0,split[tmp],pad=2*iw[left]; [tmp]hflip[right]; [left][right] overlay=W/2");

// Builds an element measured in tenths of a second: start 123 and duration 107 give EndTenths 230
// and ClipId "holiday clip.avi-123-230". The space in the path checks that argument lists keep it
// as a single entry.
TEditedElement clip(qint64 start, qint64 duration, bool in = false, bool out = false,
                    bool mirror = false, bool deshake = false)
{
    TEditedElement c;
    c.SourceFile = QStringLiteral("/videos/holiday clip.avi");
    c.SourceName = QStringLiteral("holiday clip.avi");
    c.StartTenths = start;
    c.EndTenths = start + duration;
    c.DurationTenths = duration;
    c.ClipId = c.SourceName + QStringLiteral("-%1-%2").arg(start).arg(start + duration);
    c.FadeInOn = in;
    c.FadeOutOn = out;
    c.MirrorOn = mirror;
    c.DeshakeOn = deshake;
    return c;
}

// These string values reappear verbatim in the expected arguments ("-s 800x600", "-r 29.97", "-b
// 900k"); with bitrate 900 the expectations also carry maxrate and bufsize of 1800k.
RenderSetup setup(const QString &folder = QStringLiteral("/tmp"))
{
    RenderSetup s;
    s.frameSize = QStringLiteral("800x600");
    s.fps = QStringLiteral("29.97");
    s.bitrate = QStringLiteral("900");
    s.processType = 0;
    s.outputFolder = folder;
    return s;
}

// Splits on single spaces only, so paths containing spaces are appended as separate entries rather
// than written into the text.
QStringList split(const char *text) { return QString::fromUtf8(text).split(u' '); }

} // namespace

// German uses a comma as the decimal separator, so this checks that number still writes a point
// with six decimals. Since seconds returns a float, three additions of 10.7 give 32.099998, not
// 32.1.
TEST(EditorRender, NumbersInSinglePrecisionWithAPointInAnyLocale)
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(EditorRender::number(EditorRender::seconds(123)), "12.300000");
    EXPECT_EQ(EditorRender::number(EditorRender::seconds(107)), "10.700000");
    EXPECT_EQ(EditorRender::number(EditorRender::seconds(0)), "0.000000");
    float total = 0.0f;
    for (int i = 0; i < 3; ++i)
        total = total + EditorRender::seconds(107);
    EXPECT_EQ(EditorRender::number(total), "32.099998");
    // Restores the C locale so the following tests do not run under German formatting.
    QLocale::setDefault(QLocale::c());
}

// Per these cases, 107 tenths gives frame 232, matching "fade=out:232" in the filter test. Clips
// of 9 and 14 tenths both give 0 rather than a negative frame, while 15 tenths gives 2.
TEST(EditorRender, FadeOutEndsAtTheClipsEnd)
{
    struct Case { qint64 tenths, frame; };
    for (const Case &c : {Case{107, 232}, Case{40, 65}, Case{9, 0}, Case{14, 0}, Case{15, 2}})
        EXPECT_EQ(EditorRender::fadeOutFrame(c.tenths), c.frame) << c.tenths;
}

// The parts always keep the order fade in, fade out, mirror, deshake, joined by commas; the fade
// parts keep their leading space. With no flag set the result is a null QString.
TEST(EditorRender, FilterOfEveryFlagCombination)
{
    struct Case { bool in, out, mirror, deshake; QString filter; };
    const QString in = QStringLiteral(" fade=in:0:25");
    const QString out = QStringLiteral(" fade=out:232:35");
    const QList<Case> cases = {
        {false, false, false, false, QString()},
        {true, false, false, false, in},
        {false, true, false, false, out},
        {true, true, false, false, in + "," + out},
        {false, false, true, false, kMirror},
        {false, false, false, true, QStringLiteral("deshake")},
        {true, false, true, false, in + "," + kMirror},
        {true, true, true, true, in + "," + out + "," + kMirror + ",deshake"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EditorRender::clipFilter(clip(0, 107, c.in, c.out, c.mirror, c.deshake)), c.filter)
            << c.in << c.out << c.mirror << c.deshake;
}

TEST(EditorRender, CutArgumentsOfBothPasses)
{
    const TEditedElement c = clip(123, 107, true, true);
    // The same filter that the previous test expects for a 107-tenth clip with both fades.
    const QString filter = QStringLiteral(" fade=in:0:25, fade=out:232:35");
    // Start 123 and duration 107 tenths become "-ss 12.300000 -t 10.700000", placed before the
    // input, with the output path as the final entry.
    QStringList divx = split("-ss 12.300000 -t 10.700000 -y -i");
    divx << c.SourceFile << QStringLiteral("-filter:v") << filter
         << split("-vcodec libxvid -b 900k -async 1 -r 29.97 -acodec libmp3lame -ab 128k -ar 44100 "
                  "-ac 2 -s 800x600 -maxrate 1800k -bufsize 1800k")
         << QStringLiteral("/w/clip_1.avi");
    EXPECT_EQ(EditorRender::cutArguments(RenderPass::DivX, c, setup(), EditorRender::CutInput::AsIs, "/w/clip_1.avi"), divx);

    // The Mpeg pass has the same shape as the DivX one but leaves out the -vcodec and -acodec
    // options.
    QStringList mpeg = split("-ss 12.300000 -t 10.700000 -y -i");
    mpeg << c.SourceFile << QStringLiteral("-filter:v") << filter
         << split("-b 900k -async 1 -r 29.97 -ab 128k -ar 44100 -ac 2 -s 800x600 -maxrate 1800k "
                  "-bufsize 1800k")
         << QStringLiteral("/w/clip_3.mpg");
    EXPECT_EQ(EditorRender::cutArguments(RenderPass::Mpeg, c, setup(), EditorRender::CutInput::AsIs, "/w/clip_3.mpg"), mpeg);

    // No effect: no filter option at all.
    const QStringList plain = EditorRender::cutArguments(RenderPass::Mpeg, clip(0, 9), setup(), EditorRender::CutInput::AsIs, "/w/x.mpg");
    EXPECT_FALSE(plain.contains(QStringLiteral("-filter:v")));
    // A 9-tenth clip at 0 gives "-t 0.900000".
    EXPECT_EQ(plain.mid(0, 4), split("-ss 0.000000 -t 0.900000"));
}

// When the source lacks a stream, a lavfi input is added as input 1. For silence, video is mapped
// from the source (0) and audio from anullsrc (1). For a black picture, the color source takes its
// size and rate from the setup, and the maps are swapped. -shortest ends the output with the
// shorter stream. The prefix is identical for both passes.
TEST(EditorRender, ASourceWithoutSoundOrPictureIsCutWithAGeneratedOne)
{
    const TEditedElement c = clip(0, 20);
    struct Case { EditorRender::CutInput input; const char *added; };
    const QList<Case> cases = {
        {EditorRender::CutInput::AddSilence, "-f lavfi -i anullsrc=r=44100:cl=stereo -map 0:v:0 -map 1:a:0 -shortest"},
        {EditorRender::CutInput::AddBlackPicture,
         "-f lavfi -i color=c=black:s=800x600:r=29.97 -map 1:v:0 -map 0:a:0 -shortest"},
    };
    for (const Case &k : cases) {
        for (RenderPass pass : {RenderPass::DivX, RenderPass::Mpeg}) {
            const QStringList a = EditorRender::cutArguments(pass, c, setup(), k.input, "/w/clip_1.avi");
            QStringList expected = split("-ss 0.000000 -t 2.000000 -y -i");
            expected << c.SourceFile << split(k.added);
            EXPECT_EQ(a.mid(0, expected.size()), expected);
            EXPECT_EQ(a.last(), "/w/clip_1.avi");
        }
    }
}

// A video stream whose attached_pic is 1 does not count as video, so an mp3 with a cover still
// gets a black picture. Only video plus audio is cut as is. A missing duration gives seconds of
// -1. Empty or unparsable text gives known false, and it also falls back to AsIs.
TEST(EditorRender, ProbeAnswersChooseTheCutInput)
{
    using EditorRender::CutInput;
    const QString video = R"({"streams":[{"codec_type":"video","disposition":{"attached_pic":0}}],
                              "format":{"duration":"11.960000"}})";
    const QString both = R"({"streams":[{"codec_type":"video","disposition":{"attached_pic":0}},
                                         {"codec_type":"audio","disposition":{"attached_pic":0}}],
                             "format":{"duration":"4.0"}})";
    const QString mp3 = R"({"streams":[{"codec_type":"audio","disposition":{"attached_pic":0}}],
                            "format":{"duration":"20.035918"}})";
    const QString mp3WithCover = R"({"streams":[{"codec_type":"audio","disposition":{"attached_pic":0}},
                                                 {"codec_type":"video","disposition":{"attached_pic":1}}],
                                     "format":{"duration":"3.5"}})";
    struct Case { QString json; bool known, video, audio; double seconds; CutInput input; };
    const QList<Case> cases = {
        {video, true, true, false, 11.96, CutInput::AddSilence},
        {both, true, true, true, 4.0, CutInput::AsIs},
        {mp3, true, false, true, 20.035918, CutInput::AddBlackPicture},
        {mp3WithCover, true, false, true, 3.5, CutInput::AddBlackPicture},
        {R"({"streams":[],"format":{}})", true, false, false, -1, CutInput::AsIs},
        {"", false, false, false, -1, CutInput::AsIs},
        {"x\n{", false, false, false, -1, CutInput::AsIs},
    };
    for (const Case &c : cases) {
        const SourceStreams s = parseProbe(c.json);
        EXPECT_EQ(s.known, c.known) << c.json.toStdString();
        EXPECT_EQ(s.video, c.video) << c.json.toStdString();
        EXPECT_EQ(s.audio, c.audio) << c.json.toStdString();
        EXPECT_DOUBLE_EQ(s.seconds, c.seconds) << c.json.toStdString();
        EXPECT_EQ(EditorRender::cutInputFor(s), c.input) << c.json.toStdString();
    }
    // The probed path stays the last entry, unsplit, with its space and pipe kept.
    EXPECT_EQ(probeArguments("/a b|c.mp3").last(), "/a b|c.mp3");
}

// With the source length left unset, the full 4.0 seconds is expected. Against a 12-second source,
// marks 2–6 s fit fully; 10–14 s keeps only the 2.0 s before the end; 13–17 s starts past the end
// and gives 0.
TEST(EditorRender, ExpectedLengthsAndAShortJoin)
{
    SourceStreams unknown, twelve;
    twelve.seconds = 12.0;
    struct Case { qint64 start, duration; const SourceStreams *source; double expected; };
    const QList<Case> cases = {
        {0, 40, &unknown, 4.0},
        {20, 40, &twelve, 4.0},
        {100, 40, &twelve, 2.0}, // marks past the source's end
        {130, 40, &twelve, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_NEAR(EditorRender::expectedClipSeconds(clip(c.start, c.duration), *c.source), c.expected, 1e-5)
            << c.start << "+" << c.duration;
    // Arguments are the measured and then the expected seconds: 17.6 against 18.5 is accepted,
    // 11.72 is reported short, and a longer 19.0 is not short.
    EXPECT_FALSE(EditorRender::joinCutShort(17.6, 18.5));
    EXPECT_TRUE(EditorRender::joinCutShort(11.72, 18.5));
    EXPECT_FALSE(EditorRender::joinCutShort(19.0, 18.5));
}

// The length of a made file from ffmpeg's final summary line, and none from
// an output without one.
TEST(EditorRender, SummarySecondsComeFromTheFinalLineOnly)
{
    // A progress line ends in "\r" and has "size=" rather than "Lsize=", so it never counts as the
    // summary.
    const QString progress =
        QStringLiteral("frame=    1 fps=0.0 q=8.0 size=      15kB time=00:00:00.26 bitrate= 455.0kbits/s speed=4.96x    \r");
    const QString overhead = QStringLiteral("video:213kB audio:47kB subtitle:0kB muxing overhead: 7.308216%\n");
    struct Case { QString output; double seconds; };
    // The time comes from the Lsize line: 01:02:03.50 is 3600 + 120 + 3.5 = 3723.5. A time of N/A,
    // or one found only on a later line, gives -1.
    const QList<Case> cases = {
        {progress + "frame=  150 fps=0.0 q=2.0 Lsize=     279kB time=00:00:06.00 bitrate= 380.9kbits/s dup=2 "
                    "drop=0 speed=15.1x    \n" + overhead, 6.0},
        {"size=N/A Lsize=       1kB time=01:02:03.50 bitrate=N/A\n", 3723.5},
        {progress, -1},                                        // no summary: cut off
        {"frame=  150 Lsize=     279kB time=N/A bitrate=N/A\n", -1}, // no time in it
        {"Lsize=     279kB\n[concat @ 0x1] time=00:00:09.00 lost\n", -1},
        {QString(), -1},
    };
    for (const Case &c : cases)
        EXPECT_DOUBLE_EQ(EditorRender::summarySeconds(c.output), c.seconds) << c.output.toStdString();
}

TEST(EditorRender, JoinArgumentsWithAndWithoutSoundTrack)
{
    const QStringList work{QStringLiteral("/w/clip_1.avi"), QStringLiteral("/w/clip 2.avi")};
    // 10.7 + 4.0 gives the "-t 14.700000" of the join.
    const float total = EditorRender::seconds(107) + EditorRender::seconds(40);
    QStringList divx = split("-ss 0 -t 14.700000 -y -i");
    // The concat input lists bare file names, each followed by "|", with the folder dropped.
    divx << QStringLiteral("concat:clip_1.avi|clip 2.avi|") // the join runs in their folder
         << split("-vsync 1 -async 1 -r 29.97 -b 900k -vcodec libxvid -acodec libmp3lame "
                  "-maxrate 1800k -bufsize 1800k -ac 2 -s 800x600")
         << QStringLiteral("/out/VideoEdition_1.avi");
    EXPECT_EQ(EditorRender::joinArguments(RenderPass::DivX, total, QString(), work, setup(),
                                          "/out/VideoEdition_1.avi"),
              divx);
    // A track of blanks only is no track.
    EXPECT_EQ(EditorRender::joinArguments(RenderPass::DivX, total, QStringLiteral("   "), work,
                                          setup(), "/out/VideoEdition_1.avi"),
              divx);

    // The track is used verbatim, surrounding spaces included, as input 0; video is mapped from
    // the concat input 1, and "0:a:0?" makes the audio map optional.
    const QString track = QStringLiteral(" /music/song one.mp3 ");
    QStringList mpeg = split("-ss 0 -t 14.700000 -y -i");
    mpeg << track << QStringLiteral("-i") << QStringLiteral("concat:clip_1.avi|clip 2.avi|")
         << split("-map 1:v:0 -map 0:a:0? -vsync 1 -async 1 -r 29.97 -b 900k "
                  "-maxrate 1800k -bufsize 1800k -ac 2 -s 800x600")
         << QStringLiteral("/out/x.mpg");
    EXPECT_EQ(EditorRender::joinArguments(RenderPass::Mpeg, total, track, work, setup(), "/out/x.mpg"),
              mpeg);
}

TEST(EditorRender, NamesOfWorkClipsOutputsAndPictureVideos)
{
    // Work clips are the folder, "clip_", the index and .avi for DivX or .mpg for Mpeg; the folder
    // is expected to end in a slash.
    EXPECT_EQ(EditorRender::workClip("/prog/videos/tmp/", 2, RenderPass::DivX), "/prog/videos/tmp/clip_2.avi");
    EXPECT_EQ(EditorRender::workClip("/w/", 12, RenderPass::Mpeg), "/w/clip_12.mpg");
    EXPECT_EQ(EditorRender::outputPath(setup("/out"), "VideoEdition_1", RenderPass::DivX),
              "/out/VideoEdition_1.avi");
    EXPECT_EQ(EditorRender::outputPath(setup("/out"), "_1", RenderPass::Mpeg), "/out/_1.mpg");
    // The picture's file name, extension included, is put in the work folder with "To2.mpg"
    // appended.
    EXPECT_EQ(EditorRender::pictureVideo("/w/", "/pics/holiday.jpg"), "/w/holiday.jpgTo2.mpg");
    EXPECT_EQ(EditorRender::convertArguments("/pics/a%d.png", "/w/pictureTo.mpg"),
              split("-delay 1000 -quality 95 /pics/a%d.png /w/pictureTo.mpg"));
    // The blank audio comes first and the picture video second; -shortest ends the result with the
    // shorter input.
    EXPECT_EQ(EditorRender::blankTrackArguments("/p/blank.mp3", "/w/pictureTo.mpg", "/w/a.pngTo2.mpg"),
              split("-y -i /p/blank.mp3 -i /w/pictureTo.mpg -shortest /w/a.pngTo2.mpg"));
}

TEST(EditorRender, PrefixGrowsWithEveryRender)
{
    // Each render appends "_" and the count to the previous prefix, so the name keeps growing; an
    // empty prefix gives "_1".
    EXPECT_EQ(EditorRender::nextPrefix("VideoEdition", 1), "VideoEdition_1");
    EXPECT_EQ(EditorRender::nextPrefix("VideoEdition_1", 2), "VideoEdition_1_2");
    EXPECT_EQ(EditorRender::nextPrefix("", 1), "_1");
}

// A setup is usable only with an existing directory, a non-empty numeric bitrate and a processType
// of 0 or 1. A missing folder or a plain file fails.
TEST(EditorRender, SetupThatCannotRender)
{
    TempProgramDir dir;
    struct Case { QString folder, bitrate; int type; bool usable; };
    const QList<Case> cases = {
        {dir.path(), "900", 0, true},
        {dir.path(), "900", 1, true},
        {QString(), "900", 0, false},
        {dir.path() + "missing", "900", 0, false},
        {dir.file("file.txt"), "900", 0, false},
        {dir.path(), "", 0, false},
        {dir.path(), "9x0", 0, false},
        {dir.path(), "900", -1, false},
        {dir.path(), "900", 2, false},
    };
    // dir.file only builds a path, so the file can be written after the cases are listed but
    // before they are checked.
    dir.writeFile("file.txt", "x");
    for (const Case &c : cases) {
        RenderSetup s = setup(c.folder);
        s.bitrate = c.bitrate;
        s.processType = c.type;
        EXPECT_EQ(EditorRender::setupUsable(s), c.usable) << c.folder.toStdString() << " " << c.bitrate.toStdString();
    }
}

TEST(EditorRender, HelpPageAndSoundTrackChoice)
{
    // A web base gets the fixed help path appended; an empty base or a file URL gives an empty
    // string.
    EXPECT_EQ(EditorRender::helpPage("https://zuvo.example/"),
              "https://zuvo.example/langs/eng/videoconverter/#demo");
    EXPECT_EQ(EditorRender::helpPage(""), "");
    EXPECT_EQ(EditorRender::helpPage("file:///etc"), "");
    EXPECT_EQ(EditorRender::helpQuestion("http://a.b/x"), "Open http://a.b/x ?");

    TempProgramDir dir;
    dir.writeFile("a.mp3", "a");
    dir.writeFile("b.mp3", "b");
    // Of the two existing files, the later one, b, is expected; the missing and empty entries are
    // passed over.
    EXPECT_EQ(EditorRender::chosenSoundTrack({dir.file("a.mp3"), dir.file("b.mp3"), dir.file("gone.mp3"), ""},
                                             "old"),
              dir.file("b.mp3"));
    // When no listed file exists, the previous choice is returned unchanged.
    EXPECT_EQ(EditorRender::chosenSoundTrack({dir.file("gone.mp3")}, "old"), "old");
}
