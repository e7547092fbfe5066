#include "EditorFixture.h"

#include "common/PlayerPanel.h"
#include "editor/EditorRules.h"
#include "support/TextFitChecks.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDragEnterEvent>
#include <QElapsedTimer>
#include <QMimeData>
#include <QMouseEvent>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace {

QStringList buttonCaptions(QToolBar *bar)
{
    QStringList captions;
    for (QAction *a : bar->actions())
        if (auto *b = qobject_cast<QToolButton *>(bar->widgetForAction(a)))
            captions << b->objectName() + "=" + b->text();
    return captions;
}

} // namespace

using VideoEditor = EditorFixture;

TEST_F(VideoEditor, BuildsTheWindowAndItsControls)
{
    EXPECT_EQ(editor.windowTitle(), "Vured Video editor");
    EXPECT_EQ(editor.size(), QSize(774, 519));
    EXPECT_FALSE(editor.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(buttonCaptions(editor.ToolBar1),
              QStringList({"ToolButton1=Add Video file", "ToolButton18=Clear all",
                           "ToolButton17=Editor setup"}));
    EXPECT_EQ(buttonCaptions(editor.ToolBar2),
              QStringList({"ToolButton7=play", "ToolButton6=play >| <", "ToolButton9=< 0.1 sec",
                           "ToolButton10=0.1 sec >", "ToolButton11=pause", "ToolButton12=resume",
                           "ToolButton8=stop"}));
    EXPECT_EQ(buttonCaptions(editor.ToolBar3),
              QStringList({"ToolButton2=Start cut mark", "ToolButton3=End cut mark",
                           "ClearSel=Clear selection", "ToolButton4=Cut selection"}));

    auto *sources = editor.findChild<QTreeWidget *>("ListView2");
    ASSERT_TRUE(sources);
    ASSERT_EQ(sources->columnCount(), 4);
    EXPECT_EQ(sources->headerItem()->text(0), "");
    EXPECT_EQ(sources->header()->sectionSize(0), 0);
    EXPECT_EQ(sources->headerItem()->text(1), "video file name");
    EXPECT_EQ(sources->headerItem()->text(2), "path");
    EXPECT_EQ(sources->headerItem()->text(3), "size");
    auto *menu = editor.findChild<QMenu *>(QStringLiteral("PopupMenuPéaylist"));
    ASSERT_TRUE(menu);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_EQ(menu->actions().at(0)->objectName(), "deleteselecteditem1");
    EXPECT_EQ(menu->actions().at(0)->text(), "delete selected item");

    EXPECT_TRUE(editor.findChild<QWidget *>("PanelPlayer"));
    EXPECT_TRUE(editor.findChild<QLabel *>("LabelVideoFile"));
    EXPECT_TRUE(editor.findChild<QProgressBar *>("ProgressBar1"));
    auto *slider = editor.findChild<QSlider *>("TrackBar1");
    ASSERT_TRUE(slider);
    EXPECT_EQ(slider->maximum(), 1000);
    EXPECT_EQ(slider->tickInterval(), 10);
    EXPECT_TRUE(editor.findChild<QListWidget *>("ListView1"));
    EXPECT_TRUE(editor.findChild<QWidget *>("RenderArea"));
    EXPECT_TRUE(editor.RenderLayout);
    EXPECT_TRUE(editor.RenderArea->findChild<QWidget *>("SpeedButton1")); // the render's controls

    EXPECT_EQ(editor.Timer1->interval(), 200);
    EXPECT_TRUE(editor.Timer1->isActive());
    EXPECT_EQ(editor.TimerSelectionPlayer->interval(), 50);
    EXPECT_FALSE(editor.TimerSelectionPlayer->isActive());
    EXPECT_EQ(editor.Timer2->interval(), 1000);
    EXPECT_FALSE(editor.Timer2->isActive());
    EXPECT_FALSE(editor.CurrentSource);
    EXPECT_FALSE(editor.PreviewPlayer);
}

TEST_F(VideoEditor, AddVideoFileAsksForTheSetupFirstThenAddsExistingFiles)
{
    const QString small = makeFile("holiday.avi", 100);
    const QString big = makeFile("big movie.mp4", 3 * 1024 * 1024 + 5);
    boxes.fileAnswers.push_back({small, "", dir.file("missing.avi"), big, small});
    // the setup is shown modally; close it once its loop runs
    QTimer::singleShot(0, &setup, &QDialog::reject);
    editor.ToolButton1Click();

    EXPECT_EQ(boxes.messages, QStringList({"Please, first setup!"}));
    ASSERT_EQ(boxes.fileFilters.size(), 1);
    EXPECT_EQ(boxes.fileFilters.first(), qtFileFilter(EditorRules::sourceFileFilter()));
    EXPECT_EQ(EditorRules::sourceFileFilter(),
              "*.webm;*.avi;*.dvx;*.xvid;*.mpg;*.mpeg;*.mpe;*.wmv;*.asf;*.mp4;*.m4v;*.mov;*.qt;"
              "*.3gp;*.3g2;*.3gpp;*.mkv;*.flv;*.swf;*.vob;*.dat;*.ogg|*.webm;*.avi;*.dvx;*.xvid;"
              "*.mpg;*.mpeg;*.mpe;*.wmv;*.asf;*.mp4;*.m4v;*.mov;*.qt;*.3gp;*.3g2;*.3gpp;*.mkv;*.flv;"
              "*.swf;*.vob;*.dat;*.ogg;*.mp3");

    ASSERT_EQ(editor.ListView2->topLevelItemCount(), 3);
    const QTreeWidgetItem *first = editor.ListView2->topLevelItem(0);
    EXPECT_EQ(first->text(0), "");
    EXPECT_EQ(first->text(1), "holiday.avi");
    EXPECT_EQ(first->text(2), small);
    EXPECT_EQ(first->text(3), " < 1 MB");
    EXPECT_EQ(editor.ListView2->topLevelItem(1)->text(1), "big movie.mp4");
    EXPECT_EQ(editor.ListView2->topLevelItem(1)->text(3), "3 MB");
    EXPECT_EQ(editor.ListView2->topLevelItem(2)->text(2), small); // the same file again

    // with a folder set: no message; a cancelled chooser adds nothing
    setup.EditOutPutLocation->setText("/out");
    editor.ToolButton1Click();
    EXPECT_EQ(boxes.messages.size(), 1);
    EXPECT_EQ(editor.ListView2->topLevelItemCount(), 3);
}

TEST_F(VideoEditor, OpeningASourceResetsTheMarksAndPlaysThenPausesOnce)
{
    editor.TrackBar1->setValue(70);
    editor.TrackBar1->setSelStart(20);
    editor.TrackBar1->setSelEnd(60);
    const QString clip = makeFile("clip #1?.mp4");
    openSource(clip);

    EXPECT_EQ(editor.TrackBar1->value(), 0);
    EXPECT_EQ(editor.TrackBar1->selStart(), 0);
    EXPECT_EQ(editor.TrackBar1->selEnd(), 0);
    ASSERT_TRUE(editor.CurrentSource);
    EXPECT_EQ(editor.CurrentSource->VideoPath, clip);
    EXPECT_EQ(editor.LabelVideoFile->text(), "clip #1?.mp4");
    ASSERT_EQ(players.players.size(), 1);
    EXPECT_EQ(player().instanceArgs, PlayerArgs::kEditorPreview);
    EXPECT_TRUE(player().instanceArgs.contains("--no-snapshot-preview"));
    EXPECT_TRUE(player().instanceArgs.contains("--no-osd"));
    EXPECT_TRUE(player().instanceArgs.contains("--no-drop-late-frames")); // a paused seek keeps its picture
    EXPECT_EQ(player().source.text, clip);
    EXPECT_TRUE(player().source.isFile);
    EXPECT_EQ(player().panel.data(), static_cast<QWidget *>(editor.PanelPlayer));
    EXPECT_EQ(player().calls, QStringList({"play", "volume", "pause"}));
    EXPECT_EQ(player().volume, 50);

    // a double click on an empty spot still resets, and keeps the source
    editor.TrackBar1->setSelStart(3);
    editor.ListView2->clearSelection();
    editor.ListView2DblClick();
    EXPECT_EQ(editor.TrackBar1->selStart(), 0);
    EXPECT_EQ(editor.CurrentSource->VideoPath, clip);
    EXPECT_EQ(players.players.size(), 1);
}

struct TransportCase
{
    const char *name;
    const char *button;
    int playing;            // -1: no player yet
    QStringList calls;      // new calls on the player
    int playingAfter;
    QList<qint64> seeks;    // new seeks
    bool selectionTimerOn;
};

class VideoEditorTransport : public EditorFixture,
                             public ::testing::WithParamInterface<TransportCase>
{
};

TEST_P(VideoEditorTransport, ActsOnlyUnderItsCondition)
{
    const TransportCase &c = GetParam();
    players.defaults.lengthMs = 60000;
    if (c.playing >= 0) {
        openSource(makeFile("a.avi"));
        editor.TrackBar1->setSelStart(20);
        player().playing = c.playing;
        player().timeMs = 5000;
        player().calls.clear();
        player().seeks.clear();
    }
    auto *button = editor.findChild<QToolButton *>(c.button);
    ASSERT_TRUE(button);
    button->click();

    if (c.playing < 0) {
        EXPECT_TRUE(players.players.isEmpty());
        EXPECT_FALSE(editor.TimerSelectionPlayer->isActive());
        return;
    }
    ASSERT_EQ(players.players.size(), 1); // no button but "play" makes a player
    EXPECT_EQ(player().calls, c.calls);
    EXPECT_EQ(player().playing, c.playingAfter);
    EXPECT_EQ(player().seeks, c.seeks);
    EXPECT_EQ(editor.TimerSelectionPlayer->isActive(), c.selectionTimerOn);
    EXPECT_FALSE(player().released); // "stop" keeps the player
}

INSTANTIATE_TEST_SUITE_P(
    Table, VideoEditorTransport,
    ::testing::Values(
        TransportCase{"SelectionPlay_None", "ToolButton6", -1, {}, 0, {}, false},
        TransportCase{"SelectionPlay_Playing", "ToolButton6", 1, {"play", "seek"}, 1, {2000}, true},
        TransportCase{"SelectionPlay_Paused", "ToolButton6", 0, {"play", "seek"}, 1, {2000}, true},
        TransportCase{"Back_None", "ToolButton9", -1, {}, 0, {}, false},
        TransportCase{"Back_Playing", "ToolButton9", 1, {"seek", "pause"}, 0, {4900}, false},
        TransportCase{"Back_Paused", "ToolButton9", 0, {"seek"}, 0, {4900}, false},
        TransportCase{"Forward_None", "ToolButton10", -1, {}, 0, {}, false},
        TransportCase{"Forward_Playing", "ToolButton10", 1, {"seek", "pause"}, 0, {5100}, false},
        TransportCase{"Forward_Paused", "ToolButton10", 0, {"seek"}, 0, {5100}, false},
        TransportCase{"Pause_None", "ToolButton11", -1, {}, 0, {}, false},
        TransportCase{"Pause_Playing", "ToolButton11", 1, {"pause"}, 0, {}, false},
        TransportCase{"Pause_Paused", "ToolButton11", 0, {}, 0, {}, false},
        TransportCase{"Resume_None", "ToolButton12", -1, {}, 0, {}, false},
        TransportCase{"Resume_Playing", "ToolButton12", 1, {"pause"}, 0, {}, false},
        TransportCase{"Resume_Paused", "ToolButton12", 0, {"pause"}, 1, {}, false},
        TransportCase{"Stop_None", "ToolButton8", -1, {}, 0, {}, false},
        TransportCase{"Stop_Playing", "ToolButton8", 1, {"stop"}, 0, {}, false},
        TransportCase{"Stop_Paused", "ToolButton8", 0, {"stop"}, 0, {}, false}),
    [](const ::testing::TestParamInfo<TransportCase> &info) { return std::string(info.param.name); });

// A preview that was stopped or ran to its end ignores seeks and pauses:
// every button and the slider start it again first.
struct EndedCase
{
    const char *name;
    std::function<void(TFormVideoEditorF &)> press;
    QStringList calls;     // new calls on the player
    QList<qint64> seeks;
    bool selectionTimerOn;
    bool pausesOncePlaying; // shows the picture there, paused
};

class VideoEditorAfterTheEnd : public EditorFixture, public ::testing::WithParamInterface<EndedCase>
{
};

TEST_P(VideoEditorAfterTheEnd, ActsOnThePicture)
{
    const EndedCase &c = GetParam();
    players.defaults.lengthMs = 11960;
    openSource(makeFile("a.avi"));
    editor.Timer1Timer();
    editor.TrackBar1->setSelStart(20);
    editor.TrackBar1->setSelEnd(40);
    player().active = false; // played to its end
    player().playing = 0;
    player().timeMs = 11960;
    player().calls.clear();
    player().seeks.clear();
    player().playOnPlay = false; // the library reports playing only a moment later

    c.press(editor);
    EXPECT_EQ(player().calls, c.calls);
    EXPECT_EQ(player().seeks, c.seeks);
    EXPECT_EQ(editor.TimerSelectionPlayer->isActive(), c.selectionTimerOn);
    if (c.calls.contains("stop")) { // the length stays while the media opens again
        player().lengthMs = 0;
        editor.Timer1Timer();
        EXPECT_EQ(editor.TrackBar1->maximum(), 119);
    }

    player().calls.clear();
    player().playing = 1;
    EXPECT_TRUE(waitFor([&] { return !player().calls.isEmpty(); }, c.pausesOncePlaying ? 30000 : 200)
                == c.pausesOncePlaying);
    EXPECT_EQ(player().calls, c.pausesOncePlaying ? QStringList{"pause"} : QStringList{});
}

INSTANTIATE_TEST_SUITE_P(
    Table, VideoEditorAfterTheEnd,
    ::testing::Values(
        EndedCase{"SelectionPlay", [](TFormVideoEditorF &e) { e.ToolButton6->click(); },
                  {"stop", "play", "seek"}, {2000}, true, false},
        EndedCase{"Back", [](TFormVideoEditorF &e) { e.ToolButton9->click(); },
                  {"stop", "play", "seek"}, {11860}, false, true},
        EndedCase{"Forward", [](TFormVideoEditorF &e) { e.ToolButton10->click(); },
                  {"stop", "play", "seek"}, {12060}, false, true},
        EndedCase{"Pause", [](TFormVideoEditorF &e) { e.ToolButton11->click(); }, {}, {}, false, false},
        EndedCase{"Resume", [](TFormVideoEditorF &e) { e.ToolButton12->click(); }, {"stop", "play"}, {},
                  false, false},
        EndedCase{"Slider", [](TFormVideoEditorF &e) { e.TrackBar1->setValue(30); },
                  {"stop", "play", "seek"}, {3000}, false, true}),
    [](const ::testing::TestParamInfo<EndedCase> &info) { return std::string(info.param.name); });

// Stop ends the wait of a preview that a seek woke: the next play is not paused.
TEST_F(VideoEditor, StopEndsTheWokenPreviewsPause)
{
    players.defaults.lengthMs = 11960;
    openSource(makeFile("a.avi"));
    editor.Timer1Timer();
    player().active = false; // played to its end
    player().playing = 0;
    player().playOnPlay = false;
    editor.TrackBar1->setValue(30); // wakes it to show the picture there
    auto *pauseWhenPlaying = editor.findChild<QTimer *>("PauseWhenPlaying");
    ASSERT_NE(pauseWhenPlaying, nullptr);
    ASSERT_TRUE(pauseWhenPlaying->isActive());

    editor.ToolButton8->click();
    EXPECT_FALSE(pauseWhenPlaying->isActive());
    player().calls.clear();
    player().playing = 1; // played again
    EXPECT_FALSE(waitFor([&] { return !player().calls.isEmpty(); }, 200));
    EXPECT_EQ(player().calls, QStringList{});
}

TEST_F(VideoEditor, ASourceThatCannotBePlayedClearsThePanelAndSaysSo)
{
    QFile::copy(QStringLiteral(ZVC_SOURCE_DIR "/data/lang.ini"), dir.file("lang.ini"));
    openSource(makeFile("first.avi"));
    EXPECT_EQ(editor.LabelVideoFile->text(), "first.avi");

    // Deleted after it was added.
    const QString gone = makeFile("gone.avi");
    editor.AddSourceVideo(gone);
    QFile::remove(gone);
    QTreeWidgetItem *row = editor.ListView2->topLevelItem(1);
    editor.ListView2->clearSelection();
    row->setSelected(true);
    editor.ListView2DblClick();
    EXPECT_EQ(editor.LabelVideoFile->text(), "gone.avi cannot be played.");
    EXPECT_TRUE(players.players.first()->released); // the previous video is gone from the panel

    // A file the library cannot open says so at the next tick.
    openSource(makeFile("broken.avi"));
    EXPECT_EQ(editor.LabelVideoFile->text(), "broken.avi");
    player().failed = true;
    editor.Timer1Timer();
    EXPECT_EQ(editor.LabelVideoFile->text(), "broken.avi cannot be played.");
    host.code = QStringLiteral("HUN");
    openSource(gone);
    EXPECT_EQ(editor.LabelVideoFile->text(), "gone.avi nem játszható le.");
}

TEST_F(VideoEditor, PlayStartsANewPlayerFromTheBeginningOnlyWithASource)
{
    editor.ToolButton7->click();
    EXPECT_TRUE(players.players.isEmpty());

    const QString clip = makeFile("a.avi");
    openSource(clip);
    auto first = players.players.last();
    editor.TrackBar1->setMaximum(1000);
    editor.ToolButton7->click();
    ASSERT_EQ(players.players.size(), 2);
    EXPECT_TRUE(first->released);
    EXPECT_EQ(first->calls.mid(first->calls.size() - 2), QStringList({"stop", "released"}));
    EXPECT_EQ(player().calls, QStringList({"play", "volume"}));
    EXPECT_TRUE(player().seeks.isEmpty());
    EXPECT_EQ(player().source.text, clip);
}

TEST_F(VideoEditor, SelectionLoopPausesAtTheEndMarkAndSurvivesAUserPause)
{
    openSource(makeFile("a.avi"));
    // marks 0/0: the first tick at which the player plays pauses it
    editor.ToolButton6->click();
    ASSERT_TRUE(editor.TimerSelectionPlayer->isActive());
    player().calls.clear();
    editor.TimerSelectionPlayerTimer();
    EXPECT_FALSE(editor.TimerSelectionPlayer->isActive());
    EXPECT_EQ(player().calls, QStringList({"pause"}));
    EXPECT_EQ(player().playing, 0);

    // marks 10..50: a pause by the user keeps the timer until the end is played
    editor.TrackBar1->setSelStart(10);
    editor.TrackBar1->setSelEnd(50);
    editor.ToolButton6->click();
    EXPECT_EQ(player().seeks.last(), 1000);
    player().timeMs = 3000;
    editor.TimerSelectionPlayerTimer();
    EXPECT_TRUE(editor.TimerSelectionPlayer->isActive());
    editor.ToolButton11->click(); // user pause
    player().timeMs = 6000;
    editor.TimerSelectionPlayerTimer(); // past the end, but not playing
    EXPECT_TRUE(editor.TimerSelectionPlayer->isActive());
    editor.ToolButton12->click(); // resume
    player().calls.clear();
    editor.TimerSelectionPlayerTimer();
    EXPECT_FALSE(editor.TimerSelectionPlayer->isActive());
    EXPECT_EQ(player().calls, QStringList({"pause"}));
}

TEST_F(VideoEditor, PositionTickFollowsTheLengthAndNeverMovesTheSlider)
{
    editor.Timer1Timer(); // no player: nothing
    EXPECT_EQ(editor.TrackBar1->maximum(), 1000);

    openSource(makeFile("a.avi"));
    player().lengthMs = 15300;
    player().timeMs = 15300;
    editor.Timer1Timer();
    EXPECT_EQ(editor.TrackBar1->maximum(), 153);
    EXPECT_EQ(editor.ProgressBar1->maximum(), 153);
    EXPECT_EQ(editor.ProgressBar1->value(), 153);
    EXPECT_EQ(editor.ProgressBar1->toolTip(), "Current position: 153");
    EXPECT_EQ(editor.TrackBar1->value(), 0);

    editor.TrackBar1->setValue(100); // seeks 10 s
    EXPECT_EQ(player().seeks.last(), 10000);
    player().timeMs = 4321;
    editor.Timer1Timer();
    EXPECT_EQ(editor.TrackBar1->value(), 100);
    EXPECT_EQ(editor.ProgressBar1->toolTip(), "Current position: 43");

    // a length not known (yet) pulls the slider back to 0, which seeks 0
    player().lengthMs = 0;
    player().seeks.clear();
    editor.Timer1Timer();
    EXPECT_EQ(editor.TrackBar1->maximum(), 0);
    EXPECT_EQ(editor.TrackBar1->value(), 0);
    EXPECT_EQ(player().seeks, QList<qint64>({0}));
}

TEST_F(VideoEditor, APendingStartMarkSurvivesOpeningAndClearSelection)
{
    players.defaults.lengthMs = 100000;
    editor.TrackBar1->setValue(30);
    editor.ToolButton2Click();
    EXPECT_EQ(editor.TrackBar1->selStart(), 30);
    EXPECT_TRUE(editor.CutEndPending);
    editor.TrackBar1->setValue(45);
    EXPECT_EQ(editor.TrackBar1->selEnd(), 45);

    openSource(makeFile("a.avi"));
    EXPECT_EQ(editor.TrackBar1->selStart(), 0);
    EXPECT_TRUE(editor.CutEndPending);
    editor.TrackBar1->setValue(40);
    EXPECT_EQ(editor.TrackBar1->selEnd(), 40);

    editor.ClearSelClick();
    EXPECT_EQ(editor.TrackBar1->selStart(), 0);
    EXPECT_EQ(editor.TrackBar1->selEnd(), 0);
    editor.TrackBar1->setValue(55);
    EXPECT_EQ(editor.TrackBar1->selEnd(), 55);

    editor.ToolButton3Click();
    EXPECT_FALSE(editor.CutEndPending);
    editor.TrackBar1->setValue(60);
    EXPECT_EQ(editor.TrackBar1->selEnd(), 55);

    // marks are not compared: an end before the start stays
    editor.ToolButton2Click(); // start 60
    editor.TrackBar1->setValue(20);
    editor.ToolButton3Click();
    EXPECT_EQ(editor.TrackBar1->selStart(), 60);
    EXPECT_EQ(editor.TrackBar1->selEnd(), 20);
}

TEST_F(VideoEditor, ADeletedSourceStaysPreviewableAndClearAllAsksFirst)
{
    const QString clip = makeFile("a.avi");
    openSource(clip);
    editor.AddSourceVideo(makeFile("b.avi"));
    editor.ListView2->topLevelItem(0)->setSelected(true);
    editor.deleteselecteditem1Click();
    ASSERT_EQ(editor.ListView2->topLevelItemCount(), 1);
    EXPECT_EQ(editor.ListView2->topLevelItem(0)->text(1), "b.avi");
    editor.ToolButton7Click();
    EXPECT_EQ(player().source.text, clip);

    editor.ToolButton18Click(); // No
    EXPECT_EQ(boxes.questions, QStringList({"Clear editor contents?"}));
    EXPECT_EQ(editor.ListView2->topLevelItemCount(), 1);
    boxes.questionAnswers.push_back(true);
    editor.ToolButton18Click();
    EXPECT_EQ(editor.ListView2->topLevelItemCount(), 0);
    EXPECT_EQ(editor.ListView1->count(), 0);
    EXPECT_TRUE(editor.CurrentSource);
    EXPECT_TRUE(editor.PreviewPlayer);
}

TEST_F(VideoEditor, ShowingSwitchesTheLookAndClosingHandsBackAfterASecond)
{
    host.window.show();
    int lastWindowClosed = 0;
    QObject::connect(qApp, &QGuiApplication::lastWindowClosed, &editor, [&] { ++lastWindowClosed; });

    editor.showEditor();
    EXPECT_FALSE(editor.EditorUsage.starttime.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !host.window.isVisible(); }));
    EXPECT_EQ(host.style, "Windows");
    EXPECT_EQ(host.stylesApplied, QStringList({"Windows"}));
    EXPECT_TRUE(editor.isVisible());
    editor.showEditor(); // already shown: brought forward, no new record
    ASSERT_TRUE(host.usage.isEmpty());

    editor.close();
    EXPECT_FALSE(editor.isVisible());
    EXPECT_TRUE(editor.Timer2->isActive());
    EXPECT_TRUE(host.usage.isEmpty());
    ASSERT_TRUE(waitFor([&] { return !host.usage.isEmpty(); }));
    const TUsageStat &r = host.usage.first();
    EXPECT_EQ(r.VCodec, "EDITOR");
    EXPECT_EQ(r.StartCounter, "3");
    EXPECT_FALSE(r.starttime.isEmpty());
    EXPECT_GE(r.endtime.toLongLong(), r.starttime.toLongLong());
    EXPECT_TRUE(r.ACodec.isEmpty() && r.DisplaySize.isEmpty() && r.Bitrate.isEmpty()
                && r.OutputPath.isEmpty());
    EXPECT_TRUE(host.window.isVisible());
    EXPECT_EQ(host.stylesApplied, QStringList({"Windows", "Ruby Graphite"}));
    EXPECT_FALSE(editor.isVisible());
    EXPECT_FALSE(editor.Timer2->isActive());
    EXPECT_EQ(lastWindowClosed, 0); // the program runs on
    host.window.hide();
}

