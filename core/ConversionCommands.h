#pragma once
#include "common/OutputFiles.h" // temporaryOutputPath: where the encoder writes first

#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

// The encoder command lines of the conversion list: output naming, filling
// an item's template, the logo and rotation filters and the still frame.
// Paths are always single arguments; nothing here is ever split again.

// The converted file: the source's file name with its extension, then "To."
// and `extension` ("/v/a.avi" + "mp4" gives "/v/a.aviTo.mp4"), in
// `outputFolder`, or next to the source when `outputFolder` is empty.
// The result is absolute.
QString convertedOutputPath(const QString &sourcePath, const QString &outputFolder,
                            const QString &extension);

// `path` escaped for the movie filter's file name inside a -vf filtergraph:
// once for the filter's option value and once more for the graph, so that
// blanks, quotes, backslashes and : , ; [ ] = stay part of the name.
QString escapeFilterPath(const QString &path);

// -vf with the logo (given by its absolute path) laid over the top left
// corner; with `rotated` the video is first turned by transpose=1, whatever
// rotation was chosen.
QStringList logoFilterArguments(const QString &logoPath, bool rotated);

// -vf with the transpose filter of the chosen rotation.
QStringList rotationFilterArguments(const QString &transposeValue);

// An expert mode output extension may hold neither a path separator nor
// "..", so that the output stays beside the source or in the chosen folder.
bool isSafeOutputExtension(const QString &extension);

// The cut start and length as typed into the cut fields.
struct CutValues
{
    QString start;
    QString length;
};

// An item's argument list: the template split once, "<input_file>" and
// "<output_file>" each replaced by one path argument, "<logo_string>" by the
// filter arguments (none, or "-vf" and the graph), and with `cut` the cut
// placeholders each by its value as one argument, whatever it holds.
QStringList fillCommandArguments(const QString &commandTemplate, const QString &inputPath,
                                 const QString &outputPath, const QStringList &filterArgs,
                                 const std::optional<CutValues> &cut = std::nullopt);

// The still frame of a converted file: its picture at `second`, written
// next to it with ".png" appended.
QString stillFramePath(const QString &outputPath);
QStringList stillFrameArguments(const QString &outputPath, int second);
// The still frame of `videoPath` written to `picturePath`.
QStringList stillFrameArguments(const QString &videoPath, int second, const QString &picturePath);

// The folder inside the program folder that holds the copies of the chosen
// logos ("logos/", with a trailing '/'). A logo is copied there under its own
// name, so no picture can replace one of the program's own files.
QString logoFolder(const QString &programDir);
// Where the copy of the logo `logoPath` goes.
QString logoCopyPath(const QString &programDir, const QString &logoPath);
// The logo as the encoder gets it: its copy when there is one, otherwise the
// chosen file, always by its absolute path.
QString logoForEncoder(const QString &programDir, const QString &logoPath);

// The logo size check: `sizeText` ("640x480") must read as a width and a
// height at least as large as the logo. "auto" or any other text fails.
bool logoFitsOutputSize(const QString &sizeText, const QSize &logoSize);
