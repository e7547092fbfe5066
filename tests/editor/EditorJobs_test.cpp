/*
 * Tests EditorJobs, which renders a timeline of clips with ffmpeg and turns pictures into source
 * videos. A render probes each source it does not yet know, cuts each clip into the work folder's
 * tmp and joins the clips into the output folder. When sendToList is set, it then hands the result
 * to the host. The tools write a staged name that is put in place only when the run succeeds.
 * RenderFixture sets both factories to FakeProcessJob driven by FakeJobScript, which records every
 * run's program and arguments and lets a test set exit codes, timings and output.
 */
#include "RenderClip.h"
#include "common/JobRegistry.h"
#include "common/OutputFiles.h"
#include "editor/EditorJobs.h"
#include "support/FakeHost.h"
#include "support/FakeProcessJob.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// ffprobe's answer about a file with these streams, 60 s long.
QString probeAnswer(bool video, bool audio)
{
    // Builds ffprobe's JSON with one entry per chosen stream and a 60 s duration, long enough for
    // every clip used here.
    QStringList streams;
    if (video)
        streams << R"({"codec_type":"video","disposition":{"attached_pic":0}})";
    if (audio)
        streams << R"({"codec_type":"audio","disposition":{"attached_pic":0}})";
    return R"({"streams":[)" + streams.join(',') + R"(],"format":{"duration":"60.0"}})";
}

// A render with fake tools: the cut and join runs go to `tools`, the probes
// of the sources and of the result to `probes` (which find picture and sound
// unless told otherwise). The tools write the hidden staged names.
struct RenderFixture : ::testing::Test
{
    TempProgramDir dir{true};
    FakeHost host{dir.path()};
    ScriptedDialogs dialogs;
    FakeJobScript tools;
    FakeJobScript probes;
    EditorJobs jobs{host};
    RenderSetup current;
    QStringList memoLines;
    QStringList memoTexts;
    QList<int> progress;
    QString out;

    void SetUp() override
    {
        // Probes write no file: their answer is the chunks set below.
        probes.writeOutput = false;
        probes.chunks = QStringList{probeAnswer(true, true)};
        // Every cut, join and picture run goes through tools, and every ffprobe run through
        // probes.
        jobs.jobFactory = FakeProcessJob::factory(tools);
        jobs.probeFactory = FakeProcessJob::factory(probes);
        out = dir.path() + QStringLiteral("out");
        QDir().mkpath(out);
        current.frameSize = QStringLiteral("320x240");
        current.fps = QStringLiteral("25");
        current.bitrate = QStringLiteral("900");
        // processType 0 is the DivX pass writing .avi, and 1 is the MPEG pass writing .mpg, as the
        // tests below show.
        current.processType = 0;
        current.outputFolder = out;
        current.sendToList = true;
        // The signals are collected so that each test can check the memo and the progress after
        // the render.
        QObject::connect(&jobs, &EditorJobs::memoLineAdded, [this](const QString &l) { memoLines << l; });
        QObject::connect(&jobs, &EditorJobs::memoReplaced,
                         [this](const QString &t, const QString &) { memoTexts << t; });
        QObject::connect(&jobs, &EditorJobs::progressChanged, [this](int v) { progress << v; });
    }

    QList<TEditedElement> twoClips() const
    {
        // Clip numbers are tenths of a second: b.mp4 at 5 for 20 is cut with -ss 0.500000 -t
        // 2.000000, and the two 2 s clips join to 4 s.
        return {renderClip(QStringLiteral("/src/a.avi"), 0, 20), renderClip(QStringLiteral("/src/b.mp4"), 5, 20)};
    }

    bool render(const QList<TEditedElement> &clips)
    {
        // The setup is passed as a function, so a render can read it again between passes.
        return QCoro::waitFor(jobs.render(clips, [this] { return current; }));
    }

    // Work files live under videos/tmp in the program folder.
    QString work(const QString &name) const { return dir.path() + QStringLiteral("videos/tmp/") + name; }
    // The name a tool writes before its file is put in place.
    static QString staged(const QString &path) { return temporaryOutputPath(path); }
};

} // namespace

