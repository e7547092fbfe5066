/*
 * Tests clip pictures and the editor's timeline, ListView1. Each timeline item carries its clip
 * record and an index into ImageList2. Images are never removed, so indexes only grow and travel
 * with their clip through drags, cut-and-paste and deletes. The Timeline fixture replaces
 * `editor.pauseFor` with a recorder that finishes at once, so the waits between snapshot retries
 * and before playback show up as entries in `pauses`. The last section uses the real player with
 * clips made by ffmpeg.
 */
#include "EditorFixture.h"
#include "RenderClip.h"

#include "editor/ClipThumbnail.h"
#include "editor/EditorRules.h"
#include "support/TestSupport.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QTimer>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>
#include <deque>

namespace {

// An already finished coroutine, so every awaited pause returns at once.
QCoro::Task<> noPause() { co_return; }

QImage solid(const QColor &colour, const QSize &size = QSize(320, 240))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// Compares each channel within a tolerance, since decoded video never returns the exact colour
// that was encoded.
bool near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
           && qAbs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

// ---- clip pictures ----

TEST(ClipThumbnails, CleanPictureFillsTheSquareOrIsGrey)
{
    // A 640x100 picture is scaled to fill the 200x200 square, so even the corner pixel is red with
    // no border. A null image gives the 0x80 grey square.
    const QImage red = ClipThumbnail::cleanPicture(solid(Qt::red, QSize(640, 100)));
    EXPECT_EQ(red.size(), QSize(200, 200));
    EXPECT_EQ(red.pixelColor(199, 199), QColor(Qt::red));
    const QImage grey = ClipThumbnail::cleanPicture(QImage());
    EXPECT_EQ(grey.size(), QSize(200, 200));
    EXPECT_EQ(grey.pixelColor(100, 100), QColor(0x80, 0x80, 0x80));
}

TEST(ClipThumbnails, CaptionsOnWhiteBandsAndTheEffectLineNearTheBottom)
{
    // The captions sit on white bands at the top: the length line, then the id line. The effect
    // line appears near the bottom only when an effect is set. Drawing works on a copy, so
    // `clip.Thumbnail` itself stays unmarked.
    TEditedElement clip = EditorRules::makeClip(sourceVideo("/videos/holiday.avi"), 125, 480, "/p/");
    clip.Thumbnail = ClipThumbnail::cleanPicture(solid(Qt::red));
    const QImage plain = ClipThumbnail::draw(clip, false);
    EXPECT_NE(plain.pixelColor(4, 3), QColor(Qt::red));    // length line
    EXPECT_NE(plain.pixelColor(4, 14), QColor(Qt::red));   // id line
    EXPECT_EQ(plain.pixelColor(4, 27), QColor(Qt::red));   // empty third line
    EXPECT_EQ(plain.pixelColor(4, 167), QColor(Qt::red));  // no effect line
    EXPECT_EQ(plain.pixelColor(150, 100), QColor(Qt::red)); // the picture
    EXPECT_EQ(clip.Thumbnail.pixelColor(4, 3), QColor(Qt::red)); // the clean picture stays clean

    clip.FadeInOn = true;
    const QImage withEffect = ClipThumbnail::draw(clip, true);
    EXPECT_NE(withEffect.pixelColor(4, 167), QColor(Qt::red));
    // the band is as wide as the text, not the picture
    EXPECT_EQ(withEffect.pixelColor(195, 167), QColor(Qt::red));
}

// ---- the window's timeline ----

class Timeline : public EditorFixture
{
protected:
    // Records each requested pause in milliseconds instead of waiting.
    Timeline()
    {
        editor.pauseFor = [this](int ms) {
            pauses << ms;
            return noPause();
        };
    }

    // A clip item straight onto the timeline, with a plain picture.
    QListWidgetItem *addClip(const QString &name, qint64 start = 0, qint64 end = 10,
                             const QColor &colour = Qt::red)
    {
        // A clip straight from makeClip with a solid thumbnail; the new item is the last row.
        TEditedElement clip = EditorRules::makeClip(sourceVideo("/videos/" + name), start, end, dir.path());
        clip.Thumbnail = ClipThumbnail::cleanPicture(solid(colour));
        editor.AddClipThumbnail(clip);
        return editor.ListView1->item(editor.ListView1->count() - 1);
    }

