#pragma once
#include "tools/LangLookup.h"

#include <QString>
#include <QStringList>

// The rules of a DVD rip that know nothing of windows: the language codes,
// mencoder's argument list for one title, the output names and the checks
// made before a run.

// The 141 two-letter language codes of the audio and subtitle lists, in the
// lists' own order (not sorted: UI stands between UZ and VO).
const QStringList &ripLanguageCodes();
// The subtitle list's first entry: rip without subtitles.
inline QString ripNoSubtitle() { return QStringLiteral("none"); }

// The code mencoder gets for a list entry: lower case, "none" becomes "-1".
QString ripLanguageArgument(const QString &entry);

// mencoder's arguments for title `title`: one list item per token of the
// template, each value exactly one item, whatever blanks or quotes it holds.
QStringList ripArguments(int title, const QString &source, const QString &audioCode,
                         const QString &subtitleCode, const QString &outputPath);

// folder + "/" + prefix + title + ".avi"
QString ripOutputPath(const QString &folder, const QString &prefix, int title);

// Why `folder` cannot take the ripped titles, in the chosen language; empty
// when it can.
QString ripFolderProblem(const QString &folder, const LangLookup &text);

// Whether the file of a finished title can hold what mencoder's output says
// it wrote: mencoder exits 0 and prints no error when the disk fills, but
// its closing "Video stream: ... size: N bytes" and "Audio stream: ..." lines
// give the bytes it meant to write, and a whole AVI holds at least that
// much. Output without those lines tells nothing and passes.
bool ripStreamsFit(const QString &mencoderOutput, qint64 fileSize);

// Whether the finished title's file `path` is whole: it holds the streams
// mencoder reports and is a whole AVI, index and all (the stream sizes leave
// out the headers and the index, which mencoder writes last).
bool ripFileWhole(const QString &mencoderOutput, const QString &path);

// What mencoder prints for a title the disc does not have (or cannot read),
// and for an output file it cannot create.
inline QLatin1String ripOpenFailureText() { return QLatin1String("Cannot open file"); }
inline QLatin1String ripOutputFailureText() { return QLatin1String("Cannot open output file"); }

// What became of the titles of one rip run, for the run's closing summary.
struct RipRunReport
{
    enum class End {
        NoMoreTitles, // the disc had no more titles (the open failures reached the limit)
        AllTitles,    // all 100 title numbers were tried
        Stopped,      // the stop button or the program's exit
        FolderGone,   // the output folder could no longer take files
        NotStarted,   // mencoder could not be started
    };
    struct Problem
    {
        enum Kind { CutShort, NotWritable, Failed } kind = Failed;
        int title = 0;
        QString detail; // NotWritable: the file; Failed: the failure line
    };
    struct Renamed
    {
        int title = 0;
        QString taken, used; // file names
    };

    End end = End::AllTitles;
    int lastTitle = 0;     // the last title tried
    QList<int> ripped;     // titles whose file was made
    QList<int> missing;    // titles that could not be opened
    QList<Problem> problems;
    QList<Renamed> renamed; // ripped titles whose planned name was taken
    QString reason; // FolderGone, NotStarted: why
};

// The run made files, went to the end of the disc and no title failed: the
// SUCCESS picture.
bool ripSucceeded(const RipRunReport &report);
// The summary shown when a run has ended, one sentence a line.
QString ripSummary(const RipRunReport &report, const LangLookup &text);
// The line that says a taken name was not replaced.
QString ripRenamedLine(const RipRunReport::Renamed &renamed, const LangLookup &text);
