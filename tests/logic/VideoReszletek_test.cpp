/*
 * Checks the size text and the details record built for a video file, and the filtering of a file
 * list down to existing files.
 */
#include "core/VideoReszletek.h"
#include "support/LogicSupport.h"

#include <QFile>

struct SizeCase
{
    qint64 bytes;
    const char *text;
};

class SizeText : public ::testing::TestWithParam<SizeCase>
{
};

TEST_P(SizeText, WholeMebibytesRemainderDropped)
{
    EXPECT_EQ(sizeTextFor(GetParam().bytes), QString::fromLatin1(GetParam().text));
}

// Sizes are whole mebibytes by integer division: 5800000 / 1048576 is about 5.5, shown as "5 MB".
// Anything under 1048576 bytes shows " < 1 MB" with its leading space.
INSTANTIATE_TEST_SUITE_P(Table, SizeText,
                         ::testing::Values(SizeCase{0, " < 1 MB"}, SizeCase{1048575, " < 1 MB"},
                                           SizeCase{1048576, "1 MB"},
                                           SizeCase{5800000, "5 MB"},
                                           SizeCase{10485759, "9 MB"},
                                           SizeCase{5LL * 1024 * 1024 * 1024 + 1, "5120 MB"}));

TEST(VideoDetails, RecordFromARealFileOver4GiB)
{
    TempProgramDir dir;
    const QString path = dir.file("big video.mkv");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // 4 GiB + 3 MiB is 4099 MiB, a size past what 32 bits can count.
    ASSERT_TRUE(f.resize(4LL * 1024 * 1024 * 1024 + 3 * 1024 * 1024)); // sparse
    f.close();
    const TVideoReszletek r = videoDetailsFor(path);
    EXPECT_EQ(r.VideoName, "big video.mkv");
    EXPECT_EQ(r.VideoPath, path);
    EXPECT_EQ(r.SizeText, "4099 MB");
    EXPECT_FALSE(r.Flag);
}

TEST(VideoDetails, UnreadableSizeCountsAsZero)
{
    TempProgramDir dir;
    EXPECT_EQ(videoDetailsFor(dir.file("gone.mp4")).SizeText, " < 1 MB");
    // A missing file and a folder both count as zero bytes.
    EXPECT_EQ(videoDetailsFor(dir.path()).SizeText, " < 1 MB"); // a folder
}

TEST(VideoDetails, ListableFilesKeepsExistingFilesInOrder)
{
    TempProgramDir dir;
    dir.writeFile("b.MP4", "x");
    dir.writeFile("a.avi", "x");
    QDir(dir.path()).mkdir("folder.mp4");
    // Empty entries, folders and missing files are dropped; the rest keep the given order and
    // extension case.
    EXPECT_EQ(listableFiles({dir.file("b.MP4"), "", dir.file("folder.mp4"), dir.file("gone.mp4"),
                             dir.file("a.avi")}),
              (QStringList{dir.file("b.MP4"), dir.file("a.avi")}));
}
