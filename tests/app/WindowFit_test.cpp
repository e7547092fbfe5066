// The main window fits the screen: it opens as wide as its texts need, but
// never wider than the screen's available width, and follows the language:
// wider for longer texts, narrower again for shorter ones, always on the
// screen.
#include "app/Styles.h"
#include "app/TFrmVelantrix_f.h"
#include "support/TestSupport.h"
#include "support/TextFitChecks.h"

#include <QCoreApplication>
#include <QLayout>
#include <QScreen>

namespace {

// Opens the main window in `language` and lets it settle.
std::unique_ptr<TFrmVelantrix_f> openIn(TempProgramDir &dir, const char *language)
{
    dir.writeFile("velantrix.ini", QByteArray("[Settings]\nMyLang=") + language + "\n");
    auto w = std::make_unique<TFrmVelantrix_f>();
    w->show();
    QCoreApplication::sendPostedEvents();
    w->layout()->activate();
    QCoreApplication::sendPostedEvents();
    return w;
}

void settle(TFrmVelantrix_f &w)
{
    QCoreApplication::sendPostedEvents();
    w.layout()->activate();
    QCoreApplication::sendPostedEvents();
}

::testing::AssertionResult onScreen(const TFrmVelantrix_f &w)
{
    const QRect area = w.screen()->availableGeometry();
    if (area.contains(w.frameGeometry()))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "window " << w.frameGeometry().x() << "," << w.frameGeometry().y() << " "
           << w.frameGeometry().width() << "x" << w.frameGeometry().height() << " on a screen of "
           << area.width() << "x" << area.height();
}

} // namespace

TEST(WindowFit, TheWidthRule)
{
    struct Case { int needed, room, width; };
    const Case cases[] = {
        {600, 1280, 892},   // never narrower than the design width
        {1079, 1280, 1079}, // as wide as the texts need
        {1146, 1280, 1146},
        {1146, 1000, 1000}, // the screen wins over the texts
        {600, 800, 800},    // and over the design width
    };
    for (const Case &c : cases)
        EXPECT_EQ(TFrmVelantrix_f::fittedWindowWidth(c.needed, c.room), c.width) << c.needed << " in " << c.room;
}

// On the tests' 1280-pixel screen every language fits: each opens with its
// texts whole and on the screen, and a switch gives the width the language
// opens with, narrower again after a wider one.
TEST(WindowFit, ALanguageSwitchFitsTheWindowBothWays)
{
    ASSERT_TRUE(Styles::applyStyle("Ruby Graphite"));
    ScriptedDialogs dialogs;
    QMap<QString, int> opened;
    for (const char *language : {"ENG", "HUN", "RO"}) {
        TempProgramDir dir(true);
        auto w = openIn(dir, language);
        EXPECT_TRUE(onScreen(*w)) << language;
        EXPECT_EQ(textsCutShort(w.get()), QStringList()) << language;
        opened[language] = w->width();
    }
    TempProgramDir dir(true);
    auto w = openIn(dir, "ENG");
    for (void (TFrmVelantrix_f::*choose)() : {&TFrmVelantrix_f::HUNClick, &TFrmVelantrix_f::ENGClick,
                                              &TFrmVelantrix_f::Romanian1Click, &TFrmVelantrix_f::ENGClick}) {
        (w.get()->*choose)();
        settle(*w);
        EXPECT_EQ(w->width(), opened[w->Host.LangCode]) << w->Host.LangCode.toStdString();
        EXPECT_TRUE(onScreen(*w)) << w->Host.LangCode.toStdString();
        EXPECT_EQ(textsCutShort(w.get()), QStringList()) << w->Host.LangCode.toStdString();
    }
}

// A window sized by hand (wider than any language needs) keeps its width
// through language switches.
TEST(WindowFit, AWidthSetByHandIsKept)
{
    ScriptedDialogs dialogs;
    TempProgramDir dir(true);
    auto w = openIn(dir, "ENG");
    w->resize(1200, w->height());
    settle(*w);
    const int chosen = w->width();
    w->HUNClick();
    settle(*w);
    w->ENGClick();
    settle(*w);
    EXPECT_EQ(w->width(), chosen);
}

// On a screen narrower than the Hungarian texts need, the window takes the
// screen's width and stays on it, also after a switch from a narrower
// language; on a screen that holds every language nothing gives way.
TEST(WindowFit, ANarrowScreenGetsAWindowNoWiderThanItself)
{
    const QByteArray screen = qgetenv("ZVC_TEST_SCREEN");
    if (screen.isEmpty()) {
        for (const char *size : {"1000x700", "800x600"})
            EXPECT_EQ(rerunWithEnvironment("WindowFit.ANarrowScreenGetsAWindowNoWiderThanItself",
                                           {QStringLiteral("ZVC_TEST_SCREEN=") + size}),
                      0)
                << size;
        return;
    }
    ScriptedDialogs dialogs;
    for (const char *language : {"HUN", "ENG"}) {
        TempProgramDir dir(true);
        auto w = openIn(dir, language);
        const QRect area = w->screen()->availableGeometry();
        ASSERT_EQ(QByteArray::number(area.width()), screen.split('x').first());
        EXPECT_TRUE(onScreen(*w)) << language;
        if (QByteArray(language) == "HUN") { // wider than this screen: the screen wins
            EXPECT_EQ(w->frameGeometry().width(), area.width());
        }
        w->HUNClick();
        settle(*w);
        EXPECT_TRUE(onScreen(*w)) << language << " then HUN";
    }
}
