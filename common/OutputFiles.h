#pragma once
#include <QString>
#include <QStringView>

class QIODevice;

// Names of the files a tool run makes.

// The hidden name a tool writes before its result is put in place: beside
// the result (so putting it there is a rename on one file system), with the
// result's extension last, since tools choose the format by it.
QString temporaryOutputPath(const QString &outputPath);

// `base` when no file `base` + `extension` exists, else the first free of
// `base` + "-2", "-3", ...
QString freeBaseName(const QString &base, const QString &extension);

// `path` when no such file exists, else the first free of "<name>-2.<ext>",
// "<name>-3.<ext>", ... in the same folder. Runs whose names the program
// makes up use it, so they never replace an earlier file.
QString unusedFileName(const QString &path);

// Whether a prefix the user typed may start an output name: it becomes part
// of a file name in the output folder, so a "/" would write outside it.
bool outputPrefixAllowed(const QString &prefix);

// Whether a tool's output says that writing its result failed: ffmpeg and
// mencoder exit 0 when the disk fills while they close the file.
bool reportsWriteFailure(QStringView output);
// The longest text reportsWriteFailure() looks for, so callers that see
// output in chunks can keep that much of the previous chunk.
qsizetype writeFailureMarkerLength();

// The line of a tool's output that says why its run failed: the last line
// that reports a write failure (for ffmpeg the one naming the file, "Error
// closing file out.avi: No space left on device"), else the last line that
// is no progress or statistics line nor a closing one (ffmpeg's reason
// stands before its "Conversion failed!", mencoder's before "Exiting..."). A rewritten progress line counts in its last
// state; ffmpeg's "[muxer @ 0x...]" prefix is left out. Empty when no line
// is left.
QString toolFailureLine(QStringView output);

// Whether `avi` holds a whole AVI file, judged from the file itself: its
// RIFF chunks (the "AVI " one, then any "AVIX" extensions of a large file)
// fill it exactly, every chunk in them lies inside them, the header list
// holds its "avih", the frames list is there, and so is the index, whole:
// the "idx1" chunk, or an OpenDML super index whose index chunks all lie
// inside the file. mencoder writes the index last and then the lengths at
// the start, and says nothing when the disk fills meanwhile; a file cut in
// its last kilobytes fails here.
bool aviWhole(QIODevice &avi);
// The same for the file `path`; false when it cannot be read.
bool aviFileWhole(const QString &path);