TEST_F(VideoEditor, ShowingWithTheWindowsLookSetLeavesTheLookAlone)
{
    host.style = "Windows";
    host.window.show();
    editor.showEditor();
    ASSERT_TRUE(waitFor([&] { return !host.window.isVisible(); }));
    EXPECT_TRUE(host.stylesApplied.isEmpty());
}

// ---- the real player, offscreen ----

class VideoEditorLibvlc : public ::testing::Test
{
protected:
    // A clip whose picture tells its time: its brightness grows by 70 grey
    // levels a second.
    bool makeTimeClip(const QString &ffmpeg, const QString &path, double seconds)
    {
        int code = -1;
        const QString length = QString::number(seconds);
        runTool(ffmpeg, {"-v", "error", "-y", "-f", "lavfi", "-i",
                         "color=c=black:s=160x120:r=25:d=" + length + ",format=yuv420p,geq=lum='16+60*T':cb=128:cr=128",
                         "-f", "lavfi", "-i", "sine=d=" + length, "-shortest", "-pix_fmt", "yuv420p", path},
                &code);
        return code == 0;
    }
    // The time the preview's picture shows, from a snapshot (the video
    // output of a preview paused at once comes up a moment later); -1 when none.
    double pictureSeconds()
    {
        const QString png = dir.file("still.png");
        QFile::remove(png);
        if (!editor.PreviewPlayer
            || !waitFor([&] { return editor.PreviewPlayer->snapshot(png, 0, 0, 0) == 0; }))
            return -1;
        const QImage picture(png);
        if (picture.isNull())
            return -1;
        return qGray(picture.pixel(picture.width() / 2, picture.height() / 2)) / 70.0;
    }
    // Adds a 2-second time-telling clip as the source and opens it.
    bool openTwoSecondClip(const QString &ffmpeg)
    {
        const QString clip = dir.file("two seconds.mp4");
        if (!makeTimeClip(ffmpeg, clip, 2.0))
            return false;
        editor.AddSourceVideo(clip);
        editor.ListView2->topLevelItem(0)->setSelected(true);
        editor.ListView2DblClick();
        return editor.PreviewPlayer != nullptr;
    }
    // A preview that a seek woke plays only until its video output is up,
    // then pauses: on a busy machine it plays for no more than a few
    // milliseconds, too short for a poll to see. So this waits for its wait
    // to end and for a player that stands still without having ended.
    bool pausedAtThePicture()
    {
        auto *pauseWhenPlaying = editor.findChild<QTimer *>("PauseWhenPlaying");
        return pauseWhenPlaying && waitFor([&] { return !pauseWhenPlaying->isActive(); })
               && waitFor([&] { return editor.PreviewPlayer->isPlaying() == 0; })
               && editor.PreviewPlayer->isActive();
    }
    bool pausedAfterSelection()
    {
        return waitFor([&] { return !editor.TimerSelectionPlayer->isActive(); })
               && waitFor([&] { return editor.PreviewPlayer->isPlaying() == 0; });
    }
    // "play >| <", timing the selection loop's ticks up to the one that
    // paused: on a busy machine a tick comes late, and the pause lands that
    // much later than the loop's 50 ms allow.
    void playSelection()
    {
        m_longestTickGapMs = 0;
        m_tickClock.start();
        editor.ToolButton6Click();
    }
    // The latest picture a pause at `markSeconds` may show: 0.1 s and a
    // frame (0.04 s) after the mark, one grey level (1/70 s) for the
    // reading, and the measured lateness of the loop's ticks.
    double latestPauseSeconds(double markSeconds) const
    {
        return markSeconds + 0.14 + 1.0 / 70 + double(qMax<qint64>(0, m_longestTickGapMs - 50)) / 1000;
    }
    qint64 longestTickGapMs() const { return m_longestTickGapMs; }

