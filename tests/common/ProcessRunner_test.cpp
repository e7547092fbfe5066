/*
 * Tests memoChunk's trimming of output text and ProcessRunner's runs of real tools. The cases
 * cover chunked and decoded output, a failed start versus a non-zero exit, and stopping a child
 * from handlers that run while run() is still waiting.
 */
#include "common/ProcessRunner.h"
#include "support/TestSupport.h"

#include <QElapsedTimer>
#include <QTimer>

TEST(MemoChunk, LatestChunkLessBlankFirstLineAndFirstTwoLines)
{
    struct Case { QString chunk, text; };
    // Expected text: a blank first line is dropped, and of three or more lines the first two go,
    // with a CR also ending a line. So frame=1 to frame=4 leaves frame=3 and frame=4, while two
    // lines stay whole. The phrase in the last case is removed in either letter case.
    const Case cases[] = {
        {"\r\nl2\r\nl3\r\nl4\r\nl5\r\n", "l4\nl5"},      // five lines, blank first
        {"l1\nl2\nl3\n", "l3"},
        {"l1\nl2", "l1\nl2"},
        {"   \nonly", "only"},
        {"   ", "   "},                                  // one blank line stays
        {"frame=1\rframe=2\rframe=3\rframe=4", "frame=3\nframe=4"}, // progress lines end in CR
        {"a QUE input is backward in time\nQue input is backward in timeb", "a \nb"},
    };
    for (const Case &c : cases) {
        const MemoChunk m = memoChunk(c.chunk);
        EXPECT_EQ(m.text, c.text) << c.chunk.toStdString();
        // hint is always the raw chunk, untouched.
        EXPECT_EQ(m.hint, c.chunk);
    }
}

TEST(ProcessRunner, ChunksAreBoundedAndDecodedAcrossBoundaries)
{
    REQUIRE_TOOL(printfTool, "printf");
    const QString text = QString(1500, QChar(0x00e9)) + QStringLiteral("end"); // 3003 bytes of UTF-8
    ProcessRunner runner(999);
    QStringList chunks;
    runner.setChunkHandler([&](const QString &c) { chunks << c; });
    // Each é is two bytes and 999 is odd, so the first read stops 499 characters and one byte in.
    // The joined text only matches if that half character is carried into the next chunk.
    ASSERT_TRUE(runner.run(printfTool, {"%s", text}));
    EXPECT_TRUE(runner.succeeded());
    EXPECT_EQ(chunks.join(QString()), text);
    EXPECT_GE(chunks.size(), 4);
    // At most 999 bytes per read, plus the bytes of a character begun in the read before.
    for (const QString &c : chunks)
        EXPECT_LE(c.toUtf8().size(), 999 + 3);
}

TEST(ProcessRunner, ReportsStartFailureExitCodeAndNullInput)
{
    ProcessRunner missing;
    EXPECT_FALSE(missing.run("/nonexistent/ffmpeg", {}));
    EXPECT_FALSE(missing.started());
    EXPECT_FALSE(missing.errorString().isEmpty());
    EXPECT_FALSE(missing.succeeded());

    REQUIRE_TOOL(falseTool, "false");
    ProcessRunner failing;
    // run answers true because the program started; success also needs exit code zero, so false
    // gives exit 1 and no success.
    EXPECT_TRUE(failing.run(falseTool, {}));
    EXPECT_FALSE(failing.crashed());
    EXPECT_EQ(failing.exitCode(), 1);
    EXPECT_FALSE(failing.succeeded());

    // Standard input is the null device: cat ends at once.
    REQUIRE_TOOL(catTool, "cat");
    ProcessRunner reader;
    EXPECT_TRUE(reader.run(catTool, {}));
    EXPECT_TRUE(reader.succeeded());
}

TEST(ProcessRunner, StopFromAHandlerRunningInsideTheLoop)
{
    REQUIRE_TOOL(sleepTool, "sleep");
    ProcessRunner runner;
    EXPECT_FALSE(runner.isRunning());
    runner.stop(); // nothing runs: no effect
    bool sawRunning = false;
    // The timer fires while run is still going, so run must keep the event loop turning while the
    // child lives.
    QTimer::singleShot(100, [&] {
        sawRunning = runner.isRunning();
        runner.stop();
    });
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(runner.run(sleepTool, {"30"}));
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_TRUE(sawRunning);
    EXPECT_TRUE(runner.stopRequested());
    // A child ended by stop is expected to count as crashed, so it does not count as a success.
    EXPECT_TRUE(runner.crashed());
    EXPECT_FALSE(runner.succeeded());
    EXPECT_FALSE(runner.isRunning());
}

TEST(ProcessRunner, AChildIgnoringTerminateIsKilledAfterTheGrace)
{
    REQUIRE_TOOL(python, "python3");
    ProcessRunner runner;
    // The first chunk arrives only after SIGTERM is ignored, so stop can end this child only by
    // killing it. Ending well inside the thirty-second sleep shows that the kill came.
    runner.setChunkHandler([&](const QString &) { runner.stop(); }); // stop once it is ready
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(runner.run(python, {"-c", "import signal, time\n"
                                          "signal.signal(signal.SIGTERM, signal.SIG_IGN)\n"
                                          "print('ready', flush=True)\n"
                                          "time.sleep(30)\n"}));
    EXPECT_LT(clock.elapsed(), 15000);
    EXPECT_TRUE(runner.crashed());
}
