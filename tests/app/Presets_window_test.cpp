// The conversion tab of the main window: lists, handlers and the templates
// they write into the item frames.
#include <qcoro/qcorotask.h>
#include "app/TFrmVelantrix_f.h"
#include "common/RadioGroup.h"
#include "core/CommandTemplate.h"
#include "core/Presets.h"
#include "core/TFrKezelorekordF.h"
#include "support/TestSupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QToolButton>
#include <memory>

namespace {

// Each test gets a fresh temporary program folder, scripted dialogs whose messages it can read
// back, a new main window and two item frames that are already listed, so a template can be
// checked in a frame that is shown and in one that is not.
class PresetsWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The language file holds only the texts the tests compare against: the ENG audio-only
        // label, the cut help text and the logo warning, plus a HUN audio-only label so the
        // language switch can be seen.
        dir.writeFile("lang.ini", "[ENG]\nonlyaudio=Only audio\nVideoCutHelpString=How to cut\n"
                                  "LogoKepMereteNagyobb=Logo too big\n"
                                  "[HUN]\nonlyaudio=Csak hang\n");
        // The window is made after the language file is written, because the tests expect its
        // start-up texts, such as the audio-only preset labels, to come from that file.
        w = std::make_unique<TFrmVelantrix_f>();
        // Both records are listed before any preset is chosen, so later tests can see a chosen
        // template reach frames that already existed.
        frames = {w->ListabaPakol(TVideoReszletek{}), w->ListabaPakol(TVideoReszletek{})};
        frames[1]->hide(); // hidden frames get their template too
    }

    // The user picks a row: the control changes, then its handler runs.
    void choose(QComboBox *list, int row)
    {
        // setCurrentIndex alone changes the row without running the handler, as
        // HandlersStoreTheirKeysAfterTheRebuild shows. Emitting activated afterwards runs the
        // handler, in the same order a user's pick gives.
        list->setCurrentIndex(row);
        emit list->activated(row);
    }

    // A preset with every other list on its first row and cutting off.
    void chooseWorkedExampleRows()
    {
        // These lists are reset with setCurrentIndex only, so none of their handlers stores
        // anything. Only the preset choice at the end runs a handler and rebuilds, which must give
        // the same template as workedExample().
        for (QComboBox *list : {w->CbFps, w->vbr, w->CbSampler, w->bitrate, w->sample,
                                w->CmbBastBoost, w->CbDaeabol, w->ComboBoxRotate})
            list->setCurrentIndex(0);
        w->CheckBoxCutting->setChecked(false);
        // The test relies on list row 3 being preset record 2 (presetRows("").at(2) in
        // workedExample). Row 0 of this list is a heading with no data.
        choose(w->CmbVideoBeallitas, 3);
    }

    // Reads back, through the window's own ReadSetting, what a handler stored under the given key.
    QString setting(const char *key) { return w->ReadSetting(QString::fromLatin1(key)); }

    TempProgramDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFrmVelantrix_f> w;
    QList<TFrKezelorekordF *> frames;
};

// Builds the inputs the template builder should receive for the worked-example rows. Every field
// not set here keeps its TemplateInputs default, and the tests expect those defaults to match row
// 0 of the other lists with cutting off.
TemplateInputs workedExample()
{
    TemplateInputs in;
    in.preset = Presets::presetRows("").at(2).codecs;
    in.frameRate = {0, "12.5"};
    return in;
}

} // namespace