    void SetUp() override
    {
        QObject::connect(editor.TimerSelectionPlayer, &QTimer::timeout, [this] {
            m_longestTickGapMs = qMax(m_longestTickGapMs, m_tickClock.restart());
        });
    }

    TempProgramDir dir;
    FakeHost host{dir.path()};
    ScriptedDialogs boxes;
    TFormVideoEditorF editor{host};

private:
    QElapsedTimer m_tickClock;
    qint64 m_longestTickGapMs = 0;
};

TEST_F(VideoEditorLibvlc, PreviewFollowsTheClipAndASelectionPlayPausesAtItsEnd)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(openTwoSecondClip(ffmpeg));
    ASSERT_TRUE(waitFor([&] { return editor.TrackBar1->maximum() == 20; }))
        << editor.TrackBar1->maximum();

    editor.TrackBar1->setValue(5);
    editor.ToolButton2Click();
    editor.TrackBar1->setValue(10);
    editor.ToolButton3Click();
    ASSERT_EQ(editor.TrackBar1->selStart(), 5);
    ASSERT_EQ(editor.TrackBar1->selEnd(), 10);
    playSelection();
    ASSERT_TRUE(pausedAfterSelection());
    // Paused within 0.1 s after the end mark (a frame is 0.04 s), not at the
    // library's next time update.
    const double at = pictureSeconds();
    EXPECT_GE(at, 0.96);
    EXPECT_LE(at, latestPauseSeconds(1.0)) << "longest gap between ticks: " << longestTickGapMs() << " ms";
    EXPECT_FALSE(editor.PreviewPlayer->failed());
}

