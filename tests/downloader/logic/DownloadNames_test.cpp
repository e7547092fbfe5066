/*
 * Checks safeDownloadName, which turns path separators, tabs, control characters and NUL into "_",
 * turns "." and "" into "_" and ".." into "_.", and leaves "%" untouched. It also cuts names to
 * 200 UTF-8 bytes while keeping the " [id].ext" tail and whole characters. A second test checks
 * that the output template doubles each "%" and that the download arguments end with "--" and the
 * address.
 */
#include "downloader/DownloadNames.h"

#include <gtest/gtest.h>

namespace {

TEST(DownloadNames, SafeNames)
{
    const struct
    {
        QString in, out;
    } rows[] = {
        {"Clip abc [abc].mp4", "Clip abc [abc].mp4"},
        {"a/b/../c [x].mp4", "a_b_.._c [x].mp4"},
        {"tab\there\x01 [x].mp4", "tab_here_ [x].mp4"},
        {QString("nul") + QChar(0) + "x.mp4", "nul_x.mp4"},
        {".", "_"},
        {"..", "_."},
        {"", "_"},
        {"100% %(id)s done [p].mp4", "100% %(id)s done [p].mp4"},
    };
    for (const auto &r : rows)
        EXPECT_EQ(safeDownloadName(r.in), r.out) << r.in.toStdString();

    // Long names keep their " [id].ext" tail within 200 bytes.
    const QString longName = QString(300, 'a') + " [abc].mp4";
    const QString cut = safeDownloadName(longName);
    EXPECT_EQ(cut.toUtf8().size(), 200);
    EXPECT_TRUE(cut.endsWith("aaa [abc].mp4"));
    // Each "é" takes two bytes (300 in all) plus one four-byte character, so the cut must drop
    // whole characters to stay within 200.
    const QString wide = QString(150, QChar(0x00e9)) + QString::fromUtf8("\xf0\x9f\x98\x80") + " [id9].webm";
    const QString cutWide = safeDownloadName(wide);
    EXPECT_LE(cutWide.toUtf8().size(), 200);
    EXPECT_TRUE(cutWide.endsWith(" [id9].webm"));
    EXPECT_EQ(QString::fromUtf8(cutWide.toUtf8()), cutWide) << "no character cut in two";
    const QString noId = safeDownloadName(QString(250, 'b') + ".mkv");
    EXPECT_EQ(noId.toUtf8().size(), 200);
    EXPECT_TRUE(noId.endsWith("b.mkv"));
}

TEST(DownloadNames, DownloadArgumentsEndWithTheAddressAfterDashes)
{
    EXPECT_EQ(outputTemplateOf("/o/AudioVideo/100% %(id)s done.mp4"), "/o/AudioVideo/100%% %%(id)s done.mp4");
    // An address starting with "-" comes after "--", so the tool cannot read it as an option.
    EXPECT_EQ(downloadArguments("/o/a b%.mp4", "-http://x/v/1"),
              QStringList({"--ignore-config", "-f", "best", "--no-warnings", "--ignore-errors", "--newline", "-o",
                           "/o/a b%%.mp4", "--", "-http://x/v/1"}));
}

} // namespace
