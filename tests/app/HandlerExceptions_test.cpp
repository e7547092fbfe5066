/*
 * Checks that an exception thrown inside an asynchronous handler reaches the program-wide hook as
 * one line naming the window and the message, and that the handler re-enables what it disabled.
 * One test throws from a fake encoder run during a convert pass. The other throws from a question
 * prompt that the version timer and the update menu item raise after fetching files from a local
 * HTTP server.
 */
#include "EngineFixture.h"

#include "core/ConversionEngine.h"
#include "core/SettingsStore.h"
#include "support/TestHttpServer.h"

#include <QAction>
#include <QTimer>
#include <stdexcept>

// A throw inside a handler's job reaches the program-wide hook, and what the
// handler held is given back.

namespace {

// Every question prompt throws, so any handler that asks one ends in the hook.
class ThrowingQuestions : public ScriptedDialogs
{
public:
    bool question(QWidget *, const QString &) override { throw std::runtime_error("probe"); }
};

} // namespace

TEST_F(EngineWindowTest, AThrowInTheConvertButtonsPassReachesTheHookAndGivesTheButtonsBack)
{
    HookLines hook;
    FakeJobScript child;
    w->Engine->jobFactory = FakeProcessJob::factory(child);
    choosePreset();
    TFrKezelorekordF *item = addItem("A.avi");
    bool disabledDuring = false;
    child.during = [&](int run, const QStringList &) {
        disabledDuring = !w->Konvertal->isEnabled() && !item->BtKonvertal()->isEnabled();
        if (run == 0)
            throw std::runtime_error("probe");
    };
    // A click rather than convert(), because the pass ends in the hook; waitForLine waits for the
    // hook's line.
    w->Konvertal->click();
    hook.waitForLine();
    EXPECT_TRUE(disabledDuring);
    EXPECT_EQ(hook.lines, QStringList{"TFrmVelantrix_f: probe"});
    EXPECT_FALSE(w->Engine->passRunning());
    EXPECT_FALSE(w->Engine->encoderRunning());
    EXPECT_TRUE(w->Konvertal->isEnabled());
    EXPECT_TRUE(item->BtKonvertal()->isEnabled());
    EXPECT_TRUE(item->BtDelRecord()->isEnabled());
    EXPECT_TRUE(item->BtOsszehasonlit()->isEnabled());

    // The next press converts as ever.
    convert();
    // The second pass runs the item again, making two runs in all, and the hook gets no new line.
    EXPECT_EQ(child.runs.size(), 2);
    EXPECT_TRUE(item->item().ItemFinished());
    EXPECT_EQ(hook.lines.size(), 1);
}

TEST(HandlerExceptions, AThrowInTheVersionTimersPromptReachesTheHook)
{
    TempProgramDir dir;
    TestHttpServer server;
    ThrowingQuestions dialogs;
    HookLines hook;
    server.set("/zuvovideoconverter.txt", "ZuvoVideoConverter 9.0.0.0");
    server.set("/zuvovideoconverter_ujdonsagok.txt", "News.");
    // Written before the window is built, so the window reads the server's base at start-up.
    SettingsStore(dir.path()).WriteSetting("WebServiceBase", server.base());
    TFrmVelantrix_f w;
    w.logoget->stop();
    w.newver->setInterval(0); // the tick comes at once
    w.newver->start();
    hook.waitForLine();
    EXPECT_EQ(hook.lines, QStringList{"TFrmVelantrix_f: probe"});
    // The timer is left stopped after the throw.
    EXPECT_FALSE(w.newver->isActive());

    // The menu's check gives its item back however its prompt ends.
    hook.lines.clear();
    w.ToolButton5->trigger();
    hook.waitForLine();
    EXPECT_EQ(hook.lines, QStringList{"TFrmVelantrix_f: probe"});
    EXPECT_TRUE(w.ToolButton5->isEnabled());
    settleJobs();
}