TEST_F(RenderFixture, DivXPassCutsEachClipJoinsThemAndHandsTheOutputOver)
{
    // The prefix box answers "Trip", so the output is Trip_1.avi: the answer, '_' and the render
    // count.
    dialogs.inputAnswers.push_back(QStringLiteral("Trip"));
    QString statusDuringJoin;
    // run counts the tool runs from 0: runs 0 and 1 are the cuts, and run 2 is the join.
    tools.during = [&](int run, const QStringList &) {
        if (run == 2)
            statusDuringJoin = jobs.ToolStatusLine;
        if (run == 0) {
            EXPECT_EQ(jobs.ToolStatusLine, "a.avi-0-20");
        }
    };
    EXPECT_TRUE(render(twoClips()));
    ASSERT_EQ(tools.runs.size(), 3);
    EXPECT_TRUE(tools.programs[0].endsWith("ffmpeg"));
    EXPECT_EQ(tools.runs[0].last(), staged(work("clip_1.avi")));
    EXPECT_EQ(tools.runs[1].last(), staged(work("clip_2.avi")));
    // b.mp4's cut, from start 5 and length 20 in tenths of a second.
    EXPECT_EQ(tools.runs[1].mid(0, 7), QStringList({"-ss", "0.500000", "-t", "2.000000", "-y", "-i", "/src/b.mp4"}));
    EXPECT_TRUE(tools.runs[0].contains("libxvid"));
    const QString list = "clip_1.avi|clip_2.avi|"; // the join runs in the work folder
    EXPECT_TRUE(tools.runs[2].contains("concat:" + list));
    // The join takes the whole of the joined clips: from 0 for 2 + 2 = 4 s.
    EXPECT_EQ(tools.runs[2].mid(0, 4), QStringList({"-ss", "0", "-t", "4.000000"}));
    EXPECT_EQ(tools.runs[2].last(), staged(out + "/Trip_1.avi"));
    EXPECT_TRUE(QFile::exists(out + "/Trip_1.avi"));
    // The staged name is gone because the finished join was moved to its real name.
    EXPECT_FALSE(QFile::exists(staged(out + "/Trip_1.avi")));
    EXPECT_EQ(statusDuringJoin, list);
    EXPECT_EQ(jobs.ToolStatusLine, EditorJobs::kEndRendering);
    EXPECT_EQ(memoLines.last(), EditorJobs::kEndRendering);
    // The hand-over line comes just before the closing line.
    EXPECT_EQ(memoLines.at(memoLines.size() - 2), "Rendered file: " + out + "/Trip_1.avi");
    EXPECT_EQ(host.addedFiles, QStringList{out + "/Trip_1.avi"});
    EXPECT_FALSE(QFile::exists(work("clip_1.avi")));
    EXPECT_FALSE(QFile::exists(work("clip_2.avi")));
    // Progress is back at 0 once the render is over.
    EXPECT_EQ(progress.last(), 0);
    EXPECT_FALSE(jobs.isBusy());
    // Each chunk shows the latest output with the status line under it.
    ASSERT_FALSE(memoTexts.isEmpty());
    EXPECT_EQ(memoTexts.first(), "line4\nlast line\na.avi-0-20");
    ASSERT_EQ(probes.runs.size(), 3); // each source, then the result
    EXPECT_EQ(probes.runs[0].last(), "/src/a.avi");
    EXPECT_EQ(probes.runs[2].last(), out + "/Trip_1.avi");
}

TEST_F(RenderFixture, MpegPassKeepsTheLastClipAsStatusAndWritesMpg)
{
    // processType 1 is the MPEG pass: no libxvid, and .mpg names.
    current.processType = 1;
    current.sendToList = false;
    QString statusDuringJoin;
    tools.during = [&](int run, const QStringList &) {
        if (run == 2)
            statusDuringJoin = jobs.ToolStatusLine;
    };
    EXPECT_TRUE(render(twoClips()));
    ASSERT_EQ(tools.runs.size(), 3);
    EXPECT_FALSE(tools.runs[0].contains("libxvid"));
    EXPECT_EQ(tools.runs[0].last(), staged(work("clip_1.mpg")));
    EXPECT_EQ(tools.runs[2].last(), staged(out + "/VideoEdition_1.mpg"));
    // Unlike the DivX pass, the status line during the join is the last clip's, not the list of
    // clip names.
    EXPECT_EQ(statusDuringJoin, "b.mp4-5-25");
    EXPECT_TRUE(host.addedFiles.isEmpty()); // the box is clear
}

TEST_F(RenderFixture, PrefixAskedOnceCancelTakesTheDefaultEmptyGivesUnderscore)
{
    EXPECT_TRUE(render(twoClips())); // box cancelled
    EXPECT_EQ(jobs.OutputPrefix, "VideoEdition_1");
    EXPECT_TRUE(render(twoClips())); // asks nothing
    // A later render asks nothing and adds '_' and the new count to the kept prefix:
    // VideoEdition_1 becomes VideoEdition_1_2.
    EXPECT_EQ(jobs.OutputPrefix, "VideoEdition_1_2");
    EXPECT_EQ(jobs.RenderCount, 2);
    EXPECT_EQ(host.addedFiles, QStringList({out + "/VideoEdition_1.avi", out + "/VideoEdition_1_2.avi"}));

    EditorJobs fresh(host);
    fresh.jobFactory = FakeProcessJob::factory(tools);
    fresh.probeFactory = FakeProcessJob::factory(probes);
    // A fresh EditorJobs asks again, and an empty answer leaves just "_1".
    dialogs.inputAnswers.push_back(QString());
    EXPECT_TRUE(QCoro::waitFor(fresh.render(twoClips(), [this] { return current; })));
    EXPECT_EQ(fresh.OutputPrefix, "_1");
}

