// The engine with the real encoder on small generated clips.
#include "EngineFixture.h"

#include <QImage>

namespace {

class EngineFfmpegTest : public EngineWindowTest
{
protected:
    QString probeSize(const QString &file)
    {
        const QString ffprobe = requireTool("ffprobe");
        return runTool(ffprobe, {"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=width,height",
                                 "-of", "csv=s=x:p=0", file})
            .trimmed();
    }
};

} // namespace

TEST_F(EngineFfmpegTest, QueueOfThreeConvertsWithAwkwardNames)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    const QStringList names{"A.avi", "-y \"q\" $HOME; b.avi", "C c.avi"};
    QList<TFrKezelorekordF *> frames;
    for (const QString &n : names) {
        ASSERT_TRUE(makeClip(mediaPath(n), 1));
        frames << addItem(n);
    }
    choosePreset();
    w->KonvertalClick();
    for (TFrKezelorekordF *f : frames) {
        EXPECT_TRUE(isDone(f)) << f->SourcePath.toStdString() << "\n" << f->log->toPlainText().toStdString();
        EXPECT_EQ(f->ConvertedPath, f->SourcePath + "To.mp4");
        EXPECT_EQ(probeSize(f->ConvertedPath), "160x120");
        EXPECT_FALSE(f->log->toolTip().isEmpty()); // the encoder's output reached the log
    }
    EXPECT_EQ(w->UsageList.size(), 3);
}

TEST_F(EngineFfmpegTest, LogoPlusRotationGivesTheRotatedSize)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    ASSERT_TRUE(makeClip(mediaPath("a.avi"), 1));
    QImage logo(20, 10, QImage::Format_ARGB32);
    logo.fill(QColor(255, 255, 255, 128));
    // Every character that means something to the filter syntax.
    const QString logoPath = mediaPath("logo ,;[x]=y: it's\\.png");
    ASSERT_TRUE(logo.save(logoPath, "PNG"));
    dialogs.fileAnswers.push_back({logoPath});
    w->Button6Click();
    w->Logo->setItemIndex(1);
    chooseOutputSize("320x240");
    chooseRotation("2");
    choosePreset();
    TFrKezelorekordF *f = addItem("a.avi");
    w->KonvertalClick();
    ASSERT_TRUE(isDone(f)) << f->log->toPlainText().toStdString();
    EXPECT_EQ(probeSize(f->ConvertedPath), "120x160");
}

TEST_F(EngineFfmpegTest, StillFrameIsWrittenNextToTheOutput)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(makeClip(mediaPath("100%d clip.avi"), 2));
    choosePreset();
    w->ChBKeplopas->setChecked(true);
    w->EdKeplopas->setText("1");
    TFrKezelorekordF *f = addItem("100%d clip.avi");
    w->KonvertalClick();
    ASSERT_TRUE(isDone(f)) << f->log->toPlainText().toStdString();
    const QImage still(f->ConvertedPath + ".png");
    EXPECT_EQ(still.size(), QSize(160, 120));
}

TEST_F(EngineFfmpegTest, CorruptSourceIsNotMarkedDone)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    ASSERT_TRUE(makeClip(mediaPath("good.avi"), 1));
    TFrKezelorekordF *good = addItem("good.avi");
    TFrKezelorekordF *bad = addItem("bad.avi"); // a few bytes of text
    choosePreset();
    w->KonvertalClick();
    EXPECT_TRUE(isToDo(bad));
    EXPECT_TRUE(bad->log->toPlainText().contains("not converted")) << bad->log->toPlainText().toStdString();
    EXPECT_TRUE(isDone(good));
}
