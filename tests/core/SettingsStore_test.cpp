/*
 * Without a settings file, each key reads its own default, "0" or empty, and reading does not
 * create the file.
 */
#include "core/LangStore.h"
#include "core/SettingsStore.h"
#include "support/TestSupport.h"

TEST(SettingsStore, MissingFileGivesKeyDefaults)
{
    TempProgramDir dir;
    SettingsStore s(dir.path());
    EXPECT_EQ(s.ReadSetting("ChBKeplopas->Checked"), "0");
    EXPECT_EQ(s.ReadSetting("CbSampler->ItemIndex"), "0");
    EXPECT_EQ(s.ReadSetting("TrackBar1->Position"), "");
    EXPECT_FALSE(QFile::exists(s.filePath()));
}
