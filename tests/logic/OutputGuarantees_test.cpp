// The options every preset's run gets on top of its template.
#include "core/CommandLine.h"
#include "core/CommandTemplate.h"
#include "core/ConversionCommands.h"
#include "core/OutputGuarantees.h"
#include "core/Presets.h"

#include <gtest/gtest.h>

namespace {

const QString kIn = QStringLiteral("/v/in.gif");
const QString kOut = QStringLiteral("/o/in.gifTo.x");
const QString kEvenCrop = QStringLiteral("crop=trunc(iw/2)*2:trunc(ih/2)*2:0:0");
const QString kDvdAspect = QStringLiteral("setdar=dar=if(gte(dar\\,1.6)\\,16/9\\,4/3)");

SourceStreams streams(bool video, bool audio)
{
    SourceStreams s;
    s.known = true;
    s.video = video;
    s.audio = audio;
    s.seconds = 1.5;
    return s;
}
const SourceStreams kSoundOnly = streams(false, true);

QStringList presetArguments(const TVideoAudioCodecs &preset, const TemplateInputs &rows,
                            const QStringList &filter = {})
{
    TemplateInputs in = rows;
    in.preset = preset;
    return fillCommandArguments(buildCommandTemplate(in), kIn, kOut, filter);
}

// The values of every occurrence of `option`.
QStringList valuesOf(const QStringList &args, const QString &option)
{
    QStringList values;
    for (int i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option)
            values << args[i + 1];
    return values;
}

} // namespace

TEST(OutputGuarantees, EveryPresetGetsWhatItsKindOfOutputNeeds)
{
    const QList<PresetRow> presets = Presets::presetRows("Only audio");
    for (int row = 1; row <= presets.size(); ++row) {
        const TVideoAudioCodecs &preset = presets[row - 1].codecs;
        SCOPED_TRACE(presets[row - 1].label.toStdString());
        const QStringList plain = presetArguments(preset, {});
        const QStringList args = withOutputGuarantees(plain);
        // The template's own arguments stay, in their order, before the additions.
        ASSERT_EQ(args.first(2), (QStringList{"-y", "-i"}));
        EXPECT_EQ(args.last(), kOut);

        const bool audioOnly = row == 26 || row == 27;
        const bool lossless = row == 12 || row == 23;
        const bool dvd = row == 10 || row == 11;
        if (audioOnly) {
            EXPECT_EQ(args, plain);
            continue;
        }
        EXPECT_EQ(valuesOf(args, "-fps_mode:v"), QStringList{"cfr"});
        if (lossless) {
            EXPECT_FALSE(args.contains("-pix_fmt"));
            EXPECT_FALSE(args.contains("-vf"));
            continue;
        }
        EXPECT_EQ(valuesOf(args, "-pix_fmt"), QStringList{row == 18 ? "yuvj420p" : "yuv420p"});
        // The DVD's size holds, so no crop is needed there; it states its aspect.
        EXPECT_EQ(valuesOf(args, "-vf"), dvd ? QStringList{kDvdAspect} : QStringList{kEvenCrop});
        if (!dvd)
            EXPECT_EQ(args.mid(0, plain.size() - 1), plain.mid(0, plain.size() - 1));
    }
}

TEST(OutputGuarantees, AChosenSizeHoldsAndFiltersStayOneChain)
{
    const TVideoAudioCodecs h264 = Presets::presetRows("x").at(4).codecs;
    TemplateInputs sized;
    sized.outputSize = {11, "640x480"};
    const QStringList withSize = withOutputGuarantees(presetArguments(h264, sized));
    EXPECT_EQ(valuesOf(withSize, "-s"), QStringList{"640x480"});
    EXPECT_FALSE(withSize.contains("-vf"));

    // The rotation and the logo filters get the crop at their chain's end,
    // still as the one -vf of the run.
    const QStringList rotated = withOutputGuarantees(presetArguments(h264, {}, rotationFilterArguments("1")));
    EXPECT_EQ(valuesOf(rotated, "-vf"), QStringList{"transpose=1," + kEvenCrop});
    const QStringList logo =
        withOutputGuarantees(presetArguments(h264, {}, logoFilterArguments("/p/logo.png", true)));
    EXPECT_EQ(valuesOf(logo, "-vf"),
              QStringList{"movie=/p/logo.png [watermark]; [in]transpose=1 [rotate];[rotate][watermark] "
                          "overlay=0:0," + kEvenCrop + "[out]"});
    // With a chosen size the logo's graph is left as it is.
    const QStringList logoSized =
        withOutputGuarantees(presetArguments(h264, sized, logoFilterArguments("/p/logo.png", false)));
    EXPECT_EQ(valuesOf(logoSized, "-vf"), QStringList{logoFilterArguments("/p/logo.png", false).at(1)});
}