TEST_F(RenderFixture, RefusalsKeepPrefixAndCountAndRunNothing)
{
    struct Case { QString folder, bitrate; int type; };
    // Each case breaks one setting: no folder, a folder that does not exist, an empty bitrate, a
    // bitrate that is not a whole number, and no process type.
    const QList<Case> cases = {{QString(), "900", 0},
                               {out + "/missing", "900", 0},
                               {out, "", 0},
                               {out, "12.5", 0},
                               {out, "900", -1}};
    jobs.OutputPrefix = QStringLiteral("Trip_1");
    jobs.RenderCount = 1;
    for (const Case &c : cases) {
        current.outputFolder = c.folder;
        current.bitrate = c.bitrate;
        current.processType = c.type;
        EXPECT_FALSE(render(twoClips()));
    }
    // Each refusal shows the same box once, and none of them uses a render number or changes the
    // prefix.
    EXPECT_EQ(dialogs.messages, QStringList(cases.size(), QStringLiteral("Please, first setup!")));
    EXPECT_EQ(jobs.OutputPrefix, "Trip_1");
    EXPECT_EQ(jobs.RenderCount, 1);
    EXPECT_TRUE(tools.runs.isEmpty());

    // An empty timeline does nothing at all.
    current.outputFolder = out;
    current.bitrate = "900";
    current.processType = 0;
    EXPECT_FALSE(render({}));
    // The empty timeline added no message.
    EXPECT_EQ(dialogs.messages.size(), cases.size());
    EXPECT_EQ(jobs.RenderCount, 1);
    EXPECT_TRUE(tools.runs.isEmpty());
}

TEST_F(RenderFixture, ClipsWithoutLengthAreLeftOutAndPositionsName)
{
    QList<TEditedElement> clips = twoClips();
    // c has length 0 and d has length -10, so both are left out. The kept clips are named by their
    // place in the full list, clip_2 and clip_4.
    clips.insert(0, renderClip("/src/c.avi", 30, 0));
    clips.insert(2, renderClip("/src/d.avi", 50, -10));
    EXPECT_TRUE(render(clips));
    ASSERT_EQ(tools.runs.size(), 3);
    EXPECT_EQ(tools.runs[0].last(), staged(work("clip_2.avi")));
    EXPECT_EQ(tools.runs[1].last(), staged(work("clip_4.avi")));
    // The join length counts only the kept clips: 2 + 2 = 4 s.
    EXPECT_EQ(tools.runs[2].mid(0, 4), QStringList({"-ss", "0", "-t", "4.000000"}));
    EXPECT_EQ(memoLines.filter("left out").size(), 2);
}

TEST_F(RenderFixture, SilentSourceAndSoundTrack)
{
    probes.chunks = QStringList{probeAnswer(true, false)}; // no audio stream listed
    jobs.SoundTrackPath = QStringLiteral("/music/song.mp3");
    EXPECT_TRUE(render(twoClips()));
    ASSERT_EQ(tools.runs.size(), 3);
    // A source with no audio stream is cut with a silent 44100 Hz stereo track from anullsrc, so
    // every clip brings sound to the join.
    EXPECT_TRUE(tools.runs[0].contains("anullsrc=r=44100:cl=stereo"));
    // With a sound track set, the song is input 0 and the joined clips are input 1.
    EXPECT_EQ(tools.runs[2].mid(4, 5), QStringList({"-y", "-i", "/music/song.mp3", "-i",
                                                    "concat:clip_1.avi|clip_2.avi|"}));
    // Picture comes from the clips and sound from the song; the '?' lets ffmpeg go on if the song
    // has no audio stream.
    EXPECT_EQ(tools.runs[2].mid(9, 4), QStringList({"-map", "1:v:0", "-map", "0:a:0?"}));
    // A source is probed once while it stays as it was: a later render of
    // it probes only its result.
    probes.runs.clear();
    // /src/a.avi was already probed in the first render and has not changed since, so only the
    // result is probed.
    EXPECT_TRUE(render({renderClip("/src/a.avi", 0, 10), renderClip("/src/a.avi", 10, 10)}));
    ASSERT_EQ(probes.runs.size(), 1);
    EXPECT_EQ(probes.runs[0].last(), out + "/VideoEdition_1_2.avi");
}

