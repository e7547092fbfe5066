/*
 * Pins the exact text that buildCommandTemplate and the TemplateParts functions write for each
 * list choice. Expected strings are written through notation so that every tab and blank is
 * visible. The worked example lays out the whole template for preset 3, with all other lists on
 * row 0, and the later tests change one input at a time against it. In that layout each part is
 * followed by a blank and two tabs, and a part that writes nothing still leaves its separator.
 */
#include "core/CommandTemplate.h"

#include <gtest/gtest.h>

namespace {

// Writes a template in the notation TAB / SP / DQ; other tokens are literal.
QString notation(std::initializer_list<const char *> tokens)
{
    QString s;
    for (const char *t : tokens) {
        const QString tok = QString::fromUtf8(t);
        // Only tokens that are exactly TAB, SP or DQ are converted; the same letters inside a
        // longer token stay literal.
        s += tok == "TAB" ? QStringLiteral("\t") : tok == "SP" ? QStringLiteral(" ")
             : tok == "DQ" ? QStringLiteral("\"") : tok;
    }
    return s;
}

// Rows are counted from 1 here, so presetRow(3) reads index 2, the same preset the command line
// tests use.
TVideoAudioCodecs presetRow(int row) { return Presets::presetRows("Only audio").at(row - 1).codecs; }

// Every list on row 0 with its row text, cutting off.
TemplateInputs defaults(int preset)
{
    TemplateInputs in;
    in.preset = presetRow(preset);
    return in;
}

// Read as a leading tab, four blanks and a tab, then each part with its blank-tab-tab separator.
// The four bare separators after -ac 2 are the row-0 parts that write nothing: output size, max
// size, audio filter and one more.
const QString kWorkedExample = notation(
    {"TAB", "SP", "SP", "SP", "SP", "TAB", "-y -i <input_file>", "SP", "TAB", "TAB", "-vcodec mpeg4",
     "SP", "TAB", "TAB", "-b 900k", "SP", "SP", "TAB", "TAB", "-r ", "12.5", "SP", "TAB", "TAB", "SP",
     "-acodec aac   -vsync 1 -async 1 ", "SP", "TAB", "TAB", " -ab 128k", "SP", "TAB", "TAB",
     " -ar 44100", "SP", "TAB", "TAB", "-ac 2", "SP", "TAB", "TAB", "SP", "TAB", "TAB", "SP", "TAB",
     "TAB", "SP", "TAB", "TAB", "SP", "TAB", "TAB", "<logo_string>", "SP", "TAB", "TAB",
     "<output_file>", "SP", "SP", "TAB"});

} // namespace

TEST(CommandTemplate, WorkedExampleByteForByte)
{
    EXPECT_EQ(buildCommandTemplate(defaults(3)), kWorkedExample);
}

struct PartCase
{
    const char *name;
    // Builds one part's text from a ListChoice, which the table below writes as the row, then the
    // row's text.
    std::function<QString(const ListChoice &)> part;
    ListChoice choice;
    QString expected;
};

TEST(CommandTemplate, RowZeroAndOtherRowFormsOfEachPart)
{
    using namespace TemplateParts;
    // Some parts ignore the row-0 text: row 0 of the video bitrate writes 900k although it reads
    // 50. Max size multiplies the row's number by 1048576, so 50 gives 52428800. 5000 gives
    // 5242880000, which lies beyond the 32-bit range.
    const std::vector<PartCase> cases = {
        {"vbr row 0 is not its text", videoBitrate, {0, "50"}, "-b 900k"},
        {"vbr row 1", videoBitrate, {1, "100"}, "-b 100k"},
        {"vbr last row", videoBitrate, {218, "820050"}, "-b 820050k"},
        {"frame rate row 0 is always set", frameRate, {0, "12.5"}, "-r 12.5"},
        {"frame rate", frameRate, {6, "29.97"}, "-r 29.97"},
        {"audio bitrate auto", audioBitrate, {0, "auto"}, " -ab 128k"},
        {"audio bitrate", audioBitrate, {7, "64"}, " -ab 64k"},
        {"sample rate auto", sampleRate, {0, "auto"}, " -ar 44100"},
        {"sample rate", sampleRate, {2, "22050"}, " -ar 22050"},
        {"output size auto", outputSize, {0, "auto"}, ""},
        {"output size", outputSize, {4, "160x120"}, "-s 160x120"},
        {"max size none", maxSize, {0, "none"}, ""},
        {"max size 50", maxSize, {1, "50"}, "-fs 52428800"},
        {"max size 2048", maxSize, {41, "2048"}, "-fs 2147483648"},
        {"max size 4096", maxSize, {82, "4096"}, "-fs 4294967296"},
        {"max size 5000 beyond 32 bits", maxSize, {100, "5000"}, "-fs 5242880000"},
    };
    for (const PartCase &c : cases)
        EXPECT_EQ(c.part(c.choice), c.expected) << c.name;
}