TEST(OutputGuarantees, DvdPresetsKeepTheStandardWhateverTheRowsSay)
{
    const QList<PresetRow> presets = Presets::presetRows("x");
    struct Case { int row; QString size, rate; };
    for (const Case &c : {Case{10, "720x576", "25"}, Case{11, "720x480", "30000/1001"}}) {
        SCOPED_TRACE(c.row);
        // Rows against the standard: a size, 12.5 fps, 44.1 kHz, bitrates too high and too low.
        TemplateInputs rows;
        rows.outputSize = {21, "1280x720"};
        rows.videoBitrate = {218, "820050"};
        rows.audioBitrate = {1, "16"};
        rows.sampleRate = {2, "22050"};
        rows.maxSize = {1, "50"};
        const QStringList args = withOutputGuarantees(presetArguments(presets[c.row - 1].codecs, rows));
        EXPECT_EQ(valuesOf(args, "-s"), QStringList{c.size});
        EXPECT_EQ(valuesOf(args, "-r"), QStringList{c.rate});
        EXPECT_EQ(valuesOf(args, "-ar"), QStringList{"48000"});
        EXPECT_EQ(valuesOf(args, "-b"), QStringList{"9000k"});
        EXPECT_EQ(valuesOf(args, "-ab"), QStringList{"64k"});
        // Rows that keep to the standard still apply.
        EXPECT_EQ(valuesOf(args, "-fs"), QStringList{"52428800"});
        EXPECT_EQ(valuesOf(args, "-ac"), QStringList{"2"});
        EXPECT_EQ(valuesOf(args, "-target"), QStringList{c.row == 10 ? "pal-dvd" : "ntsc-dvd"});

        TemplateInputs fitting;
        fitting.audioBitrate = {11, "128"};
        fitting.videoBitrate = {15, "800"};
        const QStringList kept = withOutputGuarantees(presetArguments(presets[c.row - 1].codecs, fitting));
        EXPECT_EQ(valuesOf(kept, "-b"), QStringList{"800k"});
        EXPECT_EQ(valuesOf(kept, "-ab"), QStringList{"128k"});
        // An MPEG audio rate the disc does not know goes up to the next it does.
        fitting.audioBitrate = {4, "40"};
        EXPECT_EQ(valuesOf(withOutputGuarantees(presetArguments(presets[c.row - 1].codecs, fitting)), "-ab"),
                  QStringList{"64k"});
    }
}

TEST(OutputGuarantees, AdpcmStatesTheBitrateItReallyHas)
{
    const TVideoAudioCodecs ffv1Avi = Presets::presetRows("x").at(11).codecs;
    struct Case { QString rate; QString bitrate; };
    // 1024-byte stereo blocks of 1012 samples.
    for (const Case &c : {Case{"44100", "356983"}, Case{"22050", "178492"}, Case{"48000", "388553"}}) {
        TemplateInputs rows;
        rows.sampleRate = {1, c.rate};
        rows.audioBitrate = {15, "256"};
        const QStringList args = withOutputGuarantees(presetArguments(ffv1Avi, rows));
        EXPECT_FALSE(args.contains("-ab"));
        EXPECT_EQ(valuesOf(args, "-b:a"), QStringList{c.bitrate}) << c.rate.toStdString();
    }
}

TEST(OutputGuarantees, ListsThatAreNoPresetRunComeBackUnchanged)
{
    for (const QStringList &args : {QStringList{}, QStringList{"-version"}, QStringList{"-y", "-i", "/a"},
                                    QStringList{"-i", "/a", "-vcodec", "copy", "-acodec", "copy", "/b"},
                                    QStringList{"-i", "/a", "-vn", "-acodec", "libmp3lame", "/b"}})
        EXPECT_EQ(withOutputGuarantees(args), args) << args.join(' ').toStdString();
}

