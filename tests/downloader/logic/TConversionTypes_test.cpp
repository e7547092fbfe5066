/*
 * Checks the eight built-in conversion types in list order: id, label and whether the downloaded
 * file is deleted after conversion. It also checks that Add builds a record without adding it to
 * the list, and that conversionRecipe gives each id its ffmpeg tokens, target folder and file
 * ending. Further tests cover the full argument list "-y -i <in> <tokens> <out>", the extra run
 * arguments of the XviD type, and the text written to the log.
 */
#include "downloader/TConversionTypes.h"

#include <gtest/gtest.h>

namespace {

TEST(TConversionTypes, EightTypesInTheirListOrder)
{
    TConversionTypes types;
    const auto &items = types.ConversionTypeItems();
    ASSERT_EQ(items.size(), 8);
    const struct
    {
        const char *id;
        const char *value;
        bool del;
    } expected[] = {
        {"10", "Download and convert later with ZuvoVideoConverter", false},
        {"12", "Only download", false},
        {"18", "Convert to AUDIO Very high quality (mp3  320 Kbps)", false},
        {"20", "Convert to AUDIO High quality (mp3  198 Kbps)", false},
        {"30", "Convert to AUDIO Normal quality (mp3  128 Kbps)", false},
        {"40", "Convert to AUDIO Low quality (mp3  64 Kbps)", false},
        {"60", "Convert to AVI (XViD 1.2.2  AVI (XVID / MP3))", true},
        {"50", "Convert to AVI (re-packaging (Very Fast))", true},
    };
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i]->id, expected[i].id);
        EXPECT_EQ(items[i]->value, expected[i].value);
        // Only the two AVI types, "60" and "50", delete the downloaded file.
        EXPECT_EQ(items[i]->DeleteLocalFileIfConverted, expected[i].del);
    }
}

TEST(TConversionTypes, AddMakesARecordWithoutAppendingIt)
{
    TConversionTypes types;
    const auto rec = TConversionTypes::Add("99", "x", true);
    EXPECT_EQ(rec->id, "99");
    EXPECT_EQ(rec->value, "x");
    EXPECT_TRUE(rec->DeleteLocalFileIfConverted);
    EXPECT_EQ(types.ConversionTypeItems().size(), 8);
}

struct ArgsRow
{
    const char *id;
    QStringList tokens; // empty: no conversion
    ConversionRecipe::Folder folder;
    const char *ending;
};

TEST(ConversionRecipe, TypesGiveTheirTokensFolderAndEnding)
{
    using R = ConversionRecipe;
    const QStringList mp3 = {"-vn", "-acodec", "libmp3lame", "-ab"};
    // Ids "10" and "12", the empty id and the unknown "19" have no recipe. The mp3 types differ
    // only in bitrate and in sample rate (48000 Hz for "18", 22050 Hz for the others).
    const ArgsRow rows[] = {
        {"10", {}, R::AudioDir, ""},
        {"12", {}, R::AudioDir, ""},
        {"18", mp3 + QStringList{"320k", "-ar", "48000", "-ac", "2"}, R::AudioDir, ".mp3"},
        {"20", mp3 + QStringList{"198k", "-ar", "22050", "-ac", "2"}, R::AudioDir, ".mp3"},
        {"30", mp3 + QStringList{"128k", "-ar", "22050", "-ac", "2"}, R::AudioDir, ".mp3"},
        {"40", mp3 + QStringList{"64k", "-ar", "22050", "-ac", "2"}, R::AudioDir, ".mp3"},
        {"60",
         {"-vcodec", "libxvid", "-b", "1600k", "-ar", "44100", "-acodec", "libmp3lame", "-ab", "320k", "-vsync",
          "1", "-async", "1", "-ac", "2"},
         R::AudioVideoDir,
         "_new.avi"},
        {"50", {"-vcodec", "copy", "-acodec", "copy", "-scodec", "mov_text"}, R::AudioVideoDir, "_new.avi"},
        {"", {}, R::AudioDir, ""},
        {"19", {}, R::AudioDir, ""},
    };
    for (const ArgsRow &row : rows) {
        SCOPED_TRACE(row.id);
        const auto recipe = conversionRecipe(row.id);
        if (row.tokens.isEmpty()) {
            EXPECT_FALSE(recipe.has_value());
            continue;
        }
        ASSERT_TRUE(recipe.has_value());
        EXPECT_EQ(recipe->tokens(), row.tokens);
        EXPECT_EQ(recipe->folder, row.folder);
        EXPECT_EQ(recipe->ending, row.ending);
        // A name containing " -abc" stays a single argument after "-i".
        const QString in = "/o/AudioVideo/clip -abc.mp4";
        const QString out = "/o/Audio/clip -abc.mp4" + recipe->ending;
        EXPECT_EQ(conversionArguments(in, *recipe, out),
                  QStringList({"-y", "-i", in}) + row.tokens + QStringList{out});
    }
}

TEST(ConversionRecipe, TheXvidTypeRunsWithPicturesEveryPlayerTakes)
{
    const QString in = "/o/AudioVideo/clip.mp4", out = "/o/AudioVideo/clip.mp4_new.avi";
    const auto xvid = conversionRecipe("60");
    ASSERT_TRUE(xvid);
    // The type's own arguments first, then 4:2:0 at an even size and a constant frame rate.
    const QStringList added{"-pix_fmt", "yuv420p", "-vf", "crop=trunc(iw/2)*2:trunc(ih/2)*2:0:0",
                            "-fps_mode:v", "cfr", out};
    // For "60", the plain list is 3 leading items plus 16 tokens plus out, 20 in all. The run list
    // keeps the first 19 and adds the pixel format, even-size crop and constant frame rate before
    // out.
    EXPECT_EQ(conversionRunArguments(in, *xvid, out), conversionArguments(in, *xvid, out).mid(0, 19) + added);
    // Sound alone and the repackaging keep their arguments.
    for (const char *id : {"18", "20", "30", "40", "50"}) {
        const auto recipe = conversionRecipe(id);
        ASSERT_TRUE(recipe);
        // Every other type with a recipe runs with exactly its plain argument list.
        EXPECT_EQ(conversionRunArguments(in, *recipe, out), conversionArguments(in, *recipe, out)) << id;
    }
}

TEST(ConversionRecipe, LogTextKeepsTheWrittenFormWithQuotedPaths)
{
    const auto r = conversionRecipe("18");
    ASSERT_TRUE(r);
    // The log form keeps the recipe's written spacing, double blanks included, and puts each path
    // in quotes.
    EXPECT_EQ(conversionArgumentsText("/a/c.mp4", *r, "/a/Audio/c.mp4.mp3"),
              "  -y -i \"/a/c.mp4\" -vn  -acodec libmp3lame -ab  320k -ar 48000 -ac 2 \"/a/Audio/c.mp4.mp3\" ");
    const auto avi = conversionRecipe("50");
    ASSERT_TRUE(avi);
    EXPECT_EQ(avi->middle, " -vcodec copy -acodec copy -scodec mov_text  ");
}

} // namespace
