// Every preset through the real encoder: the template is built as the
// conversion tab builds it, split into arguments and handed to ffmpeg.
#include "core/CommandLine.h"
#include "core/CommandTemplate.h"
#include "core/Presets.h"
#include "support/LogicSupport.h"

#include <QFile>
#include <QProcess>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

struct Conversion
{
    QString name;
    TemplateInputs inputs;
    QString extension;
    QString videoCodec; // ffprobe's name; empty: no video stream
    QString audioCodec;
    QString outputPath;
    std::unique_ptr<QProcess> process, probe;
};

// Every list on its first row, as at the first start.
TemplateInputs firstRows(const TVideoAudioCodecs &preset)
{
    TemplateInputs in;
    in.preset = preset;
    QCoro::waitFor(Presets::loadInstalledEncoders());
    in.preset.AudioArgs =
        Presets::withAvailableAudioEncoder(preset.AudioArgs, Presets::installedFfmpegHasEncoder);
    return in;
}

// Starts ffprobe for the sound and picture streams of `path`.
std::unique_ptr<QProcess> startProbe(const QString &ffprobe, const QString &path)
{
    auto p = std::make_unique<QProcess>();
    p->setStandardInputFile(QProcess::nullDevice());
    p->start(ffprobe, {"-v", "error", "-show_entries", "stream=codec_type,codec_name", "-of",
                       "compact=p=0:nk=1", path});
    return p;
}

// "codec_type=codec_name" of the sound and picture streams, sorted, e.g.
// "audio=aac video=h264" (a DVD's navigation data stream is left out).
QString probedStreams(QProcess &probe)
{
    probe.waitForFinished(60000);
    QStringList streams;
    for (const QString &line : QString::fromUtf8(probe.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.trimmed().split('|');
        if (f.size() >= 2 && f[1] != "data")
            streams << f[1] + "=" + f[0];
    }
    streams.sort();
    return streams.join(' ');
}

} // namespace

TEST(PresetsWithFfmpeg, EveryPresetConvertsAtTheFirstRows)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    QTemporaryDir dir;
    // A source path with blanks and non-ASCII letters stays one argument.
    const QString source = dir.filePath("my clip ű.mkv");
    ASSERT_TRUE(makeClip(source, 1.0));

    // Expected codecs per preset row; empty video codec: audio only.
    const QHash<int, QPair<QString, QString>> expected = {
        {1, {"wmv1", "wmav1"}},       {2, {"wmv2", "wmav2"}},        {3, {"mpeg4", "aac"}},
        {4, {"hevc", "aac"}},         {5, {"h264", "aac"}},          {6, {"mpeg4", "aac"}},
        {7, {"hevc", "aac"}},         {8, {"h264", "aac"}},          {9, {"mpeg1video", "mp2"}},
        {10, {"mpeg2video", "mp2"}},  {11, {"mpeg2video", "mp2"}},   {12, {"ffv1", "adpcm_ms"}},
        {13, {"mpeg4", "aac"}},       {14, {"h264", "aac"}},         {15, {"h264", "aac"}},
        {16, {"msmpeg4v3", "mp3"}},   {17, {"mpeg4", "mp3"}},        {18, {"mjpeg", "mp3"}},
        {19, {"flv1", "mp3"}},        {20, {"flv1", "mp3"}},         {21, {"theora", "flac"}},
        {22, {"vp8", "vorbis"}},      {23, {"ffv1", "pcm_s16le"}},   {24, {"hevc", "aac"}},
        {25, {"h264", "aac"}},        {26, {"", "mp3"}},             {27, {"", "aac"}},
    };
    // Rows this ffmpeg cannot make from the first rows of the lists, with the
    // reason; they are converted at the frame-rate row named here instead.
    struct FrameRateRow { int row; const char *text; const char *reason; };
    const QHash<int, FrameRateRow> otherFrameRate = {
        {9, {5, "25", "MPEG-1 video allows only the standard frame rates, not 12.5"}},
    };

    std::vector<Conversion> runs;
    const QList<PresetRow> presets = Presets::presetRows("Only audio");
    for (int row = 1; row <= presets.size(); ++row) {
        Conversion c;
        c.name = QString("preset %1 %2").arg(row).arg(presets[row - 1].label);
        c.inputs = firstRows(presets[row - 1].codecs);
        if (otherFrameRate.contains(row)) {
            const FrameRateRow &fps = otherFrameRate[row];
            c.inputs.frameRate = {fps.row, fps.text};
            c.name += QString(" at %1 fps (%2)").arg(fps.text, fps.reason);
        }
        c.extension = presets[row - 1].codecs.Extension;
        c.videoCodec = expected[row].first;
        c.audioCodec = expected[row].second;
        runs.push_back(std::move(c));
    }
    // Each audio filter on the MP3 preset.
    for (int filter = 1; filter <= 7; ++filter) {
        Conversion c;
        c.name = QString("filter %1").arg(filter);
        c.inputs = firstRows(presets[25].codecs);
        c.inputs.audioFilterRow = filter;
        c.extension = "mp3";
        c.audioCodec = "mp3";
        runs.push_back(std::move(c));
    }

    int n = 0;
    for (Conversion &c : runs) {
        c.outputPath = dir.filePath(QString("out %1.%2").arg(n++).arg(c.extension));
        const QStringList args = splitCommandTemplate(
            buildCommandTemplate(c.inputs),
            {{"<input_file>", {source}}, {"<output_file>", {c.outputPath}}, {"<logo_string>", {}}});
        c.process = std::make_unique<QProcess>();
        c.process->setProcessChannelMode(QProcess::MergedChannels);
        c.process->setStandardInputFile(QProcess::nullDevice());
        c.process->start(ffmpeg, QStringList{"-v", "error", "-nostdin"} + args);
    }
    // ffmpeg and ffprobe start slowly: all conversions run at once, then all probes.
    for (Conversion &c : runs) {
        ASSERT_TRUE(c.process->waitForFinished(120000)) << c.name.toStdString();
        c.probe = startProbe(ffprobe, c.outputPath);
    }
    for (Conversion &c : runs) {
        const QString log = QString::fromUtf8(c.process->readAll());
        EXPECT_EQ(c.process->exitCode(), 0) << c.name.toStdString() << "\n" << log.toStdString();
        EXPECT_TRUE(QFile::exists(c.outputPath)) << c.name.toStdString();
        QString want = "audio=" + c.audioCodec;
        if (!c.videoCodec.isEmpty())
            want += " video=" + c.videoCodec;
        EXPECT_EQ(probedStreams(*c.probe).toStdString(), want.toStdString()) << c.name.toStdString();
    }
}

