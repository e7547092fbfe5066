/*
 * Runs the editor's render and picture jobs end to end against the real ffmpeg, ffprobe and
 * convert, then checks the files they hand over with the ffprobe, luma and volume helpers defined
 * here. Each test builds short clips with ffmpeg, fills a RenderSetup in the RealRender fixture,
 * awaits EditorJobs through QCoro::waitFor and reads the memo lines the jobs emitted. The
 * fixture's current setup is read when a render starts, so tests change it between renders to
 * switch pass type or frame rate. Tests that need a tool missing from the machine stop at
 * REQUIRE_TOOL.
 */
#include "RenderClip.h"
#include "editor/EditorJobs.h"
#include "support/FakeHost.h"
#include "support/TestSupport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>
#include <utility>

// Renders and picture videos with the real ffmpeg, ffprobe and convert on
// generated 2-second clips.

namespace {

// format name, duration and "type:codec:tag" of each stream
struct Probe
{
    QString format;
    double duration = 0;
    QStringList streams;
};

// Streams are built from ffprobe's key=value lines in print order: codec_name and codec_type are
// held until codec_tag_string arrives, so each stream adds one "type:codec:tag" entry only if its
// tag line comes after the other two.
Probe probe(const QString &ffprobe, const QString &file)
{
    // default=nw=1 drops the section wrappers, leaving one key=value per line for both the format
    // and every stream.
    const QString text = runTool(ffprobe, {"-v", "error", "-show_entries",
                                           "format=format_name,duration:stream=codec_type,codec_name,codec_tag_string",
                                           "-of", "default=nw=1", file});
    Probe p;
    QString type, codec;
    for (const QString &line : text.split(u'\n', Qt::SkipEmptyParts)) {
        // section(u'=', 1) keeps everything after the first '=', so a value that itself holds '='
        // stays whole.
        const QString key = line.section(u'=', 0, 0), value = line.section(u'=', 1);
        if (key == "format_name")
            p.format = value;
        else if (key == "duration")
            p.duration = value.toDouble();
        else if (key == "codec_name")
            codec = value;
        else if (key == "codec_type")
            type = value;
        else if (key == "codec_tag_string")
            p.streams << type + ":" + codec + ":" + value;
    }
    return p;
}

// Mean luma of every frame, in order.
QList<double> frameLuma(const QString &ffmpeg, const QString &file)
{
    // signalstats measures each frame and metadata=print writes its YAVG, so the text holds one
    // YAVG line per decoded frame; audio is dropped and nothing is written.
    const QString text = runTool(ffmpeg, {"-hide_banner", "-i", file, "-vf",
                                          "signalstats,metadata=print:key=lavfi.signalstats.YAVG",
                                          "-an", "-f", "null", "-"});
    QList<double> luma;
    static const QRegularExpression re(QStringLiteral("lavfi\\.signalstats\\.YAVG=([0-9.]+)"));
    // Every match is kept in text order, so index 0 is the first frame and index 30 is the 31st.
    for (auto it = re.globalMatch(text); it.hasNext();)
        luma << it.next().captured(1).toDouble();
    return luma;
}

double meanVolume(const QString &ffmpeg, const QString &file)
{
    // volumedetect reports one mean_volume line in dB for the whole audio; video is dropped.
    const QString text = runTool(ffmpeg, {"-hide_banner", "-i", file, "-vn", "-af", "volumedetect", "-f", "null", "-"});
    static const QRegularExpression re(QStringLiteral("mean_volume: (-?[0-9.]+) dB"));
    const auto m = re.match(text);
    // With no mean_volume line the result is -999 dB.
    return m.hasMatch() ? m.captured(1).toDouble() : -999.0;
}

// Each test gets its own program folder, fake host and jobs object; memo lines pile up over every
// render in one test, so last() is the latest line.
struct RealRender : ::testing::Test
{
    TempProgramDir dir{true};
    FakeHost host{dir.path()};
    ScriptedDialogs dialogs;
    EditorJobs jobs{host};
    RenderSetup current;
    QStringList memoLines;
    QString out;