// A source probed when it joined the sources or the timeline is not probed
// again by a render; one that changed since is.
TEST_F(RenderFixture, ARenderReusesWhatIsKnownOfASource)
{
    // learn starts a probe for a source, and a second learn while that probe runs, or after the
    // source is known, starts none.
    dir.writeFile("a.avi", "clip a");
    const QString a = dir.file("a.avi");
    jobs.sourceProbes().learn(a);
    jobs.sourceProbes().learn(a); // under way: not twice
    // Waits for that probe's answer.
    QCoro::waitFor(jobs.sourceProbes().answerFor(a));
    jobs.sourceProbes().learn(a); // known
    ASSERT_EQ(probes.runs.size(), 1);

    // Both clips come from the known a.avi, so the render probes only its result.
    EXPECT_TRUE(render({renderClip(a, 0, 20), renderClip(a, 20, 20)}));
    ASSERT_EQ(probes.runs.size(), 2);
    EXPECT_EQ(probes.runs[1].last(), out + "/VideoEdition_1.avi"); // the result alone

    // New content and size make the source count as changed, so it is probed again and then the
    // result: 2 + 2 = 4 runs.
    dir.writeFile("a.avi", "clip a, made again");
    EXPECT_TRUE(render({renderClip(a, 0, 20)}));
    ASSERT_EQ(probes.runs.size(), 4);
    EXPECT_EQ(probes.runs[2].last(), a);

    // Another file of the same size with the modification time set back,
    // written at a later tick of the file system's clock.
    const QDateTime modified = QFileInfo(a).lastModified();
    const QDateTime statusChanged = QFileInfo(a).metadataChangeTime();
    // Writes a scratch file until its status-change time passes a.avi's, so the rewrite below is
    // sure to land on a later tick.
    ASSERT_TRUE(waitFor([&] {
        dir.writeFile("tick", "tick");
        return QFileInfo(dir.file("tick")).metadataChangeTime() > statusChanged;
    }));
    // "clip b, made again" is as long as "clip a, made again", so after the next step the size and
    // the modification time both match the known ones.
    dir.writeFile("a.avi", "clip b, made again");
    QFile replaced(a);
    ASSERT_TRUE(replaced.open(QIODevice::ReadWrite));
    ASSERT_TRUE(replaced.setFileTime(modified, QFileDevice::FileModificationTime));
    replaced.close();
    ASSERT_EQ(QFileInfo(a).lastModified(), modified);
    // Only the status-change time tells the two files apart, and that is enough for the source to
    // be probed again.
    EXPECT_TRUE(render({renderClip(a, 0, 20)}));
    ASSERT_EQ(probes.runs.size(), 6);
    EXPECT_EQ(probes.runs[4].last(), a);
}

// ffmpeg's own summary of the join gives its length: the result is not
// probed, and a summary shorter than the clips fails the render.
TEST_F(RenderFixture, TheJoinsSummaryGivesItsLength)
{
    struct Case { QString time; bool made; };
    const QList<Case> cases = {{"00:00:04.00", true}, {"00:00:02.50", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.time.toStdString());
        const QStringList joinOutput{
            "frame=   10 fps=0.0 q=2.0 size=      10kB time=00:00:00.40 bitrate= 1.0kbits/s speed=1x    \r",
            "frame=  100 fps=0.0 q=2.0 Lsize=     279kB time=" + c.time
                + " bitrate= 380.9kbits/s speed=15.1x    \nvideo:213kB audio:47kB muxing overhead: 7.3%\n"};
        const QStringList cutOutput = tools.chunks;
        // Each render makes three tool runs, so run % 3 == 2 is every render's join, while the
        // cuts keep the default output.
        tools.chunksFor = [joinOutput, cutOutput](int run) { return run % 3 == 2 ? joinOutput : cutOutput; };
        probes.runs.clear();
        memoLines.clear();
        host.addedFiles.clear();
        EXPECT_EQ(render(twoClips()), c.made);
        // No probe is of a file in the output folder: the join's summary took the place of probing
        // the result.
        for (const QStringList &run : probes.runs)
            EXPECT_FALSE(run.last().startsWith(out)) << run.last().toStdString();
        EXPECT_EQ(host.addedFiles.size(), c.made ? 1 : 0);
        EXPECT_EQ(memoLines.filter("The joined file is 2.500000 s long instead of 4.000000 s").size(),
                  c.made ? 0 : 1);
        EXPECT_EQ(memoLines.last(), EditorJobs::kEndRendering);
    }
    // The second case would have written VideoEdition_1_2, and the short join was removed rather
    // than left in the folder.
    EXPECT_FALSE(QFile::exists(out + "/VideoEdition_1_2.avi"));
}

