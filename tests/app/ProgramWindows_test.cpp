/*
 * Starts the whole program through TestProgram, with scripted dialogs and a fake player factory in
 * place, and checks what start-up builds. The first test collects the main window's child windows
 * in creation order, confirms that none is shown, then throws from a slot to see where the
 * exception ends up. The second lists one file and clicks that item's compare button, checking
 * that the compare window opens modally on the item's paths.
 */
#include "core/TFormOsszehasonlitF.h"
#include "core/TFrKezelorekordF.h"
#include "core/Tabout_f.h"
#include "downloader/TMain_f.h"
#include "editor/TFormEditorSetupF.h"
#include "editor/TFormVideoEditorF.h"
#include "support/FakeMediaPlayer.h"
#include "support/ProgramSupport.h"
#include "support/TestSupport.h"
#include "tools/TFormCamCableF.h"
#include "tools/TFormCamF.h"
#include "tools/TFrmFileOrDevice_f.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <stdexcept>

// Start-up makes each window once, in its order, the modeless ones as the
// main window's children and the editor pair as windows of their own; the
// hidden downloader window, made last, takes the program-wide exception hook.
TEST(ProgramWindows, StartUpMakesEachWindowOnceInOrderAndTheLastTakesTheHook)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    FakePlayerFactory players;
    {
        TestProgram program;
        TFrmVelantrix_f &main = program.main();
        QStringList made;
        // Only direct children that are windows are collected, in children() order. Plain child
        // widgets are skipped.
        for (QObject *child : main.children()) {
            if (auto *w = qobject_cast<QWidget *>(child); w && w->isWindow())
                made << w->metaObject()->className();
        }
        EXPECT_EQ(made, (QStringList{"Tabout_f", "TFormOsszehasonlitF", "TFrmFileOrDevice_f", "TFormCamF",
                                     "TFormCamCableF", "TMain_f"}));
        EXPECT_EQ(program.windows.editor().parentWidget(), nullptr);
        EXPECT_EQ(program.windows.editorSetup().parentWidget(), nullptr);
        // Nothing made at start-up may be shown yet.
        for (QWidget *w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();

        auto *downloader = main.findChild<TMain_f *>();
        ASSERT_NE(downloader, nullptr);
        QPushButton failing("fail");
        // A slot that throws: the hook writes "<class name>: <message>" as the last line of the
        // downloader's log and shows no dialog.
        QObject::connect(&failing, &QPushButton::clicked, [] { throw std::runtime_error("boom"); });
        click(&failing);
        EXPECT_EQ(downloader->mmLog->toPlainText().split('\n').last(), "QPushButton: boom");
        EXPECT_TRUE(dialogs.messages.isEmpty());
    }
}

// An item's compare button opens the program's compare player, modally, on
// the item's source and result.
TEST(ProgramWindows, AnItemsCompareButtonOpensTheComparePlayerOnItsFiles)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    FakePlayerFactory players;
    {
        TestProgram program;
        TFrmVelantrix_f &main = program.main();
        dir.writeFile("a.avi", "video");
        main.AddFileToList(dir.file("a.avi"));
        ASSERT_EQ(main.itemFrames().size(), 1);
        TFrKezelorekordF *frame = main.itemFrames()[0];
        // The button is enabled directly, since click() does nothing on a disabled button.
        frame->BtOsszehasonlit()->setEnabled(true);

        TFormOsszehasonlitF &compare = program.windows.compare();
        bool wasModal = false;
        // The timer fires while the compare window is open after the click. It records whether the
        // window is visible and modal, then rejects it so the click returns.
        QTimer::singleShot(50, &compare, [&] {
            wasModal = compare.isVisible() && compare.isModal();
            compare.reject();
        });
        frame->BtOsszehasonlit()->click();
        EXPECT_TRUE(wasModal);
        EXPECT_EQ(compare.OrigVideoPath, dir.file("a.avi"));
        EXPECT_TRUE(compare.ConvertedVideoPath.isEmpty()); // never converted
    }
}