    void SetUp() override
    {
        // dir.path() ends in a separator, as the "videos/tmp" paths below show, so this names a
        // subfolder.
        out = dir.path() + QStringLiteral("out");
        QDir().mkpath(out);
        current.frameSize = QStringLiteral("320x240");
        current.fps = QStringLiteral("25");
        current.bitrate = QStringLiteral("900");
        // processType 0 gives the AVI pass (mpeg4/xvid video, MP3 audio) and 1 the MPEG pass
        // (mpeg1video, mp2), as the probes in the tests expect.
        current.processType = 0;
        current.outputFolder = out;
        current.sendToList = true;
        QObject::connect(&jobs, &EditorJobs::memoLineAdded, [this](const QString &l) { memoLines << l; });
    }

    bool render(const QList<TEditedElement> &clips)
    {
        // The setup is given as a callback, so edits to current made before this call are what the
        // render sees.
        return QCoro::waitFor(jobs.render(clips, [this] { return current; }));
    }
};

} // namespace

TEST_F(RealRender, BothPassesMakeWholeFilesWithEffects)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    ASSERT_TRUE(makeClip(dir.file("a.avi"), 2));
    ASSERT_TRUE(makeClip(dir.file("b c.mp4"), 3, "320x240"));
    // The first clip fades in; the second fades out, is mirrored and deshaken, so every effect
    // passes through both output formats.
    TEditedElement first = renderClip(dir.file("a.avi"), 0, 20);
    first.FadeInOn = true;
    TEditedElement second = renderClip(dir.file("b c.mp4"), 5, 20);
    second.FadeOutOn = second.MirrorOn = second.DeshakeOn = true;

    ASSERT_TRUE(render({first, second})) << memoLines.join('\n').toStdString();
    const Probe avi = probe(ffprobe, out + "/VideoEdition_1.avi");
    EXPECT_EQ(avi.format, "avi");
    EXPECT_EQ(avi.streams, QStringList({"video:mpeg4:xvid", "audio:mp3:U[0][0][0]"}));
    // Two clips with effects are expected to join into about 4 s of output.
    EXPECT_NEAR(avi.duration, 4.0, 0.5);

    current.processType = 1;
    ASSERT_TRUE(render({first, second})) << memoLines.join('\n').toStdString();
    // The second render into the same folder is expected under a new name with a _2 suffix, not
    // over the first file.
    const Probe mpg = probe(ffprobe, out + "/VideoEdition_1_2.mpg");
    EXPECT_EQ(mpg.format, "mpeg");
    ASSERT_EQ(mpg.streams.size(), 2);
    EXPECT_TRUE(mpg.streams[0].startsWith("video:mpeg1video:")) << mpg.streams[0].toStdString();
    EXPECT_TRUE(mpg.streams[1].startsWith("audio:mp2:")) << mpg.streams[1].toStdString();
    EXPECT_NEAR(mpg.duration, 4.0, 0.5);

    // Each successful render hands exactly its one output file to the host, in order.
    EXPECT_EQ(host.addedFiles, QStringList({out + "/VideoEdition_1.avi", out + "/VideoEdition_1_2.mpg"}));
    // No work clip may remain in the temporary folder after both passes.
    EXPECT_TRUE(QDir(dir.path() + "videos/tmp").entryList(QDir::Files).isEmpty());
}

