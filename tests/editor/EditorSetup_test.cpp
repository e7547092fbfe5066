/*
 * Tests the editor setup window: the controls it builds, how it restores each stored setting when
 * it is constructed, and how it writes every user change straight back. Each test builds a
 * TempProgramDir and a FakeHost over it, so settings land in velantrix.ini inside that directory.
 * The window reads settings in its constructor, so any stored values must be written before it is
 * built. Keys take the form "Control->Property" and values are stored as text. The restore table
 * pairs stored values with the index, text or check state each control should show.
 */
#include "editor/TFormEditorSetupF.h"

#include "common/RadioGroup.h"
#include "support/FakeHost.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The window has a fixed size, and WA_QuitOnClose is off, so closing it alone never asks Qt to
// quit the application.
TEST(EditorSetupWindow, BuildsItsControls)
{
    TempProgramDir dir;
    FakeHost host(dir.path());
    TFormEditorSetupF setup(host);
    EXPECT_EQ(setup.windowTitle(), "Editor setup");
    EXPECT_EQ(setup.size(), QSize(628, 199));
    EXPECT_FALSE(setup.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(setup.findChild<QGroupBox *>("GroupBox1")->title(), "Video settings");
    // All three combo boxes must be non-editable, so only their list rows can be chosen.
    for (const char *name : {"CbSamplerEditor", "Editorvbr", "EditorCbFps"}) {
        auto *c = setup.findChild<QComboBox *>(name);
        ASSERT_TRUE(c) << name;
        EXPECT_FALSE(c->isEditable()) << name;
    }
    auto *type = setup.findChild<RadioGroup *>("RadioGroupProcessType");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->title(), "Cuttiing and joining process type ");
    EXPECT_EQ(type->itemText(0), "DivX (two pass coding)");
    EXPECT_EQ(type->itemText(1), "MPEG (two pass coding)");
    EXPECT_EQ(setup.findChild<QPushButton *>("Button1")->text(), "choose");
    EXPECT_EQ(setup.findChild<QCheckBox *>("EditorCheckBoxSendList")->text(),
              "After rendering, the rendered file will load into the converter list automatically");
    EXPECT_TRUE(setup.findChild<QLineEdit *>("EditOutPutLocation"));
}

// One restore case. `stored` is written before the window exists; `size`, `vbr`, `fps` and `type`
// are the expected row indexes; `folder` and `send` are the expected edit text and check state.
struct RestoreCase
{
    const char *name;
    QList<QPair<QString, QString>> stored;
    int size, vbr, fps, type;
    QString folder;
    bool send;
};

class EditorSetupRestore : public ::testing::TestWithParam<RestoreCase>
{
};

// The ini bytes are read before construction and compared afterwards, which proves that restoring
// writes nothing back, not even a default taken in place of a bad value.
TEST_P(EditorSetupRestore, RestoresEachKeyAndWritesNothing)
{
    const RestoreCase &c = GetParam();
    TempProgramDir dir;
    FakeHost host(dir.path());
    for (const auto &[key, value] : c.stored)
        host.WriteSetting(key, value);
    const QByteArray before = fileBytes(dir.file("velantrix.ini"));

    TFormEditorSetupF setup(host);
    EXPECT_EQ(setup.CbSamplerEditor->currentIndex(), c.size);
    EXPECT_EQ(setup.Editorvbr->currentIndex(), c.vbr);
    EXPECT_EQ(setup.EditorCbFps->currentIndex(), c.fps);
    EXPECT_EQ(setup.RadioGroupProcessType->itemIndex(), c.type);
    EXPECT_EQ(setup.EditOutPutLocation->text(), c.folder);
    EXPECT_EQ(setup.EditorCheckBoxSendList->isChecked(), c.send);
    EXPECT_EQ(fileBytes(dir.file("velantrix.ini")), before);
}

// Setting keys as the window stores them, one per control, each named "Control->Property".
const QString kSize = QStringLiteral("CbSamplerEditor->ItemIndex");
const QString kVbr = QStringLiteral("Editorvbr->ItemIndex");
const QString kFps = QStringLiteral("EditorCbFps->ItemIndex");
const QString kFolder = QStringLiteral("EditOutPutLocation->Text");
const QString kSend = QStringLiteral("EditorCheckBoxSendList->Checked");
const QString kType = QStringLiteral("RadioGroupProcessType->ItemIndex");

