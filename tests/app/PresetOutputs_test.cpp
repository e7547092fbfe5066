// What the presets promise, through the window and the real encoder, from
// sources that ffmpeg picks awkward defaults for: RGB pictures, a palette
// GIF with a transparent colour and a variable frame rate, an odd size,
// pictures that state no pixel shape, and sound alone. Every output is
// probed: its pixel format, an even size, its length and the length it
// states; a DVD's display aspect and dvdauthor's verdict; an SWF's header.
#include "EngineFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <algorithm>
#include <cmath>

namespace {

// One kind of generated source per member; sourceSpec gives each one its file name, length and
// generating arguments.
enum class Source { Rgb, TransparentGif, OddSize, SoundOnly, Plain, NoShape4x3, NoShapeWide };

struct SourceSpec
{
    QString name;
    double seconds; // the source's length
    // Arguments that make the source; the source path is appended after them.
    QStringList ffmpegArgs;
};

SourceSpec sourceSpec(Source s)
{
    switch (s) {
    case Source::Rgb: // lossless RGB pictures
        return {"rgb.avi", 1.0,
                {"-f", "lavfi", "-i", "testsrc=size=64x48:rate=10:duration=1", "-f", "lavfi", "-i",
                 "sine=duration=1", "-c:v", "png", "-pix_fmt", "rgb24", "-c:a", "pcm_s16le", "-shortest"}};
    case Source::TransparentGif: // frames at 0, 0.2, 0.3, 1.2 and 2.0 s; the last one shows 0.8 s
        return {"anim.gif", 2.8,
                {"-f", "lavfi", "-i",
                 "testsrc=size=48x32:rate=10:duration=3,format=rgba,geq=r='r(X,Y)':g='g(X,Y)':b='b(X,Y)'"
                 ":a='if(lt(X,16),0,255)'",
                 "-vf",
                 "select='eq(n,0)+eq(n,2)+eq(n,3)+eq(n,12)+eq(n,20)',split[a][b];"
                 "[a]palettegen=reserve_transparent=1[p];[b][p]paletteuse=alpha_threshold=128",
                 "-fps_mode", "vfr"}};
    case Source::OddSize:
        return {"odd.mkv", 1.0,
                {"-f", "lavfi", "-i", "testsrc=size=213x283:rate=10:duration=1", "-f", "lavfi", "-i",
                 "sine=duration=1", "-c:v", "ffv1", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-shortest"}};
    case Source::SoundOnly:
        // This source has no picture stream; rows using it expect either no picture stream or one
        // that the preset makes itself.
        return {"sound.wav", 1.43, {"-f", "lavfi", "-i", "sine=duration=1.43", "-c:a", "pcm_s16le"}};
    case Source::NoShape4x3: // square pixels, but the file states no pixel shape
        return {"noshape.avi", 1.0,
                {"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25:duration=1", "-f", "lavfi", "-i",
                 "sine=duration=1", "-vf", "setsar=0/1", "-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-c:a",
                 "pcm_s16le", "-shortest"}};
    case Source::NoShapeWide:
        return {"wide.avi", 1.0,
                {"-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=1", "-f", "lavfi", "-i",
                 "sine=duration=1", "-vf", "setsar=0/1", "-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-c:a",
                 "pcm_s16le", "-shortest"}};
    case Source::Plain:
        return {"plain.mkv", 1.0,
                {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=1", "-f", "lavfi", "-i",
                 "sine=duration=1", "-c:v", "ffv1", "-pix_fmt", "yuv420p", "-c:a", "pcm_s16le", "-shortest"}};
    }
    // Reached only for a value outside the listed members; gives an empty spec.
    return {};
}

// One table row: the source, the preset's label as the window lists it, and what the output must
// have. An empty string skips a check or a choice.
struct Case
{
    const char *name;
    Source source;
    const char *preset;
    const char *pixelFormat; // expected; empty: no picture stream
    const char *size = "";   // expected WxH; empty: any even size
    const char *rotation = ""; // transpose value chosen, if any
    const char *chosenSize = "";
    const char *frameRate = ""; // expected r_frame_rate, if checked
    const char *dvdFormat = "";  // "PAL" or "NTSC": dvdauthor must take the output without a warning
    const char *aspect = "";     // expected display aspect ratio, if checked
    bool swfHeader = false;      // the SWF header states the file's length and size
};

// Lets GoogleTest print a case by its name in failure messages.
void PrintTo(const Case &c, std::ostream *os) { *os << c.name; }

// Fields follow Case's order, and trailing fields keep their defaults. The 213x283 source comes
// out 212x282 unless FFV1 keeps it, a rotation by 1 swaps that to 282x212, and a chosen size gives
// that size. DVD rows always give 720x576 or 720x480, even with 1280x720 chosen.
const Case kCases[] = {
    {"RgbToH264", Source::Rgb, "MP4 (h.264 / AAC)", "yuv420p", "64x48"},
    {"RgbToH265", Source::Rgb, "MKV  (h.265 / AAC)", "yuv420p", "64x48"},
    {"RgbToTheora", Source::Rgb, "OGG  (THEORA / FLAC)", "yuv420p", "64x48"},
    {"RgbToMotionJpeg", Source::Rgb, "Motion JPEG (MJPEG / MP3)", "yuvj420p", "64x48"},
    {"RgbKeptByFfv1", Source::Rgb, "FFV1 (FFV1 / ADPCM)", "bgr0", "64x48"},
    {"GifToWebm", Source::TransparentGif, "WEBM  (VP8 / VORBIS)", "yuv420p", "48x32"},
    {"GifToMotionJpeg", Source::TransparentGif, "Motion JPEG (MJPEG / MP3)", "yuvj420p", "48x32"},
    {"GifKeptByMkvFfv1", Source::TransparentGif, "MKV  (FFV1 / PCM S 16 LE)", "bgra", "48x32"},
    {"GifToH264", Source::TransparentGif, "MP4 (h.264 / AAC)", "yuv420p", "48x32"},
    {"OddToXvid", Source::OddSize, "XViD 1.2.2  AVI (XVID / MP3)", "yuv420p", "212x282"},
    {"OddToWmv", Source::OddSize, "WMV 7", "yuv420p", "212x282"},
    {"OddToH265", Source::OddSize, "MP4 (h.265 / AAC)", "yuv420p", "212x282"},
    {"OddRotatedToH264", Source::OddSize, "MKV  (h.264 / AAC)", "yuv420p", "282x212", "1"},
    {"OddToChosenSize", Source::OddSize, "MP4 (h.264 / AAC)", "yuv420p", "320x240", "", "320x240"},
    {"OddKeptByFfv1", Source::OddSize, "FFV1 (FFV1 / ADPCM)", "yuv420p", "213x283"},
    {"SoundToFfv1Avi", Source::SoundOnly, "FFV1 (FFV1 / ADPCM)", ""},
    {"SoundToH264", Source::SoundOnly, "MP4 (h.264 / AAC)", ""},
    {"PalDvd", Source::Plain, "MPEG2 PAL-DVD (MPEG2 / MPEGA)", "yuv420p", "720x576", "", "", "25/1", "PAL", "4:3"},
    {"NtscDvd", Source::Plain, "MPEG2 NTSC-DVD (MPEG2 / MPEGA)", "yuv420p", "720x480", "", "", "30000/1001",
     "NTSC", "4:3"},
    {"SoundToPalDvd", Source::SoundOnly, "MPEG2 PAL-DVD (MPEG2 / MPEGA)", "yuv420p", "720x576", "", "", "25/1",
     "PAL", "4:3"},
    {"SoundToNtscDvd", Source::SoundOnly, "MPEG2 NTSC-DVD (MPEG2 / MPEGA)", "yuv420p", "720x480", "", "",
     "30000/1001", "NTSC", "4:3"},
    {"NoShape4x3ToPalDvd", Source::NoShape4x3, "MPEG2 PAL-DVD (MPEG2 / MPEGA)", "yuv420p", "720x576", "", "",
     "25/1", "PAL", "4:3"},
    {"NoShapeWideToPalDvd", Source::NoShapeWide, "MPEG2 PAL-DVD (MPEG2 / MPEGA)", "yuv420p", "720x576", "", "",
     "25/1", "PAL", "16:9"},
    {"NoShapeWideRotatedToPalDvd", Source::NoShapeWide, "MPEG2 PAL-DVD (MPEG2 / MPEGA)", "yuv420p", "720x576",
     "1", "", "25/1", "PAL", "4:3"},
    {"SoundToSwf", Source::SoundOnly, "SWF  (FLV / MP3)", "yuv420p", "320x240", "", "", "", "", "", true},
    {"PalDvdAgainstOtherRows", Source::OddSize, "MPEG2 PAL-DVD (MPEG2 / MPEGA)", "yuv420p", "720x576", "",
     "1280x720", "25/1"},
};

// What an SWF file's header states.
struct SwfHeader
{
    bool valid = false;
    // Read from bytes 4 to 7, little-endian.
    qint64 fileLength = -1; // the uncompressed length
    double frameRate = 0;
    int frameCount = -1;
};

// Reads an SWF's stated length, frame rate and frame count, inflating a compressed body first; a
// missing, short or foreign file leaves valid false.
SwfHeader readSwfHeader(const QString &file)
{
    SwfHeader h;
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return h;
    QByteArray data = f.readAll();
    // Nine bytes: the 8-byte header plus the first byte of the frame RECT.
    if (data.size() < 9 || !(data.startsWith("FWS") || data.startsWith("CWS")))
        return h;
    // Little-endian 32-bit read at an offset.
    const auto u32 = [](const QByteArray &d, int at) {
        return qint64(quint8(d[at])) | qint64(quint8(d[at + 1])) << 8 | qint64(quint8(d[at + 2])) << 16
               | qint64(quint8(d[at + 3])) << 24;
    };
    h.fileLength = u32(data, 4);
    if (data.startsWith("CWS")) {
        // zlib after the first 8 bytes; qUncompress wants the length first, big-endian.
        const qint64 rest = h.fileLength - 8;
        QByteArray packed;
        // Four bytes, high byte first; for example, a stated length of 1000 gives a prefix of 992.
        for (int shift = 24; shift >= 0; shift -= 8)
            packed += char((rest >> shift) & 0xff);
        // The 8 header bytes stay as they are, so the offsets below match an uncompressed file; if
        // inflating gives nothing, the size check below returns.
        data = data.left(8) + qUncompress(packed + data.mid(8));
    }
    // The frame size: a RECT of 5 + 4 * n bits, n in its first 5 bits.
    if (data.size() < 9)
        return h;
    // Rounded up to whole bytes; for example, n = 15 gives 65 bits, (65 + 7) / 8 = 9 bytes, so the
    // frame rate starts at offset 17.
    const int rectBytes = (5 + 4 * (quint8(data[8]) >> 3) + 7) / 8;
    const int at = 8 + rectBytes;
    if (data.size() < at + 4)
        return h;
    // The low byte is the fraction: bytes 128 and 24 give 24.5.
    h.frameRate = quint8(data[at + 1]) + quint8(data[at]) / 256.0; // 8.8 fixed
    // The frame count is 16 bits, little-endian.
    h.frameCount = quint8(data[at + 2]) | quint8(data[at + 3]) << 8;
    h.valid = true;
    return h;
}

// One output as ffprobe sees it.
struct Probe
{
    QJsonObject video, audio;
    double statedSeconds = -1; // the container's duration; -1: none stated
    double videoSeconds = -1, audioSeconds = -1; // from the packets: first start to last end
};

// Time covered by one stream's packets, from the earliest pts to the latest pts plus its duration,
// skipping packets without pts_time; for example, packets at 0 and 0.9, each 0.1 long, give 1.0.
double packetSpan(const QJsonArray &packets, int streamIndex)
{
    double first = INFINITY, end = -INFINITY;
    for (const QJsonValue &v : packets) {
        const QJsonObject p = v.toObject();
        if (p["stream_index"].toInt() != streamIndex || !p.contains("pts_time"))
            continue;
        const double pts = p["pts_time"].toString().toDouble();
        first = std::min(first, pts);
        end = std::max(end, pts + p["duration_time"].toString().toDouble());
    }
    // With no matching packet, first stays infinite and end minus infinite, so the result is -1.
    return end >= first ? end - first : -1;
}

Probe probe(const QString &ffprobe, const QString &file)
{
    // One call returns each stream's fields, the format's duration and every packet's timing, as
    // JSON.
    const QString json = runTool(ffprobe, {"-v", "error", "-show_entries",
                                           "stream=index,codec_type,pix_fmt,width,height,r_frame_rate,"
                                           "sample_rate,display_aspect_ratio:format=duration:packet=stream_index,pts_time,duration_time",
                                           "-of", "json", file});
    const QJsonObject root = QJsonDocument::fromJson(json.toUtf8()).object();
    Probe p;
    const QJsonArray packets = root["packets"].toArray();
    for (const QJsonValue &v : root["streams"].toArray()) {
        const QJsonObject s = v.toObject();
        // If a file has more than one stream of a kind, the last one listed is kept.
        if (s["codec_type"] == "video") {
            p.video = s;
            p.videoSeconds = packetSpan(packets, s["index"].toInt());
        } else if (s["codec_type"] == "audio") {
            p.audio = s;
            p.audioSeconds = packetSpan(packets, s["index"].toInt());
        }
    }
    bool ok = false;
    // An absent duration does not parse, which leaves statedSeconds at -1.
    const double stated = root["format"].toObject()["duration"].toString().toDouble(&ok);
    if (ok)
        p.statedSeconds = stated;
    return p;
}

// The window fixture, run once for each row of kCases.
class PresetOutputsTest : public EngineWindowTest, public ::testing::WithParamInterface<Case>
{
};

} // namespace

TEST_P(PresetOutputsTest, OutputIsWhatThePresetPromises)
{
    REQUIRE_TOOL(ffmpeg, "ffmpeg");
    REQUIRE_TOOL(ffprobe, "ffprobe");
    const Case &c = GetParam();
    const SourceSpec spec = sourceSpec(c.source);
    const QString source = mediaPath(spec.name);
    int code = -1;
    // Builds the source with ffmpeg; on failure, its output is shown.
    const QString made = runTool(ffmpeg, QStringList{"-v", "error", "-nostdin", "-y"} + spec.ffmpegArgs
                                             + QStringList{source}, &code);
    ASSERT_EQ(code, 0) << made.toStdString();

    // The choices are made before the item is added and the preset chosen; a field's first
    // character tells whether it is set.
    if (*c.chosenSize)
        chooseOutputSize(c.chosenSize);
    if (*c.rotation)
        chooseRotation(c.rotation);
    w->AddFileToList(source);
    TFrKezelorekordF *item = w->itemFrames().last();
    // choosePresetNamed asserts that the label exists; the wrapper stops the test here if it does
    // not.
    ASSERT_NO_FATAL_FAILURE(choosePresetNamed(c.preset));
    convert();
    ASSERT_TRUE(isDone(item)) << item->log()->toPlainText().toStdString();
    const QString output = item->item().ConvertedPath;
    ASSERT_TRUE(QFileInfo(output).size() > 0) << output.toStdString();

    const Probe p = probe(ffprobe, output);
    // Half a second either way, for every length checked.
    const double tolerance = 0.5;
    if (*c.pixelFormat) {
        ASSERT_FALSE(p.video.isEmpty());
        EXPECT_EQ(p.video["pix_fmt"].toString().toStdString(), c.pixelFormat);
        const int width = p.video["width"].toInt(), height = p.video["height"].toInt();
        EXPECT_EQ(QString("%1x%2").arg(width).arg(height).toStdString(), c.size);
        if (!QString(c.preset).contains("FFV1")) // lossless keeps the source's size
            EXPECT_TRUE(width % 2 == 0 && height % 2 == 0) << width << "x" << height;
        if (*c.frameRate)
            EXPECT_EQ(p.video["r_frame_rate"].toString().toStdString(), c.frameRate);
        EXPECT_NEAR(p.videoSeconds, spec.seconds, tolerance);
    } else {
        EXPECT_TRUE(p.video.isEmpty());
    }
    if (!p.audio.isEmpty())
        EXPECT_NEAR(p.audioSeconds, spec.seconds, tolerance);
    // Only the GIF has no sound; every other source, the sound-only one included, must give an
    // audio stream.
    if (c.source != Source::TransparentGif)
        EXPECT_FALSE(p.audio.isEmpty());
    // DVD rows and rows with a checked frame rate expect 48 kHz sound.
    if (c.dvdFormat[0] || c.frameRate[0])
        EXPECT_EQ(p.audio["sample_rate"].toString(), "48000");
    // The length the file states is the length of its streams.
    if (p.statedSeconds >= 0)
        EXPECT_NEAR(p.statedSeconds, std::max(p.videoSeconds, p.audioSeconds), tolerance);

    if (*c.aspect)
        EXPECT_EQ(p.video["display_aspect_ratio"].toString().toStdString(), c.aspect);
    if (c.swfHeader) {
        const SwfHeader h = readSwfHeader(output);
        ASSERT_TRUE(h.valid);
        EXPECT_EQ(h.fileLength, QFileInfo(output).size());
        ASSERT_GT(h.frameRate, 0);
        // Frames divided by rate give the length; for example, 36 frames at 25 per second is 1.44
        // s, near the source's 1.43 s.
        EXPECT_NEAR(h.frameCount / h.frameRate, spec.seconds, tolerance) << h.frameCount << " at " << h.frameRate;
    }

    if (*c.dvdFormat) {
        REQUIRE_TOOL(dvdauthor, "dvdauthor");
        QProcess author;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // dvdauthor takes PAL or NTSC from VIDEO_FORMAT.
        env.insert("VIDEO_FORMAT", c.dvdFormat);
        author.setProcessEnvironment(env);
        author.setProcessChannelMode(QProcess::MergedChannels);
        // No input, and merged output, so that the whole log can be searched for warnings.
        author.setStandardInputFile(QProcess::nullDevice());
        author.start(dvdauthor, {"-o", mediaPath("disc"), "-t", output});
        // Waits up to two minutes.
        ASSERT_TRUE(author.waitForFinished(120000));
        const QString log = QString::fromUtf8(author.readAll());
        EXPECT_EQ(author.exitCode(), 0) << log.toStdString();
        EXPECT_FALSE(log.contains("WARN", Qt::CaseInsensitive)) << log.toStdString();
        EXPECT_FALSE(log.contains("Discontinuity", Qt::CaseInsensitive)) << log.toStdString();
    }
}

// Each case is named by its name field rather than by its index.
INSTANTIATE_TEST_SUITE_P(HostileSources, PresetOutputsTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) { return std::string(info.param.name); });
