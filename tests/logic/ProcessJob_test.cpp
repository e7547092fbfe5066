/*
 * Runs /bin/sh scripts through ProcessJob and checks what a run reports. Output arrives in chunks
 * no larger than the read size, with stderr merged and UTF-8 characters kept whole across reads.
 * The exit code and start failures with their reason are kept, and runs can end by stop, by the
 * kill after the grace, or by destroying the job. Each run registers in the shared jobs() registry
 * and leaves it when its child ends; the tests check this through its count, stopAll and waitIdle.
 */
#include "common/JobRegistry.h"
#include "common/ProcessJob.h"
#include "support/LogicSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// Hands the script to sh -c and returns the job's task unawaited, so a caller can start several
// runs before waiting on any.
QCoro::Task<ProcessOutcome> runSh(ProcessJob &job, const QString &script)
{
    QStringList args;
    args << QStringLiteral("-c") << script;
    return job.run(QStringLiteral("/bin/sh"), args);
}

} // namespace

TEST(ProcessJob, ChunksArriveInReadSizeAndTheExitCodeIsKept)
{
    // 1024 is the read size: no chunk handed to the handler may be longer.
    ProcessJob job(1024);
    QList<int> sizes;
    QString all;
    job.setChunkHandler([&](const QString &c) {
        sizes << int(c.size());
        all += c;
    });
    const ProcessOutcome end = QCoro::waitFor(
        runSh(job, QStringLiteral("head -c 3000 /dev/zero | tr '\\\\0' a; exit 3")));
    EXPECT_TRUE(end.started);
    EXPECT_FALSE(end.crashed);
    EXPECT_EQ(end.exitCode, 3);
    EXPECT_EQ(all.size(), 3000);
    for (int s : sizes)
        EXPECT_LE(s, 1024);
    EXPECT_FALSE(job.isRunning());
    // The run has left the shared registry by the time its outcome is returned.
    EXPECT_EQ(jobs().count(), 0);
}

// Bulk reads hand on all output, and after each read its last piece: at
// most the read size, the end of what was read so far.
TEST(ProcessJob, BulkReadsHandOnAllOutputAndTheLatestPiece)
{
    ProcessJob job(1000);
    QString all;
    QStringList latest;
    job.setChunkHandler([&](const QString &c) { all += c; });
    // The bulk handler is called after the chunk handler has taken the same read, so every piece
    // is already the tail of all.
    job.setBulkReads([&](const QString &piece) {
        EXPECT_TRUE(all.endsWith(piece));
        latest << piece;
    });
    const ProcessOutcome end = QCoro::waitFor(runSh(
        job, QStringLiteral("i=0; while [ $i -lt 20000 ]; do echo \"line $i ű\"; i=$((i+1)); done; echo last")));
    EXPECT_TRUE(end.succeeded());
    // 20000 numbered lines plus the final "last" line give 20001 newlines.
    EXPECT_EQ(all.count(u'\n'), 20001);
    EXPECT_TRUE(all.startsWith("line 0 ű\nline 1 ű\n"));
    ASSERT_FALSE(latest.isEmpty());
    for (const QString &piece : latest) // a "ű" split at its start comes out whole
        EXPECT_LE(piece.toUtf8().size(), 1000 + 1);
    EXPECT_TRUE(all.endsWith("line 19999 ű\nlast\n"));
    EXPECT_TRUE(latest.last().endsWith("last\n"));
}

TEST(ProcessJob, MergedOutputNullInputAndUtf8SplitAcrossReads)
{
    ProcessJob job(1); // one byte a read: every multi-byte character is split
    QString all;
    job.setChunkHandler([&](const QString &c) { all += c; });
    const ProcessOutcome end = QCoro::waitFor(
        runSh(job, QStringLiteral("printf 'ű€'; printf 'err' >&2; cat; echo done")));
    EXPECT_TRUE(end.succeeded());
    EXPECT_EQ(all, QStringLiteral("ű€errdone\n"));
}

TEST(ProcessJob, AProgramThatCannotStartSaysWhy)
{
    ProcessJob job;
    const ProcessOutcome end =
        QCoro::waitFor(job.run(QStringLiteral("/nonexistent/program"), {}));
    EXPECT_FALSE(end.started);
    EXPECT_FALSE(end.errorString.isEmpty());
    EXPECT_EQ(jobs().count(), 0);
}

TEST(ProcessJob, StopTerminatesAndReportsACrash)
{
    ProcessJob job;
    QElapsedTimer t;
    job.setChunkHandler([&](const QString &) {
        t.start();
        job.stop(); // once it runs
    });
    // exec replaces the shell with sleep, so the terminate signal reaches the process that holds
    // the run open.
    const ProcessOutcome end =
        QCoro::waitFor(runSh(job, QStringLiteral("echo ready; exec sleep 60")));
    EXPECT_LT(t.elapsed(), kTerminateGraceMs) << "ended by the terminate, not by the kill after the grace";
    EXPECT_TRUE(end.started);
    EXPECT_TRUE(end.crashed);
    EXPECT_TRUE(end.stopRequested);
}

