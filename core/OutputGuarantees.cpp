#include "core/OutputGuarantees.h"

#include <QList>
#include <cmath>
#include <optional>

namespace {

// The spellings ffmpeg takes for each option the rules look at.
const QStringList kVideoCodec{"-vcodec", "-c:v", "-codec:v"};
const QStringList kAudioCodec{"-acodec", "-c:a", "-codec:a"};
const QStringList kSize{"-s", "-s:v"};
const QStringList kFrameRate{"-r", "-r:v"};
const QStringList kSampleRate{"-ar", "-ar:a"};
const QStringList kChannels{"-ac", "-ac:a"};
const QStringList kVideoBitrate{"-b", "-b:v"};
const QStringList kAudioBitrate{"-ab", "-b:a"};
const QStringList kVideoFilter{"-vf", "-filter:v"};
const QStringList kPixelFormat{"-pix_fmt", "-pix_fmt:v"};
const QStringList kFrameRateMode{"-fps_mode", "-fps_mode:v"};
// Options that take no value.
const QStringList kFlags{"-vn", "-an", "-sn", "-dn", "-y", "-n", "-shortest"};

// Video codecs that keep every pixel as the source has it.
const QStringList kLossless{"ffv1", "huffyuv", "ffvhuff", "utvideo", "rawvideo", "png"};

// Keeps the top left even-sized part of the picture: an odd width or height
// loses one column or row, an even size passes untouched.
const QString kEvenSize = QStringLiteral("crop=trunc(iw/2)*2:trunc(ih/2)*2:0:0");

// The DVD's limits: ffmpeg's own DVD targets cap the video at 9000 kbit/s;
// MPEG-1 Layer II audio on a DVD runs at one of these rates (kbit/s).
constexpr qint64 kDvdMaxVideoBitrate = 9000000;
constexpr int kDvdMp2Bitrates[] = {64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};

// A DVD allows the display aspects 4:3 and 16:9 only. ffmpeg's setdar
// filter sees the picture as the source and the rotation give it (its
// "dar" counts an unknown pixel shape as square) and states 16:9 from a
// shape of 16:10 on; the scaling to the DVD's size that follows keeps the
// display aspect.
const QString kDvdAspect = QStringLiteral("setdar=dar=if(gte(dar\\,1.6)\\,16/9\\,4/3)");

// A still black picture, when a format needs one and the source has none:
// lavfi's colour source at the run's size and rate, ended with the sound.
const QString kBlackPictureSize = QStringLiteral("320x240");
const QString kBlackPictureRate = QStringLiteral("25");

// ffmpeg's Microsoft ADPCM encoder writes blocks of this many bytes.
constexpr int kAdpcmMsBlockBytes = 1024;

struct Option
{
    QString name;
    QString value;
    bool hasValue = false;
};

// The output options of one run, in order.
class OutputOptions
{
public:
    explicit OutputOptions(const QStringList &tokens)
    {
        for (int i = 0; i < tokens.size(); ++i) {
            const QString &t = tokens[i];
            if (t.startsWith(u'-') && t.size() > 1 && !kFlags.contains(t) && i + 1 < tokens.size())
                m_options << Option{t, tokens[++i], true};
            else
                m_options << Option{t, QString(), false};
        }
    }

    QStringList tokens() const
    {
        QStringList out;
        for (const Option &o : m_options) {
            out << o.name;
            if (o.hasValue)
                out << o.value;
        }
        return out;
    }

    bool has(const QStringList &names) const { return find(names) >= 0; }
    // The value of the last of these options (ffmpeg takes the last one).
    QString last(const QStringList &names) const
    {
        const int i = find(names);
        return i >= 0 ? m_options[i].value : QString();
    }
    void remove(const QStringList &names)
    {
        m_options.removeIf([&names](const Option &o) { return names.contains(o.name); });
    }
    // Every one of these options gets `value`; with none, the first name is
    // added with it.
    void set(const QStringList &names, const QString &value)
    {
        bool found = false;
        for (Option &o : m_options)
            if (names.contains(o.name)) {
                o.value = value;
                found = true;
            }
        if (!found)
            add(names.first(), value);
    }
    void add(const QString &name, const QString &value) { m_options << Option{name, value, true}; }
    void addFlag(const QString &name) { m_options << Option{name, QString(), false}; }
    QString *lastValue(const QStringList &names)
    {
        const int i = find(names);
        return i >= 0 ? &m_options[i].value : nullptr;
    }

private:
    int find(const QStringList &names) const
    {
        for (int i = int(m_options.size()) - 1; i >= 0; --i)
            if (names.contains(m_options[i].name))
                return i;
        return -1;
    }

