/*
 * Runs small sh scripts through TExeCuter and checks how it hands output on and how it keeps it.
 * ExecuteApp is a coroutine that calls back with each block read from the child and ends with a
 * ProcessOutcome. The runner also keeps the run's text as lines, which Content joins with a CRLF
 * after each one. runSh drives one run to its end and records every block the callback saw. The
 * remaining tests cover the exit code and working folder, a program that cannot start, lookup in
 * the program folder, the output cap, and the child ending with its owner.
 */
#include "downloader/DownloaderTestSupport.h"
#include "downloader/TExeCuter.h"
#include "support/LogicSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

namespace {

// What one run gave: the size of each block, the blocks themselves and the outcome.
struct ShRun
{
    QList<int> sizes;
    QStringList blocks;
    ProcessOutcome end;
};

ShRun runSh(TExeCuter &runner, const QString &script)
{
    ShRun r;
    QStringList args;
    args << QStringLiteral("-c") << script;
    // QCoro::waitFor spins until the task ends, so the callback has seen every block before r is
    // returned.
    r.end = QCoro::waitFor(runner.ExecuteApp(QStringLiteral("sh"), args, [&r](const QString &b) {
        r.sizes << int(b.size());
        r.blocks << b;
    }));
    return r;
}

} // namespace

TEST(TExeCuter, BlocksOfAtMost1024Bytes)
{
    struct Case
    {
        const char *script;
        QList<int> sizes;
        int lines;
    };
    // Expected block sizes for each output: 3000 bytes arrive as 1024 + 1024 + 952, and 10 bytes
    // as a single block of 10.
    const QList<Case> cases = {
        {"printf '123456789\\n'", {10}, 1},
        {"head -c 1024 /dev/zero | tr '\\000' a", {1024}, 1},
        {"head -c 3000 /dev/zero | tr '\\000' b", {1024, 1024, 952}, 1},
    };
    for (const Case &c : cases) {
        TExeCuter runner;
        const ShRun r = runSh(runner, QString::fromLatin1(c.script));
        EXPECT_TRUE(r.end.succeeded()) << c.script;
        EXPECT_EQ(r.sizes, c.sizes) << c.script;
        EXPECT_EQ(runner.lines().size(), c.lines) << c.script;
        // Joining the blocks and trimming the trailing newline gives the single line, and Content
        // adds a CRLF after it.
        EXPECT_EQ(runner.Content(), r.blocks.join(QString()).trimmed() + "\r\n") << c.script;
    }
}

TEST(TExeCuter, ContentIsTheLinesOfTheRunEachWithCrLf)
{
    TExeCuter runner;
    // \r\n, a lone \r and \n each end a line, and the blank line between the two \n is kept as an
    // empty string.
    runSh(runner, QStringLiteral("printf 'one\\r\\ntwo\\rthree\\n\\nfive'"));
    EXPECT_EQ(runner.Content(), "one\r\ntwo\r\nthree\r\n\r\nfive\r\n");
    EXPECT_EQ(runner.lines(), QStringList({"one", "two", "three", "", "five"}));
    // A run without output keeps the previous text; one with output replaces it.
    runSh(runner, QStringLiteral("true"));
    EXPECT_EQ(runner.lines().size(), 5);
    runSh(runner, QStringLiteral("echo new"));
    EXPECT_EQ(runner.Content(), "new\r\n");
    runner.SetContent("a\rb");
    EXPECT_EQ(runner.Content(), "a\r\nb\r\n");
}

TEST(TExeCuter, ABlockEndsAtItsFirstNul)
{
    TExeCuter runner;
    // The bytes after the NUL, "cd\n", appear in no block and not in Content.
    const ShRun r = runSh(runner, QStringLiteral("printf 'ab\\000cd\\n'"));
    EXPECT_EQ(r.blocks, QStringList({"ab"}));
    EXPECT_EQ(runner.Content(), "ab\r\n");
}

TEST(TExeCuter, TheExitStatusAndTheWorkingFolderAreKept)
{
    QTemporaryDir work;
    TExeCuter runner(work.path());
    const ShRun r = runSh(runner, QStringLiteral("pwd; exit 4"));
    EXPECT_TRUE(r.end.started);
    EXPECT_EQ(r.end.exitCode, 4);
    // pwd prints the canonical path, so the expected line is canonicalized too.
    EXPECT_EQ(runner.lines(), QStringList({QDir(work.path()).canonicalPath()}));
}

