/*
 * Drives the main window's "Video Editor" button with the windows wired by TestProgram. Showing
 * the editor hides the main window and switches the style to "Windows". Closing the editor appends
 * a usage record with VCodec "EDITOR" and the current StartCounter, shows the main window again
 * and puts back the style that was chosen before.
 */
#include "app/Styles.h"
#include "app/TFrmVelantrix_f.h"
#include "editor/TFormEditorSetupF.h"
#include "editor/TFormVideoEditorF.h"
#include "support/FakeMediaPlayer.h"
#include "support/ProgramSupport.h"
#include "support/TestSupport.h"

#include <QTimer>
#include <QToolButton>

// The main window's "Video Editor" button with the windows wired as at start-up.
TEST(EditorWiring, TheMainWindowButtonShowsTheEditorAndGetsItsRecordBack)
{
    TempProgramDir dir(true);
    ScriptedDialogs boxes;
    FakePlayerFactory players;
    ASSERT_TRUE(Styles::applyStyle(QStringLiteral("Ruby Graphite")));
    TestProgram program;
    TFrmVelantrix_f &main = program.main();
    main.newver->stop(); // no web requests here
    main.logoget->stop();
    TFormVideoEditorF &editor = program.windows.editor();
    main.show();

    main.ToolButton9->click();
    EXPECT_TRUE(editor.isVisible());
    // The main window hides asynchronously, so the test polls until it is hidden.
    ASSERT_TRUE(waitFor([&] { return !main.isVisible(); }));
    EXPECT_EQ(Styles::current(), "Windows");
    main.ToolButton9Click(); // already shown: only brought forward
    EXPECT_TRUE(editor.isVisible());

    const int before = int(main.Host.UsageList.size());
    editor.close();
    // The usage record arrives after the close has been handled; the test waits up to 30 seconds
    // for exactly one new entry.
    ASSERT_TRUE(waitFor([&] { return main.Host.UsageList.size() == before + 1; }, 30000));
    EXPECT_EQ(main.Host.UsageList.last().VCodec, "EDITOR");
    EXPECT_EQ(main.Host.UsageList.last().StartCounter, QString::number(main.Host.StartCounter));
    EXPECT_TRUE(main.isVisible());
    EXPECT_FALSE(editor.isVisible());
    // The style chosen before the editor opened comes back once the editor closes.
    EXPECT_EQ(Styles::current(), "Ruby Graphite");
    main.hide();
}