TEST_F(RealRender, FadeInStartsFromBlackInBothPasses)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    int code = -1;
    // A white 2-second clip with a tone: any dark frame at the start can only come from the fade.
    runTool(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "color=white:size=320x240:rate=25:duration=2",
                     "-f", "lavfi", "-i", "sine=frequency=440:duration=2", "-pix_fmt", "yuv420p", "-shortest",
                     dir.file("white.avi")},
            &code);
    ASSERT_EQ(code, 0);
    TEditedElement white = renderClip(dir.file("white.avi"), 0, 20);
    white.FadeInOn = true;
    for (int type : {0, 1}) {
        current.processType = type;
        ASSERT_TRUE(render({white})) << memoLines.join('\n').toStdString();
        // The newest handed-over file is the one this loop's pass just made.
        const QList<double> luma = frameLuma(ffmpeg, host.addedFiles.last());
        ASSERT_GT(luma.size(), 30) << type;
        // Frame 0 must be near black and frame 30, 1.2 s in at 25 fps, near full white after the
        // fade.
        EXPECT_LT(luma[0], 60.0) << type;
        EXPECT_GT(luma[30], 200.0) << type;
    }
}

TEST_F(RealRender, MonoSoundTrackIsHeardUnderSilentClips)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    // The final false asks makeClip for clips without sound, so any audio heard later comes from
    // the sound track.
    ASSERT_TRUE(makeClip(dir.file("quiet1.mp4"), 2, "160x120", false));
    ASSERT_TRUE(makeClip(dir.file("quiet2.mp4"), 2, "160x120", false));
    int code = -1;
    // -ac 1 makes the track mono; at 10 s it is longer than the 4 s of clips.
    runTool(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=300:duration=10", "-ac", "1",
                     dir.file("mono track.mp3")},
            &code);
    ASSERT_EQ(code, 0);
    jobs.SoundTrackPath = dir.file("mono track.mp3");
    ASSERT_TRUE(render({renderClip(dir.file("quiet1.mp4"), 0, 20), renderClip(dir.file("quiet2.mp4"), 0, 20)}))
        << memoLines.join('\n').toStdString();
    const QString output = host.addedFiles.last();
    const Probe p = probe(ffprobe, output);
    EXPECT_EQ(p.streams, QStringList({"video:mpeg4:xvid", "audio:mp3:U[0][0][0]"}));
    EXPECT_NEAR(p.duration, 4.0, 0.5);
    // A mean above -30 dB shows the 300 Hz tone reached the output rather than silence.
    EXPECT_GT(meanVolume(ffmpeg, output), -30.0);

    // Without a track the silent clips are joined with a silent track.
    jobs.SoundTrackPath.clear();
    ASSERT_TRUE(render({renderClip(dir.file("quiet1.mp4"), 0, 20), renderClip(dir.file("quiet2.mp4"), 0, 20)}));
    EXPECT_EQ(probe(ffprobe, host.addedFiles.last()).streams.size(), 2);
    // The output still has an audio stream, but its mean level below -80 dB shows it is silent.
    EXPECT_LT(meanVolume(ffmpeg, host.addedFiles.last()), -80.0);
}

TEST_F(RealRender, MpegAtAFrameRateFfmpegRefusesHandsNothingOver)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(makeClip(dir.file("a.avi"), 2));
    current.processType = 1;
    // MPEG-1 permits only a fixed set of frame rates and ffmpeg rejects 12.5, so the MPEG pass
    // must fail.
    current.fps = QStringLiteral("12.5");
    EXPECT_FALSE(render({renderClip(dir.file("a.avi"), 0, 20)}));
    // Exactly one memo line reports ffmpeg's nonzero exit code; nothing is handed over and no
    // output file remains.
    EXPECT_EQ(memoLines.filter(QRegularExpression("^ffmpeg ended with an error \\(exit code [1-9]")).size(), 1)
        << memoLines.join('\n').toStdString();
    EXPECT_TRUE(host.addedFiles.isEmpty());
    EXPECT_FALSE(QFile::exists(out + "/VideoEdition_1.mpg"));
}