TEST_F(PresetsWindow, ListsAreFilledOnceWithTheirRecords)
{
    w->FillPresetLists(); // a second fill adds nothing
    // Each count includes the list's first row. For the preset list that row is the heading, which
    // carries no data (row 0 below).
    const std::vector<std::pair<QComboBox *, int>> counts = {
        {w->CmbVideoBeallitas, 28}, {w->ComboBoxRotate, 5}, {w->CbFps, 25}, {w->vbr, 219},
        {w->CbSampler, 32},         {w->bitrate, 17},       {w->sample, 7},  {w->CmbBastBoost, 8},
        {w->CbDaeabol, 101}};
    for (const auto &[list, count] : counts)
        EXPECT_EQ(list->count(), count) << list->objectName().toStdString();
    EXPECT_EQ(w->CmbVideoBeallitas->itemText(0), "-- Audio  & Video Codecs --");
    EXPECT_EQ(w->CmbVideoBeallitas->itemText(1), "WMV 7");
    EXPECT_EQ(w->CmbVideoBeallitas->itemData(3).value<TVideoAudioCodecs>().Extension, "mp4");
    EXPECT_EQ(w->CmbVideoBeallitas->itemData(27).value<TVideoAudioCodecs>().Extension, "m4a");
    // The heading row carries no TVideoAudioCodecs. Preset row 0 therefore means "no preset",
    // which NoPresetChangesNothingButStillStores relies on.
    EXPECT_FALSE(w->CmbVideoBeallitas->itemData(0).isValid());
    EXPECT_EQ(w->ComboBoxRotate->itemText(0), "No rotation");
    EXPECT_EQ(w->ComboBoxRotate->itemData(2).value<TRotateVideo>().TransposeValue, "1");
    EXPECT_EQ(w->CbDaeabol->itemText(0), "none");
    EXPECT_EQ(w->CbDaeabol->itemText(1), "50");
    // vbr does not start on row 0: its current text after start-up is "800".
    EXPECT_EQ(w->vbr->currentText(), "800");

    // The audio-only labels keep the start-up language.
    EXPECT_EQ(w->CmbVideoBeallitas->itemText(26), "Only audio (MP3)");
    // onlyAudioText follows the switch to HUN at once, but rows filled at start-up are not
    // relabelled, so row 27 still shows the ENG text.
    w->HUNClick();
    EXPECT_EQ(w->onlyAudioText(), "Csak hang");
    EXPECT_EQ(w->CmbVideoBeallitas->itemText(27), "Only audio (AAC)(Ab:64kBps/Sr:44100)");
}

TEST_F(PresetsWindow, ChoosingAPresetWritesTheTemplateIntoEveryFrame)
{
    chooseWorkedExampleRows();
    // The expected text comes from the same builder fed with workedExample(). The test therefore
    // checks the wiring from list rows to builder inputs, not the template wording.
    const QString expected = buildCommandTemplate(workedExample());
    // frames[1] is the one the fixture hid.
    for (TFrKezelorekordF *f : frames)
        EXPECT_EQ(f->item().CommandTemplate, expected);
    // The preset handler stores its row index as decimal text.
    EXPECT_EQ(setting("CmbVideoBeallitas->ItemIndex"), "3");

    // A newly listed file gets the template too.
    w->AddFileToList(dir.file("new.avi"));
    // The frame that AddFileToList appends last must carry the current template without any new
    // choice.
    EXPECT_EQ(w->itemFrames().last()->item().CommandTemplate, expected);

    // The AAC-only preset names an encoder this ffmpeg has.
    QCoro::waitFor(Presets::loadInstalledEncoders());
    // Encoder loading is awaited before row 27 is chosen, because the template for that row
    // depends on which AAC encoder was found. The expectation accepts whichever one the machine's
    // ffmpeg offers.
    choose(w->CmbVideoBeallitas, 27);
    EXPECT_TRUE(frames[0]->item().CommandTemplate.contains(
        Presets::installedFfmpegHasEncoder("libfdk_aac") ? "-acodec libfdk_aac \t" : "-acodec aac \t"));
}

