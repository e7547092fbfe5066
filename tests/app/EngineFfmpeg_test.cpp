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
    convert();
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
    convert();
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
    convert();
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
    convert();
    EXPECT_TRUE(isToDo(bad));
    EXPECT_TRUE(bad->log->toPlainText().contains("not converted")) << bad->log->toPlainText().toStdString();
    EXPECT_TRUE(isDone(good));
}

TEST_F(EngineFfmpegTest, ChosenPresetConvertsAnImportedFileEndToEnd)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    const QString source = mediaPath("holiday clip.avi");
    ASSERT_TRUE(makeClip(source, 1));
    dialogs.fileAnswers.push_back({source});
    w->ToolButton1Click(); // import
    ASSERT_EQ(w->itemFrames().size(), 1);
    TFrKezelorekordF *f = w->itemFrames().first();

    // The user picks "MP4 (h.264 / AAC)" and the frame rate "25".
    const int h264 = w->CmbVideoBeallitas->findText("MP4 (h.264 / AAC)");
    ASSERT_GT(h264, 0);
    w->CmbVideoBeallitas->setCurrentIndex(h264);
    emit w->CmbVideoBeallitas->activated(h264);
    const int fps25 = w->CbFps->findText("25");
    w->CbFps->setCurrentIndex(fps25);
    emit w->CbFps->activated(fps25);
    ASSERT_TRUE(f->CommandTemplate.contains("-vcodec libx264"));

    w->Konvertal->click();
    awaitPassEnd();
    ASSERT_TRUE(isDone(f)) << f->log->toPlainText().toStdString();
    EXPECT_EQ(f->ConvertedPath, source + "To.mp4");
    const QString codecs = runTool(ffprobe, {"-v", "error", "-show_entries", "stream=codec_name,r_frame_rate",
                                             "-of", "csv=p=0", f->ConvertedPath});
    EXPECT_TRUE(codecs.contains("h264,25/1")) << codecs.toStdString();
    EXPECT_TRUE(codecs.contains("aac")) << codecs.toStdString();
    EXPECT_EQ(w->ReadSetting("CmbVideoBeallitas->ItemIndex"), QString::number(h264));
    ASSERT_EQ(w->UsageList.size(), 1);
    EXPECT_EQ(w->UsageList[0].VCodec, "MP4 (h.264 / AAC)");
}