TEST_F(RealRender, PictureBecomesASourceVideoWithSound)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    REQUIRE_TOOL(convert, "convert");
    int code = -1;
    runTool(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=320x240", "-frames:v", "1",
                     dir.file("pic.png")},
            &code);
    ASSERT_EQ(code, 0);
    // A name with "%d", which convert would read as a frame number in an output name.
    ASSERT_TRUE(QFile::rename(dir.file("pic.png"), dir.file("holiday 50%d.png")));
    ASSERT_TRUE(QFile::exists(dir.file("holiday 50%d.png")));
    QStringList made;
    QObject::connect(&jobs, &EditorJobs::sourceVideoMade, [&](const QString &p) { made << p; });
    QCoro::waitFor(jobs.addImages({dir.file("holiday 50%d.png")}));
    // The source video is expected in videos/tmp under the picture's full name followed by
    // "To2.mpg".
    const QString video = dir.path() + "videos/tmp/holiday 50%d.pngTo2.mpg";
    ASSERT_EQ(made, QStringList{video}) << memoLines.join('\n').toStdString();
    const Probe p = probe(ffprobe, video);
    ASSERT_EQ(p.streams.size(), 2);
    EXPECT_TRUE(p.streams[0].startsWith("video:"));
    EXPECT_TRUE(p.streams[1].startsWith("audio:"));
    // A single picture is expected to become a 10 to 14 second video with both picture and sound.
    EXPECT_GE(p.duration, 10.0);
    EXPECT_LE(p.duration, 14.0);
    EXPECT_FALSE(QFile::exists(dir.path() + "videos/tmp/pictureTo.mpg"));
}

// A file that ImageMagick cannot read as a picture: the memo gives its
// reason and no success line, and no source row is added.
TEST_F(RealRender, APictureImageMagickCannotReadGivesNoSuccessLine)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(convert, "convert");
    // The file has a picture's extension but text content, so convert fails while reading it.
    dir.writeFile("broken.png", "this is no picture");
    QStringList made;
    QObject::connect(&jobs, &EditorJobs::sourceVideoMade, [&](const QString &p) { made << p; });
    QCoro::waitFor(jobs.addImages({dir.file("broken.png")}));
    const std::string memo = memoLines.join('\n').toStdString();
    EXPECT_TRUE(made.isEmpty()) << memo;
    ASSERT_GE(memoLines.size(), 5) << memo;
    // The memo order is fixed: two opening lines, ImageMagick's message naming the file, convert's
    // exit code line second to last, then the closing line.
    EXPECT_EQ(memoLines.mid(0, 2), QStringList({"Begin image process", "Create image video"})) << memo;
    EXPECT_TRUE(memoLines[2].contains("broken.png")) << memo; // ImageMagick's reason
    EXPECT_TRUE(memoLines[memoLines.size() - 2].startsWith("convert ended with an error (exit code ")) << memo;
    EXPECT_EQ(memoLines.last(), "End image process");
    // None of the lines that follow a successful conversion may appear.
    for (const char *success : {"Image video creted", "Create blank audio track", "Createed blank audio complett"})
        EXPECT_FALSE(memoLines.contains(success)) << success;
    // Hidden files are listed too, so no dot-named leftover can pass unnoticed.
    EXPECT_TRUE(QDir(dir.path() + "videos/tmp").entryList(QDir::Files | QDir::Hidden).isEmpty()) << memo;
}

// An MP3 on the timeline is cut with a black picture: the render holds
// every clip, with picture and sound, in both passes.
TEST_F(RealRender, AnMp3OnTheTimelineKeepsTheRenderWhole)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    ASSERT_TRUE(makeClip(dir.file("a.avi"), 2));
    int code = -1;
    runTool(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=300:duration=5", dir.file("song.mp3")},
            &code);
    ASSERT_EQ(code, 0);
    // The MP3 sits between two 2-second clips, so about 3 s of the expected 7 s come from the
    // song's part.
    const QList<TEditedElement> timeline = {renderClip(dir.file("a.avi"), 0, 20),
                                            renderClip(dir.file("song.mp3"), 10, 30),
                                            renderClip(dir.file("a.avi"), 0, 20)};
    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        current.processType = type;
        ASSERT_TRUE(render(timeline)) << memoLines.join('\n').toStdString();
        const Probe p = probe(ffprobe, host.addedFiles.last());
        ASSERT_EQ(p.streams.size(), 2);
        EXPECT_TRUE(p.streams[0].startsWith("video:")) << p.streams[0].toStdString();
        EXPECT_TRUE(p.streams[1].startsWith("audio:")) << p.streams[1].toStdString();
        EXPECT_NEAR(p.duration, 7.0, 1.0);
        // A mean above -40 dB shows the song's tone is in the joined sound, not only the clips'
        // audio.
        EXPECT_GT(meanVolume(ffmpeg, host.addedFiles.last()), -40.0);
    }
}

