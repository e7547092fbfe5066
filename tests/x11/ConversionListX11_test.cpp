// The conversion list on a real X server: a list far longer than X's 16-bit
// window coordinates holds no native window but the panel of a preview that
// plays, every item takes clicks and focus through the X server, and the
// preview's window stays inside its panel's part of the list.
#include "app/TFrmVelantrix_f.h"
#include "common/PlayerPanel.h"
#include "core/TFrKezelorekordF.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

namespace {

constexpr int kItems = 5000; // about 550,000 px of list
constexpr int kClipItem = 4900;
constexpr int kFarItem = 4890;

// A widget's place on the screen, summed from the widgets' own positions.
QPoint placeOnScreen(QWidget *w)
{
    return w->window()->geometry().topLeft() + w->mapTo(w->window(), QPoint(0, 0));
}

struct XWindowInfo
{
    QRect geometry; // on the screen
    QRect shape;    // its shown part, in the window's own coordinates
};

// What the X server itself says of a window.
XWindowInfo xWindowInfo(const QString &xwininfo, WId id)
{
    const QString out = runTool(xwininfo, {QStringLiteral("-id"), QString::number(id), QStringLiteral("-shape")});
    auto number = [&](const QString &label) {
        const QRegularExpressionMatch m =
            QRegularExpression(QRegularExpression::escape(label) + QStringLiteral(":\\s+(-?\\d+)")).match(out);
        return m.hasMatch() ? m.captured(1).toInt() : -100000;
    };
    XWindowInfo info;
    info.geometry = QRect(number(QStringLiteral("Absolute upper-left X")),
                          number(QStringLiteral("Absolute upper-left Y")), number(QStringLiteral("Width")),
                          number(QStringLiteral("Height")));
    const QRegularExpressionMatch shape =
        QRegularExpression(QStringLiteral("Window shape extents:\\s+(\\d+)x(\\d+)\\+(-?\\d+)\\+(-?\\d+)")).match(out);
    if (shape.hasMatch())
        info.shape = QRect(shape.captured(3).toInt(), shape.captured(4).toInt(), shape.captured(1).toInt(),
                           shape.captured(2).toInt());
    else // no shape set: the whole window
        info.shape = QRect(QPoint(0, 0), info.geometry.size());
    return info;
}

// The part of `w` that the X server shows on the screen, as the user sees it.
QImage shownOnScreen(QWidget *w)
{
    const QPoint at = placeOnScreen(w);
    return w->screen()->grabWindow(0, at.x(), at.y(), w->width(), w->height()).toImage();
}

int distinctColours(const QImage &image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace

class ConversionListX11 : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs the xcb platform";
        dir.writeFile("lang.ini", "[ENG]\n"
                                  "FrKezelorekordF->BtDelRecord->Caption=Remove\n"
                                  "FrKezelorekordF->BtKonvertal->Caption=Convert\n"
                                  "FrKezelorekordF->BtOsszehasonlit->Caption=Compare\n");
        window = std::make_unique<TFrmVelantrix_f>();
        window->resize(1000, 700);
        window->show();
    }