TEST(CommandTemplate, EmptyPartsKeepTheirSeparators)
{
    // Every "other row" part placed at its spot; the empty row-0 parts of the
    // worked example leave only their separators.
    TemplateInputs in = defaults(3);
    in.outputSize = {4, "160x120"};
    in.maxSize = {100, "5000"};
    in.audioFilterRow = 6;
    const QString t = buildCommandTemplate(in);
    // After the channel count come the output size, the max size, the audio filter, one more empty
    // part and then the logo. Row 6's filter ends in two blanks, which meet the separator's blank
    // to make three.
    EXPECT_TRUE(t.contains("-ac 2 \t\t-s 160x120 \t\t-fs 5242880000 \t\t -af afftdn   \t\t \t\t<logo_string>"))
        << t.toStdString();
}

TEST(CommandTemplate, CuttingOnAndOff)
{
    TemplateInputs in = defaults(3);
    EXPECT_EQ(buildCommandTemplate(in), kWorkedExample); // off: no cut part
    // The cut part takes the place of one of the four leading blanks and comes before -y -i. Its
    // placeholders stay in the text for the later fill.
    in.cutting = true;
    // The typed values are filled in later, each as one argument.
    EXPECT_TRUE(buildCommandTemplate(in).startsWith(notation(
        {"TAB", "SP", "SP", "SP", " -ss ", "<cut_start>", " -t ", "<cut_length>", "SP", "SP", "TAB",
         "-y -i <input_file>"})));
}

TEST(CommandTemplate, PresetPiecesAsTheyStand)
{
    // Rows 7 and 8 keep the leading blank of their video arguments.
    EXPECT_TRUE(buildCommandTemplate(defaults(7)).contains(
        notation({"-y -i <input_file>", "SP", "TAB", "TAB", "SP", "-vcodec libx265", "SP", "TAB", "TAB"})));
    EXPECT_TRUE(buildCommandTemplate(defaults(8)).contains(
        notation({"-y -i <input_file>", "SP", "TAB", "TAB", "SP", "-vcodec libx264", "SP", "TAB", "TAB"})));
    // Row 9 has no codec arguments; the separators around them stay.
    const QString row9 = buildCommandTemplate(defaults(9));
    // Row 9's empty codec part leaves just a blank and two tabs after the input's separator.
    EXPECT_TRUE(row9.contains(notation({"-y -i <input_file>", "SP", "TAB", "TAB", "SP", "TAB", "TAB", "-b 900k"})));
    // The audio codec piece is empty too, so only the blank before it and its separator remain
    // between the frame rate and the audio bitrate.
    EXPECT_TRUE(row9.contains(notation({"-r ", "12.5", "SP", "TAB", "TAB", "SP", "SP", "TAB", "TAB", " -ab 128k"})));
}

TEST(CommandTemplate, AudioFilterParts)
{
    using TemplateParts::audioFilter;
    const QString speech =
        "equalizer=f=31.5:width_type=o:width=1:g=-12, equalizer=f=63:width_type=o:width=1:g=-6,"
        "equalizer=f=125:width_type=o:width=1:g=-3,equalizer=f=250:width_type=o:width=1:g=-1.5,"
        "equalizer=f=500:width_type=o:width=1:g=-0.7,equalizer=f=1000:width_type=o:width=1:g=-0.25,"
        "equalizer=f=8000:width_type=o:width=3:g=1";
    EXPECT_EQ(audioFilter(0), "");
    // Rows 1 to 4 differ only in gains: row n starts at +2n and ends at 3n, so row 3 runs from +6
    // to 9. In row 1 the first band has its blank before the comma and the others after it, and
    // the row ends with a blank after the closing quote.
    EXPECT_EQ(audioFilter(1),
              notation({"SP", "-af", "SP", "DQ", "equalizer=f=70:width_type=h:width=1:g=+", "2", "SP", ",",
                        "equalizer=f=80:width_type=h:width=2:g=", "2", ",", "SP",
                        "equalizer=f=90:width_type=h:width=3:g=", "2", ",", "SP",
                        "equalizer=f=100:width_type=h:width=4:g=", "3", ",", "SP",
                        "equalizer=f=110:width_type=h:width=5:g=", "3", ",", "SP",
                        "equalizer=f=120:width_type=h:width=6:g=", "3", ",", "SP",
                        "equalizer=f=125:width_type=h:width=7:g=", "3", "DQ", "SP"}));
    EXPECT_TRUE(audioFilter(2).contains("g=+4 ,") && audioFilter(2).contains("width=7:g=6\" "));
    EXPECT_TRUE(audioFilter(3).contains("g=+6 ,") && audioFilter(3).contains("width=7:g=9\" "));
    EXPECT_TRUE(audioFilter(4).contains("g=+8 ,") && audioFilter(4).contains("width=7:g=12\" "));
    // Unlike rows 1 to 4, row 5 ends at its closing quote with no blank.
    EXPECT_EQ(audioFilter(5), " -af \"" + speech + "\"");
    // The noise rows use ffmpeg's denoiser, chained before the speech bands.
    EXPECT_EQ(audioFilter(6), " -af afftdn  ");
    EXPECT_EQ(audioFilter(7), " -af \"afftdn," + speech + "\"");
}