TEST_F(RenderFixture, InterruptEndsTheWholeRender)
{
    current.processType = 0;
    tools.during = [&](int run, const QStringList &) {
        // During the second cut, the first cut's clip already exists when the interrupt comes.
        if (run == 1) {
            EXPECT_TRUE(QFile::exists(work("clip_1.avi")));
            jobs.interrupt();
        }
    };
    EXPECT_FALSE(render(twoClips()));
    EXPECT_EQ(tools.runs.size(), 2); // no join
    // The running cut was stopped once, and the work clips were removed.
    EXPECT_EQ(tools.stops, 1);
    EXPECT_FALSE(QFile::exists(work("clip_1.avi")));
    EXPECT_FALSE(QFile::exists(work("clip_2.avi")));
    EXPECT_TRUE(host.addedFiles.isEmpty());
    EXPECT_FALSE(jobs.isBusy());
    EXPECT_EQ(progress.last(), 0);
    // The interrupted render still took its number.
    EXPECT_EQ(jobs.RenderCount, 1);
    // Interrupt with no job running does nothing; the next render runs whole.
    jobs.interrupt();
    tools.during = nullptr;
    EXPECT_TRUE(render(twoClips()));
    // Two runs of the interrupted render plus three of the whole one.
    EXPECT_EQ(tools.runs.size(), 5);
}

// A join stopped half-way leaves no half-made output in the output folder,
// whether the user interrupts it or the program's exit stops it.
TEST_F(RenderFixture, StoppedJoinLeavesNoHalfMadeOutput)
{
    for (const bool exitStops : {false, true}) {
        SCOPED_TRACE(exitStops ? "program exit" : "interrupt");
        tools.runs.clear();
        // A join that runs on for 5 s unless the stop ends it.
        tools.runMsFor = [exitStops](int run) { return exitStops && run == 2 ? 5000 : 0; };
        tools.during = [&](int run, const QStringList &args) {
            if (run == 2) {
                EXPECT_TRUE(QFile::exists(args.last())); // the join is writing it
                if (exitStops)
                    JobRegistry::instance().stopAll();
                else
                    jobs.interrupt();
            }
        };
        EXPECT_FALSE(render(twoClips()));
        EXPECT_EQ(tools.runs.size(), 3);
        const QString output = tools.runs[2].last();
        EXPECT_TRUE(output.startsWith(out + "/"));
        EXPECT_TRUE(QDir(out).entryList(QDir::Files | QDir::Hidden).isEmpty());
        EXPECT_FALSE(QFile::exists(output));
        EXPECT_FALSE(QFile::exists(work("clip_1.avi")));
        EXPECT_TRUE(host.addedFiles.isEmpty());
        EXPECT_FALSE(jobs.isBusy());
    }
}

TEST_F(RenderFixture, ProgramExitStopsTheRenderAndWaitsForIt)
{
    // Each tool run lasts 5 s unless it is stopped.
    tools.runMs = 5000;
    tools.during = [&](int run, const QStringList &) {
        // stopAll during the first cut ends the whole render: no second cut and no join.
        if (run == 0)
            JobRegistry::instance().stopAll();
    };
    EXPECT_FALSE(render(twoClips()));
    EXPECT_EQ(tools.runs.size(), 1);
    // The registry holds no job once the render has wound down.
    EXPECT_EQ(JobRegistry::instance().count(), 0);
    EXPECT_TRUE(host.addedFiles.isEmpty());
}

TEST_F(RenderFixture, OneJobAtATime)
{
    bool second = true;
    tools.during = [&](int run, const QStringList &) {
        if (run == 0) {
            EXPECT_TRUE(jobs.isBusy());
            // A second render started while busy returns false at once, and a picture job does
            // nothing.
            second = QCoro::waitFor(jobs.render(twoClips(), [this] { return current; }));
            QCoro::waitFor(jobs.addImages({dir.file("blank.mp3")}));
        }
    };
    EXPECT_TRUE(render(twoClips()));
    EXPECT_FALSE(second);
    // Only the first render's three runs happened, and the count shows that the refused render
    // took no number.
    EXPECT_EQ(tools.runs.size(), 3);
    EXPECT_EQ(jobs.RenderCount, 1);
}