TEST(OutputGuarantees, DvdStatesItsAspectAtTheEndOfTheOneFilterChain)
{
    const QList<PresetRow> presets = Presets::presetRows("x");
    for (const int row : {10, 11}) {
        const TVideoAudioCodecs &dvd = presets[row - 1].codecs;
        const QStringList rotated = withOutputGuarantees(presetArguments(dvd, {}, rotationFilterArguments("2")));
        EXPECT_EQ(valuesOf(rotated, "-vf"), QStringList{"transpose=2," + kDvdAspect});
        TemplateInputs sized;
        sized.outputSize = {11, "640x480"};
        const QStringList logo =
            withOutputGuarantees(presetArguments(dvd, sized, logoFilterArguments("/p/logo.png", false)));
        EXPECT_EQ(valuesOf(logo, "-vf"),
                  QStringList{"movie=/p/logo.png [watermark]; [in][watermark] overlay=0:0," + kDvdAspect + "[out]"});
    }
}

// Only the formats that need a picture (DVD, SWF) give a sound-only source
// one; every other preset's run stays as it was.
TEST(OutputGuarantees, ASoundOnlySourceGetsABlackPictureWhereTheFormatNeedsOne)
{
    const QList<PresetRow> presets = Presets::presetRows("Only audio");
    // The run of `preset` on a WAV file, named as the pass names its output.
    const auto soundRun = [](const TVideoAudioCodecs &preset, TemplateInputs in, const QStringList &filter,
                             const std::optional<CutValues> &cut = std::nullopt) {
        in.preset = preset;
        return fillCommandArguments(buildCommandTemplate(in), "/v/in.wav", "/o/in.wavTo." + preset.Extension,
                                    filter, cut);
    };
    for (int row = 1; row <= presets.size(); ++row) {
        SCOPED_TRACE(presets[row - 1].label.toStdString());
        const QStringList plain = soundRun(presets[row - 1].codecs, {}, {});
        const bool needsPicture = row == 10 || row == 11 || row == 20;
        EXPECT_EQ(outputNeedsPicture(plain), needsPicture);
        if (!needsPicture) {
            EXPECT_EQ(withOutputGuarantees(plain, kSoundOnly), withOutputGuarantees(plain));
            continue;
        }
        // A source with a picture, one not known and one with neither
        // picture nor sound are taken as they come.
        for (const SourceStreams &s : {streams(true, true), streams(true, false), SourceStreams{}, streams(false, false)})
            EXPECT_EQ(withOutputGuarantees(plain, s), withOutputGuarantees(plain));
    }

    struct Case { int row; QString size, rate; };
    for (const Case &c : {Case{10, "720x576", "25"}, Case{11, "720x480", "30000/1001"}, Case{20, "320x240", "12.5"}}) {
        SCOPED_TRACE(c.row);
        // Cutting rows stay on the source's input; the picture is the second input.
        TemplateInputs cutting;
        cutting.cutting = true;
        const QStringList cut = soundRun(presets[c.row - 1].codecs, cutting, {}, CutValues{"0.5", "2"});
        const QStringList args = withOutputGuarantees(cut, kSoundOnly);
        const QStringList inputs{"-ss", "0.5", "-t", "2", "-y", "-i", "/v/in.wav",
                                 "-f", "lavfi", "-i", "color=c=black:s=" + c.size + ":r=" + c.rate};
        ASSERT_EQ(args.mid(0, inputs.size()), inputs);
        EXPECT_EQ(valuesOf(args, "-map"), (QStringList{"1:v:0", "0:a:0"}));
        EXPECT_EQ(args.count("-shortest"), 1);
        EXPECT_EQ(args.last(), cut.last());
        // The rest of the run is what it is for any source.
        QStringList withoutPicture = args;
        withoutPicture.remove(7, 4);
        for (const QString &option : {"-map", "-map"})
            withoutPicture.remove(withoutPicture.indexOf(option), 2);
        withoutPicture.removeOne("-shortest");
        EXPECT_EQ(withoutPicture, withOutputGuarantees(cut));
    }

    // SWF: the chosen size and frame rate; a logo lies over the black picture.
    TemplateInputs sized;
    sized.outputSize = {11, "640x480"};
    sized.frameRate = {5, "25"};
    const QStringList swf =
        withOutputGuarantees(soundRun(presets[19].codecs, sized, logoFilterArguments("/p/logo.png", false)), kSoundOnly);
    EXPECT_TRUE(swf.contains("color=c=black:s=640x480:r=25"));
    EXPECT_EQ(valuesOf(swf, "-vf"), QStringList{logoFilterArguments("/p/logo.png", false).at(1)});
    // An SWF named by its format rather than its extension needs a picture too.
    EXPECT_TRUE(outputNeedsPicture({"-i", "/a.wav", "-f", "swf", "-vcodec", "flv", "/b.out"}));
    EXPECT_FALSE(outputNeedsPicture({"-i", "/a.wav", "-vn", "/b.swf"}));
}