    // Passing -1 only clears the selection.
    void select(int row)
    {
        editor.ListView1->clearSelection();
        if (row >= 0)
            editor.ListView1->item(row)->setSelected(true);
    }

    QStringList order() const
    {
        QStringList names;
        for (const TEditedElement &c : editor.clipsInOrder())
            names << c.SourceName;
        return names;
    }

    // Lists the image index of each row, in row order.
    QList<int> imageIndexes() const
    {
        QList<int> indexes;
        for (int row = 0; row < editor.ListView1->count(); ++row)
            indexes << TFormVideoEditorF::imageIndexOf(editor.ListView1->item(row));
        return indexes;
    }

    void trigger(const char *action)
    {
        auto *a = editor.findChild<QAction *>(action);
        // ASSERT in a void helper ends only this helper, so a missing action fails the test
        // without triggering anything.
        ASSERT_TRUE(a) << action;
        a->trigger();
    }

    QList<int> pauses;
};

// Separators are listed as "-", so the test also checks where they sit.
TEST_F(Timeline, PopupMenuHoldsItsItemsInOrder)
{
    auto *menu = editor.findChild<QMenu *>("PopupMenu1");
    ASSERT_TRUE(menu);
    QStringList items;
    for (QAction *a : menu->actions())
        items << (a->isSeparator() ? QStringLiteral("-") : a->objectName() + "=" + a->text());
    EXPECT_EQ(items, QStringList({"Deletevideoelement1=Delete video item", "Copyitem1=Cut item",
                                  "Pasteitem1=Paste item", "-", "FADEOnly25FPS1=FADE (Only 25 FPS)",
                                  "-", "FadeIn1=Fade In", "FadeOut1=Fade Out",
                                  "FadeInandOut1=Fade In and Out", "Fadedisabled1=Fade disabled", "-",
                                  "Mirrorenabled1=Mirror ", "Mirrordisabled1=Mirror disabled", "-",
                                  "Deshake1=Deshake", "Deshakedeisbled1=Deshake deisbled"}));
    EXPECT_EQ(editor.ListView1->iconSize(), QSize(200, 200));
    EXPECT_EQ(editor.ListView1->flow(), QListView::LeftToRight);
    EXPECT_TRUE(editor.ListView1->isWrapping());
}

// A clip's id is its source name, start and end joined by "-", here "a.avi-5-20". The first clip
// gets image index 0.
TEST_F(Timeline, ItemsAreCheckableWithoutCaptionAndCarryTheirClip)
{
    QListWidgetItem *item = addClip("a.avi", 5, 20);
    EXPECT_TRUE(item->flags() & Qt::ItemIsUserCheckable);
    EXPECT_TRUE(item->text().isEmpty());
    EXPECT_EQ(TFormVideoEditorF::clipOf(item).ClipId, "a.avi-5-20");
    EXPECT_EQ(TFormVideoEditorF::imageIndexOf(item), 0);
    EXPECT_EQ(editor.ThumbnailCount, 1);
    ASSERT_EQ(editor.ImageList2.size(), 1);
    EXPECT_EQ(editor.ImageList2.first().size(), QSize(200, 200));
}

struct EffectCase
{
    const char *name;
    QList<const char *> actions;
    bool fadeIn, fadeOut, mirror, deshake;
    QString line;
};

class TimelineEffects : public Timeline, public ::testing::WithParamInterface<EffectCase>
{
};

// The effect line has a leading space and lists effects in a fixed order, whatever order they were
// triggered in: Deshake then Mirror still reads " Mirror, Deshake". Fade In after Fade In and Out
// turns fade-out off. The heading item changes nothing.
TEST_P(TimelineEffects, SetTheFlagsAndTheEffectLine)
{
    const EffectCase &c = GetParam();
    addClip("a.avi");
    select(0);
    for (const char *action : c.actions)
        trigger(action);
    const TEditedElement clip = editor.clipsInOrder().first();
    EXPECT_EQ(clip.FadeInOn, c.fadeIn);
    EXPECT_EQ(clip.FadeOutOn, c.fadeOut);
    EXPECT_EQ(clip.MirrorOn, c.mirror);
    EXPECT_EQ(clip.DeshakeOn, c.deshake);
    EXPECT_EQ(EditorRules::effectLine(clip), c.line);
    // the image carries the line, or none
    const QImage image = editor.ImageList2.first();
    // The item's image is redrawn after each change, so the pixel near the bottom shows the line
    // only when there is one, and the picture centre stays red.
    EXPECT_EQ(image.pixelColor(4, 167) != QColor(Qt::red), !c.line.isEmpty());
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimelineEffects,
    ::testing::Values(
        EffectCase{"FadeIn", {"FadeIn1"}, true, false, false, false, " Fade in"},
        EffectCase{"FadeOut", {"FadeOut1"}, false, true, false, false, " Fade out"},
        EffectCase{"AllFour", {"FadeInandOut1", "Mirrorenabled1", "Deshake1"}, true, true, true, true,
                   " Fade in, Fade out, Mirror, Deshake"},
        EffectCase{"FadeInAfterBothDropsFadeOut", {"FadeInandOut1", "FadeIn1"}, true, false, false,
                   false, " Fade in"},
        EffectCase{"AllOffAgain",
                   {"FadeInandOut1", "Mirrorenabled1", "Deshake1", "Fadedisabled1", "Mirrordisabled1",
                    "Deshakedeisbled1"},
                   false, false, false, false, ""},
        EffectCase{"MirrorAndDeshake", {"Deshake1", "Mirrorenabled1"}, false, false, true, true,
                   " Mirror, Deshake"},
        EffectCase{"HeadingDoesNothing", {"FADEOnly25FPS1"}, false, false, false, false, ""}),
    [](const ::testing::TestParamInfo<EffectCase> &info) { return std::string(info.param.name); });

// With no selected item, an effect action leaves the clip unchanged.
TEST_F(Timeline, EffectsNeedASelectedItem)
{
    addClip("a.avi");
    select(-1);
    trigger("FadeIn1");
    EXPECT_FALSE(editor.clipsInOrder().first().FadeInOn);
}

struct ReorderCase
{
    const char *name;
    // steps: "drag R T" (drag row R onto row T, T -1 = no item), "cut R", "paste R" (paste after
    // row R), "delete R"
    QStringList steps;
    QStringList order;
};

class TimelineReorder : public Timeline, public ::testing::WithParamInterface<ReorderCase>
{
};

// A is checked so the check mark can be followed. Dragging swaps the two rows, so A onto C gives
// C, B, A. Dropping on itself or on no item changes nothing. Paste puts the cut clip after the
// given row and then forgets it, so a second paste does nothing. Deleting the cut clip also leaves
// nothing to paste.
TEST_P(TimelineReorder, MovesClipsWithTheirImages)
{
    const ReorderCase &c = GetParam();
    addClip("A", 0, 10);
    addClip("B", 0, 10);
    addClip("C", 0, 10);
    editor.ListView1->item(0)->setCheckState(Qt::Checked); // the check mark travels with A
    for (const QString &step : c.steps) {
        const QStringList w = step.split(' ');
        if (w[0] == "drag") {
            select(w[1].toInt());
            const int target = w[2].toInt();
            editor.ListView1DragDrop(target < 0 ? nullptr : editor.ListView1->item(target));
        } else {
            select(w[1].toInt());
            trigger(w[0] == "cut" ? "Copyitem1" : w[0] == "paste" ? "Pasteitem1" : "Deletevideoelement1");
        }
    }
    EXPECT_EQ(order(), c.order);
    // each clip keeps its own image and check mark
    const QMap<QString, int> imageOf{{"A", 0}, {"B", 1}, {"C", 2}};
    for (int row = 0; row < editor.ListView1->count(); ++row) {
        QListWidgetItem *item = editor.ListView1->item(row);
        const QString name = TFormVideoEditorF::clipOf(item).SourceName;
        EXPECT_EQ(TFormVideoEditorF::imageIndexOf(item), imageOf.value(name)) << qPrintable(name);
        EXPECT_EQ(item->checkState() == Qt::Checked, name == "A") << qPrintable(name);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, TimelineReorder,
    ::testing::Values(
        ReorderCase{"DragAOntoC", {"drag 0 2"}, {"C", "B", "A"}},
        ReorderCase{"DragOntoItself", {"drag 1 1"}, {"A", "B", "C"}},
        ReorderCase{"DragOntoNoItem", {"drag 0 -1"}, {"A", "B", "C"}},
        ReorderCase{"PasteAAfterC", {"cut 0", "paste 2"}, {"B", "C", "A"}},
        ReorderCase{"PasteCAfterA", {"cut 2", "paste 0"}, {"A", "C", "B"}},
        ReorderCase{"PasteAfterItself", {"cut 1", "paste 1"}, {"A", "B", "C"}},
        ReorderCase{"SecondPasteDoesNothing", {"cut 0", "paste 2", "paste 0"}, {"B", "C", "A"}},
        ReorderCase{"PasteAfterDeleteDoesNothing", {"cut 0", "delete 0", "paste 1"}, {"B", "C"}}),
    [](const ::testing::TestParamInfo<ReorderCase> &info) { return std::string(info.param.name); });

// The clear-all question is answered Yes. Clearing drops the cut item, keeps every image and the
// counter, so the next clip gets index 2.
TEST_F(Timeline, ClearAllForgetsTheCutItemAndKeepsTheImages)
{
    addClip("A");
    addClip("B");
    select(0);
    trigger("Copyitem1");
    boxes.questionAnswers.push_back(true);
    editor.ToolButton18Click();
    EXPECT_EQ(editor.ListView1->count(), 0);
    EXPECT_EQ(editor.CutItem, nullptr);
    EXPECT_EQ(editor.ImageList2.size(), 2);
    EXPECT_EQ(editor.ThumbnailCount, 2);
    addClip("C");
    EXPECT_EQ(imageIndexes(), QList<int>({2}));
}

// Deleting A frees no index; D gets 3, and all four images remain.
TEST_F(Timeline, ImageIndexesOnlyGrow)
{
    addClip("A");
    addClip("B");
    addClip("C");
    select(0);
    trigger("Deletevideoelement1");
    addClip("D");
    EXPECT_EQ(order(), QStringList({"B", "C", "D"}));
    EXPECT_EQ(imageIndexes(), QList<int>({1, 2, 3}));
    EXPECT_EQ(editor.ImageList2.size(), 4);
}

// The source is 100 s long, and selection start 5 (tenths) becomes a seek to 500 ms. The first
// snapshot asks output 1 at 0x0, and the retries ask output 0 at 400x400. The results -1, -1, 0
// give two failures, each followed by a 1000 ms pause, before the third call writes blue. All
// shots go to shotim.png, and no per-clip picture file is kept.
TEST_F(Timeline, CutRetriesTheSnapshotOnOutputZeroAfterAPause)
{
    const QString clip = makeFile("holiday.avi");
    players.defaults.lengthMs = 100000;
    openSource(clip);
    editor.TrackBar1->setSelStart(5);
    editor.TrackBar1->setSelEnd(20);
    std::deque<int> results{-1, -1, 0};
    player().snapshotHook = [&results](const FakePlayerState::SnapshotCall &call) {
        const int r = results.front();
        results.pop_front();
        if (r == 0)
            solid(Qt::blue, QSize(call.width, call.height)).save(call.path, "PNG");
        return r;
    };
    player().calls.clear();
    player().seeks.clear();

    QCoro::waitFor(editor.ToolButton4Click());

    EXPECT_EQ(player().calls.mid(0, 4), QStringList({"stop", "seek", "play", "seek"}));
    EXPECT_EQ(player().seeks, QList<qint64>({500, 500}));
    ASSERT_EQ(player().snapshots.size(), 3);
    const QString shot = dir.path() + "videos/tmp/shotim.png";
    EXPECT_EQ(player().snapshots[0].output, 1u);
    EXPECT_EQ(player().snapshots[0].width, 0u);
    EXPECT_EQ(player().snapshots[0].height, 0u);
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(player().snapshots[i].output, 0u);
        EXPECT_EQ(player().snapshots[i].width, 400u);
        EXPECT_EQ(player().snapshots[i].height, 400u);
    }
    for (const auto &call : player().snapshots)
        EXPECT_EQ(call.path, shot);
    EXPECT_EQ(pauses, QList<int>({1000, 1000}));

    ASSERT_EQ(editor.ListView1->count(), 1);
    const TEditedElement made = editor.clipsInOrder().first();
    EXPECT_EQ(made.ClipId, "holiday.avi-5-20");
    EXPECT_EQ(made.SourceFile, clip);
    EXPECT_EQ(made.Thumbnail.size(), QSize(200, 200));
    EXPECT_EQ(made.Thumbnail.pixelColor(100, 100), QColor(Qt::blue));
    EXPECT_FALSE(QFile::exists(made.BitmapPath)); // no picture file is kept per clip
    EXPECT_TRUE(editor.ToolButton4->isEnabled());
}

// One try plus four retries all fail, with four pauses. The stale red shotim.png left by an
// earlier cut is not used, so the clip gets the grey picture.
TEST_F(Timeline, CutWithEveryShotFailingAddsAGreyClip)
{
    openSource(makeFile("song.mp3"));
    // a picture left by an earlier cut
    QDir().mkpath(dir.path() + "videos/tmp");
    solid(Qt::red).save(dir.path() + "videos/tmp/shotim.png", "PNG");
    player().snapshotHook = [](const FakePlayerState::SnapshotCall &) { return -1; };

    QCoro::waitFor(editor.ToolButton4Click());
    ASSERT_EQ(player().snapshots.size(), 5);
    EXPECT_EQ(pauses, QList<int>({1000, 1000, 1000, 1000}));
    ASSERT_EQ(editor.ListView1->count(), 1);
    const TEditedElement made = editor.clipsInOrder().first();
    EXPECT_EQ(made.Thumbnail.pixelColor(100, 100), QColor(0x80, 0x80, 0x80));
    EXPECT_EQ(made.LengthCaption, "length: 0");
    EXPECT_TRUE(editor.ToolButton4->isEnabled());

    // a 0 that wrote no file is no picture either
    player().snapshotHook = [](const FakePlayerState::SnapshotCall &) { return 0; };
    // A result of 0 that wrote no file also counts as no picture.
    QCoro::waitFor(editor.ToolButton4Click());
    ASSERT_EQ(editor.ListView1->count(), 2);
    EXPECT_EQ(editor.clipsInOrder().last().Thumbnail.pixelColor(100, 100), QColor(0x80, 0x80, 0x80));
}

// Without an opened source, no player is created and the cut button stays enabled.
TEST_F(Timeline, CutWithoutAnOpenedSourceDoesNothing)
{
    QCoro::waitFor(editor.ToolButton4Click());
    EXPECT_EQ(editor.ListView1->count(), 0);
    EXPECT_TRUE(editor.ToolButton4->isEnabled());
    EXPECT_TRUE(players.players.isEmpty());
}

// The cut creates videos/tmp along with its missing parent.
TEST_F(Timeline, CutMakesTheWholeWorkFolder)
{
    openSource(makeFile("a.avi"));
    ASSERT_FALSE(QDir(dir.path() + "videos").exists());
    QCoro::waitFor(editor.ToolButton4Click());
    EXPECT_TRUE(QDir(dir.path() + "videos/tmp").exists());
    EXPECT_EQ(editor.ListView1->count(), 1);
}

// Double-clicking switches the current source back to the clip's own, after one 500 ms pause.
// Selection 30..60 tenths becomes a seek to 3000 ms, and the selection timer plays on until the
// player reaches 6000 ms, where it pauses. At 5000 ms it is still running.
TEST_F(Timeline, OpeningAClipPlaysItsRangeAndLeavesTheRowsAlone)
{
    players.defaults.lengthMs = 100000;
    const QString first = makeFile("first.avi");
    openSource(first);
    editor.TrackBar1->setSelStart(30);
    editor.TrackBar1->setSelEnd(60);
    QCoro::waitFor(editor.ToolButton4Click());
    const QString second = makeFile("second.avi");
    openSource(second);
    ASSERT_EQ(editor.CurrentSource->VideoPath, second);
    pauses.clear();

    select(0);
    QCoro::waitFor(editor.ListView1DblClick());
    EXPECT_EQ(pauses, QList<int>({500}));
    EXPECT_EQ(editor.CurrentSource->VideoPath, first);
    EXPECT_EQ(editor.CurrentSource->VideoName, "first.avi");
    EXPECT_EQ(player().source.text, first);
    EXPECT_EQ(player().calls.mid(0, 2), QStringList({"play", "volume"}));
    EXPECT_EQ(editor.TrackBar1->selStart(), 30);
    EXPECT_EQ(editor.TrackBar1->selEnd(), 60);
    EXPECT_EQ(editor.TrackBar1->value(), 30);
    EXPECT_EQ(player().seeks.last(), 3000);
    EXPECT_TRUE(editor.TimerSelectionPlayer->isActive());
    EXPECT_EQ(editor.LabelVideoFile->text(), "first.avi");
    // the rows keep their own records
    EXPECT_EQ(editor.ListView2->topLevelItem(1)->text(2), second);
    EXPECT_EQ(editor.ListView2->topLevelItem(1)->text(1), "second.avi");

    // the range plays to its end, then pauses
    player().timeMs = 5000;
    editor.TimerSelectionPlayerTimer();
    EXPECT_TRUE(editor.TimerSelectionPlayer->isActive());
    player().timeMs = 6000;
    editor.TimerSelectionPlayerTimer();
    EXPECT_FALSE(editor.TimerSelectionPlayer->isActive());
    EXPECT_EQ(player().playing, 0);
}

// With a start mark pending, the selection end follows the slider to the clip's start, 30, so the
// first timer tick already finds the end and pauses.
TEST_F(Timeline, OpeningAClipWithAPendingStartMarkPausesAtOnce)
{
    players.defaults.lengthMs = 100000;
    openSource(makeFile("a.avi"));
    editor.TrackBar1->setSelStart(30);
    editor.TrackBar1->setSelEnd(60);
    QCoro::waitFor(editor.ToolButton4Click());
    editor.ToolButton2Click(); // start mark pending

    select(0);
    QCoro::waitFor(editor.ListView1DblClick());
    EXPECT_EQ(editor.TrackBar1->selStart(), 30);
    EXPECT_EQ(editor.TrackBar1->selEnd(), 30); // followed the slider to the clip's start
    ASSERT_EQ(player().playing, 1);
    editor.TimerSelectionPlayerTimer();
    EXPECT_EQ(player().playing, 0);
    EXPECT_FALSE(editor.TimerSelectionPlayer->isActive());
}

// The new player knows only 20 s, so the slider maximum is 200 tenths. The clip's start of 300
// clamps to 200, which is a seek to 20000 ms.
TEST_F(Timeline, OpeningAClipBeyondTheSliderPutsItAtTheMaximum)
{
    openSource(makeFile("a.avi"));
    editor.TrackBar1->setSelStart(300);
    editor.TrackBar1->setSelEnd(400);
    QCoro::waitFor(editor.ToolButton4Click());
    players.defaults.lengthMs = 20000; // the next player knows 20 s
    select(0);
    QCoro::waitFor(editor.ListView1DblClick());
    EXPECT_EQ(editor.TrackBar1->maximum(), 200);
    EXPECT_EQ(editor.TrackBar1->value(), 200);
    EXPECT_EQ(player().seeks.last(), 20000);
}

// With no selected clip, the double-click neither pauses nor creates a player.
TEST_F(Timeline, OpeningNeedsASelectedClip)
{
    addClip("A");
    select(-1);
    QCoro::waitFor(editor.ListView1DblClick());
    EXPECT_TRUE(pauses.isEmpty());
    EXPECT_TRUE(players.players.isEmpty());
}

// The render list holds only what remains on the timeline, here A with its fade-in kept.
TEST_F(Timeline, DeletingAClipFreesItAndTheRenderSeesTheRest)
{
    addClip("A", 1, 2);
    addClip("B", 3, 4);
    select(0);
    trigger("FadeIn1");
    select(1);
    trigger("Deletevideoelement1");
    const QList<TEditedElement> clips = editor.clipsInOrder();
    ASSERT_EQ(clips.size(), 1);
    EXPECT_EQ(clips.first().ClipId, "A-1-2");
    EXPECT_TRUE(clips.first().FadeInOn);
}

// ---- the real player, offscreen ----

class TimelineLibvlc : public ::testing::Test
{
protected:
    // Selects the last source row and double-clicks it, as a user opens a source.
    void open(const QString &path)
    {
        editor.AddSourceVideo(path);
        editor.ListView2->topLevelItem(editor.ListView2->topLevelItemCount() - 1)->setSelected(true);
        editor.ListView2DblClick();
    }

