/*
 * Pins the fixed choice lists and preset rows that Presets hands out, down to their counts, order
 * and stray spaces. It also checks the helpers around them: the fallback from a missing AAC
 * encoder to ffmpeg's own, reading the encoder list from ffmpeg's output, and whether a logo fits
 * an output size. The encoder list is loaded once per run into shared state. For that reason the
 * flood test runs itself again in a child process, whose ffmpeg is a script placed in the program
 * folder.
 */
#include "core/ConversionCommands.h"
#include "core/Presets.h"
#include "support/LogicSupport.h"

#include <QFile>
#include <qcoro/qcorotask.h>
#include <gtest/gtest.h>

// Only counts and end rows are checked, not whole lists; the count of 32 sizes includes the
// repeated row.
TEST(Presets, ListsHaveTheirRowsInOrder)
{
    EXPECT_EQ(Presets::frameRateRows().size(), 25);
    EXPECT_EQ(Presets::frameRateRows().front(), "12.5");
    EXPECT_EQ(Presets::frameRateRows().back(), "300");
    const QStringList sizes = Presets::outputSizeRows();
    EXPECT_EQ(sizes.size(), 32);
    EXPECT_EQ(sizes[3], "176x144");
    EXPECT_EQ(sizes[5], "176x144"); // stands twice
    EXPECT_EQ(sizes.back(), "4096x2304");
    EXPECT_EQ(Presets::audioBitrateRows().size(), 17);
    EXPECT_EQ(Presets::sampleRateRows(),
              (QStringList{"auto", "16000", "22050", "24000", "32000", "44100", "48000"}));
    EXPECT_EQ(Presets::audioFilterRows().size(), 8);
    EXPECT_EQ(Presets::audioFilterRows()[7], "Noise filter + clear speech (talking)");
    const QStringList maxSizes = Presets::maxSizeRows();
    // Max sizes are "none" followed by steps of 50: row n holds 50 times n, so row 100 holds 5000
    // and the list has 101 rows.
    EXPECT_EQ(maxSizes.size(), 101);
    EXPECT_EQ(maxSizes[0], "none");
    EXPECT_EQ(maxSizes[1], "50");
    EXPECT_EQ(maxSizes[100], "5000");
}

TEST(Presets, VideoBitratesAreGeneratedInFourSteps)
{
    // The rows form four runs. Rows 0 to 80 step by 50 (50 + 80 × 50 = 4050) and rows 81 to 110 by
    // 200 (4050 + 30 × 200 = 10050). Rows 111 to 140 step by 1000 (up to 40050) and rows 141 to
    // 218 by 10000 (40050 + 78 × 10000 = 820050), which makes 219 rows.
    const QStringList rows = Presets::videoBitrateRows();
    ASSERT_EQ(rows.size(), 219);
    EXPECT_EQ(rows[0], "50");
    // 800 lies in the first run at 50 + 15 × 50, so the default row index must be 15.
    EXPECT_EQ(rows[Presets::kDefaultVideoBitrateRow], "800");
    EXPECT_EQ(rows[80], "4050");  // last step of 50
    EXPECT_EQ(rows[81], "4250");  // steps of 200
    EXPECT_EQ(rows[110], "10050");
    EXPECT_EQ(rows[111], "11050"); // steps of 1000
    EXPECT_EQ(rows[140], "40050");
    EXPECT_EQ(rows[141], "50050"); // steps of 10000
    EXPECT_EQ(rows.back(), "820050");
}

TEST(Presets, PresetRowsKeepTheirBlanks)
{
    // The checks compare whole argument strings, so leading, inner and trailing spaces are part of
    // each row.
    const QList<PresetRow> rows = Presets::presetRows("Only audio");
    ASSERT_EQ(rows.size(), 27);
    auto row = [&](int n) { return rows[n - 1]; }; // list rows count from 1
    EXPECT_EQ(row(1).label, "WMV 7");
    EXPECT_EQ(row(3).codecs.AudioArgs, "-acodec aac   -vsync 1 -async 1 ");
    EXPECT_EQ(row(7).codecs.VideoArgs, " -vcodec libx265");
    EXPECT_EQ(row(8).codecs.VideoArgs, " -vcodec libx264");
    EXPECT_TRUE(row(9).codecs.VideoArgs.isEmpty());
    EXPECT_TRUE(row(9).codecs.AudioArgs.isEmpty());
    EXPECT_EQ(row(9).codecs.Extension, "mpg");
    EXPECT_EQ(row(10).codecs.AudioArgs, "-acodec mp2   -vsync 1 -async 1");
    // Rows 10 and 11 differ only by the trailing space after the audio arguments.
    EXPECT_EQ(row(11).codecs.AudioArgs, "-acodec mp2   -vsync 1 -async 1 ");
    EXPECT_EQ(row(15).codecs.AudioArgs, "-acodec aac   -vsync 1 -async 1");
    EXPECT_EQ(row(17).label, "XViD 1.2.2  AVI (XVID / MP3)");
    EXPECT_EQ(row(18).codecs.AudioArgs, "-acodec libmp3lame");
    EXPECT_EQ(row(20).label, "SWF  (FLV / MP3)");
    EXPECT_EQ(row(20).codecs.Extension, "swf");
    EXPECT_EQ(row(22).codecs.VideoArgs,
              "-vcodec libvpx -speed 15 -quality realtime -cpu-used 0 -vsync 2 -f webm   -async 441000  ");
    EXPECT_EQ(row(23).label, "MKV  (FFV1 / PCM S 16 LE)");
    EXPECT_EQ(row(26).label, "Only audio (MP3)");
    EXPECT_EQ(row(26).codecs.VideoArgs, " -vn ");
    EXPECT_EQ(row(27).label, "Only audio (AAC)(Ab:64kBps/Sr:44100)");
    EXPECT_EQ(row(27).codecs.AudioArgs, "-acodec libfdk_aac");
    EXPECT_EQ(row(27).codecs.Extension, "m4a");
}

