/*
 * Drives startHandler with a small coroutine that either ends normally or throws, before its first
 * pause or after a one-millisecond sleep. It checks both the release callback and the lines
 * captured by HookLines.
 */
#include "common/Application.h"
#include "common/HandlerTask.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <qcoro/qcorotimer.h>
#include <stdexcept>

namespace {

using namespace std::chrono_literals;

enum class Ending { Normally, StdThrowAfterPause, OtherThrowAfterPause, StdThrowAtOnce };

QCoro::Task<> handler(Ending ending)
{
    if (ending == Ending::StdThrowAtOnce)
        throw std::runtime_error("at once");
    co_await QCoro::sleepFor(1ms);
    if (ending == Ending::StdThrowAfterPause)
        throw std::runtime_error("probe");
    // This throws an int rather than a std::exception, so the expected report has no message text
    // after the prefix.
    if (ending == Ending::OtherThrowAfterPause)
        throw 7;
}

class HandlerTask : public ::testing::Test
{
protected:
    HookLines hook;
    // hook is declared first, so it is already built when this reference binds to its lines.
    QStringList &lines = hook.lines;
};

} // namespace

TEST_F(HandlerTask, ReportsWhatTheTaskThrowsAndAlwaysReleases)
{
    struct Case {
        Ending ending;
        QStringList lines;
    };
    const Case cases[] = {
        {Ending::Normally, {}},
        {Ending::StdThrowAfterPause, {"QTimer: probe"}},
        {Ending::OtherThrowAfterPause, {"QTimer: "}},
        {Ending::StdThrowAtOnce, {"QTimer: at once"}},
    };
    for (const Case &c : cases) {
        lines.clear();
        QTimer owner;
        int released = 0;
        startHandler(&owner, handler(c.ending), [&released] { ++released; });
        waitFor([&] { return released > 0; });
        // Release runs exactly once per handler, whether it threw or not. Each expected line
        // starts with "QTimer: ", the owner's type here.
        EXPECT_EQ(released, 1) << int(c.ending);
        EXPECT_EQ(lines, c.lines) << int(c.ending);
    }
}

TEST_F(HandlerTask, AGoneOwnerIsNotReleasedButTheThrowIsReported)
{
    auto owner = std::make_unique<QTimer>();
    int released = 0;
    startHandler(owner.get(), handler(Ending::StdThrowAfterPause), [&released] { ++released; });
    // The owner is destroyed during the one-millisecond pause, so the later throw is still
    // reported, but release is never called.
    owner.reset();
    hook.waitForLine();
    EXPECT_EQ(lines, QStringList{"QTimer: probe"});
    EXPECT_EQ(released, 0);
}