    void fillList(const QString &clip)
    {
        QStringList files;
        for (int i = 0; i < kItems; ++i) {
            if (i == kClipItem) {
                files << clip;
                continue;
            }
            const QString name = dir.file(QStringLiteral("file %1.mp4").arg(i, 3, 10, QLatin1Char('0')));
            QFile f(name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
            files << name;
        }
        window->AddFilesToList(files);
        ASSERT_TRUE(waitFor([&] { return !window->addingFiles(); }));
        ASSERT_EQ(window->itemFrames().size(), kItems);
        // Laid out one below the other. (A new frame waits just below the
        // list until then, so a far place alone proves nothing.)
        const auto frames = window->itemFrames();
        ASSERT_TRUE(waitFor([&] {
            const int step = frames[1]->y() - frames[0]->y();
            return step > 0 && frames.last()->y() == frames.first()->y() + (kItems - 1) * step;
        }));
    }

    // Scrolls the list so that `frame` stands `offset` px below the top of the view.
    void scrollTo(TFrKezelorekordF *frame, int offset)
    {
        QScrollBar *bar = window->ScrollBox1->verticalScrollBar();
        const int to = qMax(0, frame->y() - offset);
        // The scroll range follows the list's size a little after the frames are placed.
        ASSERT_TRUE(waitFor([&] { return bar->maximum() >= to; })) << bar->maximum() << " " << to;
        bar->setValue(to);
        pumpEvents(50);
    }

    // A click through the X server at the middle of `w`.
    void clickThroughX(const QString &xdotool, QWidget *w)
    {
        const QPoint at = placeOnScreen(w) + QPoint(w->width() / 2, w->height() / 2);
        int exit = -1;
        runTool(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(at.x()),
                          QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")},
                &exit);
        EXPECT_EQ(exit, 0);
    }

    TempProgramDir dir;
    ScriptedDialogs dialogs;
    std::unique_ptr<TFrmVelantrix_f> window;
};

TEST_F(ConversionListX11, ItemsFarDownTakeClicksFocusAndTabAndAreDrawn)
{
    REQUIRE_TOOL(xdotool, "xdotool");
    const QString clip = dir.file("clip.mp4");
    {
        QFile f(clip);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    fillList(clip);
    EXPECT_EQ(nativeWidgetsIn(window.get()), 0);

    const auto frames = window->itemFrames();
    QPointer<TFrKezelorekordF> target = frames[kFarItem];
    ASSERT_GT(target->y(), 32767);
    scrollTo(target, 100);
    ASSERT_TRUE(waitFor([&] { return target->controlsMade() && target->BtDelRecord()->isVisible(); }));
    // Summed positions and Qt's own mapping agree far down the list.
    EXPECT_EQ(target->BtDelRecord()->mapToGlobal(QPoint(0, 0)), placeOnScreen(target->BtDelRecord()));

    // Drawn: the frame shows its texts and buttons, not an empty panel.
    ASSERT_TRUE(waitFor([&] { return distinctColours(shownOnScreen(target)) > 8; }));

    // Focus and Tab stay within the item.
    clickThroughX(xdotool, target->log());
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() == target->log(); }));
    int exit = -1;
    runTool(xdotool, {QStringLiteral("key"), QStringLiteral("Tab")}, &exit);
    ASSERT_TRUE(waitFor([&] { return QApplication::focusWidget() != target->log(); }));
    QWidget *next = QApplication::focusWidget();
    ASSERT_TRUE(next);
    EXPECT_TRUE(target->isAncestorOf(next)) << qPrintable(next->objectName());

    // A click on Remove removes that very item.
    const QString removed = target->objectName();
    clickThroughX(xdotool, target->BtDelRecord());
    ASSERT_TRUE(waitFor([&] { return target->isHidden(); }));
    EXPECT_EQ(window->List->item(removed), nullptr);
    EXPECT_NE(window->List->item(frames[kFarItem - 1]->objectName()), nullptr);
    EXPECT_NE(window->List->item(frames[kFarItem + 1]->objectName()), nullptr);

    // After a scroll by the wheel or by PageDown, the frames then in view are drawn.
    QScrollBar *bar = window->ScrollBox1->verticalScrollBar();
    auto frameInView = [&]() -> TFrKezelorekordF * {
        QWidget *viewport = window->ScrollBox1->viewport();
        QWidget *w = window->ScrollBox1->widget()->childAt(
            window->ScrollBox1->widget()->mapFrom(viewport, viewport->rect().center()));
        while (w && !qobject_cast<TFrKezelorekordF *>(w))
            w = w->parentWidget();
        return qobject_cast<TFrKezelorekordF *>(w);
    };
    auto drawnInView = [&] {
        TFrKezelorekordF *f = frameInView();
        return f && f->controlsMade() && distinctColours(shownOnScreen(f)) > 8;
    };
    bar->setValue(bar->maximum() / 2); // far down the list
    int before = bar->value();
    const QPoint middle = placeOnScreen(window->ScrollBox1->viewport())
                          + window->ScrollBox1->viewport()->rect().center();
    runTool(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(middle.x()),
                      QString::number(middle.y()), QStringLiteral("click"), QStringLiteral("--repeat"),
                      QStringLiteral("40"), QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("5")},
            &exit);
    ASSERT_TRUE(waitFor([&] { return bar->value() > before; }));
    ASSERT_TRUE(waitFor(drawnInView));
    before = bar->value();
    window->ScrollBox1->setFocus();
    runTool(xdotool, {QStringLiteral("key"), QStringLiteral("--repeat"), QStringLiteral("30"),
                      QStringLiteral("--delay"), QStringLiteral("5"), QStringLiteral("Page_Down")},
            &exit);
    ASSERT_TRUE(waitFor([&] { return bar->value() > before; }));
    ASSERT_TRUE(waitFor(drawnInView));

    // After a long drag of the scroll bar's handle, the frames then in view are drawn.
    QStyleOptionSlider handle;
    handle.initFrom(bar);
    handle.orientation = bar->orientation();
    handle.minimum = bar->minimum();
    handle.maximum = bar->maximum();
    handle.sliderPosition = bar->sliderPosition();
    handle.sliderValue = bar->value();
    handle.singleStep = bar->singleStep();
    handle.pageStep = bar->pageStep();
    const QPoint grip = placeOnScreen(bar)
                        + bar->style()->subControlRect(QStyle::CC_ScrollBar, &handle, QStyle::SC_ScrollBarSlider, bar)
                              .center();
    const QPoint down = grip + QPoint(0, 120); // a quarter of the list or so
    before = bar->value();
    runTool(xdotool, {QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(grip.x()),
                      QString::number(grip.y()), QStringLiteral("mousedown"), QStringLiteral("1"),
                      QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(down.x()),
                      QString::number(down.y()), QStringLiteral("mouseup"), QStringLiteral("1")},
            &exit);
    ASSERT_TRUE(waitFor([&] { return bar->value() > before + bar->maximum() / 8; })) << bar->value();
    ASSERT_TRUE(waitFor(drawnInView));

    // After a jump to the end, the last items are drawn at once.
    bar->setValue(bar->maximum());
    QPointer<TFrKezelorekordF> last = frames.last();
    ASSERT_TRUE(waitFor([&] { return last->controlsMade() && distinctColours(shownOnScreen(last)) > 8; }));
    EXPECT_EQ(nativeWidgetsIn(window.get()), 0);
}