    QList<Option> m_options;
};

// "900k", "1.5M" or "128000" in bits per second.
std::optional<qint64> bitsPerSecond(const QString &text)
{
    QString number = text.trimmed();
    double factor = 1;
    if (number.endsWith(u'k', Qt::CaseInsensitive)) {
        factor = 1000;
        number.chop(1);
    } else if (number.endsWith(u'M')) {
        factor = 1000000;
        number.chop(1);
    }
    bool ok = false;
    const double value = number.toDouble(&ok);
    if (!ok || value < 0)
        return std::nullopt;
    return qint64(std::llround(value * factor));
}

// The filter graph `graph` with `filter` after its last filter: before the
// graph's output label where it ends with one ("...overlay=0:0[out]").
QString appendFilter(const QString &graph, const QString &filter)
{
    if (graph.trimmed().isEmpty())
        return filter;
    if (graph.endsWith(u']')) {
        const qsizetype label = graph.lastIndexOf(u'[');
        if (label > 0)
            return graph.left(label) + u',' + filter + graph.mid(label);
    }
    return graph + u',' + filter;
}

// `filter` at the end of the run's one video filter chain.
void appendVideoFilter(OutputOptions &o, const QString &filter)
{
    if (QString *graph = o.lastValue(kVideoFilter))
        *graph = appendFilter(*graph, filter);
    else
        o.add(QStringLiteral("-vf"), filter);
}

void keepDvdStandard(OutputOptions &o, bool pal)
{
    // The options that the rows may have set against the standard go; the
    // standard's own values take their place.
    o.remove(kSize + kFrameRate + kSampleRate);
    o.add(QStringLiteral("-s"), pal ? QStringLiteral("720x576") : QStringLiteral("720x480"));
    o.add(QStringLiteral("-r"), pal ? QStringLiteral("25") : QStringLiteral("30000/1001"));
    o.add(QStringLiteral("-ar"), QStringLiteral("48000"));

    if (const auto video = bitsPerSecond(o.last(kVideoBitrate)); video && *video > kDvdMaxVideoBitrate)
        o.set(kVideoBitrate, QString::number(kDvdMaxVideoBitrate / 1000) + u'k');

    if (o.last(kAudioCodec) == u"mp2") {
        // Without an audio bitrate the DVD target's own (for AC-3) would apply.
        const qint64 asked = bitsPerSecond(o.last(kAudioBitrate)).value_or(448000);
        int allowed = kDvdMp2Bitrates[std::size(kDvdMp2Bitrates) - 1];
        for (const int rate : kDvdMp2Bitrates)
            if (qint64(rate) * 1000 >= asked) {
                allowed = rate;
                break;
            }
        if (asked != qint64(allowed) * 1000)
            o.set(kAudioBitrate, QString::number(allowed) + u'k');
    }
}

// Microsoft ADPCM has a fixed bitrate for its sample rate and channels, but
// the container states whatever bitrate the options gave (128 kbit/s by
// default), and players take the length from it.
void stateAdpcmMsBitrate(OutputOptions &o)
{
    bool rateOk = false, channelsOk = false;
    const int rate = o.last(kSampleRate).toInt(&rateOk);
    const int channels = o.last(kChannels).toInt(&channelsOk);
    if (!rateOk || !channelsOk || rate <= 0 || channels < 1 || channels > 2)
        return; // the source's own values: unknown here
    const int samplesPerBlock = (kAdpcmMsBlockBytes - 7 * channels) * 2 / channels + 2;
    const qint64 bitrate = std::llround(double(rate) * kAdpcmMsBlockBytes * 8 / samplesPerBlock);
    o.remove(kAudioBitrate);
    o.add(QStringLiteral("-b:a"), QString::number(bitrate));
}

// One run's argument list in its parts.
struct Run
{
    int firstOutputOption = -1; // after "-i" and the source
    OutputOptions options;
    QString output;

