/*
 * Checks the fixed choice lists of the editor setup, and the clip record that
 * EditorRules::makeClip builds from a source video, two marks and a program folder. The list tests
 * pin each list's size and a sample of its rows. One parameterised body compares every field of
 * the clip record against a table of cases. A separate test covers a name with a character that
 * straddles the 30-unit caption cut.
 */
#include "editor/EditorRules.h"
#include "editor/RenderClip.h"

#include <gtest/gtest.h>

// ---- the setup lists ----

TEST(EditorSetupRows, BitrateRowsStepAfterPassingEachLimit)
{
    const QStringList rows = EditorRules::bitrateRows();
    // 130 rows: rows 0 to 80 step by 50, rows 81 to 110 by 200, and rows 111 to 129 by 1000.
    ASSERT_EQ(rows.size(), 130);
    // The sampled rows sit on both sides of each change of step: 50 + 79 × 50 = 4000 at row 79,
    // 4250 + 29 × 200 = 10050 at row 110, and 11050 + 18 × 1000 = 29050 at row 129.
    const QList<QPair<int, QString>> expected{{0, "50"},     {17, "900"},    {79, "4000"},
                                              {80, "4050"},  {81, "4250"},   {110, "10050"},
                                              {111, "11050"}, {129, "29050"}};
    for (const auto &[row, text] : expected)
        EXPECT_EQ(rows.at(row), text) << row;
}

TEST(EditorSetupRows, ResolutionAndFrameRateRowsRepeatTheirFirstRow)
{
    const QStringList sizes = EditorRules::resolutionRows();
    ASSERT_EQ(sizes.size(), 21);
    EXPECT_EQ(sizes.at(0), "800x600");
    // Row 12 holds the same text as row 0, so the list has 21 rows but not 21 distinct sizes.
    EXPECT_EQ(sizes.at(12), "800x600");
    EXPECT_EQ(sizes.at(20), "2880x2048");
    // As with the sizes, row 0 of the frame rates repeats the text of row 5.
    EXPECT_EQ(EditorRules::fpsRows(), QStringList({"25", "12.5", "14.985", "23.976", "24", "25",
                                                   "29.97", "30"}));
}

// ---- clip records ----

struct ClipIdCase
{
    // Also becomes the generated test's name through the lambda at the end of the instantiation,
    // so it holds only letters, digits and underscores.
    const char *name;
    QString sourceName;
    qint64 start, end;
    // The expected ClipId, LengthCaption and IdCaption1 to IdCaption3; line2 to line4 are numbered
    // one higher than the captions they match.
    QString id, length, line2, line3, line4;
};

class ClipIds : public ::testing::TestWithParam<ClipIdCase>
{
};

TEST_P(ClipIds, NameTheClipAndSliceItsCaptions)
{
    const ClipIdCase &c = GetParam();
    // The source path is the folder plus the name, so SourceName must come back as the part after
    // the last slash.
    const TEditedElement clip =
        EditorRules::makeClip(sourceVideo("/videos/" + c.sourceName), c.start, c.end, QStringLiteral("/prog/"));
    EXPECT_EQ(clip.ClipId, c.id);
    EXPECT_EQ(clip.SourceName, c.sourceName);
    EXPECT_EQ(clip.SourceFile, "/videos/" + c.sourceName);
    EXPECT_EQ(clip.StartTenths, c.start);
    EXPECT_EQ(clip.EndTenths, c.end);
    EXPECT_EQ(clip.DurationTenths, c.end - c.start);
    EXPECT_EQ(clip.LengthCaption, c.length);
    EXPECT_EQ(clip.IdCaption1, c.line2);
    EXPECT_EQ(clip.IdCaption2, c.line3);
    EXPECT_EQ(clip.IdCaption3, c.line4);
    // The program folder, then videos/tmp/, then the clip id, as in
    // /prog/videos/tmp/holiday.avi-125-480.bmp.
    EXPECT_EQ(clip.BitmapPath, "/prog/videos/tmp/" + c.id + ".bmp");
    EXPECT_FALSE(clip.FadeInOn || clip.FadeOutOn || clip.MirrorOn || clip.DeshakeOn);
    EXPECT_EQ(clip.Fps, 25u);
}

// Each ten-character run starts with its own letter, so a wrong slice boundary shows in the
// failure text.
const QString k40 = QStringLiteral("a123456789b123456789c123456789d123456789"); // 40 characters
const QString k100 = k40 + k40 + QStringLiteral("e123456789f123456789");

// The id is name-start-end and stays in one caption up to 30 characters. Longer ids are cut into
// 30-character captions, at most three. For k40 the 44-character id puts 30 characters in the
// first caption and 14 in the second. For k100 the id has 105 characters, so only the first 90 are
// shown. The length is end minus start even when negative, as in 25 − 40 = −15.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipIds,
    ::testing::Values(
        ClipIdCase{"Short", "holiday.avi", 125, 480, "holiday.avi-125-480", "length: 355",
                   "holiday.avi-125-480", "", ""},
        ClipIdCase{"MarksAtZero", "a.mp4", 0, 0, "a.mp4-0-0", "length: 0", "a.mp4-0-0", "", ""},
        ClipIdCase{"EndBeforeStart", "a.mp4", 40, 25, "a.mp4-40-25", "length: -15", "a.mp4-40-25",
                   "", ""},
        ClipIdCase{"ThirtyOneToSixtyLeavesLineFourEmpty", k40, 1, 2, k40 + "-1-2", "length: 1",
                   k40.left(30), k40.mid(30) + "-1-2", ""},
        ClipIdCase{"OverNinetyShowsNinety", k100, 5, 20, k100 + "-5-20", "length: 15",
                   k100.left(30), k100.mid(30, 30), k100.mid(60, 30)},
        ClipIdCase{"AnyFileNameCharacter", "100% |x| ok.mkv", 3, 9, "100% |x| ok.mkv-3-9",
                   "length: 6", "100% |x| ok.mkv-3-9", "", ""}),
    [](const ::testing::TestParamInfo<ClipIdCase> &info) { return std::string(info.param.name); });

TEST(ClipIdSlices, NeverCutACharacterInTwo)
{
    // 29 letters and then a character outside the basic plane at position 30
    const QString name = QString(29, QChar('x')) + QString::fromUtf8("\xF0\x9F\x8E\xAC") + "y.mp4";
    // The four UTF-8 bytes make one character stored as two QChar units at indexes 29 and 30, so a
    // plain 30-unit cut would split them.
    const TEditedElement clip = EditorRules::makeClip(sourceVideo("/videos/" + name), 1, 2, "/p/");
    // The first caption grows to 31 units to keep the pair whole, and the second caption starts
    // right after it.
    EXPECT_EQ(clip.IdCaption1, QString(29, QChar('x')) + QString::fromUtf8("\xF0\x9F\x8E\xAC"));
    EXPECT_EQ(clip.IdCaption2, "y.mp4-1-2");
}
