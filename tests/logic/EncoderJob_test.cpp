/*
 * Checks how EncoderJob runs an encoder process, here built by a factory that returns a ScriptJob
 * running a short shell script, and how it decides from the exit, the output and the made file
 * whether the temporary output replaces the real one. Each test blocks on job.run through
 * QCoro::waitFor, then checks the returned EncoderRun fields and the files on disk. A stop is made
 * by calling job.stop() from the chunk handler, so it lands only after the script's first output.
 * The first test also requires that no job stays in the registry once every run has ended.
 */
#include "core/EncoderJob.h"
#include "common/JobRegistry.h"
#include "core/ConversionCommands.h"
#include "support/LogicSupport.h"
#include "support/ScriptJob.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <qcoro/qcorotask.h>


// The output is put in place only after exit 0 with a non-empty file; a
// failed, empty or stopped run leaves the earlier output byte for byte and
// no temporary file.
TEST(EncoderJob, OutputPutInPlaceOnlyAfterASuccessfulRun)
{
    QTemporaryDir dir;
    const QString output = dir.filePath("a.aviTo.mp4");
    // The hidden name adds a leading dot and puts ".converting" before the last extension only, so
    // "aviTo" stays part of the base name.
    const QString temporary = temporaryOutputPath(output);
    EXPECT_EQ(temporary, dir.filePath(".a.aviTo.converting.mp4"));
    // Each case starts from these bytes, so a case that is wrongly put in place shows up as a
    // changed file.
    const QByteArray earlier("earlier good output");
    struct Case
    {
        const char *name;
        QString script;
        bool stop;
        bool succeeds;
    };
    const Case cases[] = {
        {"fails after writing", "printf partial > \"$1\"; exit 1", false, false},
        {"writes nothing", "exit 0", false, false},
        {"writes an empty file", ": > \"$1\"; exit 0", false, false},
        {"stopped mid-run", "printf partial > \"$1\"; echo started; exec sleep 20", true, false},
        {"succeeds", "printf new > \"$1\"; exit 0", false, true},
    };
    // The output is rewritten before every case because the succeeding case replaces it.
    for (const Case &c : cases) {
        QFile f(output);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
        f.close();
        // The factory captures the case by reference; this holds because the job is used only
        // within this loop iteration.
        EncoderJob job([&c](QObject *parent) { return new ScriptJob(c.script, parent); });
        if (c.stop)
            job.setChunkHandler([&job](const QString &) { job.stop(); });
        QStringList args;
        args << "-i" << "in" << temporary;
        // The last two arguments are the final output and the staged file that is moved onto it on
        // success.
        const EncoderRun run = QCoro::waitFor(job.run("ffmpeg", args, output, temporary));
        EXPECT_EQ(run.succeeded, c.succeeds) << c.name;
        EXPECT_EQ(fileBytes(output), c.succeeds ? QByteArray("new") : earlier) << c.name;
        EXPECT_FALSE(QFile::exists(temporary)) << c.name;
        // The failure text must be empty exactly when the run succeeded, so the stopped case also
        // needs a failure text.
        EXPECT_EQ(run.failure.isEmpty(), c.succeeds) << c.name << " " << run.failure.toStdString();
        EXPECT_EQ(run.stopped, c.stop) << c.name;
    }
    // The registry is empty again, so each finished EncoderJob leaves it.
    EXPECT_EQ(jobs().count(), 0);
}

TEST(EncoderJob, AnEncoderThatIsNotExecutableGivesTheRealReason)
{
    QTemporaryDir dir;
    const QString program = dir.filePath("ffmpeg");
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // The file exists and has a shebang but has no execute right, so the start fails with a
    // permission error and not with a missing file.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EncoderJob job;
    // This overload takes no output or staged file, so nothing is moved.
    const EncoderRun run = QCoro::waitFor(job.run(program, {}));
    EXPECT_FALSE(run.started);
    EXPECT_TRUE(run.failure.startsWith("ffmpeg could not be started: ")) << run.failure.toStdString();
    EXPECT_TRUE(run.failure.contains("Permission denied")) << run.failure.toStdString();
    EXPECT_FALSE(run.failure.contains("No such file")) << run.failure.toStdString();
}