TEST_F(RenderFixture, FailedToolsHandNothingOver)
{
    // A failed join: a memo line, no hand-over.
    tools.exitCodeFor = [](int run) { return run == 2 ? 1 : 0; };
    EXPECT_FALSE(render(twoClips()));
    EXPECT_EQ(tools.runs.size(), 3);
    EXPECT_EQ(memoLines.filter("ffmpeg ended with an error (exit code 1): last line").size(), 1);
    EXPECT_EQ(memoLines.filter("last line").size(), 2); // the tool's last words above it, and its reason on it
    EXPECT_TRUE(host.addedFiles.isEmpty());

    // A failed cut: no join over a missing clip.
    tools.runs.clear();
    memoLines.clear();
    // Only the first cut fails: the second cut still runs, but the join does not.
    tools.exitCodeFor = [](int run) { return run == 0 ? 1 : 0; };
    EXPECT_FALSE(render(twoClips()));
    EXPECT_EQ(tools.runs.size(), 2);
    EXPECT_EQ(memoLines.last(), EditorJobs::kEndRendering);
    EXPECT_TRUE(host.addedFiles.isEmpty());
    // The clip that was made is removed when the render fails.
    EXPECT_FALSE(QFile::exists(work("clip_2.avi")));
}

TEST_F(RenderFixture, MpegPassChosenDuringTheDivXPassFollowsItWithItsOwnTotal)
{
    // The setup function is read again after the DivX pass, so switching to type 1 during it adds
    // an MPEG pass afterwards.
    tools.during = [&](int run, const QStringList &) {
        if (run == 0)
            current.processType = 1;
    };
    EXPECT_TRUE(render(twoClips()));
    // Three runs for each pass.
    ASSERT_EQ(tools.runs.size(), 6);
    EXPECT_EQ(tools.runs[2].last(), staged(out + "/VideoEdition_1.avi"));
    EXPECT_EQ(tools.runs[5].last(), staged(out + "/VideoEdition_1.mpg"));
    // The MPEG join counts its own clips, again from 0 for 4 s.
    EXPECT_EQ(tools.runs[5].mid(0, 4), QStringList({"-ss", "0", "-t", "4.000000"}));
    EXPECT_TRUE(tools.runs[5].contains("concat:clip_1.mpg|clip_2.mpg|"));
    EXPECT_EQ(host.addedFiles, QStringList({out + "/VideoEdition_1.avi", out + "/VideoEdition_1.mpg"}));
}

TEST_F(RenderFixture, DivXRenderDoesNotHandOverAnOldMpg)
{
    // An .mpg with the name an MPEG pass would use is already there.
    QFile old(out + "/VideoEdition_1.mpg");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    EXPECT_TRUE(render(twoClips()));
    // A DivX render hands over only its own .avi.
    EXPECT_EQ(host.addedFiles, QStringList{out + "/VideoEdition_1.avi"});
}

TEST_F(RenderFixture, ProgressStepRunsRoundAllRuns)
{
    // 40 chunks per run × 3 runs = 120 progress steps.
    tools.chunks = QStringList(40, QStringLiteral("frame=1\n"));
    const int before = EditorJobs::toolProgressStep();
    EXPECT_TRUE(render(twoClips())); // 120 chunks
    // The step carries over from earlier renders and wraps at 99: starting from 50, it would end
    // at (50 + 120) % 99 = 71.
    EXPECT_EQ(EditorJobs::toolProgressStep(), (before + 120) % 99);
    int peak = 0;
    for (int v : progress)
        peak = std::max(peak, v);
    // So the bar never reaches 99.
    EXPECT_LE(peak, 98);
    EXPECT_FALSE(progress.contains(99));
}

TEST_F(RenderFixture, PictureJobMemoLinesToolsAndSourceRow)
{
    dir.writeFile("holiday.jpg", "jpg");
    dir.writeFile("second.png", "png");
    QStringList made;
    QObject::connect(&jobs, &EditorJobs::sourceVideoMade, [&](const QString &p) { made << p; });
    bool workSeen = false;
    // During the silent-track run, the picture video that convert made is still there.
    tools.during = [&](int run, const QStringList &) {
        if (run == 1)
            workSeen = QFile::exists(work("pictureTo.mpg"));
    };
    QDir().mkpath(work(""));
    // An earlier picture video under the name the second picture would take.
    dir.writeFile("videos/tmp/second.pngTo2.mpg", "an earlier picture video");
    // gone.jpg does not exist and the empty entry is skipped, so only two pictures run, with two
    // tools each.
    QCoro::waitFor(jobs.addImages({dir.file("holiday.jpg"), dir.file("gone.jpg"), QString(), dir.file("second.png")}));
    ASSERT_EQ(tools.runs.size(), 4);
    EXPECT_TRUE(tools.programs[0].endsWith("convert"));
    // convert turns the picture into pictureTo.mpg, written under its staged name.
    EXPECT_EQ(tools.runs[0], QStringList({"-delay", "1000", "-quality", "95", dir.file("holiday.jpg"),
                                          staged(work("pictureTo.mpg"))}));
    EXPECT_TRUE(tools.programs[1].endsWith("ffmpeg"));
    // ffmpeg puts blank.mp3 under the picture video, cut to the shorter of the two by -shortest,
    // and writes holiday.jpgTo2.mpg.
    EXPECT_EQ(tools.runs[1], QStringList({"-y", "-i", dir.file("blank.mp3"), "-i", work("pictureTo.mpg"),
                                          "-shortest", staged(work("holiday.jpgTo2.mpg"))}));
    EXPECT_TRUE(workSeen);
    EXPECT_FALSE(QFile::exists(work("pictureTo.mpg")));
    // An earlier picture video of the same name stays: clips may be cut from it.
    EXPECT_EQ(made, QStringList({work("holiday.jpgTo2.mpg"), work("second.pngTo2-2.mpg")}));
    QFile earlier(work("second.pngTo2.mpg"));
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "an earlier picture video");
    // Each picture writes these four lines, between a single opening line and a single closing
    // line for the whole job.
    const QStringList one{"Create image video", "Image video creted", "Create blank audio track",
                          "Createed blank audio complett"};
    EXPECT_EQ(memoLines, QStringList{"Begin image process"} + one + one + QStringList{"End image process"});
    EXPECT_EQ(progress.last(), 0);
    EXPECT_FALSE(jobs.isBusy());
}