TEST_F(PresetsWindow, HandlersStoreTheirKeysAfterTheRebuild)
{
    chooseWorkedExampleRows();
    // inTemplate is a fragment the rebuilt template must hold after the pick. A nullptr skips that
    // check, as it does for rotation.
    struct Case { QComboBox *list; const char *key; int row; const char *inTemplate; };
    const std::vector<Case> cases = {
        {w->CbFps, "CbFps->ItemIndex", 5, "-r 25 "},
        {w->vbr, "vbr->ItemIndex", 218, "-b 820050k "},
        {w->CbSampler, "CbSampler->ItemIndex", 4, "-s 160x120 "},
        {w->ComboBoxRotate, "ComboBoxRotate->ItemIndex", 2, nullptr},
        {w->bitrate, "bitrate->ItemIndex", 7, " -ab 64k "},
        {w->sample, "sample->ItemIndex", 2, " -ar 22050 "},
        {w->CmbBastBoost, "CmbBastBoost->ItemIndex", 6, " -af afftdn  "},
        {w->CbDaeabol, "CbDaeabol->ItemIndex", 100, "-fs 5242880000 "},
    };
    for (const Case &c : cases) {
        // A row chosen by the program (as by the restore) writes nothing.
        c.list->setCurrentIndex(c.row);
        // The key still reads "0" because setCurrentIndex alone does not run the handler.
        EXPECT_EQ(setting(c.key), "0") << c.key;
        emit c.list->activated(c.row);
        // After activated the key holds the row as text; for example, vbr row 218 stores "218".
        EXPECT_EQ(setting(c.key), QString::number(c.row)) << c.key;
        if (c.inTemplate) {
            // The fragment is checked in the hidden frame, so the rebuild is shown reaching frames
            // that are not visible.
            EXPECT_TRUE(frames[1]->item().CommandTemplate.contains(c.inTemplate)) << c.key;
        }
    }

    w->CheckBoxCutting->setChecked(true); // a program change runs the handler too
    // A checked box is stored as "-1" and an unchecked one as "0".
    EXPECT_EQ(setting("CheckBoxCutting->Checked"), "-1");
    // Line edits store on every text change; unlike the lists, they need no activated step.
    w->EditStartCut->setText("10");
    w->EditEndCut->setText("20");
    EXPECT_EQ(setting("EditStartCut->Text"), "10");
    EXPECT_EQ(setting("EditEndCut->Text"), "20");
    // With cutting on, the -ss/-t placeholders come before the input. With cutting off, only the
    // leading tabs and spaces remain before "-y -i".
    EXPECT_TRUE(frames[0]->item().CommandTemplate.startsWith("\t    -ss <cut_start> -t <cut_length>  \t-y -i <input_file>"));
    w->CheckBoxCutting->setChecked(false);
    EXPECT_EQ(setting("CheckBoxCutting->Checked"), "0");
    EXPECT_TRUE(frames[0]->item().CommandTemplate.startsWith("\t    \t-y -i <input_file>"));
}

TEST_F(PresetsWindow, EmptiedCutStartBecomesZeroWhileAPresetIsChosen)
{
    chooseWorkedExampleRows();
    w->EditStartCut->setText("5");
    // While a preset is chosen, clearing the start field puts "0" back and stores "0". With preset
    // row 0, a cleared field stays empty and the empty text is stored.
    w->EditStartCut->clear();
    EXPECT_EQ(w->EditStartCut->text(), "0");
    EXPECT_EQ(setting("EditStartCut->Text"), "0");

    choose(w->CmbVideoBeallitas, 0);
    w->EditStartCut->clear();
    EXPECT_EQ(w->EditStartCut->text(), "");
    EXPECT_EQ(setting("EditStartCut->Text"), "");
}

TEST_F(PresetsWindow, NoPresetChangesNothingButStillStores)
{
    chooseWorkedExampleRows();
    const QString before = frames[0]->item().CommandTemplate;
    // Choosing the heading row stores its index but builds nothing.
    choose(w->CmbVideoBeallitas, 0);
    EXPECT_EQ(setting("CmbVideoBeallitas->ItemIndex"), "0");
    frames[0]->TrackBar1()->setValue(20);
    // The bar (20) and the stored volume (70) now differ. No rebuild runs while row 0 is chosen,
    // so the bar keeps 20 even after another list's handler runs.
    w->WriteSetting("TrackBar1->Position", "70");
    choose(w->CbFps, 7);
    EXPECT_EQ(setting("CbFps->ItemIndex"), "7");
    EXPECT_EQ(frames[0]->item().CommandTemplate, before);
    EXPECT_EQ(frames[0]->TrackBar1()->value(), 20);
    w->AddFileToList(dir.file("later.avi"));
    // A file listed while no preset is chosen gets an empty template, not the last one built.
    EXPECT_EQ(w->itemFrames().last()->item().CommandTemplate, "");
}