// The tool's own whole-file check reads the made file itself: a file it
// finds damaged is a write failure, put nowhere, and the earlier output stays.
TEST(EncoderJob, TheWholeFileCheckJudgesTheMadeFile)
{
    QTemporaryDir dir;
    const QString output = dir.filePath("r1.avi");
    const QString temporary = temporaryOutputPath(output);
    // The same run is made twice: once with the check rejecting the file and once with it
    // accepting the file.
    for (const bool whole : {false, true}) {
        ASSERT_TRUE(writeBytes(output, "earlier"));
        EncoderJob job([](QObject *parent) {
            return new ScriptJob("printf made > \"$1\"; echo 'Video stream: size: 4 bytes'; exit 0", parent);
        });
        job.setToolName("mencoder");
        QStringList seen;
        // The check gets the tool's collected output and the staged path, and it runs before any
        // move, because it still reads "made" from the staged file.
        job.setWholeFileCheck([&](const QString &toolOutput, const QString &file) {
            seen << toolOutput << file << QString::fromLatin1(fileBytes(file));
            return whole;
        });
        const EncoderRun run = QCoro::waitFor(job.run("mencoder", {temporary}, output, temporary));
        // Exactly three entries means that the check was called exactly once.
        ASSERT_EQ(seen.size(), 3);
        EXPECT_TRUE(seen.at(0).contains("Video stream: size: 4 bytes"));
        EXPECT_EQ(seen.at(1), temporary);
        EXPECT_EQ(seen.at(2), "made");
        EXPECT_EQ(run.succeeded, whole);
        EXPECT_EQ(run.writeFailed, !whole);
        EXPECT_EQ(fileBytes(output), whole ? QByteArray("made") : QByteArray("earlier"));
        EXPECT_FALSE(QFile::exists(temporary));
        // A rejected file is reported with the name from setToolName, as a write failure with no
        // tool reason added.
        EXPECT_EQ(run.failure, whole ? QString() : "mencoder could not write its output (the disk may be full).");
    }
}

// The tool's reason for a failed run, with its hidden file named as the
// output; none for a run that ended well or was stopped.
TEST(EncoderJob, AFailedRunKeepsTheToolsReason)
{
    QTemporaryDir dir;
    const QString output = dir.filePath("a.aviTo.mp4");
    const QString temporary = temporaryOutputPath(output);
    struct Case
    {
        const char *name;
        QString script;
        bool stop;
        QString reason;
        QString failureWithReason;
    };
    // The reason names the output file where the tool printed the staged path. failureWithReason
    // caps the reason at 120 characters: in the long case, "Unknown encoder " (16) plus 44 zeros
    // makes the first 60 characters, then an ellipsis, then the last 59 zeros.
    const QList<Case> cases = {
        {"full disk", "printf 'Error closing file %s: No space left on device\\nConversion failed!\\n' \"$1\"; exit 1",
         false, "Error closing file a.aviTo.mp4: No space left on device",
         "ffmpeg ended with an error (exit code 1): Error closing file a.aviTo.mp4: No space left on device"},
        {"write failure with exit 0", "printf x > \"$1\"; printf 'av_interleaved_write_frame(): No space left on device\\n'",
         false, "av_interleaved_write_frame(): No space left on device",
         "ffmpeg could not write its output (the disk may be full): av_interleaved_write_frame(): No space left on "
         "device"},
        {"a long reason", "printf 'Unknown encoder %0300d\\n' 0; exit 1", false, "Unknown encoder " + QString(300, u'0'),
         "ffmpeg ended with an error (exit code 1): Unknown encoder " + QString(44, u'0') + QChar(0x2026)
             + QString(59, u'0')},
        {"stopped", "echo started; exec sleep 20", true, "", "ffmpeg ended abnormally."},
        {"succeeds", "printf new > \"$1\"; echo done", false, "", ""},
    };
    for (const Case &c : cases) {
        EncoderJob job([&c](QObject *parent) { return new ScriptJob(c.script, parent); });
        if (c.stop)
            job.setChunkHandler([&job](const QString &) { job.stop(); });
        QStringList args;
        args << temporary;
        const EncoderRun run = QCoro::waitFor(job.run("ffmpeg", args, output, temporary));
        EXPECT_EQ(run.reason, c.reason) << c.name;
        EXPECT_EQ(run.failureWithReason(), c.failureWithReason) << c.name;
        // The output exists only after a succeeding case; removing it keeps the cases independent.
        QFile::remove(output);
    }
}
