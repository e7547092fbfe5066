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
    const QString temporary = temporaryOutputPath(output);
    EXPECT_EQ(temporary, dir.filePath(".a.aviTo.converting.mp4"));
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
    for (const Case &c : cases) {
        QFile f(output);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(earlier) == earlier.size());
        f.close();
        EncoderJob job([&c](QObject *parent) { return new ScriptJob(c.script, parent); });
        if (c.stop)
            job.setChunkHandler([&job](const QString &) { job.stop(); });
        QStringList args;
        args << "-i" << "in" << temporary;
        const EncoderRun run = QCoro::waitFor(job.run("ffmpeg", args, output, temporary));
        EXPECT_EQ(run.succeeded, c.succeeds) << c.name;
        EXPECT_EQ(fileBytes(output), c.succeeds ? QByteArray("new") : earlier) << c.name;
        EXPECT_FALSE(QFile::exists(temporary)) << c.name;
        EXPECT_EQ(run.failure.isEmpty(), c.succeeds) << c.name << " " << run.failure.toStdString();
        EXPECT_EQ(run.stopped, c.stop) << c.name;
    }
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
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EncoderJob job;
    const EncoderRun run = QCoro::waitFor(job.run(program, {}));
    EXPECT_FALSE(run.started);
    EXPECT_TRUE(run.failure.startsWith("ffmpeg could not be started: ")) << run.failure.toStdString();
    EXPECT_TRUE(run.failure.contains("Permission denied")) << run.failure.toStdString();
    EXPECT_FALSE(run.failure.contains("No such file")) << run.failure.toStdString();
}