// ffmpeg's "concat:" list splits at "|": the join names the work clips
// without their folder, so any program folder works.
TEST_F(RealRender, AProgramFolderWithABarJoins)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    // The program folder's own name holds "|", which the concat: protocol would treat as a
    // separator in a full path.
    const QString program = dir.path() + "my|videos/";
    ASSERT_TRUE(QDir().mkpath(program));
    // Gives the new program folder the same lang.ini the fixture's folder holds.
    QFile::copy(dir.file("lang.ini"), program + "lang.ini");
    FakeHost barHost(program);
    EditorJobs barJobs(barHost);
    QObject::connect(&barJobs, &EditorJobs::memoLineAdded, [this](const QString &l) { memoLines << l; });
    ASSERT_TRUE(makeClip(program + "a.avi", 2));
    // Both parts come from the same 2-second clip, so the join is expected to last about 2 s.
    ASSERT_TRUE(QCoro::waitFor(barJobs.render({renderClip(program + "a.avi", 0, 10), renderClip(program + "a.avi", 10, 10)},
                                              [this] { return current; })))
        << memoLines.join('\n').toStdString();
    ASSERT_EQ(barHost.addedFiles.size(), 1);
    EXPECT_NEAR(probe(ffprobe, barHost.addedFiles.first()).duration, 2.0, 0.5);
    EXPECT_TRUE(QDir(program + "videos/tmp").entryList(QDir::Files | QDir::Hidden).isEmpty());
}

// A disk that fills while the join writes: the earlier file stays as it
// was, nothing is handed over and no half-made or hidden file is left.
TEST_F(RealRender, AJoinOnAFullDiskHandsNothingOver)
{
    // Inside the private mount, privateMountDir names a small file system; outside it, the test
    // reruns itself there.
    if (!privateMountDir().isEmpty()) {
        REQUIRE_TOOL(ffmpeg, "ffmpeg");
        current.outputFolder = privateMountDir();
        // 16 KiB of known bytes stand for an earlier render that must survive the failed join
        // untouched.
        const QByteArray earlier(16 * 1024, 'e');
        {
            QFile f(privateMountDir() + "/VideoEdition_1.avi");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(earlier);
        }
        ASSERT_TRUE(makeClip(dir.file("a.avi"), 2, "320x240"));
        EXPECT_FALSE(render({renderClip(dir.file("a.avi"), 0, 20), renderClip(dir.file("a.avi"), 0, 20)}));
        QFile f(privateMountDir() + "/VideoEdition_1.avi");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), earlier);
        // Only the earlier file may remain: no partial join, no hidden work file.
        EXPECT_EQ(QDir(privateMountDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"VideoEdition_1.avi"});
        EXPECT_TRUE(host.addedFiles.isEmpty());
        const QString memo = memoLines.join('\n');
        EXPECT_TRUE(memo.contains("No space left on device")) << memo.toStdString();
        const QStringList failures =
            memoLines.filter(QRegularExpression("^ffmpeg (ended with an error|could not write its output)"));
        ASSERT_EQ(failures.size(), 1) << memo.toStdString();
        // The failure line gives ffmpeg's reason: the memo's last lines show it.
        EXPECT_TRUE(failures.first().endsWith(": Error closing file VideoEdition_1-2.avi: No space left on device"))
            << memo.toStdString();
        // The render still writes its closing line after the failure.
        EXPECT_EQ(memoLines.last(), EditorJobs::kEndRendering);
        return;
    }
    QTemporaryDir small;
    // Reruns only this test inside a 64 KiB private mount and expects that run to pass.
    EXPECT_EQ(rerunInPrivateMount(small.path(), "size=64k", "RealRender.AJoinOnAFullDiskHandsNothingOver"), 0);
}