TEST_F(ConversionListX11, APreviewFarDownPlaysInItsPanelAndKeepsToItsPartOfTheList)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(xwininfo, "xwininfo");
    const QString clip = dir.file("clip.mp4");
    ASSERT_TRUE(makeClip(clip, 20.0)); // plays on through the whole test, even on a loaded machine
    fillList(clip);

    QPointer<TFrKezelorekordF> frame = window->itemFrames()[kClipItem];
    ASSERT_GT(frame->y(), 32767);
    scrollTo(frame, 100);
    ASSERT_TRUE(waitFor([&] { return frame->controlsMade(); }));
    QCoro::waitFor(frame->ToolButton1Click());
    ASSERT_TRUE(waitFor([&] { return frame->previewPlaying(); }));
    PlayerPanel *panel = frame->PanelVideoDisplay();
    ASSERT_TRUE(panel->testAttribute(Qt::WA_NativeWindow));
    // The panel alone: no frame, button or ancestor of the list became native.
    EXPECT_EQ(nativeWidgetsIn(window.get()), 1);
    EXPECT_FALSE(frame->internalWinId());
    EXPECT_FALSE(window->ScrollBox1->viewport()->internalWinId());

    auto expectShownAsPlaced = [&](const char *where) {
        pumpEvents(50);
        const QRect viewport(placeOnScreen(window->ScrollBox1->viewport()), window->ScrollBox1->viewport()->size());
        const XWindowInfo x = xWindowInfo(xwininfo, panel->winId());
        const QRect placed(placeOnScreen(panel), panel->size());
        const QRect shown = placed & viewport;
        const QRect xShown = QRect(x.geometry.topLeft() + x.shape.topLeft(), x.shape.size())
                             & x.geometry; // a shape reaches no further than its window
        if (shown.isEmpty()) {
            EXPECT_FALSE(xShown.intersects(viewport)) << where; // nothing of it in the list's view
            return;
        }
        EXPECT_EQ(x.geometry, placed) << where;
        EXPECT_EQ(xShown, shown) << where;
    };
    expectShownAsPlaced("in view");
    EXPECT_TRUE(waitFor([&] { return showsPicture(panel); })); // the video, where the panel stands
    scrollTo(frame, -30); // the panel's top part above the list's view
    expectShownAsPlaced("partly above");
    scrollTo(frame, window->ScrollBox1->viewport()->height() - 40); // its lower part below the view
    expectShownAsPlaced("partly below");
    window->ScrollBox1->verticalScrollBar()->setValue(0); // far away
    expectShownAsPlaced("out of view");
    window->resize(window->width() + 90, window->height()); // the panel moves within its frame meanwhile
    ASSERT_TRUE(waitFor([&] { return window->ScrollBox1->viewport()->width() == window->ScrollBox1->widget()->width(); }));
    expectShownAsPlaced("out of view, moved");
    scrollTo(frame, 100);
    expectShownAsPlaced("back in view");
    EXPECT_TRUE(waitFor([&] { return showsPicture(panel); }));
    ASSERT_TRUE(frame->previewPlaying());
    EXPECT_EQ(nativeWidgetsIn(window.get()), 1);
}
