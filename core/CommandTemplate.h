#pragma once
#include "core/Presets.h"

#include <QString>

// The chosen row of one value list: its row number and its text.
struct ListChoice
{
    int row = 0;
    QString text;
};

// Everything the encoder's command template is made of, as read from the
// conversion tab. Left as they are, the lists stand on their first rows.
struct TemplateInputs
{
    TVideoAudioCodecs preset;
    bool cutting = false; // the cut values themselves are filled in with the paths
    ListChoice videoBitrate{0, QStringLiteral("50")};   // vbr
    ListChoice frameRate{0, QStringLiteral("12.5")};    // CbFps
    ListChoice audioBitrate{0, QStringLiteral("auto")}; // bitrate
    ListChoice sampleRate{0, QStringLiteral("auto")};   // sample
    ListChoice outputSize{0, QStringLiteral("auto")};   // CbSampler
    ListChoice maxSize{0, QStringLiteral("none")};      // CbDaeabol
    int audioFilterRow = 0;  // CmbBastBoost
};

// The separate parts of the template; an empty text where the row adds none.
namespace TemplateParts {
// " -ss <cut_start> -t <cut_length> " when cutting: each value typed into the
// cut fields is filled in later as exactly one argument, like a path, so no
// blank or quote typed there can add or swallow arguments.
QString cut(bool cutting);
QString videoBitrate(const ListChoice &c); // row 0 gives "-b 900k"
QString frameRate(const ListChoice &c);
QString audioBitrate(const ListChoice &c); // row 0 gives " -ab 128k"
QString sampleRate(const ListChoice &c);   // row 0 gives " -ar 44100"
QString outputSize(const ListChoice &c);
QString maxSize(const ListChoice &c);      // MB in bytes, beyond 32 bits
QString audioFilter(int row);
} // namespace TemplateParts

// The placeholders of the cut values.
inline const QString kCutStartPlaceholder = QStringLiteral("<cut_start>");
inline const QString kCutLengthPlaceholder = QStringLiteral("<cut_length>");

// The argument template for the encoder with the placeholders
// "<input_file>", "<logo_string>" and "<output_file>" (and the cut ones). Its tabs and blanks are
// kept exactly, since log lines and stored templates show it as it stands;
// splitCommandTemplate turns it into arguments.
QString buildCommandTemplate(const TemplateInputs &in);