TEST_F(RenderFixture, PictureJobWithAFailedToolAddsNoSource)
{
    dir.writeFile("a.png", "png");
    QStringList made;
    QObject::connect(&jobs, &EditorJobs::sourceVideoMade, [&](const QString &p) { made << p; });
    // convert fails for the only picture.
    tools.exitCodeFor = [](int run) { return run == 0 ? 1 : 0; };
    QCoro::waitFor(jobs.addImages({dir.file("a.png")}));
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(memoLines.filter("convert ended with an error (exit code 1): last line").size(), 1);
    EXPECT_EQ(tools.runs.size(), 1); // no silent track for a picture video that was not made
    // No success line: the picture's lines end with the tool's reason.
    ASSERT_GE(memoLines.size(), 4);
    EXPECT_EQ(memoLines.first(), "Begin image process");
    EXPECT_EQ(memoLines[1], "Create image video");
    EXPECT_EQ(memoLines[memoLines.size() - 2], "convert ended with an error (exit code 1): last line");
    EXPECT_EQ(memoLines.last(), "End image process");
    for (const char *success : {"Image video creted", "Create blank audio track", "Createed blank audio complett"})
        EXPECT_FALSE(memoLines.contains(success)) << success;

    // The silent track fails: the picture video was made, the track's
    // success line does not show.
    memoLines.clear();
    tools.runs.clear();
    // This time the second run, the silent track, fails.
    tools.exitCodeFor = [](int run) { return run == 1 ? 1 : 0; };
    QCoro::waitFor(jobs.addImages({dir.file("a.png")}));
    EXPECT_TRUE(made.isEmpty());
    EXPECT_EQ(tools.runs.size(), 2);
    ASSERT_GE(memoLines.size(), 6);
    EXPECT_EQ(memoLines.mid(0, 4), QStringList({"Begin image process", "Create image video", "Image video creted",
                                               "Create blank audio track"}));
    EXPECT_EQ(memoLines[memoLines.size() - 2], "ffmpeg ended with an error (exit code 1): last line");
    EXPECT_EQ(memoLines.last(), "End image process");
    EXPECT_FALSE(memoLines.contains("Createed blank audio complett"));
    // The picture video is removed even though only its track failed.
    EXPECT_FALSE(QFile::exists(work("pictureTo.mpg")));

    // Interrupt ends the picture job before the next picture.
    dir.writeFile("b.png", "png");
    tools.exitCodeFor = nullptr;
    // Runs last 5 s, so the interrupt during the first convert arrives while it is running.
    tools.runMs = 5000;
    tools.runs.clear();
    tools.during = [&](int run, const QStringList &) {
        if (run == 0)
            jobs.interrupt();
    };
    QCoro::waitFor(jobs.addImages({dir.file("a.png"), dir.file("b.png")}));
    // b.png never starts.
    EXPECT_EQ(tools.runs.size(), 1);
    EXPECT_TRUE(made.isEmpty());
    EXPECT_FALSE(QFile::exists(work("pictureTo.mpg")));
    EXPECT_EQ(memoLines.last(), "End image process");
}

// A render never replaces a file: a taken name gets "-2", and the memo says
// which name the render took.
TEST_F(RenderFixture, AnEarlierFileOfTheFirstNameIsKept)
{
    dir.writeFile("out/VideoEdition_1.avi", "earlier render");
    EXPECT_TRUE(render(twoClips()));
    // The taken name keeps its file, and the new one is VideoEdition_1-2.avi.
    EXPECT_EQ(tools.runs[2].last(), staged(out + "/VideoEdition_1-2.avi"));
    EXPECT_EQ(host.addedFiles, QStringList{out + "/VideoEdition_1-2.avi"});
    EXPECT_EQ(memoLines.filter("Rendered file: " + out + "/VideoEdition_1-2.avi").size(), 1);
    QFile earlier(out + "/VideoEdition_1.avi");
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier render");
    EXPECT_EQ(jobs.OutputPrefix, "VideoEdition_1"); // the prefix rule stays
}