    // Nothing when the list holds no "-i" with a source and an output after it.
    static std::optional<Run> of(const QStringList &args)
    {
        const int input = int(args.lastIndexOf(QStringLiteral("-i")));
        if (input < 0 || input + 2 >= args.size())
            return std::nullopt;
        const int first = input + 2;
        return Run{first, OutputOptions(args.mid(first, args.size() - 1 - first)), args.last()};
    }

    bool keepsVideo() const
    {
        return !options.has({QStringLiteral("-vn")}) && options.last(kVideoCodec) != u"copy";
    }
    QString dvdTarget() const
    {
        const QString target = options.last({QStringLiteral("-target")});
        return target == u"pal-dvd" || target == u"ntsc-dvd" ? target : QString();
    }
    bool needsPicture() const
    {
        const bool swf = options.last({QStringLiteral("-f")}) == u"swf"
                         || output.endsWith(QStringLiteral(".swf"), Qt::CaseInsensitive);
        return keepsVideo() && (swf || !dvdTarget().isEmpty());
    }
};

// The still black picture as one more input after the source's, and the
// options that make it the run's video, ended with the sound.
QStringList addBlackPicture(const QStringList &inputs, OutputOptions &o)
{
    const int source = int(inputs.count(QStringLiteral("-i"))) - 1;
    const QString size = o.has(kSize) ? o.last(kSize) : kBlackPictureSize;
    const QString rate = o.has(kFrameRate) ? o.last(kFrameRate) : kBlackPictureRate;
    o.add(QStringLiteral("-map"), QString::number(source + 1) + QStringLiteral(":v:0"));
    o.add(QStringLiteral("-map"), QString::number(source) + QStringLiteral(":a:0"));
    o.addFlag(QStringLiteral("-shortest"));
    return {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
            QStringLiteral("color=c=black:s=") + size + QStringLiteral(":r=") + rate};
}

} // namespace

bool outputNeedsPicture(const QStringList &args)
{
    const std::optional<Run> run = Run::of(args);
    return run && run->needsPicture();
}

QStringList withOutputGuarantees(const QStringList &args, const SourceStreams &source)
{
    std::optional<Run> run = Run::of(args);
    if (!run)
        return args;
    OutputOptions &o = run->options;
    QStringList inputs = args.mid(0, run->firstOutputOption);

    const QString videoCodec = o.last(kVideoCodec);
    const bool keepsVideo = run->keepsVideo();
    const bool needsPicture = run->needsPicture();
    const QString target = run->dvdTarget();
    if (!target.isEmpty())
        keepDvdStandard(o, target == u"pal-dvd");
    if (!target.isEmpty() && keepsVideo)
        appendVideoFilter(o, kDvdAspect);
    if (needsPicture && source.known && source.audio && !source.video)
        inputs += addBlackPicture(inputs, o);

    if (keepsVideo && !kLossless.contains(videoCodec)) {
        if (!o.has(kPixelFormat))
            o.add(QStringLiteral("-pix_fmt"),
                  videoCodec == u"mjpeg" ? QStringLiteral("yuvj420p") : QStringLiteral("yuv420p"));
        // A chosen size is even already, and ffmpeg scales to it last.
        if (!o.has(kSize))
            appendVideoFilter(o, kEvenSize);
    }
    if (keepsVideo && !o.has(kFrameRateMode))
        o.add(QStringLiteral("-fps_mode:v"), QStringLiteral("cfr"));

    if (o.last(kAudioCodec) == u"adpcm_ms")
        stateAdpcmMsBitrate(o);

    return inputs + o.tokens() + QStringList{run->output};
}
