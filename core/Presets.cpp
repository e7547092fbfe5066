/*
 * Builds the fixed row lists of the conversion settings (presets, rotations, frame rates,
 * bitrates, sizes, sample rates, audio filters, size caps) and keeps the encoder names the
 * installed ffmpeg reports. loadInstalledEncoders() runs "ffmpeg -hide_banner -encoders" and fills
 * a file-scope set; installedEncodersLoaded() and installedFfmpegHasEncoder() read that set, the
 * latter answering false until it is filled. withAvailableAudioEncoder() takes such a check to
 * fall back from libfdk_aac to aac.
 */
#include "core/Presets.h"

#include "platform/ToolLookup.h"

#include "common/OutputTail.h"
#include "common/ProcessJob.h"

#include <QStringList>
#include <QRegularExpression>
#include <optional>

namespace Presets {

namespace {

// Audio arguments shared by most presets: three blanks before "-vsync" and a
// trailing blank, both part of the text.
const QString kAac = QStringLiteral("-acodec aac   -vsync 1 -async 1 ");
const QString kMp3 = QStringLiteral("-acodec libmp3lame   -vsync 1 -async 1 ");

} // namespace

QList<PresetRow> presetRows(const QString &onlyAudioText)
{
    // TVideoAudioCodecs takes the audio text first, then the video text and the extension, the
    // reverse of the order row() is given them in.
    auto row = [](const QString &label, const QString &video, const QString &audio,
                  const QString &ext) { return PresetRow{label, TVideoAudioCodecs{audio, video, ext}}; };
    return {
        row("WMV 7", "-vcodec wmv1", "-acodec wmav1   -vsync 1 -async 1 ", "wmv"),
        row("WMV 8", "-vcodec wmv2", "-acodec wmav2   -vsync 1 -async 1 ", "wmv"),
        row("MP4 (MPEG-4 / AAC)", "-vcodec mpeg4", kAac, "mp4"),
        row("MP4 (h.265 / AAC)", "-vcodec libx265", kAac, "mp4"),
        row("MP4 (h.264 / AAC)", "-vcodec libx264", kAac, "mp4"),
        row("MOV (MPEG-4 / AAC)", "-vcodec mpeg4", kAac, "mov"),
        row("MOV (h.265 / AAC)", " -vcodec libx265", kAac, "mov"),
        row("MOV (h.264 / AAC)", " -vcodec libx264", kAac, "mov"),
        row("MPEG2 (MPEG2 / MPEGA)", "", "", "mpg"),
        row("MPEG2 PAL-DVD (MPEG2 / MPEGA)", "-target pal-dvd", "-acodec mp2   -vsync 1 -async 1", "mpg"),
        row("MPEG2 NTSC-DVD (MPEG2 / MPEGA)", "-target ntsc-dvd", "-acodec mp2   -vsync 1 -async 1 ", "mpg"),
        row("FFV1 (FFV1 / ADPCM)", "-vcodec ffv1", "-acodec adpcm_ms   -vsync 1 -async 1 ", "avi"),
        row("M4V (MPEG-4 / AAC)", "-vcodec mpeg4", kAac, "m4v"),
        row("M4V (h.264 / AAC)", "-vcodec libx264", kAac, "m4v"),
        row("FLV (h.264 / AAC)", "-vcodec libx264", "-acodec aac   -vsync 1 -async 1", "flv"),
        row("DivX 3 AVI (MSMPEG4 / MP3)", "-vcodec msmpeg4", kMp3, "avi"),
        row("XViD 1.2.2  AVI (XVID / MP3)", "-vcodec libxvid", kMp3, "avi"),
        row("Motion JPEG (MJPEG / MP3)", "-vcodec mjpeg", "-acodec libmp3lame", "avi"),
        row("FLV1 (FLV / MP3)", "-vcodec flv", kMp3, "flv"),
        row("SWF  (FLV / MP3)", "-vcodec flv", kMp3, "swf"),
        row("OGG  (THEORA / FLAC)", "-vcodec libtheora", "-acodec flac   -vsync 1 -async 1 ", "ogg"),
        row("WEBM  (VP8 / VORBIS)",
            "-vcodec libvpx -speed 15 -quality realtime -cpu-used 0 -vsync 2 -f webm   -async 441000  ",
            "-acodec libvorbis   -vsync 1 -async 1 ", "webm"),
        row("MKV  (FFV1 / PCM S 16 LE)", "-vcodec ffv1", "-acodec pcm_s16le", "mkv"),
        row("MKV  (h.265 / AAC)", "-vcodec libx265", kAac, "mkv"),
        row("MKV  (h.264 / AAC)", "-vcodec libx264", kAac, "mkv"),
        row(onlyAudioText + " (MP3)", " -vn ", "-acodec libmp3lame", "mp3"),
        row(onlyAudioText + " (AAC)(Ab:64kBps/Sr:44100)", " -vn ", "-acodec libfdk_aac", "m4a"),
    };
}

QList<RotationRow> rotationRows()
{
    // Each row pairs a label with its value text, 0 to 3.
    return {
        {"90 CounterCLockwise and Vertical Flip", {"0"}},
        {"90 Clockwise", {"1"}},
        {"90 CounterClockwise", {"2"}},
        {"90 Clockwise and Vertical Flip", {"3"}},
    };
}

QStringList frameRateRows()
{
    return {"12.5", "14.985", "15", "23.976", "24", "25", "29.97", "30", "31.1",
            "33.6", "33.7", "50", "59.94", "60", "62.2", "70", "72.3", "75",
            "84.3", "100", "120", "128", "136", "256", "300"};
}

// Each row adds the step of the first band whose upTo is at least the running value (the last band
// when none is), so a value equal to upTo still takes that band's step: with {4000, 50} first,
// 4000 goes on to 4050. Rows stop after `steps` rows or once the value has reached stopAt; empty
// bands give no rows.
QStringList steppedBitrateRows(int steps, const QList<BitrateBand> &bands, qint64 stopAt)
{
    QStringList rows;
    qint64 value = 0;
    // stopAt is checked before each step is added, so the last row may lie past it.
    for (int i = 0; i < steps && value < stopAt && !bands.isEmpty(); ++i) {
        auto band = bands.cbegin();
        // The search starts from the first band on every step and stops at the first upTo not
        // below the value, so the bands must come in rising upTo order.
        while (band + 1 != bands.cend() && value > band->upTo)
            ++band;
        value += band->step;
        rows << QString::number(value);
    }
    return rows;
}

QStringList videoBitrateRows()
{
    // 250 steps, but the value stops growing once it reaches 820000, so only
    // 219 rows come out.
    const qint64 open = std::numeric_limits<qint64>::max();
    // The rows run 50 to 4050 by 50 (81 rows), 4250 to 10050 by 200 (30), 11050 to 40050 by 1000
    // (30) and 50050 to 820050 by 10000 (78), the last one past the stop value.
    return steppedBitrateRows(250, {{4000, 50}, {10000, 200}, {40000, 1000}, {open, 10000}}, 820000);
}

QStringList outputSizeRows()
{
    // Row 0 is "auto"; the others are width x height texts.
    return {"auto", "128x96", "128x196", "176x144", "160x120", "176x144", "320x200",
            "320x240", "352x288", "352x576", "352x480", "640x480", "640x350", "704x576",
            "720x480", "720x576", "800x600", "852x480", "854x480", "960x540", "1024x768",
            "1280x720", "1440x1024", "1440x1080", "1600x1200", "1920x1080", "2560x1920",
            "2048x1080", "2880x2048", "3672x1536", "3840x1606", "4096x2304"};
}

QStringList audioBitrateRows()
{
    return {"auto", "16", "24", "32", "40", "48", "56", "64", "80",
            "96", "112", "128", "160", "192", "224", "256", "320"};
}

QStringList sampleRateRows()
{
    return {"auto", "16000", "22050", "24000", "32000", "44100", "48000"};
}

QStringList audioFilterRows()
{
    return {"none",
            "Bass boost low",
            "Bass boost medium",
            "Bass boost high",
            "Bass boost extreme",
            "Understandable speech",
            "Noise filter (talking)",
            "Noise filter + clear speech (talking)"};
}

QStringList maxSizeRows()
{
    // 101 rows: "none", then 50 to 5000 in steps of 50.
    QStringList rows{"none"};
    for (int i = 1; i <= 100; ++i)
        rows << QString::number(50 * i);
    return rows;
}

// Leaves the arguments as they are unless they name libfdk_aac as a whole word and hasEncoder
// denies it; then every such word becomes aac, so "-acodec libfdk_aac" turns into "-acodec aac".
// The replace works on a copy, since QString::replace changes the string it is called on.
QString withAvailableAudioEncoder(const QString &audioArgs,
                                  const std::function<bool(const QString &)> &hasEncoder)
{
    static const QString fdk = QStringLiteral("libfdk_aac");
    static const QRegularExpression fdkWord(QStringLiteral("\\blibfdk_aac\\b"));
    if (!audioArgs.contains(fdkWord) || hasEncoder(fdk))
        return audioArgs;
    return QString(audioArgs).replace(fdkWord, QStringLiteral("aac"));
}

// The multiline option anchors the pattern at each line; legend lines, whose word after the six
// letters is "=", are dropped, and a name seen twice is kept once by the set.
QSet<QString> parseEncoderList(const QString &ffmpegOutput)
{
    // Lines such as " A..... aac                  AAC (Advanced Audio Coding)":
    // six capability letters or dots, then the name.
    static const QRegularExpression line(QStringLiteral("^\\s*[VASFXBD.]{6}\\s+(\\S+)"),
                                         QRegularExpression::MultilineOption);
    QSet<QString> names;
    for (auto it = line.globalMatch(ffmpegOutput); it.hasNext();) {
        const QString name = it.next().captured(1);
        if (name != QLatin1String("="))
            names.insert(name);
    }
    return names;
}

namespace {
// Unset until a load ends with a list, an overflow or no ffmpeg found; a failed or stopped run
// leaves it unset so the next call asks again.
std::optional<QSet<QString>> g_encoders; // set once the list is in
// Set for the length of a load, so a second call meanwhile returns at once, before the list is in.
bool g_loading = false;
} // namespace

QCoro::Task<> loadInstalledEncoders()
{
    if (g_encoders || g_loading)
        co_return;
    g_loading = true;
    QSet<QString> names;
    const QString ffmpeg = findTool(QStringLiteral("ffmpeg"));
    if (!ffmpeg.isEmpty()) {
        ProcessJob job(64 * 1024);
        // An honest list is a few tens of KiB; a child that floods its
        // output is stopped at the cap and counts as no answer.
        CappedText output;
        // The handler keeps a plain pointer to the job, which lives until the block ends, after
        // the awaited run.
        ProcessJob *running = &job;
        job.setChunkHandler([&output, running](const QString &chunk) {
            output.append(chunk);
            if (output.overflowed())
                running->stop();
        });
        QStringList args;
        args << QStringLiteral("-hide_banner") << QStringLiteral("-encoders");
        const ProcessOutcome end = co_await job.run(ffmpeg, args);
        // Cleared as soon as the run ends, before any outcome is looked at, so every exit below
        // leaves loading off.
        g_loading = false;
        if (output.overflowed()) {
            qWarning("%s -encoders wrote more than %lld characters: no encoder list, its encoders count as unknown.",
                     qPrintable(ffmpeg), static_cast<long long>(kParsedOutputCap));
            // The empty set marks the list as loaded, so installedFfmpegHasEncoder() answers false
            // for every name.
            g_encoders = names; // not asked again in this run
            co_return;
        }
        if (!end.succeeded())
            co_return; // stopped or failed: asked again next time
        names = parseEncoderList(output.text());
    }
    g_encoders = names;
    g_loading = false;
}

bool installedEncodersLoaded() { return g_encoders.has_value(); }

// False both for a name not listed and before any list is in.
bool installedFfmpegHasEncoder(const QString &name)
{
    return g_encoders && g_encoders->contains(name);
}

QStringList toolFrameSizeRows()
{
    // Frame sizes without an "auto" row, streamed into the list one text at a time.
    return QStringList() << QStringLiteral("128x196") << QStringLiteral("160x120")
                         << QStringLiteral("176x144") << QStringLiteral("320x200")
                         << QStringLiteral("320x240") << QStringLiteral("352x288")
                         << QStringLiteral("640x480") << QStringLiteral("640x350")
                         << QStringLiteral("704x576") << QStringLiteral("720x480")
                         << QStringLiteral("720x576") << QStringLiteral("800x600")
                         << QStringLiteral("852x480") << QStringLiteral("1024x768")
                         << QStringLiteral("1280x720") << QStringLiteral("1440x1024")
                         << QStringLiteral("1440x1080") << QStringLiteral("1600x1200")
                         << QStringLiteral("1920x1080") << QStringLiteral("2880x2048");
}

} // namespace Presets