TEST_F(RenderFixture, APrefixWithASlashIsRefused)
{
    // Both a relative climb and an absolute path hold '/', and both are refused.
    for (const QString &prefix : {QStringLiteral("../escaped"), QStringLiteral("/tmp/x")}) {
        dialogs.inputAnswers.push_back(prefix);
        EXPECT_FALSE(render(twoClips()));
    }
    EXPECT_EQ(dialogs.messages,
              QStringList(2, QStringLiteral("The file prefix must not hold \"/\": the files would be written "
                                            "outside the output folder.")));
    EXPECT_TRUE(tools.runs.isEmpty());
    EXPECT_TRUE(jobs.OutputPrefix.isEmpty()); // asked again next time
    // A refused prefix uses no render number.
    EXPECT_EQ(jobs.RenderCount, 0);
    EXPECT_FALSE(jobs.isBusy());
    EXPECT_TRUE(render(twoClips())); // the box cancelled: the default
    EXPECT_EQ(host.addedFiles, QStringList{out + "/VideoEdition_1.avi"});
}

// A join that stops at a clip exits 0 with a short file: it is no render.
TEST_F(RenderFixture, AJoinShorterThanItsClipsIsAFailure)
{
    // Probe run 2 is the result's, after a.avi and b.mp4, and it reports 2.5 s for 4 s of clips.
    probes.chunksFor = [](int run) {
        return QStringList{run == 2 ? R"({"streams":[],"format":{"duration":"2.5"}})" : probeAnswer(true, true)};
    };
    EXPECT_FALSE(render(twoClips())); // 4 s of clips
    EXPECT_TRUE(host.addedFiles.isEmpty());
    // The short result is removed rather than left in the output folder.
    EXPECT_FALSE(QFile::exists(out + "/VideoEdition_1.avi"));
    EXPECT_EQ(memoLines.filter("The joined file is 2.500000 s long instead of 4.000000 s").size(), 1);
    EXPECT_EQ(memoLines.last(), EditorJobs::kEndRendering);
}

// An ffprobe that prints 500 MB without a line break: its answer is cut off
// at the cap, the render fails with one line and the memory stays small.
TEST_F(RenderFixture, AFloodingProbeIsCutOff)
{
    // 524288000 bytes is 500 MiB of 'x' with no newline.
    ASSERT_TRUE(dir.writeProgram("ffprobe", "#!/bin/sh\nhead -c 524288000 /dev/zero | tr '\\0' x\n"));
    // A new EditorJobs supplies the probe factory that starts a real child, which here is the
    // script just written.
    jobs.probeFactory = EditorJobs(host).probeFactory; // the real child
    const qint64 before = peakMemoryKiB();
    EXPECT_FALSE(render({renderClip("/src/a.avi", 0, 20)}));
    // 100 * 1024 KiB is 100 MiB, far below the 500 MiB printed, so the answer was not kept whole.
    EXPECT_LT(peakMemoryKiB() - before, 100 * 1024);
    EXPECT_EQ(memoLines.filter("ffprobe printed more than 1 MiB about a.avi: its answer was not read.").size(), 1);
    // A source whose probe fails stops the render before any cut.
    EXPECT_TRUE(tools.runs.isEmpty());
    EXPECT_TRUE(host.addedFiles.isEmpty());
    EXPECT_EQ(JobRegistry::instance().count(), 0);
}

TEST_F(RenderFixture, AddedMemoLinesFollowTheLanguage)
{
    // With the host's language code set to HUN, the added memo lines come in Hungarian.
    host.code = QStringLiteral("HUN");
    struct Case { QList<TEditedElement> clips; QStringList lines; };
    // The first case has only a clip of length 0, so it is left out and nothing is joined. That
    // render still took the prefix and number 1, so the second case writes VideoEdition_1_2.
    const QList<Case> cases = {
        {{renderClip("/src/c.avi", 30, 0)},
         {"A(z) 1. klip (c.avi-30-30) kimaradt: a hossza nem nagyobb 0-nál", "Nincs összefűzhető klip"}},
        {twoClips(), {"Az elkészült fájl: " + out + "/VideoEdition_1_2.avi"}},
    };
    for (const Case &c : cases) {
        memoLines.clear();
        render(c.clips);
        for (const QString &line : c.lines)
            EXPECT_TRUE(memoLines.contains(line)) << memoLines.join('\n').toStdString();
    }
}