TEST_F(PresetsWindow, RebuildMovesEveryVolumeBarToTheStoredVolume)
{
    chooseWorkedExampleRows();
    // Stored text is clamped to 0..100 (for example, "150" gives 100 and "-5" gives 0), and blank
    // or non-numeric text gives 0.
    const std::vector<std::pair<const char *, int>> cases = {
        {"37", 37}, {"150", 100}, {"-5", 0}, {" ", 0}, {"", 0}, {"loud", 0}};
    for (const auto &[stored, expected] : cases) {
        // Every bar starts each case at 50, so the expected value can only come from the rebuild.
        for (TFrKezelorekordF *f : frames)
            f->TrackBar1()->setValue(50);
        w->WriteSetting("TrackBar1->Position", stored);
        // The rebuild is called directly, with no handler involved, to show that it applies the
        // stored volume itself.
        w->BuildCommandTemplates();
        for (TFrKezelorekordF *f : frames)
            EXPECT_EQ(f->TrackBar1()->value(), expected) << "stored '" << stored << "'";
    }
}

TEST_F(PresetsWindow, StoredRowBeyondTheListCountsAsRowZero)
{
    chooseWorkedExampleRows();
    // -1 means the list has no current row. The rebuild treats it as row 0, so the template stays
    // the worked example.
    w->CbDaeabol->setCurrentIndex(-1);
    w->CbFps->setCurrentIndex(-1);
    w->BuildCommandTemplates();
    EXPECT_EQ(frames[0]->item().CommandTemplate, buildCommandTemplate(workedExample()));
    w->CmbVideoBeallitas->setCurrentIndex(-1); // no preset row: nothing is built
    choose(w->vbr, 3);
    // The template is unchanged even though vbr moved to row 3 and its handler ran.
    EXPECT_EQ(frames[0]->item().CommandTemplate, buildCommandTemplate(workedExample()));
}

TEST_F(PresetsWindow, LogoSizeCheckWarnsAndKeepsTheChoice)
{
    chooseWorkedExampleRows();
    // The check measures this 320x200 pixmap against the chosen size.
    w->Image2->setPixmap(QPixmap(320, 200));
    {
        // Only the check's inputs; the logo path's own loading is not under test.
        QSignalBlocker block(w->EdLogoPath);
        w->EdLogoPath->setText("/somewhere/logo.png");
    }
    // Logo row 1 with a non-blank path turns the check on. The last block shows that a blank path
    // alone keeps it silent.
    w->Logo->setItemIndex(1);
    const int auto_ = 0, small = 3 /*176x144*/, wideLow = 9 /*352x576*/, large = 11 /*640x480*/;
    choose(w->CbSampler, auto_);
    choose(w->CbSampler, small);
    choose(w->CbSampler, large);
    // Three picks give two warnings. Then the stored index is 11, the last row picked, so a
    // warning does not undo the choice.
    EXPECT_EQ(dialogs.messages, (QStringList{"Logo too big", "Logo too big"}));
    EXPECT_EQ(setting("CbSampler->ItemIndex"), "11");

    dialogs.messages.clear();
    w->Image2->setPixmap(QPixmap(400, 300));
    choose(w->CbSampler, wideLow); // wide enough, too low
    EXPECT_EQ(dialogs.messages, QStringList{"Logo too big"});
    // The warned-about row stays selected, and the template carries its size.
    EXPECT_EQ(w->CbSampler->currentIndex(), wideLow);
    EXPECT_TRUE(frames[0]->item().CommandTemplate.contains("-s 352x576 "));

    dialogs.messages.clear();
    w->Logo->setItemIndex(0);
    choose(w->CbSampler, auto_);
    w->Logo->setItemIndex(1);
    {
        QSignalBlocker block(w->EdLogoPath);
        // A path of spaces counts as no logo, so no warning comes even with Logo at row 1.
        w->EdLogoPath->setText("   ");
    }
    choose(w->CbSampler, small);
    EXPECT_TRUE(dialogs.messages.isEmpty());
}

TEST_F(PresetsWindow, CutHelpButtonShowsTheHelpText)
{
    // The message is the fixture's ENG VideoCutHelpString text.
    w->SpeedButton2->click();
    EXPECT_EQ(dialogs.messages, QStringList{"How to cut"});
}