TEST_F(VideoEditorLibvlc, AfterItsEndEveryButtonAndTheSliderActOnThePicture)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(openTwoSecondClip(ffmpeg));
    editor.ToolButton7Click(); // plays from the start
    ASSERT_TRUE(waitFor([&] { return editor.PreviewPlayer->isPlaying() == 1; }));
    ASSERT_TRUE(waitFor([&] { return !editor.PreviewPlayer->isActive(); })); // at its end

    // The slider shows the picture at its position, paused.
    ASSERT_TRUE(waitFor([&] { return editor.TrackBar1->maximum() == 20; }));
    editor.TrackBar1->setValue(5);
    EXPECT_TRUE(pausedAtThePicture());
    double at = pictureSeconds();
    EXPECT_GE(at, 0.45);
    EXPECT_LE(at, 0.7);

    // Marks 0.5 and 1.5, then "play >| <" after the preview ran to its end again.
    editor.ToolButton2Click();
    editor.TrackBar1->setValue(15);
    editor.ToolButton3Click();
    editor.ToolButton12Click(); // resume: plays on to the end
    ASSERT_TRUE(waitFor([&] { return !editor.PreviewPlayer->isActive(); }));
    playSelection();
    ASSERT_TRUE(pausedAfterSelection());
    at = pictureSeconds();
    EXPECT_GE(at, 1.46);
    EXPECT_LE(at, latestPauseSeconds(1.5)) << "longest gap between ticks: " << longestTickGapMs() << " ms";

    // A step back from the end shows a picture 0.1 s before the time the
    // library last reported (it reports a few times a second).
    editor.ToolButton12Click();
    ASSERT_TRUE(waitFor([&] { return !editor.PreviewPlayer->isActive(); }));
    editor.ToolButton9Click();
    EXPECT_TRUE(waitFor([&] { return editor.PreviewPlayer->isPlaying() == 0; }));
    EXPECT_TRUE(editor.PreviewPlayer->isActive()); // paused there, not at the end again
    at = pictureSeconds();
    EXPECT_GE(at, 1.35);
    EXPECT_LE(at, 1.94);
    EXPECT_FALSE(editor.PreviewPlayer->failed());
}