TEST(ProcessJob, AChildIgnoringTerminateIsKilledAfterTheGrace)
{
    ProcessJob job;
    QElapsedTimer t;
    job.setChunkHandler([&](const QString &) {
        // Later chunks must neither call stop again nor restart the clock.
        if (t.isValid())
            return;
        t.start();
        job.stop(); // once it said it is ready to ignore SIGTERM
    });
    const ProcessOutcome end = QCoro::waitFor(
        runSh(job, QStringLiteral("trap '' TERM; echo ready; sleep 20")));
    // The bounds expect the kill after a few seconds and well before the 20 s sleep would end.
    EXPECT_GE(t.elapsed(), 2500);
    EXPECT_LT(t.elapsed(), 8000);
    EXPECT_TRUE(end.crashed);
}

// A job started while another runs ends when its own child ends: the first
// (1 s) is not held until the second is over (it runs until the test lets it
// go, 30 s at most).
TEST(ProcessJob, TwoJobsEachEndWithTheirOwnChild)
{
    QTemporaryDir dir;
    const QString go = dir.filePath(QStringLiteral("go"));
    ProcessJob first, second;
    QElapsedTimer clock;
    clock.start();
    qint64 firstEnded = -1, secondEnded = -1;
    auto one = [&]() -> QCoro::Task<> {
        co_await runSh(first, QStringLiteral("sleep 1"));
        firstEnded = clock.elapsed();
    };
    auto two = [&]() -> QCoro::Task<> {
        // Polls for the go file every 0.05 s, at most 600 times, so it gives up after 30 s even if
        // the file is never written.
        co_await runSh(second, QStringLiteral("i=0; while [ ! -e '%1' ] && [ $i -lt 600 ]; do sleep 0.05; "
                                              "i=$((i+1)); done").arg(go));
        secondEnded = clock.elapsed();
    };
    auto a = one();
    auto b = two();
    // Both tasks have already started their children, so two runs are registered before anything
    // is awaited.
    EXPECT_EQ(jobs().count(), 2);
    QCoro::waitFor(a);
    // 900 rather than 1000 leaves room for timer rounding.
    EXPECT_GE(firstEnded, 900);
    EXPECT_EQ(secondEnded, -1) << "the first job waited for the second";
    ASSERT_TRUE(writeBytes(go, "go"));
    QCoro::waitFor(b);
    EXPECT_GE(secondEnded, firstEnded);
    EXPECT_EQ(jobs().count(), 0);
}

TEST(JobRegistry, StopAllEndsEveryChildAndWaitIdleReturns)
{
    ProcessJob a, b;
    auto ta = runSh(a, QStringLiteral("sleep 20"));
    auto tb = runSh(b, QStringLiteral("sleep 20"));
    EXPECT_EQ(jobs().count(), 2);
    QElapsedTimer t;
    t.start();
    jobs().stopAll();
    EXPECT_TRUE(QCoro::waitFor(jobs().waitIdle(5000)));
    // Both children would sleep 20 s, so ending within 3 s shows stopAll ended them.
    EXPECT_LT(t.elapsed(), 3000);
    EXPECT_TRUE(QCoro::waitFor(ta).crashed);
    EXPECT_TRUE(QCoro::waitFor(tb).crashed);
}

TEST(JobRegistry, WaitIdleGivesUpAfterItsTime)
{
    ProcessJob a;
    auto ta = runSh(a, QStringLiteral("sleep 2"));
    // 200 ms is far shorter than the 2 s sleep, so waitIdle must give up and return false.
    EXPECT_FALSE(QCoro::waitFor(jobs().waitIdle(200)));
    QCoro::waitFor(ta);
    EXPECT_TRUE(QCoro::waitFor(jobs().waitIdle(200)));
}

TEST(ProcessJob, DestroyingTheJobMidRunEndsTheChild)
{
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pid"));
    auto *job = new ProcessJob;
    // The child says it runs, then would run far longer than the test waits.
    auto task = runSh(*job, QStringLiteral("echo $$ > '%1'; exec sleep 60").arg(pidFile));
    ASSERT_TRUE(waitFor([&] { return pidWrittenTo(pidFile) > 0; }, 30000));
    // With exec, $$ is the pid of the sleep that the job's destructor must end.
    const qint64 pid = pidWrittenTo(pidFile);
    delete job;
    EXPECT_TRUE(waitFor([&] { return !processRuns(pid); }, 30000)) << "the child outlived its job";
    EXPECT_TRUE(waitFor([&] { return jobs().count() == 0; })) << "the run did not end with its child";
}

// A program file that is there but may not be run says so, not "No such
// file or directory".
TEST(ProcessJob, AProgramThatIsNotExecutableSaysSo)
{
    QTemporaryDir dir;
    const QString program = dir.filePath(QStringLiteral("ffmpeg"));
    QFile f(program);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    f.close();
    // Owner read and write only, without the execute bit, so the file exists but cannot run.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    struct Case
    {
        QString program;
        QString reason;
    };
    // Each case expects the system error text for its cause inside errorString.
    const Case cases[] = {
        {program, QStringLiteral("Permission denied")},
        {dir.path(), QStringLiteral("Is a directory")},
        {dir.filePath(QStringLiteral("none")), QStringLiteral("No such file or directory")},
    };
    for (const Case &c : cases) {
        ProcessJob job;
        const ProcessOutcome end = QCoro::waitFor(job.run(c.program, {}));
        EXPECT_FALSE(end.started) << c.program.toStdString();
        EXPECT_TRUE(end.errorString.contains(c.reason)) << end.errorString.toStdString();
    }
}
