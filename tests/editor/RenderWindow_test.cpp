/*
 * Tests the editor's render area, with external programs replaced by FakeProcessJob scripts.
 * `tools` serves rendering and image conversion, and `probes` serves source probing. Each script
 * records the arguments of every run in `runs`, counts `stops`, and calls `during` while a run is
 * under way, which lets a test press buttons or throw mid-job. The render settings come from the
 * fixture's setup window, which is filled in before Start rendering is pressed. The tests cover
 * captions, the sound-track choice, the help page, Add image, interruption, rendering and its
 * refusals, one-time probing, a real render through ffmpeg, and an exception thrown inside a job.
 */
#include "RenderClip.h"
#include "EditorFixture.h"
#include "common/OutputFiles.h"
#include "common/RadioGroup.h"
#include "editor/EditorJobs.h"
#include "platform/UrlOpener.h"
#include "support/FakeProcessJob.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <qcoro/qcorotask.h>

namespace {

// The factories are swapped before any test can start a job. Probes write no output file and emit
// the single chunk "1\n".
class RenderWindow : public EditorFixture
{
protected:
    RenderWindow()
    {
        probes.writeOutput = false;
        probes.chunks = QStringList{QStringLiteral("1\n")};
        editor.RenderJobs->jobFactory = FakeProcessJob::factory(tools);
        editor.RenderJobs->probeFactory = FakeProcessJob::factory(probes);
    }
    // Resets the global opener so a test's lambda, which captures its locals by reference, cannot
    // be called after that test ends.
    ~RenderWindow() override { UrlOpener::setOpener(nullptr); }

    FakeJobScript tools;
    FakeJobScript probes;
};

} // namespace

// Captions are compared exactly, trailing spaces included. SpeedButton1 must also sit inside
// RenderArea.
TEST_F(RenderWindow, ControlsAndCaptions)
{
    struct Case { const char *name; QString caption; };
    for (const Case &c : {Case{"SpeedButton1", "Start rendering "}, Case{"ToolButton25", "Add image"},
                          Case{"ToolButton19", "Interrupt process "}, Case{"ToolButton23", "How to use"}}) {
        auto *b = editor.findChild<QToolButton *>(c.name);
        ASSERT_NE(b, nullptr) << c.name;
        EXPECT_EQ(b->text(), c.caption);
    }
    ASSERT_NE(editor.findChild<QLabel *>("Label2"), nullptr);
    EXPECT_EQ(editor.findChild<QLabel *>("Label2")->text(), "Change sound track");
    ASSERT_NE(editor.findChild<QPushButton *>("Button1"), nullptr);
    EXPECT_EQ(editor.findChild<QPushButton *>("Button1")->text(), "Choose");
    ASSERT_NE(editor.findChild<QAction *>("deletesoundtrack1"), nullptr);
    EXPECT_EQ(editor.findChild<QAction *>("deletesoundtrack1")->text(), "delete sound track");
    ASSERT_NE(editor.findChild<QPlainTextEdit *>("Memo1"), nullptr);
    EXPECT_EQ(editor.findChild<QPlainTextEdit *>("Memo1")->lineWrapMode(), QPlainTextEdit::NoWrap);
    auto *bar = editor.findChild<QProgressBar *>("ProgressBar2");
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->maximum(), 100);
    EXPECT_NE(editor.findChild<QLabel *>("LabelNewSoundTrack"), nullptr);
    EXPECT_EQ(editor.RenderArea->findChildren<QWidget *>().contains(editor.SpeedButton1), true);
}

// A single dialog answer holds three files. The last one that exists is kept, so the missing
// "gone.mp3" is skipped and `b` stays. An answer holding only a missing file keeps `b`, and an
// empty queue acts as a cancel.
TEST_F(RenderWindow, SoundTrackChoiceKeepsTheLastExistingFileAndDeleteClearsIt)
{
    const QString a = makeFile("a.mp3"), b = makeFile("b track.mp3");
    boxes.fileAnswers.push_back({a, b, dir.file("gone.mp3")});
    editor.Button1->click();
    EXPECT_EQ(editor.RenderJobs->SoundTrackPath, b);
    EXPECT_EQ(editor.LabelNewSoundTrack->text(), b);
    EXPECT_TRUE(boxes.fileFilters.last().contains("*.mp3"));
    boxes.fileAnswers.push_back({dir.file("gone.mp3")});
    editor.Button1->click();
    EXPECT_EQ(editor.RenderJobs->SoundTrackPath, b);
    editor.Button1->click(); // cancelled
    EXPECT_EQ(editor.RenderJobs->SoundTrackPath, b);
    editor.deletesoundtrack1->trigger();
    EXPECT_TRUE(editor.RenderJobs->SoundTrackPath.isEmpty());
    EXPECT_TRUE(editor.LabelNewSoundTrack->text().isEmpty());
}

