#pragma once
#include "core/SourceStreams.h"
#include "editor/TEditedElement.h"

#include <QString>
#include <QStringList>

// The editor's render rules without a window: the two passes (each clip cut
// and filtered into a work clip, then all work clips joined into the output)
// and their encoder argument lists, the output naming and the checks that
// come before a render.

// The render settings of the setup window, as read at the start of a pass.
struct RenderSetup
{
    QString frameSize;    // the chosen output size ("800x600")
    QString fps;          // the chosen frame rate ("29.97")
    QString bitrate;      // the chosen bitrate in kbit/s ("900")
    int processType = -1; // 0 DivX, 1 MPEG, -1 none chosen
    QString outputFolder; // the output folder, as typed
    bool sendToList = false;
};

enum class RenderPass { DivX, Mpeg };

namespace EditorRender {

// ".avi" for the DivX pass, ".mpg" for the MPEG pass.
QString extension(RenderPass pass);

// Whether a render can start with these settings: not when the output
// folder is empty or missing, the bitrate is not a whole number, or no pass
// is chosen (the render then shows kFirstSetup).
bool setupUsable(const RenderSetup &setup);
inline const QString kFirstSetup = QStringLiteral("Please, first setup!");

// The prefix after a render: `prefix` + "_" + `count`.
QString nextPrefix(const QString &prefix, int count);
inline const QString kPrefixCaption = QStringLiteral("Video output prefix");
inline const QString kDefaultPrefix = QStringLiteral("VideoEdition");

// Seconds from tenths, in single precision, as the passes add them up.
float seconds(qint64 tenths);
// A number of seconds in fixed notation with six decimals and a point,
// whatever the locale ("12.300000").
QString number(float value);

// The first frame of a clip's fade-out: 35 frames that end at the clip's
// end at 25 frames a second; 0 for a clip shorter than that.
qint64 fadeOutFrame(qint64 durationTenths);

// The clip's video filter (fades, mirror, deshake), one argument, or empty
// when no effect is on.
QString clipFilter(const TEditedElement &clip);

// The work clip of the timeline's `position`-th clip (counted from 1).
QString workClip(const QString &workFolder, int position, RenderPass pass);

// Every work clip has one video and one audio stream, so the join never
// stops at a clip that lacks one: a source without sound gets a silent
// track, one without a picture a black picture of the setup's size and rate.
enum class CutInput { AsIs, AddSilence, AddBlackPicture };
CutInput cutInputFor(const SourceStreams &source);

// How long the clip's work clip can be: its length, less what lies past
// the end of a source of known length.
double expectedClipSeconds(const TEditedElement &clip, const SourceStreams &source);
// A join that made more than a second less than its clips lost a part.
bool joinCutShort(double madeSeconds, double expectedSeconds);
// The length of the file that ffmpeg made, from the "time=" of its final
// summary line (the one with "Lsize="); -1 when the output holds none.
double summarySeconds(const QString &output);

// Arguments of one clip's cut into `workFile`.
QStringList cutArguments(RenderPass pass, const TEditedElement &clip, const RenderSetup &setup,
                         CutInput input, const QString &workFile);

// Arguments of the join of `workFiles` (in timeline order) into `output`,
// with `soundTrack` under the whole when its trimmed text is not empty. The
// join runs in the work clips' folder and names them without their folder,
// so nothing in the program folder's path can split the "concat:" list.
QStringList joinArguments(RenderPass pass, float totalSeconds, const QString &soundTrack,
                          const QStringList &workFiles, const RenderSetup &setup,
                          const QString &output);

// The join's input of the work clips: "concat:" + each file name and "|".
QString concatInput(const QStringList &workFiles);

// The output file: the output folder, "/", the prefix and the extension.
QString outputPath(const RenderSetup &setup, const QString &prefix, RenderPass pass);

// ---- picture videos ----
// The work file convert writes (a fixed name: convert reads "%d" in
// output names as a frame number).
QString pictureWorkFile(const QString &workFolder);
// The picture video with its silent track: work folder + picture name + "To2.mpg".
QString pictureVideo(const QString &workFolder, const QString &picturePath);
QStringList convertArguments(const QString &picturePath, const QString &workFile);
QStringList blankTrackArguments(const QString &blankTrack, const QString &workFile,
                                const QString &output);

// ---- help page and sound track ----
// The help page on the web service, or empty when the base address is not
// usable.
QString helpPage(const QString &webServiceBase);
QString helpQuestion(const QString &page); // "Open " + page + " ?"

// The sound track after a choice of `names`: the last one that names an
// existing file, or `current` when none does.
QString chosenSoundTrack(const QStringList &names, const QString &current);

} // namespace EditorRender