TEST(Presets, RotationsUseTheTransposeNumbering)
{
    const QList<RotationRow> rows = Presets::rotationRows();
    ASSERT_EQ(rows.size(), 4);
    // Row i carries ffmpeg's transpose value i, so the label of row 0 is the meaning of transpose
    // 0.
    EXPECT_EQ(rows[0].label, "90 CounterCLockwise and Vertical Flip");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(rows[i].rotation.TransposeValue, QString::number(i));
}

TEST(Presets, AacOnlyPresetFallsBackToFfmpegsOwnEncoder)
{
    QStringList asked;
    // Both fakes record every encoder name they are asked about, so the test sees which presets
    // cause a query.
    auto missing = [&](const QString &name) { asked << name; return false; };
    auto present = [&](const QString &name) { asked << name; return true; };
    EXPECT_EQ(Presets::withAvailableAudioEncoder("-acodec libfdk_aac", missing), "-acodec aac");
    EXPECT_EQ(Presets::withAvailableAudioEncoder("-acodec libfdk_aac", present), "-acodec libfdk_aac");
    // Only the libfdk_aac preset asks, once per call, for exactly that encoder name.
    EXPECT_EQ(asked, (QStringList{"libfdk_aac", "libfdk_aac"}));
    // Other presets never make ffmpeg be asked.
    asked.clear();
    EXPECT_EQ(Presets::withAvailableAudioEncoder("-acodec aac   -vsync 1 -async 1 ", missing),
              "-acodec aac   -vsync 1 -async 1 ");
    EXPECT_TRUE(asked.isEmpty());
}

TEST(Presets, EncoderListIsReadFromFfmpegsOutput)
{
    // A sample of ffmpeg's encoder listing. The header and the legend lines with "=" above the
    // dashed line must not count as encoders, while each row after it gives its second column,
    // whatever its flag letters.
    const QString out = "Encoders:\n"
                        " V..... = Video\n"
                        " A..... = Audio\n"
                        " ------\n"
                        " V....D libx264              libx264 H.264\n"
                        " A..... aac                  AAC (Advanced Audio Coding)\n"
                        " A..X.. vorbis               Vorbis\n";
    EXPECT_EQ(Presets::parseEncoderList(out), (QSet<QString>{"libx264", "aac", "vorbis"}));
}

TEST(Presets, LogoMustFitTheOutputSize)
{
    // A logo fits only when the output is at least as wide and as high as it. "auto" never fits,
    // not even a 0x0 logo, while a 0x0 logo fits any concrete size.
    const QSize logo(320, 200);
    EXPECT_TRUE(logoFitsOutputSize("320x200", logo));
    EXPECT_TRUE(logoFitsOutputSize("640x480", logo));
    EXPECT_FALSE(logoFitsOutputSize("176x144", logo)); // both smaller
    // 352 is wider than 320, but 196 is below 200, so one short side alone fails.
    EXPECT_FALSE(logoFitsOutputSize("352x196", QSize(320, 200))); // too low
    EXPECT_FALSE(logoFitsOutputSize("300x240", logo));            // too narrow
    EXPECT_FALSE(logoFitsOutputSize("auto", logo));
    EXPECT_FALSE(logoFitsOutputSize("auto", QSize(0, 0)));
    EXPECT_TRUE(logoFitsOutputSize("128x96", QSize(0, 0))); // no logo loaded
}

// An "ffmpeg" that answers the encoder question with 500 MB and no line
// break: what is kept stays capped (the peak memory grows by far less than
// the flood), the answer counts as none, and the AAC-only preset falls back
// to ffmpeg's own encoder as without an answer. In a process of its own,
// since the list is asked once per run.
TEST(Presets, AFloodingEncoderListIsCappedAndCountsAsNoAnswer)
{
    // Set only in the child started below; in the parent this test only reruns itself and expects
    // the child to exit with 0.
    if (qEnvironmentVariableIsSet("ZVC_ENCODER_FLOOD")) {
        TempProgramDir dir; // the program folder is searched first
        // The script writes 500000000 bytes of the letter a with no line break.
        ASSERT_TRUE(dir.writeProgram("ffmpeg", "#!/bin/sh\nhead -c 500000000 /dev/zero | tr '\\0' a\n"));
        const qint64 before = peakMemoryKiB();
        ASSERT_GT(before, 0);
        QCoro::waitFor(Presets::loadInstalledEncoders());
        const qint64 grown = peakMemoryKiB() - before;
        // 100 × 1024 KiB is 100 MiB, about a fifth of the flood, so holding the whole answer would
        // fail here.
        EXPECT_LT(grown, 100 * 1024) << grown << " KiB";
        // The load counts as done even though the answer was cut off, and the cut answer yields no
        // encoders, not even aac.
        EXPECT_TRUE(Presets::installedEncodersLoaded());
        EXPECT_FALSE(Presets::installedFfmpegHasEncoder("aac"));
        EXPECT_EQ(Presets::withAvailableAudioEncoder("-acodec libfdk_aac", Presets::installedFfmpegHasEncoder),
                  "-acodec aac");
        return;
    }
    EXPECT_EQ(rerunWithEnvironment("Presets.AFloodingEncoderListIsCappedAndCountsAsNoAnswer",
                                   {"ZVC_ENCODER_FLOOD=1"}),
              0);
}