TEST_F(VideoEditor, ADoubleClickOnTheSourceListOpensTheRowUnderIt)
{
    editor.resize(774, 519);
    editor.show();
    const QString clip = makeFile("a.avi");
    editor.AddSourceVideo(clip);
    QTreeWidgetItem *row = editor.ListView2->topLevelItem(0);
    editor.ListView2->setCurrentItem(row);
    const QPoint at = editor.ListView2->visualItemRect(row).center();
    QMouseEvent click(QEvent::MouseButtonDblClick, at, editor.ListView2->viewport()->mapToGlobal(at),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(editor.ListView2->viewport(), &click);
    ASSERT_TRUE(editor.CurrentSource);
    EXPECT_EQ(editor.CurrentSource->VideoPath, clip);
    EXPECT_EQ(players.players.size(), 1);
}

TEST_F(VideoEditor, TheTimelineTakesNoDragFromOutside)
{
    QMimeData data;
    data.setText("x");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(editor.ListView1->viewport(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

// At its own size every control of the editor shows: no tool button behind
// a tool bar's "»", the source list with four rows and all its columns, the
// render's controls along the bottom.
TEST_F(VideoEditor, EveryControlShowsAtTheEditorsSize)
{
    editor.resize(774, 519);
    editor.show();
    for (int i = 0; i < 6; ++i)
        editor.AddSourceVideo(makeFile(QStringLiteral("holiday %1.avi").arg(i), 2 * 1024 * 1024));
    QCoreApplication::processEvents();
    const QRect window = editor.rect();
    const auto inWindow = [&](QWidget *w) {
        return QRect(w->mapTo(&editor, QPoint(0, 0)), w->size());
    };

    for (QToolBar *bar : editor.findChildren<QToolBar *>()) {
        for (QAction *a : bar->actions()) {
            QWidget *b = bar->widgetForAction(a);
            ASSERT_TRUE(b);
            EXPECT_TRUE(b->isVisible()) << b->objectName().toStdString();
            EXPECT_TRUE(window.contains(inWindow(b))) << b->objectName().toStdString();
        }
        for (QWidget *ext : bar->findChildren<QWidget *>("qt_toolbar_ext_button"))
            EXPECT_FALSE(ext->isVisible()) << bar->objectName().toStdString();
    }
    for (QWidget *w : {static_cast<QWidget *>(editor.ListView2), static_cast<QWidget *>(editor.PanelPlayer),
                       static_cast<QWidget *>(editor.LabelVideoFile), static_cast<QWidget *>(editor.ProgressBar1),
                       static_cast<QWidget *>(editor.TrackBar1), static_cast<QWidget *>(editor.ListView1),
                       static_cast<QWidget *>(editor.Label2), static_cast<QWidget *>(editor.LabelNewSoundTrack),
                       static_cast<QWidget *>(editor.Button1), static_cast<QWidget *>(editor.Memo1),
                       static_cast<QWidget *>(editor.SpeedButton1), static_cast<QWidget *>(editor.ProgressBar2)}) {
        EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
        EXPECT_TRUE(window.contains(inWindow(w))) << w->objectName().toStdString();
        EXPECT_GT(w->height(), 0) << w->objectName().toStdString();
    }
    EXPECT_TRUE(textsCutShort(&editor).isEmpty()) << textsCutShort(&editor).join(", ").toStdString();

    // The source list: four rows at least, every column within its width.
    QTreeWidget *list = editor.ListView2;
    EXPECT_GE(list->viewport()->height(), 4 * list->visualItemRect(list->topLevelItem(0)).height());
    EXPECT_LE(list->header()->sectionViewportPosition(3) + list->header()->sectionSize(3), list->viewport()->width());
    EXPECT_GE(list->header()->sectionSize(3), list->fontMetrics().horizontalAdvance(" < 1 MB"));
    EXPECT_FALSE(list->horizontalScrollBar()->isVisible());

    // The render's controls: the progress bar along the bottom of the window,
    // "Start rendering " along the bottom of the panel right of the sound
    // track with the memo above it, both under the timeline.
    const QRect progress = inWindow(editor.ProgressBar2), start = inWindow(editor.SpeedButton1),
                memo = inWindow(editor.Memo1), timeline = inWindow(editor.ListView1);
    EXPECT_GE(progress.bottom(), window.bottom() - 4);
    EXPECT_GE(progress.width(), window.width() * 9 / 10);
    for (QWidget *sound : {static_cast<QWidget *>(editor.Label2), static_cast<QWidget *>(editor.LabelNewSoundTrack),
                           static_cast<QWidget *>(editor.Button1)})
        EXPECT_LE(inWindow(sound).right(), start.left()) << sound->objectName().toStdString();
    EXPECT_LE(memo.bottom(), start.top());
    EXPECT_EQ(memo.left(), start.left());
    EXPECT_LE(start.bottom(), progress.top());
    EXPECT_LE(timeline.bottom(), memo.top());
    EXPECT_LE(inWindow(editor.ListView2).bottom(), timeline.top());
}