// A source replaced by another file of the same size whose modification
// time is set back, as "cp new.avi src.avi && touch -r ref src.avi" does:
// the render probes it again and checks its length against the new file.
TEST_F(RealRender, ASourceReplacedWithItsTimeSetBackIsProbedAgain)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    REQUIRE_TOOL(cp, "cp");
    REQUIRE_TOOL(touch, "touch");
    // 200 raw frames each, at 25 and at 39.0625 frames per second: 8 s and
    // 5.12 s in two files of the same size.
    const QString src = dir.file("src.avi"), replacement = dir.file("new.avi"), ref = dir.file("ref");
    // Both files hold 200 raw frames of the same size; 200 / 25 = 8 s and 200 / 39.0625 = 5.12 s,
    // so only their lengths differ.
    for (const auto &[file, rate] : {std::pair{src, QStringLiteral("25")}, std::pair{replacement, QStringLiteral("625/16")}}) {
        int code = -1;
        runTool(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=64x48:rate=" + rate, "-frames:v",
                         "200", "-c:v", "rawvideo", "-pix_fmt", "yuv420p", file},
                &code);
        ASSERT_EQ(code, 0) << file.toStdString();
    }
    ASSERT_EQ(QFileInfo(src).size(), QFileInfo(replacement).size());
    // Caches the 8-second probe for src before the replacement.
    jobs.sourceProbes().learn(src); // as when it joined the sources
    ASSERT_NEAR(QCoro::waitFor(jobs.sourceProbes().answerFor(src)).streams.seconds, 8.0, 0.05);

    int code = -1;
    // ref takes src's times so they can be put back on src after the copy.
    runTool(touch, {"-r", src, ref}, &code);
    ASSERT_EQ(code, 0);
    // At a later tick of the file system's clock than the source's last change.
    const QDateTime statusChanged = QFileInfo(src).metadataChangeTime();
    // Polls until a new file's status-change time passes src's, so the copy below lands on a
    // strictly later tick of the file system's clock.
    ASSERT_TRUE(waitFor([&] {
        runTool(touch, {dir.file("tick")});
        return QFileInfo(dir.file("tick")).metadataChangeTime() > statusChanged;
    }));
    runTool(cp, {replacement, src}, &code);
    ASSERT_EQ(code, 0);
    // After this, src has the same size and modification time as before; only its status-change
    // time differs.
    runTool(touch, {"-r", ref, src}, &code);
    ASSERT_EQ(code, 0);
    ASSERT_EQ(QFileInfo(src).lastModified(), QFileInfo(ref).lastModified());

    ASSERT_TRUE(render({renderClip(src, 0, 80)})) << memoLines.join('\n').toStdString();
    // No memo line about the joined file's length may appear, so the render measured the new 5.12
    // s content rather than the cached 8 s.
    EXPECT_TRUE(memoLines.filter("The joined file is").isEmpty()) << memoLines.join('\n').toStdString();
    ASSERT_EQ(host.addedFiles.size(), 1);
    EXPECT_NEAR(probe(ffprobe, host.addedFiles.first()).duration, 5.12, 0.5);
    // The cached probe answer for src is replaced by the new file's 5.12 s.
    EXPECT_NEAR(QCoro::waitFor(jobs.sourceProbes().answerFor(src)).streams.seconds, 5.12, 0.05);
}
