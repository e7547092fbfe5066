/*
 * Builds the encoder's argument template as one text from the conversion tab's choices. Each
 * TemplateParts function turns one choice into its option text, or into nothing.
 * buildCommandTemplate strings these together in a fixed order between tabs and blanks, and leaves
 * the placeholders for splitCommandTemplate to fill in later.
 */
#include "core/CommandTemplate.h"

namespace TemplateParts {

namespace {

const QString kTab = QStringLiteral("\t");
const QString kSp = QStringLiteral(" ");
const QString kDq = QStringLiteral("\"");

// Seven equalizer bands that make speech easier to follow.
const QString kSpeechChain = QStringLiteral(
    "equalizer=f=31.5:width_type=o:width=1:g=-12, equalizer=f=63:width_type=o:width=1:g=-6,"
    "equalizer=f=125:width_type=o:width=1:g=-3,equalizer=f=250:width_type=o:width=1:g=-1.5,"
    "equalizer=f=500:width_type=o:width=1:g=-0.7,equalizer=f=1000:width_type=o:width=1:g=-0.25,"
    "equalizer=f=8000:width_type=o:width=3:g=1");

// Low bands (70-90 Hz) raised by `low` dB, the upper ones (100-125 Hz) by `high`.
QString bassChain(const QString &low, const QString &high)
{
    // The whole chain stands in double quotes, so splitting keeps it as the single argument after
    // "-af", with the quotes removed; "2" and "3" give +2 dB at 70 to 90 Hz and +3 dB at 100 to
    // 125 Hz.
    return kSp + "-af" + kSp + kDq
        + "equalizer=f=70:width_type=h:width=1:g=+" + low + kSp + ","
        + "equalizer=f=80:width_type=h:width=2:g=" + low + "," + kSp
        + "equalizer=f=90:width_type=h:width=3:g=" + low + "," + kSp
        + "equalizer=f=100:width_type=h:width=4:g=" + high + "," + kSp
        + "equalizer=f=110:width_type=h:width=5:g=" + high + "," + kSp
        + "equalizer=f=120:width_type=h:width=6:g=" + high + "," + kSp
        + "equalizer=f=125:width_type=h:width=7:g=" + high + kDq + kSp;
}

} // namespace

QString cut(bool cutting)
{
    if (!cutting)
        return {};
    // These come before "-i" in the template, so the encoder takes -ss and -t as options of the
    // input.
    return " -ss " + kCutStartPlaceholder + " -t " + kCutLengthPlaceholder + kSp;
}

QString videoBitrate(const ListChoice &c)
{
    // Row 0 ignores its text: the list's default "50" still gives "-b 900k", while a row with
    // "1200" gives "-b 1200k".
    return c.row == 0 ? QStringLiteral("-b 900k") : "-b " + c.text + "k";
}

QString frameRate(const ListChoice &c) { return "-r " + c.text; }

QString audioBitrate(const ListChoice &c)
{
    return c.row == 0 ? QStringLiteral(" -ab 128k") : " -ab " + c.text + "k";
}

QString sampleRate(const ListChoice &c)
{
    return c.row == 0 ? QStringLiteral(" -ar 44100") : " -ar " + c.text;
}

QString outputSize(const ListChoice &c)
{
    // Row 0 adds no -s option; other rows pass their text, e.g. "640x480", unchanged.
    return c.row == 0 ? QString() : "-s " + c.text;
}

QString maxSize(const ListChoice &c)
{
    // Row 0 ("none") and text that is not a whole number add no limit; "700" gives "-fs 734003200"
    // and "4096" gives 4294967296, hence the 64-bit product.
    if (c.row == 0)
        return {};
    bool ok = false;
    const qint64 megabytes = c.text.toLongLong(&ok);
    if (!ok)
        return {};
    return "-fs " + QString::number(megabytes * 1048576);
}

QString audioFilter(int row)
{
    switch (row) {
    case 1: return bassChain("2", "3");
    case 2: return bassChain("4", "6");
    case 3: return bassChain("6", "9");
    case 4: return bassChain("8", "12");
    // Rows 5 and 7 share the speech chain; row 7 puts the denoiser in front of it, inside the same
    // quoted filter argument.
    case 5: return kSp + "-af" + kSp + kDq + kSpeechChain + kDq;
    // ffmpeg's audio denoiser; a bitstream filter here would damage the
    // encoded audio instead of cleaning it.
    case 6: return kSp + "-af afftdn" + kSp + kSp;
    case 7: return kSp + "-af" + kSp + kDq + "afftdn," + kSpeechChain + kDq;
    default: return {};
    }
}

} // namespace TemplateParts

QString buildCommandTemplate(const TemplateInputs &in)
{
    using namespace TemplateParts;
    const QString T = QStringLiteral("\t");
    const QString S = QStringLiteral(" ");
    QString t;
    t += T + S + S + S;                                            // 1
    t += cut(in.cutting);                          // 2
    // The input placeholder stays a token of its own, so any input path becomes exactly one
    // argument after "-i".
    t += S + T + "-y -i <input_file>" + S + T + T;                 // 3
    t += in.preset.VideoArgs;                                      // 4
    t += S + T + T;                                                // 5
    t += videoBitrate(in.videoBitrate);                            // 6
    t += S + S + T + T;                                            // 7
    t += frameRate(in.frameRate);                                  // 8
    t += S + T + T + S;                                            // 9
    t += in.preset.AudioArgs;                                      // 10
    t += S + T + T;                                                // 11
    t += audioBitrate(in.audioBitrate);                            // 12
    t += S + T + T;                                                // 13
    t += sampleRate(in.sampleRate);                                // 14
    t += S + T + T + "-ac 2" + S + T + T;                          // 15
    t += outputSize(in.outputSize);                                // 16
    t += S + T + T;                                                // 17
    t += maxSize(in.maxSize);                                      // 18
    t += S + T + T;                                                // 19
    t += audioFilter(in.audioFilterRow);                           // 20
    // The logo placeholder stands alone as a token and takes the filter arguments, possibly none;
    // the output placeholder comes last, as the encoder's output file.
    t += S + T + T + S + T + T + "<logo_string>" + S + T + T + "<output_file>" + S + S + T; // 21
    return t;
}