// With no WebServiceBase setting, no question is asked. With the setting, the question is asked on
// each click. The first click gets the default No, because the answer queue is empty, and only the
// Yes opens the page built from the base.
TEST_F(RenderWindow, HowToUseAsksAndOpensTheHelpPage)
{
    QStringList opened;
    UrlOpener::setOpener([&](const QString &url) { opened << url; });
    editor.ToolButton23->click(); // no web service: nothing
    EXPECT_TRUE(boxes.questions.isEmpty());
    host.WriteSetting("WebServiceBase", "https://zuvo.example");
    editor.ToolButton23->click(); // No
    boxes.questionAnswers.push_back(true);
    editor.ToolButton23->click(); // Yes
    const QString page = "https://zuvo.example/langs/eng/videoconverter/#demo";
    EXPECT_EQ(boxes.questions, QStringList(2, "Open " + page + " ?"));
    EXPECT_EQ(opened, QStringList{page});
}

// While the tool runs, both Start rendering and Add image are disabled, and both are enabled again
// afterwards. The new source row is named after the picture's file name plus "To2.mpg" and lives
// under videos/tmp.
TEST_F(RenderWindow, AddImageMakesASourceRowAndWritesTheMemo)
{
    const QString picture = makeFile("holiday.jpg");
    boxes.fileAnswers.push_back({picture});
    bool disabledDuring = false;
    tools.during = [&](int, const QStringList &) {
        disabledDuring = !editor.SpeedButton1->isEnabled() && !editor.ToolButton25->isEnabled();
    };
    QCoro::waitFor(editor.ToolButton25Click());
    EXPECT_EQ(boxes.fileFilters.last(), qtFileFilter(QStringLiteral("*.jpg;*.jpeg;*.bmp;*.png")));
    EXPECT_TRUE(disabledDuring);
    EXPECT_TRUE(editor.SpeedButton1->isEnabled());
    ASSERT_EQ(editor.ListView2->topLevelItemCount(), 1);
    EXPECT_EQ(editor.ListView2->topLevelItem(0)->text(1), "holiday.jpgTo2.mpg");
    EXPECT_EQ(editor.ListView2->topLevelItem(0)->text(2), dir.path() + "videos/tmp/holiday.jpgTo2.mpg");
    // The latest chunk replaced the earlier lines; the status line (empty) is under it.
    EXPECT_EQ(editor.Memo1->toPlainText().split('\n'),
              QStringList({"line4", "last line", "", "Createed blank audio complett", "End image process"}));
    // The progress bar is reset to 0 once the image process ends.
    EXPECT_EQ(editor.ProgressBar2->value(), 0);

    // Cancelled: nothing.
    tools.runs.clear();
    // The file queue is now empty, so the dialog cancels and no tool runs.
    QCoro::waitFor(editor.ToolButton25Click());
    EXPECT_TRUE(tools.runs.isEmpty());
}

// One answer holds two files. Pressing Interrupt during the first run stops that run and the whole
// process, so the second file never runs, no source row is added and Add image is usable again.
TEST_F(RenderWindow, InterruptButtonStopsTheRunningTool)
{
    const QString picture = makeFile("a.png");
    boxes.fileAnswers.push_back({picture, picture});
    tools.during = [&](int run, const QStringList &) {
        if (run == 0)
            editor.ToolButton19->click();
    };
    QCoro::waitFor(editor.ToolButton25Click());
    EXPECT_EQ(tools.runs.size(), 1);
    EXPECT_EQ(tools.stops, 1);
    EXPECT_EQ(editor.ListView2->topLevelItemCount(), 0);
    EXPECT_TRUE(editor.ToolButton25->isEnabled());
    // With no job running, Interrupt stops nothing.
    editor.ToolButton19->click(); // nothing runs: nothing happens
    EXPECT_EQ(tools.stops, 1);
}

namespace {

} // namespace