TEST_F(PresetsWindow, AHandOverGivesTheNewItemTheTemplateAndEveryBarTheStoredVolume)
{
    chooseWorkedExampleRows();
    const QString expected = buildCommandTemplate(workedExample());
    frames[0]->TrackBar1()->setValue(20); // the user moves two bars: the last one is stored
    frames[1]->TrackBar1()->setValue(60);
    dir.writeFile("new.avi", "x");
    // Adding a file rebuilds everything. The new frame gets the template, and every bar, frames[0]
    // included, moves to 60, the last value stored.
    w->AddFileToList(dir.file("new.avi"));
    for (TFrKezelorekordF *f : w->itemFrames()) {
        EXPECT_EQ(f->item().CommandTemplate, expected) << f->objectName().toStdString();
        EXPECT_EQ(f->TrackBar1()->value(), 60) << f->objectName().toStdString();
    }

    // With nothing changed since, the next hand-over changes the new item alone.
    QStringList changed;
    // Records every item name the list reports as changed during the next add.
    QObject::connect(w->List, &ConversionList::itemChanged, [&](const QString &name) { changed << name; });
    dir.writeFile("next.avi", "x");
    w->AddFileToList(dir.file("next.avi"));
    // Only the new item is reported, so the rebuild leaves unchanged items untouched.
    EXPECT_EQ(changed, QStringList{w->itemFrames().last()->objectName()});
    EXPECT_EQ(w->itemFrames().last()->item().CommandTemplate, expected);
    EXPECT_EQ(w->itemFrames().last()->TrackBar1()->value(), 60);

    // A volume stored from elsewhere reaches every bar at the next hand-over.
    w->WriteSetting("TrackBar1->Position", "75");
    dir.writeFile("third.avi", "x");
    w->AddFileToList(dir.file("third.avi"));
    for (TFrKezelorekordF *f : w->itemFrames())
        EXPECT_EQ(f->TrackBar1()->value(), 75) << f->objectName().toStdString();
    // and an item given another template is set right by the next rebuild
    w->List->setCommandTemplate(frames[0]->objectName(), "other");
    dir.writeFile("fourth.avi", "x");
    w->AddFileToList(dir.file("fourth.avi"));
    // Setting frames[0]'s template to "other" is itself a change, so this add rewrites it to the
    // expected text.
    EXPECT_EQ(frames[0]->item().CommandTemplate, expected);
}

TEST_F(PresetsWindow, ALargeImportEndsWithEveryItemListedInOrderWithTemplateAndVolume)
{
    chooseWorkedExampleRows();
    const QString expected = buildCommandTemplate(workedExample());
    // The volume is stored before the import, so old and new frames alike should end at 37.
    w->WriteSetting("TrackBar1->Position", "37");
    QStringList files;
    for (int i = 0; i < 300; ++i) {
        // Zero-padded numbering gives 300 distinct names, from "clip 000.mp4" to "clip 299.mp4".
        const QString name = QStringLiteral("clip %1.mp4").arg(i, 3, 10, QLatin1Char('0'));
        dir.writeFile(name, "x");
        files << dir.file(name);
    }
    // The scripted file dialog answers its next request with all 300 paths.
    dialogs.fileAnswers.push_back(files);
    w->ToolButton1Click();
    // The import runs on without blocking, so addingFiles() is polled until false, for at most
    // 120000 ms.
    ASSERT_TRUE(waitFor([&] { return !w->addingFiles(); }, 120000));
    const QList<TFrKezelorekordF *> all = w->itemFrames();
    ASSERT_EQ(all.size(), files.size() + 2);
    // The last word of status panel 0 is the total item count: 300 files plus the fixture's two
    // frames.
    EXPECT_EQ(w->statusPanel(0).section(' ', -1), "302");
    for (int i = 0; i < all.size(); ++i) {
        TFrKezelorekordF *f = all[i];
        // Frame names run from Frmppnl0 in list order. The fixture frames are 0 and 1, and file i
        // lands in frame i + 2.
        EXPECT_EQ(f->objectName(), QStringLiteral("Frmppnl%1").arg(i));
        if (i >= 2)
            EXPECT_EQ(f->item().SourcePath, files[i - 2]);
        EXPECT_EQ(f->item().CommandTemplate, expected) << i;
        EXPECT_EQ(f->TrackBar1()->value(), 37) << i;
    }
}