TEST(TExeCuter, AMissingProgramCallsNothingBack)
{
    TExeCuter runner;
    int calls = 0;
    // The program does not exist, so the outcome says it never started and no block is handed on.
    const ProcessOutcome end = QCoro::waitFor(runner.ExecuteApp(
        QStringLiteral("no-such-program-zvc"), {}, [&](const QString &) { ++calls; }));
    EXPECT_FALSE(end.started);
    EXPECT_FALSE(end.errorString.isEmpty());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(runner.Content(), "");
    EXPECT_TRUE(runner.programPath().isEmpty());
}

TEST(TExeCuter, ProgramsAreLookedUpInTheProgramFolderNeverTheCurrentOne)
{
    TempProgramDir prog;
    ASSERT_TRUE(prog.writeProgram("zvc-tool", "#!/bin/sh\necho from program folder\n"));
    TExeCuter runner;
    // An empty callback is allowed, and the lines are still kept.
    const ProcessOutcome end = QCoro::waitFor(runner.ExecuteApp(QStringLiteral("zvc-tool"), {}, {}));
    EXPECT_TRUE(end.succeeded());
    EXPECT_EQ(runner.lines(), QStringList({"from program folder"}));
}

TEST(TExeCuter, OutputPastTheCapIsCutAndAParsedRunIsStopped)
{
    // 3 MiB without a line break: Content keeps the head up to the cap.
    const QString flood = QStringLiteral("head -c 3145728 /dev/zero | tr '\\000' x; echo; echo end");
    TExeCuter kept;
    qsizetype handed = 0;
    QStringList args;
    args << QStringLiteral("-c") << flood;
    const ProcessOutcome all = QCoro::waitFor(
        kept.ExecuteApp(QStringLiteral("sh"), args, [&](const QString &b) { handed += b.size(); }));
    EXPECT_TRUE(all.succeeded());
    EXPECT_TRUE(kept.overflowed());
    // kParsedOutputCap + 2 leaves room for the CRLF after the last kept line.
    EXPECT_LE(kept.Content().size(), kParsedOutputCap + 2);
    // 3145728 bytes of x, the newline from the bare echo and "end\n" make 3145728 + 5. The cap
    // limits what is kept, not what is handed on.
    EXPECT_EQ(handed, 3145728 + 5) << "every block is still handed on";

    // A run whose output is parsed ends once it passes the cap.
    TExeCuter parsed;
    parsed.setStopWhenOverflowed(true);
    args.clear();
    // python3 writes without end, so only the stop on overflow can finish this run.
    args << QStringLiteral("-c") << QStringLiteral("exec python3 -c \"import sys\nwhile True: sys.stdout.write('y' * 65536)\"");
    const ProcessOutcome stopped = QCoro::waitFor(parsed.ExecuteApp(QStringLiteral("sh"), args, {}));
    EXPECT_TRUE(stopped.stopRequested);
    EXPECT_TRUE(parsed.overflowed());
    EXPECT_LE(parsed.Content().size(), kParsedOutputCap + 2);

    // The next run starts afresh.
    runSh(parsed, QStringLiteral("echo short"));
    EXPECT_FALSE(parsed.overflowed());
    EXPECT_EQ(parsed.Content(), "short\r\n");
}

TEST(TExeCuter, TheChildEndsWithItsOwnerAndCallsNothingBackAfterwards)
{
    TempProgramDir prog;
    auto owner = std::make_unique<QObject>();
    TExeCuter runner(QString(), {}, owner.get());
    int calls = 0;
    QStringList args;
    args << QStringLiteral("-c") << QStringLiteral("echo $$ > '%1'; echo first; exec sleep 30").arg(prog.file("pid"));
    QCoro::Task<ProcessOutcome> run =
        runner.ExecuteApp(QStringLiteral("sh"), args, [&](const QString &) { ++calls; });
    // waitFor runs the event loop until the first block has come, by which time the shell has
    // written its pid and gone on to sleep.
    ASSERT_TRUE(waitFor([&] { return calls != 0; }));
    ASSERT_EQ(calls, 1);
    const qint64 pid = pidWrittenTo(prog.file("pid"));
    ASSERT_GT(pid, 0);
    owner.reset(); // its child goes with it
    // The task still ends: with the owner gone it reports the child as not started and hands on
    // nothing more.
    const ProcessOutcome end = QCoro::waitFor(std::move(run));
    EXPECT_FALSE(end.started);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(processRuns(pid));
}
