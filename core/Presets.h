#pragma once
#include <QList>
#include <QMetaType>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>
#include <functional>
#include <limits>
#include <qcoro/qcorotask.h>

// One format preset: the encoder's audio and video arguments, put into the
// command template unchanged, and the output file's extension (no dot).
struct TVideoAudioCodecs
{
    QString AudioArgs;
    QString VideoArgs;
    QString Extension;
};

// One rotation: the value of the encoder's transpose video filter, "0".."3".
struct TRotateVideo
{
    QString TransposeValue;
};

// The records travel as the row data of their list rows, so a row leads to
// its record for as long as the list lives.
Q_DECLARE_METATYPE(TVideoAudioCodecs)
Q_DECLARE_METATYPE(TRotateVideo)

struct PresetRow
{
    QString label;
    TVideoAudioCodecs codecs;
};

struct RotationRow
{
    QString label;
    TRotateVideo rotation;
};

namespace Presets {

// Row 0 texts of the lists whose first row has no record.
inline const QString kNoPresetRow = QStringLiteral("-- Audio  & Video Codecs --");
inline const QString kNoRotationRow = QStringLiteral("No rotation");

// Preset rows 1 to 27, in list order. `onlyAudioText` is the language text
// that starts the labels of the two audio-only rows (26, 27).
QList<PresetRow> presetRows(const QString &onlyAudioText);
// Rotation rows 1 to 4, in list order.
QList<RotationRow> rotationRows();

// A stepped bitrate list: each of `steps` steps adds the step of the first
// band whose limit the running value has not passed (the last band's limit
// is never passed) and gives one row; the list ends once the value reaches
// `stopAt`.
struct BitrateBand
{
    qint64 upTo;
    int step;
};
QStringList steppedBitrateRows(int steps, const QList<BitrateBand> &bands,
                               qint64 stopAt = std::numeric_limits<qint64>::max());

// The value lists, row 0 first.
QStringList frameRateRows();    // CbFps, 25 rows
QStringList videoBitrateRows(); // vbr, 219 generated rows ("50" .. "820050")
QStringList outputSizeRows();   // CbSampler, 32 rows
// The 20 frame sizes that the editor's and the camera's size lists offer
// after their own first row.
QStringList toolFrameSizeRows();
QStringList audioBitrateRows(); // bitrate, 17 rows
QStringList sampleRateRows();   // sample, 7 rows
QStringList audioFilterRows();  // CmbBastBoost, 8 rows
QStringList maxSizeRows();      // CbDaeabol, "none" + 100 rows
// The row that the creation work selects in vbr before the restore ("800").
constexpr int kDefaultVideoBitrateRow = 15;

// The AAC-only preset names libfdk_aac, which many ffmpeg builds lack (it is
// not free software). Returns `audioArgs` with libfdk_aac replaced by ffmpeg's
// own "aac" when `hasEncoder("libfdk_aac")` says no; other arguments come back
// unchanged and `hasEncoder` is then not asked.
QString withAvailableAudioEncoder(const QString &audioArgs,
                                  const std::function<bool(const QString &)> &hasEncoder);

// Encoder names in the output of "ffmpeg -hide_banner -encoders".
QSet<QString> parseEncoderList(const QString &ffmpegOutput);
// Asks the installed ffmpeg (program folder, then PATH) for its encoders,
// once per run, as an awaited job.
QCoro::Task<> loadInstalledEncoders();
bool installedEncodersLoaded();
// Whether the installed ffmpeg lists `name`; false until the list is in.
bool installedFfmpegHasEncoder(const QString &name);


} // namespace Presets