    // Members are initialised in declaration order: `host` needs `dir.path()`, and `editor` needs
    // `host`.
    TempProgramDir dir;
    FakeHost host{dir.path()};
    ScriptedDialogs boxes;
    TFormVideoEditorF editor{host};
};

// ffmpeg makes a 3 s red 320x240 clip. The cut writes a 400x400 still, and the thumbnail centre is
// compared within `near`'s tolerance because of encoding.
TEST_F(TimelineLibvlc, CutOfARedClipWritesTheStillAndARedThumbnail)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    const QString clip = dir.file("red clip.mp4");
    int code = -1;
    runTool(ffmpeg,
            QStringList() << "-v" << "error" << "-y" << "-f" << "lavfi" << "-i"
                          << "color=c=red:size=320x240:rate=25:duration=3" << "-pix_fmt"
                          << "yuv420p" << clip,
            &code);
    ASSERT_EQ(code, 0);
    open(clip);
    editor.TrackBar1->setSelStart(5);
    editor.TrackBar1->setSelEnd(20);
    QCoro::waitFor(editor.ToolButton4Click());

    const QImage shot(dir.path() + "videos/tmp/shotim.png");
    ASSERT_FALSE(shot.isNull());
    EXPECT_EQ(shot.size(), QSize(400, 400));
    ASSERT_EQ(editor.ListView1->count(), 1);
    const TEditedElement made = editor.clipsInOrder().first();
    EXPECT_EQ(made.ClipId, "red clip.mp4-5-20");
    const QColor centre = made.Thumbnail.pixelColor(100, 100);
    EXPECT_TRUE(near(centre, QColor(254, 0, 0))) << qPrintable(centre.name());
    EXPECT_TRUE(editor.ToolButton4->isEnabled());
}

// An audio-only source yields no picture, so the clip gets the grey placeholder and the cut button
// stays enabled.
TEST_F(TimelineLibvlc, CutOfAnMp3GivesTheGreyPlaceholder)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    const QString song = dir.file("tone.mp3");
    int code = -1;
    runTool(ffmpeg,
            QStringList() << "-v" << "error" << "-y" << "-f" << "lavfi" << "-i"
                          << "sine=frequency=440:duration=3" << song,
            &code);
    ASSERT_EQ(code, 0);
    open(song);
    QCoro::waitFor(editor.ToolButton4Click());
    ASSERT_EQ(editor.ListView1->count(), 1);
    EXPECT_EQ(editor.clipsInOrder().first().Thumbnail.pixelColor(100, 100), QColor(0x80, 0x80, 0x80));
    EXPECT_TRUE(editor.ToolButton4->isEnabled());
}