TEST(PresetsWithFfmpeg, OtherRowsAndCuttingReachTheEncoder)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    QTemporaryDir dir;
    const QString source = dir.filePath("src.mkv");
    ASSERT_TRUE(makeClip(source, 1.0));
    TemplateInputs in = firstRows(Presets::presetRows("Only audio").at(4).codecs); // h.264 MP4
    in.cutting = true;
    in.videoBitrate = {15, "800"};
    in.frameRate = {5, "25"};
    in.audioBitrate = {7, "64"};
    in.sampleRate = {2, "22050"};
    in.outputSize = {3, "176x144"};
    in.maxSize = {1, "50"};
    in.audioFilterRow = 3;
    const QString out = dir.filePath("src.mkvTo.mp4");
    int code = -1;
    const QString log = runTool(ffmpeg, QStringList{"-v", "error", "-nostdin"}
                                            + splitCommandTemplate(buildCommandTemplate(in),
                                                                   {{"<input_file>", {source}},
                                                                    {"<output_file>", {out}},
                                                                    {"<logo_string>", {}},
                                                                    {"<cut_start>", {"0.2"}},
                                                                    {"<cut_length>", {"0.5"}}}),
                                &code);
    ASSERT_EQ(code, 0) << log.toStdString();
    const QString probe = runTool(ffprobe, {"-v", "error", "-show_entries",
                                            "stream=codec_type,width,height,sample_rate:format=duration",
                                            "-of", "default=nw=1", out});
    EXPECT_TRUE(probe.contains("width=176\n")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("height=144\n")) << probe.toStdString();
    EXPECT_TRUE(probe.contains("sample_rate=22050\n")) << probe.toStdString();
    const int at = probe.indexOf("duration=");
    ASSERT_GE(at, 0);
    const double seconds = probe.mid(at + 9).section('\n', 0, 0).toDouble();
    EXPECT_GT(seconds, 0.3);
    EXPECT_LT(seconds, 0.8); // half a second cut out of the one-second clip
}