// Setup values are read at the click: type 0 gives ".avi", size row 5 gives "320x240", and the
// default bitrate row gives "900k". The input dialog supplies the name "Holiday", which becomes
// the prefix "Holiday_1". The last tool run writes to the temporary path of the output. Because
// "send to list" is checked, the final file is handed to the host.
TEST_F(RenderWindow, StartRenderingReadsTheSetupAndHandsTheOutputOver)
{
    const QString out = dir.path() + "out";
    QDir().mkpath(out);
    setup.EditOutPutLocation->setText(out);
    setup.EditorCheckBoxSendList->setChecked(true);
    setup.RadioGroupProcessType->setItemIndex(0);
    setup.CbSamplerEditor->setCurrentIndex(5); // 320x240
    editor.AddClipThumbnail(renderClip("/src/a.avi", 0, 20));
    editor.AddClipThumbnail(renderClip("/src/b.avi", 10, 30));
    boxes.inputAnswers.push_back("Holiday");
    int clipsDuring = -1;
    tools.during = [&](int run, const QStringList &) {
        if (run == 0) {
            EXPECT_FALSE(editor.SpeedButton1->isEnabled());
            // Clearing the timeline mid-render leaves the render unaffected, since it works on its
            // own copy of the clips.
            editor.ListView1->clear(); // the render goes on with its own copy
            clipsDuring = editor.ListView1->count();
        }
    };
    QCoro::waitFor(editor.SpeedButton1Click());
    EXPECT_EQ(clipsDuring, 0);
    ASSERT_EQ(tools.runs.size(), 3);
    EXPECT_TRUE(tools.runs[0].contains("320x240"));
    EXPECT_TRUE(tools.runs[0].contains("900k"));
    EXPECT_EQ(tools.runs[2].last(), temporaryOutputPath(out + "/Holiday_1.avi"));
    EXPECT_EQ(host.addedFiles, QStringList{out + "/Holiday_1.avi"});
    EXPECT_EQ(editor.RenderJobs->OutputPrefix, "Holiday_1");
    EXPECT_EQ(editor.Memo1->toPlainText().split('\n').last(), "----------- END RENDERING ----------- ");
    EXPECT_EQ(editor.ProgressBar2->value(), 0);
    EXPECT_TRUE(editor.SpeedButton1->isEnabled());
}

// An empty output folder stops the render with a message before any job runs, and RenderCount and
// OutputPrefix stay untouched.
TEST_F(RenderWindow, StartRenderingRefusesAnUnfinishedSetup)
{
    editor.AddClipThumbnail(renderClip("/src/a.avi", 0, 20));
    setup.EditOutPutLocation->setText(QString());
    QCoro::waitFor(editor.SpeedButton1Click());
    EXPECT_EQ(boxes.messages, QStringList{"Please, first setup!"});
    EXPECT_TRUE(tools.runs.isEmpty());
    EXPECT_EQ(editor.RenderJobs->RenderCount, 0);
    EXPECT_TRUE(editor.RenderJobs->OutputPrefix.isEmpty());

    // An empty timeline: nothing at all.
    setup.EditOutPutLocation->setText(dir.path());
    // With a folder set but no clips, the click returns silently, so the message count stays at 1.
    editor.ListView1->clear();
    QCoro::waitFor(editor.SpeedButton1Click());
    EXPECT_EQ(boxes.messages.size(), 1);
    EXPECT_TRUE(tools.runs.isEmpty());
}

// A source is probed once, when it joins the sources; the clips cut from it
// and the render take what is known of it.
TEST_F(RenderWindow, ASourceIsProbedWhenItJoins)
{
    // AddSourceVideo starts the probe. A clip added while the probe runs starts no second probe,
    // and a clip added after the answer reuses it.
    const QString a = makeFile("a.avi");
    editor.AddSourceVideo(a);
    editor.AddClipThumbnail(renderClip(a, 0, 20)); // its probe is under way
    QCoro::waitFor(editor.RenderJobs->sourceProbes().answerFor(a));
    editor.AddClipThumbnail(renderClip(a, 20, 20));
    ASSERT_EQ(probes.runs.size(), 1);
    EXPECT_EQ(probes.runs[0].last(), a);

    const QString out = dir.path() + "out";
    QDir().mkpath(out);
    setup.EditOutPutLocation->setText(out);
    setup.RadioGroupProcessType->setItemIndex(0);
    setup.CbSamplerEditor->setCurrentIndex(5);
    // No input answer is queued, so the output takes the name "VideoEdition_1". The render then
    // probes only its result.
    QCoro::waitFor(editor.SpeedButton1Click());
    EXPECT_EQ(tools.runs.size(), 3);
    ASSERT_EQ(probes.runs.size(), 2);
    EXPECT_EQ(probes.runs[1].last(), out + "/VideoEdition_1.avi"); // the result alone
}