// Defaults are size 0, bitrate 17, fps 0 and type 0. A stored bitrate of "0" restores as row 17,
// the same as no file. Rows 19, 129 and 7 are accepted, while 21, 130 and 8 fall back to the
// defaults, as do negative rows and text that is not a number. A type beyond the end clamps to 1,
// and a non-number type gives 0. Checked is stored as "-1" and unchecked as "0".
INSTANTIATE_TEST_SUITE_P(
    Table, EditorSetupRestore,
    ::testing::Values(
        RestoreCase{"NoFile", {}, 0, 17, 0, 0, "", false},
        RestoreCase{"StoredBitrateZeroShows900", {{kVbr, "0"}}, 0, 17, 0, 0, "", false},
        RestoreCase{"SecondRowsOfSameText",
                    {{kSize, "12"}, {kFps, "5"}, {kVbr, "5"}},
                    12, 5, 5, 0, "", false},
        RestoreCase{"AllKeys",
                    {{kSize, "19"}, {kVbr, "129"}, {kFps, "7"}, {kFolder, "/out/my videos"},
                     {kSend, "-1"}, {kType, "1"}},
                    19, 129, 7, 1, "/out/my videos", true},
        RestoreCase{"NotANumberTakesTheDefaultAndGoesOn",
                    {{kSize, "abc"}, {kVbr, "4x"}, {kFps, "6"}, {kFolder, "/o"}, {kSend, "-1"},
                     {kType, "1"}},
                    0, 17, 6, 1, "/o", true},
        RestoreCase{"BeyondTheListsTakeTheDefaults",
                    {{kSize, "21"}, {kVbr, "130"}, {kFps, "8"}},
                    0, 17, 0, 0, "", false},
        RestoreCase{"NegativeRowsTakeTheDefaults",
                    {{kSize, "-1"}, {kVbr, "-3"}, {kFps, "-2"}, {kType, "-1"}},
                    0, 17, 0, 0, "", false},
        RestoreCase{"RadioBeyondItsEndIsMpeg", {{kType, "5"}}, 0, 17, 0, 1, "", false},
        RestoreCase{"RadioNotANumberIsDivx", {{kType, "x"}, {kSend, "0"}}, 0, 17, 0, 0, "", false}),
    [](const ::testing::TestParamInfo<RestoreCase> &info) { return std::string(info.param.name); });

// Combo boxes store on `activated`, the user-choice signal, so the test emits it by hand after
// `setCurrentIndex`. The radio group, check box and edit store on their plain setters.
TEST(EditorSetupWindow, EveryChangeIsStoredAtOnce)
{
    TempProgramDir dir;
    FakeHost host(dir.path());
    ScriptedDialogs boxes;
    TFormEditorSetupF setup(host);

    // Row 0 is stored as "0", which the restore table shows reads back as the default row 17.
    setup.Editorvbr->setCurrentIndex(0);
    emit setup.Editorvbr->activated(0);
    EXPECT_EQ(host.ReadSetting(kVbr), "0");
    setup.CbSamplerEditor->setCurrentIndex(12);
    emit setup.CbSamplerEditor->activated(12);
    EXPECT_EQ(host.ReadSetting(kSize), "12");
    setup.EditorCbFps->setCurrentIndex(6);
    emit setup.EditorCbFps->activated(6);
    EXPECT_EQ(host.ReadSetting(kFps), "6");
    setup.RadioGroupProcessType->setItemIndex(1);
    EXPECT_EQ(host.ReadSetting(kType), "1");
    setup.EditorCheckBoxSendList->setChecked(true);
    EXPECT_EQ(host.ReadSetting(kSend), "-1");
    setup.EditorCheckBoxSendList->setChecked(false);
    EXPECT_EQ(host.ReadSetting(kSend), "0");

    // each keystroke
    setup.EditOutPutLocation->setText("/v");
    // The folder key follows every text change, not only the final text.
    EXPECT_EQ(host.ReadSetting(kFolder), "/v");
    setup.EditOutPutLocation->setText("/vi");
    EXPECT_EQ(host.ReadSetting(kFolder), "/vi");

    // the chooser: a folder is taken and stored, a cancel changes nothing
    boxes.folderAnswers.push_back("/home/me/edits");
    // ScriptedDialogs answers the folder chooser from `folderAnswers`; the second click finds the
    // queue empty and acts as a cancel.
    setup.Button1Click();
    EXPECT_EQ(setup.EditOutPutLocation->text(), "/home/me/edits");
    EXPECT_EQ(host.ReadSetting(kFolder), "/home/me/edits");
    setup.Button1Click();
    EXPECT_EQ(setup.EditOutPutLocation->text(), "/home/me/edits");
    EXPECT_EQ(host.ReadSetting(kFolder), "/home/me/edits");

    // the bitrate "50" stored as "0" comes back as "900"; the rest as chosen
    TFormEditorSetupF again(host);
    // A second window over the same host restores what the first one stored; fps row 6 reads
    // "29.97".
    EXPECT_EQ(again.Editorvbr->currentText(), "900");
    EXPECT_EQ(again.CbSamplerEditor->currentIndex(), 12);
    EXPECT_EQ(again.EditorCbFps->currentText(), "29.97");
    EXPECT_EQ(again.RadioGroupProcessType->itemIndex(), 1);
}
