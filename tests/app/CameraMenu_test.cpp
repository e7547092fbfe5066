#include "app/TFrmVelantrix_f.h"
#include "support/FakeMediaPlayer.h"
#include "support/ProgramSupport.h"
#include "support/TestSupport.h"
#include "tools/TFormCamCableF.h"
#include "tools/TFormCamF.h"

#include <QAction>
#include <QComboBox>

// The menu items show the camera windows that start-up made with the main
// window as their host.
TEST(CameraMenu, MenuItemsShowTheCameraWindows)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    FakePlayerFactory players;
    TestProgram program;
    TFrmVelantrix_f &w = program.main();
    TFormCamF *camera = &program.windows.camera();
    TFormCamCableF *cable = &program.windows.cable();
    EXPECT_EQ(camera->parentWidget(), &w);
    EXPECT_EQ(cable->parentWidget(), &w);
    w.CamRecStream1->trigger();
    EXPECT_TRUE(camera->isVisible());
    EXPECT_FALSE(cable->isVisible());
    w.VCamCable1->trigger();
    EXPECT_TRUE(cable->isVisible());
    camera->hide();
    cable->hide();
}

// Both windows keep their resolution row under one key, each in its own list.
TEST(CameraMenu, TheSharedSizeRowSurvivesTheCamerasShorterList)
{
    TempProgramDir dir(true);
    ScriptedDialogs dialogs;
    {
        TFrmVelantrix_f w;
        w.CbSampler->setCurrentIndex(25);
        emit w.CbSampler->activated(25);
        ASSERT_EQ(w.ReadSetting("CbSampler->ItemIndex"), "25");
        TFormCamF camera(w.Host, &w);
        EXPECT_EQ(camera.CbSampler->currentIndex(), -1);
        EXPECT_EQ(w.ReadSetting("CbSampler->ItemIndex"), "25");
    }
    TFrmVelantrix_f again;
    EXPECT_EQ(again.CbSampler->currentIndex(), 25);
}