// Runs only where ffmpeg and ffprobe exist, with real ProcessJob instances for both factories.
// Type 1 gives an ".mpg" file with mpeg1video and mp2 streams. Two clips of 20 tenths each make
// about 4 seconds, and the temporary clip_* files are removed afterwards.
TEST_F(RenderWindow, RealRenderThroughTheWindow)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    editor.RenderJobs->jobFactory = [](QObject *parent) { return new ProcessJob(999, parent); };
    editor.RenderJobs->probeFactory = editor.RenderJobs->jobFactory;
    ASSERT_TRUE(makeClip(dir.file("a.avi"), 2));
    ASSERT_TRUE(makeClip(dir.file("b.avi"), 2, "320x240", false));
    const QString out = dir.path() + "out";
    QDir().mkpath(out);
    setup.EditOutPutLocation->setText(out);
    setup.EditorCheckBoxSendList->setChecked(true);
    setup.RadioGroupProcessType->setItemIndex(1);
    setup.CbSamplerEditor->setCurrentIndex(5); // 320x240
    TEditedElement first = renderClip(dir.file("a.avi"), 0, 20);
    first.FadeInOn = true;
    editor.AddClipThumbnail(first);
    editor.AddClipThumbnail(renderClip(dir.file("b.avi"), 0, 20));
    QCoro::waitFor(editor.SpeedButton1Click());
    ASSERT_EQ(host.addedFiles, QStringList{out + "/VideoEdition_1.mpg"}) << editor.Memo1->toPlainText().toStdString();
    const QString streams = runTool(ffprobe, {"-v", "error", "-show_entries", "stream=codec_name", "-of", "csv=p=0",
                                              host.addedFiles.last()});
    EXPECT_EQ(streams.split('\n', Qt::SkipEmptyParts), QStringList({"mpeg1video", "mp2"}));
    const double seconds = runTool(ffprobe, {"-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                                             host.addedFiles.last()}).trimmed().toDouble();
    EXPECT_NEAR(seconds, 4.0, 0.5);
    EXPECT_TRUE(QDir(dir.path() + "videos/tmp").entryList({"clip_*"}, QDir::Files).isEmpty());
}

// The buttons are clicked as a user would, rather than awaited, so the exception thrown in
// `during` travels to the hook line "TFormVideoEditorF: probe". After it, RenderJobs is idle and
// both buttons are enabled again, for each of the two entry points.
TEST_F(RenderWindow, AThrowInAJobReachesTheHookAndGivesBothButtonsBack)
{
    HookLines hook;
    const QString out = dir.path() + "out";
    QDir().mkpath(out);
    setup.EditOutPutLocation->setText(out);
    setup.RadioGroupProcessType->setItemIndex(0);
    setup.CbSamplerEditor->setCurrentIndex(5);
    editor.AddClipThumbnail(renderClip("/src/a.avi", 0, 20));
    boxes.inputAnswers.push_back("Holiday");
    const QString picture = makeFile("holiday.jpg");
    boxes.fileAnswers.push_back({picture});
    bool disabledDuring = false;
    tools.during = [&](int, const QStringList &) {
        disabledDuring = !editor.SpeedButton1->isEnabled() && !editor.ToolButton25->isEnabled();
        throw std::runtime_error("probe");
    };
    // Start rendering, then Add image, each pressed as the user presses it.
    for (QToolButton *button : {editor.SpeedButton1, editor.ToolButton25}) {
        hook.lines.clear();
        disabledDuring = false;
        button->click();
        hook.waitForLine();
        const std::string name = button->objectName().toStdString();
        EXPECT_TRUE(disabledDuring) << name;
        EXPECT_EQ(hook.lines, QStringList{"TFormVideoEditorF: probe"}) << name;
        EXPECT_FALSE(editor.RenderJobs->isBusy()) << name;
        EXPECT_TRUE(editor.SpeedButton1->isEnabled()) << name;
        EXPECT_TRUE(editor.ToolButton25->isEnabled()) << name;
    }
}
